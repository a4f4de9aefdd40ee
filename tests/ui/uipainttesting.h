// The UI system over a real offscreen context with one job thread: a frame of the UI (input
// step, window jobs, draw jobs, deletions) replayed, and the window's pixels read back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/jobsystem.h"
#include "foundation/types.h"
#include "tests/support/rendertesting.h"
#include "ui/uisystem.h"

namespace testing_ui {

class UIPaintFixture : public testing_render::OverlayFixture {
 protected:
  void SetUp() override {
    OverlayFixture::SetUp();
    testing::internal::CaptureStderr();
    mpJobs = JobSystem::create(65536, 1);
    mpUI = UISystem::create();
    testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    testing::internal::CaptureStderr();
    mpUI->destroy();
    mpJobs->destroy();
    testing::internal::GetCapturedStderr();
    OverlayFixture::TearDown();
  }

  // One frame of the UI, replayed.
  void paintFrame() {
    mpUI->preprocess();
    mpUI->update();
    mpUI->draw();
    mpUI->postprocess();
    runFrame();
  }
  // "r,g,b" of the window's pixel, and of a colour.
  std::string pixel(int x, int y) const {
    unsigned char rgba[4];
    pixelAt(x, y, rgba);
    return std::to_string(rgba[0]) + "," + std::to_string(rgba[1]) + "," + std::to_string(rgba[2]);
  }
  static std::string text(sColor c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
  }

  JobSystem* mpJobs = nullptr;
  UISystem* mpUI = nullptr;
};

}  // namespace testing_ui
