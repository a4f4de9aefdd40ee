// The texture view: the zoom steps the wheel takes within the minimum and maximum sizes, the
// texture's reference, the context menu's filter and colour modes, and what it paints in each
// colour mode, read back from the replayed frame.
#include "editors/uitexture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/renderobject.h"
#include "engine/rendersystem.h"
#include "tests/support/rendertesting.h"
#include "tests/ui/uipainttesting.h"
#include "ui/uimenu.h"
#include "ui/uimessage.h"
#include "ui/uipainter.h"

namespace {

using testing_ui::UIPaintFixture;
typedef RenderSystem::sDrawCommand DrawCommand;

// Holds one view per test and the test's own references to its textures. Painting only records
// draw commands, so a test ends the frame before it looks at the records and executes the commands
// before it reads pixels.
class TextureView : public UIPaintFixture {
 protected:
  // The view goes first, because it holds a reference of its own to the current texture. Both are
  // released before the base class takes down what it set up.
  void TearDown() override {
    delete mpView;
    for (Texture* texture : mTextures) texture->release();
    UIPaintFixture::TearDown();
  }
  // A texture of one colour; the test holds one reference.
  Texture* makeTexture(unsigned int width, unsigned int height, sColor color = sColor::White) {
    // The cast makes the product a size_t, so it isn't computed in unsigned int first.
    std::vector<sColor> pixels(static_cast<size_t>(width) * height, color);
    Texture* texture = new Texture(width, height, false, pixels.data());
    mTextures.push_back(texture);
    return texture;
  }
  void wheel(int y) { mpView->sendMessage(UIMouseWheelMessage(sPoint(0, y)), nullptr); }
  std::string size() const {
    return std::to_string(mpView->getSize().width) + "x" + std::to_string(mpView->getSize().height);
  }
  // Paints the view at the window's left-top in a UI paint job's way, and replays the frame.
  void paintView() {
    mpView->setPosition(sPoint(0, 0));
    const sRect window(0, 0, 1024, 768);
    mpView->updateRegion(window, window);
    // The context is taken from the render system for the time of painting. The inner block
    // destroys the painter before the context is handed back.
    DrawContext* context = mpRender->popContext();
    {
      UIPainter painter(context, 2);
      mpView->sendMessage(UIPaintMessage(&painter), nullptr);
    }
    mpRender->pushContext(context);
  }
  bool checked(const char* menu, const char* item) const {
    return mpView->getMenu()->findSubMenu(menu)->isItemChecked(item);
  }

  UITexture* mpView = new UITexture();
  std::vector<Texture*> mTextures;
};

// A zoom z above 0 multiplies the size by z + 1, and one below 0 divides it by -z: 256 at 15 gives
// 4096, at -16 gives 16. A step that would take a side above 4096, or shrink one below 16, is
// refused and the zoom stays. So 100x40 stops at -2, since 40 / 3 is 13. A 1x1 texture is shown at
// 16x16 but can still be zoomed in.
TEST_F(TextureView, TheWheelZoomsInWholeStepsBetweenTheSizeLimits) {
  struct sCase {
    unsigned int width, height;
    int steps;  // wheel events, up for positive
    int zoom;
    const char* size;
  };
  const sCase cases[] = {
      {1024, 1024, 3, 3, "4096x4096"}, {1024, 1024, 10, 3, "4096x4096"},
      {1024, 1024, -64, -64, "16x16"}, {1024, 1024, -100, -64, "16x16"},
      {16, 16, -1, -1, "16x16"},       {16, 16, -5, -1, "16x16"},
      {256, 256, -1, -1, "256x256"},   {256, 256, -2, -2, "128x128"},
      {256, 256, -16, -16, "16x16"},   {256, 256, -17, -16, "16x16"},
      {256, 256, 1, 1, "512x512"},     {256, 256, 15, 15, "4096x4096"},
      {256, 256, 16, 15, "4096x4096"}, {1024, 16, 3, 3, "4096x64"},
      {1024, 16, -2, -1, "1024x16"},   {16, 1024, 5, 3, "64x4096"},
      {100, 40, -2, -2, "50x20"},      {100, 40, -3, -2, "50x20"},
      {1, 1, -1, 0, "16x16"},          {1, 1, 4095, 4095, "4096x4096"},
  };
  for (const sCase& c : cases) {
    // Setting a texture puts the zoom back to 0, so one view can serve every row.
    mpView->setTexture(makeTexture(c.width, c.height));
    for (int i = 0; i < (c.steps < 0 ? -c.steps : c.steps); ++i) wheel(c.steps < 0 ? -1 : 1);
    const std::string what =
        std::to_string(c.width) + "x" + std::to_string(c.height) + " by " + std::to_string(c.steps);
    EXPECT_EQ(mpView->getZoom(), c.zoom) << what;
    EXPECT_EQ(size(), c.size) << what;
  }
}

// Both 0 and -1 show the full size, since dividing by 1 changes nothing. Stepping from -1 to 0
// therefore changes the zoom but not the size.
TEST_F(TextureView, ZoomingBackFromBelowZeroPassesMinusOne) {
  mpView->setTexture(makeTexture(256, 256));
  const int steps[] = {-1, -1, 1, 1, 1};
  const int zooms[] = {-1, -2, -1, 0, 1};
  const char* sizes[] = {"256x256", "128x128", "256x256", "256x256", "512x512"};
  for (int i = 0; i < 5; ++i) {
    wheel(steps[i]);
    EXPECT_EQ(mpView->getZoom(), zooms[i]) << i;
    EXPECT_EQ(size(), sizes[i]) << i;
  }
  // A wheel without y changes nothing.
  mpView->sendMessage(UIMouseWheelMessage(sPoint(3, 0)), nullptr);
  EXPECT_EQ(mpView->getZoom(), 1);
  EXPECT_EQ(size(), "512x512");
}

TEST_F(TextureView, ANewTextureResetsTheZoomAndTheSize) {
  mpView->setTexture(makeTexture(64, 32));
  wheel(1);
  EXPECT_EQ(size(), "128x64");
  mpView->setTexture(makeTexture(20, 30));
  EXPECT_EQ(mpView->getZoom(), 0);
  EXPECT_EQ(size(), "20x30");
  // Without a texture the view falls back to the minimum size.
  mpView->setTexture(nullptr);
  EXPECT_EQ(size(), "16x16");
  // Without a texture the wheel does nothing.
  wheel(1);
  EXPECT_EQ(mpView->getZoom(), 0);
  EXPECT_EQ(size(), "16x16");
}

// The view adds a reference to the texture it is given and drops the one to the texture it
// replaces.
TEST_F(TextureView, HoldsOneReferenceAndKeepsTheTextureSetAgain) {
  EXPECT_EQ(size(), "16x16");
  Texture* texture = makeTexture(8, 8);
  mpView->setTexture(texture);
  EXPECT_EQ(texture->getRef(), 2);
  // The test lets its own reference go: the view's is the last.
  mTextures.clear();
  texture->release();
  // The view now holds the last reference. If it released the old texture before it took the new
  // one, setting the same texture again would destroy it.
  mpView->setTexture(texture);
  ASSERT_EQ(texture->getRef(), 1);
  EXPECT_EQ(texture->getWidth(), 8u);
  Texture* other = makeTexture(4, 4);
  // This drops the last reference to the first texture, so its pointer must not be used after this
  // call.
  mpView->setTexture(other);
  EXPECT_EQ(other->getRef(), 2);
}

TEST_F(TextureView, TheContextMenuChecksTheModeChosen) {
  EXPECT_TRUE(checked("Filtering", "Linear"));
  EXPECT_TRUE(checked("ColorMode", "RGBA"));
  struct sCase {
    const char* menu;
    const char* item;
    unsigned int filtering, colorMode;
  };
  // The rows build on each other: each gives both modes after its choice, so a change in one menu
  // must leave the other mode alone. Choosing "Green", for example, keeps the point filter from
  // the first row.
  const sCase cases[] = {
      {"Filtering", "Point", 0, 0},  {"ColorMode", "Green", 0, 3}, {"ColorMode", "Red", 0, 2},
      {"Filtering", "Linear", 1, 2}, {"ColorMode", "Blue", 1, 4},  {"ColorMode", "RGB", 1, 1},
      {"ColorMode", "RGBA", 1, 0},
  };
  for (const sCase& c : cases) {
    UIMenu* menu = mpView->getMenu()->findSubMenu(c.menu);
    for (unsigned int i = 0; i < menu->getItemNum(); ++i)
      if (std::string(menu->getItem(i)->getName()) == c.item) menu->getItem(i)->occurEvent();
    EXPECT_EQ(mpView->getFilteringMode(), c.filtering) << c.item;
    EXPECT_EQ(mpView->getColorMode(), c.colorMode) << c.item;
    // The chosen item must be the only one checked in its menu, so the check mark of the previous
    // choice has to go.
    for (unsigned int i = 0; i < menu->getItemNum(); ++i)
      EXPECT_EQ(menu->getItem(i)->isChecked(), std::string(menu->getItem(i)->getName()) == c.item)
          << c.item << " " << menu->getItem(i)->getName();
  }
  // A mode without an item is kept and checks nothing new.
  mpView->setColorMode(7);
  EXPECT_EQ(mpView->getColorMode(), 7u);
  EXPECT_TRUE(checked("ColorMode", "RGBA"));
  mpView->setFilteringMode(2);
  EXPECT_TRUE(checked("Filtering", "Linear"));
}

TEST_F(TextureView, EachColourModeShowsItsChannelsTintedAndBlended) {
  // Half-transparent texels over the black the view fills first.
  mpView->setTexture(makeTexture(32, 32, sColor(200, 100, 60, 128)));
  // The tint halves green only: 100 * 128 / 255 is about 50, while red stays 200 and blue 60. In
  // RGBA mode the alpha of 128 halves this once more over black, to 100, 25 and 30. The other
  // modes don't blend, so their channels keep the tinted values.
  mpView->setColor(sColor(255, 128, 255, 255));
  struct sCase {
    unsigned int mode;
    unsigned int blend;
    int pixel[3];
  };
  const sCase cases[] = {
      {UITexture::eColorModeRGBA, 1, {100, 25, 30}}, {UITexture::eColorModeRGB, 0, {200, 50, 60}},
      {UITexture::eColorModeRed, 0, {200, 0, 0}},    {UITexture::eColorModeGreen, 0, {0, 50, 0}},
      {UITexture::eColorModeBlue, 0, {0, 0, 60}},
  };
  for (const sCase& c : cases) {
    mpView->setColorMode(c.mode);
    paintView();
    endFrame();
    const std::vector<const DrawCommand*> records = drawRecords();
    // The first record is the untextured black fill and the second the texture over it; a
    // different order would hide the texture.
    ASSERT_EQ(records.size(), 2u) << c.mode;
    EXPECT_EQ(records[0]->texture, nullptr) << c.mode;
    EXPECT_EQ(records[1]->texture, mpView->getTexture()) << c.mode;
    EXPECT_EQ(records[1]->flags & RenderSystem::kBlendModeMask, c.blend) << c.mode;
    // The recorded commands must be executed before the pixel is read. The point 10, 10 lies
    // inside the 32x32 view at the window's corner.
    mpRender->executeCommand();
    beginFrame();
    unsigned char rgba[4];
    pixelAt(10, 10, rgba);
    const std::string shown =
        std::to_string(rgba[0]) + "," + std::to_string(rgba[1]) + "," + std::to_string(rgba[2]);
    // Rounding of the blend and the modulation may differ by one.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rgba[i], c.pixel[i], 2) << c.mode << " " << shown;
  }
}

TEST_F(TextureView, TheWholeTextureStretchesOverTheZoomedViewInItsFilter) {
  mpView->setTexture(makeTexture(32, 16));
  // One step up doubles the 32x16 texture to a view of 64x32.
  wheel(1);
  mpView->setFilteringMode(UITexture::eFilteringModePoint);
  paintView();
  endFrame();
  const std::vector<const DrawCommand*> records = drawRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ((records[1]->flags >> RenderSystem::kFilteringShift) & 1u, 0u);
  // Positions are in pixels of the zoomed view, but the texture coordinates are in texels: the
  // last corner is at 64, 32 and reads 32, 16, so the whole texture is stretched.
  const auto* v = static_cast<const RenderSystem::sGLTexturedVertex*>(records[1]->vertices);
  // Left-top, right-top, left-bottom, right-bottom.
  EXPECT_EQ(v[0].x, 0.0f);
  EXPECT_EQ(v[3].x, 64.0f);
  EXPECT_EQ(v[3].y, 32.0f);
  EXPECT_EQ(v[0].s, 0);
  EXPECT_EQ(v[0].t, 0);
  EXPECT_EQ(v[3].s, 32);
  EXPECT_EQ(v[3].t, 16);
  // The first frame is finished before the second paint, so that record 1 is again the textured
  // one, now with the linear filter bit.
  mpRender->executeCommand();
  beginFrame();
  mpView->setFilteringMode(UITexture::eFilteringModeLinear);
  paintView();
  endFrame();
  EXPECT_EQ((drawRecords()[1]->flags >> RenderSystem::kFilteringShift) & 1u, 1u);
}

}  // namespace
