// Fixtures over a resources folder of the test's own (its intermediate and native folders made,
// the files the test writes there) with the resource system: on the overlay with one job thread
// and the UI system, or on the input fixture. Their teardowns trace no resource still alive.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/jobsystem.h"
#include "engine/resourcesystem.h"
#include "platform/resources.h"
#include "tests/support/rendertesting.h"
#include "tests/support/testfolder.h"
#include "tests/ui/uiinputtesting.h"
#include "ui/uisystem.h"

namespace testing_editors {

// The resources are read from the folder while it lives.
class ResourcesFolder {
 protected:
  ResourcesFolder() : mRoot(mFolder.path("resources")) {
    std::filesystem::create_directories(mRoot + "/intermediate");
    std::filesystem::create_directories(mRoot + "/native");
    platform::setResourcesFolderForTesting(mRoot.c_str());
  }
  ~ResourcesFolder() { platform::setResourcesFolderForTesting(nullptr); }

  TestFolder mFolder;
  std::string mRoot;
};

class ResourceUIFixture : public testing_render::OverlayFixture, protected ResourcesFolder {
 protected:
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

  JobSystem* mpJobs = nullptr;
  ResourceSystem* mpResources = nullptr;
  UISystem* mpUI = nullptr;
};

class ResourceInputFixture : public testing_ui::UIInputFixture, protected ResourcesFolder {
 protected:
  void SetUp() override {
    UIInputFixture::SetUp();
    testing::internal::CaptureStderr();
    mpResources = ResourceSystem::create();
    testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    testing::internal::CaptureStderr();
    // The windows hold references: they go before the resource system.
    mpUI->destroy();
    mpResources->destroy();
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(trace.find("alive"), std::string::npos) << trace;
    UIInputFixture::TearDown();
  }

  ResourceSystem* mpResources = nullptr;
};

}  // namespace testing_editors
