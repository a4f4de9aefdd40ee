// The animation editor's panes through their handlers: the canvas's zoom, scrolling, keys and
// drags on the preview objects, the texture view's rectangle cutting, and what both paint.
#include "animation/animtool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sequencer/sequencerkey.h"
#include "tests/animation/animtooltesting.h"
#include "ui/uimenu.h"

namespace {

using namespace testing_animtool;
typedef AnimationForm::AnimationView AnimationView;
typedef TextureForm::TextureView TextureView;
typedef std::vector<std::string> Lines;

// The printable keys carry their ASCII codes (43 is '+', 70 is 'F'); the arrows run from 160 to
// 163 in the order left, up, right, down.
const unsigned int kPlus = 43;
const unsigned int kMinus = 45;
const unsigned int kSpace = 32;
const unsigned int kF = 70;
const unsigned int kLeft = 160;
const unsigned int kUp = 161;
const unsigned int kRight = 162;
const unsigned int kDown = 163;
const unsigned int kHome = 166;
const unsigned int kShift = 1;

// Values are compared as text so that a failure prints both coordinates at once: points and
// texture coordinates as "x,y", sizes as "WxH".
std::string show(sPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
std::string show(sSize s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }
std::string show(sTexcoord t) { return std::to_string(t.x) + "," + std::to_string(t.y); }

// Holds the form under test. mpView is borrowed from that form, so it must not be used once
// TearDown has reset mpForm.
class AnimationCanvas : public AnimToolFixture {
 protected:
  // The base runs first because it fills mEditor with the player and the sequence that the form
  // asks for. The layout then gives the form the visible area that middle() and the scrolling
  // tests measure.
  void SetUp() override {
    AnimToolFixture::SetUp();
    mpForm.reset(new AnimationForm(&mEditor));
    layoutForm(mpForm.get());
    mpView = mpForm->getView();
  }
  // The form goes before the base is torn down, because the base deletes the player and releases
  // the sequence that the form reaches through mEditor.
  void TearDown() override {
    mpForm.reset();
    AnimToolFixture::TearDown();
  }
  // The view point in the middle of the visible area.
  sPoint middle() const {
    // The scroll bar's range is taken as the size of the visible part: scrolled to 100 with 400
    // pixels visible, the middle is 100 + 200 = 300.
    const sPoint scroll = mpForm->getScrollBarPosition();
    const sSize range = mpForm->getScrollBarRange();
    return sPoint(scroll.x + static_cast<int>(range.width / 2),
                  scroll.y + static_cast<int>(range.height / 2));
  }

  std::unique_ptr<AnimationForm> mpForm;
  AnimationView* mpView = nullptr;
};

TEST_F(AnimationCanvas, ZoomKeepsTheMiddleOfTheVisibleAreaAndStopsAtItsBounds) {
  EXPECT_EQ(show(mpView->getSize()), "1024x1024");
  // An off-centre start tells holding the middle apart from holding the corner. With w pixels
  // visible, the scroll position has to go from 100 to 2 * (100 + w / 2) - w / 2 = 200 + w / 2,
  // not to 200.
  mpForm->setScrollBarPosition(sPoint(100, 200));
  const sPoint before = middle();
  key(mpView, kPlus);
  EXPECT_EQ(mpView->getZoom(), 2u);
  EXPECT_EQ(show(mpView->getSize()), "2048x2048");
  EXPECT_EQ(show(mpForm->getClientRegion().getSize()), "2048x2048");
  // The same animation point, twice as far from the origin in view pixels.
  EXPECT_EQ(show(middle()), show(before * 2));

  // The first press goes from 2 back to 1; the second meets the lower bound and must leave 1.
  key(mpView, kMinus);
  key(mpView, kMinus);
  EXPECT_EQ(mpView->getZoom(), 1u);
  // In steps of one, seven presses reach 8 from 1; the remaining two push against the upper bound.
  // The size follows the zoom: 1024 * 8 = 8192.
  for (int i = 0; i < 9; ++i) key(mpView, kPlus);
  EXPECT_EQ(mpView->getZoom(), 8u);
  EXPECT_EQ(show(mpView->getSize()), "8192x8192");
}

TEST_F(AnimationCanvas, HomeCentresTheCanvasAndFCentresTheSelectedObject) {
  // The animation's origin lies at (512, 512) of the 1024 pixel canvas at zoom 1, so centring the
  // canvas also centres the origin.
  key(mpView, kHome);
  EXPECT_EQ(show(middle()), "512,512");

  mEditor.mSelected = eTrackCell;
  // Canvas pixels are the origin plus the position: 512 + 100 = 612 and 512 - 50 = 462, with y
  // growing downwards.
  cell()->setPosition(sPoint(100, -50));
  key(mpView, kF);
  EXPECT_EQ(show(middle()), "612,462");
  // "F" moves nothing.
  EXPECT_EQ(show(cell()->getPosition()), "100,-50");
}

TEST_F(AnimationCanvas, ArrowsMoveTheSelectedObjectAndShiftResizesACollisionInPlace) {
  mEditor.mSelected = eTrackCell;
  struct Move {
    unsigned int key;
    const char* position;
  };
  // The entries build on one another: each expected position is the one before it moved by one
  // unit, and the round trip ends at the origin. Reordering them changes the expected values.
  const Move moves[] = {{kLeft, "-1,0"}, {kUp, "-1,-1"}, {kRight, "0,-1"}, {kDown, "0,0"}};
  for (const Move& m : moves) {
    key(mpView, m.key);
    EXPECT_EQ(show(cell()->getPosition()), m.position) << m.key;
  }
  // Shift on a cell still moves it.
  key(mpView, kRight, kShift);
  EXPECT_EQ(show(cell()->getPosition()), "1,0");

  mEditor.mSelected = eTrackCollision;
  collision()->setPosition(sPoint(0, 0));
  collision()->setSize(sSize(4, 0));
  // The entries are applied in sequence to a box whose position is its centre. The centre moves
  // only when w / 2 changes: width 5 keeps x at 0 (0 - 2 = -2), width 6 needs x = 1 (1 - 3 = -2),
  // and width 7 stays at 1 because 7 / 2 is still 3. The height works the same way from a top edge
  // of 0, so height 2 puts y at 1.
  struct Resize {
    unsigned int key;
    const char* position;
    const char* size;
  };
  // The left edge stays at x - w / 2 = -2; a height of 0 does not shrink.
  const Resize resizes[] = {{kRight, "0,0", "5x0"}, {kRight, "1,0", "6x0"}, {kRight, "1,0", "7x0"},
                            {kLeft, "1,0", "6x0"},  {kUp, "1,0", "6x0"},    {kDown, "1,0", "6x1"},
                            {kDown, "1,1", "6x2"},  {kUp, "1,0", "6x1"}};
  for (const Resize& r : resizes) {
    key(mpView, r.key, kShift);
    EXPECT_EQ(show(collision()->getPosition()), r.position) << r.key;
    EXPECT_EQ(show(collision()->getSize()), r.size) << r.key;
  }
}

TEST_F(AnimationCanvas, KeysLeaveOtherTracksAndNoSelectionAlone) {
  const sPoint cellAt = cell()->getPosition();
  // Three ways of having nothing to move: no selection, a track whose object is no animation
  // primitive, and an index past the end of the four tracks. The last must not be used to index
  // the track array.
  for (int selected : {-1, static_cast<int>(eTrackPuppet), 99}) {
    mEditor.mSelected = selected;
    for (unsigned int k : {kLeft, kRight, kUp, kDown, kF}) key(mpView, k);
    EXPECT_EQ(show(cell()->getPosition()), show(cellAt)) << selected;
  }
  // A player that is missing, or a press with another button, starts no drag.
  mEditor.mSelected = eTrackCollision;
  // drag() sends a press and moves but no release, so the drag mode read afterwards is that of a
  // drag still under way; 0 means the press was not taken.
  drag(mpView, sPoint(512, 512), {sPoint(600, 600)}, 2);
  EXPECT_EQ(mpView->getDragMode(), 0u);
  // Only the editor's pointer is cleared. collision() looks through the fixture's own mpPlayer,
  // which also remains the one that TearDown deletes.
  mEditor.mpPlayer = nullptr;
  drag(mpView, sPoint(512, 512), {sPoint(600, 600)});
  EXPECT_EQ(mpView->getDragMode(), 0u);
  mEditor.mpPlayer = mpPlayer;
  EXPECT_EQ(show(collision()->getSize()), "0x0");
}

TEST_F(AnimationCanvas, DraggingACellMovesItByPixelsOverZoomWithinTheCanvas) {
  mEditor.mSelected = eTrackCell;
  cell()->setSize(sSize(32, 16));
  key(mpView, kPlus);
  // At zoom 2 the canvas is 2048 pixels wide, so its centre, where the cell lies, is at 1024.
  const sPoint c = mpView->getCenter();
  EXPECT_EQ(show(c), "1024,1024");
  // The pointer's way is divided by the zoom: -20 pixels become -10 units.
  drag(mpView, c, {c + sPoint(-20, 0)});
  EXPECT_EQ(mpView->getDragMode(), static_cast<unsigned int>(AnimationView::eDragCell));
  EXPECT_EQ(show(cell()->getPosition()), "-10,0");
  // The drag is still on, as no release was sent. The pointer's offset of 5000 pixels would be
  // 2500 units, so the position is held at the canvas's limits, which are uneven: -512 on the low
  // side and 511 on the high side.
  mpView->sendMessage(UIMouseMoveMessage(c + sPoint(-5000, 5000)), nullptr);
  EXPECT_EQ(show(cell()->getPosition()), "-512,511");
  mpView->sendMessage(UIMouseUpMessage(c, 1), nullptr);
  EXPECT_EQ(mpView->getDragMode(), 0u);

  // Outside the cell's box (its corner at zoom 2 is 32 pixels from its centre) nothing moves.
  cell()->setPosition(sPoint(0, 0));
  // The cell's half width of 16 units is 32 pixels at zoom 2, so a press 33 pixels away misses by
  // one.
  drag(mpView, c + sPoint(33, 0), {c + sPoint(100, 0)});
  EXPECT_EQ(mpView->getDragMode(), 0u);
  EXPECT_EQ(show(cell()->getPosition()), "0,0");
  // The corner itself still counts as inside: 32 is half the width and 16 half the height in
  // pixels. Moving on by 2 pixels then gives one unit.
  drag(mpView, c + sPoint(32, 16), {c + sPoint(34, 16)});
  EXPECT_EQ(show(cell()->getPosition()), "1,0");
}

TEST_F(AnimationCanvas, ACollisionIsSpannedBetweenThePressAndThePointer) {
  mEditor.mSelected = eTrackCollision;
  const sPoint c = mpView->getCenter();
  // The collision has size 0 here, so the press need not hit it. From (-10, 5) to (6, -3) the size
  // is the distance per axis, 16 and 8, and the position is the midpoint, (-4 / 2, 2 / 2) = (-2,
  // 1). The pointer moves up here, so the size must come out positive whichever way the drag goes.
  drag(mpView, c + sPoint(-10, 5), {c + sPoint(6, -3)});
  EXPECT_EQ(show(mpView->getDragOrigin()), "-10,5");
  EXPECT_EQ(show(collision()->getSize()), "16x8");
  EXPECT_EQ(show(collision()->getPosition()), "-2,1");
}

TEST_F(AnimationCanvas, GeneratorsAndNestedHandlesAreThirtyTwoPixelsWide) {
  mEditor.mSelected = eTrackGenerator;
  generator()->setPosition(sPoint(10, 10));
  const sPoint g = mpView->getCenter() + sPoint(10, 10);
  // The handle reaches 16 pixels to either side of the position, whatever the generator's own
  // size. A press at 17 misses, and the corner at (16, -16) still hits.
  drag(mpView, g + sPoint(17, 0), {g + sPoint(40, 0)});
  EXPECT_EQ(mpView->getDragMode(), 0u);
  drag(mpView, g + sPoint(16, -16), {g + sPoint(20, -16)});
  EXPECT_EQ(mpView->getDragMode(), static_cast<unsigned int>(AnimationView::eDragGenerator));
  EXPECT_EQ(show(generator()->getPosition()), "14,10");
}

TEST_F(AnimationCanvas, WithSpaceHeldADragPansAndMovesNothing) {
  mEditor.mSelected = eTrackCell;
  cell()->setSize(sSize(32, 16));
  mpForm->setScrollBarPosition(sPoint(300, 300));
  // The key press alone arms panning; it stays armed for the drag below, whose press lands on the
  // selected cell. Without it the same drag would move the cell.
  key(mpView, kSpace);
  const sPoint c = mpView->getCenter();
  drag(mpView, c, {c + sPoint(-30, -20)});
  EXPECT_EQ(mpView->getDragMode(), static_cast<unsigned int>(AnimationView::eDragPan));
  // The scroll position moves against the pointer, so the canvas follows the hand: 300 - (-30) =
  // 330 and 300 - (-20) = 320.
  EXPECT_EQ(show(mpForm->getScrollBarPosition()), "330,320");
  EXPECT_EQ(show(cell()->getPosition()), "0,0");
  // Space released with a modifier held leaves panning on; without one it ends.
  mpView->sendMessage(UIKeyUpMessage(kSpace, kShift), nullptr);
  EXPECT_NE(mpView->getState() & AnimationView::kStatePanKey, 0u);
  mpView->sendMessage(UIKeyUpMessage(kSpace, 0), nullptr);
  EXPECT_EQ(mpView->getState() & AnimationView::kStatePanKey, 0u);
}

TEST_F(AnimationCanvas, TheBackgroundMenuChangesTheColourAndLeavesTheGridAndCurve) {
  UIMenu* menu = mpView->getMenu();
  ASSERT_NE(menu, nullptr);
  // The null entry takes up a place in the item count, but its name is not compared. The indices
  // used below, 4 for red and 0 for the grid, depend on this order.
  const char* names[] = {"Grid",  "Curve",   nullptr,  "BGBlack",
                         "BGRed", "BGGreen", "BGBlue", "BGWhite"};
  ASSERT_EQ(menu->getItemNum(), 8u);
  for (unsigned int i = 0; i < 8; ++i) {
    if (names[i]) {
      EXPECT_STREQ(menu->getItem(i)->getName(), names[i]);
    }
  }
  EXPECT_TRUE(menu->isItemChecked("Grid"));
  EXPECT_TRUE(menu->isItemChecked("BGBlack"));
  EXPECT_FALSE(menu->isItemChecked("BGRed"));

  UIMenu::Item* red = menu->getItem(4);
  // A choice from the menu is played in two steps, the check mark and then the item's event.
  // Checking red clears the mark on "Grid", yet the state bits that decide what is painted stay
  // set, so marks and bits have to be tested apart.
  menu->checkItem(red, true);
  red->occurEvent();
  EXPECT_EQ(colorText(mpView->getBackgroundColor()), "255,0,0");
  EXPECT_FALSE(menu->isItemChecked("Grid"));
  EXPECT_NE(mpView->getState() & AnimationView::kStateGrid, 0u);
  EXPECT_NE(mpView->getState() & AnimationView::kStateCurve, 0u);
  // The event flips the bit: the grid was on, so one call turns it off. The painting tests rely on
  // this to get rid of the grid lines.
  menu->getItem(0)->occurEvent();
  EXPECT_EQ(mpView->getState() & AnimationView::kStateGrid, 0u);
}

// ---------------------------------------------------------------------------------------------
// Texture view

class TextureCutting : public AnimToolFixture {
 protected:
  // The view picks up the animation's texture and its own size in update(), so one update has to
  // run before a test reads the size or drags on it.
  void SetUp() override {
    AnimToolFixture::SetUp();
    mpForm.reset(new TextureForm(&mEditor));
    layoutForm(mpForm.get());
    mpView = mpForm->getView();
    mpView->update(0.0f);
  }
  void TearDown() override {
    mpForm.reset();
    AnimToolFixture::TearDown();
  }

  std::unique_ptr<TextureForm> mpForm;
  TextureView* mpView = nullptr;
};

TEST_F(TextureCutting, TheViewFollowsTheAnimationsTexture) {
  EXPECT_EQ(mpView->getTexture(), mpTexture);
  EXPECT_EQ(show(mpView->getSize()), "64x64");
  EXPECT_EQ(mpForm->getTextureWidth(), 64u);
  EXPECT_EQ(mpForm->getTextureHeight(), 64u);
  key(mpView, kPlus);
  EXPECT_EQ(show(mpView->getSize()), "128x128");

  // The change is made on the animation, not on the view; the view must notice it at its next
  // update and shrink to nothing.
  mpAnimation->setTexture(nullptr);
  mpView->update(0.0f);
  EXPECT_EQ(mpView->getTexture(), nullptr);
  EXPECT_EQ(show(mpView->getSize()), "0x0");
  EXPECT_EQ(mpForm->getTextureWidth(), 0u);
  EXPECT_EQ(mpForm->getTextureHeight(), 0u);
  // Without a texture the zoom stays.
  key(mpView, kPlus);
  EXPECT_EQ(mpView->getZoom(), 2u);

  // Setting the texture through the form has to survive the update that follows. The size is 64 *
  // 2 = 128 because the zoom of 2 outlived the time without a texture.
  mpForm->setTexture(mpTexture);
  mpView->update(0.0f);
  EXPECT_EQ(show(mpView->getSize()), "128x128");
  EXPECT_EQ(show(mpForm->getScrollBarPosition()), "0,0");
}

TEST_F(TextureCutting, ADragCutsTheRectangleInTexelsEitherWayAndStopsAtTheEdges) {
  mEditor.mSelected = eTrackCell;
  key(mpView, kPlus);
  struct Case {
    sPoint from;
    sPoint to;
    const char* uv;
    const char* size;
  };
  // At zoom 2 view pixels are halved into texels: x from 20 to 60 is 10 to 30, hence u 10 and
  // width 20. In the last case the pointer leaves the view, so x stops at the texture's 64 texels
  // (64 - 10 = 54) and y at 0, which leaves a height of 10.
  const Case cases[] = {
      {sPoint(20, 20), sPoint(60, 40), "10,10", "20x10"},
      {sPoint(60, 40), sPoint(20, 20), "10,10", "20x10"},
      {sPoint(20, 20), sPoint(500, -30), "10,0", "54x10"},
  };
  for (const Case& c : cases) {
    // No release comes between the cases, so each press has to start a new rectangle. If the
    // second kept the first one's origin, it would end where it began, with size 0.
    drag(mpView, c.from, {c.to});
    EXPECT_EQ(show(cell()->getUV()), c.uv) << show(c.to);
    EXPECT_EQ(show(cell()->getSize()), c.size) << show(c.to);
  }
}

TEST_F(TextureCutting, ArrowsStepTheRectangleAndStopAtZero) {
  mEditor.mSelected = eTrackGenerator;
  generator()->setUV(sTexcoord(0, 1));
  generator()->setSize(sSize(0, 3));
  struct Case {
    unsigned int key;
    unsigned int modifiers;
    const char* uv;
    const char* size;
  };
  // The rows run in sequence on one object. Plain arrows shift the corner and Shift changes the
  // size, both by one texel; the second "up" and the narrowing at width 0 must do nothing.
  const Case cases[] = {{kLeft, 0, "0,1", "0x3"},       {kRight, 0, "1,1", "0x3"},
                        {kUp, 0, "1,0", "0x3"},         {kUp, 0, "1,0", "0x3"},
                        {kDown, 0, "1,1", "0x3"},       {kLeft, kShift, "1,1", "0x3"},
                        {kRight, kShift, "1,1", "1x3"}, {kUp, kShift, "1,1", "1x2"},
                        {kDown, kShift, "1,1", "1x3"}};
  for (const Case& c : cases) {
    key(mpView, c.key, c.modifiers);
    EXPECT_EQ(show(generator()->getUV()), c.uv) << c.key << " " << c.modifiers;
    EXPECT_EQ(show(generator()->getSize()), c.size) << c.key << " " << c.modifiers;
  }
  // 65535 is the largest unsigned 16-bit value; one step further must hold there and not wrap to
  // 0.
  generator()->setUV(sTexcoord(65535, 0));
  key(mpView, kRight);
  EXPECT_EQ(generator()->getUV().x, 65535);
}

TEST_F(TextureCutting, CollisionsNestedAndOtherTracksAreNotCut) {
  // A size other than zero would show both a cut and a Shift+right step, which would make it 6
  // wide.
  collision()->setSize(sSize(5, 5));
  for (int selected : {static_cast<int>(eTrackCollision), static_cast<int>(eTrackPuppet), -1}) {
    mEditor.mSelected = selected;
    drag(mpView, sPoint(2, 2), {sPoint(30, 30)});
    EXPECT_EQ(mpView->getDragMode(), 0u) << selected;
    key(mpView, kRight, kShift);
  }
  EXPECT_EQ(show(collision()->getSize()), "5x5");
  EXPECT_EQ(show(cell()->getSize()), "0x0");
}

TEST_F(TextureCutting, PanningScrollsAndLeavesTheRectangle) {
  mEditor.mSelected = eTrackCell;
  // The zoom makes the 64 texel view 512 pixels each way before the scroll position is set.
  for (int i = 0; i < 7; ++i) key(mpView, kPlus);
  EXPECT_EQ(mpView->getZoom(), 8u);
  mpForm->setScrollBarPosition(sPoint(100, 100));
  key(mpView, kSpace);
  drag(mpView, sPoint(200, 200), {sPoint(180, 150)});
  // As on the canvas, scrolling goes against the pointer: 100 + 20 and 100 + 50.
  EXPECT_EQ(show(mpForm->getScrollBarPosition()), "120,150");
  EXPECT_EQ(show(cell()->getSize()), "0x0");
}

// ---------------------------------------------------------------------------------------------
// Painting

class CanvasPainting : public AnimationCanvas {
 protected:
  // Marks: the frame's four lines and the cross's two, per track, last in the paint.
  static Lines tail(Lines const& all, size_t count) {
    // count must not exceed the number of lines, since the iterator would then lie before begin().
    return Lines(all.end() - static_cast<long>(count), all.end());
  }
};

TEST_F(CanvasPainting, WithoutAnAnimationPlayerOnlyTheBackgroundIsDrawn) {
  mEditor.mpPlayer = nullptr;
  std::vector<sRecorded> recorded = paint(mpView);
  // The four vertices are the background's quad; the last one's x of 1024 shows that it spans the
  // canvas.
  ASSERT_EQ(recorded.size(), 4u);
  EXPECT_EQ(colorText(recorded[0].color), "0,0,0");
  EXPECT_EQ(recorded[3].x, 1024);

  // paint() closes the frame to read its vertices, so a new one has to begin before the next paint
  // in the same test.
  nextFrame();
  // A plain sequencer is present but is no AnimSequencer, and must be treated like a missing
  // player.
  Sequencer plain(nullptr);
  mEditor.mpPlayer = &plain;
  EXPECT_EQ(paint(mpView).size(), 4u);
}

TEST_F(CanvasPainting, TheGridHasALineEverySixteenUnitsAndWhiteAxes) {
  mEditor.mpPlayer = new AnimSequencer(nullptr);  // bound to nothing: no tracks, no marks
  const Lines all = lines(paint(mpView));
  delete mEditor.mpPlayer;
  // Lines lie at 16, 32 up to 1008, which makes 63 each way and 126 in total, the vertical ones
  // first. Line i is at 16 * (i + 1), so index 31 is the axis at 512, and its horizontal partner
  // is 63 + 31 = 94.
  ASSERT_EQ(all.size(), 126u);
  EXPECT_EQ(all[0], "16,0-16,1024 105,105,105");
  EXPECT_EQ(all[31], "512,0-512,1024 255,255,255");
  EXPECT_EQ(all[62], "1008,0-1008,1024 105,105,105");
  EXPECT_EQ(all[63], "0,16-1024,16 105,105,105");
  EXPECT_EQ(all[94], "0,512-1024,512 255,255,255");
}

TEST_F(CanvasPainting, ACellIsTwoTexturedTrianglesAtTheZoomAndFlipsMirrorThem) {
  mpView->eventGrid();
  key(mpView, kPlus);
  AnimCell* c = cell();
  c->setSize(sSize(32, 16));
  c->setUV(sTexcoord(64, 0));
  c->setAttribute(AnimCell::eAttributeVisible);
  struct Case {
    unsigned int attribute;
    int x[6];
    int s[6];
  };
  // The centre is 1024 at zoom 2, so x runs 1024 -+ 32. A flip swaps the x values and leaves s as
  // it was, from u = 64 to 64 + 32 = 96; texture coordinates are not scaled by the zoom.
  const Case cases[] = {
      {AnimCell::eAttributeVisible, {992, 1056, 992, 1056, 992, 1056}, {64, 96, 64, 96, 64, 96}},
      {AnimCell::eAttributeVisible | AnimCell::eAttributeHFlip,
       {1056, 992, 1056, 992, 1056, 992},
       {64, 96, 64, 96, 64, 96}},
  };
  for (const Case& k : cases) {
    c->setAttribute(k.attribute);
    const std::vector<sRecorded> drawn = triangles(paint(mpView));
    ASSERT_EQ(drawn.size(), 6u);
    // The six vertices are top left, top right, bottom left, then top right, bottom left, bottom
    // right. y runs 1024 -+ 16.
    const int ys[6] = {1008, 1008, 1040, 1008, 1040, 1040};
    const int ts[6] = {0, 0, 16, 0, 16, 16};
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(drawn[i].x, k.x[i]) << k.attribute << " " << i;
      EXPECT_EQ(drawn[i].y, ys[i]) << i;
      EXPECT_EQ(drawn[i].s, k.s[i]) << i;
      EXPECT_EQ(drawn[i].t, ts[i]) << i;
      EXPECT_TRUE(drawn[i].textured);
    }
    nextFrame();
  }
  // An invisible cell is not drawn.
  c->setAttribute(0);
  EXPECT_TRUE(triangles(paint(mpView)).empty());
}

TEST_F(CanvasPainting, BlendModeThreeKeepsThePaintersMode) {
  mpView->eventGrid();
  cell()->setSize(sSize(8, 8));
  cell()->setAttribute(AnimCell::eAttributeVisible);
  struct Case {
    unsigned int mode;
    unsigned int drawn;
  };
  // The background leaves the painter's mode at none (0).
  const Case cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  // Modes 0 to 2 reach the draw as mode + 1, while 3 sets nothing, so the 0 left by the background
  // shows through.
  for (const Case& k : cases) {
    cell()->setBlendMode(k.mode);
    const std::vector<sRecorded> drawn = triangles(paint(mpView));
    ASSERT_EQ(drawn.size(), 6u) << k.mode;
    EXPECT_EQ(drawn[0].blend, k.drawn) << k.mode;
    nextFrame();
  }
}

TEST_F(CanvasPainting, MarksAreRedForTheSelectedTrackYellowElseAndWhileDraggedWhite) {
  mpView->eventGrid();
  mEditor.mSelected = eTrackCollision;
  collision()->setSize(sSize(10, 4));
  collision()->setPosition(sPoint(1, 2));
  // Four tracks give six lines each in track order, so the last twelve are the generator's and the
  // puppet's, and index 6 begins the puppet's. With size 0 its frame runs from 512 to 512 + 0 - 1
  // = 511.
  const Lines marks = tail(lines(paint(mpView)), 6 * 2);
  // The puppet's mark: size 0 at the origin, yellow.
  EXPECT_EQ(marks[6], "512,512-511,512 255,255,0");
  // The collision (first of these), red: the frame from p - size / 2 to that + size - 1.
  nextFrame();
  const Lines all = lines(paint(mpView));
  // cell 6, collision 6, generator 6 (no rings: radii 0), puppet 6.
  ASSERT_EQ(all.size(), 24u);
  // The centre is (513, 514), so the frame starts at 513 - 5 = 508 and 514 - 2 = 512 and its lines
  // end at 517 and 515. The far edges are drawn one pixel inside those ends, at 514 and 516. The
  // cross reaches 8 pixels each way from the centre.
  const Lines collisionMark(all.begin() + 6, all.begin() + 12);
  EXPECT_EQ(collisionMark, (Lines{"508,512-517,512 255,0,0", "508,512-508,515 255,0,0",
                                  "508,514-517,514 255,0,0", "516,512-516,515 255,0,0",
                                  "505,514-521,514 255,0,0", "513,506-513,522 255,0,0"}));
  EXPECT_EQ(all[0], "512,512-511,512 255,255,0");

  nextFrame();
  drag(mpView, mpView->getCenter(), {mpView->getCenter() + sPoint(1, 1)});
  const Lines dragged = lines(paint(mpView));
  // The drag also changes the collision's size and position, so only the colour at the end of the
  // text is compared.
  EXPECT_EQ(dragged[6].substr(dragged[6].size() - 11), "255,255,255");
  mpView->sendMessage(UIMouseUpMessage(sPoint(0, 0), 1), nullptr);
  nextFrame();
  const Lines released = lines(paint(mpView));
  EXPECT_EQ(released[6].substr(released[6].size() - 7), "255,0,0");
}

TEST_F(CanvasPainting, AGeneratorShowsItsRingsAndItsDirection) {
  mpView->eventGrid();
  AnimGenerator* g = generator();
  g->setInnerRadius(0);
  g->setOuterRadius(40);
  g->setVelocityMode(AnimGenerator::eVelocityDirectional);
  g->setDirection(0.0f);
  g->setDirectionRange(30.0f);
  const Lines all = lines(paint(mpView));
  // The cell's and the collision's marks, then the generator: one circle of 16 segments, the
  // arc (its two radii and 16 segments), the direction line, then its 32 x 32 mark.
  ASSERT_EQ(all.size(), 6u + 6u + 16u + 18u + 1u + 6u + 6u);
  // Indices 12 to 27 are the circle of radius 40; the inner radius of 0 adds none. The arc takes
  // 28 to 45: a radius at -30 degrees, 16 segments, a radius at +30. Its eighth segment, index 36,
  // ends straight ahead at 512 + 128 = 640, and the direction line goes on to 512 + 160 = 672.
  EXPECT_EQ(all[12], "552,512-549,526 255,255,0");
  EXPECT_EQ(all[27], "548,496-552,512 255,255,0");
  EXPECT_EQ(all[28], "512,512-622,449 255,255,0");
  EXPECT_EQ(all[36], "639,504-640,512 255,255,0");
  EXPECT_EQ(all[45], "512,512-622,575 255,255,0");
  EXPECT_EQ(all[46], "512,512-672,512 255,255,0");
  EXPECT_EQ(all[47], "496,496-527,496 255,255,0");
}

TEST_F(CanvasPainting, TheSelectedTracksPositionKeysDrawTheirPath) {
  mpView->eventGrid();
  key(mpView, kPlus);
  List<ControlBase> controls;
  AnimCell probe;
  probe.makeControlList(controls);
  // The lane is built from the cell's own "Position" control. The list's controls belong to the
  // test, which deletes them after the lane has been added.
  for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) {
    if (std::string((*it)->getName()) == "Position") mpAnimation->addLane("cell", *it);
  }
  for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) delete *it;
  mpAnimation->addKey("cell", "Position", 0, SequencerResource::eInterpolateLinear);
  mpAnimation->addKey("cell", "Position", 60, SequencerResource::eInterpolateLinear);
  const sPoint far(100, 0);
  // The second key lies 100 units to the right, which is 1024 + 100 * 2 = 1224 on the canvas at
  // zoom 2.
  mpAnimation->setKeyParameter("cell", "Position", 60, &far);
  mEditor.mSelected = eTrackCell;
  mEditor.mFrame = 30;
  const Lines all = lines(paint(mpView));
  // The curve comes before the selected track's mark.
  ASSERT_GE(all.size(), 5u);
  // First the segment between the keys, then a cross of 4 pixels each way per key. With the edited
  // frame at 30, the key at 0 is red and the key at 60 blue.
  EXPECT_EQ(Lines(all.begin(), all.begin() + 5),
            (Lines{"1024,1024-1224,1024 255,0,0", "1020,1024-1028,1024 255,0,0",
                   "1024,1020-1024,1028 255,0,0", "1220,1024-1228,1024 0,0,255",
                   "1224,1020-1224,1028 0,0,255"}));

  // A HERMITE segment between two keys is ten lines from k to n.
  nextFrame();
  mpAnimation->setKeyInterpolateType("cell", "Position", 0, SequencerResource::eInterpolateHermite);
  const Lines hermite = lines(paint(mpView));
  ASSERT_GE(hermite.size(), 10u);
  EXPECT_EQ(hermite[0].substr(0, 10), "1024,1024-");
  // t is summed in single precision and h cut toward zero: the tenth point ends a pixel short.
  EXPECT_EQ(hermite[9].substr(hermite[9].find('-') + 1, 9), "1222,1024");
  // The curve bit off: no path.
  nextFrame();
  mpView->eventCurve();
  // What remains is six mark lines for each of the four tracks.
  EXPECT_EQ(lines(paint(mpView)).size(), 24u);
}

TEST_F(CanvasPainting, ASequenceOfAnotherClassDrawsNoCellsOfItsOwn) {
  mpView->eventGrid();
  SequencerResourceIntermediate* plain = new SequencerResourceIntermediate;
  // The sequence has the animation type but not the AnimResource class, so the test shows that the
  // class decides whether cells are drawn.
  plain->setSequenceType(SequencerResource::eSequenceAnimation);
  plain->addTrack(AnimCell::getStaticTypeInfo(), "c");
  AnimSequencer other(nullptr);
  other.setResource(plain);
  ASSERT_EQ(other.getTrackNum(), 1u);
  AnimCell* own = other.getTrackArray()[0].object->cast<AnimCell>();
  own->setSize(sSize(8, 8));
  own->setAttribute(AnimCell::eAttributeVisible);
  mEditor.mpPlayer = &other;
  mEditor.mpResource = plain;
  const std::vector<sRecorded> drawn = paint(mpView);
  EXPECT_TRUE(triangles(drawn).empty());
  // Its mark is still there.
  EXPECT_EQ(lines(drawn).size(), 6u);
  plain->release();
}

TEST_F(CanvasPainting, ParticlesAreDrawnAroundTheGeneratorsPosition) {
  mpView->eventGrid();
  // The cell is hidden so that the triangles found below can come only from the particle.
  cell()->setAttribute(0);
  AnimGenerator* g = generator();
  g->setPosition(sPoint(100, 0));
  g->setMaxParticleNum(1);
  g->setSize(sSize(4, 4));
  // Without speed the particle does not travel, and one particle gives exactly one quad.
  g->setSpeed(0.0f);
  g->setSpeedRange(0.0f);
  g->setLifeDuration(100);
  g->generate(1);
  g->update(sFixed(1, 16));
  const AnimGenerator::sParticle& particle = g->getParticle(0);
  ASSERT_TRUE(particle.isAlive());
  ASSERT_NE(particle.getPhase(), 0u);
  const std::vector<sRecorded> drawn = triangles(paint(mpView));
  ASSERT_EQ(drawn.size(), 6u);
  // The quad's first and last corners are opposite: its middle is the particle's place.
  const int x = (drawn[0].x + drawn[5].x) / 2;
  const int y = (drawn[0].y + drawn[5].y) / 2;
  // Particle positions are relative to the generator: 512 + 100 = 612 is its place on the canvas.
  // The tolerance of 1 allows for cutting to whole pixels.
  EXPECT_NEAR(x, 612 + static_cast<int>(particle.position.x), 1);
  EXPECT_NEAR(y, 512 + static_cast<int>(particle.position.y), 1);
}

TEST_F(TextureCutting, ThePaintShowsTheTextureTheGridAndRedFramesOfCellsAndGenerators) {
  key(mpView, kPlus);
  cell()->setUV(sTexcoord(10, 10));
  cell()->setSize(sSize(20, 10));
  const std::vector<sRecorded> recorded = paint(mpView);
  // Background, then the texture over the whole view.
  ASSERT_GE(recorded.size(), 8u);
  EXPECT_TRUE(recorded[4].textured);
  EXPECT_EQ(recorded[4].s, 0);
  EXPECT_EQ(recorded[7].s, 64);
  EXPECT_EQ(recorded[7].x, 128);
  // At zoom 2 the grid lines fall at 32, 64 and 96 each way. The cell's and the generator's frames
  // follow, so index 6 is the cell's first line; its corner (10, 10) becomes (20, 20) and its size
  // 40 x 20 pixels.
  const Lines all = lines(recorded);
  // Lines every 32 pixels below 128 each way, then two frames of four lines.
  ASSERT_EQ(all.size(), 3u + 3u + 8u);
  EXPECT_EQ(all[0], "32,0-32,128 105,105,105");
  EXPECT_EQ(all[6], "20,20-60,20 255,0,0");
  EXPECT_EQ(all[7], "20,20-20,40 255,0,0");
}

}  // namespace
