/*
 * Tests what the UI system draws and what it saves. Probes and menus note the draw key they are
 * painted with, the probes also the scissor and origin, while the pixel tests replay the recorded
 * frame and read the framebuffer. The fixture builds the engine systems, the UI last, and opens a
 * frame; a test then calls update and draw, or drawFrame, which also ends and replays the frame.
 * The settings tests add the UI system to the system manager, write its properties as XML, change
 * them and read the file back.
 */
#include "ui/uisystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/jobsystem.h"
#include "engine/memorymanager.h"
#include "engine/renderobject.h"
#include "engine/rendersystem.h"
#include "engine/resourceproperty.h"
#include "engine/systemmanager.h"
#include "engine/textureresource.h"
#include "engine/toolsystem.h"
#include "engine/viewsystem.h"
#include "object/propertylist.h"
#include "object/stream.h"
#include "object/xmlreader.h"
#include "object/xmlwriter.h"
#include "platform/gl.h"
#include "tests/support/resourcetesting.h"
#include "ui/uidesktop.h"
#include "ui/uimenu.h"
#include "ui/uipainter.h"
#include "ui/uiwindow.h"

namespace {

const std::string kCommittedImages = std::string(QUORVEL_SOURCE_DIR) + "/resources/intermediate/";

// Records what the painter holds when the element paints; optionally paints a fill and a text.
class PaintProbe : public UIBase {
 public:
  struct sSeen {
    std::string name;
    u32 key;
    sRect scissor;
    sPoint origin;
  };

  // A null seen turns recording off; otherwise the vector must live until the last paint, since
  // only its address is kept.
  PaintProbe(const char* name, std::vector<sSeen>* seen, unsigned int attribute = 0)
      : UIBase(attribute), mName(name), mpSeen(seen) {}

  void eventPaint(UIPainter* painter) override {
    DrawContext* context = painter->getContext();
    if (mpSeen)
      mpSeen->push_back(
          {mName, context->getKey(), context->getScissorRect(), painter->getOrigin()});
    if (mFill) {
      // Larger than the element: the draw region clips it.
      painter->drawRect(sRect(-50, -50, 200, 200), sColor::Red);
      painter->drawString(sPoint(2, 2), "HHHH", sColor::White);
    }
  }

  bool mFill = false;

 private:
  std::string mName;
  std::vector<sSeen>* mpSeen;
};

std::string rectText(sRect const& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// The engine systems the UI draws with, over a 320 x 240 window and a fresh resources folder
// holding the committed images.
class UIDrawTest : public ResourceFixture {
 protected:
  // SDL picks its video driver when video starts, so the variable is set before anything else.
  // Startup traces are captured to keep them out of the test output; googletest holds one stderr
  // capture at a time, so each is closed before the next begins. The frame begun at the end lets a
  // test paint without starting one.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ResourceFixture::SetUp();
    testing::internal::CaptureStderr();
    MemoryManager* memory = MemoryManager::getInstance();
    mpApplication->setTempAllocator(memory->createAllocator(16777216, "Temp"));
    mpJobs = JobSystem::create(65536, 3);
    mpRender = RenderSystem::create();
    mpViews = ViewSystem::create();
    mpTools = ToolSystem::create();
    mpUI = UISystem::create();
    testing::internal::GetCapturedStderr();
    for (const char* image : {"gradient.tga", "palette.bmp"})
      std::filesystem::copy_file(kCommittedImages + image, intermediatePath(image));
    beginFrame();
  }
  // Ends the frame only if drawFrame has not done so, and replays what was recorded while the
  // systems it was recorded with still exist. The systems then go in the reverse of their order of
  // creation.
  void TearDown() override {
    testing::internal::CaptureStderr();
    if (mInFrame) endFrame();
    mpRender->executeCommand();
    mpUI->destroy();
    mpTools->destroy();
    mpViews->destroy();
    // The resource system gives its resources up before the render system goes.
    mpSystem->destroy();
    mpRender->destroy();
    mpJobs->destroy();
    testing::internal::GetCapturedStderr();
    ResourceFixture::TearDown();
  }

  void beginFrame() {
    mpRender->preprocess();
    mpTools->preprocess();
    mInFrame = true;
  }
  void endFrame() {
    mpTools->postprocess();
    mpRender->postprocess();
    mInFrame = false;
  }
  // The UI's update and draw, then the frame replayed.
  void drawFrame() {
    mpUI->update();
    mpUI->draw();
    // The commands are replayed only after the frame is closed. No new frame is begun, so the
    // pixels can be read and the teardown finds none to end.
    endFrame();
    mpRender->executeCommand();
  }
  void pixelAt(int x, int y, unsigned char rgba[4]) const {
    // GL counts rows from the bottom, the UI from the top: row 0 of the 240 is GL row 239.
    glReadPixels(x, 239 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  }
  // The property is looked up in the list, so the caller owns the list and must keep it while
  // using the property.
  PropertyBase* wallpaperProperty(PropertyList& list) {
    list.clear();
    mpUI->makePropertyList(list);
    return list.find("Wallpaper", ePropertyResource);
  }
  // The desktop takes a reference of its own on the resource; null takes the wallpaper away.
  void setWallpaper(ResourceBase* resource) {
    PropertyList list;
    static_cast<ResourcePropertyIntermediate*>(wallpaperProperty(list))->set(resource, ~0u);
  }

  JobSystem* mpJobs = nullptr;
  RenderSystem* mpRender = nullptr;
  ViewSystem* mpViews = nullptr;
  ToolSystem* mpTools = nullptr;
  UISystem* mpUI = nullptr;
  bool mInFrame = false;
};

// ---------------------------------------------------------------------------------------------
// Draw jobs and the paint rule

TEST_F(UIDrawTest, DrawGivesEveryJobThreadAContextAndPaintsTheDesktopAtLevelZero) {
  std::vector<PaintProbe::sSeen> seen;
  PaintProbe* probe = new PaintProbe("probe", &seen);
  probe->setPosition(sPoint(10, 20));
  probe->setSize(sSize(30, 40));
  mpUI->getDesktop()->add(probe);
  mpUI->update();
  mpUI->draw();
  ASSERT_EQ(seen.size(), 1u);
  // The low bits of the key hold the level, here 0 for the desktop.
  EXPECT_EQ(seen[0].key, 0x50000000u);
  EXPECT_EQ(rectText(seen[0].scissor), "10,20,40,60");
  EXPECT_EQ(seen[0].origin.x, 10);
  EXPECT_EQ(seen[0].origin.y, 20);
  // Every thread had a context of its own; all went back to the pool.
  EXPECT_TRUE(mpUI->getDrawContexts().empty());
  std::vector<void*> contexts;
  for (unsigned int i = 0; i < mpJobs->getJobThreadNum(); ++i) {
    void* context = mpJobs->getThreadUniqueData(i);
    EXPECT_NE(context, nullptr) << i;
    for (void* other : contexts) EXPECT_NE(context, other) << i;
    contexts.push_back(context);
  }
  EXPECT_EQ(contexts.size(), 3u);
}

// Each records its own draw key: menus of one chain paint in separate jobs.
class KeyMenu : public UIMenu {
 public:
  void eventPaint(UIPainter* painter) override { mKey = painter->getContext()->getKey(); }
  u32 mKey = 0;
};

TEST_F(UIDrawTest, TheBarPaintsAtLevelOneAndThePopupsAboveTheFrontWindow) {
  KeyMenu* inner = new KeyMenu();
  inner->addItem("Leaf");
  KeyMenu* root = new KeyMenu();
  root->addItem("More", nullptr, inner);
  UIMainMenu* bar = new UIMainMenu();
  bar->addItem("File", root);
  UIWindow* back = new UIWindow(nullptr);
  UIWindow* front = new UIWindow(nullptr);
  front->setMainMenu(bar);
  mpUI->addWindow(back);
  mpUI->addWindow(front);
  // Preprocess makes the front window's bar the current one. The submenus are opened after that,
  // the outer before the inner.
  mpUI->preprocess();
  ASSERT_EQ(mpUI->getMainMenu(), bar);
  bar->openSubMenu(bar->getItem(0));
  root->openSubMenu(root->getItem(0));
  mpUI->update();
  mpUI->draw();
  // The bar has level 1, so the windows begin at 2 and stand 8 apart: 2 and 10. The first popup
  // follows at 10 + 8 = 18, hex 12, and its submenu one above it at hex 13.
  EXPECT_EQ(back->getPriority(), 2u);
  EXPECT_EQ(front->getPriority(), 10u);
  EXPECT_EQ(root->mKey, 0x50000012u);
  EXPECT_EQ(inner->mKey, 0x50000013u);
  // Without a bar the windows start at level 1.
  front->setMainMenu(nullptr);
  mpUI->update();
  mpUI->draw();
  EXPECT_EQ(back->getPriority(), 1u);
  EXPECT_EQ(front->getPriority(), 9u);
}

TEST_F(UIDrawTest, PaintSkipsInvisibleSubtreesAndEntersClippedOnesOnlyForAFloatingElement) {
  std::vector<PaintProbe::sSeen> seen;
  UIDesktop* desktop = mpUI->getDesktop();
  // Adds a 20 x 20 probe to the parent at a position relative to it. All probes share one vector,
  // so the names seen also give the paint order.
  auto make = [&](UIBase* parent, const char* name, int x, int y, unsigned int attribute = 0) {
    PaintProbe* probe = new PaintProbe(name, &seen, attribute);
    probe->setPosition(sPoint(x, y));
    probe->setSize(sSize(20, 20));
    parent->add(probe);
    return probe;
  };
  PaintProbe* shown = make(desktop, "shown", 0, 0);
  make(shown, "shownChild", 5, 5);
  PaintProbe* hidden = make(desktop, "hidden", 0, 0);
  make(hidden, "hiddenChild", 0, 0);
  make(hidden, "hiddenFloating", 0, 0, UIBase::eAttributeFloating);
  hidden->hide();
  // Outside the window: an empty draw region.
  PaintProbe* away = make(desktop, "away", 400, 0);
  make(away, "awayChild", 0, 0);
  PaintProbe* offside = make(desktop, "offside", 400, 100);
  make(offside, "offsideChild", 0, 0);
  // 400 - 390 puts it at x 10, back inside the window, though its parent is outside. The floating
  // child of the hidden parent above stays unpainted: hiding cuts off the whole subtree.
  make(offside, "offsideFloating", -390, 0, UIBase::eAttributeFloating);
  mpUI->update();
  mpUI->draw();
  std::vector<std::string> names;
  for (const PaintProbe::sSeen& s : seen) names.push_back(s.name);
  EXPECT_EQ(names, std::vector<std::string>({"shown", "shownChild", "offsideFloating"}));
  // A floating element paints one level higher and the level returns after it.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].key, 0x50000000u);
  EXPECT_EQ(seen[2].key, 0x50000001u);
  EXPECT_EQ(rectText(seen[2].scissor), "10,100,30,120");
}

// ---------------------------------------------------------------------------------------------
// Pixels

TEST_F(UIDrawTest, AFillAndATextOverItStayInsideTheElementsDrawRegion) {
  PaintProbe* probe = new PaintProbe("fill", nullptr);
  probe->mFill = true;
  probe->setPosition(sPoint(100, 100));
  probe->setSize(sSize(50, 30));
  mpUI->getDesktop()->add(probe);
  drawFrame();
  unsigned char rgba[4];
  pixelAt(120, 125, rgba);
  EXPECT_EQ(rgba[0], 255);
  EXPECT_EQ(rgba[1], 0);
  pixelAt(100, 100, rgba);
  EXPECT_EQ(rgba[0], 255) << "the region's corner";
  // One pixel beyond each side: the region is 100 to 149 by 100 to 129, while the unclipped fill
  // would reach from 50 to 299 across. White has full red too, so stray text would also fail here.
  for (const sPoint& outside :
       {sPoint(99, 110), sPoint(150, 110), sPoint(120, 99), sPoint(120, 130)}) {
    pixelAt(outside.x, outside.y, rgba);
    EXPECT_NE(rgba[0], 255) << outside.x << "," << outside.y;
  }
  // The text is white over the red inside its cells, and cut at the right edge.
  int white = 0;
  int whiteOutside = 0;
  for (int y = 102; y < 114; ++y) {
    for (int x = 102; x < 160; ++x) {
      pixelAt(x, y, rgba);
      // The conditional chooses which counter to raise: pixels from x 150 on are past the
      // element's right edge.
      if (rgba[0] == 255 && rgba[1] == 255 && rgba[2] == 255) (x < 150 ? white : whiteOutside)++;
    }
  }
  EXPECT_GT(white, 20);
  EXPECT_EQ(whiteOutside, 0);
}

TEST_F(UIDrawTest, TheWallpaperIsStretchedOverTheDesktopWithoutBlending) {
  TextureResource* texture = mpSystem->createResource<TextureResource>("gradient");
  ASSERT_NE(texture, nullptr);
  setWallpaper(texture);
  // The desktop took a reference of its own, so after this release one is left.
  texture->release();
  EXPECT_EQ(mpUI->getDesktop()->getWallpaper(), texture);
  EXPECT_EQ(texture->getRef(), 1);
  drawFrame();
  // The 64 x 32 gradient: red 4 x column, green 8 x row, blue 128, alpha falling by row.
  struct Case {
    int x;
    int y;
    int red;
    int green;
  };
  // Screen pixels map back by 64 / 320 and 32 / 240: (160, 120) is column 32, row 16, giving red
  // 128 and green 128; x 319 is column 63, giving 252. Blue near 128 in the last row as well shows
  // that the falling alpha is not applied.
  const Case kCases[] = {
      {0, 0, 0, 0}, {319, 0, 252, 0}, {0, 239, 0, 248}, {319, 239, 252, 248}, {160, 120, 128, 128}};
  for (const Case& c : kCases) {
    unsigned char rgba[4];
    pixelAt(c.x, c.y, rgba);
    EXPECT_NEAR(rgba[0], c.red, 8) << c.x << "," << c.y;
    EXPECT_NEAR(rgba[1], c.green, 8) << c.x << "," << c.y;
    EXPECT_NEAR(rgba[2], 128, 2) << c.x << "," << c.y;
  }
}

// ---------------------------------------------------------------------------------------------
// Settings

class UISettingsTest : public UIDrawTest {
 protected:
  void SetUp() override {
    UIDrawTest::SetUp();
    // Saving and loading run over the systems the manager knows, so the UI system must be added
    // first.
    SystemManager::getInstance()->addSystem(mpUI);
    mSettings = intermediatePath("test.xml");
  }
  // Written as the program writes its settings: one tag per system under the root.
  std::string save() {
    {
      // The inner scope ends the stream before the file is read back.
      TextFileStream stream(mSettings.c_str(), FileStream::eModeWrite);
      XmlWriter writer("Quorvel");
      SystemManager::getInstance()->serialize(&writer, true, 0);
      writer.write(&stream);
    }
    return TestFolder::readFile(mSettings);
  }
  // Returns what was traced while reading. The root name has to match the one save writes.
  std::string load() {
    testing::internal::CaptureStderr();
    {
      TextFileStream stream(mSettings.c_str(), FileStream::eModeRead);
      XmlReader reader;
      reader.parse(&stream);
      reader.read(SystemManager::getInstance(), "Quorvel");
    }
    return testing::internal::GetCapturedStderr();
  }
  std::string mSettings;
};

TEST_F(UISettingsTest, ChangedColoursAndTheWallpaperComeBackFromTheFile) {
  TextureResource* texture = mpSystem->createResource<TextureResource>("gradient");
  ASSERT_NE(texture, nullptr);
  setWallpaper(texture);
  mpUI->WindowColor = sColor{1, 2, 3, 4};
  mpUI->MenuSelectFontColor = sColor{5, 6, 7, 8};
  mpUI->MenuColor = sColor{9, 9, 9, 9};  // not saved
  const std::string text = save();
  EXPECT_NE(text.find("<UISystem "), std::string::npos) << text;
  EXPECT_NE(text.find("Wallpaper"), std::string::npos) << text;
  EXPECT_EQ(text.find("MenuColor"), std::string::npos) << text;
  // FontColor is also the end of MenuSelectFontColor, so this holds only if a separate FontColor
  // comes earlier in the file.
  EXPECT_LT(text.find("FontColor"), text.find("MenuSelectFontColor"));
  EXPECT_LT(text.find("MenuSelectFontColor"), text.find("Wallpaper"));

  // Set away from the saved values, so that what is found after load came from the file. MenuColor
  // is not reset: it must keep 9, 9, 9, 9, as the file holds nothing for it.
  mpUI->WindowColor = UISystem::mDefaultWindowColor;
  mpUI->MenuSelectFontColor = UISystem::mDefaultMenuSelectFontColor;
  setWallpaper(nullptr);
  load();
  EXPECT_EQ(static_cast<unsigned int>(mpUI->WindowColor),
            static_cast<unsigned int>(sColor{1, 2, 3, 4}));
  EXPECT_EQ(static_cast<unsigned int>(mpUI->MenuSelectFontColor),
            static_cast<unsigned int>(sColor{5, 6, 7, 8}));
  EXPECT_EQ(static_cast<unsigned int>(mpUI->MenuColor),
            static_cast<unsigned int>(sColor{9, 9, 9, 9}));
  // The registered resource is shared: the desktop holds one more reference on it.
  EXPECT_EQ(mpUI->getDesktop()->getWallpaper(), texture);
  EXPECT_EQ(texture->getRef(), 2);
  texture->release();
}

TEST_F(UISettingsTest, AWallpaperThatCannotBeLoadedOrAColourOfAnotherTypeIsSkipped) {
  TextureResource* texture = mpSystem->createResource<TextureResource>("gradient");
  setWallpaper(texture);
  texture->release();
  mpUI->FontColor = sColor{1, 1, 1, 1};
  const std::string saved = save();
  struct Case {
    std::string from;
    std::string to;
    const char* what;
  };
  const Case kCases[] = {
      {"path=\"gradient\"", "path=\"../../outside\"", "outside the content tree"},
      {"path=\"gradient\"", "path=\"missing\"", "no such file"},
  };
  for (const Case& c : kCases) {
    std::string text = saved;
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << saved;
    text.replace(at, c.from.size(), c.to);
    TestFolder::writeFile(mSettings, text);
    // Cleared first, or the old wallpaper would hide a load that failed.
    setWallpaper(nullptr);
    const std::string traces = load();
    EXPECT_EQ(mpUI->getDesktop()->getWallpaper(), nullptr) << c.what;
    EXPECT_NE(traces.find("not found"), std::string::npos) << c.what << traces;
  }
  // A colour stored as another type keeps the colour; the rest still reads.
  std::string text = saved;
  const std::string colour = "<FontColor type=\"color\"";
  text.replace(text.find(colour), colour.size(), "<FontColor type=\"s32\"");
  TestFolder::writeFile(mSettings, text);
  // Red differs from the saved 1, 1, 1, 1, so its staying shows that the stored value was skipped;
  // the wallpaper, later in the file, is still read.
  mpUI->FontColor = sColor::Red;
  setWallpaper(nullptr);
  const std::string traces = load();
  EXPECT_EQ(static_cast<unsigned int>(mpUI->FontColor), static_cast<unsigned int>(sColor::Red));
  EXPECT_NE(mpUI->getDesktop()->getWallpaper(), nullptr);
  EXPECT_NE(traces.find("FontColor type missmatch.\n"), std::string::npos) << traces;
}

}  // namespace
