// What a text field records when painted: the selection, the text pieces and the caret.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "editors/uitextcontrol.h"
#include "engine/drawcontext.h"
#include "engine/rendersystem.h"
#include "object/property.h"
#include "tests/ui/uipainttesting.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace {

struct sVertex {
  int x;
  int y;
  int color;  // the red channel: each theme colour below has its own
  bool textured;
};

class TextControlPaintTest : public testing_ui::UIRecordFixture {
 protected:
  void SetUp() override {
    UIRecordFixture::SetUp();
    mpUI->ClientRegionColor = sColor{10, 0, 0, 255};
    mpUI->ClientRegionSelectColor = sColor{20, 0, 0, 255};
    mpUI->ClientFontColor = sColor{30, 0, 0, 255};
    mpUI->ClientSelectFontColor = sColor{40, 0, 0, 255};
  }
  std::vector<sVertex> paint(UITextControl& field) {
    std::vector<sVertex> out;
    for (const testing_ui::sRecordedVertex& v : record(field))
      out.push_back({v.x, v.y, v.color.red, v.textured});
    return out;
  }

  // Untextured extent of a colour as "left..right", textured vertex count per colour.
  static std::string extent(const std::vector<sVertex>& vertices, int color) {
    int left = 1 << 30, right = -(1 << 30);
    for (const sVertex& v : vertices)
      if (!v.textured && v.color == color) {
        left = std::min(left, v.x);
        right = std::max(right, v.x);
      }
    return std::to_string(left) + ".." + std::to_string(right);
  }
  static int glyphVertices(const std::vector<sVertex>& vertices, int color) {
    int n = 0;
    for (const sVertex& v : vertices) n += v.textured && v.color == color;
    return n;
  }
};

TEST_F(TextControlPaintTest, SelectionPiecesAndCaret) {
  AutoString value("abcdef");
  PropertyBase* property = new ReferenceProperty<AutoString>("Text", &value, 0);
  UITextControl field(property, false, UIControl::eModeDecimal, ~0u);
  field.setSize(sSize(50, 16));
  field.focus();
  field.eventKeyDown(166, 0);
  field.eventKeyDown(162, 0);
  field.eventKeyDown(162, 1);
  field.eventKeyDown(162, 1);
  // Caret 3, selection [1, 3): "a", then "bc" selected, then "def".
  const std::vector<sVertex> vertices = paint(field);
  EXPECT_EQ("7..19", extent(vertices, 20));
  const int perGlyph = glyphVertices(vertices, 40) / 2;
  EXPECT_EQ(4, perGlyph);
  EXPECT_EQ(4 * perGlyph, glyphVertices(vertices, 30));
  // The caret is a line at 6 x 3 + 1 in the font colour.
  EXPECT_EQ("0..50", extent(vertices, 10));
  bool caret = false;
  for (const sVertex& v : vertices) caret = caret || (!v.textured && v.color == 30 && v.x == 19);
  EXPECT_TRUE(caret);
}

TEST_F(TextControlPaintTest, AnIdleFieldPaintsTheLiveTextFromItsStart) {
  AutoString value("abcdefghijkl");
  PropertyBase* property = new ReferenceProperty<AutoString>("Text", &value, 0);
  UITextControl field(property, false, UIControl::eModeDecimal, ~0u);
  field.setSize(sSize(50, 16));
  field.focus();
  EXPECT_EQ(4, field.getFirstVisible());
  // The property shrinks while the field is idle again.
  field.defocus();
  value = "ab";
  // Two glyphs of one quad each.
  EXPECT_EQ(2 * 4, glyphVertices(paint(field), 30));
}

}  // namespace
