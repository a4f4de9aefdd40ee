#include "engine/viewsystem.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/drawcontext.h"
#include "engine/rendersystem.h"
#include "engine/toolsystem.h"
#include "engine/upcalls.h"
#include "platform/gl.h"
#include "tests/support/rendertesting.h"

namespace {

using testing_render::fixedPoint;
using testing_render::primitiveOf;
using testing_render::vertexNum;
typedef RenderSystem::sDrawCommand DrawCommand;
typedef RenderSystem::sGLVertex GLVertex;

const int kGrey = 77;  // the clear colour of every frame

class ViewSystemTest : public testing_render::OverlayFixture {
 protected:
  // The update of the views, then the frame's end and replay.
  void drawFrame() {
    mpViews->update();
    runFrame();
  }

  void expectPixel(int x, int y, int red, int green, int blue) const {
    unsigned char rgba[4] = {};
    pixelAt(x, y, rgba);
    EXPECT_NEAR(rgba[0], red, 1) << x << "," << y;
    EXPECT_NEAR(rgba[1], green, 1) << x << "," << y;
    EXPECT_NEAR(rgba[2], blue, 1) << x << "," << y;
  }
};

TEST_F(ViewSystemTest, TheGridOfTheStartProjectionIsOneBlackLineRequestOverTheView) {
  mpViews->setGrid(1, true);
  mpViews->update();
  endFrame();
  const std::vector<const DrawCommand*> records = drawRecords();
  ASSERT_EQ(records.size(), 1u);
  const DrawCommand* grid = records[0];
  EXPECT_EQ(grid->key, (1u << 28) | (4095u << 16));
  EXPECT_EQ(primitiveOf(grid), static_cast<unsigned int>(DrawContext::ePrimitiveLines));
  EXPECT_EQ(grid->flags & RenderSystem::kBlendModeMask, 0u);
  EXPECT_EQ(vertexNum(grid), 108u);
  EXPECT_FALSE(grid->projection != sRect(-512, -384, 512, 384));
  EXPECT_FALSE(grid->viewport != sRect(0, 0, 1024, 768));
  EXPECT_FALSE(grid->scissor != sRect(0, 0, 1024, 768));
  const GLVertex* v = static_cast<const GLVertex*>(grid->vertices);
  // Vertical lines first (x = -480 to 480), then horizontal (y = -352 to 352); lines reach
  // OpenGL at pixel centres.
  EXPECT_EQ(v[0].x, -479.5f);
  EXPECT_EQ(v[0].y, -383.5f);
  EXPECT_EQ(v[1].y, 384.5f);
  EXPECT_EQ(v[60].x, 480.5f);
  EXPECT_EQ(v[62].x, -511.5f);
  EXPECT_EQ(v[62].y, -351.5f);
  EXPECT_EQ(v[63].x, 512.5f);
  EXPECT_EQ(v[107].y, 352.5f);
  for (unsigned int i = 0; i < 108; ++i) {
    ASSERT_EQ(v[i].color[0], 0);
    ASSERT_EQ(v[i].color[3], 255);
  }
}

TEST_F(ViewSystemTest, AHugeGridIsDrawnInSeveralRequestsWithinThePlaceableRange) {
  mpViews->setGrid(1, true);
  mpViews->setProjection(1, sRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX));
  mpViews->update();
  endFrame();
  const std::vector<const DrawCommand*> records = drawRecords();
  unsigned int vertices = 0;
  for (const DrawCommand* record : records) {
    EXPECT_LE(vertexNum(record), 1365u);
    vertices += vertexNum(record);
  }
  EXPECT_EQ(records.size(), 7u);
  EXPECT_EQ(vertices, 2u * (2048u + 2048u));
  const GLVertex* first = static_cast<const GLVertex*>(records[0]->vertices);
  EXPECT_EQ(first[0].x, -32767.5f);
}

TEST_F(ViewSystemTest, UpdateDrawsTheEnabledGameViewsInOrderWithTheirRectangles) {
  for (unsigned int view = 1; view <= 4; ++view) {
    mpViews->setGrid(view, true);
    mpViews->setViewport(view, sRect(10 * view, 0, 10 * view + 200, 100));
    mpViews->setProjection(view, sRect(0, 0, 64, 64));
  }
  mpViews->setEnable(3, false);
  mpViews->setEnable(2, true);
  mpViews->setEnable(4, true);
  // Views 0, 5 and 6 are not game views: the update draws none of them.
  mpViews->setGrid(0, true);
  mpViews->setGrid(5, true);
  mpViews->setGrid(6, true);
  mpTools->drawRect(0xFF, fixedPoint(0, 0), fixedPoint(8, 8), sColor::Red);
  mpViews->update();
  endFrame();
  std::vector<unsigned int> views;
  for (const DrawCommand* record : drawRecords()) {
    const unsigned int view = record->key >> 28;
    views.push_back(view);
    EXPECT_FALSE(record->viewport != sRect(10 * view, 0, 10 * view + 200, 100));
    EXPECT_FALSE(record->scissor != record->viewport);
    EXPECT_FALSE(record->projection != sRect(0, 0, 64, 64));
  }
  // Each drawn view: its grid (one line each way), then the overlay's rectangle.
  const std::vector<unsigned int> expected = {1, 1, 2, 2, 4, 4};
  EXPECT_EQ(views, expected);
}

TEST_F(ViewSystemTest, ADisabledGameViewDrawsNeitherGridNorOverlay) {
  mpViews->setEnable(1, false);
  mpViews->setGrid(1, true);
  mpTools->drawRect(0x2, fixedPoint(0, 0), fixedPoint(8, 8), sColor::Red);
  mpViews->update();
  endFrame();
  EXPECT_TRUE(drawRecords().empty());
}

TEST_F(ViewSystemTest, TheGridLandsOnTheWindowPixelsItsProjectionMapsTo) {
  mpViews->setGrid(1, true);
  drawFrame();
  // Drawing x = -480 is window column 32; y = -352 is row 32.
  expectPixel(32, 200, 0, 0, 0);
  expectPixel(31, 200, kGrey, kGrey, kGrey);
  expectPixel(33, 200, kGrey, kGrey, kGrey);
  expectPixel(992, 700, 0, 0, 0);
  expectPixel(200, 32, 0, 0, 0);
  expectPixel(200, 736, 0, 0, 0);
  expectPixel(200, 40, kGrey, kGrey, kGrey);
}

TEST_F(ViewSystemTest, AViewShowsItsProjectionInItsViewportAndNothingOutside) {
  // View 2 shows (0, 0)-(256, 192) in the top-right quarter of the window, at scale 2.
  mpViews->setEnable(2, true);
  mpViews->setViewport(2, sRect(512, 0, 1024, 384));
  mpViews->setProjection(2, sRect(0, 0, 256, 192));
  mpTools->drawRect(0x4, fixedPoint(64, 48), fixedPoint(128, 96), sColor::Red);
  // Far larger than the projection: cut by the view's scissor.
  mpTools->drawRect(0x4, fixedPoint(-10000, 150), fixedPoint(10000, 10000), sColor::Green);
  drawFrame();
  expectPixel(641, 97, 255, 0, 0);
  expectPixel(766, 190, 255, 0, 0);
  expectPixel(638, 150, kGrey, kGrey, kGrey);
  expectPixel(770, 150, kGrey, kGrey, kGrey);
  expectPixel(700, 94, kGrey, kGrey, kGrey);
  // The green band: drawing y 150 is window row 300, down to the viewport's bottom (383).
  expectPixel(513, 301, 0, 255, 0);
  expectPixel(1022, 382, 0, 255, 0);
  expectPixel(510, 350, kGrey, kGrey, kGrey);
  expectPixel(700, 385, kGrey, kGrey, kGrey);
  expectPixel(700, 298, kGrey, kGrey, kGrey);
}

}  // namespace

namespace {

// Stand-ins for the units and the game-view controls: a quad request of their own size at the
// grid's key, so the stable sort keeps the order in which the view drew them. Their blend
// modes differ, so that the context keeps their requests apart.
void drawQuads(DrawContext* context, unsigned int quads, DrawContext::eBlendMode blend) {
  context->setDrawLevel(ViewSystem::kGridDrawLevel, 0);
  context->setBlendMode(blend);
  context->setVertexDecl(DrawContext::eVertexDeclUntextured);
  DrawContext::sVertex* v = static_cast<DrawContext::sVertex*>(
      context->allocateVertices(DrawContext::ePrimitiveQuads, 4 * quads));
  for (unsigned int i = 0; i < 4 * quads; ++i) v[i] = {sFixed::Zero, sFixed::Zero, sColor::White};
}
void drawUnits(void* views, DrawContext* context) {
  EXPECT_EQ(views, ViewSystem::getInstance());
  EXPECT_EQ(context->getView(), 1u);
  drawQuads(context, 1, DrawContext::eBlendModeNone);
}
void drawControls(void*, DrawContext* context) {
  drawQuads(context, 2, DrawContext::eBlendModeAlpha);
}

}  // namespace

TEST_F(ViewSystemTest, AViewDrawsUnitsThenControlsThenGridThenOverlay) {
  ViewDrawers::set(ViewDrawers::eSlotGameViewControls, drawControls, nullptr);
  ViewDrawers::set(ViewDrawers::eSlotUnits, drawUnits, mpViews);
  mpViews->setGrid(1, true);
  mpTools->drawLine(1u << 1, fixedPoint(0, 0), fixedPoint(10, 10), sColor::Red);
  mpViews->update();
  endFrame();
  ViewDrawers::set(ViewDrawers::eSlotUnits, nullptr, nullptr);
  ViewDrawers::clear(ViewDrawers::eSlotGameViewControls, nullptr);
  const std::vector<const DrawCommand*> records = drawRecords();
  ASSERT_EQ(records.size(), 4u);
  const unsigned int kVertices[] = {4, 8, 108, 2};
  const unsigned int kPrimitives[] = {DrawContext::ePrimitiveQuads, DrawContext::ePrimitiveQuads,
                                      DrawContext::ePrimitiveLines, DrawContext::ePrimitiveLines};
  for (unsigned int i = 0; i < 4; ++i) {
    EXPECT_EQ(records[i]->key, (1u << 28) | (4095u << 16)) << i;
    EXPECT_EQ(vertexNum(records[i]), kVertices[i]) << i;
    EXPECT_EQ(primitiveOf(records[i]), kPrimitives[i]) << i;
  }
}
