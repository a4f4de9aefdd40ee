// How the widgets look, painted into a real context and read back: button captions, arrow
// triangles, the slide button's "~", the group's title band, the pull-down list's rows, and the
// window's title text, sizing grip and title-bar glyphs. Every theme colour in use is made
// distinct first, so that each pixel tells which part painted it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/ui/uipainttesting.h"
#include "tests/ui/uitesting.h"
#include "ui/uibutton.h"
#include "ui/uilist.h"
#include "ui/uisystem.h"
#include "ui/uiwindow.h"

namespace {

typedef sColor UISystem::*ThemeColor;

// The pixel at (x, y) of the element has the theme colour (or, with same false, has not).
struct sProbe {
  int x;
  int y;
  ThemeColor color;
  bool same;
};

// In [left, right) x [top, bottom) of the element, at least minimum pixels of the colour
// (a minimum of 0: none at all).
struct sCount {
  sRect rect;
  ThemeColor color;
  int minimum;
};

struct sLook {
  const char* what;
  std::function<UIBase*()> make;
  std::vector<sProbe> probes;
  std::vector<sCount> counts;
};

class UIWidgetLooksTest : public testing_ui::UIPaintFixture {
 protected:
  void SetUp() override {
    UIPaintFixture::SetUp();
    const ThemeColor colors[] = {&UISystem::FontColor,
                                 &UISystem::ClientFontColor,
                                 &UISystem::ClientSelectFontColor,
                                 &UISystem::WindowColor,
                                 &UISystem::HighLightColor,
                                 &UISystem::DarkLightColor,
                                 &UISystem::ClientRegionColor,
                                 &UISystem::ClientRegionSelectColor,
                                 &UISystem::ActiveTitleBarColor,
                                 &UISystem::DeactiveTitleBarColor,
                                 &UISystem::ActiveTitleFontColor,
                                 &UISystem::DeactiveTitleFontColor};
    unsigned char level = 20;
    for (ThemeColor color : colors) {
      mpUI->*color = sColor{level, static_cast<unsigned char>(255 - level),
                            static_cast<unsigned char>(level / 2 + 60), 255};
      level = static_cast<unsigned char>(level + 19);
    }
  }

  // The element and its children painted as a draw job with the element at the point.
  void paint(UIBase* element, sPoint at) {
    const sRect window(0, 0, 1024, 768);
    element->setPosition(at);
    element->updateRegion(window, window);
    DrawContext* context = mpRender->popContext();
    mpUI->drawJob(element, 1, context);
    mpRender->pushContext(context);
    runFrame();
  }
  int count(sPoint at, sRect const& r, ThemeColor color) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (pixel(at.x + x, at.y + y) == text(mpUI->*color)) ++n;
    return n;
  }
  void check(sLook const& look, sPoint at) {
    for (sProbe const& p : look.probes) {
      if (p.same) {
        EXPECT_EQ(pixel(at.x + p.x, at.y + p.y), text(mpUI->*p.color))
            << look.what << " at " << p.x << "," << p.y;
      } else {
        EXPECT_NE(pixel(at.x + p.x, at.y + p.y), text(mpUI->*p.color))
            << look.what << " at " << p.x << "," << p.y;
      }
    }
    for (sCount const& c : look.counts) {
      const int n = count(at, c.rect, c.color);
      if (c.minimum == 0) {
        EXPECT_EQ(n, 0) << look.what << " in " << testing_ui::rectText(c.rect);
      } else {
        EXPECT_GE(n, c.minimum) << look.what << " in " << testing_ui::rectText(c.rect);
      }
    }
  }
};

const ThemeColor kFont = &UISystem::FontColor;
const ThemeColor kFace = &UISystem::WindowColor;

UIBase* sized(UIBase* element, unsigned int w, unsigned int h) {
  element->setSize(sSize(w, h));
  return element;
}

TEST_F(UIWidgetLooksTest, ButtonsArrowsGroupsAndPullDownRows) {
  const std::vector<sLook> looks = {
      // "Ok" is two 6 x 12 cells centred in 80 x 16: x 34 to 46, y 2 to 14.
      {"button caption",
       [] {
         UIButton* b = new UIButton();
         b->setCaption("Ok");
         return sized(b, 80, 16);
       },
       {{20, 8, kFace, true}, {60, 8, kFace, true}},
       {{sRect(34, 2, 46, 14), kFont, 6},
        {sRect(1, 1, 34, 15), kFont, 0},
        {sRect(46, 1, 79, 15), kFont, 0}}},
      // Triangles in 24 x 24: the wide end holds the colour, the corners of the narrow end not.
      {"spin up",
       [] { return sized(new UISpinButton(UISpinButton::eDirectionUp), 24, 24); },
       {{12, 18, kFont, true}, {6, 19, kFont, true}, {5, 6, kFace, true}, {19, 6, kFace, true}},
       {}},
      {"spin down",
       [] { return sized(new UISpinButton(UISpinButton::eDirectionDown), 24, 24); },
       {{12, 6, kFont, true}, {6, 4, kFont, true}, {5, 18, kFace, true}, {19, 18, kFace, true}},
       {}},
      {"spin left",
       [] { return sized(new UISpinButton(UISpinButton::eDirectionLeft), 24, 24); },
       {{18, 12, kFont, true}, {19, 6, kFont, true}, {6, 5, kFace, true}, {6, 19, kFace, true}},
       {}},
      {"spin right",
       [] { return sized(new UISpinButton(UISpinButton::eDirectionRight), 24, 24); },
       {{6, 12, kFont, true}, {4, 6, kFont, true}, {18, 5, kFace, true}, {18, 19, kFace, true}},
       {}},
      // At its minimum size 12 x 16: (6, 13), (3, 3), (9, 3), pointing down.
      {"pull-down button",
       [] { return sized(new UIPulldownButton(), 12, 16); },
       {{6, 5, kFont, true}, {6, 14, kFace, true}, {3, 11, kFace, true}},
       {}},
      // "~" is one cell centred in 12 x 16: x 3 to 9, y 2 to 14.
      {"slide button",
       [] { return sized(new UISlideButton(), 12, 16); },
       {{6, 1, kFace, true}},
       {{sRect(3, 2, 9, 14), kFont, 2}, {sRect(1, 1, 3, 15), kFont, 0}}},
      // The band (2, 2, 98, 16); "Grp" left in it, vertically centred: x 2 to 20, y 3 to 15.
      {"group",
       [] {
         UIGroup* g = new UIGroup("Grp");
         g->setSize(sSize(100, 16));
         return g;
       },
       {{60, 2, &UISystem::ActiveTitleBarColor, true},
        {60, 15, &UISystem::ActiveTitleBarColor, true},
        {97, 9, &UISystem::ActiveTitleBarColor, true},
        {2, 9, &UISystem::ActiveTitleBarColor, true},
        {60, 1, &UISystem::ActiveTitleBarColor, false},
        {60, 16, &UISystem::ActiveTitleBarColor, false},
        {1, 9, &UISystem::ActiveTitleBarColor, false},
        {98, 9, &UISystem::ActiveTitleBarColor, false}},
       {{sRect(2, 3, 20, 15), &UISystem::ActiveTitleFontColor, 6},
        {sRect(20, 2, 98, 16), &UISystem::ActiveTitleFontColor, 0}}},
      // Rows from y 1, 16 high; the second one selected: (1, 17, 80, 33) highlighted, its text
      // at (4, 19) in the select font colour, the others at (4, 3) and (4, 35).
      {"pull-down list",
       [] {
         UIPulldownList* list = new UIPulldownList();
         list->addItem("One");
         list->addItem("Two");
         list->addItem("Six");
         list->setSize(sSize(80, 50));
         list->setSelectItem(1);
         return list;
       },
       {{60, 9, &UISystem::ClientRegionColor, true},
        {60, 17, &UISystem::ClientRegionSelectColor, true},
        {60, 32, &UISystem::ClientRegionSelectColor, true},
        {1, 25, &UISystem::ClientRegionSelectColor, true},
        {60, 16, &UISystem::ClientRegionSelectColor, false},
        {60, 33, &UISystem::ClientRegionSelectColor, false},
        {60, 41, &UISystem::ClientRegionColor, true}},
       {{sRect(4, 19, 22, 31), &UISystem::ClientSelectFontColor, 6},
        {sRect(4, 3, 22, 15), &UISystem::ClientFontColor, 6},
        {sRect(4, 35, 22, 47), &UISystem::ClientFontColor, 6},
        {sRect(1, 17, 80, 33), &UISystem::ClientFontColor, 0},
        {sRect(0, 0, 80, 50), &UISystem::FontColor, 0},
        {sRect(22, 1, 79, 49), &UISystem::ClientSelectFontColor, 0}}},
  };
  for (sLook const& look : looks) {
    UIBase* element = look.make();
    const sPoint at(100, 100);
    beginFrame();
    paint(element, at);
    check(look, at);
    delete element;
  }
}

TEST_F(UIWidgetLooksTest, TheTitleBarGlyphs) {
  // The face of a 14 x 14 button is inside its bevel, (1, 1) to (12, 12).
  const std::vector<sLook> looks = {
      {"maximize",
       [] { return new UISystemButton(UISystemButton::eButtonTypeMaximize); },
       {{6, 2, kFont, true},
        {6, 3, kFont, true},
        {2, 7, kFont, true},
        {11, 7, kFont, true},
        {6, 11, kFont, true},
        {6, 7, kFace, true},
        {6, 4, kFace, true}},
       {}},
      {"minimize",
       [] { return new UISystemButton(UISystemButton::eButtonTypeMinimize); },
       {{6, 11, kFont, true}, {6, 7, kFace, true}, {6, 2, kFace, true}, {2, 7, kFace, true}},
       {}},
      {"normalize",
       [] { return new UISystemButton(UISystemButton::eButtonTypeNormalize); },
       {{6, 7, kFont, true}, {6, 11, kFace, true}, {6, 2, kFace, true}},
       {}},
      {"close",
       [] { return new UISystemButton(UISystemButton::eButtonTypeClose); },
       {{7, 7, kFont, true},
        {9, 9, kFont, true},
        {9, 5, kFont, true},
        {6, 2, kFace, true},
        {6, 11, kFace, true}},
       {}},
  };
  for (sLook const& look : looks) {
    UIBase* element = look.make();
    const sPoint at(300, 200);
    beginFrame();
    paint(element, at);
    check(look, at);
    delete element;
  }
}

TEST_F(UIWidgetLooksTest, TheWindowsTitleTextAndSizingGrip) {
  UIWindow* window = new UIWindow(UIWindow::eStyleConvex, 7, true, true, true, 4, nullptr);
  window->setTitle("Title");
  window->setSize(sSize(200, 150));
  window->setPosition(sPoint(100, 100));
  mpUI->addWindow(window);
  paintFrame();
  beginFrame();
  const sPoint at(100, 100);
  // The title at (4, 4), left in (4, 4, 168, 16), vertically centred: five cells to x 34. The
  // grip's q is (184, 134); each line k runs where x + y = q.x + q.y + 14 + k.
  const ThemeColor light = &UISystem::HighLightColor;
  const ThemeColor dark = &UISystem::DarkLightColor;
  const sLook active = {"active window",
                        nullptr,
                        {{192, 142, light, true},
                         {193, 142, dark, true},
                         {194, 144, light, true},
                         {195, 144, dark, true},
                         {196, 146, light, true},
                         {197, 146, dark, true},
                         {193, 143, kFace, true},
                         {190, 140, kFace, true}},
                        {{sRect(4, 4, 34, 16), &UISystem::ActiveTitleFontColor, 10},
                         {sRect(34, 2, 156, 18), &UISystem::ActiveTitleFontColor, 0},
                         {sRect(2, 2, 4, 18), &UISystem::ActiveTitleFontColor, 0},
                         {sRect(4, 2, 156, 4), &UISystem::ActiveTitleFontColor, 0}}};
  check(active, at);
  // Behind another window it is drawn in the inactive title colours.
  UIWindow* front = new UIWindow(UIWindow::eStyleConvex, 7, true, true, true, 4, nullptr);
  front->setPosition(sPoint(500, 400));
  mpUI->addWindow(front);
  paintFrame();
  beginFrame();
  const sLook inactive = {"inactive window",
                          nullptr,
                          {{60, 10, &UISystem::DeactiveTitleBarColor, true}},
                          {{sRect(4, 4, 34, 16), &UISystem::DeactiveTitleFontColor, 10},
                           {sRect(2, 2, 198, 18), &UISystem::ActiveTitleFontColor, 0}}};
  check(inactive, at);
}

TEST_F(UIWidgetLooksTest, ALongTitleEndsBeforeTheMaximizeButton) {
  // Only a close box: the title runs to 2 pixels left of the close button at 184, so to 182;
  // 29 whole cells from x 4 end at 178.
  UIWindow* window = new UIWindow(UIWindow::eStyleConvex, 1, true, false, false, 0, nullptr);
  window->setTitle("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN");
  window->setSize(sSize(200, 100));
  window->setPosition(sPoint(100, 100));
  mpUI->addWindow(window);
  paintFrame();
  beginFrame();
  const sLook look = {"close box only",
                      nullptr,
                      {},
                      {{sRect(160, 4, 178, 16), &UISystem::ActiveTitleFontColor, 10},
                       {sRect(178, 2, 198, 18), &UISystem::ActiveTitleFontColor, 0}}};
  check(look, sPoint(100, 100));
}

}  // namespace
