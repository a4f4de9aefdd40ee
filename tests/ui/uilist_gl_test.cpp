/*
 * Paints lists into a recorded draw context and checks the vertices that come out, in two tests
 * against text or a check mark drawn straight through a UIPainter, so no glyph positions are
 * written down. paint() runs a drawing function on a popped context, ends the frame, turns the
 * records into strings and begins a new frame for the next call. The last test builds its list
 * through the view system and reads columns and cells instead of vertices.
 */
#include "ui/uilist.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "engine/rendersystem.h"
#include "engine/upcalls.h"
#include "engine/viewsystem.h"
#include "object/objectlist.h"
#include "object/property.h"
#include "tests/ui/uipainttesting.h"
#include "ui/uipainter.h"
#include "ui/uiscrollbar.h"
#include "ui/uisystem.h"

namespace {

// A row with very long cells: 400 characters of text and DBL_MAX, which "%f" prints as 309 digits,
// a point and six decimals, 316 characters in all.
class Cells : public ObjectBase {
 public:
  Cells() : mText(std::string(400, 'x').c_str()), mValue(DBL_MAX), mFlag(false) {}
  void makePropertyList(PropertyList& list) override {
    list.add(new ReferenceProperty<AutoString>("Text", &mText, 1));
    list.add(new ReferenceProperty<double>("Value", &mValue, 1));
    list.add(new ReferenceProperty<bool>("Flag", &mFlag, 1));
  }
  AutoString mText;
  double mValue;
  bool mFlag;
};

class UIListPaintTest : public testing_ui::UIRecordFixture {
 protected:
  // The vertices of one paint as "x,y" with a "t" for textured ones, in record order.
  template <typename Paint>
  std::vector<std::string> paint(Paint draw) {
    // The context leaves the render system while the painter uses it, and the inner block ends the
    // painter before the context is pushed back.
    DrawContext* context = mpRender->popContext();
    {
      UIPainter painter(context, 1);
      painter.setRegion(sRect(0, 0, 1024, 768), sPoint(0, 0));
      draw(painter);
    }
    mpRender->pushContext(context);
    endFrame();
    std::vector<std::string> out;
    for (const testing_ui::sRecordedVertex& v : testing_ui::recordedVertices(drawRecords()))
      out.push_back(std::to_string(v.x) + "," + std::to_string(v.y) + (v.textured ? "t" : ""));
    mpRender->executeCommand();
    beginFrame();
    return out;
  }
  static std::vector<std::string> textured(const std::vector<std::string>& vertices) {
    std::vector<std::string> out;
    for (const std::string& v : vertices)
      if (v.back() == 't') out.push_back(v);
    return out;
  }

  // The widths 96, 96 and 48 put the separators at x = 96, 192 and 240; the first row lies below
  // the header, from y = 17 to 33. rows may be null. The caller deletes the list.
  UIList* makeList(ObjectList* rows) {
    UIList* list = new UIList(false);
    list->addColumn("Text", ePropertyString, 96, UIList::eColumnAlignmentLeft);
    list->addColumn("Value", ePropertyF64, 96, UIList::eColumnAlignmentRight);
    list->addColumn("Flag", ePropertyBool, 48, UIList::eColumnAlignmentCenter);
    list->setSize(sSize(260, 100));
    list->setObjectList(rows);
    const sRect window(0, 0, 1024, 768);
    list->updateRegion(window, window);
    return list;
  }
};

TEST_F(UIListPaintTest, LongTextsAndTheLargestDoubleDrawAsTheirOwnStrings) {
  Cells cells;
  ObjectList rows;
  rows.addLast(&cells);
  UIList* list = makeList(&rows);
  const std::vector<std::string> drawn =
      textured(paint([&](UIPainter& p) { list->eventPaint(&p); }));

  char buffer[PropertyBase::StringBufferSize];
  std::snprintf(buffer, sizeof(buffer), "%f", DBL_MAX);
  // If the buffer cut the number short, the expected text would be cut too and the comparison
  // would prove little.
  ASSERT_GT(std::string(buffer).size(), 300u);
  const sColor font = mpUI->ClientFontColor;
  // Drawn in cell order, text before value, because the vertices compare in sequence. Each cell
  // starts one pixel after the separator on its left: 1 to 96, then 97 to 192.
  const std::vector<std::string> expected = textured(paint([&](UIPainter& p) {
    p.drawString(sRect(1, 17, 96, 33), cells.mText.c_str(), font, UIPainter::eAlignmentLeftCenter);
    p.drawString(sRect(97, 17, 192, 33), buffer, font, UIPainter::eAlignmentRightCenter);
  }));
  EXPECT_FALSE(drawn.empty());
  EXPECT_EQ(drawn, expected);
  delete list;
}

TEST_F(UIListPaintTest, ABoolCellShowsACheckOnlyWhenTrue) {
  Cells cells;
  // The value is still drawn, but in both paints, so it cancels out when the sizes are compared.
  cells.mText = AutoString("");
  ObjectList rows;
  rows.addLast(&cells);
  UIList* list = makeList(&rows);
  const std::vector<std::string> off = paint([&](UIPainter& p) { list->eventPaint(&p); });
  cells.mFlag = true;
  const std::vector<std::string> on = paint([&](UIPainter& p) { list->eventPaint(&p); });
  const std::vector<std::string> check =
      paint([&](UIPainter& p) { p.drawCheck(sRect(193, 17, 240, 33), mpUI->ClientFontColor); });
  ASSERT_FALSE(check.empty());
  EXPECT_EQ(on.size(), off.size() + check.size());
  delete list;
}

TEST_F(UIListPaintTest, PaintingWithoutRowsDrawsTheSeparatorsOnly) {
  UIList* list = makeList(nullptr);
  const std::vector<std::string> vertices = paint([&](UIPainter& p) { list->eventPaint(&p); });
  EXPECT_TRUE(textured(vertices).empty());
  // The fill, three column lines and the border.
  int separators = 0;
  // A separator is a pair of neighbouring vertices at a column's right edge. Writing i + 1 <
  // size() keeps an empty recording from wrapping size() - 1 around.
  for (size_t i = 0; i + 1 < vertices.size(); ++i)
    if ((vertices[i] == "96,1" && vertices[i + 1] == "96,100") ||
        (vertices[i] == "192,1" && vertices[i + 1] == "192,100") ||
        (vertices[i] == "240,1" && vertices[i + 1] == "240,100"))
      ++separators;
  EXPECT_EQ(separators, 3);
  delete list;
}

// Records the rows it is asked to draw.
class RowRecordingList : public UIList {
 public:
  RowRecordingList() : UIList(false) {}
  void drawRow(UIPainter*, PropertyList*, sRect const& rect, unsigned int index, bool) override {
    mRows.push_back(std::to_string(index) + "@" + std::to_string(rect.top));
  }
  std::vector<std::string> mRows;
};

// Rows are 16 pixels high, so row r has its top at 17 + 16r - scroll. At scroll 200, row 12 begins
// at 17 + 192 - 200 = 9, half under the header, and row 18 would begin at 105, below the list's
// height of 100.
TEST_F(UIListPaintTest, AScrolledListDrawsTheRowsBelowTheHeaderAndAboveTheBottom) {
  std::vector<Cells*> objects;
  ObjectList rows;
  for (int i = 0; i < 40; ++i) {
    objects.push_back(new Cells());
    rows.addLast(objects.back());
  }
  RowRecordingList list;
  list.setSize(sSize(150, 100));
  list.setObjectList(&rows);
  const sRect window(0, 0, 1024, 768);
  list.updateRegion(window, window);
  const struct {
    int scroll;
    std::vector<std::string> rows;
  } cases[] = {
      {0, {"0@17", "1@33", "2@49", "3@65", "4@81", "5@97"}},
      {200, {"12@9", "13@25", "14@41", "15@57", "16@73", "17@89"}},
      {8, {"0@9", "1@25", "2@41", "3@57", "4@73", "5@89"}},
  };
  for (const auto& c : cases) {
    // mRows grows with each paint, so the case before must be dropped first.
    list.mRows.clear();
    list.getScrollBar()->setBarPosition(c.scroll);
    paint([&](UIPainter& p) { list.eventPaint(&p); });
    EXPECT_EQ(list.mRows, c.rows) << c.scroll;
  }
  for (Cells* cells : objects) delete cells;
}

TEST_F(UIListPaintTest, TheViewListShowsTheFourGameViews) {
  List<UIBase> made;
  mpViews->makeUIList(made);
  ASSERT_EQ(made.size(), 1u);
  UIList* list = static_cast<UIList*>(made[0]);
  // The five columns add up to 352, and four rows plus the header, 16 pixels each, to 80; the
  // border adds one pixel on each side.
  EXPECT_EQ(list->getSize().width, 354u);
  EXPECT_EQ(list->getSize().height, 82u);
  ASSERT_EQ(list->getRowCount(), 4u);
  char buffer[PropertyBase::StringBufferSize];
  for (unsigned int row = 0; row < 4; ++row) {
    PropertyBase* name = list->getRow(row)->find("Name", ePropertyString);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name->getString(buffer, ~0u)), "GAME" + std::to_string(row));
  }
  const struct {
    const char* name;
    unsigned int type, width, alignment;
  } columns[] = {{"Name", 20, 48, 1},
                 {"Enable", 1, 48, 1},
                 {"Grid", 1, 48, 1},
                 {"Viewport", 14, 96, 0},
                 {"Projection", 14, 112, 0}};
  ASSERT_EQ(list->getColumnCount(), 5u);
  for (unsigned int i = 0; i < 5; ++i) {
    EXPECT_STREQ(list->getColumn(i)->getName(), columns[i].name);
    EXPECT_EQ(list->getColumn(i)->getType(), columns[i].type);
    EXPECT_EQ(list->getColumn(i)->getWidth(), columns[i].width);
    EXPECT_EQ(list->getColumn(i)->getAlignment(), columns[i].alignment);
  }
  // The cells are the views' own fields.
  mpViews->getView(2).mGrid = true;
  // Row r shows view r + 1: view 2 is row 1, and view 4 below is row 3.
  PropertyBase* grid = list->getRow(1)->find("Grid", ePropertyBool);
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(grid->getByType<bool>(~0u));
  mpViews->getView(4).mViewport = sRect(1, 2, 3, 4);
  PropertyBase* viewport = list->getRow(3)->find("Viewport", ePropertyRect);
  EXPECT_EQ(viewport->getByType<sRect>(~0u).right, 3);

  // A select does nothing but select; a decide opens nothing yet.
  list->selectRow(2);
  EXPECT_EQ(list->getSelectRow(), 2u);
  list->decideRow(0);
  EXPECT_EQ(list->getSelectRow(), 0u);
  EXPECT_TRUE(mpUI->getWindowList().empty());
  delete list;
}

}  // namespace
