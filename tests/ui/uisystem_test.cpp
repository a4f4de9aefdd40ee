/*
 * Checks the UI system through its public calls: creation and end, desktop layout, theme colours,
 * published settings, focus and capture, update order and the drawer slot. Each test starts from
 * the application and UI system that the fixture builds, reached through mpUI. A test may destroy
 * that system itself, because the fixture's teardown asks for the current instance instead of
 * relying on mpUI. Calls expected to trace to stderr run between a capture and its matching read,
 * and GoogleTest allows only one such capture at a time, so every capture is read before the next
 * starts.
 */
#include "ui/uisystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/hidsystem.h"
#include "engine/keyboardsystem.h"
#include "engine/mousesystem.h"
#include "engine/resourceproperty.h"
#include "engine/textureresource.h"
#include "engine/upcalls.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "tests/support/systemtesting.h"
#include "tests/ui/uitesting.h"
#include "ui/uidesktop.h"

namespace {

using testing_ui::rectText;

class UISystemTest : public testing_ui::UIFixture {};

// Channels print as decimal numbers, red first and alpha last, so sColor{1, 2, 3, 4} gives
// "1,2,3,4" and a failed comparison shows readable values.
std::string colorText(sColor c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) +
         "," + std::to_string(c.alpha);
}

TEST_F(UISystemTest, CreateMakesOneInstanceRegisteredAsASingletonSystem) {
  // The fixture captured this around its create() call, so the match also proves that creation
  // writes this one line and nothing else.
  EXPECT_EQ(mStartTrace, "UISystem : start.\n");
  EXPECT_EQ(UISystem::getInstance(), mpUI);
  // A second create() must hand back the living instance, not build another.
  EXPECT_EQ(UISystem::create(), mpUI);
  const TypeInfo* type = UISystem::getStaticTypeInfo();
  EXPECT_STREQ(type->getName(), "UISystem");
  EXPECT_STREQ(type->getBase()->getName(), "System");
  EXPECT_EQ(type->getAttribute(), 2u);
  EXPECT_EQ(mpUI->getTypeInfo(), type);
  EXPECT_TRUE(mpUI->isPreprocessEnable());
  EXPECT_TRUE(mpUI->isUpdateEnable());
  EXPECT_TRUE(mpUI->isPostprocessEnable());
  EXPECT_EQ(mpUI->getFocus(), nullptr);
  EXPECT_EQ(mpUI->getCapture(), nullptr);
  EXPECT_TRUE(mpUI->getDrawContexts().empty());
}

TEST_F(UISystemTest, DestroyTracesTheEndAndClearsTheInstance) {
  // The capture has to start before destroy(), since only text written between the two capture
  // calls is returned.
  testing::internal::CaptureStderr();
  // mpUI still holds the old address after this, so the rest of the test goes through the static
  // getInstance() only.
  mpUI->destroy();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "UISystem : end.\n");
  EXPECT_EQ(UISystem::getInstance(), nullptr);
}

TEST_F(UISystemTest, TheDesktopCoversTheWindowAtTheStartAndHasNoWallpaperOrMenuBar) {
  UIDesktop* desktop = mpUI->getDesktop();
  // ASSERT leaves the test here on null, where EXPECT would go on to dereference the pointer
  // below.
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(rectText(desktop->getRelRegion()), "0,0,1024,768");
  EXPECT_EQ(desktop->getAttribute(), 0u);
  EXPECT_EQ(desktop->getParent(), nullptr);
  EXPECT_EQ(desktop->getWallpaper(), nullptr);
  EXPECT_EQ(desktop->getMainMenu(), nullptr);
  EXPECT_EQ(rectText(mpUI->getUIViewRect()), "0,0,1024,768");
}

TEST_F(UISystemTest, TheUpdateLaysTheDesktopOutOverTheWindow) {
  UIBase* child = new UIBase(0);
  child->setPosition(sPoint(1000, 700));
  child->setSize(sSize(100, 100));
  mpUI->getDesktop()->add(child);
  mpUI->update();
  EXPECT_EQ(rectText(mpUI->getDesktop()->getDrawRegion()), "0,0,1024,768");
  // Position plus size would reach (1100, 800). The draw region is cut at the desktop's edges, so
  // right becomes 1024 and bottom 768, while left and top stay.
  EXPECT_EQ(rectText(child->getDrawRegion()), "1000,700,1024,768");
}

TEST_F(UISystemTest, TheThemeStartsFromTheDefaults) {
  struct Case {
    // A pointer to member, so one table can name a field without an object; the loop applies it to
    // mpUI.
    sColor UISystem::*color;
    sColor* fallback;
    const char* value;
  };
  const Case kCases[] = {
      {&UISystem::FontColor, &UISystem::mDefaultFontColor, "255,255,255,255"},
      {&UISystem::ClientFontColor, &UISystem::mDefaultClientFontColor, "0,0,0,255"},
      {&UISystem::ClientSelectFontColor, &UISystem::mDefaultClientSelectFontColor,
       "255,255,255,255"},
      {&UISystem::DisableFontColor, &UISystem::mDefaultDisableFontColor, "105,105,105,255"},
      {&UISystem::WindowColor, &UISystem::mDefaultWindowColor, "0,0,255,255"},
      {&UISystem::HighLightColor, &UISystem::mDefaultHighLightColor, "192,192,255,255"},
      {&UISystem::DarkLightColor, &UISystem::mDefaultDarkLightColor, "0,0,128,255"},
      {&UISystem::ClientRegionColor, &UISystem::mDefaultClientRegionColor, "255,255,255,255"},
      {&UISystem::ClientRegionSelectColor, &UISystem::mDefaultClientRegionSelectColor,
       "32,32,255,255"},
      {&UISystem::ActiveTitleBarColor, &UISystem::mDefaultActiveTitleBarColor, "0,0,128,255"},
      {&UISystem::DeactiveTitleBarColor, &UISystem::mDefaultDeactiveTitleBarColor, "0,0,64,255"},
      {&UISystem::ActiveTitleFontColor, &UISystem::mDefaultActiveTitleFontColor, "255,255,255,255"},
      {&UISystem::DeactiveTitleFontColor, &UISystem::mDefaultDeactiveTitleFontColor,
       "128,128,128,255"},
      {&UISystem::ScrollBarBaseColor, &UISystem::mDefaultScrollBarBaseColor, "128,128,255,255"},
      {&UISystem::MenuColor, &UISystem::mDefaultMenuColor, "224,224,224,255"},
      {&UISystem::MenuSelectColor, &UISystem::mDefaultMenuSelectColor, "32,32,255,255"},
      {&UISystem::MenuFontColor, &UISystem::mDefaultMenuFontColor, "0,0,0,255"},
      {&UISystem::MenuDisableFontColor, &UISystem::mDefaultMenuDisableFontColor, "105,105,105,255"},
      {&UISystem::MenuSelectFontColor, &UISystem::mDefaultMenuSelectFontColor, "255,255,255,255"},
  };
  // The live member and the static default are each compared with the literal. Comparing them only
  // with each other would miss a wrong default that was copied faithfully.
  for (const Case& c : kCases) {
    EXPECT_EQ(colorText(mpUI->*c.color), c.value);
    EXPECT_EQ(colorText(*c.fallback), c.value);
  }
}

TEST_F(UISystemTest, SettingsPublishSixteenColoursInOrderThenTheWallpaper) {
  PropertyList list;
  mpUI->makePropertyList(list);
  // Sixteen of the nineteen theme colours in the defaults test appear here. ClientSelectFontColor,
  // ClientRegionSelectColor and MenuColor are not published, so adding or dropping a property
  // means changing this list.
  const std::vector<std::string> expected = {"FontColor",
                                             "ClientFontColor",
                                             "DisableFontColor",
                                             "WindowColor",
                                             "HighLightColor",
                                             "DarkLightColor",
                                             "ClientRegionColor",
                                             "ActiveTitleBarColor",
                                             "DeactiveTitleBarColor",
                                             "ActiveTitleFontColor",
                                             "DeactiveTitleFontColor",
                                             "ScrollBarBaseColor",
                                             "MenuSelectColor",
                                             "MenuFontColor",
                                             "MenuDisableFontColor",
                                             "MenuSelectFontColor",
                                             "Wallpaper"};
  std::vector<std::string> names;
  for (LinkIterator<PropertyBase> it = list.begin(); it != list.end(); ++it)
    names.push_back((*it)->getName());
  // Comparing whole vectors checks the names, their order and their number at once.
  EXPECT_EQ(names, expected);
  // The colours are the members themselves.
  PropertyBase* window = list.find("WindowColor", ePropertyColor);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->getCount(), 0u);
  // Writing through the property must change the UISystem field itself. A property that held its
  // own copy would leave WindowColor at its default of 0,0,255,255.
  window->setByType<sColor>(sColor{1, 2, 3, 4}, ~0u);
  EXPECT_EQ(colorText(mpUI->WindowColor), "1,2,3,4");
  PropertyBase* wallpaper = list.find("Wallpaper", ePropertyResource);
  ASSERT_NE(wallpaper, nullptr);
  // static_cast checks nothing at run time; the cast relies on find() having been asked for
  // ePropertyResource.
  EXPECT_EQ(static_cast<ResourcePropertyIntermediate*>(wallpaper)->getTypeInfo(),
            TextureResource::getStaticTypeInfo());
  EXPECT_EQ(static_cast<ResourcePropertyIntermediate*>(wallpaper)->get(~0u), nullptr);
}

TEST_F(UISystemTest, ForgettingAnElementClearsOnlyWhatItWas) {
  UIBase a(0);
  UIBase b(0);
  // Focus and capture go to different elements first, so that forgetting b must clear the capture
  // and leave the focus on a.
  mpUI->setFocus(&a);
  mpUI->setCapture(&b);
  mpUI->notifyInvalidate(&b);
  EXPECT_EQ(mpUI->getFocus(), &a);
  EXPECT_EQ(mpUI->getCapture(), nullptr);
  // Now a holds both roles, and a single notification has to clear both. This also leaves the
  // system with no pointer to the two stack elements when they go out of scope.
  mpUI->setCapture(&a);
  mpUI->notifyInvalidate(&a);
  EXPECT_EQ(mpUI->getFocus(), nullptr);
  EXPECT_EQ(mpUI->getCapture(), nullptr);
}

TEST_F(UISystemTest, TheUpdateFollowsTheMouseAndThenTheKeyboard) {
  // The scripted HID and its keyboard are put in place before HIDSystem::create(), so the system
  // starts with them.
  testing_systems::useScriptedHID();
  testing_systems::addKeyboard();
  testing::internal::CaptureStderr();
  HIDSystem* hid = HIDSystem::create();
  mpUI->setup();
  testing::internal::GetCapturedStderr();
  const List<System>& after = mpUI->getUpdateDependency();
  // ASSERT guards the two dereferences below, which need both entries to exist.
  ASSERT_EQ(after.size(), 2u);
  // The order matters as well as the membership: mouse first, keyboard second.
  EXPECT_EQ(*after.begin(), MouseSystem::getInstance());
  EXPECT_EQ(*(after.begin() + 1), KeyboardSystem::getInstance());
  EXPECT_TRUE(mpUI->getPreprocessDependency().empty());
  EXPECT_TRUE(mpUI->getDestroyDependency().empty());
  testing::internal::CaptureStderr();
  // The fixture's teardown destroys only the UI system, so the input systems made here must go
  // now. Keyboard and mouse go before the HID system, and the real HID is restored last.
  KeyboardSystem::getInstance()->destroy();
  MouseSystem::getInstance()->destroy();
  hid->destroy();
  testing::internal::GetCapturedStderr();
  testing_systems::restoreHID();
}

// Counts the game-view drawings the views ask for.
class CountingUISystem : public UISystem {
 public:
  // Does not call the base version and never dereferences the context, which is what lets the test
  // below pass a pointer to something else. The using-declaration keeps this override from hiding
  // other draw overloads.
  void draw(DrawContext* context) override {
    ++mDrawn;
    mpLast = context;
  }
  using UISystem::draw;
  int mDrawn = 0;
  DrawContext* mpLast = nullptr;
};

TEST_F(UISystemTest, TheGameViewsReachTheUIThroughTheirDrawerSlotWhileItLives) {
  // The fixture's system has to end first, because there is one instance at a time and the
  // counting one takes its place.
  mpUI->destroy();
  testing::internal::CaptureStderr();
  CountingUISystem* ui = new CountingUISystem();
  // Any distinct non-null address would do; it is only compared with mpLast to show that the slot
  // hands on the same pointer.
  DrawContext* context = reinterpret_cast<DrawContext*>(ui);  // only passed through
  // No setup() has run, so constructing the system must be enough to connect it to the slot.
  ViewDrawers::draw(ViewDrawers::eSlotGameViewControls, context);
  EXPECT_EQ(ui->mDrawn, 1);
  EXPECT_EQ(ui->mpLast, context);
  // From here ui is not read again. The final draw has no expectation of its own: it passes by
  // returning without reaching the destroyed system.
  ui->destroy();
  testing::internal::GetCapturedStderr();
  // Gone: the slot draws nothing.
  ViewDrawers::draw(ViewDrawers::eSlotGameViewControls, context);
}

}  // namespace
