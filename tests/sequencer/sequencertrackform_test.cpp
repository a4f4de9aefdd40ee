// The sequence editor's track view without drawing: row heights, folding, the play head under
// the mouse, edge scrolling, selection bands, arrow keys, the wheel and the vertical bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/uitextcontrol.h"
#include "tests/sequencer/sequencertooltesting.h"
#include "ui/uiscrollbar.h"
#include "ui/uisplitter.h"

namespace {

using testing_sequencer::ToolFixture;
// Drives the rows and columns of the track view directly, without the UI's own dispatch: messages
// go straight to an element, in that element's coordinates, and updates are run by hand. A test
// fills the sequence, rebinds it to build the rows, calls layout() so sizes and regions settle,
// and then looks rows up by the track or lane they show. Sizes, scrolling and the tool's selection
// are read back. Any change of folding or rows needs another layout() before positions are read.
typedef SequencerResource SR;
typedef SequencerTool ST;

class TrackFormTest : public ToolFixture {
 protected:
  void SetUp() override {
    ToolFixture::SetUp();
    mpTool->setPosition(sPoint(0, 16));
  }
  // Each level lays out the next at its update: the tool, its splitter, the panes.
  void layout() {
    for (int i = 0; i < 3; ++i) mpTool->update(1.0f);
    const sRect screen(0, 0, 1024, 768);
    mpTool->updateRegion(screen, screen);
  }
  ST::TrackForm* view() const { return mpTool->getTrackForm(); }
  ST::SequenceForm* frames() const { return view()->getSequenceForm(); }
  template <class Row>
  Row* row(UIForm* column, void* key) const {
    // The cast is unchecked: the caller must name the row class that this column uses for the key.
    // A key without a row gives null, which callers test before use where a row might be missing.
    return static_cast<Row*>(column->getClientHolder()->findKey(key));
  }
  ST::TrackInfo* trackInfo(const char* name) const {
    return row<ST::TrackInfo>(view()->getHeaderForm(), track(name));
  }
  ST::TrackSequence* trackSequence(const char* name) const {
    return row<ST::TrackSequence>(frames(), track(name));
  }
  ST::LaneSequence* laneSequence(const char* trackName, const char* laneName) const {
    return row<ST::LaneSequence>(frames(), lane(trackName, laneName));
  }
  ST::MarkerSequence* markerSequence() const {
    // The marker row is the first child of the column, ahead of the track rows, and is found by
    // its place because it has no track or lane as its key.
    return static_cast<ST::MarkerSequence*>(*frames()->getClientHolder()->getChildrenBegin());
  }
  // Sending the message directly does no hit test and moves no focus, so a test that depends on
  // focus sends UIFocusMessage itself.
  void press(UIBase* element, sPoint const& at) {
    element->sendMessage(UIMouseDownMessage(at, 1), nullptr);
  }
  void drag(UIBase* element, sPoint const& to) {
    element->sendMessage(UIMouseMoveMessage(to), nullptr);
  }
  void release(UIBase* element, sPoint const& at) {
    element->sendMessage(UIMouseUpMessage(at, 1), nullptr);
  }
  void key(unsigned int code, unsigned int modifiers = 0) { view()->eventKeyDown(code, modifiers); }
  int scroll() const { return view()->getScrollBarPosition().x; }
};

TEST_F(TrackFormTest, ATrackRowIs24FoldedAnd32PerLanePlus25Unfolded) {
  addTrack("R", Rig::getStaticTypeInfo(), {"Speed", "Position", "Kick"});
  layout();
  ST::TrackInfo* info = trackInfo("R");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->getSize().height, 24u);
  EXPECT_EQ(trackSequence("R")->getSize().height, 24u);
  press(info, sPoint(4, 20));
  EXPECT_TRUE(info->isExtractedLane());
  layout();
  // Three lanes of 32 plus 25 make 121. The track's own line takes 24, and one pixel is left below
  // the last lane, which ends at 88 + 32 = 120.
  EXPECT_EQ(info->getSize().height, 121u);
  EXPECT_EQ(trackSequence("R")->getSize().height, 121u);
  // The lane rows below the track's own line, the name editor left where it is.
  ST::LaneSequence* third = laneSequence("R", "Kick");
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->getPosition().x, 1);
  EXPECT_EQ(third->getPosition().y, 24 + 32 * 2);
  // One pixel is left free on either side: the row starts at x 1 and is 2 narrower than its track.
  EXPECT_EQ(third->getSize().width, trackSequence("R")->getSize().width - 2);
  EXPECT_EQ(third->getSize().height, 32u);
  EXPECT_EQ(info->getNameEditor()->getPosition().x, 12);
  EXPECT_EQ(info->getNameEditor()->getSize().width, 64u);
  press(info, sPoint(4, 20));
  layout();
  EXPECT_EQ(trackSequence("R")->getSize().height, 24u);
}

TEST_F(TrackFormTest, RowsStandTwoPixelsApartAndSideBySideInBothColumns) {
  addTrack("R", Rig::getStaticTypeInfo(), {"Speed", "Position", "Kick"});
  addTrack("S", Rig::getStaticTypeInfo(), {"Speed"});
  press(trackInfo("R"), sPoint(4, 20));  // unfolded: 121 high
  layout();
  UIBase* header = view()->getHeaderForm()->getClientHolder();
  UIBase* sequence = frames()->getClientHolder();
  auto childrenOf = [](UIBase* parent) {
    std::vector<UIBase*> children;
    for (LinkIterator<UIBase> it = parent->getChildrenBegin(); it != parent->getChildrenEnd(); ++it)
      children.push_back(*it);
    return children;
  };
  const std::vector<UIBase*> names = childrenOf(header);
  const std::vector<UIBase*> rows = childrenOf(sequence);
  ASSERT_EQ(names.size(), 3u);
  ASSERT_EQ(rows.size(), 3u);
  // The marker row is 24 high, so R starts at 26; R is 121 high, so S starts at 26 + 121 + 2 =
  // 149. The heights add up only if the gap is counted once between neighbours.
  const int tops[] = {0, 24 + 2, 24 + 2 + 121 + 2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(names[i]->getPosition().x, 0) << i;
    EXPECT_EQ(names[i]->getPosition().y, tops[i]) << i;
    EXPECT_EQ(rows[i]->getPosition().x, 0) << i;
    EXPECT_EQ(rows[i]->getPosition().y, tops[i]) << i;
    EXPECT_EQ(names[i]->getAbsRegion().top, rows[i]->getAbsRegion().top) << i;
    EXPECT_EQ(rows[i]->getSize().width, sequence->getSize().width) << i;
  }
  // The vertical bar counts the gaps; a point in a gap hits no row, one below it the next.
  EXPECT_EQ(header->getChildrenRegion().bottom, tops[2] + 24);
  const sRect screen(0, 0, 1024, 768);
  const int x = rows[2]->getAbsRegion().left + 50;
  const int gap = rows[2]->getAbsRegion().top - 1;
  // The row above ends two pixels before this one, so the pixel directly over the third row
  // belongs to the holder.
  EXPECT_EQ(mpTool->intersect(sPoint(x, gap), screen), sequence);
  EXPECT_EQ(mpTool->intersect(sPoint(x, gap + 1), screen), rows[2]);
  // Scrolled, both columns keep their rows side by side.
  view()->setScrollBarPosition(sPoint(0, 30));
  layout();
  for (int i = 0; i < 3; ++i) {
    // Scrolling moves the holder, not the rows inside it, so their positions stay and only the
    // absolute regions shift, by the same amount in both columns.
    EXPECT_EQ(names[i]->getPosition().y, tops[i]) << i;
    EXPECT_EQ(names[i]->getAbsRegion().top, rows[i]->getAbsRegion().top) << i;
  }
}

TEST_F(TrackFormTest, ARowWithoutATrackShowsNoName) {
  ST::TrackInfo* info = new ST::TrackInfo(nullptr, view());
  char buffer[PropertyBase::StringBufferSize];
  // The text is fetched before another AutoString is made and examined only afterwards. That order
  // shows up a property that returns a pointer into a string it no longer holds.
  const char* text = info->getNameEditor()->getProperty()->getString(buffer, ~0u);
  // A string made now would take the place of a text already given back.
  AutoString other("Gone");
  EXPECT_TRUE(text == nullptr || std::string(text).empty()) << text;
  // Nothing to rename.
  info->setTrackName("R");
  EXPECT_EQ(info->getTrackName(), AutoString());
  // The row was never put into a column, so the test has to delete it.
  delete info;
}

TEST_F(TrackFormTest, TheFoldBoxHoldsBothItsCorners) {
  addTrack("R", Rig::getStaticTypeInfo(), {"Speed"});
  layout();
  struct sCase {
    sPoint at;
    bool toggles;
  };
  const sCase cases[] = {{{0, 15}, true},  {{9, 24}, true},  {{9, 15}, true},  {{10, 20}, false},
                         {{4, 14}, false}, {{4, 25}, false}, {{-1, 20}, false}};
  for (const sCase& c : cases) {
    ST::TrackInfo* info = trackInfo("R");
    // The fold state carries over from case to case, so each one compares before and after instead
    // of expecting a fixed state. The box covers x 0 to 9 and y 15 to 24, both ends included.
    const bool before = info->isExtractedLane();
    press(info, c.at);
    release(info, c.at);
    EXPECT_EQ(info->isExtractedLane() != before, c.toggles) << c.at.x << "," << c.at.y;
  }
}

TEST_F(TrackFormTest, APressInTheRulerMovesThePlayHeadToTheFrameUnderIt) {
  layout();
  view()->setScrollBarPosition(sPoint(100, 0));
  // The ruler is 32 pixels high, so y 31 is its last line. The frame is the scroll position plus
  // the mouse x: 100 + 50 = 150.
  press(frames(), sPoint(50, 31));
  EXPECT_EQ(mpTool->getCurrentFrame(), 150u);
  EXPECT_TRUE(frames()->isDragging());
  release(frames(), sPoint(50, 31));
  EXPECT_FALSE(frames()->isDragging());
  // Below the ruler the rows take the press.
  press(frames(), sPoint(70, 32));
  EXPECT_EQ(mpTool->getCurrentFrame(), 150u);
  EXPECT_FALSE(frames()->isDragging());
}

TEST_F(TrackFormTest, HoldingThePlayHeadBeyondAnEdgeScrolls) {
  // A long sequence gives the view room to scroll as far as the cases near frame 4095 need.
  mpSequence->setEndFrame(4095);
  layout();
  const int w = static_cast<int>(frames()->getSize().width);
  ASSERT_GT(w, 40);
  struct sCase {
    int scrollAt;
    unsigned int frameAt;
    int mouse;
    unsigned int frame;
    int scroll;
  };
  // Left of the column the scroll position follows the play head: 50 - 5 = 45 for both. Right of
  // it the play head stays at the right edge, so scroll is frame minus width. In the last case
  // 4094 + 5 would be 4099 and is held at 4095.
  const sCase cases[] = {
      {0, 3, -40, 0, 0},                     // 5 back, stopped at 0
      {40, 50, -10, 49, 49},                 // 1 back
      {40, 50, -33, 45, 45},                 // 5 back beyond 32 pixels
      {40, 50, 20, 60, 40},                  // inside: the frame under the mouse
      {0, 500, w + 10, 501, 501 - w},        // 1 on, the play head at the right edge
      {0, 500, w + 32, 505, 505 - w},        // 5 on from 32 pixels
      {3000, 4094, w + 40, 4095, 4095 - w},  // never beyond 4095
  };
  for (const sCase& c : cases) {
    view()->setScrollBarPosition(sPoint(c.scrollAt, 0));
    press(frames(), sPoint(0, 10));
    // The press has already moved the play head to the frame at x 0, so the starting frame of the
    // case must be set after it.
    mpTool->setCurrentFrame(c.frameAt);
    drag(frames(), sPoint(c.mouse, 10));
    // One update makes one step, which is what the expected values count.
    frames()->update(1.0f);
    EXPECT_EQ(mpTool->getCurrentFrame(), c.frame) << c.mouse << " at " << c.frameAt;
    EXPECT_EQ(scroll(), c.scroll) << c.mouse << " at " << c.frameAt;
    release(frames(), sPoint(c.mouse, 10));
  }
}

TEST_F(TrackFormTest, ABandSelectsTheFirstKeyOrMarkerInItsFramesRightEndExcluded) {
  addTrack("R", Rig::getStaticTypeInfo(), {"Speed"});
  mpSequence->addKey("R", "Speed", 10, SR::eInterpolateLinear);
  mpSequence->addKey("R", "Speed", 20, SR::eInterpolateLinear);
  mpSequence->addMarker("M", 40);
  mpTool->setResource(mpSequence);
  // Unfolds the track before the layout so that its lane row is laid out in view.
  press(trackInfo("R"), sPoint(4, 20));
  layout();
  ST::LaneSequence* lane = laneSequence("R", "Speed");
  ASSERT_NE(lane, nullptr);
  struct sCase {
    int from;
    int to;
    int key;  // -1 for none
  };
  // Dragging backwards gives the same band. From 5 to 25 both keys lie inside and the earlier one
  // wins; from 15 to 20 nothing is selected, because the key at 20 sits on the excluded end.
  const sCase cases[] = {{5, 25, 10}, {25, 5, 10}, {11, 21, 20}, {21, 30, -1}, {15, 20, -1}};
  for (const sCase& c : cases) {
    lane->sendMessage(UIFocusMessage(), nullptr);
    press(lane, sPoint(c.from, 4));
    // A press clears the key chosen by the case before, so an old selection cannot pass for a new
    // one.
    EXPECT_EQ(mpTool->getSelectKey(), nullptr);
    drag(lane, sPoint(c.to, 20));
    EXPECT_EQ(lane->getBand().left, std::min(c.from, c.to));
    EXPECT_EQ(lane->getBand().bottom, 20);
    // The local row named lane hides the fixture's lane(), hence the explicit this.
    SequencerKey* expected = c.key < 0 ? nullptr : this->lane("R", "Speed")->findKey(c.key);
    EXPECT_EQ(mpTool->getSelectKey(), expected) << c.from << ".." << c.to;
    release(lane, sPoint(c.to, 20));
    EXPECT_EQ(lane->getBand().right, 0);
    lane->sendMessage(UIDefocusMessage(), nullptr);
  }
  EXPECT_EQ(selectionFault(), "");
  ST::MarkerSequence* markers = markerSequence();
  markers->sendMessage(UIFocusMessage(), nullptr);
  EXPECT_TRUE(mpTool->isMarkerTrackSelect());
  press(markers, sPoint(35, 4));
  drag(markers, sPoint(45, 4));
  EXPECT_EQ(mpTool->getSelectMarker(), mpSequence->findMarker(AutoString("M")));
  // The band shrinks from 35..45 to 35..39 and no longer holds the marker at 40. The selection is
  // worked out again at each move, so it can also be lost during a drag.
  drag(markers, sPoint(39, 4));
  EXPECT_EQ(mpTool->getSelectMarker(), nullptr);
  EXPECT_EQ(selectionFault(), "");
}

TEST_F(TrackFormTest, ArrowsStepThroughKeysAndMarkersAndStopAtTheEnds) {
  addTrack("R", Rig::getStaticTypeInfo(), {"Speed"});
  for (u32 frame : {10u, 20u, 30u}) mpSequence->addKey("R", "Speed", frame, SR::eInterpolateLinear);
  SequencerLane* speed = lane("R", "Speed");
  mpTool->setSelectLane(speed);
  ASSERT_EQ(mpTool->getSelectKey(), nullptr);
  // Code 160 steps back and 162 steps forward. With no key selected, back takes the first key and
  // forward the last, so neither depends on the play head.
  key(160);
  EXPECT_EQ(mpTool->getSelectKey(), speed->findKey(10));
  mpTool->setSelectKey(nullptr);
  key(162);
  EXPECT_EQ(mpTool->getSelectKey(), speed->findKey(30));
  key(162);
  EXPECT_EQ(mpTool->getSelectKey(), speed->findKey(30));
  key(160);
  EXPECT_EQ(mpTool->getSelectKey(), speed->findKey(20));
  // With a modifier, or another key, nothing moves; nor does the play head.
  key(160, 1);
  key(161);
  EXPECT_EQ(mpTool->getSelectKey(), speed->findKey(20));
  EXPECT_EQ(mpTool->getCurrentFrame(), 0u);

  mpSequence->addMarker("A", 0);
  mpSequence->addMarker("B", 50);
  // Choosing the marker track selects its first marker, A, so stepping back from there stays on A,
  // and two steps forward end on B, the last.
  mpTool->selectMarkerTrack();
  EXPECT_EQ(mpTool->getSelectMarker(), mpSequence->findMarker(AutoString("A")));
  key(160);
  EXPECT_EQ(mpTool->getSelectMarker(), mpSequence->findMarker(AutoString("A")));
  key(162);
  key(162);
  EXPECT_EQ(mpTool->getSelectMarker(), mpSequence->findMarker(AutoString("B")));
}

TEST_F(TrackFormTest, RowsSelectWhatTheyShowWhenTheyTakeTheFocus) {
  addTrack("R", Rig::getStaticTypeInfo(), {"Speed"});
  addTrack("S", Rig::getStaticTypeInfo(), {"Speed"});
  layout();
  trackSequence("S")->sendMessage(UIFocusMessage(), nullptr);
  EXPECT_EQ(mpTool->getSelectTrack(), track("S"));
  row<ST::LaneInfo>(view()->getHeaderForm(), lane("R", "Speed"))
      ->sendMessage(UIFocusMessage(), nullptr);
  // Focusing a lane's row selects the owning track too: the selection moves from S to R, so the
  // lane never stands beside a foreign track.
  EXPECT_EQ(mpTool->getSelectTrack(), track("R"));
  EXPECT_EQ(mpTool->getSelectLane(), lane("R", "Speed"));
  EXPECT_EQ(selectionFault(), "");
}

TEST_F(TrackFormTest, TheWheelScrollsBothWaysOverFramesAndOnlyDownOverNames) {
  for (int i = 0; i < 30; ++i) {
    const std::string name = "T" + std::to_string(i);
    mpSequence->addTrack(Rig::getStaticTypeInfo(), AutoString(name.c_str()));
  }
  mpTool->setResource(mpSequence);
  layout();
  UIScrollBar* vertical = view()->getVerticalBar();
  // 31 rows of 24 do not fit: the bar spans them.
  EXPECT_TRUE(vertical->isEnabled());
  // With 31 rows of 24 and 30 gaps of 2, the rows reach down to 804, more than the 768 lines of
  // the screen.
  const int rows = view()->getHeaderForm()->getClientHolder()->getChildrenRegion().bottom;
  EXPECT_EQ(vertical->getMaximum(), rows);
  // The bar's range is the height in which rows can show, so the 32 pixels level with the ruler
  // are taken off.
  EXPECT_EQ(static_cast<int>(vertical->getBarRange()),
            static_cast<int>(view()->getHeaderForm()->getSize().height) - 32);
  // The wheel delta is subtracted from the scroll position, so -7 and -5 move it on by 7 and 5.
  // Over the names the x part is ignored and stays at 7.
  frames()->eventMouseWheel(sPoint(-7, -5));
  EXPECT_EQ(view()->getScrollBarPosition().x, 7);
  EXPECT_EQ(view()->getScrollBarPosition().y, 5);
  view()->getHeaderForm()->eventMouseWheel(sPoint(-7, -5));
  EXPECT_EQ(view()->getScrollBarPosition().x, 7);
  EXPECT_EQ(view()->getScrollBarPosition().y, 10);
  layout();
  // Both columns scroll together.
  EXPECT_EQ(frames()->getClientPosition().y, -10);
  EXPECT_EQ(view()->getHeaderForm()->getClientPosition().y, -10);
  // With the rows gone the bar is off and back at the top.
  mpSequence->removeAll();
  mpTool->setResource(mpSequence);
  layout();
  EXPECT_FALSE(vertical->isEnabled());
  // The old offset of 10 must not survive, since with the bar off nothing could scroll the marker
  // row back into place.
  EXPECT_EQ(view()->getScrollBarPosition().y, 0);
}

TEST_F(TrackFormTest, AResetKeepsTheSplitAndTheScrollPositions) {
  addTrack("R", Rig::getStaticTypeInfo(), {"Speed"});
  layout();
  view()->setScrollBarPosition(sPoint(20, 0));
  ASSERT_EQ(view()->getSplitter()->getSplitSize(), 96u);
  // The header pane is 4 pixels narrower than the split size of 96.
  EXPECT_EQ(view()->getHeaderForm()->getSize().width, 92u);
  view()->reset();
  EXPECT_EQ(view()->getSplitter()->getSplitSize(), 96u);
  // The scroll position is read through the view again after the reset, as are the columns below,
  // so the checks see the forms that are current then.
  EXPECT_EQ(scroll(), 20);
  // Only the marker rows are left.
  EXPECT_EQ(frames()->getClientHolder()->getChildCount(), 1u);
  // Rows and forms present after a reset must have gone through creation, not merely been
  // constructed.
  EXPECT_TRUE(frames()->getStatus() & UIBase::eStatusCreated);
}

}  // namespace
