// Helpers of the rendering tests: an application whose window carries the OpenGL context (on
// SDL's offscreen driver), a render system on it (with the views and the tool overlay for the
// overlay tests), frames driven by hand, and pixels read back in the system's top-left window
// coordinates.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/application.h"
#include "engine/drawcontext.h"
#include "engine/memorymanager.h"
#include "engine/renderobject.h"
#include "engine/rendersystem.h"
#include "engine/toolsystem.h"
#include "engine/viewsystem.h"
#include "foundation/autostring.h"
#include "platform/gl.h"

namespace testing_render {

class RenderTestApplication : public Application {
 public:
  explicit RenderTestApplication(const sInitializer* initializer) : Application(initializer) {}
  void setup() override {}
  void update(float) override {}
};

struct sPixel {
  int red;
  int green;
  int blue;
};

inline const Application::sInitializer* windowInitializer() {
  static const Application::sInitializer initializer = {"Quorvel", 1024, 768, 60, 20, 240};
  return &initializer;
}

// An application and a render system at the start of a frame (preprocess done).
class RenderFixture : public testing::Test {
 protected:
  void SetUp() override {
    // Windows open without a display and no alert box can block.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    mpApplication = new RenderTestApplication(windowInitializer());
    mpRender = RenderSystem::create();
    mpRender->preprocess();
  }
  void TearDown() override {
    // Finishes the frame in progress, so that the sweep takes what the test released.
    if (mpRender) {
      if (mpRender->getBuildFrame() == mpRender->getExecuteFrame()) {
        mpRender->preprocess();
        mpRender->postprocess();
      }
      mpRender->executeCommand();
    }
    if (mpRender) mpRender->destroy();
    mpRender = nullptr;
    delete mpApplication;
    mpApplication = nullptr;
  }

  // Closes the frame, replays it, and starts the next one.
  void runFrame() {
    mpRender->postprocess();
    mpRender->executeCommand();
  }
  void startFrame() { mpRender->preprocess(); }

  // The replayed picture (the back buffer until the next frame swaps it), at x, y from the top
  // left of the window.
  sPixel pixelAt(int x, int y) const {
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadPixels(x, static_cast<GLint>(mpApplication->getWindowHeight()) - 1 - y, 1, 1, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba);
    return sPixel{rgba[0], rgba[1], rgba[2]};
  }

  // A quad in drawing coordinates, untextured, in one colour.
  static void drawQuad(DrawContext* context, int left, int top, int right, int bottom,
                       sColor color) {
    context->setVertexDecl(DrawContext::eVertexDeclUntextured);
    DrawContext::sVertex* v = static_cast<DrawContext::sVertex*>(
        context->allocateVertices(DrawContext::ePrimitiveQuads, 4));
    const int xs[4] = {left, right, left, right};
    const int ys[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i) {
      v[i].x = sFixed(xs[i], 16);
      v[i].y = sFixed(ys[i], 16);
      v[i].color = color;
    }
  }

  RenderTestApplication* mpApplication = nullptr;
  RenderSystem* mpRender = nullptr;
};

inline sVector fixedPoint(int x, int y) { return sVector(sFixed(x, 16), sFixed(y, 16)); }

// The draw records of a closed frame, in replay order.
inline std::vector<const RenderSystem::sDrawCommand*> drawRecords(const RenderSystem* render) {
  std::vector<const RenderSystem::sDrawCommand*> records;
  RenderSystem::sCommand** sorted = render->getSortedCommand();
  for (unsigned int i = 0; sorted[i]->type != RenderSystem::eCommandEnd; ++i)
    if (sorted[i]->type == RenderSystem::eCommandDraw)
      records.push_back(static_cast<const RenderSystem::sDrawCommand*>(sorted[i]));
  return records;
}

inline unsigned int vertexNum(const RenderSystem::sDrawCommand* record) {
  return (record->flags >> RenderSystem::kVertexCountShift) & RenderSystem::kVertexCountMask;
}

// The whole replayed picture of the 1024 x 768 window, rows from the bottom.
inline std::vector<unsigned char> readWindow() {
  std::vector<unsigned char> rgba(1024 * 768 * 4);
  glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

inline unsigned int primitiveOf(const RenderSystem::sDrawCommand* record) {
  return (record->flags >> RenderSystem::kPrimitiveShift) & RenderSystem::kPrimitiveMask;
}

// The render, view and tool systems over a 1024 x 768 window, inside a frame: the render
// system's and the overlay's preprocess have run.
class OverlayFixture : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    mpApplication = new RenderTestApplication(windowInitializer());
    MemoryManager* memory = MemoryManager::getInstance();
    AutoString::setAllocator(memory->createAllocator(2097152, "String"));
    mpApplication->setTempAllocator(memory->createAllocator(16777216, "Temp"));
    mpRender = RenderSystem::create();
    mpViews = ViewSystem::create();
    mpTools = ToolSystem::create();
    beginFrame();
  }
  void TearDown() override {
    if (mInFrame) endFrame();
    mpRender->executeCommand();
    if (mpTools) mpTools->destroy();
    mpViews->destroy();
    mpRender->destroy();
    delete mpApplication;
  }

  void beginFrame() {
    mpRender->preprocess();
    mpTools->preprocess();
    mInFrame = true;
  }
  // Closes the frame: its draw records are then in sorted order.
  void endFrame() {
    mpTools->postprocess();
    mpRender->postprocess();
    mInFrame = false;
  }
  void runFrame() {
    endFrame();
    mpRender->executeCommand();
  }
  std::vector<const RenderSystem::sDrawCommand*> drawRecords() const {
    return testing_render::drawRecords(mpRender);
  }

  // Pixel at (x, y) from the top left of the replayed picture.
  void pixelAt(int x, int y, unsigned char rgba[4]) const {
    glReadPixels(x, 767 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  }

  RenderTestApplication* mpApplication = nullptr;
  RenderSystem* mpRender = nullptr;
  ViewSystem* mpViews = nullptr;
  ToolSystem* mpTools = nullptr;
  bool mInFrame = false;
};

inline void expectPixelNear(const sPixel& pixel, int red, int green, int blue, int tolerance,
                            const char* what) {
  EXPECT_NEAR(pixel.red, red, tolerance) << what;
  EXPECT_NEAR(pixel.green, green, tolerance) << what;
  EXPECT_NEAR(pixel.blue, blue, tolerance) << what;
}

}  // namespace testing_render
