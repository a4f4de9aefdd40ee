#include "ui/uisystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/jobsystem.h"
#include "tests/support/rendertesting.h"
#include "ui/uibutton.h"
#include "ui/uiwindow.h"

namespace {

using testing_render::OverlayFixture;

const unsigned int kWindowNum = 10;

// One draw record as the replay sees it: key, flags and the vertex bytes.
struct sRecord {
  u32 key;
  u32 flags;
  std::vector<unsigned char> vertices;
  bool operator==(const sRecord& other) const {
    return key == other.key && flags == other.flags && vertices == other.vertices;
  }
};

class UIWindowThreadsTest : public OverlayFixture {
 protected:
  void SetUp() override {
    // The software rasteriser's own worker threads are not instrumented and would be reported
    // by ThreadSanitizer at the replay; the jobs under test are the UI's, not the driver's.
    setenv("LP_NUM_THREADS", "0", 1);
    OverlayFixture::SetUp();
  }

  // Ten overlapping windows with buttons, updated and drawn in one frame on the given number
  // of job threads; the frame's sorted draw records.
  std::vector<sRecord> drawTenWindows(unsigned int threads, std::vector<unsigned int>* priorities) {
    JobSystem* jobs = JobSystem::create(65536, threads);
    UISystem* ui = UISystem::create();
    std::vector<UIWindow*> windows;
    for (unsigned int i = 0; i < kWindowNum; ++i) {
      UIWindow* window = new UIWindow(UIWindow::eStyleConvex, 7, true, true, true, 4, nullptr);
      window->setPosition(sPoint(20 + 30 * static_cast<int>(i), 40 + 20 * static_cast<int>(i)));
      window->setSize(sSize(200, 150));
      for (int b = 0; b < 5; ++b) {
        UIButton* button = new UIButton();
        button->setPosition(sPoint(4 + 30 * b, 4));
        button->setSize(sSize(26, 16));
        window->addClient(button);
      }
      ui->addWindow(window);
      windows.push_back(window);
    }
    ui->preprocess();
    ui->update();
    ui->draw();
    ui->postprocess();
    for (UIWindow* window : windows) priorities->push_back(window->getPriority());
    endFrame();
    std::vector<sRecord> records;
    for (const RenderSystem::sDrawCommand* draw : drawRecords()) {
      const bool textured = (draw->flags >> RenderSystem::kTexturedShift) & 1u;
      const size_t size =
          testing_render::vertexNum(draw) *
          (textured ? sizeof(RenderSystem::sGLTexturedVertex) : sizeof(RenderSystem::sGLVertex));
      const unsigned char* bytes = static_cast<const unsigned char*>(draw->vertices);
      records.push_back({draw->key, draw->flags, std::vector<unsigned char>(bytes, bytes + size)});
    }
    mpRender->executeCommand();
    ui->destroy();
    jobs->destroy();
    beginFrame();
    return records;
  }
};

TEST_F(UIWindowThreadsTest, TenWindowsGiveOneSortedCommandListOnOneAndOnSixteenThreads) {
  testing::internal::CaptureStderr();
  std::vector<unsigned int> priorities1;
  std::vector<unsigned int> priorities16;
  const std::vector<sRecord> one = drawTenWindows(1, &priorities1);
  const std::vector<sRecord> sixteen = drawTenWindows(16, &priorities16);
  testing::internal::GetCapturedStderr();
  // Queued in order, so the first is at the back: levels 1, 9, ... above the desktop's 0.
  std::vector<unsigned int> expected;
  for (unsigned int i = 0; i < kWindowNum; ++i) expected.push_back(1 + 8 * i);
  EXPECT_EQ(priorities1, expected);
  EXPECT_EQ(priorities16, expected);
  ASSERT_FALSE(one.empty());
  for (size_t i = 1; i < one.size(); ++i) ASSERT_LE(one[i - 1].key, one[i].key) << i;
  ASSERT_EQ(one.size(), sixteen.size());
  for (size_t i = 0; i < one.size(); ++i) EXPECT_TRUE(one[i] == sixteen[i]) << i;
}

}  // namespace
