// Animation units drawn: the quads they record with the played animation's texture, in vertex
// order, mirrored by the flips, culled outside the view, and the blend mode a cell asks for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "animation/animation.h"
#include "animation/animationlist.h"
#include "animation/animationunit.h"
#include "animation/animsequencer.h"
#include "engine/resourcesystem.h"
#include "engine/textureresource.h"
#include "object/stream.h"
#include "platform/resources.h"
#include "tests/animation/sheettesting.h"
#include "tests/support/filetesting.h"
#include "tests/support/rendertesting.h"
#include "tests/support/testfolder.h"

namespace {

typedef RenderSystem::sDrawCommand DrawCommand;
typedef RenderSystem::sGLTexturedVertex GLTexturedVertex;

// The tests share one unit playing slot 0, whose animation has a single cell track without keys,
// so values written through mpCell stay as set when the unit updates.
class DrawnAnimationUnits : public testing_render::RenderFixture {
 protected:
  void SetUp() override {
    const std::string root = testing_sheet::useResourcesFolder(mFolder);
    RenderFixture::SetUp();
    // The sheet has to be on disk before the texture is created by name below.
    testing_sheet::writeSheet(root);
    mpSystem = ResourceSystem::create();
    mpTexture = mpSystem->createResource<TextureResource>("sheet");
    mpAnimation = new AnimResource;
    mpAnimation->setFPS(60);
    mpAnimation->setEndFrame(100);
    mpAnimation->addTrack(AnimCell::getStaticTypeInfo(), "cell");
    mpAnimation->setTexture(mpTexture);
    mpList = new AnimationListIntermediate;
    // The order matters: the slot is filled, the list is given to the unit, and then the slot is
    // chosen. Without a list the unit has no players, so getSequencer(0) would be null where the
    // cell is fetched.
    mpList->setAnimation(0, mpAnimation);
    mpUnit = new AnimationUnit;
    mpUnit->setAnimationList(mpList);
    mpUnit->setCurrentAnimation(0);
    mpUnit->setPosition(testing_render::fixedPoint(100, 50));
    mpCell = mpUnit->getSequencer(0)->getTrackArray()[0].object->cast<AnimCell>();
    // The position is the cell's centre relative to the unit: at (100, 50) the 20 by 10 cell
    // covers x 100 to 120 and y 45 to 55.
    mpCell->setPosition(sPoint(10, 0));
    mpCell->setSize(sSize{20, 10});
    mpCell->setUV(sTexcoord(4, 8));
    mpCell->setAttribute(AnimCell::eAttributeVisible);
  }
  void TearDown() override {
    delete mpUnit;
    mpList->release();
    mpAnimation->release();
    // The texture may be null here, because its creation is only asserted inside a test.
    if (mpTexture != nullptr) mpTexture->release();
    // Traces printed while the systems shut down are captured and dropped to keep them out of the
    // test output.
    testing::internal::CaptureStderr();
    mpSystem->destroy();
    RenderFixture::TearDown();
    testing::internal::GetCapturedStderr();
    platform::setResourcesFolderForTesting(nullptr);
  }
  // The unit updated and drawn into one context; the frame closed.
  std::vector<const DrawCommand*> drawFrame() {
    // A zero step rebuilds the boxes from the cell's present values without moving the play head.
    // The context has to go back to the renderer before the frame is closed and its records are
    // read.
    mpUnit->update(0.0f);
    DrawContext* context = mpRender->popContext();
    context->setProjectionRect(sRect(0, 0, 1024, 768));
    mpUnit->draw(context);
    mpRender->pushContext(context);
    mpRender->postprocess();
    return testing_render::drawRecords(mpRender);
  }

  TestFolder mFolder;
  ResourceSystem* mpSystem = nullptr;
  TextureResource* mpTexture = nullptr;
  AnimResource* mpAnimation = nullptr;
  AnimationListIntermediate* mpList = nullptr;
  AnimationUnit* mpUnit = nullptr;
  // Borrowed from the player's track, so TearDown does not release it.
  AnimCell* mpCell = nullptr;
};

TEST_F(DrawnAnimationUnits, ACellIsOneTexturedQuadInVertexOrder) {
  ASSERT_NE(mpTexture, nullptr);
  ASSERT_NE(mpUnit->getSequencer(0)->getTexture(), nullptr);
  const std::vector<const DrawCommand*> records = drawFrame();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]->texture, mpTexture->getTexture());
  ASSERT_EQ(testing_render::vertexNum(records[0]), 4u);
  const GLTexturedVertex* quad = static_cast<const GLTexturedVertex*>(records[0]->vertices);
  // The corners run top left, top right, bottom left, bottom right. The right edge in the texture
  // is 4 + 20 = 24 and the bottom edge 8 + 10 = 18.
  const float xs[4] = {100, 120, 100, 120}, ys[4] = {45, 45, 55, 55};
  const int us[4] = {4, 24, 4, 24}, vs[4] = {8, 8, 18, 18};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(quad[i].x, xs[i]) << i;
    EXPECT_EQ(quad[i].y, ys[i]) << i;
    EXPECT_EQ(quad[i].s, us[i]) << i;
    EXPECT_EQ(quad[i].t, vs[i]) << i;
    EXPECT_EQ(quad[i].color[3], 255) << i;
  }
}

TEST_F(DrawnAnimationUnits, FlipsMirrorTheQuadsCorners) {
  // The attribute is replaced as a whole, so the visible bit is given again with the flips.
  mpCell->setAttribute(AnimCell::eAttributeVisible | AnimCell::eAttributeHFlip |
                       AnimCell::eAttributeVFlip);
  const std::vector<const DrawCommand*> records = drawFrame();
  ASSERT_EQ(records.size(), 1u);
  const GLTexturedVertex* quad = static_cast<const GLTexturedVertex*>(records[0]->vertices);
  // Turned by half a turn: the first corner, with the texture's top left, is at the bottom right.
  EXPECT_EQ(quad[0].x, 120);
  EXPECT_EQ(quad[0].y, 55);
  // The texture coordinates stay with their vertex and only the positions change, which is what
  // mirrors the picture.
  EXPECT_EQ(quad[0].s, 4);
  EXPECT_EQ(quad[0].t, 8);
  EXPECT_EQ(quad[3].x, 100);
  EXPECT_EQ(quad[3].y, 45);
}

TEST_F(DrawnAnimationUnits, HiddenAndCulledCellsRecordNothing) {
  mpCell->setAttribute(0);
  EXPECT_TRUE(drawFrame().empty());
  // The first frame is executed and a new one begun before drawFrame takes another context.
  mpRender->executeCommand();
  mpRender->preprocess();
  mpCell->setAttribute(AnimCell::eAttributeVisible);
  // The cell now spans x 3000 to 3020, right of the 1024 wide view, while its y range is still
  // inside.
  mpUnit->setPosition(testing_render::fixedPoint(3000, 50));
  EXPECT_TRUE(drawFrame().empty());
}

TEST_F(DrawnAnimationUnits, BlendModeThreeKeepsTheContextsMode) {
  struct Case {
    unsigned int cellMode;
    DrawContext::eBlendMode drawn;
  };
  const Case cases[] = {
      {0, DrawContext::eBlendModeAlpha},
      {1, DrawContext::eBlendModeAdd},
      {2, DrawContext::eBlendModeSubtract},
      {3, DrawContext::eBlendModeNone},
  };
  for (const Case& c : cases) {
    mpCell->setBlendMode(c.cellMode);
    mpUnit->update(0.0f);
    DrawContext* context = mpRender->popContext();
    context->setProjectionRect(sRect(0, 0, 1024, 768));
    // Starting from no blending shows that the first three modes are set by the draw, and that
    // mode 3 leaves the context alone.
    context->setBlendMode(DrawContext::eBlendModeNone);
    mpUnit->draw(context);
    EXPECT_EQ(context->getBlendMode(), c.drawn) << c.cellMode;
    mpRender->pushContext(context);
  }
}

TEST_F(DrawnAnimationUnits, AReadAnimationNamesItsTextureAndIsUnmodified) {
  {
    // The inner block closes the stream, so the file is complete before it is read back by its
    // short name.
    TextFileStream stream((mFolder.path("resources") + "/intermediate/walk.asq.xml").c_str(),
                          FileStream::eModeWrite);
    ASSERT_TRUE(mpAnimation->save(stream));
  }
  AnimResource* read = mpSystem->createResource<AnimResource>("walk");
  ASSERT_NE(read, nullptr);
  // The same pointer is expected: the stored name leads to the texture already loaded, not to a
  // second copy.
  EXPECT_EQ(read->getTexture(), mpTexture);
  EXPECT_FALSE(read->isModified());
  EXPECT_FALSE(read->isUpdated());
  // Five letters and the terminating zero.
  ASSERT_EQ(read->getTypeDependentDataSize(), 6u);
  EXPECT_STREQ(static_cast<const char*>(read->getTypeDependentData()), "sheet");
  AnimSequencer player(nullptr);
  player.setResource(read);
  EXPECT_EQ(player.getTexture(), mpTexture);
  read->release();
}

}  // namespace
