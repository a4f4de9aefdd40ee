// What the sequence editor's track view records when painted: the ruler, the key strokes with
// the selected one in green, and the translucent selection band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/drawcontext.h"
#include "engine/rendersystem.h"
#include "object/control.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencerresourceintermediate.h"
#include "sequencer/sequencertool.h"
#include "sequencer/sequencertrack.h"
#include "tests/support/rendertesting.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

// A track object with one float control.
class Dial : public ObjectBase {
  QUORVEL_TYPEINFO(Dial, "ObjectBase")

 public:
  // The control points at mSpeed, so the object must live as long as the control is used. The
  // caller owns what is added: the tests delete the controls once a lane has been made from the
  // first one.
  void makeControlList(List<ControlBase>& list) override {
    list.addLast(new PropertyControl(new ReferenceProperty<float>("Speed", &mSpeed, 0)));
  }
  float mSpeed = 0;
};

namespace {

typedef RenderSystem::sDrawCommand DrawCommand;
typedef RenderSystem::sGLVertex GLVertex;
typedef RenderSystem::sGLTexturedVertex GLTexturedVertex;
typedef SequencerResource SR;
typedef SequencerTool ST;

// A recorded vertex in one common form for both vertex layouts: whole pixels, the colour, and the
// texture and blend state of the command it came from.
struct sVertex {
  int x;
  int y;
  sColor color;
  bool textured;
  unsigned int blend;
};

// Checks painting through the recorded draw commands, not through pixels. A test fills the
// sequence first, calls bind() to build and lay out the rows, adjusts sizes, scrolling or
// selection, and then paints one element; the vertices that come back are searched by colour,
// position and blend state. The tool is not a window of the UI here, so the fixture creates,
// updates and deletes it by hand.
class TrackPaintTest : public testing_render::OverlayFixture {
 protected:
  void SetUp() override {
    OverlayFixture::SetUp();
    testing::internal::CaptureStderr();
    mpUI = UISystem::create();
    testing::internal::GetCapturedStderr();
    // A colour unlike the black, green and red the tests look for, so the column's background can
    // be told apart from the strokes.
    mpUI->ClientRegionColor = sColor{10, 20, 30, 255};
    mpSequence = new SequencerResourceIntermediate;
    mpSequence->setEndFrame(300);
    mpTool = new SequencerTool(nullptr);
    mpTool->sendMessage(UICreateMessage(), nullptr);
  }
  void TearDown() override {
    // The tool goes first, while the sequence it is bound to and the UI system still exist. The
    // sequence is released without a null check, so each test must leave a valid one in
    // mpSequence.
    delete mpTool;
    mpSequence->release();
    testing::internal::CaptureStderr();
    mpUI->destroy();
    testing::internal::GetCapturedStderr();
    OverlayFixture::TearDown();
  }
  void bind() {
    mpTool->setResource(mpSequence);
    mpTool->setPosition(sPoint(0, 16));
    // The layout moves down one level per update, so a single pass would leave the inner panes
    // without their final sizes. The regions are computed afterwards from the settled positions.
    for (int i = 0; i < 3; ++i) mpTool->update(1.0f);
    const sRect screen(0, 0, 1024, 768);
    mpTool->updateRegion(screen, screen);
  }

  // The vertices one element records, painted with its origin at (0, 0).
  std::vector<sVertex> paint(UIBase* element) {
    DrawContext* context = mpRender->popContext();
    {
      // The inner block ends the painter before its context goes back to the render system; the
      // records are read only after the frame has ended.
      UIPainter painter(context, 1);
      painter.setRegion(sRect(0, 0, 1024, 768), sPoint(0, 0));
      element->eventPaint(&painter);
    }
    mpRender->pushContext(context);
    endFrame();
    std::vector<sVertex> out;
    for (const DrawCommand* record : drawRecords()) {
      // This flag decides which vertex layout the untyped pointer is cast to. The two structures
      // must not be mixed up, since both the stride and the place of the colour depend on the
      // type.
      const bool textured = (record->flags >> RenderSystem::kTexturedShift) & 1u;
      const unsigned int blend = record->flags & RenderSystem::kBlendModeMask;
      for (unsigned int i = 0; i < testing_render::vertexNum(record); ++i) {
        const u8* c;
        float x, y;
        if (textured) {
          const GLTexturedVertex& g = static_cast<const GLTexturedVertex*>(record->vertices)[i];
          c = g.color;
          x = g.x;
          y = g.y;
        } else {
          const GLVertex& g = static_cast<const GLVertex*>(record->vertices)[i];
          c = g.color;
          x = g.x;
          y = g.y;
        }
        // Rounds down instead of towards zero: an x of -0.5 becomes -1, not 0, so a stroke just
        // left of the origin is not taken for one at the edge.
        out.push_back({static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)),
                       sColor{c[0], c[1], c[2], c[3]}, textured, blend});
      }
    }
    return out;
  }
  static bool same(sColor a, sColor b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
  }
  // The left edges of the glyphs drawn with their top at y.
  static std::vector<int> glyphLefts(const std::vector<sVertex>& vertices, int y) {
    std::vector<int> lefts;
    // Each glyph is a quad of four vertices, so the list is read in groups of four from its start.
    // The smallest x and y of a group give the top left corner whatever order the corners were
    // recorded in.
    for (size_t i = 0; i + 3 < vertices.size(); i += 4) {
      if (!vertices[i].textured) continue;
      int left = vertices[i].x, top = vertices[i].y;
      for (size_t k = i; k < i + 4; ++k) {
        left = std::min(left, vertices[k].x);
        top = std::min(top, vertices[k].y);
      }
      if (top == y) lefts.push_back(left);
    }
    std::sort(lefts.begin(), lefts.end());
    return lefts;
  }
  // The x of the untextured vertical strokes of a colour that run the height given.
  static std::set<int> strokes(const std::vector<sVertex>& vertices, sColor color, int from,
                               int to) {
    std::set<int> xs;
    // Steps by one vertex, so each neighbouring pair is tried whether the lines share vertices or
    // not. The start must match exactly, but the end is a minimum: a stroke from 12 to 20 is also
    // found when asked for 12 to 16, and a last pixel at 19 is enough for 20.
    for (size_t i = 0; i + 1 < vertices.size(); ++i) {
      const sVertex& a = vertices[i];
      const sVertex& b = vertices[i + 1];
      if (a.textured || b.textured || !same(a.color, color) || !same(b.color, color)) continue;
      if (a.x == b.x && std::min(a.y, b.y) == from && std::max(a.y, b.y) >= to - 1) xs.insert(a.x);
    }
    return xs;
  }

  UISystem* mpUI = nullptr;
  SequencerResourceIntermediate* mpSequence = nullptr;
  SequencerTool* mpTool = nullptr;
};

TEST_F(TrackPaintTest, TheRulerShowsTheNumbersOfItsVisibleFrames) {
  bind();
  ST::SequenceForm* frames = mpTool->getTrackForm()->getSequenceForm();
  // Set after bind(), whose layout gives the column a size of its own. With 300 pixels and a
  // scroll of 100, the view covers frames 100 to 399.
  frames->setSize(sSize(300, 200));
  mpTool->getTrackForm()->setScrollBarPosition(sPoint(100, 0));
  ASSERT_EQ(mpTool->getTrackForm()->getScrollBarPosition().x, 100);
  mpTool->setCurrentFrame(150);
  const std::vector<sVertex> vertices = paint(frames);
  // "120" centred on x 20 ... "360" centred on 260, at y 20; no number of frame 60 or 420.
  std::vector<int> expected;
  // Three glyphs of 6 pixels make a number 18 wide, so it starts 9 left of its centre: 120 gives
  // lefts of 11, 17 and 23. The values come out ascending, as glyphLefts returns them.
  for (int n = 120; n <= 360; n += 60)
    for (int c = 0; c < 3; ++c) expected.push_back(n - 100 - 9 + 6 * c);
  EXPECT_EQ(glyphLefts(vertices, 20), expected);
  // "E" over the end frame 300; "S" of frame 0 is out of view.
  EXPECT_EQ(glyphLefts(vertices, 0), std::vector<int>{200 - 3});
  // The column in the client colour, then the black ruler: the line at y 12, ticks every 10
  // frames from frame 60 (long at multiples of 60), the end and current frame lines.
  EXPECT_TRUE(same(vertices[0].color, mpUI->ClientRegionColor));
  const std::set<int> longTicks = strokes(vertices, sColor::Black, 12, 20);
  for (int x : {20, 80, 140, 200, 260}) EXPECT_TRUE(longTicks.count(x)) << x;
  const std::set<int> ticks = strokes(vertices, sColor::Black, 12, 16);
  EXPECT_TRUE(ticks.count(0));
  // Frame 390 has the last tick in view; frame 400 would fall on x 300, the first pixel outside
  // the column.
  EXPECT_TRUE(ticks.count(290));
  EXPECT_FALSE(ticks.count(300));
  const std::set<int> heads = strokes(vertices, sColor::Black, 12, 200);
  // Exactly two lines run the full height: the current frame 150 at x 50 and the end frame 300 at
  // x 200.
  EXPECT_EQ(heads, (std::set<int>{50, 200}));
}

TEST_F(TrackPaintTest, KeysFromTheFirstVisibleFrameWithTheSelectedOneGreen) {
  mpSequence->addTrack(Dial::getStaticTypeInfo(), "R");
  List<ControlBase> controls;
  Dial dial;
  dial.makeControlList(controls);
  mpSequence->addLane("R", *controls.begin());
  for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) delete *it;
  // With the view scrolled to 100 these keys fall on x -1, 0, 50 and 350: one pixel before the
  // left edge, on it, inside, and past the right edge of a row 300 wide.
  for (u32 frame : {99u, 100u, 150u, 450u})
    mpSequence->addKey("R", "Speed", frame, SR::eInterpolateLinear);
  bind();
  SequencerLane* lane = mpSequence->findLane("R", "Speed");
  mpTool->setSelectLane(lane);
  mpTool->setSelectKey(lane->findKey(100));
  mpTool->getTrackForm()->setScrollBarPosition(sPoint(100, 0));
  auto* row = static_cast<ST::LaneSequence*>(
      mpTool->getTrackForm()->getSequenceForm()->getClientHolder()->findKey(lane));
  ASSERT_NE(row, nullptr);
  row->setSize(sSize(300, 32));
  const std::vector<sVertex> vertices = paint(row);
  // The whole set is compared, so the selected key must be green and no other key may be.
  EXPECT_EQ(strokes(vertices, sColor::Green, 0, 32), std::set<int>{0});
  const std::set<int> black = strokes(vertices, sColor::Black, 0, 32);
  EXPECT_TRUE(black.count(50));
  EXPECT_FALSE(black.count(-1));
  EXPECT_FALSE(black.count(350));
  // The frame of the selected lane is red.
  EXPECT_FALSE(strokes(vertices, sColor::Red, 0, 32).empty());
}

TEST_F(TrackPaintTest, TheBandIsBlackAtAlpha64BlendedThenFramed) {
  mpSequence->addTrack(Dial::getStaticTypeInfo(), "R");
  List<ControlBase> controls;
  Dial dial;
  dial.makeControlList(controls);
  mpSequence->addLane("R", *controls.begin());
  for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) delete *it;
  bind();
  SequencerLane* lane = mpSequence->findLane("R", "Speed");
  auto* row = static_cast<ST::LaneSequence*>(
      mpTool->getTrackForm()->getSequenceForm()->getClientHolder()->findKey(lane));
  ASSERT_NE(row, nullptr);
  // No mouse up follows, because the band exists only while the button is held and must still be
  // there when the row is painted.
  row->sendMessage(UIMouseDownMessage(sPoint(5, 4), 1), nullptr);
  row->sendMessage(UIMouseMoveMessage(sPoint(25, 20)), nullptr);
  const std::vector<sVertex> vertices = paint(row);
  // The checks inside the loop say nothing if no vertex matches, so these flags make sure both the
  // filling and the frame were recorded.
  bool filled = false;
  bool framed = false;
  for (const sVertex& v : vertices) {
    if (same(v.color, sColor{0, 0, 0, 64})) {
      filled = true;
      EXPECT_EQ(v.blend, 1u);
      EXPECT_TRUE(v.x >= 5 && v.x <= 25 && v.y >= 4 && v.y <= 20);
    }
    if (same(v.color, sColor::Black) && v.x == 5 && v.blend == 0) framed = true;
  }
  EXPECT_TRUE(filled);
  EXPECT_TRUE(framed);
}

TEST_F(TrackPaintTest, AfterBindingNoResourceTheWholeToolPaintsWithoutTheOldRows) {
  mpSequence->addTrack(Dial::getStaticTypeInfo(), "R");
  List<ControlBase> controls;
  Dial dial;
  dial.makeControlList(controls);
  mpSequence->addLane("R", *controls.begin());
  for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) delete *it;
  mpSequence->addKey("R", "Speed", 10, SR::eInterpolateLinear);
  mpSequence->addMarker("M", 10);
  bind();
  // The selection points into the tree that is about to be freed, so unbinding has to drop it
  // along with the rows.
  mpTool->setSelectLane(mpSequence->findLane("R", "Speed"));
  // The tool holds the last reference: binding nothing frees the sequence and its tree.
  mpSequence->release();
  // A fresh sequence takes the place of the released one so that TearDown has a reference of its
  // own to release.
  mpSequence = new SequencerResourceIntermediate;
  mpTool->setResource(nullptr);
  for (int i = 0; i < 3; ++i) mpTool->update(1.0f);
  const sRect screen(0, 0, 1024, 768);
  mpTool->updateRegion(screen, screen);
  DrawContext* context = mpRender->popContext();
  {
    UIPainter painter(context, 2);
    mpTool->sendMessage(UIPaintMessage(&painter), nullptr);
  }
  mpRender->pushContext(context);
  endFrame();
  EXPECT_FALSE(drawRecords().empty());
  // The one child left is the marker row, which stays without a sequence.
  EXPECT_EQ(mpTool->getTrackForm()->getSequenceForm()->getClientHolder()->getChildCount(), 1u);
}

}  // namespace
