// The view dialog, opened from the view system's list of game views and driven by injected
// mouse events: its frame, its editors bound to the chosen view, and closing it.
#include "editors/uiviewdialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/uicontrol.h"
#include "foundation/list.h"
#include "tests/support/editortesting.h"
#include "tests/ui/uiinputtesting.h"
#include "ui/uibutton.h"
#include "ui/uiform.h"
#include "ui/uilist.h"
#include "ui/uiwindow.h"

namespace {

using testing_ui::rectText;

class ViewDialogTest : public testing_ui::UIInputFixture {
 protected:
  void SetUp() override {
    UIInputFixture::SetUp();
    testing::internal::CaptureStderr();
    mpViews = ViewSystem::create();
    testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    testing::internal::CaptureStderr();
    // The dialogs call back into the view system: they go first.
    mpUI->destroy();
    mpViews->destroy();
    testing::internal::GetCapturedStderr();
    UIInputFixture::TearDown();
  }

  // The view list in a window at (100, 100); a double click on the row opens its dialog, which
  // the next frame adds in front of every window.
  ViewSystem::UIViewDialog* openFromList(unsigned int row) {
    List<UIBase> widgets;
    mpViews->makeUIList(widgets);
    EXPECT_EQ(widgets.size(), 1u);
    UIList* list = dynamic_cast<UIList*>(widgets[0]);
    EXPECT_NE(list, nullptr);
    if (!list) return nullptr;
    showInWindow(list);
    // Rows of 16 pixels below a 17-pixel header.
    const sPoint at = list->getAbsPosition() + sPoint(10, 17 + 16 * static_cast<int>(row) + 8);
    click(at.x, at.y);
    advanceMs(100);
    click(at.x, at.y);
    frame();
    return dynamic_cast<ViewSystem::UIViewDialog*>(mpUI->getActiveWindow());
  }

  void clickOn(UIBase* element, sPoint offset) {
    const sPoint at = element->getAbsPosition() + offset;
    click(at.x, at.y);
  }

  ViewSystem* mpViews = nullptr;
};

TEST_F(ViewDialogTest, DecidingARowOpensTheModalDialogOfThatView) {
  ViewSystem::UIViewDialog* dialog = openFromList(2);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->getView(), 3u);
  EXPECT_STREQ(dialog->getTitle().c_str(), "GAME2");
  EXPECT_TRUE(dialog->isModalWindow());
  EXPECT_EQ(dialog->getWindowAttribute(), 11u);
  EXPECT_NE(dialog->getCloseButton(), nullptr);
  EXPECT_EQ(dialog->getMinimizeButton(), nullptr);
  EXPECT_EQ(dialog->getMaximizeButton(), nullptr);
  EXPECT_EQ(dialog->getCancelButton(), nullptr);
  EXPECT_EQ(dialog->getSize().width, 168u);
  EXPECT_EQ(dialog->getSize().height, 176u);
  EXPECT_EQ(rectText(dialog->getOkButton()->getRelRegion()), "96,138,144,154");
  EXPECT_EQ(mpUI->getModalList().size(), 1u);
}

TEST_F(ViewDialogTest, OkClosesTheDialogAndChangesNoView) {
  ViewSystem::UIViewDialog* dialog = openFromList(0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->getView(), 1u);
  const unsigned int windows = mpUI->getWindowList().size();
  clickOn(dialog->getOkButton(), sPoint(4, 4));
  frame();
  EXPECT_EQ(mpUI->getWindowList().size(), windows - 1);
  EXPECT_TRUE(mpUI->getModalList().empty());
  EXPECT_TRUE(mpViews->getEnable(1));
  EXPECT_FALSE(mpViews->getGrid(1));
}

TEST_F(ViewDialogTest, TheEditorsActOnTheViewAtOnce) {
  if (!testing_editors::linked("UIFlagControl") || !testing_editors::linked("UIRectControl"))
    GTEST_SKIP() << "the flag and rectangle editors are not linked";
  ViewSystem::UIViewDialog* dialog = openFromList(1);
  ASSERT_NE(dialog, nullptr);
  std::vector<UIControl*> editors;
  UIForm::UIClientHolder* holder = dialog->getClientHolder();
  for (LinkIterator<UIBase> it = holder->getChildrenBegin(); it != holder->getChildrenEnd(); ++it)
    if (UIControl* editor = dynamic_cast<UIControl*>(*it)) editors.push_back(editor);
  ASSERT_EQ(editors.size(), 4u);
  const char* const names[] = {"Enable", "Grid", "Viewport", "Projection"};
  const char* const classes[] = {"UIFlagControl", "UIFlagControl", "UIRectControl",
                                 "UIRectControl"};
  for (unsigned int i = 0; i < 4; ++i) {
    EXPECT_STREQ(editors[i]->getProperty()->getName(), names[i]);
    EXPECT_EQ(testing_editors::className(editors[i]), classes[i]);
    EXPECT_TRUE(editors[i]->isEnabled());
  }
  // Each placed after the regions of those before it.
  const sRect enable = editors[0]->getRelRegion();
  const sRect grid = editors[1]->getRelRegion();
  const sRect viewport = editors[2]->getRelRegion();
  EXPECT_EQ(enable.left, 0);
  EXPECT_EQ(enable.top, 0);
  EXPECT_EQ(grid.left, enable.right);
  EXPECT_EQ(grid.top, 0);
  EXPECT_EQ(viewport.left, 0);
  EXPECT_EQ(viewport.top, grid.bottom);
  EXPECT_EQ(editors[3]->getRelRegion().left, viewport.right);
  EXPECT_EQ(editors[3]->getRelRegion().top, grid.bottom);

  // View 2 starts disabled and without a grid: each click on a box turns it on.
  EXPECT_FALSE(mpViews->getEnable(2));
  clickOn(editors[0], sPoint(4, 8));
  EXPECT_TRUE(mpViews->getEnable(2));
  clickOn(editors[1], sPoint(4, 8));
  EXPECT_TRUE(mpViews->getGrid(2));
  // Past the double-click time, the next click is a click again.
  advanceMs(1000);
  clickOn(editors[1], sPoint(4, 8));
  EXPECT_FALSE(mpViews->getGrid(2));
  // The other views keep theirs.
  EXPECT_TRUE(mpViews->getEnable(1));
  EXPECT_FALSE(mpViews->getGrid(1));
}

}  // namespace
