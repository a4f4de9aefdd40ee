// The UI system over a real offscreen context with one job thread: a frame of the UI (input
// step, window jobs, draw jobs, deletions) replayed, and the window's pixels read back. And one
// element painted alone, its frame closed and the vertices of its records read back.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/drawcontext.h"
#include "engine/jobsystem.h"
#include "engine/rendersystem.h"
#include "foundation/types.h"
#include "platform/gl.h"
#include "tests/support/rendertesting.h"
#include "ui/uibase.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace testing_ui {

// One recorded vertex, whatever its record's layout; x and y floored to whole pixels (lines are
// replayed through pixel centres, so floor gives back the integer points).
struct sRecordedVertex {
  int x;
  int y;
  sColor color;
  bool textured;
  int s;  // texels; 0 where untextured
  int t;
  unsigned int primitive;
  unsigned int blend;
  Texture* texture;  // null where untextured
};

// "r,g,b" of the pixel at (x, y) from the top left of the 1024 x 768 window's replayed picture,
// and of a colour.
inline std::string pixelText(int x, int y) {
  unsigned char rgba[4] = {0, 0, 0, 0};
  glReadPixels(x, 767 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return std::to_string(rgba[0]) + "," + std::to_string(rgba[1]) + "," + std::to_string(rgba[2]);
}
inline std::string colorText(sColor c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// The vertices of a closed frame's draw records, in replay order.
inline std::vector<sRecordedVertex> recordedVertices(
    const std::vector<const RenderSystem::sDrawCommand*>& records) {
  std::vector<sRecordedVertex> out;
  for (const RenderSystem::sDrawCommand* record : records) {
    const bool textured = (record->flags >> RenderSystem::kTexturedShift) & 1u;
    const unsigned int primitive = testing_render::primitiveOf(record);
    const unsigned int blend = record->flags & RenderSystem::kBlendModeMask;
    for (unsigned int i = 0; i < testing_render::vertexNum(record); ++i) {
      if (textured) {
        const RenderSystem::sGLTexturedVertex& g =
            static_cast<const RenderSystem::sGLTexturedVertex*>(record->vertices)[i];
        out.push_back({static_cast<int>(std::floor(g.x)), static_cast<int>(std::floor(g.y)),
                       sColor{g.color[0], g.color[1], g.color[2], g.color[3]}, true, g.s, g.t,
                       primitive, blend, record->texture});
      } else {
        const RenderSystem::sGLVertex& g =
            static_cast<const RenderSystem::sGLVertex*>(record->vertices)[i];
        out.push_back({static_cast<int>(std::floor(g.x)), static_cast<int>(std::floor(g.y)),
                       sColor{g.color[0], g.color[1], g.color[2], g.color[3]}, false, 0, 0,
                       primitive, blend, nullptr});
      }
    }
  }
  return out;
}

// Paints the element alone through a UI painter over the whole window with its origin at the
// point, into a context of the frame being recorded.
inline void paintAlone(RenderSystem* render, UIBase& element, sPoint origin = sPoint(0, 0)) {
  DrawContext* context = render->popContext();
  {
    UIPainter painter(context, 1);
    painter.setRegion(sRect(0, 0, 1024, 768), origin);
    element.eventPaint(&painter);
  }
  render->pushContext(context);
}

// The overlay fixture with a UI system (no job system): elements are painted one at a time.
class UIRecordFixture : public testing_render::OverlayFixture {
 protected:
  void SetUp() override {
    OverlayFixture::SetUp();
    testing::internal::CaptureStderr();
    mpUI = UISystem::create();
    testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    testing::internal::CaptureStderr();
    mpUI->destroy();
    testing::internal::GetCapturedStderr();
    OverlayFixture::TearDown();
  }

  // The element painted alone with its origin at the point; the frame is closed.
  std::vector<sRecordedVertex> record(UIBase& element, sPoint origin = sPoint(0, 0)) {
    paintAlone(mpRender, element, origin);
    endFrame();
    return recordedVertices(drawRecords());
  }

  UISystem* mpUI = nullptr;
};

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
  std::string pixel(int x, int y) const { return pixelText(x, y); }
  static std::string text(sColor c) { return colorText(c); }

  JobSystem* mpJobs = nullptr;
  UISystem* mpUI = nullptr;
};

}  // namespace testing_ui
