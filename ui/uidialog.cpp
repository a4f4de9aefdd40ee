/*
 * Runs dialogs from the button or key that ends them to the handler that learns the result, and
 * builds message boxes and error notices on top. A click reaches notifyButton, which picks the
 * matching event method; that goes through finish, which stores the return value and closes the
 * window. eventClose then runs the close functor and takes the dialog out of the UI system.
 * mClosed makes this happen once.
 */
#include "ui/uidialog.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "foundation/debug.h"
#include "foundation/utils.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace {

const unsigned int kKeyEnter = 13;
const unsigned int kKeyEscape = 27;

}  // namespace

// ---------------------------------------------------------------------------------------------
// UIDialog

UIDialog::~UIDialog() { delete mpCloseFunctor; }

UIButton* UIDialog::addButton(const char* caption) {
  UIButton* button = new UIButton(this, &UIDialog::notifyButton, caption);
  add(button);
  return button;
}

void UIDialog::initialize(const char* title, unsigned int buttonSet) {
  // Buttons outside the chosen set stay null, and their getters return null. Cancel is the result
  // until a button or key sets another, so closing the window by other means counts as Cancel.
  // Earlier buttons are not removed, so this is meant to run once.
  mpOkButton = nullptr;
  mpCancelButton = nullptr;
  mpYesButton = nullptr;
  mpNoButton = nullptr;
  mReturnValue = eReturnCancel;
  switch (buttonSet) {
    case eButtonSetOk:
      mpOkButton = addButton("Ok");
      break;
    case eButtonSetOkCancel:
      mpOkButton = addButton("Ok");
      mpCancelButton = addButton("Cancel");
      break;
    case eButtonSetYesNoCancel:
      mpYesButton = addButton("Yes");
      mpNoButton = addButton("No");
      mpCancelButton = addButton("Cancel");
      break;
    default:
      break;
  }
  setTitle(title);
}

void UIDialog::notifyButton(UIButton* button) {
  // Absent buttons are null, so a null argument would match one of them and end the dialog.
  if (!button) return;
  if (button == mpOkButton) {
    eventOk();
  } else if (button == mpCancelButton) {
    eventCancel();
  }
  if (button == mpYesButton) {
    eventYes();
  } else if (button == mpNoButton) {
    eventNo();
  }
}

void UIDialog::finish(unsigned int returnValue) {
  if (mClosed) return;
  // Stored before closing, because the close functor reads it. Once the dialog is closed, later
  // results are ignored.
  mReturnValue = returnValue;
  close();
}

void UIDialog::eventOk() { finish(eReturnOk); }
void UIDialog::eventCancel() { finish(eReturnCancel); }
void UIDialog::eventYes() { finish(eReturnYes); }
void UIDialog::eventNo() { finish(eReturnNo); }

void UIDialog::eventClose() {
  if (mClosed) return;
  // Set before the functor runs, so a handler that closes the dialog again returns at once. The
  // functor comes before removeWindow because handlers still query the dialog.
  mClosed = true;
  if (mpCloseFunctor) (*mpCloseFunctor)(this);
  if (UISystem* ui = UISystem::getInstance()) ui->removeWindow(this);
}

void UIDialog::eventKeyDown(unsigned int keyCode, unsigned int combinationKey) {
  // Only bare keys count; Enter with a modifier does nothing.
  if (combinationKey != 0) return;
  if (keyCode == kKeyEscape) {
    eventCancel();
  } else if (keyCode == kKeyEnter) {
    eventOk();
  }
}

// ---------------------------------------------------------------------------------------------
// UIMessageDialog

void UIMessageDialog::initializeMessageDialog(const char* text, unsigned int buttonSet) {
  // The text is not copied and must outlive the dialog.
  mpText = text;
  const sSize cell = UIPainter::getFontSize();
  // Every byte counts as one cell of the fixed-size font: with cells 8 pixels wide, 20 characters
  // give 160, and the window asks for 192.
  const int textWidth = static_cast<int>(cell.width * std::strlen(text ? text : ""));
  const int computed = textWidth + 32;
  setSize(sSize(static_cast<unsigned int>(computed), kHeight));
  const int w = static_cast<int>(getSize().width);
  const int h = static_cast<int>(getSize().height);
  if (UISystem* ui = UISystem::getInstance()) {
    const sRect view = ui->getUIViewRect();
    setPosition(sPoint((view.left + view.right) / 2 - w / 2, (view.top + view.bottom) / 2 - h / 2));
  }
  const int b = static_cast<int>(kButtonWidth);
  const sSize buttonSize(kButtonWidth, kButtonHeight);
  // The set must be the one given to initialize, since the buttons it names are used without a
  // null check.
  switch (buttonSet) {
    case eButtonSetOk:
      // The computed width, not the window's: a short text leaves the button off centre.
      getOkButton()->setPosition(sPoint((computed - b) / 2, kButtonTop));
      break;
    case eButtonSetOkCancel:
      getOkButton()->setPosition(sPoint(w / 2 - 56, kButtonTop));
      getCancelButton()->setPosition(sPoint(w / 2 + 8, kButtonTop));
      break;
    case eButtonSetYesNoCancel:
      getYesButton()->setPosition(sPoint((w - b) / 2 - 56, kButtonTop));
      getNoButton()->setPosition(sPoint((w - b) / 2, kButtonTop));
      getCancelButton()->setPosition(sPoint((w + b) / 2 + 8, kButtonTop));
      break;
    default:
      break;
  }
  for (UIButton* button : {getOkButton(), getCancelButton(), getYesButton(), getNoButton()})
    if (button) button->setSize(buttonSize);
}

void UIMessageDialog::eventPaint(UIPainter* painter) {
  UIWindow::eventPaint(painter);
  if (!mpText) return;
  const int w = static_cast<int>(getSize().width);
  const int fontHeight = static_cast<int>(UIPainter::getFontSize().height);
  painter->drawString(sRect(0, kTextTop, w, kTextTop + fontHeight), mpText,
                      UISystem::getInstance()->FontColor, UIPainter::eAlignmentCenterTop);
}

// ---------------------------------------------------------------------------------------------
// UINoticeDialog

UINoticeDialog::UINoticeDialog(AutoString const& text)
    : UIMessageDialog("Causion", nullptr, eButtonSetOk, this, &UINoticeDialog::notifyClose),
      mText(text) {
  // The text is the dialog's own, so it is laid out once the copy exists.
  initializeMessageDialog(mText.c_str() ? mText.c_str() : "", eButtonSetOk);
}

// The format must take exactly one string. It is used twice: the trace gets the full path, the
// dialog the form from Utils::getPath, or the full path if that is null.
void UINoticeDialog::report(const char* format, const char* fullPath, const char* reason) {
  const char* path = fullPath ? fullPath : "";
  DEV_TRACE(format, path);
  const char* shown = Utils::getPath(path);
  char text[1024];
  std::snprintf(text, sizeof(text), format, shown ? shown : path);
  std::size_t length = std::strlen(text);
  // The newline suits the trace but would part the reason from the sentence. Shortening length
  // also moves the spot where the reason is appended; in a full buffer only the terminator fits
  // there.
  if (length > 0 && text[length - 1] == '\n') text[--length] = '\0';
  // In the system's own form of a detail: "Resource ... saving fail.(Permission denied)".
  if (reason && *reason) std::snprintf(text + length, sizeof(text) - length, "(%s)", reason);
  show(AutoString(text));
}

void UINoticeDialog::show(AutoString const& text) {
  // The notice copies the text, so the caller's string may go away while it is open.
  UINoticeDialog* notice = new UINoticeDialog(text);
  if (UISystem* ui = UISystem::getInstance()) {
    ui->addWindow(notice);
  } else {
    delete notice;
  }
}
