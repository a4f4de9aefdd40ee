// The sequence editor driven through the UI system with injected mouse events and keys: the
// ruler under the mouse, the fold box, a lane selected by its click, arrows and F5.
#include <gtest/gtest.h>

#include <string>

#include "object/control.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencerresourceintermediate.h"
#include "sequencer/sequencertool.h"
#include "sequencer/sequencertrack.h"
#include "tests/ui/uiinputtesting.h"

namespace {

using namespace testing_ui;
// Runs the sequence editor as a window of the UI system, so input reaches the tool through that
// system and its frame updates. Setup builds a sequence with one track and one lane of three keys,
// then adds the bound tool as a window. The tests turn a point inside an element into screen
// coordinates, inject presses, drags and keys there, and read the tool's frame, selection and
// player back.
typedef SequencerResource SR;
typedef SequencerTool ST;

const long kUsageRight = 0x4F;
const long kUsageLeft = 0x50;
const long kUsageF5 = 0x3E;

class ToolInputTest : public UIInputFixture {
 protected:
  void SetUp() override {
    UIInputFixture::SetUp();
    mpSequence = new SequencerResourceIntermediate;
    mpSequence->setEndFrame(300);
    // A player track: its "Seek" trigger is a lane with keys.
    mpSequence->addTrack(Sequencer::getStaticTypeInfo(), "P");
    // This player only supplies its control list. The lane is made from the control during
    // addLane, and the loop deletes each control, taken or not.
    Sequencer player(nullptr);
    List<ControlBase> controls;
    player.makeControlList(controls);
    for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) {
      if (std::string((*it)->getName()) == "Seek") mpSequence->addLane("P", *it);
      delete *it;
    }
    // Inside this loop the variable hides the fixture's frame(); the calls further down mean the
    // method again.
    for (u32 frame : {10u, 20u, 30u})
      mpSequence->addKey("P", "Seek", frame, SR::eInterpolateTrigger);
    mpTool = new SequencerTool(nullptr);
    mpTool->setResource(mpSequence);
    mpTool->setPosition(sPoint(100, 100));
    mpUI->addWindow(mpTool);
    for (int i = 0; i < 4; ++i) frame();
  }
  void TearDown() override {
    // The window leaves the UI and one more frame runs before the sequence reference is dropped,
    // because the tool is bound to that sequence.
    mpUI->removeWindow(mpTool);
    frame();
    mpSequence->release();
    UIInputFixture::TearDown();
  }
  // Press and release each get a frame, so two taps of F5 count as two presses and not as one long
  // hold.
  void tap(long usage) {
    holdKeys({usage});
    frame();
    holdKeys({});
    frame();
  }
  sPoint at(UIBase* element, int x, int y) const {
    return element->getAbsPosition() + sPoint(x, y);
  }

  SequencerResourceIntermediate* mpSequence = nullptr;
  SequencerTool* mpTool = nullptr;
};

TEST_F(ToolInputTest, TheRulerFollowsTheMouseAndStopsAtFrameZeroLeftOfIt) {
  ST::SequenceForm* frames = mpTool->getTrackForm()->getSequenceForm();
  const sPoint ruler = at(frames, 50, 10);
  press(ruler.x, ruler.y);
  frame();
  EXPECT_EQ(mpTool->getCurrentFrame(), 50u);
  drag(ruler.x + 20, ruler.y);
  frame();
  EXPECT_EQ(mpTool->getCurrentFrame(), 70u);
  // Far left of the column: 5 frames back per update, never below 0.
  drag(frames->getAbsPosition().x - 40, ruler.y);
  // From frame 70 at 5 per update, 0 is reached after 14 updates; the other 6 would show a step
  // below it.
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(mpTool->getCurrentFrame(), 0u);
  EXPECT_EQ(mpTool->getTrackForm()->getScrollBarPosition().x, 0);
  release(frames->getAbsPosition().x - 40, ruler.y);
  frame();
  EXPECT_FALSE(frames->isDragging());
}

TEST_F(ToolInputTest, AClickedLaneIsSelectedAndTheArrowsAndF5Work) {
  ST::TrackForm* view = mpTool->getTrackForm();
  SequencerTrack* track = mpSequence->findTrack("P");
  auto* info =
      static_cast<ST::TrackInfo*>(view->getHeaderForm()->getClientHolder()->findKey(track));
  ASSERT_NE(info, nullptr);
  const sPoint box = at(info, 4, 20);
  click(box.x, box.y);
  EXPECT_TRUE(info->isExtractedLane());
  for (int i = 0; i < 3; ++i) frame();
  SequencerLane* lane = mpSequence->findLane("P", "Seek");
  UIBase* row = view->getSequenceForm()->getClientHolder()->findKey(lane);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->getSize().height, 32u);
  const sPoint inside = at(row, 100, 10);
  click(inside.x, inside.y);
  EXPECT_EQ(mpTool->getSelectTrack(), track);
  EXPECT_EQ(mpTool->getSelectLane(), lane);
  EXPECT_EQ(mpTool->getSelectKey(), nullptr);
  // With no key selected, Right takes the last key, 30; Left then steps back from it to 20.
  tap(kUsageRight);
  EXPECT_EQ(mpTool->getSelectKey(), lane->findKey(30));
  tap(kUsageLeft);
  EXPECT_EQ(mpTool->getSelectKey(), lane->findKey(20));
  EXPECT_EQ(mpTool->getControlForm()->getKey(), lane->findKey(20));
  tap(kUsageF5);
  EXPECT_TRUE(mpTool->getSequencer()->isPlaying());
  tap(kUsageF5);
  EXPECT_FALSE(mpTool->getSequencer()->isPlaying());
}

}  // namespace
