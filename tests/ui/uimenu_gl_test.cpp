#include "ui/uimenu.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/rendersystem.h"
#include "tests/ui/uipainttesting.h"
#include "ui/uimessage.h"
#include "ui/uisystem.h"

namespace {

struct sRGB {
  int red;
  int green;
  int blue;
};

class UIMenuPaintTest : public testing_ui::UIPaintFixture {
 protected:
  // Paints the roots as the UI system's draw jobs would, at levels 1, 2, ..., and replays the
  // frame.
  void paint(std::initializer_list<UIBase*> roots) {
    const sRect window(0, 0, 1024, 768);
    DrawContext* context = mpRender->popContext();
    unsigned int level = 1;
    for (UIBase* root : roots) {
      root->updateRegion(window, window);
      mpUI->drawJob(root, level++, context);
    }
    mpRender->pushContext(context);
    runFrame();
  }
  sRGB at(int x, int y) const {
    unsigned char rgba[4];
    pixelAt(x, y, rgba);
    return sRGB{rgba[0], rgba[1], rgba[2]};
  }
  static bool same(sRGB p, sColor c) {
    return p.red == c.red && p.green == c.green && p.blue == c.blue;
  }
  // Pixels of the colour in [left, right) x [top, bottom).
  int count(int left, int top, int right, int bottom, sColor color) const {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (same(at(x, y), color)) ++n;
    return n;
  }
};

TEST_F(UIMenuPaintTest, AMenuPaintsItsRowsMarksAndArrowInTheThemeColours) {
  UIMenu menu;
  menu.addItem("Minimize");
  menu.addItem("Grid", nullptr, nullptr, UIMenu::eItemAttributeCheck, true, true);
  menu.addItem(nullptr, nullptr, nullptr, UIMenu::eItemAttributeSeparator);
  menu.addItem("Close", nullptr, nullptr, UIMenu::eItemAttributeNormal, false);
  UIMenu* inner = new UIMenu();
  inner->addItem("Leaf");
  menu.addItem("More", nullptr, inner);
  menu.addItem("Solo", nullptr, nullptr, UIMenu::eItemAttributeRadio, true, true);
  ASSERT_EQ(menu.getSize().width, 72u);
  ASSERT_EQ(menu.getSize().height, 92u);
  menu.setPosition(sPoint(100, 100));
  menu.sendMessage(UIMouseMoveMessage(sPoint(30, 5)), nullptr);
  paint({&menu});

  const sColor menuColor = mpUI->MenuColor;
  const sColor select = mpUI->MenuSelectColor;
  const sColor font = mpUI->MenuFontColor;
  const sColor disabled = mpUI->MenuDisableFontColor;
  const sColor selectFont = mpUI->MenuSelectFontColor;
  // Rows start at 104, 118, 132, 146, 160, 174.
  EXPECT_TRUE(same(at(160, 102), menuColor));
  EXPECT_TRUE(same(at(101, 190), menuColor));
  EXPECT_TRUE(same(at(100, 150), sColor::Black)) << "the frame";
  EXPECT_TRUE(same(at(171, 150), sColor::Black)) << "the frame";
  // The hover row: filled from 2 to w - 2, with its name in the select font colour.
  EXPECT_TRUE(same(at(102, 105), select));
  EXPECT_TRUE(same(at(169, 117), select));
  EXPECT_TRUE(same(at(101, 105), menuColor));
  EXPECT_TRUE(same(at(170, 105), menuColor));
  EXPECT_GT(count(112, 104, 160, 116, selectFont), 20);
  EXPECT_TRUE(same(at(102, 119), menuColor)) << "no fill off the hover row";
  // Names: black, the disabled one grey only.
  EXPECT_GT(count(112, 118, 136, 130, font), 20);
  EXPECT_EQ(count(112, 146, 142, 158, font), 0);
  EXPECT_GT(count(112, 146, 142, 158, disabled), 20);
  // The tick of the check item, the square of the radio item, the arrow of the sub menu.
  EXPECT_GT(count(103, 120, 111, 130, font), 3);
  EXPECT_EQ(count(103, 106, 111, 116, font), 0) << "no mark on an unchecked item";
  EXPECT_EQ(count(103, 178, 109, 184, font), 36);
  EXPECT_TRUE(same(at(167, 167), font));
  EXPECT_EQ(count(160, 176, 170, 184, font), 0) << "no arrow without a sub menu";
  // The separator: one line across the row's middle.
  EXPECT_GT(count(112, 136, 164, 140, disabled), 40);
  EXPECT_EQ(count(112, 132, 164, 136, disabled), 0);
}

TEST_F(UIMenuPaintTest, TheBarHighlightsItsOpenItemAndCentresTheNames) {
  UIMainMenu bar;
  bar.addItem("File", new UIMenu());
  bar.addItem("Edit", new UIMenu());
  bar.setSize(sSize(1024, 16));
  bar.initialize();
  bar.sendMessage(UIMouseDownMessage(sPoint(50, 8), 1), nullptr);
  ASSERT_EQ(bar.getOpenItem(), bar.getItem(1));
  paint({&bar});

  const sColor menuColor = mpUI->MenuColor;
  const sColor select = mpUI->MenuSelectColor;
  EXPECT_TRUE(same(at(500, 8), menuColor));
  EXPECT_TRUE(same(at(4, 8), menuColor));
  EXPECT_TRUE(same(at(42, 8), select));
  EXPECT_TRUE(same(at(78, 8), select));
  EXPECT_TRUE(same(at(82, 8), menuColor));
  // "File" is 24 pixels wide, centred in 40: from 8 to 32, rows 2 to 14.
  EXPECT_GT(count(8, 2, 32, 14, mpUI->MenuFontColor), 20);
  EXPECT_EQ(count(2, 2, 8, 14, mpUI->MenuFontColor), 0);
  EXPECT_GT(count(48, 2, 72, 14, mpUI->MenuSelectFontColor), 20);
  EXPECT_TRUE(same(at(500, 0), sColor::Black)) << "the frame";
}

}  // namespace
