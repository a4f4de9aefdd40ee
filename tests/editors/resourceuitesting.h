// The overlay fixture over a resources folder of the test's own (its intermediate and native
// folders made, the files the test writes there), with one job thread, the resource system and
// the UI system; the teardown traces no resource still alive.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/jobsystem.h"
#include "engine/resourcesystem.h"
#include "platform/resources.h"
#include "tests/support/rendertesting.h"
#include "tests/support/testfolder.h"
#include "ui/uisystem.h"

namespace testing_editors {

class ResourceUIFixture : public testing_render::OverlayFixture {
 protected:
  ResourceUIFixture() : mRoot(mFolder.path("resources")) {
    std::filesystem::create_directories(mRoot + "/intermediate");
    std::filesystem::create_directories(mRoot + "/native");
    platform::setResourcesFolderForTesting(mRoot.c_str());
  }
  ~ResourceUIFixture() override { platform::setResourcesFolderForTesting(nullptr); }

  void SetUp() override {
    OverlayFixture::SetUp();
    testing::internal::CaptureStderr();
    mpJobs = JobSystem::create(65536, 1);
    mpResources = ResourceSystem::create();
    mpUI = UISystem::create();
    testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    testing::internal::CaptureStderr();
    mpUI->destroy();
    mpJobs->destroy();
    mpResources->destroy();
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(trace.find("alive"), std::string::npos) << trace;
    OverlayFixture::TearDown();
  }

  TestFolder mFolder;
  std::string mRoot;
  JobSystem* mpJobs = nullptr;
  ResourceSystem* mpResources = nullptr;
  UISystem* mpUI = nullptr;
};

}  // namespace testing_editors
