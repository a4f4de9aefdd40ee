/*
 * Checks the life of a texture from creation through drawing to deletion. Releasing the last
 * reference to a listed texture only marks it as ended; the sweep after a frame's replay deletes
 * it. Until then a protection stamp keeps an ended texture valid while a recorded frame may still
 * draw it. The tests record quads through a draw context, release textures at different points of
 * the frame and look at the render system's texture list, or at pixels of the replayed frame.
 * Textures made on a thread without the OpenGL context wait for their upload until a frame is
 * replayed.
 */
#include "engine/renderobject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "engine/drawcontext.h"
#include "engine/rendersystem.h"
#include "object/typeinfo.h"
#include "tests/support/rendertesting.h"

namespace {

using testing_render::expectPixelNear;
using testing_render::RenderFixture;

class TextureTest : public RenderFixture {
 protected:
  // Compares addresses only, so the texture itself is not read.
  bool isListed(Texture* texture) const {
    return mpRender->getTextureList().find(texture) != mpRender->getTextureList().end();
  }
  // A quad with the whole of a 1 x 1 texture.
  static void drawTextured(DrawContext* context, Texture* texture) {
    context->setTexture(texture);
    context->setVertexDecl(DrawContext::eVertexDeclTextured);
    // The vertices go row by row, not around the outline: top left, top right, bottom left, bottom
    // right. Texture coordinates count texels, so 1 is the far edge of a texture one texel wide.
    // The cast is right only because the vertex declaration was set to the textured layout.
    DrawContext::sTexturedVertex* v = static_cast<DrawContext::sTexturedVertex*>(
        context->allocateVertices(DrawContext::ePrimitiveQuads, 4));
    v[0] = {sFixed(0, 16), sFixed(0, 16), sColor::White, 0, 0};
    v[1] = {sFixed(16, 16), sFixed(0, 16), sColor::White, 1, 0};
    v[2] = {sFixed(0, 16), sFixed(16, 16), sColor::White, 0, 1};
    v[3] = {sFixed(16, 16), sFixed(16, 16), sColor::White, 1, 1};
  }
};

// The results fit the sign of frame - stamp taken as a 32-bit difference, which keeps working when
// the counter wraps. For stamp 0xFFFFFFFF and frame 0 it is 1, so the protection ends; for stamp 5
// and frame 0xFFFFFFF0 it is -21, so it stays. A plain comparison would get both wrong.
TEST_F(TextureTest, ProtectionEndsOnceTheExecuteFrameReachesTheStamp) {
  struct Case {
    u32 stamp;
    u32 frame;
    bool stillProtected;
  };
  const Case kCases[] = {
      {10, 9, true},
      {10, 10, false},
      {10, 11, false},
      {0xFFFFFFFFu, 0xFFFFFFFEu, true},
      {0xFFFFFFFFu, 0u, false},  // the frame counter wrapped past the stamp
      {0xFFFFFFF0u, 5u, false},
      {5u, 0xFFFFFFF0u, true},  // the stamp lies after a frame from before the wrap
  };
  Texture* texture = new Texture(1, 1, false, nullptr);
  for (const Case& c : kCases) {
    texture->protect(c.stamp);
    EXPECT_TRUE(texture->isProtected());
    texture->unprotect(c.frame);
    EXPECT_EQ(texture->isProtected(), c.stillProtected) << c.stamp << " " << c.frame;
  }
  // The last case leaves stamp 5 in place. Frame 0 is still before it, while 0x80000000 - 5 =
  // 0x7FFFFFFB is positive and ends the protection.
  texture->unprotect(0);
  texture->unprotect(0x80000000u);
  EXPECT_FALSE(texture->isProtected());
  texture->release();
}

TEST_F(TextureTest, AnEndedTextureIsValidExactlyWhileProtected) {
  Texture* texture = new Texture(1, 1, false, nullptr);
  EXPECT_TRUE(texture->isValid());
  texture->protect(mpRender->getBuildFrame());
  // The last reference is gone, but the object can still be read below because nothing but a sweep
  // deletes it.
  texture->release();
  EXPECT_TRUE(texture->isEnded());
  EXPECT_TRUE(texture->isValid());
  EXPECT_TRUE(isListed(texture));
  texture->unprotect(mpRender->getExecuteFrame());
  EXPECT_FALSE(texture->isValid());
  // The sweep deletes the texture here, so the pointer must not be used afterwards.
  runFrame();
  EXPECT_TRUE(mpRender->getTextureList().empty());
}

TEST_F(TextureTest, SizesUpTo1024AreCreatedAndLargerOnesAreFatal) {
  // Four bytes per texel at the largest size allowed, so the upload reads the whole buffer.
  std::vector<u8> pixels(1024 * 1024 * 4, 0x80);
  Texture* texture = new Texture(1024, 1024, false, pixels.data());
  EXPECT_EQ(texture->getWidth(), 1024u);
  EXPECT_EQ(texture->getHeight(), 1024u);
  EXPECT_FALSE(texture->isRenderTarget());
  EXPECT_NE(texture->getHandle(), 0u);
  EXPECT_TRUE(isListed(texture));
  EXPECT_EQ(texture->getRef(), 1);
  texture->release();
  // The limit holds for width and height separately: one texel too many in either is fatal,
  // however small the other is.
  EXPECT_DEATH(new Texture(1025, 1, false, nullptr),
               "Requesed texture size is greater than 1024\\.");
  EXPECT_DEATH(new Texture(1, 1025, false, nullptr),
               "Requesed texture size is greater than 1024\\.");
}

TEST_F(TextureTest, ATextureReleasedInTheFrameThatDrawsItIsDrawnThenDeleted) {
  const u8 pixel[4] = {250, 120, 5, 255};
  Texture* texture = new Texture(1, 1, false, const_cast<u8*>(pixel));
  DrawContext* context = mpRender->popContext();
  // Without blending between texels the colour comes back exactly, which the tolerance of 0 below
  // relies on.
  context->setTextureFiltering(DrawContext::eTextureFilteringNearest);
  drawTextured(context, texture);
  mpRender->pushContext(context);
  // The draw is only recorded so far. Deleting the texture now would leave the replay without it.
  texture->release();
  EXPECT_TRUE(isListed(texture));
  runFrame();
  // Pixel (8, 8) is the middle of the quad, which covers 16 by 16 pixels.
  expectPixelNear(pixelAt(8, 8), 250, 120, 5, 0, "drawn after its release");
  EXPECT_TRUE(mpRender->getTextureList().empty());
}

// Takes the frame apart into postprocess(), which closes the recording, and executeCommand(),
// which replays it and sweeps. Only the drawn texture carries a stamp for that frame, so the
// release in between affects the two differently.
TEST_F(TextureTest, ATextureDrawnInAFrameSurvivesItsReleaseUntilThatFrameIsReplayed) {
  Texture* drawn = new Texture(1, 1, false, nullptr);
  Texture* idle = new Texture(1, 1, false, nullptr);
  DrawContext* context = mpRender->popContext();
  drawTextured(context, drawn);
  mpRender->pushContext(context);
  mpRender->postprocess();
  // Released between the frame's close and its replay: still needed by the replay.
  drawn->release();
  idle->release();
  EXPECT_TRUE(drawn->isValid());
  EXPECT_FALSE(idle->isValid());
  mpRender->executeCommand();
  EXPECT_TRUE(mpRender->getTextureList().empty());
}

TEST_F(TextureTest, AHeldTextureStaysAcrossFrames) {
  Texture* texture = new Texture(1, 1, false, nullptr);
  for (int frame = 0; frame < 3; ++frame) {
    DrawContext* context = mpRender->popContext();
    drawTextured(context, texture);
    mpRender->pushContext(context);
    runFrame();
    // Opens another frame, so that the next turn of the loop has one to draw in.
    startFrame();
    EXPECT_TRUE(isListed(texture));
  }
  texture->release();
}

TEST_F(TextureTest, ATextureMadeThroughTheRegistryIsEmptyAndUnlisted) {
  const TypeInfo* type = TypeInfo::find("Texture");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type, Texture::getStaticTypeInfo());
  EXPECT_STREQ(type->getBase()->getName(), "ObjectBase");
  // A type's instance factory uses the constructor without a size, which neither makes an OpenGL
  // texture nor enters the list.
  Texture* texture = static_cast<Texture*>(type->newInstance());
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->getTypeInfo(), type);
  EXPECT_EQ(texture->getWidth(), 0u);
  EXPECT_EQ(texture->getHeight(), 0u);
  EXPECT_EQ(texture->getHandle(), 0u);
  EXPECT_FALSE(isListed(texture));
  // Its last release hands it to the next sweep, which deletes it like any other.
  texture->release();
  EXPECT_TRUE(isListed(texture));
  runFrame();
  EXPECT_TRUE(mpRender->getTextureList().empty());
}

// With no render system there is no list and no later sweep, so the release itself has to delete
// the texture.
TEST_F(TextureTest, AnEmptyTextureWithoutRenderSystemGoesAtItsLastRelease) {
  mpRender->destroy();
  mpRender = nullptr;
  Texture* texture = new Texture();
  texture->release();  // deleted here; the leak checker of the sanitised build would see it
  // Made again for the fixture, which expects a render system when it tears down.
  mpRender = RenderSystem::create();
}

TEST_F(TextureTest, ATextureMadeInAJobIsUploadedBeforeTheReplayThatDrawsIt) {
  u8 pixels[2 * 2 * 4];
  for (int i = 0; i < 4; ++i) {
    pixels[4 * i] = 0;
    pixels[4 * i + 1] = 200;
    pixels[4 * i + 2] = 40;
    pixels[4 * i + 3] = 255;
  }
  Texture* texture = nullptr;
  Texture* released = nullptr;
  // The worker has no OpenGL context, so the constructor can only copy the pixels and leave the
  // upload to the rendering thread.
  std::thread worker([&] {
    texture = new Texture(2, 2, false, pixels);
    released = new Texture(2, 2, false, pixels);
  });
  // Joined before either pointer is read, as the worker writes them without a lock.
  worker.join();
  // The copy is taken: the caller's pixels may go at once.
  std::memset(pixels, 0, sizeof pixels);
  EXPECT_TRUE(texture->isWaiting());
  EXPECT_EQ(texture->getHandle(), 0u);
  EXPECT_EQ(texture->getWidth(), 2u);
  // Released while still waiting, so it has to go without ever being uploaded.
  released->release();

  DrawContext* context = mpRender->popContext();
  context->setTexture(texture);
  context->setVertexDecl(DrawContext::eVertexDeclTextured);
  DrawContext::sTexturedVertex* quad = static_cast<DrawContext::sTexturedVertex*>(
      context->allocateVertices(DrawContext::ePrimitiveQuads, 4));
  const int xs[4] = {10, 30, 10, 30}, ys[4] = {20, 20, 40, 40};
  // The corners run from (10, 20) to (30, 40), and coordinate 2 is the far edge of the two texels.
  // The casts are needed because braces do not allow narrowing from int to u16.
  for (int i = 0; i < 4; ++i) {
    quad[i] = {sFixed(xs[i], 16), sFixed(ys[i], 16), sColor::White,
               static_cast<u16>(xs[i] == 10 ? 0 : 2), static_cast<u16>(ys[i] == 20 ? 0 : 2)};
  }
  mpRender->pushContext(context);
  runFrame();
  EXPECT_FALSE(texture->isWaiting());
  EXPECT_NE(texture->getHandle(), 0u);
  // Pixel (20, 30) is the middle of the quad. The colour also proves the copy, as the caller's
  // array was zeroed before the upload.
  expectPixelNear(pixelAt(20, 30), 0, 200, 40, 2, "the texture made in the job");
  // The one released before its upload was swept without an OpenGL name.
  EXPECT_EQ(mpRender->getTextureList().size(), 1u);
  texture->release();
}

// Deleting a texture needs the context that holds its OpenGL name, and that is not current on the
// worker.
TEST_F(TextureTest, DeletingOnAThreadWithoutTheContextIsFatal) {
  EXPECT_DEATH(
      {
        Texture* texture = new Texture(1, 1, false, nullptr);
        std::thread worker([texture] { delete texture; });
        worker.join();
      },
      "Texture is deleted out of the rendering thread\\.");
}

// The reference is dropped on purpose: the texture stays in the list with one holder, which
// destroy() reports. This happens in the child process, so the fixture's render system is
// untouched.
TEST_F(TextureTest, ATextureStillHeldAtTearDownIsALeak) {
  EXPECT_DEATH(
      {
        new Texture(1, 1, false, nullptr);
        mpRender->destroy();
      },
      "Texture leak\\.");
}

}  // namespace
