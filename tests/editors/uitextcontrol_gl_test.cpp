// What a text field records when painted: the selection, the text pieces and the caret.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "editors/uitextcontrol.h"
#include "engine/drawcontext.h"
#include "engine/rendersystem.h"
#include "object/property.h"
#include "tests/support/rendertesting.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace {

typedef RenderSystem::sDrawCommand DrawCommand;
typedef RenderSystem::sGLVertex GLVertex;
typedef RenderSystem::sGLTexturedVertex GLTexturedVertex;

struct sVertex {
  int x;
  int y;
  int color;  // the red channel: each theme colour below has its own
  bool textured;
};

class TextControlPaintTest : public testing_render::OverlayFixture {
 protected:
  void SetUp() override {
    OverlayFixture::SetUp();
    testing::internal::CaptureStderr();
    mpUI = UISystem::create();
    testing::internal::GetCapturedStderr();
    mpUI->ClientRegionColor = sColor{10, 0, 0, 255};
    mpUI->ClientRegionSelectColor = sColor{20, 0, 0, 255};
    mpUI->ClientFontColor = sColor{30, 0, 0, 255};
    mpUI->ClientSelectFontColor = sColor{40, 0, 0, 255};
  }
  void TearDown() override {
    testing::internal::CaptureStderr();
    mpUI->destroy();
    testing::internal::GetCapturedStderr();
    OverlayFixture::TearDown();
  }

  std::vector<sVertex> paint(UITextControl& field) {
    DrawContext* context = mpRender->popContext();
    {
      UIPainter painter(context, 1);
      painter.setRegion(sRect(0, 0, 1024, 768), sPoint(0, 0));
      field.eventPaint(&painter);
    }
    mpRender->pushContext(context);
    endFrame();
    std::vector<sVertex> out;
    for (const DrawCommand* record : drawRecords()) {
      const bool textured = (record->flags >> RenderSystem::kTexturedShift) & 1u;
      for (unsigned int i = 0; i < testing_render::vertexNum(record); ++i) {
        if (textured) {
          const GLTexturedVertex& g = static_cast<const GLTexturedVertex*>(record->vertices)[i];
          out.push_back({static_cast<int>(std::floor(g.x)), static_cast<int>(std::floor(g.y)),
                         g.color[0], true});
        } else {
          const GLVertex& g = static_cast<const GLVertex*>(record->vertices)[i];
          out.push_back({static_cast<int>(std::floor(g.x)), static_cast<int>(std::floor(g.y)),
                         g.color[0], false});
        }
      }
    }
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

  UISystem* mpUI = nullptr;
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
