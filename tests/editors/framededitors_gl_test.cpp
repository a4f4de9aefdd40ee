// What the framed editors record when painted: the group frame over the whole editor with the
// name as its title, and the compound and colour editors' member labels down its left side.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "editors/uicolorcontrol.h"
#include "editors/uicompoundcontrol.h"
#include "editors/uicontrol.h"
#include "editors/uiflagcontrol.h"
#include "engine/drawcontext.h"
#include "engine/font.h"
#include "engine/rendersystem.h"
#include "object/property.h"
#include "tests/ui/uipainttesting.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace {

using testing_ui::sRecordedVertex;

const int kFont = 50;
const sPoint kOrigin(100, 200);

class FramedPaintTest : public testing_ui::UIRecordFixture {
 protected:
  void SetUp() override {
    UIRecordFixture::SetUp();
    mpUI->FontColor = sColor{kFont, 0, 0, 255};
  }

  // The vertices the element records, painted at the origin; the next frame is begun.
  std::vector<sRecordedVertex> paint(UIBase& element) {
    std::vector<sRecordedVertex> vertices = record(element, kOrigin);
    mpRender->executeCommand();
    beginFrame();
    return vertices;
  }
  // What a bare group frame over (0, 0) to the size records, painted at the origin.
  std::vector<sRecordedVertex> paintFrame(sSize size, const char* title) {
    DrawContext* context = mpRender->popContext();
    {
      UIPainter painter(context, 1);
      painter.setRegion(sRect(0, 0, 1024, 768), kOrigin);
      painter.drawGroup(sRect(0, 0, size.width, size.height), title, mpUI->FontColor);
    }
    mpRender->pushContext(context);
    endFrame();
    std::vector<sRecordedVertex> vertices = testing_ui::recordedVertices(drawRecords());
    mpRender->executeCommand();
    beginFrame();
    return vertices;
  }

  // The texts among the vertices as "x,y,red:text" in the element's coordinates: runs of glyphs
  // 6 pixels apart on one line in one colour, read back from their font cells.
  static std::vector<std::string> texts(const std::vector<sRecordedVertex>& vertices) {
    std::map<std::pair<int, int>, char> cells;
    for (int code = 32; code < 127; ++code)
      cells[{font::getCellU(static_cast<unsigned char>(code)),
             font::getCellV(static_cast<unsigned char>(code))}] = static_cast<char>(code);
    std::vector<std::string> out;
    std::string run;
    int left = 0, top = 0, next = 0, red = -1;
    auto flush = [&]() {
      if (!run.empty())
        out.push_back(std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(red) +
                      ":" + run);
      run.clear();
    };
    for (size_t i = 0; i + 4 <= vertices.size(); i += 4) {
      const sRecordedVertex& v = vertices[i];
      if (!v.textured) continue;
      const int x = v.x - kOrigin.x, y = v.y - kOrigin.y;
      if (run.empty() || x != next || y != top || v.color.red != red) {
        flush();
        left = x;
        top = y;
        red = v.color.red;
      }
      auto cell = cells.find({v.s, v.t});
      run += cell != cells.end() ? cell->second : '?';
      next = x + 6;
    }
    flush();
    return out;
  }
  // "x,y" of each untextured vertex, with its primitive and colour.
  static std::vector<std::string> lines(const std::vector<sRecordedVertex>& vertices) {
    std::vector<std::string> out;
    for (const sRecordedVertex& v : vertices)
      if (!v.textured)
        out.push_back(std::to_string(v.primitive) + ":" + std::to_string(v.x) + "," +
                      std::to_string(v.y) + "," + std::to_string(v.color.red) + "," +
                      std::to_string(v.color.green) + "," + std::to_string(v.color.blue));
    return out;
  }
};

// The title at (6, 0), then label n in the rectangle at (8, 16 + 18 n) of 16 x 16, vertically
// centred: its glyphs begin at (8, 18 + 18 n).
std::vector<std::string> framedTexts(const char* title, std::vector<const char*> labels) {
  std::vector<std::string> out = {"6,0," + std::to_string(kFont) + ":" + title};
  for (size_t n = 0; n < labels.size(); ++n)
    out.push_back("8," + std::to_string(18 + 18 * n) + "," + std::to_string(kFont) + ":" +
                  labels[n]);
  return out;
}

TEST_F(FramedPaintTest, EveryFramedEditorDrawsItsGroupTitleAndLabels) {
  sSize size(40, 5);
  sPoint point(1, 2);
  sRect rect(1, 2, 3, 4);
  sTexcoord texcoord(1, 2);
  sVector vector(sFixed::Zero, sFixed::Zero);
  sColor color{1, 2, 3, 4};
  sColorF colorF(0.5f, 0.5f, 0.5f, 1.0f);
  sSize sizes[3] = {sSize(1, 1), sSize(2, 2), sSize(3, 3)};
  sColor colors[2] = {sColor{1, 1, 1, 1}, sColor{2, 2, 2, 2}};
  unsigned int bits = 5;
  sPoint points[2] = {sPoint(0, 0), sPoint(1, 1)};
  static const UIFlagGroupControl::sMaskInfo kFlags[] = {{"Left", 1}, {"Right", 2}};
  struct sCase {
    const char* what;
    std::function<UIBase*()> make;
    const char* title;
    std::vector<const char*> labels;
  };
  const std::vector<const char*> rgba = {"R:", "G:", "B:", "A:"};
  const sCase cases[] = {
      {"size",
       [&] {
         return new UISizeControl(new ReferenceProperty<sSize>("Size", &size, 0), false, ~0u);
       },
       "Size",
       {"W:", "H:"}},
      {"point",
       [&] {
         return new UIPointControl(new ReferenceProperty<sPoint>("Point", &point, 0), false, ~0u);
       },
       "Point",
       {"X:", "Y:"}},
      {"rect",
       [&] {
         return new UIRectControl(new ReferenceProperty<sRect>("Rect", &rect, 0), false, ~0u);
       },
       "Rect",
       {"L:", "T:", "R:", "B:"}},
      {"texcoord",
       [&] {
         return new UITexcoordControl(new ReferenceProperty<sTexcoord>("UV", &texcoord, 0), false,
                                      ~0u);
       },
       "UV",
       {"U:", "V:"}},
      {"vector",
       [&] {
         return new UIVectorControl(new ReferenceProperty<sVector>("Speed", &vector, 0), false,
                                    ~0u);
       },
       "Speed",
       {"X:", "Y:"}},
      {"colour",
       [&] {
         return new UIColorControl(new ReferenceProperty<sColor>("Tint", &color, 0), false, ~0u);
       },
       "Tint", rgba},
      {"float colour",
       [&] {
         return new UIColorControl(new ReferenceProperty<sColorF>("Fog", &colorF, 0), false, ~0u);
       },
       "Fog", rgba},
      // An element editor is titled with its element, not the property's name.
      {"size element",
       [&] { return new UISizeControl(new ReferenceProperty<sSize>("Sizes", sizes, 3), false, 2); },
       "[2]",
       {"W:", "H:"}},
      {"colour element",
       [&] {
         return new UIColorControl(new ReferenceProperty<sColor>("Colors", colors, 2), false, 1);
       },
       "[1]", rgba},
      {"flag group",
       [&] {
         return new UIFlagGroupControl(new ReferenceProperty<unsigned int>("Sides", &bits, 0),
                                       kFlags, 2, false, ~0u);
       },
       "Sides",
       {}},
      {"array",
       [&] {
         return new UIControlArray(new ReferenceProperty<sPoint>("Points", points, 2), false,
                                   UIControl::eModeDecimal);
       },
       "Points",
       {}},
  };
  for (const sCase& c : cases) {
    UIBase* editor = c.make();
    editor->setSize(sSize(200, 120));
    // The flag group and the array take the height of what they hold.
    const sSize shown = editor->getSize();
    EXPECT_EQ(shown.width, 200u) << c.what;
    const std::vector<sRecordedVertex> painted = paint(*editor);
    EXPECT_EQ(texts(painted), framedTexts(c.title, c.labels)) << c.what;
    // The frame is the group's over the whole editor, and nothing else is drawn untextured.
    const std::vector<sRecordedVertex> frame = paintFrame(shown, c.title);
    EXPECT_FALSE(lines(frame).empty()) << c.what;
    EXPECT_EQ(lines(painted), lines(frame)) << c.what;
    delete editor;
  }
}

}  // namespace
