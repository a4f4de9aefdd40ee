// The animation editor as a window of the running UI: its build and layout, the tool that the
// overlay picks for an animation sequence, and mouse and keys injected through the window's
// events onto its canvas and texture view.
#include "animation/animtool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "animation/animation.h"
#include "animation/animsequencer.h"
#include "engine/memorymanager.h"
#include "engine/rendersystem.h"
#include "engine/resourcesystem.h"
#include "engine/textureresource.h"
#include "engine/toolsystem.h"
#include "engine/viewsystem.h"
#include "platform/resources.h"
#include "sequencer/sequencertrack.h"
#include "tests/engine/textureresource_images.h"
#include "tests/support/testfolder.h"
#include "tests/ui/uiinputtesting.h"
#include "ui/uisplitter.h"

namespace {

// These are USB HID keyboard usages, which differ from the UI key codes that the panes' handlers
// receive; the input goes in below that translation.
const long kUsageKeypadPlus = 0x57;
const long kUsageRight = 0x4F;

std::string show(sPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
std::string show(sSize s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }
std::string show(sTexcoord t) { return std::to_string(t.x) + "," + std::to_string(t.y); }

// Brings up the engine systems that a running tool needs, with a sequence of one cell and one
// collision. Tests that need a live window call openTool().
class AnimationTool : public testing_ui::UIInputFixture {
 protected:
  void SetUp() override {
    const std::string root = mFolder.path("resources");
    std::filesystem::create_directories(root + "/intermediate");
    std::filesystem::create_directories(root + "/native");
    platform::setResourcesFolderForTesting(root.c_str());
    UIInputFixture::SetUp();
    // The image has to be on disk before createResource() asks for "sheet". All bytes are 255, so
    // its 64 x 64 pixels are opaque white.
    TestFolder::writeFile(root + "/intermediate/sheet.tga",
                          texture_images::encodeTGA(64, 64,
                                                    texture_images::Pixels(64 * 64 * 4, 255),
                                                    0x20));
    // Start-up messages are captured and dropped to keep the test output readable. Each capture
    // has to be closed before another begins, as googletest allows one at a time.
    testing::internal::CaptureStderr();
    mpApplication->setTempAllocator(
        MemoryManager::getInstance()->createAllocator(16777216, "Temp"));
    mpRender = RenderSystem::create();
    mpViews = ViewSystem::create();
    mpTools = ToolSystem::create();
    mpResources = ResourceSystem::create();
    mpTexture = mpResources->createResource<TextureResource>("sheet");
    testing::internal::GetCapturedStderr();
    mpAnimation = new AnimResource;
    mpAnimation->setEndFrame(60);
    mpAnimation->addTrack(AnimCell::getStaticTypeInfo(), "cell");
    mpAnimation->addTrack(AnimCollision::getStaticTypeInfo(), "box");
    mpAnimation->setTexture(mpTexture);
  }
  // The UI goes first, because its windows still use the animation and the engine. Then the
  // references taken in SetUp are released, and the systems are destroyed in the reverse of the
  // order they were created in.
  void TearDown() override {
    testing::internal::CaptureStderr();
    if (UISystem::getInstance()) UISystem::getInstance()->destroy();
    mpAnimation->release();
    mpTexture->release();
    mpResources->destroy();
    mpTools->destroy();
    mpViews->destroy();
    mpRender->destroy();
    testing::internal::GetCapturedStderr();
    UIInputFixture::TearDown();
    platform::setResourcesFolderForTesting(nullptr);
  }

  // The tool at (100, 40) bound to the animation, created and laid out.
  AnimTool* openTool() {
    AnimTool* tool = new AnimTool(nullptr);
    tool->setPosition(sPoint(100, 40));
    // The window is handed to the UI and no test deletes it. A frame runs before the resource is
    // bound so that the window exists by then, and two more let the new content be laid out before
    // positions are read.
    mpUI->addWindow(tool);
    frame();
    tool->setResource(mpAnimation);
    frame();
    frame();
    return tool;
  }
  template <class T>
  static T* object(AnimTool* tool, unsigned int index) {
    // Works only after a resource has been bound, since the player's track objects come from it.
    // The cast gives null if the track holds another class.
    return tool->getSequencer()->getTrackArray()[index].object->cast<T>();
  }
  // Each input gets a frame of its own, so that the UI handles the press, the move and the release
  // as separate steps.
  void dragOver(sPoint from, sPoint to) {
    press(from.x, from.y);
    frame();
    drag(to.x, to.y);
    frame();
    release(to.x, to.y);
    frame();
  }

  TestFolder mFolder;
  RenderSystem* mpRender = nullptr;
  ViewSystem* mpViews = nullptr;
  ToolSystem* mpTools = nullptr;
  ResourceSystem* mpResources = nullptr;
  TextureResource* mpTexture = nullptr;
  AnimResource* mpAnimation = nullptr;
};

TEST_F(AnimationTool, IsTheSequenceEditorOverAnimationsWithTheCanvasAboveIt) {
  // This one is never added to the UI, so what is checked on it comes from the constructor alone.
  AnimTool tool(nullptr);
  EXPECT_STREQ(tool.getTitle().c_str(), "Animation Tool");
  EXPECT_EQ(show(tool.getSize()), "512x512");
  EXPECT_EQ(show(tool.getMinimumSize()), "256x160");
  EXPECT_STREQ(tool.getLabel(), "Animation Resource");
  EXPECT_EQ(tool.getResourceTypeInfo(), AnimResource::getStaticTypeInfo());
  EXPECT_EQ(tool.getSequencerTypeInfo(), AnimSequencer::getStaticTypeInfo());
  EXPECT_EQ(tool.getRootTypeInfo(), AnimPrimitive::getStaticTypeInfo());
  EXPECT_EQ(AnimTool::getStaticTypeInfo()->getBase(), SequencerTool::getStaticTypeInfo());

  UISplitter* outer = tool.getOuterSplitter();
  EXPECT_EQ(outer->getParent(), tool.getClientHolder());
  EXPECT_EQ(outer->getFirstPane(), tool.getInnerSplitter());
  EXPECT_EQ(outer->getSecondPane(), tool.getSplitter());
  EXPECT_EQ(outer->getDirection(), UISplitter::eSplitDirectionStacked);
  // The split size is measured on the second pane, so the sequencer keeps its 128 pixels and the
  // canvas takes up any change in the window's height.
  EXPECT_EQ(outer->getBase(), UISplitter::eSplitBaseSecond);
  EXPECT_EQ(outer->getSplitSize(), 128u);
  UISplitter* inner = tool.getInnerSplitter();
  EXPECT_EQ(inner->getFirstPane(), tool.getAnimationForm());
  EXPECT_EQ(inner->getSecondPane(), tool.getTextureForm());
  EXPECT_EQ(inner->getDirection(), UISplitter::eSplitDirectionSideBySide);
  EXPECT_EQ(inner->getSplitSize(), 256u);

  // Laid out in a running window: the frame bar across, the splitter filling the rest.
  AnimTool* open = openTool();
  const sRect client = open->getClientRegion();
  // Guards the subtraction below: an unsigned height under 32 would wrap to a huge number.
  ASSERT_GT(client.getHeight(), 32u);
  EXPECT_EQ(show(open->getFrameBar()->getSize()), std::to_string(client.getWidth()) + "x32");
  EXPECT_EQ(show(open->getOuterSplitter()->getPosition()), "0,32");
  EXPECT_EQ(show(open->getOuterSplitter()->getSize()),
            std::to_string(client.getWidth()) + "x" + std::to_string(client.getHeight() - 32));
  // The split size of 256 includes the bar, so the pane itself is narrower by kBarSize.
  EXPECT_EQ(open->getTextureForm()->getSize().width, 256u - UISplitter::kBarSize);
}

TEST_F(AnimationTool, TheOverlayPicksItForAnimationSequences) {
  // The caller owns the tool that createTool() returns and deletes it.
  ObjectBase* made = mpTools->createTool(AnimResource::getStaticTypeInfo());
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made->cast<AnimTool>(), nullptr);
  delete made;
  // The plain sequence class must get the general editor, which shows that the choice goes by the
  // resource's type and that the animation tool does not take over its base.
  made = mpTools->createTool(SequencerResourceIntermediate::getStaticTypeInfo());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->cast<AnimTool>(), nullptr);
  EXPECT_NE(made->cast<SequencerTool>(), nullptr);
  delete made;
  // An instance made from the type information alone has to work without a resource.
  ObjectBase* instance = AnimTool::getStaticTypeInfo()->newInstance();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->cast<AnimTool>()->getResource(), nullptr);
  delete instance;
}

TEST_F(AnimationTool, TheCanvasAndTheTextureViewTakeTheMouseAndKeys) {
  AnimTool* tool = openTool();
  ASSERT_NE(tool->getSequencer(), nullptr);
  ASSERT_NE(tool->getSequencer()->cast<AnimSequencer>(), nullptr);
  // The panes act on the selected track's object, so without this the drags below would change
  // nothing.
  tool->setSelectTrack(mpAnimation->findTrack("cell"));
  ASSERT_EQ(tool->getSelectTrackIndex(), 0u);
  AnimCell* cell = object<AnimCell>(tool, 0);
  // Near the canvas's top left, where the unscrolled form shows it.
  cell->setPosition(sPoint(-500, -500));
  cell->setSize(sSize(32, 32));
  AnimationForm::AnimationView* view = tool->getAnimationForm()->getView();
  // The cell's centre at -500 lies at 512 - 500 = 12 on the canvas, so the press hits its middle.
  // The drag of (20, 10) at zoom 1 then gives (-480, -490).
  const sPoint at = view->getAbsPosition() + sPoint(12, 12);
  dragOver(at, at + sPoint(20, 10));
  EXPECT_EQ(show(cell->getPosition()), "-480,-490");
  // The press also gave the canvas the focus, which the key presses below depend on.
  EXPECT_EQ(mpUI->getFocus(), view);

  // Keys reach the focused canvas: the keypad's plus zooms, an arrow moves the cell.
  holdKeys({kUsageKeypadPlus});
  frame();
  // The key is let go before the next one is held, so that each counts as one press.
  holdKeys({});
  frame();
  EXPECT_EQ(view->getZoom(), 2u);
  holdKeys({kUsageRight});
  frame();
  holdKeys({});
  frame();
  // An arrow moves by one unit, not by one pixel: at zoom 2 the step is still 1.
  EXPECT_EQ(show(cell->getPosition()), "-479,-490");

  TextureForm::TextureView* texture = tool->getTextureForm()->getView();
  // The texture view has a zoom of its own, still 1 although the canvas is now at 2, so pixels and
  // texels are the same in the drag below: 24 - 4 = 20 and 14 - 4 = 10.
  EXPECT_EQ(show(texture->getSize()), "64x64");
  const sPoint corner = texture->getAbsPosition();
  dragOver(corner + sPoint(4, 4), corner + sPoint(24, 14));
  EXPECT_EQ(show(cell->getUV()), "4,4");
  EXPECT_EQ(show(cell->getSize()), "20x10");
  // The preview object changed, the sequence did not: it has no lane.
  EXPECT_EQ(mpAnimation->findTrack("cell")->lane_list.size(), 0u);
}

}  // namespace
