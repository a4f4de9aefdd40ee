// What the resource, texture and object editors record when painted: the sunken field with the
// file name, the class name or "null", and the thumbnail that squeezes a whole texture into its
// square, read back as pixels after the replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editors/uiresourcecontrol.h"
#include "engine/drawcontext.h"
#include "engine/renderobject.h"
#include "engine/rendersystem.h"
#include "engine/resourceproperty.h"
#include "engine/textureresource.h"
#include "object/objectproperty.h"
#include "tests/ui/uipainttesting.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace {

// Theme colours told apart by their red channel.
const int kFont = 50, kRegion = 10, kClientFont = 30, kBlack = 0, kWhite = 255;

struct sVertex {
  int x;
  int y;
  int color;  // the red channel
  bool textured;
  int s;
  int t;
  Texture* texture;
};

// A resource of no particular content.
class TuneResource : public ResourceBase {
  QUORVEL_TYPEINFO(TuneResource, "ResourceBase")
};

// A texture resource over a texture made by the test; it takes the reference given.
class HeldTexture : public TextureResource {
 public:
  HeldTexture(Texture* texture, const char* path) {
    mpTexture = texture;
    mWidth = texture->getWidth();
    mHeight = texture->getHeight();
    setPath(AutoString(path));
  }
};

class ResourceControlPaintTest : public testing_ui::UIRecordFixture {
 protected:
  void SetUp() override {
    UIRecordFixture::SetUp();
    mpUI->FontColor = sColor{kFont, 0, 0, 255};
    mpUI->ClientRegionColor = sColor{kRegion, 0, 0, 255};
    mpUI->ClientFontColor = sColor{kClientFont, 0, 0, 255};
    mpUI->HighLightColor = sColor{60, 0, 0, 255};
    mpUI->DarkLightColor = sColor{70, 0, 0, 255};
  }
  // Paints the editor with its origin at the point and closes the frame.
  std::vector<sVertex> paint(UIBase& editor, sPoint origin = sPoint(0, 0)) {
    std::vector<sVertex> out;
    for (const testing_ui::sRecordedVertex& v : record(editor, origin))
      out.push_back({v.x, v.y, v.color.red, v.textured, v.s, v.t, v.texture});
    return out;
  }

  // "left..right,top..bottom" of the vertices of a colour, untextured or textured.
  static std::string extent(const std::vector<sVertex>& vertices, int color, bool textured) {
    int left = 1 << 30, right = -(1 << 30), top = 1 << 30, bottom = -(1 << 30);
    for (const sVertex& v : vertices)
      if (v.textured == textured && v.color == color) {
        left = std::min(left, v.x);
        right = std::max(right, v.x);
        top = std::min(top, v.y);
        bottom = std::max(bottom, v.y);
      }
    if (left > right) return "none";
    return std::to_string(left) + ".." + std::to_string(right) + "," + std::to_string(top) + ".." +
           std::to_string(bottom);
  }
  // Characters drawn in the colour: one textured quad each.
  static int glyphs(const std::vector<sVertex>& vertices, int color) {
    int n = 0;
    for (const sVertex& v : vertices) n += v.textured && v.color == color;
    return n / 4;
  }
};

TEST_F(ResourceControlPaintTest, ResourceFieldShowsTheFileNameOrNull) {
  TuneResource* note = new TuneResource();
  note->setPath(AutoString("native/folder/tune.note"));
  ResourceBase* slots[3] = {nullptr, note, nullptr};
  PropertyBase* property =
      new ResourceProperty("Note", TuneResource::getStaticTypeInfo(), slots, 3);
  property->addRef();  // over the three editors below
  struct sCase {
    unsigned int index;
    int label;
    const char* field;
    int name;
  };
  const sCase cases[] = {
      // The whole property on the current element 0, empty: the name above, "null" below.
      {~0u, 4, "0..80,16..32", 4},
      // Element 1 holds the note: "[1]" beside "tune.note".
      {1, 3, "64..144,0..16", 9},
      {2, 3, "64..144,0..16", 4},
  };
  for (const sCase& c : cases) {
    UIResourceControl field(property, false, c.index);
    const std::vector<sVertex> vertices = paint(field);
    EXPECT_EQ(c.label, glyphs(vertices, kFont)) << c.index;
    EXPECT_EQ(c.field, extent(vertices, kRegion, false)) << c.index;
    EXPECT_EQ(c.name, glyphs(vertices, kClientFont)) << c.index;
    mpRender->executeCommand();
    beginFrame();
  }
  property->release();
  slots[1] = nullptr;
  note->release();
}

TEST_F(ResourceControlPaintTest, ObjectFieldShowsTheClassName) {
  Texture* texture = new Texture();
  // Object properties reach their one held object from every element.
  ObjectBase* slot = texture;
  PropertyBase* property = new ObjectProperty("Held", &slot, false, 1);
  property->addRef();
  {
    UIObjectControl whole(property, false, ~0u);
    const std::vector<sVertex> vertices = paint(whole);
    EXPECT_EQ("0..80,16..32", extent(vertices, kRegion, false));
    EXPECT_EQ(7, glyphs(vertices, kClientFont));  // "Texture"
    EXPECT_EQ(4, glyphs(vertices, kFont));        // "Held"
  }
  mpRender->executeCommand();
  beginFrame();
  slot = nullptr;
  {
    UIObjectControl element(property, false, 0);
    const std::vector<sVertex> vertices = paint(element);
    EXPECT_EQ("64..144,0..16", extent(vertices, kRegion, false));
    EXPECT_EQ(4, glyphs(vertices, kClientFont));  // "null"
    EXPECT_EQ(3, glyphs(vertices, kFont));        // "[0]"
  }
  property->release();
  texture->release();
}

// 256 x 128 texels, the left half red and the right half blue.
Texture* makeHalves() {
  std::vector<unsigned char> pixels(256 * 128 * 4);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x) {
      unsigned char* p = &pixels[(y * 256 + x) * 4];
      p[0] = x < 128 ? 255 : 0;
      p[1] = 0;
      p[2] = x < 128 ? 0 : 255;
      p[3] = 255;
    }
  return new Texture(256, 128, false, pixels.data());
}

TEST_F(ResourceControlPaintTest, ThumbnailSqueezesTheWholeTextureIntoTheSquare) {
  Texture* texture = makeHalves();
  ObjectBase* slot = texture;
  UITextureControl thumbnail(new ObjectProperty("Texture", &slot, false, 0), ~0u);
  const std::vector<sVertex> vertices = paint(thumbnail, sPoint(100, 100));
  EXPECT_EQ("100..164,116..180", extent(vertices, kBlack, false));
  EXPECT_EQ("100..164,116..180", extent(vertices, kWhite, true));
  int s = 0, t = 0;
  for (const sVertex& v : vertices)
    if (v.textured && v.color == kWhite) {
      EXPECT_EQ(texture, v.texture);
      s = std::max(s, v.s);
      t = std::max(t, v.t);
    }
  EXPECT_EQ(256, s);
  EXPECT_EQ(128, t);
  mpRender->executeCommand();
  unsigned char left[4], right[4];
  pixelAt(116, 148, left);
  pixelAt(148, 148, right);
  EXPECT_EQ("255,0", std::to_string(left[0]) + "," + std::to_string(left[2]));
  EXPECT_EQ("0,255", std::to_string(right[0]) + "," + std::to_string(right[2]));
  beginFrame();
  // Without a texture the square stays black.
  slot = nullptr;
  const std::vector<sVertex> empty = paint(thumbnail);
  EXPECT_EQ("0..64,16..80", extent(empty, kBlack, false));
  EXPECT_EQ("none", extent(empty, kWhite, true));
  texture->release();
}

TEST_F(ResourceControlPaintTest, TextureResourceFieldShowsTheThumbnailAboveTheFileName) {
  ResourceBase* slot = new HeldTexture(makeHalves(), "native/walls/brick.tex");
  PropertyBase* property =
      new ResourceProperty("Wallpaper", TextureResource::getStaticTypeInfo(), &slot, 0);
  UITextureResourceControl field(property, false, ~0u);
  const std::vector<sVertex> vertices = paint(field);
  EXPECT_EQ("0..64,16..80", extent(vertices, kWhite, true));
  EXPECT_EQ("0..64,80..96", extent(vertices, kRegion, false));
  EXPECT_EQ(9, glyphs(vertices, kClientFont));  // "brick.tex"
  EXPECT_EQ(9, glyphs(vertices, kFont));        // "Wallpaper"
  mpRender->executeCommand();
  beginFrame();
  static_cast<ResourcePropertyIntermediate*>(property)->set(nullptr, ~0u);
  const std::vector<sVertex> empty = paint(field);
  EXPECT_EQ("none", extent(empty, kWhite, true));
  EXPECT_EQ(4, glyphs(empty, kClientFont));  // "null"
}

}  // namespace
