// Editors of the inspector lists that classes below the editors make through the seams, driven
// by injected mouse events and keys: each writes the live value of its system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/uicolorcontrol.h"
#include "editors/uiresourcecontrol.h"
#include "editors/uitextcontrol.h"
#include "engine/jobsystem.h"
#include "engine/resourceproperty.h"
#include "engine/textureresource.h"
#include "foundation/list.h"
#include "object/propertylist.h"
#include "tests/ui/uiinputtesting.h"
#include "ui/uidesktop.h"
#include "ui/uiwindow.h"

namespace {

// HID usages.
const long kUsageReturn = 0x28;
const long kUsageUp = 0x52;
const long kUsageDown = 0x51;

// Usages run from 0x1E for '1' to 0x26 for '9', and '0' comes after '9' at 0x27, so it can't
// follow from the subtraction. The argument must be a decimal digit.
long digitUsage(char digit) { return digit == '0' ? 0x27 : 0x1E + (digit - '1'); }

class InspectorEditorsTest : public testing_ui::UIInputFixture {
 protected:
  // The first widget of the object's list in a window; the others are deleted.
  template <class T>
  T* showFirst(ObjectBase* object) {
    List<UIBase> widgets;
    object->makeUIList(widgets);
    EXPECT_FALSE(widgets.empty());
    if (widgets.empty()) return nullptr;
    LinkIterator<UIBase> it = widgets.begin();
    T* first = dynamic_cast<T*>(*it);
    // Deletion starts at the second widget, since the first goes into the window below.
    for (++it; it != widgets.end(); ++it) delete *it;
    EXPECT_NE(first, nullptr);
    showInWindow(first, sPoint(10, 10));
    return first;
  }
  // A press on the field focuses it; the keys follow one per frame.
  void clickAndType(UIBase* field, const std::vector<long>& usages) {
    const sPoint at = field->getAbsPosition();
    click(at.x + 4, at.y + 4);
    for (long usage : usages) {
      holdKeys({usage});
      frame();
      // The key is let go for a frame of its own, so the same usage twice in a row, as in 99,
      // arrives as two presses.
      holdKeys({});
      frame();
    }
  }
};

TEST_F(InspectorEditorsTest, TheThreadCountIsTypedAndSteppedWithinOneToSixteen) {
  UIParameterControl* editor = showFirst<UIParameterControl>(mpJobs);
  ASSERT_NE(editor, nullptr);
  EXPECT_STREQ(editor->getProperty()->getName(), "JobThreadNum");
  UITextControl* field = editor->getField();
  struct sCase {
    const char* typed;
    unsigned int threads;
  };
  // Typed counts out of range are clamped by the job system.
  const sCase cases[] = {{"3", 3}, {"20", 16}, {"0", 1}, {"12", 12}};
  // One field serves all cases, so typing must replace the text it shows. After "20" the count is
  // 16; were "0" appended, the field would read 160 and give 16 again instead of 1.
  for (const sCase& c : cases) {
    std::vector<long> keys;
    for (const char* d = c.typed; *d; ++d) keys.push_back(digitUsage(*d));
    keys.push_back(kUsageReturn);
    clickAndType(field, keys);
    EXPECT_EQ(mpJobs->getJobThreadNum(), c.threads) << c.typed;
  }
  // The count is set behind the editor's back, then stepped without Return: 15 goes to 16, and the
  // two further steps must not pass it.
  mpJobs->setJobThreadNum(15);
  clickAndType(field, {kUsageUp, kUsageUp, kUsageUp});
  EXPECT_EQ(mpJobs->getJobThreadNum(), 16u);
  mpJobs->setJobThreadNum(2);
  clickAndType(field, {kUsageDown, kUsageDown});
  EXPECT_EQ(mpJobs->getJobThreadNum(), 1u);
  clickAndType(field, {kUsageReturn});
  mpJobs->setJobThreadNum(1);
}

TEST_F(InspectorEditorsTest, AThemeColourEditorWritesTheUISystemsColour) {
  const sColor saved = mpUI->FontColor;
  // The four channels differ, so a write to the wrong one would show in the checks below.
  mpUI->FontColor = sColor(10, 20, 30, 40);
  UIColorControl* editor = showFirst<UIColorControl>(mpUI);
  ASSERT_NE(editor, nullptr);
  EXPECT_STREQ(editor->getProperty()->getName(), "FontColor");
  // Field 1 is green, the fields being in the order red, green, blue, alpha.
  clickAndType(editor->getField(1), {digitUsage('9'), digitUsage('9'), kUsageReturn});
  EXPECT_EQ(mpUI->FontColor.red, 10);
  EXPECT_EQ(mpUI->FontColor.green, 99);
  EXPECT_EQ(mpUI->FontColor.blue, 30);
  EXPECT_EQ(mpUI->FontColor.alpha, 40);
  mpUI->FontColor = saved;
}

TEST_F(InspectorEditorsTest, EmptyingTheWallpaperFieldReleasesTheDesktopsWallpaper) {
  TextureResource* wallpaper = new TextureResource;
  {
    // The property list is gone at the end of this block, before the references are counted.
    PropertyList published;
    mpUI->getDesktop()->makePropertyList(published);
    static_cast<ResourcePropertyIntermediate*>(published.find("Wallpaper", ePropertyResource))
        ->set(wallpaper, ~0u);
  }
  ASSERT_EQ(mpUI->getDesktop()->getWallpaper(), wallpaper);
  // One reference is the test's own from new, the other the desktop's. Emptying the field gives
  // back the desktop's, and the release at the end drops the last.
  EXPECT_EQ(wallpaper->getRef(), 2);
  List<UIBase> widgets;
  mpUI->makeUIList(widgets);
  // The wallpaper's editor is the last of the 17, at index 16. A property added to the UI system's
  // list shifts both numbers.
  ASSERT_EQ(widgets.size(), 17u);
  UITextureResourceControl* field = dynamic_cast<UITextureResourceControl*>(widgets[16]);
  ASSERT_NE(field, nullptr);
  field->setEmpty();
  EXPECT_EQ(mpUI->getDesktop()->getWallpaper(), nullptr);
  EXPECT_EQ(wallpaper->getRef(), 1);
  // These widgets were never put in a window, so the test deletes them itself.
  for (LinkIterator<UIBase> it = widgets.begin(); it != widgets.end(); ++it) delete *it;
  wallpaper->release();
}

}  // namespace
