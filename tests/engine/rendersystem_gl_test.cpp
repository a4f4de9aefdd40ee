/*
 * Drives the render system through whole frames in a GL window and checks what arrives there. A
 * test pops a draw context, records primitives into it, pushes it back and runs the frame;
 * postprocess sorts the entries and closes them with an end record, executeCommand replays them,
 * and the pixels are read back with top-left coordinates. Tests that look at the steps in between
 * call postprocess and executeCommand themselves. Others rebuild the render system under a driver
 * with chosen answers, or compare replays with the driver state cache off and on.
 */
#include "engine/rendersystem.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/drawcontext.h"
#include "engine/jobsystem.h"
#include "engine/renderobject.h"
#include "engine/toolsystem.h"
#include "object/typeinfo.h"
#include "platform/eventloop.h"
#include "platform/gl.h"
#include "tests/support/inspectortesting.h"
#include "tests/support/rendertesting.h"

namespace {

using testing_render::expectPixelNear;
using testing_render::RenderFixture;
using testing_render::sPixel;

// The product is 76.5, halfway between two byte values.
const int kGrey = 77;  // 0.3 x 255, the clear colour of every frame

class RenderSystemTest : public RenderFixture {
 protected:
  // The tolerance of 1 accepts both 76 and 77, since a driver may round 76.5 either way.
  void expectGrey(int x, int y) { expectPixelNear(pixelAt(x, y), kGrey, kGrey, kGrey, 1, "grey"); }

  // A textured quad with texels (u0, v0) to (u1, v1).
  static void drawTexturedQuad(DrawContext* context, int left, int top, int right, int bottom,
                               u16 u0, u16 v0, u16 u1, u16 v1, sColor color) {
    // allocateVertices is told only the primitive and the count, so the vertex format has to be
    // chosen before it; the memory it returns is then filled as sTexturedVertex.
    context->setVertexDecl(DrawContext::eVertexDeclTextured);
    DrawContext::sTexturedVertex* v = static_cast<DrawContext::sTexturedVertex*>(
        context->allocateVertices(DrawContext::ePrimitiveQuads, 4));
    // The corners run top left, top right, bottom left, bottom right: row by row, not around the
    // edge. Positions and texels use the same order, so (left, top) gets (u0, v0) and (right,
    // bottom) gets (u1, v1).
    const int xs[4] = {left, right, left, right};
    const int ys[4] = {top, top, bottom, bottom};
    const u16 us[4] = {u0, u1, u0, u1};
    const u16 vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) v[i] = {sFixed(xs[i], 16), sFixed(ys[i], 16), color, us[i], vs[i]};
  }
};

TEST_F(RenderSystemTest, SetUpTracesTheVersionAndTheExtensions) {
  // create() returns a living instance unchanged, so the fixture's one has to go first for the
  // set-up to run again under the capture.
  mpRender->destroy();
  testing::internal::CaptureStderr();
  mpRender = RenderSystem::create();
  const std::string trace = testing::internal::GetCapturedStderr();
  // Position 0, not merely found: nothing may be traced before the initializing line.
  EXPECT_EQ(trace.find("RenderSystem : initializing...\n"), 0u) << trace;
  EXPECT_NE(trace.find("RenderSystem : GL_VERSION "), std::string::npos) << trace;
  EXPECT_NE(trace.find("RenderSystem : OpenGL support GL_EXT_texture_rectangle.\n"),
            std::string::npos);
  EXPECT_NE(trace.find("RenderSystem : OpenGL support GL_EXT_framebuffer_object.\n"),
            std::string::npos);
  // Both lines are searched as one string, so the start line must follow the end of the
  // initializing directly.
  EXPECT_NE(trace.find("RenderSystem : initializing end.\nRenderSystem : start.\n"),
            std::string::npos);
  // Starts a frame on the new instance, which has taken the place of the fixture's.
  mpRender->preprocess();
}

// A driver whose set-up answers a test chooses.
struct sDriver {
  // Null stands for a driver that gives no version; the set-up must treat that like one that is
  // too old.
  const char* version;
  // Names separated by spaces, or null for no answer, which counts as having no extension.
  const char* extensions;
  // The width reported for the proxy texture; anything below 1024 stops the set-up, 0 included.
  GLint proxyWidth;
};
// The hooks below are plain functions without an argument for a test's data, so they read the
// chosen driver from here. It must be set before either hook can be called.
const sDriver* gDriver = nullptr;

// Only the two names the tests choose answers for are served; other queries get null.
const char* driverString(GLenum name) {
  if (name == GL_VERSION) return gDriver->version;
  if (name == GL_EXTENSIONS) return gDriver->extensions;
  return nullptr;
}

// Ignores the requested size, so the answer is the same whatever the set-up asks for.
GLint driverProxyWidth(GLsizei) { return gDriver->proxyWidth; }

// Recreates the render system on a chosen driver and takes the hooks out again after each test.
class RenderSystemDriverTest : public RenderSystemTest {
 protected:
  void TearDown() override {
    // The driver handed to createOn can be a local of the test body, gone by now. The hooks that
    // read it are therefore removed before the base class tears down.
    platform::setGLStringForTesting(nullptr);
    platform::setProxyTextureWidthForTesting(nullptr);
    RenderSystemTest::TearDown();
  }

  void createOn(const sDriver* driver) {
    // The order matters: the driver first, because the hooks dereference it, then the hooks,
    // because create() queries them. The old instance is destroyed before create(), which would
    // otherwise just return it and check nothing.
    gDriver = driver;
    platform::setGLStringForTesting(driverString);
    platform::setProxyTextureWidthForTesting(driverProxyWidth);
    mpRender->destroy();
    mpRender = RenderSystem::create();
  }
};

// Each case falls short in one respect and must stop with the message for it. With no extension
// list at all, the texture rectangle message comes, so that extension is checked before the
// framebuffer one.
TEST_F(RenderSystemDriverTest, SetUpStopsOnADriverThatLacksWhatItNeeds) {
  const char* kBoth = "GL_EXT_texture_rectangle GL_EXT_framebuffer_object";
  struct Case {
    sDriver driver;
    const char* fatal;
  };
  // "1.5 Mesa 20.0" has a large number further on: only the leading version may count. The list
  // with GL_EXT_texture_rectangle_big holds the wanted name merely as a prefix of another.
  const Case kCases[] = {
      {{"1.5 Mesa 20.0", kBoth, 1024}, "This application recommanded OpenGL2\\.0\\.\n"},
      {{"1.9", kBoth, 1024}, "This application recommanded OpenGL2\\.0\\.\n"},
      {{nullptr, kBoth, 1024}, "This application recommanded OpenGL2\\.0\\.\n"},
      {{"2.1", "GL_EXT_framebuffer_object GL_EXT_texture_rectangle_big", 1024},
       "This application recommanded GL_EXT_texture_rectangle\\.\n"},
      {{"2.1", nullptr, 1024}, "This application recommanded GL_EXT_texture_rectangle\\.\n"},
      {{"2.1", "GL_EXT_texture_rectangle", 1024},
       "This application recommanded GL_EXT_framebuffer_object\\.\n"},
      {{"2.1", kBoth, 512}, "This application recommanded texture size greater equal 1024\\.\n"},
      {{"2.1", kBoth, 0}, "This application recommanded texture size greater equal 1024\\.\n"},
  };
  for (const Case& c : kCases) {
    // The statement runs in a child process, so the destroy and the hooks in createOn leave this
    // process's render system untouched for the next case.
    EXPECT_DEATH(createOn(&c.driver), c.fatal)
        << (c.driver.version ? c.driver.version : "(no version)") << " / "
        << (c.driver.extensions ? c.driver.extensions : "(no extensions)") << " / "
        << c.driver.proxyWidth;
  }
}

// The lower bounds themselves must pass: version 2.0 and width 1024, where 1.9 and 512 are refused
// above.
TEST_F(RenderSystemDriverTest, SetUpTakesADriverWithExactlyWhatItNeeds) {
  const sDriver kDriver = {"2.0", "GL_EXT_texture_rectangle GL_EXT_framebuffer_object", 1024};
  testing::internal::CaptureStderr();
  createOn(&kDriver);
  const std::string trace = testing::internal::GetCapturedStderr();
  EXPECT_NE(trace.find("RenderSystem : GL_VERSION 2.0.\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("RenderSystem : initializing end.\n"), std::string::npos) << trace;
  mpRender->preprocess();
}

TEST_F(RenderSystemTest, ExtensionCheckMatchesWholeNamesOnly) {
  struct Case {
    const char* extensions;
    bool found;
  };
  // In the third case the longer name comes first, so the search has to go on after a partial
  // match instead of giving up there.
  const Case kCases[] = {
      {"GL_EXT_texture_rectangle", true},
      {"GL_A GL_EXT_texture_rectangle GL_B", true},
      {"GL_EXT_texture_rectangle_big GL_EXT_texture_rectangle", true},
      {"GL_EXT_texture_rectangle_big", false},
      {"GL_EXT_texture_rectangl", false},
      {"", false},
  };
  for (const Case& c : kCases) {
    // A capture per case allows the trace to be compared as a whole: exactly one line, whether or
    // not the extension is found.
    testing::internal::CaptureStderr();
    EXPECT_EQ(RenderSystem::checkExtention(c.extensions, "GL_EXT_texture_rectangle"), c.found)
        << c.extensions;
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(trace, c.found ? "RenderSystem : OpenGL support GL_EXT_texture_rectangle.\n"
                             : "RenderSystem : OpenGL unsupport GL_EXT_texture_rectangle.\n");
  }
}

TEST_F(RenderSystemTest, AnEmptyFrameShowsTheClearGrey) {
  runFrame();
  EXPECT_EQ(mpRender->getDrawCommandNum(), 0u);
  // The centre and the four corners, so a clear that missed an edge of the 1024 x 768 window would
  // show.
  const int kPoints[][2] = {{0, 0}, {512, 384}, {1023, 767}, {1023, 0}, {0, 767}};
  for (const auto& p : kPoints) expectGrey(p[0], p[1]);
}

TEST_F(RenderSystemTest, AQuadLandsWhereItsTopLeftCoordinatesSay) {
  DrawContext* context = mpRender->popContext();
  // Right and bottom are exclusive: 10 to 30 covers columns 10 to 29, and 20 to 40 covers rows 20
  // to 39. The four grey probes sit one pixel outside each edge.
  drawQuad(context, 10, 20, 30, 40, sColor::Red);
  mpRender->pushContext(context);
  runFrame();
  EXPECT_EQ(mpRender->getDrawCommandNum(), 1u);
  expectPixelNear(pixelAt(10, 20), 255, 0, 0, 0, "top left");
  expectPixelNear(pixelAt(29, 39), 255, 0, 0, 0, "bottom right");
  expectGrey(9, 20);
  expectGrey(10, 19);
  expectGrey(30, 39);
  expectGrey(29, 40);
}

TEST_F(RenderSystemTest, LinesAndPointsCoverThePixelsOfTheirCoordinates) {
  DrawContext* context = mpRender->popContext();
  DrawContext::sVertex* line = static_cast<DrawContext::sVertex*>(
      context->allocateVertices(DrawContext::ePrimitiveLines, 2));
  line[0] = {sFixed(100, 16), sFixed(50, 16), sColor::Green};
  line[1] = {sFixed(110, 16), sFixed(50, 16), sColor::Green};
  DrawContext::sVertex* point = static_cast<DrawContext::sVertex*>(
      context->allocateVertices(DrawContext::ePrimitivePoints, 1));
  point[0] = {sFixed(200, 16), sFixed(60, 16), sColor::Blue};
  mpRender->pushContext(context);
  runFrame();
  // The end point is not drawn: a line from 100 to 110 covers columns 100 to 109, and 110 stays
  // grey.
  for (int x = 100; x < 110; ++x) expectPixelNear(pixelAt(x, 50), 0, 255, 0, 0, "line");
  expectGrey(100, 49);
  expectGrey(100, 51);
  expectGrey(110, 50);
  expectPixelNear(pixelAt(200, 60), 0, 0, 255, 0, "point");
  expectGrey(201, 60);
  expectGrey(200, 61);
}

TEST_F(RenderSystemTest, BlendModesAddAndSubtractTheAlphaWeightedSource) {
  struct Case {
    DrawContext::eBlendMode mode;
    // The expected result. For red the weighted source is 200 x 0.502 = 100.4: alpha adds 100 x
    // 0.498 for 150, add gives 100 + 100 = 200, and subtract takes it from the destination, 100 -
    // 100.4, which clamps to 0. Green under subtract is 100 - 30 = 70.
    int red, green, blue;
  };
  // Destination (100, 100, 100), source (200, 60, 20) with alpha 128 (0.502).
  const Case kCases[] = {
      {DrawContext::eBlendModeNone, 200, 60, 20},
      {DrawContext::eBlendModeAlpha, 150, 80, 60},
      {DrawContext::eBlendModeAdd, 200, 130, 110},
      {DrawContext::eBlendModeSubtract, 0, 70, 90},
  };
  DrawContext* context = mpRender->popContext();
  int left = 0;
  for (const Case& c : kCases) {
    // The source is recorded first at the higher level: the sort puts it over the destination.
    context->setDrawLevel(1, 0);
    context->setBlendMode(c.mode);
    drawQuad(context, left, 0, left + 50, 50, sColor(200, 60, 20, 128));
    context->setDrawLevel(0, 0);
    // The destination must replace the grey clear, not mix with it, or the expected sums would
    // start from another colour.
    context->setBlendMode(DrawContext::eBlendModeNone);
    drawQuad(context, left, 0, left + 50, 50, sColor(100, 100, 100, 255));
    // Quads 50 wide at steps of 100 leave a gap, so no mode touches its neighbour's pixels.
    left += 100;
  }
  mpRender->pushContext(context);
  runFrame();
  left = 0;
  for (const Case& c : kCases) {
    // The probe is the middle of each quad; the tolerance of 2 leaves room for rounding in the
    // blend.
    expectPixelNear(pixelAt(left + 25, 25), c.red, c.green, c.blue, 2,
                    ("blend mode " + std::to_string(c.mode)).c_str());
    left += 100;
  }
}

TEST_F(RenderSystemTest, ScissorViewportAndProjectionPlaceTheDrawing) {
  DrawContext* context = mpRender->popContext();
  context->setScissorRect(sRect(100, 100, 200, 150));
  // The quad covers the whole window, so the scissor alone decides where the red ends.
  drawQuad(context, 0, 0, 1024, 768, sColor::Red);
  // The lower right quarter of the window shows a game-like projection at half scale.
  context->setScissorRect(sRect(512, 384, 1024, 768));
  context->setViewport(sRect(512, 384, 1024, 768));
  // 1024 units across a viewport 512 pixels wide, and 768 across 384, make half a pixel per unit
  // on both axes.
  context->setProjectionRect(sRect(-512, -384, 512, 384));
  drawQuad(context, 0, 0, 100, 100, sColor::Green);
  mpRender->pushContext(context);
  runFrame();
  expectPixelNear(pixelAt(100, 100), 255, 0, 0, 0, "scissor top left");
  expectPixelNear(pixelAt(199, 149), 255, 0, 0, 0, "scissor bottom right");
  expectGrey(99, 100);
  expectGrey(100, 99);
  expectGrey(200, 149);
  expectGrey(199, 150);
  // Drawing (0, 0) is the centre of the viewport: window (768, 576); 100 units are 50 pixels.
  expectPixelNear(pixelAt(768, 576), 0, 255, 0, 0, "projection origin");
  // The quad is 50 pixels wide and high, so its last pixel is (768 + 49, 576 + 49). Columns 767
  // and 818 and row 626 are the first ones outside.
  expectPixelNear(pixelAt(817, 625), 0, 255, 0, 0, "projection far corner");
  expectGrey(767, 576);
  expectGrey(818, 576);
  expectGrey(768, 626);
}

TEST_F(RenderSystemTest, TexturedQuadShowsTheFirstPixelRowAtTheTop) {
  // Four bytes per texel in the order red, green, blue, alpha, with the top row first.
  const u8 pixels[] = {255, 0, 0,   255, 0,   255, 0,   255,   // row 0: red, green
                       0,   0, 255, 255, 255, 255, 255, 255};  // row 1: blue, white
  Texture* texture = new Texture(2, 2, false, const_cast<u8*>(pixels));
  DrawContext* context = mpRender->popContext();
  context->setTexture(texture);
  // Nearest filtering keeps every texel a flat block of 20 x 20 pixels; linear filtering would mix
  // neighbours and blur the expected colours.
  context->setTextureFiltering(DrawContext::eTextureFilteringNearest);
  drawTexturedQuad(context, 100, 100, 140, 140, 0, 0, 2, 2, sColor::White);
  // Combine add: the texel plus the vertex colour.
  context->setTextureCombineMode(DrawContext::eTextureCombineAdd);
  drawTexturedQuad(context, 200, 100, 240, 140, 0, 0, 2, 2, sColor(0, 0, 100, 255));
  mpRender->pushContext(context);
  runFrame();
  // With two texels over 40 pixels, offsets 10 and 30 are the middles of the first and the second
  // texel.
  expectPixelNear(pixelAt(110, 110), 255, 0, 0, 0, "top left texel");
  expectPixelNear(pixelAt(130, 110), 0, 255, 0, 0, "top right texel");
  expectPixelNear(pixelAt(110, 130), 0, 0, 255, 0, "bottom left texel");
  expectPixelNear(pixelAt(130, 130), 255, 255, 255, 0, "bottom right texel");
  // Red texel (255, 0, 0) plus vertex colour (0, 0, 100).
  expectPixelNear(pixelAt(210, 110), 255, 0, 100, 1, "added colour");
  // The draw records refer to the texture until they are replayed, so it is released only after
  // the frame has run.
  texture->release();
}

TEST_F(RenderSystemTest, SameTextureWithOtherFilteringSetsTheFilteringAgain) {
  const u8 pixels[] = {0, 0, 0, 255, 255, 255, 255, 255};  // black, white
  Texture* texture = new Texture(2, 1, false, const_cast<u8*>(pixels));
  DrawContext* context = mpRender->popContext();
  context->setTexture(texture);
  context->setTextureFiltering(DrawContext::eTextureFilteringNearest);
  drawTexturedQuad(context, 0, 0, 100, 10, 0, 0, 2, 1, sColor::White);
  context->setTextureFiltering(DrawContext::eTextureFilteringLinear);
  drawTexturedQuad(context, 0, 20, 100, 30, 0, 0, 2, 1, sColor::White);
  mpRender->pushContext(context);
  runFrame();
  EXPECT_EQ(mpRender->getDrawCommandNum(), 2u);
  // Pixel 50 samples just past the middle of the two texels.
  EXPECT_EQ(pixelAt(50, 5).red, 255);
  // The pixel's centre, 50.5 of 100, falls at 1.01 on the two texels, whose centres are at 0.5 and
  // 1.5. Linear filtering therefore gives 51% white, about 130, while nearest picks the white
  // texel.
  EXPECT_GT(pixelAt(50, 25).red, 100);
  EXPECT_LT(pixelAt(50, 25).red, 160);
  texture->release();
}

TEST_F(RenderSystemTest, DrawingIntoARenderTargetAndThenWithIt) {
  Texture* target = new Texture(64, 64, true, nullptr);
  DrawContext* context = mpRender->popContext();
  context->setRenderTarget(target);
  // Viewport, scissor and projection all take the target's size, so one unit is one texel of the
  // target.
  context->setViewport(sRect(64u, 64u));
  context->setScissorRect(sRect(64u, 64u));
  context->setProjectionRect(sRect(64u, 64u));
  drawQuad(context, 0, 0, 64, 32, sColor(10, 200, 30, 255));
  drawQuad(context, 0, 32, 64, 64, sColor(200, 10, 30, 255));
  context->setRenderTarget(nullptr);
  // The rectangles are separate from the render target, so going back to the window means setting
  // all three to its size again.
  context->setViewport(sRect(1024u, 768u));
  context->setScissorRect(sRect(1024u, 768u));
  context->setProjectionRect(sRect(1024u, 768u));
  // The higher level sorts the quad that reads the target behind the two that fill it.
  context->setDrawLevel(1, 0);
  context->setTexture(target);
  drawTexturedQuad(context, 300, 300, 364, 364, 0, 0, 64, 64, sColor::White);
  mpRender->pushContext(context);
  runFrame();
  // What was drawn at the top of the target is the top of the texture.
  expectPixelNear(pixelAt(330, 310), 10, 200, 30, 1, "upper half through the target");
  // The quad shows the target one to one from row 300: row 310 is target row 10, in the upper
  // half, and row 350 is row 50, in the lower half that starts at 32.
  expectPixelNear(pixelAt(330, 350), 200, 10, 30, 1, "lower half through the target");
  expectGrey(20, 20);  // the target's drawing did not reach the window
  expectGrey(20, 50);
  target->release();
}

TEST_F(RenderSystemTest, ATargetNotMadeAsRenderTargetIsFatalInTheReplay) {
  // The third argument is false here and true for a texture that may be drawn into.
  Texture* texture = new Texture(4, 4, false, nullptr);
  DrawContext* context = mpRender->popContext();
  context->setRenderTarget(texture);
  drawQuad(context, 0, 0, 4, 4, sColor::Red);
  mpRender->pushContext(context);
  // Recording and sorting accept the texture; the check comes only when the replay binds it.
  mpRender->postprocess();
  EXPECT_DEATH(mpRender->executeCommand(), "Invalid texture\\.");
  // Not replayed here: the next frame start drops the record.
  mpRender->preprocess();
  texture->release();
}

TEST_F(RenderSystemTest, TheEndRecordSortsAfterEveryEntryAndOtherTypesArePassedOver) {
  // Two records share the highest key, so the end record cannot rely on its key alone to come
  // last. Those two must also keep their order of entry, records[0] before records[2].
  RenderSystem::sCommand records[3] = {{7, 0xFFFFFFFFu}, {9, 0}, {7, 0xFFFFFFFFu}};
  // The list holds pointers to the caller's records, as the address checks below show, so the
  // records must stay alive until the replay is over.
  for (RenderSystem::sCommand& record : records) mpRender->entryCommand(&record);
  mpRender->postprocess();
  // Three entries plus the end record that postprocess appends.
  ASSERT_EQ(mpRender->getCommandNum(), 4u);
  RenderSystem::sCommand** sorted = mpRender->getSortedCommand();
  EXPECT_EQ(sorted[0], &records[1]);
  EXPECT_EQ(sorted[1], &records[0]);
  EXPECT_EQ(sorted[2], &records[2]);
  EXPECT_EQ(sorted[3]->type, static_cast<u32>(RenderSystem::eCommandEnd));
  mpRender->executeCommand();
  // Types 7 and 9 are no draws: the replay skips them and still reaches the end.
  EXPECT_EQ(mpRender->getDrawCommandNum(), 0u);
  expectGrey(10, 10);
}

TEST_F(RenderSystemTest, EntriesAreLimitedTo16384TheEndRecordIncluded) {
  static RenderSystem::sCommand record = {9, 0};
  static RenderSystem::sCommand* list[1024];
  // Since only pointers are entered, one record can fill every slot.
  for (RenderSystem::sCommand*& entry : list) entry = &record;
  // 15 x 1024 + 1023 = 16383 entries, which leaves exactly one slot for the end record.
  for (int i = 0; i < 15; ++i) mpRender->entryCommand(list, 1024);
  for (int i = 0; i < 1023; ++i) mpRender->entryCommand(&record);
  EXPECT_EQ(mpRender->getCommandNum(), 16383u);
  // One more entry leaves no slot for the end record.
  EXPECT_DEATH(
      {
        mpRender->entryCommand(&record);
        mpRender->postprocess();
      },
      "Command entry buffer overflow\\.\n");
  // Two entries on top of 16383 make 16385, so here the entry itself fails, before postprocess.
  EXPECT_DEATH(mpRender->entryCommand(list, 2), "Command entry buffer overflow\\.\n");
  // The overflows happened in child processes; in this one the count is still 16383, and the end
  // record takes the last slot.
  mpRender->postprocess();
  EXPECT_EQ(mpRender->getCommandNum(), 16384u);
}

TEST_F(RenderSystemTest, FramesCountAndLevelsFromSeveralContextsReplayInOrder) {
  JobSystem::create(65536, 4);
  const unsigned int kContexts = 4;
  DrawContext* contexts[kContexts];
  // All four are taken before one is given back, so they are four different contexts.
  for (DrawContext*& context : contexts) context = mpRender->popContext();
  // Interleaved levels from several contexts: the replay must draw level 2 over level 1.
  for (unsigned int i = 0; i < kContexts; ++i) {
    // Contexts 0 and 2 record blue on level 2, contexts 1 and 3 red on level 1. The last one
    // pushed is red, so a replay in push order would leave red on top.
    contexts[i]->setDrawLevel(2 - i % 2, 0);
    drawQuad(contexts[i], 0, 0, 20, 20, i % 2 ? sColor::Red : sColor::Blue);
  }
  for (DrawContext* context : contexts) mpRender->pushContext(context);
  EXPECT_EQ(mpRender->getBuildFrame(), 0u);
  mpRender->postprocess();
  // The two counters move apart here: postprocess finishes building a frame, and only
  // executeCommand counts it as executed.
  EXPECT_EQ(mpRender->getBuildFrame(), 1u);
  EXPECT_EQ(mpRender->getExecuteFrame(), 0u);
  mpRender->executeCommand();
  EXPECT_EQ(mpRender->getExecuteFrame(), 1u);
  EXPECT_EQ(mpRender->getDrawCommandNum(), 4u);
  expectPixelNear(pixelAt(10, 10), 0, 0, 255, 0, "level 2 on top");
  // This job system belongs to this test alone, so it is ended here.
  JobSystem::getInstance()->destroy();
}

TEST_F(RenderSystemTest, ResetClearsTheWindow) {
  // A frame whose last record leaves the scissor on a small box: the reset still clears all.
  DrawContext* context = mpRender->popContext();
  context->setScissorRect(sRect(0, 0, 10, 10));
  drawQuad(context, 0, 0, 10, 10, sColor::Red);
  mpRender->pushContext(context);
  runFrame();
  mpRender->reset();
  // The reset leaves black, not the grey of a frame's clear. One probe lies outside the small
  // scissor box and one inside it.
  expectPixelNear(pixelAt(500, 500), 0, 0, 0, 0, "cleared");
  expectPixelNear(pixelAt(5, 5), 0, 0, 0, 0, "cleared where the last record drew");
}

// The window rectangle is read at the start of each replay: after a resize the next frame
// turns its top-left coordinates into the rows of the new size.
TEST_F(RenderSystemTest, AfterAResizeTheNextFrameReplaysIntoTheNewSize) {
  // One frame in the old size first, so the rectangle read for it would be noticed if it were
  // kept.
  runFrame();
  platform::sWindowEvent resize = {};
  resize.kind = platform::eWindowBoundsChanged;
  resize.width = 800;
  resize.height = 600;
  Application::eventHandler(resize, mpApplication);
  startFrame();
  DrawContext* context = mpRender->popContext();
  // A context popped after the resize must already start with the new size as its viewport.
  EXPECT_FALSE(context->getViewport() != sRect(800u, 600u));
  drawQuad(context, 10, 20, 30, 40, sColor::Red);
  mpRender->pushContext(context);
  runFrame();
  // pixelAt counts rows from the top of the new size.
  expectPixelNear(pixelAt(10, 20), 255, 0, 0, 0, "top left");
  expectPixelNear(pixelAt(29, 39), 255, 0, 0, 0, "bottom right");
  expectGrey(10, 19);
  expectGrey(29, 40);
  expectGrey(700, 500);
}

// Scenes whose records share their state, so that the replay joins them; each is recorded and
// replayed once with every call sent and once with the driver state kept.
struct sJoinScene {
  const char* what;
  // A plain function pointer, so a scene's lambda cannot capture; what it needs comes in through
  // the arguments.
  void (*record)(DrawContext* context, Texture* const* textures);
  unsigned int glDraws;  // with the state kept
};

// Puts vertices 40 pixels apart and 7 lower each time. Every two make one line, so three vertices
// give a line and one left over.
void drawLines(DrawContext* context, unsigned int count, int y) {
  DrawContext::sVertex* v = static_cast<DrawContext::sVertex*>(
      context->allocateVertices(DrawContext::ePrimitiveLines, count));
  for (unsigned int i = 0; i < count; ++i)
    v[i] = {sFixed(static_cast<int>(10 + 40 * i), 16), sFixed(y + static_cast<int>(7 * i), 16),
            sColor::Yellow};
}

// The picture with every call sent is the reference: joining may lower the number of GL draws but
// must not change a single byte.
TEST_F(RenderSystemTest, JoinedDrawsAndKeptStateGiveTheSamePictureAsACallPerRecord) {
  const sJoinScene kJoinScenes[] = {
      {"an odd line count leaves its last vertex out and does not pair it with the next record",
       [](DrawContext* context, Texture* const*) {
         // Glued together as they are, the third vertex would pair with the first of the next
         // record and shift every line after it.
         drawLines(context, 3, 100);
         context->setDrawLevel(1, 0);
         drawLines(context, 2, 300);
       },
       1},
      {"5,000 quads on five levels go out in the 4,096 the shared indices reach, then the rest",
       [](DrawContext* context, Texture* const*) {
         // 5,000 quads need two calls, one of 4,096 and one of the remaining 904.
         for (int level = 0; level < 5; ++level) {
           context->setDrawLevel(static_cast<unsigned int>(level), 0);
           for (int i = 0; i < 1000; ++i) {
             // A hundred quads to a row, 10 pixels apart, and 50 rows 15 pixels apart. From level
             // 2 on a quad is at least 11 wide and overlaps the next one, so a wrong order would
             // show in the picture.
             const int x = (level * 1000 + i) % 100 * 10;
             const int y = (level * 1000 + i) / 100 * 15;
             drawQuad(context, x, y, x + 9 + level, y + 9,
                      sColor(static_cast<u8>(i), static_cast<u8>(level * 50), 90, 255));
           }
         }
       },
       2},
      {"two textures in turn keep their own filtering, with untextured quads between them",
       [](DrawContext* context, Texture* const* textures) {
         context->setBlendMode(DrawContext::eBlendModeAlpha);
         // Each step changes the texture and then drops it, so no neighbouring records share their
         // state and all 12 draws remain.
         for (unsigned int i = 0; i < 6; ++i) {
           context->setDrawLevel(i, 0);
           context->setTexture(textures[i % 2]);
           // In pairs: each texture takes the filtering the other was just given.
           context->setTextureFiltering(i / 2 % 2 ? DrawContext::eTextureFilteringLinear
                                                  : DrawContext::eTextureFilteringNearest);
           const int left = static_cast<int>(i) * 90;
           drawTexturedQuad(context, left, 0, left + 80, 80, 0, 0, 2, 2,
                            sColor(255, 255, 255, 200));
           context->setTexture(nullptr);
           drawQuad(context, left, 90, left + 80, 120, sColor(0, 0, 255, 128));
         }
       },
       12},
  };

  // The second texture has texels of alpha 100 and 0, so the blended scene depends on the
  // texture's alpha as well.
  const u8 pixels[2][16] = {{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255},
                            {9, 90, 200, 255, 250, 40, 0, 100, 30, 30, 30, 255, 0, 0, 0, 0}};
  Texture* textures[2] = {new Texture(2, 2, false, const_cast<u8*>(pixels[0])),
                          new Texture(2, 2, false, const_cast<u8*>(pixels[1]))};
  for (const sJoinScene& scene : kJoinScenes) {
    std::vector<unsigned char> picture[2];
    unsigned int draws[2] = {0, 0};
    for (int kept = 0; kept < 2; ++kept) {
      // Round 0 sends every call, round 1 keeps the driver state.
      mpRender->setDriverStateCache(kept != 0);
      DrawContext* context = mpRender->popContext();
      scene.record(context, textures);
      mpRender->pushContext(context);
      runFrame();
      draws[kept] = mpRender->getGLDrawCallNum();
      picture[kept].resize(1024 * 768 * 4);
      // Read before startFrame begins the next frame, and without tolerance, as both rounds run on
      // the same driver.
      glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, picture[kept].data());
      startFrame();
    }
    EXPECT_TRUE(picture[0] == picture[1]) << scene.what;
    // With every call sent there is one GL draw per record.
    EXPECT_EQ(draws[0], mpRender->getDrawCommandNum()) << scene.what;
    EXPECT_EQ(draws[1], scene.glDraws) << scene.what;
  }
  // Switched on again so that what follows does not run in the mode of the last round.
  mpRender->setDriverStateCache(true);
  for (Texture* texture : textures) texture->release();
}

// The frame's grey clear is left out only under a record that paints every pixel: after frames
// all red, what a quad leaves uncovered or blends must still show the grey.
TEST_F(RenderSystemTest, TheClearIsLeftOutOnlyUnderAnOpaqueQuadOverTheWholeWindow) {
  struct Case {
    const char* what;
    sRect quad;
    DrawContext::eBlendMode blend;
    // For the quads that fall short this is a pixel in the strip they miss: column 1023 or row 0.
    int x, y;  // the probe
    int red, green, blue;
  };
  const Case kCases[] = {
      {"the window exactly", sRect(0, 0, 1024, 768), DrawContext::eBlendModeNone, 1023, 767, 0, 0,
       200},
      {"past every edge", sRect(-8, -8, 1100, 800), DrawContext::eBlendModeNone, 0, 0, 0, 0, 200},
      {"a column short", sRect(0, 0, 1023, 768), DrawContext::eBlendModeNone, 1023, 10, kGrey,
       kGrey, kGrey},
      {"a row short at the top", sRect(0, 1, 1024, 768), DrawContext::eBlendModeNone, 10, 0, kGrey,
       kGrey, kGrey},
      {"blended over the clear", sRect(0, 0, 1024, 768), DrawContext::eBlendModeAlpha, 500, 500, 38,
       38, 138},
  };
  for (const Case& c : kCases) {
    for (int kept = 0; kept < 2; ++kept) {
      // Two red frames, then the one under test. If the clear were wrongly left out, the probe
      // would show leftover red instead of grey.
      for (int i = 0; i < 3; ++i) {
        DrawContext* context = mpRender->popContext();
        if (i < 2) {
          drawQuad(context, 0, 0, 1024, 768, sColor::Red);
        } else {
          mpRender->setDriverStateCache(kept != 0);
          context->setBlendMode(c.blend);
          // Alpha 128 over the grey gives 77 x 0.498 = 38 for red and green, and 200 x 0.502 + 38
          // = 138 for blue.
          drawQuad(context, c.quad.left, c.quad.top, c.quad.right, c.quad.bottom,
                   sColor(0, 0, 200, c.blend == DrawContext::eBlendModeNone ? 255 : 128));
        }
        mpRender->pushContext(context);
        runFrame();
        startFrame();
      }
      mpRender->setDriverStateCache(true);
      expectPixelNear(pixelAt(c.x, c.y), c.red, c.green, c.blue, 1,
                      (std::string(c.what) + (kept ? ", state kept" : ", every call")).c_str());
    }
  }
}

TEST_F(RenderSystemTest, TheInspectorShowsTheDrawCommandCountReadOnly) {
  // Created before makeUIList, so that it is there to note the widgets as they are made.
  testing_inspector::InspectorRecorder recorder;
  List<UIBase> widgets;
  mpRender->makeUIList(widgets);
  EXPECT_EQ(widgets.size(), 1u);
  EXPECT_EQ(recorder.lines(),
            std::vector<std::string>{"parameter DrawCommandNum code 8 count 0 value 0 read-only "
                                     "mode 0 index current attribute 0"});
}

TEST_F(RenderSystemTest, IsARegisteredSingletonSystemAfterTheToolOverlay) {
  const TypeInfo* type = TypeInfo::find("RenderSystem");
  ASSERT_EQ(type, RenderSystem::getStaticTypeInfo());
  EXPECT_STREQ(type->getBase()->getName(), "System");
  EXPECT_EQ(type->getAttribute(), static_cast<unsigned int>(TypeInfo::eAttributeSingleton));
  EXPECT_TRUE(mpRender->isPreprocessEnable());
  EXPECT_TRUE(mpRender->isUpdateEnable());
  EXPECT_TRUE(mpRender->isPostprocessEnable());
  // The dependencies are added by setup, which looks up the tool system, so that must exist by
  // now.
  mpRender->setup();
  ASSERT_EQ(mpRender->getPostprocessDependency().size(), 1u);
  ASSERT_EQ(mpRender->getDestroyDependency().size(), 1u);
  // The overlay is recorded in the tool system's postprocess, so the render system may sort and
  // close the frame only after it. It is also destroyed after it.
  EXPECT_EQ(*mpRender->getPostprocessDependency().begin(), ToolSystem::getInstance());
  EXPECT_EQ(*mpRender->getDestroyDependency().begin(), ToolSystem::getInstance());
  EXPECT_TRUE(mpRender->getPreprocessDependency().empty());
  EXPECT_TRUE(mpRender->getUpdateDependency().empty());
}

TEST_F(RenderSystemTest, ASecondInstanceIsFatal) {
  // create() hands back the living instance, while constructing a second one directly is fatal.
  EXPECT_EQ(RenderSystem::create(), mpRender);
  EXPECT_DEATH(new RenderSystem(), "RenderSystem already instanced\\.");
}

}  // namespace
