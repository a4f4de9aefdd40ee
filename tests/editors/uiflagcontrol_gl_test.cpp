// What the check box and the enumeration field record when painted: the box and its check, the
// field and the name of the current value's row, the labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/uiflagcontrol.h"
#include "engine/drawcontext.h"
#include "engine/rendersystem.h"
#include "object/property.h"
#include "tests/ui/uipainttesting.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace {

struct sVertex {
  unsigned int primitive;
  int x;
  int y;
  int color;  // the red channel: each theme colour below has its own
  bool textured;
};

const int kClientRegion = 10, kClientFont = 30, kFont = 50;

class FlagPaintTest : public testing_ui::UIRecordFixture {
 protected:
  void SetUp() override {
    UIRecordFixture::SetUp();
    mpUI->ClientRegionColor = sColor{kClientRegion, 0, 0, 255};
    mpUI->ClientFontColor = sColor{kClientFont, 0, 0, 255};
    mpUI->FontColor = sColor{kFont, 0, 0, 255};
  }
  // The vertices the element records, painted at the origin; the frame is closed afterwards
  // and the next one begun.
  std::vector<sVertex> paint(UIBase& element) {
    std::vector<sVertex> out;
    for (const testing_ui::sRecordedVertex& v : record(element))
      out.push_back({v.primitive, v.x, v.y, v.color.red, v.textured});
    mpRender->executeCommand();
    beginFrame();
    return out;
  }

  static int count(const std::vector<sVertex>& vertices, int color, bool textured,
                   unsigned int primitive) {
    int n = 0;
    for (const sVertex& v : vertices)
      n += v.color == color && v.textured == textured && v.primitive == primitive;
    return n;
  }
  // "left,top,right,bottom" of the untextured quads in a colour.
  static std::string extent(const std::vector<sVertex>& vertices, int color) {
    int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);
    for (const sVertex& v : vertices)
      if (!v.textured && v.color == color && v.primitive == DrawContext::ePrimitiveQuads) {
        left = std::min(left, v.x);
        top = std::min(top, v.y);
        right = std::max(right, v.x);
        bottom = std::max(bottom, v.y);
      }
    return std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) + "," +
           std::to_string(bottom);
  }
};

TEST_F(FlagPaintTest, TheBoxIsCheckedByAnyBitOfTheMask) {
  struct sCase {
    unsigned int value;
    unsigned int mask;
    bool checked;
  };
  const sCase cases[] = {{5, 4, true}, {5, 2, false}, {0, ~0u, false}, {0x80000000u, ~0u, true}};
  for (const sCase& c : cases) {
    unsigned int value = c.value;
    UIFlagControl flag(new ReferenceProperty<unsigned int>("Grid", &value, 0), c.mask, false, ~0u);
    flag.setSize(sSize(80, 20));
    const std::vector<sVertex> vertices = paint(flag);
    // The box is centred on the height: (0, 4) to (12, 16).
    EXPECT_EQ("0,4,12,16", extent(vertices, kClientRegion)) << c.value << " " << c.mask;
    EXPECT_EQ(c.checked ? 4 : 0, count(vertices, kClientFont, false, DrawContext::ePrimitiveLines))
        << c.value << " " << c.mask;
    // "Grid" as four glyphs right of the box.
    const int glyphs = count(vertices, kFont, true, DrawContext::ePrimitiveQuads);
    EXPECT_EQ(16, glyphs);
    for (const sVertex& v : vertices)
      if (v.textured) {
        EXPECT_GE(v.x, 14);
      }
  }
}

TEST_F(FlagPaintTest, TheFieldShowsTheNameOfTheCurrentValuesRow) {
  static const UIEnumControl::sEnumInfo kRows[] = {{"CONSTANT", 0},
                                                   {"LINEAR", 1},
                                                   {"HERMITE", 2},
                                                   {"TRIGGER", 3}};
  struct sCase {
    unsigned char value;
    int nameGlyphs;
  };
  const sCase cases[] = {{2, 7}, {0, 8}, {9, 0}};
  for (const sCase& c : cases) {
    unsigned char value = c.value;
    UIEnumControl field(new ReferenceProperty<unsigned char>("Type", &value, 0), kRows, 4, false,
                        ~0u);
    field.setSize(sSize(120, 32));
    const std::vector<sVertex> vertices = paint(field);
    // The label line above, then the field below it.
    EXPECT_EQ("0,16,120,32", extent(vertices, kClientRegion)) << +c.value;
    EXPECT_EQ(4 * 4, count(vertices, kFont, true, DrawContext::ePrimitiveQuads)) << +c.value;
    EXPECT_EQ(4 * c.nameGlyphs, count(vertices, kClientFont, true, DrawContext::ePrimitiveQuads))
        << +c.value;
    for (const sVertex& v : vertices)
      if (v.textured && v.color == kClientFont) {
        EXPECT_GE(v.x, 2);
      }
  }
  // Without a name the field takes the whole height.
  unsigned char value = 1;
  UIEnumControl nameless(new ReferenceProperty<unsigned char>(&value, 0), kRows, 4, false, ~0u);
  nameless.setSize(sSize(120, 16));
  const std::vector<sVertex> vertices = paint(nameless);
  EXPECT_EQ("0,0,120,16", extent(vertices, kClientRegion));
  EXPECT_EQ(0, count(vertices, kFont, true, DrawContext::ePrimitiveQuads));
  EXPECT_EQ(4 * 6, count(vertices, kClientFont, true, DrawContext::ePrimitiveQuads));
}

}  // namespace
