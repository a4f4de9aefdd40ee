/*
 * Draws through a UIPainter into a pooled draw context and checks the result in one of two ways.
 * Some tests read the context's state straight after a call: key, rectangles, blend mode, texture
 * and filtering. The others go through paint(), which runs a drawing callback, closes the frame
 * and flattens its draw records into a plain list of vertices. lines(), lineColors() and
 * characters() turn that list into strings to compare with the expected tables. As paint() leaves
 * the frame closed, a test that paints more than once calls nextFrame() in between.
 */
#include "ui/uipainter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/drawcontext.h"
#include "engine/rendersystem.h"
#include "engine/toolsystem.h"
#include "engine/viewsystem.h"
#include "foundation/autostring.h"
#include "tests/ui/uipainttesting.h"
#include "ui/uibase.h"
#include "ui/uisystem.h"

namespace {

using testing_render::vertexNum;
typedef RenderSystem::sDrawCommand DrawCommand;
typedef RenderSystem::sGLVertex GLVertex;
typedef RenderSystem::sGLTexturedVertex GLTexturedVertex;

// One recorded vertex, whatever its record's layout.
struct sRecorded {
  int x;
  int y;
  sColor color;
  bool textured;
  // Texel position in the texture, 0 for untextured vertices; characters() works the glyph cell
  // out from it.
  int s;
  int t;
  // Shifted down and masked, so it compares directly with the DrawContext primitive constants.
  unsigned int primitive;
  // The blend bits of the record's flags, masked but not shifted.
  unsigned int blend;
  u32 key;
};

// Left, top, right, bottom, so a failed comparison prints both rectangles as text.
std::string rectText(sRect const& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// Alpha is left out, so a comparison made through this text says nothing about it.
std::string colorText(sColor c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

class UIPainterTest : public testing_ui::UIPaintFixture {
 protected:
  // Paints into a pool context with a UI painter at level 1 and closes the frame.
  template <typename Paint>
  std::vector<sRecorded> paint(Paint draw, sPoint origin = sPoint(0, 0)) {
    DrawContext* context = mpRender->popContext();
    {
      // The painter lives only in this block, so it is gone before its context returns to the
      // pool.
      UIPainter painter(context, 1);
      // The region covers the whole window and the origin is added to what the callback draws.
      // Vertices beyond the region are still recorded: a line of 300 characters is 1800 pixels
      // wide and is read back whole.
      painter.setRegion(sRect(0, 0, 1024, 768), origin);
      draw(painter);
    }
    // The context goes back first, then the frame is closed, and only then are the records read.
    mpRender->pushContext(context);
    endFrame();
    std::vector<sRecorded> out;
    for (const DrawCommand* record : drawRecords()) {
      // The record's vertices have no type of their own. This flag decides which of the two
      // layouts they are cast to, and the wrong one would step through memory at the wrong stride.
      const bool textured = (record->flags >> RenderSystem::kTexturedShift) & 1u;
      const unsigned int primitive =
          (record->flags >> RenderSystem::kPrimitiveShift) & RenderSystem::kPrimitiveMask;
      for (unsigned int i = 0; i < vertexNum(record); ++i) {
        sRecorded v = {};
        if (textured) {
          const GLTexturedVertex& g = static_cast<const GLTexturedVertex*>(record->vertices)[i];
          v = {static_cast<int>(std::floor(g.x)),
               static_cast<int>(std::floor(g.y)),
               sColor{g.color[0], g.color[1], g.color[2], g.color[3]},
               true,
               g.s,
               g.t,
               0,
               0,
               0};
        } else {
          // A bare cast would truncate toward zero: a line point at -8, moved to the pixel centre
          // at -7.5, would come back as -7, while floor gives -8. The check mark cases with
          // negative coordinates depend on this.
          const GLVertex& g = static_cast<const GLVertex*>(record->vertices)[i];
          // Lines are replayed through pixel centres: floor gives back the integer points.
          v = {static_cast<int>(std::floor(g.x)),
               static_cast<int>(std::floor(g.y)),
               sColor{g.color[0], g.color[1], g.color[2], g.color[3]},
               false,
               0,
               0,
               0,
               0,
               0};
        }
        // These three belong to the record, so both layouts leave them zero above and all vertices
        // of one record get the same values here.
        v.primitive = primitive;
        v.blend = record->flags & RenderSystem::kBlendModeMask;
        v.key = record->key;
        out.push_back(v);
      }
    }
    return out;
  }

  // Line vertices in pairs as "x0,y0-x1,y1".
  static std::vector<std::string> lines(const std::vector<sRecorded>& vertices) {
    std::vector<std::string> out;
    // Steps by whole pairs, so a single vertex left at the end is dropped. A negative coordinate
    // after the joining dash gives a double one: "-8,-5--6,-3" runs from (-8,-5) to (-6,-3).
    for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
      EXPECT_EQ(vertices[i].primitive, static_cast<unsigned int>(DrawContext::ePrimitiveLines));
      out.push_back(std::to_string(vertices[i].x) + "," + std::to_string(vertices[i].y) + "-" +
                    std::to_string(vertices[i + 1].x) + "," + std::to_string(vertices[i + 1].y));
    }
    return out;
  }
  // One colour for each line, taken from its first vertex; a different colour at the far end would
  // not show.
  static std::vector<std::string> lineColors(const std::vector<sRecorded>& vertices) {
    std::vector<std::string> out;
    for (size_t i = 0; i + 1 < vertices.size(); i += 2) out.push_back(colorText(vertices[i].color));
    return out;
  }
  // The characters drawn, from the glyph cell of each quad's first vertex.
  static std::string characters(const std::vector<sRecorded>& vertices) {
    std::string out;
    // Groups of four are counted from the start of the list, so line vertices mixed in can put
    // them out of step; the group box test separates the two kinds first.
    for (size_t i = 0; i + 3 < vertices.size(); i += 4) {
      if (!vertices[i].textured) continue;
      // Glyph cells are 6 x 12 texels, 16 to a row, starting at character 32. A cell at s 6, t 24
      // is column 1 of row 2: 32 + 1 + 32 = 65, 'A'.
      out.push_back(static_cast<char>(32 + vertices[i].s / 6 + 16 * (vertices[i].t / 12)));
    }
    return out;
  }

  // Runs the commands of the frame paint() closed and opens the next one, so that another paint()
  // has a frame to record into.
  void nextFrame() {
    mpRender->executeCommand();
    beginFrame();
  }
};

// Also used for lists of colours, which are strings as well.
typedef std::vector<std::string> Lines;

// ---------------------------------------------------------------------------------------------
// Keys and state

TEST_F(UIPainterTest, TheUIPainterDrawsInViewFiveWithTheLevelAsSubLevel) {
  DrawContext* context = mpRender->popContext();
  // Set before the painter exists, so that the check further down can tell a mode left alone from
  // one that was reset.
  context->setBlendMode(DrawContext::eBlendModeAdd);
  UIPainter painter(context, 10);
  // The view, 5, is in the top four bits and the level, 10, in the lowest ones as 0xA.
  EXPECT_EQ(context->getKey(), 0x5000000Au);
  EXPECT_EQ(context->getView(), 5u);
  EXPECT_EQ(rectText(context->getViewport()), rectText(mpViews->getViewport(5)));
  EXPECT_EQ(rectText(context->getScissorRect()), rectText(mpViews->getViewport(5)));
  EXPECT_EQ(rectText(context->getProjectionRect()), rectText(mpViews->getProjection(5)));
  // The context's blend mode is left; the painter remembers none.
  EXPECT_EQ(context->getBlendMode(), DrawContext::eBlendModeAdd);
  EXPECT_EQ(painter.getBlendMode(), UIPainter::eBlendModeNone);
  EXPECT_EQ(painter.getTextureFiltering(), UIPainter::eTextureFilteringLinear);
  EXPECT_EQ(painter.getTexture(), nullptr);
  painter.increasePriority();
  EXPECT_EQ(context->getKey(), 0x5000000Bu);
  // Two steps down from 0xB end at 9, one below the level given to the constructor: the priority
  // can go under its starting value.
  painter.decreasePriority();
  painter.decreasePriority();
  EXPECT_EQ(context->getKey(), 0x50000009u);
  painter.setRegion(sRect(1, 2, 3, 4), sPoint(5, 6));
  // The scissor takes the region as given; the origin (5, 6) does not move it.
  EXPECT_EQ(rectText(context->getScissorRect()), "1,2,3,4");
  EXPECT_EQ(painter.getOrigin().x, 5);
  EXPECT_EQ(painter.getFontSize().width, 6u);
  EXPECT_EQ(painter.getFontSize().height, 12u);
  mpRender->pushContext(context);
}

TEST_F(UIPainterTest, AGameViewPainterDrawsAtTheTopOfItsViewUntilAPriorityIsSet) {
  DrawContext* context = mpRender->popContext();
  // The constructor without a level keeps the context's view, so the view has to be chosen first.
  context->setView(1);
  const sRect viewport = context->getViewport();
  UIPainter painter(context);
  // View 1 in the top four bits, then twelve set bits, then sixteen clear ones. The painter still
  // reports priority 0 for this key.
  EXPECT_EQ(context->getKey(), 0x1FFF0000u);
  EXPECT_EQ(rectText(context->getViewport()), rectText(viewport));
  EXPECT_EQ(painter.getPriority(), 0u);
  painter.setPriority(3);
  // Setting a priority clears the twelve set bits as well as writing the 3, so the key drops from
  // the top of the view to near its bottom.
  EXPECT_EQ(context->getKey(), 0x10000003u);
  mpRender->pushContext(context);
}

TEST_F(UIPainterTest, BlendModeIsSetAtOnceAndTextureAndFilteringByTheNextTexturedCall) {
  u8 pixels[4 * 4 * 4] = {};
  Texture* texture = new Texture(4, 4, false, pixels);
  DrawContext* context = mpRender->popContext();
  {
    UIPainter painter(context, 0);
    painter.setBlendMode(UIPainter::eBlendModeSubtract);
    EXPECT_EQ(context->getBlendMode(), DrawContext::eBlendModeSubtract);
    painter.setTexture(texture);
    painter.setTextureFiltering(UIPainter::eTextureFilteringPoint);
    // The setters have only stored their values in the painter so far; drawRect() below passes
    // both to the context.
    EXPECT_NE(context->getTexture(), texture);
    EXPECT_EQ(context->getTextureFiltering(), DrawContext::eTextureFilteringLinear);
    painter.drawRect(sRect(0, 0, 4, 4), sColor::White, sTexcoord(0, 0), sTexcoord(4, 4));
    EXPECT_EQ(context->getTexture(), texture);
    EXPECT_EQ(context->getTextureFiltering(), DrawContext::eTextureFilteringNearest);
    EXPECT_EQ(context->getVertexDecl(), DrawContext::eVertexDeclTextured);
    // The vertex layout follows each call: a line after a textured rectangle switches back to the
    // untextured one without being told to.
    painter.drawLine(sPoint(0, 0), sPoint(1, 1), sColor::White);
    EXPECT_EQ(context->getVertexDecl(), DrawContext::eVertexDeclUntextured);
  }
  mpRender->pushContext(context);
  texture->release();
}

TEST_F(UIPainterTest, InvalidBlendModesAndFilteringsAreFatal) {
  DrawContext* context = mpRender->popContext();
  UIPainter painter(context, 0);
  // The death test runs the statement in a child process, so the painter and context here survive
  // it and can be used again and handed back. The text is a regular expression, hence the escaped
  // full stop.
  EXPECT_DEATH(painter.setBlendMode(static_cast<UIPainter::eBlendMode>(4)),
               "Invalid blend mode\\.");
  EXPECT_DEATH(painter.setTextureFiltering(static_cast<UIPainter::eTextureFiltering>(2)),
               "Invalid texture filtering\\.");
  mpRender->pushContext(context);
}

// ---------------------------------------------------------------------------------------------
// Primitives

TEST_F(UIPainterTest, RectanglesTrianglesAndLinesAreMovedByTheOrigin) {
  const std::vector<sRecorded> v = paint(
      [](UIPainter& p) {
        // The four colours belong to the corners in the order top left, top right, bottom left,
        // bottom right, which is also the order of the recorded vertices. With the origin added,
        // the first corner is (1 + 100, 2 + 200) = (101, 202).
        p.drawRect(sRect(1, 2, 11, 22), sColor::Red, sColor::Green, sColor::Blue, sColor::White);
        p.drawTriangle(sPoint(0, 0), sPoint(5, 0), sPoint(0, 5), sColor::Yellow);
        p.drawLine(sPoint(1, 1), sPoint(4, 2), sColor::Red, sColor::Blue);
      },
      sPoint(100, 200));
  // Four vertices for the rectangle, three for the triangle and two for the line. It is an ASSERT
  // because the loop indexes all nine.
  ASSERT_EQ(v.size(), 9u);
  const int xs[9] = {101, 111, 101, 111, 100, 105, 100, 101, 104};
  const int ys[9] = {202, 202, 222, 222, 200, 200, 205, 201, 202};
  const sColor colors[9] = {sColor::Red,    sColor::Green,  sColor::Blue,
                            sColor::White,  sColor::Yellow, sColor::Yellow,
                            sColor::Yellow, sColor::Red,    sColor::Blue};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(v[i].x, xs[i]) << i;
    EXPECT_EQ(v[i].y, ys[i]) << i;
    EXPECT_EQ(colorText(v[i].color), colorText(colors[i])) << i;
    EXPECT_FALSE(v[i].textured);
    EXPECT_EQ(v[i].key, 0x50000001u);
  }
  EXPECT_EQ(v[0].primitive, static_cast<unsigned int>(DrawContext::ePrimitiveQuads));
  EXPECT_EQ(v[4].primitive, static_cast<unsigned int>(DrawContext::ePrimitiveTriangles));
}

TEST_F(UIPainterTest, FramesAndBevelsAreFourLinesInsideTheRightAndBottomEdges) {
  // In the order top, left, bottom, right. The rectangle moved by the origin is (110, 220, 150,
  // 260), so the bottom line lies at y 259 and the right one at x 149, while the line ends still
  // run to 150 and 260.
  const Lines expected = {"110,220-150,220", "110,220-110,260", "110,259-150,259",
                          "149,220-149,260"};
  const std::string light = colorText(UISystem::mDefaultHighLightColor);
  const std::string dark = colorText(UISystem::mDefaultDarkLightColor);
  struct Case {
    // Selects the call: 0 the plain frame, 1 the convex and 2 the concave rectangle. The colours
    // follow the line order, so a convex one is light at the top and left and dark at the bottom
    // and right.
    int kind;
    std::vector<std::string> colors;
  };
  const Case kCases[] = {
      {0, {"255,255,0", "255,255,0", "255,255,0", "255,255,0"}},
      {1, {light, light, dark, dark}},
      {2, {dark, dark, light, light}},
  };
  for (const Case& c : kCases) {
    const std::vector<sRecorded> v = paint(
        [&](UIPainter& p) {
          const sRect rect(10, 20, 50, 60);
          if (c.kind == 0) p.drawFrame(rect, sColor::Yellow);
          if (c.kind == 1) p.drawConvexRect(rect);
          if (c.kind == 2) p.drawConcaveRect(rect);
        },
        sPoint(100, 200));
    EXPECT_EQ(lines(v), expected) << c.kind;
    EXPECT_EQ(lineColors(v), c.colors) << c.kind;
    nextFrame();
  }
}

TEST_F(UIPainterTest, AnElementsBorderFollowsItsStyleOverItsOwnSize) {
  const std::string light = colorText(UISystem::mDefaultHighLightColor);
  const std::string dark = colorText(UISystem::mDefaultDarkLightColor);
  const std::string green = colorText(sColor::Green);
  struct Case {
    UIBase::eBorderStyle style;
    std::vector<std::string> colors;
  };
  const Case kCases[] = {
      {UIBase::eBorderStyleNone, {}},
      {UIBase::eBorderStyleFrame, {green, green, green, green}},
      {UIBase::eBorderStyleConvex, {light, light, dark, dark}},
      {UIBase::eBorderStyleConcave, {dark, dark, light, light}},
  };
  for (const Case& c : kCases) {
    UIBase element(0);
    element.setSize(sSize(20, 10));
    element.setBorderStyle(c.style);
    // Set for each style, but only the frame style shows it; the two bevels use the UI system's
    // default light and dark colours.
    element.setBorderColor(sColor::Green);
    const std::vector<sRecorded> v =
        paint([&](UIPainter& p) { element.drawBorder(&p); }, sPoint(3, 4));
    EXPECT_EQ(lineColors(v), c.colors) << c.style;
    if (!c.colors.empty()) {
      // The size 20 x 10 at origin (3, 4) spans 3 to 23 and 4 to 14, with the bottom line at 13
      // and the right one at 22.
      EXPECT_EQ(lines(v), Lines({"3,4-23,4", "3,4-3,14", "3,13-23,13", "22,4-22,14"})) << c.style;
    }
    nextFrame();
  }
}

TEST_F(UIPainterTest, AGrooveLiesRightOfAVerticalLineAndBelowAHorizontalOne) {
  struct Case {
    sPoint p1;
    sPoint p2;
    Lines lines;
  };
  // The second line is the first one shifted by a pixel. The last case spans 10 across and 3 down
  // and runs from right to left, yet still counts as horizontal and shifts down.
  const Case kCases[] = {
      {sPoint(5, 0), sPoint(5, 10), {"5,0-5,10", "6,0-6,10"}},
      {sPoint(0, 5), sPoint(10, 5), {"0,5-10,5", "0,6-10,6"}},
      {sPoint(0, 0), sPoint(10, 10), {"0,0-10,10", "1,0-11,10"}},  // a diagonal goes right
      {sPoint(10, 0), sPoint(0, 3), {"10,0-0,3", "10,1-0,4"}},
  };
  for (const Case& c : kCases) {
    const std::vector<sRecorded> v = paint([&](UIPainter& p) { p.drawConcaveLine(c.p1, c.p2); });
    EXPECT_EQ(lines(v), c.lines);
    // The dark line lies on the given points and the light one is the shifted copy.
    EXPECT_EQ(lineColors(v), Lines({colorText(UISystem::mDefaultDarkLightColor),
                                    colorText(UISystem::mDefaultHighLightColor)}));
    nextFrame();
  }
}

TEST_F(UIPainterTest, ACheckMarkIsTwoLinesAroundTheTruncatedCentre) {
  struct Case {
    sRect rect;
    Lines lines;
  };
  // The points lie at (-3, 0), (-1, 2) and (2, -4) from the centre. The first centre is 5.5 cut to
  // 5, giving (2,5), (4,7) and (7,1). The second is -5.5 cut to -5; rounding down to -6 would move
  // the whole mark by a pixel.
  const Case kCases[] = {
      {sRect(0, 0, 11, 11), {"2,5-4,7", "4,7-7,1"}},
      {sRect(-11, -11, 0, 0), {"-8,-5--6,-3", "-6,-3--3,-9"}},  // halved toward zero
  };
  for (const Case& c : kCases) {
    const std::vector<sRecorded> v = paint([&](UIPainter& p) { p.drawCheck(c.rect, sColor::Red); });
    EXPECT_EQ(lines(v), c.lines);
    nextFrame();
  }
}

TEST_F(UIPainterTest, ACircleJoinsItsSegmentsAndFewerThanTwoGiveOneEmptyLine) {
  struct Case {
    unsigned int segments;
    Lines lines;
  };
  // The points start to the right of the centre and go on through larger y, and the last segment
  // returns to the start. With 0 or 1 segments only the start point is left, joined to itself.
  const Case kCases[] = {
      {0, {"110,100-110,100"}},
      {1, {"110,100-110,100"}},
      {4, {"110,100-100,110", "100,110-90,100", "90,100-100,90", "100,90-110,100"}},
  };
  for (const Case& c : kCases) {
    const std::vector<sRecorded> v =
        paint([&](UIPainter& p) { p.drawCircle(sPoint(100, 100), 10, sColor::Red, c.segments); });
    EXPECT_EQ(lines(v), c.lines) << c.segments;
    nextFrame();
  }
}

TEST_F(UIPainterTest, AnArcOutlinesItsSectorAndZeroSegmentsGiveTheStartRadiusTwice) {
  struct Case {
    float start;
    float end;
    unsigned int segments;
    Lines lines;
  };
  // Angles are in degrees. The order is the start radius, the segments along the curve, then the
  // end radius. At 45 degrees the point is 70.7 along each axis and is recorded as 70. An end
  // below the start sweeps backwards, and with zero segments the end angle has no effect.
  const Case kCases[] = {
      {0, 90, 2, {"0,0-100,0", "100,0-70,70", "70,70-0,100", "0,0-0,100"}},
      {90, 180, 0, {"0,0-0,100", "0,0-0,100"}},
      {180, 90, 1, {"0,0--100,0", "-100,0-0,100", "0,0-0,100"}},
      {0, 90, 0, {"0,0-100,0", "0,0-100,0"}},
  };
  for (const Case& c : kCases) {
    const std::vector<sRecorded> v = paint([&](UIPainter& p) {
      p.drawArc(sPoint(0, 0), 100, c.start, c.end, sColor::Red, c.segments);
    });
    EXPECT_EQ(lines(v), c.lines) << c.start << " " << c.segments;
    nextFrame();
  }
}

TEST_F(UIPainterTest, AGroupBoxCutsItsTitleSixPixelsInsideItsRightEdge) {
  // Box (0, 6, 39, 49); the 60-pixel title stops at 34, so 4 of its characters fit.
  const std::vector<sRecorded> v =
      paint([](UIPainter& p) { p.drawGroup(sRect(0, 0, 40, 50), "ABCDEFGHIJ", sColor::Red); });
  std::vector<sRecorded> grooves;
  std::vector<sRecorded> text;
  // Lines come in pairs and glyphs in fours, so each kind needs its own list before it is decoded.
  for (const sRecorded& r : v) (r.textured ? text : grooves).push_back(r);
  // The box starts at y 6, half the height of a 12-pixel character. The title begins at x 6 and
  // ends at 40 - 6 = 34, and the top groove stops two pixels short of it on both sides, at 4 and
  // 36. The 28 pixels between hold four whole characters of 6.
  EXPECT_EQ(lines(grooves), Lines({"38,6-38,50", "39,6-39,50",  // right
                                   "0,48-39,48", "0,49-39,49",  // bottom
                                   "0,6-4,6", "0,7-4,7",        // left of the title
                                   "36,6-40,6", "36,7-40,7",    // right of the title
                                   "0,7-0,50", "1,7-1,50"}));   // left
  EXPECT_EQ(characters(text), "ABCD");
  EXPECT_EQ(text[0].x, 6);
  EXPECT_EQ(text[0].y, 0);
  nextFrame();
  // Without a title one groove runs along the top.
  const std::vector<sRecorded> plain =
      paint([](UIPainter& p) { p.drawGroup(sRect(0, 0, 40, 50), AutoString::Null, sColor::Red); });
  // Without a title the top groove still lies six pixels below the rectangle's top; only the gap
  // is gone.
  EXPECT_EQ(lines(plain), Lines({"38,6-38,50", "39,6-39,50", "0,48-39,48", "0,49-39,49", "0,6-40,6",
                                 "0,7-40,7", "0,7-0,50", "1,7-1,50"}));
}

// ---------------------------------------------------------------------------------------------
// Text

TEST_F(UIPainterTest, TextInARectangleFollowsItsAlignment) {
  // The repeating alphabet shows where a cut was made: a part starting at 23 begins with 'X', one
  // starting at 46 with 'U'. The table below keeps pointers into this string, so it must not
  // change or go away while the cases run.
  std::string longText;
  for (int i = 0; i < 300; ++i) longText.push_back(static_cast<char>('A' + i % 26));
  struct Case {
    sRect rect;
    const char* text;
    UIPainter::eAlignment alignment;
    std::string shown;
    int x;
    int y;
    const char* what;
  };
  // Only whole 6 x 12 characters are shown. Of eight characters in 30 pixels three are cut: at the
  // end for left, at the front for right, and one in front and two behind for centre. Four
  // characters in 60 x 20 are centred at (60 - 24) / 2 = 18 and (20 - 12) / 2 = 4. Of the 300
  // letters 46 are cut, so the centred part starts at 23 and, being 1524 pixels wide, at x (2000 -
  // 1524) / 2 = 238.
  const Case kCases[] = {
      {sRect(0, 0, 30, 12), "ABCDEFGH", UIPainter::eAlignmentLeftTop, "ABCDE", 0, 0, "left"},
      {sRect(0, 0, 30, 12), "ABCDEFGH", UIPainter::eAlignmentCenterTop, "BCDEF", 0, 0, "centre"},
      {sRect(0, 0, 30, 12), "ABCDEFGH", UIPainter::eAlignmentRightTop, "DEFGH", 0, 0, "right"},
      {sRect(0, 0, 60, 20), "ABCD", UIPainter::eAlignmentCenterCenter, "ABCD", 18, 4, "middle"},
      {sRect(0, 0, 60, 20), "ABCD", UIPainter::eAlignmentRightBottom, "ABCD", 36, 8, "corner"},
      {sRect(0, 0, 60, 20), "ABCD", UIPainter::eAlignmentLeftBottom, "ABCD", 0, 8, "bottom"},
      {sRect(0, 0, 6, 12), "AB", UIPainter::eAlignmentLeftTop, "A", 0, 0, "width 6"},
      {sRect(0, 0, 5, 12), "AB", UIPainter::eAlignmentLeftTop, "", 0, 0, "width 5"},
      {sRect(0, 0, 60, 11), "AB", UIPainter::eAlignmentLeftTop, "", 0, 0, "height 11"},
      {sRect(30, 0, 0, 12), "AB", UIPainter::eAlignmentLeftTop, "", 0, 0, "right of left"},
      {sRect(0, 12, 30, 0), "AB", UIPainter::eAlignmentLeftTop, "", 0, 0, "bottom above top"},
      {sRect(0, 0, 30, 12), "", UIPainter::eAlignmentLeftTop, "", 0, 0, "empty"},
      {sRect(0, 0, 30, 12), nullptr, UIPainter::eAlignmentLeftTop, "", 0, 0, "null"},
      // 334 would fit, 254 are copied: the beginning, the middle, the end.
      {sRect(0, 0, 2000, 12), longText.c_str(), UIPainter::eAlignmentLeftTop,
       longText.substr(0, 254), 0, 0, "long left"},
      {sRect(0, 0, 2000, 12), longText.c_str(), UIPainter::eAlignmentCenterTop,
       longText.substr(23, 254), 238, 0, "long centre"},
      {sRect(0, 0, 2000, 12), longText.c_str(), UIPainter::eAlignmentRightTop,
       longText.substr(46, 254), 476, 0, "long right"},
  };
  for (const Case& c : kCases) {
    const std::vector<sRecorded> v =
        paint([&](UIPainter& p) { p.drawString(c.rect, c.text, sColor::Red, c.alignment); });
    EXPECT_EQ(characters(v), c.shown) << c.what;
    // Cases that show nothing have no first vertex to look at; the comparison of characters above
    // already covers them.
    if (!v.empty()) {
      EXPECT_EQ(v[0].x, c.x) << c.what;
      EXPECT_EQ(v[0].y, c.y) << c.what;
      EXPECT_EQ(v[0].blend, 1u) << c.what;
      EXPECT_EQ(colorText(v[0].color), "255,0,0") << c.what;
    }
    nextFrame();
  }
}

TEST_F(UIPainterTest, TextUsesTheFontWithAlphaAndPointFilteringThenRestoresTheBlendMode) {
  DrawContext* context = mpRender->popContext();
  {
    UIPainter painter(context, 0);
    painter.setBlendMode(UIPainter::eBlendModeAdd);
    painter.drawString(sPoint(0, 0), "x", sColor::White);
    // Only the blend mode is put back after drawing text: the context keeps the font texture and
    // the nearest filtering, although the painter's own filtering was never changed.
    EXPECT_EQ(context->getTexture(), mpTools->getFontTexture());
    EXPECT_EQ(context->getTextureFiltering(), DrawContext::eTextureFilteringNearest);
    EXPECT_EQ(context->getBlendMode(), DrawContext::eBlendModeAdd);
    // The overload for a rectangle has to restore the mode too, so it is checked separately from
    // the one for a point.
    painter.drawString(sRect(0, 0, 60, 12), "x", sColor::White, UIPainter::eAlignmentLeftTop);
    EXPECT_EQ(context->getBlendMode(), DrawContext::eBlendModeAdd);
  }
  mpRender->pushContext(context);
  endFrame();
  const std::vector<const DrawCommand*> records = drawRecords();
  // Without this the loop below would pass on an empty list. The records show that the text was
  // drawn in its own blend mode and not in the one set on the painter.
  ASSERT_FALSE(records.empty());
  for (const DrawCommand* record : records)
    EXPECT_EQ(record->flags & RenderSystem::kBlendModeMask, 1u);
}

TEST_F(UIPainterTest, TextAtAPointHasNoLengthLimitAndStopsOnlyLeftOfOrAboveTheWindow) {
  // Longer than the 254 characters that the rectangle overload copies, and wider than the window,
  // so a limit of either kind would lower the count.
  const std::string text(300, 'x');
  struct Case {
    sPoint point;
    sPoint origin;
    size_t characters;
  };
  // The test is on the point after the origin is added: (-5, -5) with origin (5, 5) is (0, 0) and
  // draws everything. One pixel outside on the left or at the top drops the whole string, not just
  // its first character.
  const Case kCases[] = {
      {sPoint(0, 0), sPoint(0, 0), 300},
      {sPoint(-1, 0), sPoint(0, 0), 0},
      {sPoint(0, -1), sPoint(0, 0), 0},
      {sPoint(-5, -5), sPoint(5, 5), 300},  // the origin counts
  };
  for (const Case& c : kCases) {
    const std::vector<sRecorded> v =
        paint([&](UIPainter& p) { p.drawString(c.point, text.c_str(), sColor::White); }, c.origin);
    EXPECT_EQ(characters(v).size(), c.characters) << c.point.x << "," << c.point.y;
    nextFrame();
  }
  // Null and empty text must add no vertices at all; null is tried through both overloads.
  const std::vector<sRecorded> none = paint([](UIPainter& p) {
    p.drawString(sPoint(0, 0), AutoString::Null, sColor::White);
    p.drawString(sPoint(0, 0), "", sColor::White);
    p.drawString(sRect(0, 0, 60, 12), AutoString::Null, sColor::White,
                 UIPainter::eAlignmentLeftTop);
  });
  EXPECT_TRUE(none.empty());
}

}  // namespace
