/*
 * Checks which buttons a dialog makes, where a message dialog places them, and which value its
 * opener reads when it closes. Dialogs that only need inspecting are built on the stack, while
 * those that are to be closed are added to the UI system and run through a frame. A closing input
 * calls the opener at once, but the window leaves the window list in a later frame. Tests
 * therefore check the recorded calls first and the list after frame().
 */
#include "ui/uidialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/uiinputtesting.h"
#include "ui/uisystem.h"

namespace {

using namespace testing_ui;

// The opener: records every close callback with the return value it read.
class Opener {
 public:
  // The value is read during the callback because the dialog does not outlast its removal from the
  // window list.
  void closed(UIDialog* dialog) { mCalls.push_back(dialog->getReturnValue()); }
  std::vector<unsigned int> mCalls;
};

const char kForty[] = "0123456789012345678901234567890123456789";

// A derived dialog that completes its result before it closes with Ok.
class CheckingDialog : public UIDialog {
 public:
  CheckingDialog(Opener* opener, bool* okSeen)
      : UIDialog(1, true, false, false, "Check", 1, opener, &Opener::closed, nullptr),
        mpOkSeen(okSeen) {}
  void eventOk() override {
    *mpOkSeen = getOkButton() != nullptr;
    // The base call comes last because it closes the dialog and calls the opener; a result
    // completed after it would come too late for the opener.
    UIDialog::eventOk();
  }

 private:
  bool* mpOkSeen;
};

class UIDialogTest : public UIInputFixture {
 protected:
  UIMessageDialog* open(unsigned int buttonSet, const char* text = kForty) {
    UIMessageDialog* dialog =
        new UIMessageDialog("Causion", text, buttonSet, &mOpener, &Opener::closed);
    // The window goes to the UI system here and is not deleted by the tests. The returned pointer
    // may be used until the frame that removes the closed dialog.
    mpUI->addWindow(dialog);
    frame();
    return dialog;
  }
  // A click on the centre of a child of the open dialog.
  void clickOn(UIBase* element) {
    const sRect r = element->getAbsRegion();
    click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // The message goes straight to the dialog, past the keyboard state and the focus, so its effect
  // can be checked without running a frame.
  void key(unsigned int keyCode, unsigned int combinationKey, UIDialog* dialog) {
    dialog->sendMessage(UIKeyDownMessage(keyCode, combinationKey), nullptr);
  }

  Opener mOpener;
};

TEST_F(UIDialogTest, ButtonSetsMakeTheirButtonsWithCaptions) {
  struct Case {
    unsigned int set;
    const char* ok;
    const char* cancel;
    const char* yes;
    const char* no;
  };
  const Case cases[] = {
      {0, "Ok", nullptr, nullptr, nullptr},
      {1, "Ok", "Cancel", nullptr, nullptr},
      {2, nullptr, "Cancel", "Yes", "No"},
      {3, nullptr, nullptr, nullptr, nullptr},
  };
  // A missing button becomes "-", so that it can be compared as text and no string is built from a
  // null pointer.
  auto caption = [](UIButton* button) { return std::string(button ? button->getCaption() : "-"); };
  for (const Case& c : cases) {
    UIDialog dialog(1, true, false, false, "Title", c.set, &mOpener, &Opener::closed, nullptr);
    EXPECT_EQ(caption(dialog.getOkButton()), c.ok ? c.ok : "-") << c.set;
    EXPECT_EQ(caption(dialog.getCancelButton()), c.cancel ? c.cancel : "-") << c.set;
    EXPECT_EQ(caption(dialog.getYesButton()), c.yes ? c.yes : "-") << c.set;
    EXPECT_EQ(caption(dialog.getNoButton()), c.no ? c.no : "-") << c.set;
    // A new dialog already holds 3, the value of Cancel, so closing it without choosing a button
    // reads as a cancel.
    EXPECT_EQ(dialog.getReturnValue(), 3u);
    EXPECT_STREQ(dialog.getTitle().c_str(), "Title");
    EXPECT_EQ(dialog.getBorderStyle(), UIBase::eBorderStyleConvex);
    EXPECT_EQ(dialog.getFormAttribute(), 0u);
  }
  // The buttons are added in the table's order, after the close box.
  UIDialog dialog(1, true, false, false, "Title", 2, &mOpener, &Opener::closed, nullptr);
  std::vector<UIBase*> children;
  for (LinkIterator<UIBase> it = dialog.getChildrenBegin(); it != dialog.getChildrenEnd(); ++it)
    children.push_back(*it);
  // Set 2 brings three buttons, and two other children stand before them.
  ASSERT_EQ(children.size(), 5u);
  EXPECT_EQ(children[2], dialog.getYesButton());
  EXPECT_EQ(children[3], dialog.getNoButton());
  EXPECT_EQ(children[4], dialog.getCancelButton());
  // The four dialogs of the loop were destroyed without being closed, and that must not call the
  // opener.
  EXPECT_TRUE(mOpener.mCalls.empty());
}

TEST_F(UIDialogTest, AFortyCharacterMessageIs272By96WithButtonsAt56_112_168) {
  UIMessageDialog* dialog = open(2);
  // The width fits 6 pixels per character plus 32: 40 * 6 + 32 = 272. The position centres the
  // window on a 1024 by 768 screen.
  EXPECT_EQ(dialog->getSize().width, 272u);
  EXPECT_EQ(dialog->getSize().height, 96u);
  EXPECT_EQ(dialog->getPosition().x, 512 - 136);
  EXPECT_EQ(dialog->getPosition().y, 384 - 48);
  // Three buttons 48 wide with gaps of 8 take 160 pixels, so the row starts at (272 - 160) / 2 =
  // 56 and steps by 56.
  EXPECT_EQ(dialog->getYesButton()->getPosition().x, 56);
  EXPECT_EQ(dialog->getNoButton()->getPosition().x, 112);
  EXPECT_EQ(dialog->getCancelButton()->getPosition().x, 168);
  EXPECT_EQ(dialog->getCancelButton()->getPosition().y, 64);
  EXPECT_EQ(dialog->getNoButton()->getSize().width, 48u);
  EXPECT_EQ(dialog->getNoButton()->getSize().height, 16u);
  EXPECT_EQ(dialog->getWindowAttribute(), 11u);
  EXPECT_NE(dialog->getCloseButton(), nullptr);
  EXPECT_EQ(dialog->getMinimizeButton(), nullptr);
  EXPECT_STREQ(dialog->getText(), kForty);
  EXPECT_EQ(mpUI->getActiveWindow(), dialog);

  UIMessageDialog okCancel("Causion", kForty, 1, &mOpener, &Opener::closed);
  // Two buttons stand 16 apart, not 8: 48 + 16 + 48 = 112, and (272 - 112) / 2 = 80. This dialog
  // is not added to the UI system, so its buttons are placed on construction.
  EXPECT_EQ(okCancel.getOkButton()->getPosition().x, 80);
  EXPECT_EQ(okCancel.getCancelButton()->getPosition().x, 144);
  // Below 6 characters the window keeps its 64-pixel minimum; the Ok button is placed by the
  // computed width.
  UIMessageDialog shortText("Causion", "abc", 0, &mOpener, &Opener::closed);
  EXPECT_EQ(shortText.getSize().width, 64u);
  // Three characters compute to 3 * 6 + 32 = 50, which puts the button at x = 1; centring in the
  // real width of 64 would give 8.
  EXPECT_EQ(shortText.getOkButton()->getPosition().x, (50 - 48) / 2);
}

TEST_F(UIDialogTest, TheCloseBoxGivesCancelAndTheButtonsTheirValues) {
  struct Case {
    unsigned int set;
    // A pointer to the getter is stored, not a button, because each case opens a new dialog with
    // buttons of its own.
    UIButton* (UIDialog::*button)() const;
    unsigned int expected;
  };
  const Case cases[] = {
      {0, &UIDialog::getOkButton, 0},     {1, &UIDialog::getCancelButton, 3},
      {2, &UIDialog::getYesButton, 1},    {2, &UIDialog::getNoButton, 2},
      {2, &UIDialog::getCancelButton, 3},
  };
  for (const Case& c : cases) {
    mOpener.mCalls.clear();
    UIMessageDialog* dialog = open(c.set);
    clickOn((dialog->*c.button)());
    EXPECT_EQ(mOpener.mCalls, (std::vector<unsigned int>{c.expected}))
        << c.set << " " << c.expected;
    // The click has run its frames by now, so the window is already gone.
    EXPECT_TRUE(mpUI->getWindowList().empty());
  }
  mOpener.mCalls.clear();
  UIMessageDialog* dialog = open(2);
  clickOn(dialog->getCloseButton());
  EXPECT_EQ(mOpener.mCalls, (std::vector<unsigned int>{3}));
  EXPECT_TRUE(mpUI->getWindowList().empty());
}

TEST_F(UIDialogTest, EscapeAndEnterWithoutModifiersCloseEvenInTheYesNoSet) {
  UIMessageDialog* dialog = open(2);
  // Shift, Option, Control or Command held, or another key: nothing.
  for (unsigned int mask : {1u, 2u, 4u, 5u}) {
    key(13, mask, dialog);
    key(27, mask, dialog);
  }
  // The frame after this key gives a wrongly started close the chance to show up in the window
  // list.
  key(65, 0, dialog);
  frame();
  EXPECT_TRUE(mOpener.mCalls.empty());
  EXPECT_EQ(mpUI->getWindowList().size(), 1u);
  key(13, 0, dialog);
  // Enter gives 0, the value of Ok, although set 2 has no Ok button: the keys do not depend on the
  // buttons.
  EXPECT_EQ(mOpener.mCalls, (std::vector<unsigned int>{0}));
  frame();
  EXPECT_TRUE(mpUI->getWindowList().empty());

  mOpener.mCalls.clear();
  dialog = open(1);
  key(27, 0, dialog);
  EXPECT_EQ(mOpener.mCalls, (std::vector<unsigned int>{3}));
  frame();

  // A set without buttons still closes by its keys.
  mOpener.mCalls.clear();
  dialog = open(7);
  EXPECT_EQ(dialog->getOkButton(), nullptr);
  key(13, 0, dialog);
  EXPECT_EQ(mOpener.mCalls, (std::vector<unsigned int>{0}));
  frame();
  EXPECT_TRUE(mpUI->getWindowList().empty());
}

TEST_F(UIDialogTest, TwoClosingInputsInOneFrameCallBackOnce) {
  UIMessageDialog* dialog = open(2);
  // The first closing input wins. The dialog exists until the next frame, so the calls after this
  // one still reach it, but they change neither the value 1 nor the number of callbacks.
  dialog->eventYes();
  key(27, 0, dialog);
  dialog->notifyButton(dialog->getNoButton());
  dialog->close();
  EXPECT_EQ(mOpener.mCalls, (std::vector<unsigned int>{1}));
  EXPECT_EQ(dialog->getReturnValue(), 1u);
  frame();
  EXPECT_TRUE(mpUI->getWindowList().empty());
  // The removal of the window must not call the opener a second time.
  EXPECT_EQ(mOpener.mCalls.size(), 1u);
}

TEST_F(UIDialogTest, ADerivedDialogReachesItsOkButtonAndClosesThroughTheBase) {
  bool okSeen = false;
  CheckingDialog* dialog = new CheckingDialog(&mOpener, &okSeen);
  dialog->setSize(sSize(200, 100));
  mpUI->addWindow(dialog);
  frame();
  // Passing the Ok button here leads to the overridden eventOk, which sets okSeen and then closes
  // through the base.
  dialog->notifyButton(dialog->getOkButton());
  EXPECT_TRUE(okSeen);
  EXPECT_EQ(mOpener.mCalls, (std::vector<unsigned int>{0}));
  frame();
  EXPECT_TRUE(mpUI->getWindowList().empty());
}

}  // namespace
