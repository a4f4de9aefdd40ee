// What a colour slider records when painted: the gradient of its channel over the colour's other
// channels, the bevel, and the marker of three lines at the channel's value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/uicolorcontrol.h"
#include "engine/drawcontext.h"
#include "engine/rendersystem.h"
#include "object/property.h"
#include "tests/ui/uipainttesting.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"
#include "ui/uiwindow.h"

namespace {

struct sVertex {
  unsigned int primitive;
  int x;
  int y;
  std::string color;  // "r,g,b,a"
};

class ColorSliderPaintTest : public testing_ui::UIRecordFixture {
 protected:
  void SetUp() override {
    UIRecordFixture::SetUp();
    // The bevel's colours stand apart from the slider's own.
    mpUI->HighLightColor = sColor{1, 1, 1, 255};
    mpUI->DarkLightColor = sColor{2, 2, 2, 255};
  }
  // The untextured vertices the element records, painted at (100, 200).
  std::vector<sVertex> paint(UIBase& element) {
    std::vector<sVertex> out;
    for (const testing_ui::sRecordedVertex& v : record(element, sPoint(100, 200))) {
      if (v.textured) continue;
      out.push_back({v.primitive, v.x - 100, v.y - 200,
                     std::to_string(v.color.red) + "," + std::to_string(v.color.green) + "," +
                         std::to_string(v.color.blue) + "," + std::to_string(v.color.alpha)});
    }
    return out;
  }

  // The vertical lines as "x:colour" in the order recorded, the bevel's left out.
  static std::vector<std::string> markers(const std::vector<sVertex>& vertices) {
    std::vector<std::string> lines;
    for (size_t i = 0; i + 1 < vertices.size(); ++i) {
      const sVertex& a = vertices[i];
      const sVertex& b = vertices[i + 1];
      if (a.primitive != DrawContext::ePrimitiveLines || a.color == "1,1,1,255" ||
          a.color == "2,2,2,255")
        continue;
      if (a.x == b.x && a.y == 1 && b.y == 8) lines.push_back(std::to_string(a.x) + ":" + a.color);
      ++i;
    }
    return lines;
  }
};

TEST_F(ColorSliderPaintTest, AChannelSliderShadesOnlyItsChannel) {
  struct sCase {
    unsigned int channel;
    sColor color;
    // The gradient quad's four corners: left-top, right-top, left-bottom, right-bottom.
    const char* corners[4];
    int marker;
  };
  const sCase cases[] = {
      {0, sColor{10, 20, 30, 40}, {"0,20,30,40", "255,20,30,40", "0,20,30,40", "255,20,30,40"}, 4},
      {1,
       sColor{10, 128, 30, 40},
       {"10,0,30,40", "10,255,30,40", "10,0,30,40", "10,255,30,40"},
       63},
      {2, sColor{10, 20, 0, 40}, {"10,20,0,40", "10,20,255,40", "10,20,0,40", "10,20,255,40"}, 0},
      // Alpha runs from black to white whatever the colour; 255 marks at 127, past the slider.
      {3,
       sColor{10, 20, 30, 255},
       {"0,0,0,255", "255,255,255,255", "0,0,0,255", "255,255,255,255"},
       127},
  };
  for (const sCase& c : cases) {
    sColor color = c.color;
    UIColorControl::UIColorSliderControl slider(new ReferenceProperty<sColor>("C", &color, 0),
                                                c.channel, false, ~0u);
    const std::vector<sVertex> vertices = paint(slider);
    ASSERT_GE(vertices.size(), 4u) << c.channel;
    const int xs[4] = {0, 96, 0, 96};
    const int ys[4] = {0, 0, 8, 8};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(DrawContext::ePrimitiveQuads, vertices[i].primitive) << c.channel;
      EXPECT_EQ(xs[i], vertices[i].x) << c.channel << " corner " << i;
      EXPECT_EQ(ys[i], vertices[i].y) << c.channel << " corner " << i;
      EXPECT_EQ(c.corners[i], vertices[i].color) << c.channel << " corner " << i;
    }
    const std::string m = std::to_string(c.marker);
    const std::string left = std::to_string(c.marker - 1), right = std::to_string(c.marker + 1);
    EXPECT_EQ((std::vector<std::string>{left + ":0,0,0,255", right + ":0,0,0,255",
                                        m + ":255,255,255,255"}),
              markers(vertices))
        << c.channel;
    // Painting writes nothing.
    EXPECT_EQ(c.color.red, color.red);
    mpRender->executeCommand();
    beginFrame();
  }
}

TEST_F(ColorSliderPaintTest, AFloatColourIsShownInEightBits) {
  sColorF color(0.5f, 1.0f, 0.0f, 1.0f);
  UIColorControl::UIColorSliderControl slider(new ReferenceProperty<sColorF>("C", &color, 0), 0,
                                              false, ~0u);
  const std::vector<sVertex> vertices = paint(slider);
  ASSERT_GE(vertices.size(), 2u);
  EXPECT_EQ("0,255,0,255", vertices[0].color);
  EXPECT_EQ("255,255,0,255", vertices[1].color);
  // 0.5 shows as 127, which marks at 127 x 127 / 255 = 63.
  EXPECT_EQ("63:255,255,255,255", markers(vertices).back());
}

class ColorEditorPixelTest : public testing_ui::UIPaintFixture {};

TEST_F(ColorEditorPixelTest, TheSlidersShowTheirGradientsInAWindow) {
  sColor color(200, 100, 50, 255);
  UIWindow* window = new UIWindow(UIWindow::eStyleConvex, 7, true, true, true, 4, nullptr);
  window->setPosition(sPoint(100, 100));
  window->setSize(sSize(300, 200));
  UIColorControl* editor =
      new UIColorControl(new ReferenceProperty<sColor>("Tint", &color, 0), false, ~0u);
  editor->setPosition(sPoint(10, 10));
  window->addClient(editor);
  mpUI->addWindow(window);
  paintFrame();
  beginFrame();
  paintFrame();
  const sPoint red = editor->getSlider(0)->getAbsPosition();
  const sPoint green = editor->getSlider(1)->getAbsPosition();
  // Inside the bevel: the red slider runs from red 0 to red 255 over green 100 and blue 50.
  unsigned char rgba[4];
  pixelAt(red.x + 2, red.y + 4, rgba);
  EXPECT_LT(rgba[0], 12);
  EXPECT_EQ(100, rgba[1]);
  EXPECT_EQ(50, rgba[2]);
  pixelAt(red.x + 93, red.y + 4, rgba);
  EXPECT_GT(rgba[0], 243);
  EXPECT_EQ(100, rgba[1]);
  // The green slider's marker: white at 100 x 127 / 255 = 49, black beside it.
  EXPECT_EQ("255,255,255", pixel(green.x + 49, green.y + 4));
  EXPECT_EQ("0,0,0", pixel(green.x + 48, green.y + 4));
  EXPECT_EQ("0,0,0", pixel(green.x + 50, green.y + 4));
  beginFrame();
}

}  // namespace
