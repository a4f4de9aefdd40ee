// Helpers of the rendering tests: an application whose window carries the OpenGL context (on
// SDL's offscreen driver), a render system on it, frames driven by hand, and pixels read back
// in the system's top-left window coordinates.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/application.h"
#include "engine/drawcontext.h"
#include "engine/renderobject.h"
#include "engine/rendersystem.h"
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
  static void drawQuad(DrawContext* context, int left, int top, int right, int bottom, sColor color) {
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

inline void expectPixelNear(const sPixel& pixel, int red, int green, int blue, int tolerance,
                            const char* what) {
  EXPECT_NEAR(pixel.red, red, tolerance) << what;
  EXPECT_NEAR(pixel.green, green, tolerance) << what;
  EXPECT_NEAR(pixel.blue, blue, tolerance) << what;
}

}  // namespace testing_render
