// The window of every question: one of three button sets, a return value that records how it
// was closed, and a member function of the opener called with the dialog when it closes,
// whatever closed it. The message dialog shows one line of text sized to it.
#pragma once

#include "foundation/autostring.h"
#include "foundation/functor.h"
#include "ui/uiwindow.h"

class UIDialog : public UIWindow {
 public:
  typedef FunctorIntermediate<UIDialog*, void> CloseFunctor;

  enum eButtonSet { eButtonSetOk = 0, eButtonSetOkCancel = 1, eButtonSetYesNoCancel = 2 };
  enum eReturnValue { eReturnOk = 0, eReturnYes = 1, eReturnNo = 2, eReturnCancel = 3 };

  // Neither sized, placed nor added: the derived dialog or the caller does that.
  template <class T>
  UIDialog(unsigned int windowAttribute, bool closeBox, bool minimizeBox, bool maximizeBox,
           const char* title, unsigned int buttonSet, T* owner, void (T::*callback)(UIDialog*),
           UIWindow* ownerWindow)
      : UIWindow(eStyleConvex, windowAttribute, closeBox, minimizeBox, maximizeBox, 0, ownerWindow),
        mpCloseFunctor(nullptr),
        mReturnValue(eReturnCancel),
        mpOkButton(nullptr),
        mpCancelButton(nullptr),
        mpYesButton(nullptr),
        mpNoButton(nullptr),
        mClosed(false) {
    initialize(title, buttonSet);
    mpCloseFunctor = new Functor<T, UIDialog*, void>(owner, callback);
  }
  // Deletes the close callback.
  ~UIDialog() override;

  void initialize(const char* title, unsigned int buttonSet);
  unsigned int getReturnValue() const { return mReturnValue; }
  // The press handler of the dialog's buttons.
  void notifyButton(UIButton* button);

  // Null where the button set has none.
  UIButton* getOkButton() const { return mpOkButton; }
  UIButton* getCancelButton() const { return mpCancelButton; }
  UIButton* getYesButton() const { return mpYesButton; }
  UIButton* getNoButton() const { return mpNoButton; }

  // After those of UIWindow, in this order. Each sets the return value and closes.
  virtual void eventOk();
  virtual void eventCancel();
  virtual void eventYes();
  virtual void eventNo();

  // The close callback, then removeWindow; once only.
  void eventClose() override;
  // Escape cancels and Enter closes with Ok, with no modifier held; nothing else is handled.
  void eventKeyDown(unsigned int keyCode, unsigned int combinationKey) override;

 private:
  void finish(unsigned int returnValue);
  UIButton* addButton(const char* caption);

  CloseFunctor* mpCloseFunctor;  // owned
  u32 mReturnValue;
  UIButton* mpOkButton;  // children
  UIButton* mpCancelButton;
  UIButton* mpYesButton;
  UIButton* mpNoButton;
  // Set by the first close: the window waits for its removal, and later closing inputs of the
  // same frame must neither call back again nor change the answer.
  bool mClosed;
};

class UIMessageDialog : public UIDialog {
 public:
  static const unsigned int kHeight = 96;
  static const unsigned int kButtonWidth = 48;
  static const unsigned int kButtonHeight = 16;
  static const int kButtonTop = 64;
  static const int kTextTop = 32;

  // Title bar, movable, modal; the close box only; no owner window. The text is not copied
  // and must outlive the dialog.
  template <class T>
  UIMessageDialog(const char* title, const char* text, unsigned int buttonSet, T* owner,
                  void (T::*callback)(UIDialog*))
      : UIDialog(eWindowAttributeTitleBar | eWindowAttributeMovable | eWindowAttributeModal, true,
                 false, false, title, buttonSet, owner, callback, nullptr),
        mpText(nullptr) {
    initializeMessageDialog(text, buttonSet);
  }

  // Stores the text, sizes the dialog to it, centres it in the UI area and places the buttons.
  void initializeMessageDialog(const char* text, unsigned int buttonSet);
  const char* getText() const { return mpText; }

  void eventPaint(UIPainter* painter) override;

 private:
  const char* mpText;  // not owned
};

// The message of a user's action that failed (a save, an open, a name that cannot be used):
// one Ok button and a copy of the text, which names the file. Nothing is called back.
class UINoticeDialog : public UIMessageDialog {
 public:
  explicit UINoticeDialog(AutoString const& text);

  // Traces the format with the full path, then shows the same text in a notice with the path
  // from "intermediate/" or "native/" on (the full path when it lies elsewhere). The format
  // holds one "%s" and ends in a line feed, which the notice leaves out. A reason (what the
  // failure's own trace said: "Permission denied") follows the text in the notice in brackets;
  // null or empty adds nothing.
  [[gnu::format(printf, 1, 0)]] static void report(const char* format, const char* fullPath,
                                                   const char* reason = nullptr);
  // Adds the notice to the UI; without one it is deleted.
  static void show(AutoString const& text);

 private:
  void notifyClose(UIDialog*) {}

  AutoString mText;
};
