// The top-level element of the user interface: a form with an optional title bar, title-bar
// buttons, a sizing grip, an owner window and a table of keyboard shortcuts. Code builds a
// window, hands it to UISystem::addWindow, which owns it from then on, and closes it through
// UISystem::removeWindow; the UI system activates, routes, updates and draws it.
#pragma once

#include "foundation/autostring.h"
#include "object/typeinfo.h"
#include "ui/uibutton.h"
#include "ui/uiform.h"

// A key code and modifier mask (Shift 1, Option 2, Control or Command 4) bound to a member
// function of a window or the desktop.
class UIShortcutBase {
 public:
  UIShortcutBase(unsigned int keyCode, unsigned int combinationKey)
      : mKeyCode(keyCode), mCombinationKey(combinationKey) {}
  virtual ~UIShortcutBase() {}

  // Both equal: Option+Shift+F4 does not match Option+F4.
  bool identify(unsigned int keyCode, unsigned int combinationKey) const {
    return keyCode == mKeyCode && combinationKey == mCombinationKey;
  }
  unsigned int getKeyCode() const { return mKeyCode; }
  unsigned int getCombinationKey() const { return mCombinationKey; }

  // The target is the element whose table held the record.
  virtual void shortcut(void* target) = 0;

 private:
  u32 mKeyCode;
  u32 mCombinationKey;
};

template <class T>
class UIShortcut : public UIShortcutBase {
 public:
  typedef void (T::*Member)();

  UIShortcut(unsigned int keyCode, unsigned int combinationKey, Member member)
      : UIShortcutBase(keyCode, combinationKey), mMember(member) {}

  void shortcut(void* target) override { (static_cast<T*>(target)->*mMember)(); }

  // The first record of the table that identifies, else null.
  template <unsigned int N>
  static UIShortcut* find(UIShortcut (&table)[N], unsigned int keyCode,
                          unsigned int combinationKey) {
    for (unsigned int i = 0; i < N; ++i)
      if (table[i].identify(keyCode, combinationKey)) return &table[i];
    return nullptr;
  }

 private:
  Member mMember;
};

class UIMainMenu;
class UIWindow;

// A title-bar button: 14 x 14, no caption, a glyph by type; its click calls the window's
// notifySystemButton.
class UISystemButton : public UIButton {
 public:
  enum eButtonType {
    eButtonTypeMaximize = 0,
    eButtonTypeMinimize = 1,
    eButtonTypeNormalize = 2,
    eButtonTypeClose = 3
  };
  static const unsigned int kSize = 14;

  explicit UISystemButton(eButtonType type);

  eButtonType getButtonType() const { return mButtonType; }
  void eventPaint(UIPainter* painter) override;

 private:
  eButtonType mButtonType;
};

class UIWindow : public UIForm {
  QUORVEL_TYPEINFO_ABSTRACT(UIWindow, "ObjectBase")

 public:
  enum eStyle { eStyleNone = 0, eStyleConvex = 2 };
  enum eWindowAttribute {
    eWindowAttributeTitleBar = 1,
    eWindowAttributeMovable = 2,  // only together with the title bar
    eWindowAttributeSizable = 4,
    eWindowAttributeModal = 8,
  };
  enum eWindowStatus {
    eWindowStatusActive = 1,
    eWindowStatusMoving = 32,
    eWindowStatusSizing = 64,
  };
  static const int kMinimumSize = 64;
  static const int kTopLimit = 16;  // below the main menu bar
  static const int kTitleBarReserve = 18;
  static const int kGripSize = 16;

  UIWindow(eStyle style, unsigned int windowAttribute, bool closeBox, bool minimizeBox,
           bool maximizeBox, unsigned int formAttribute, UIWindow* owner);
  // No title bar, no buttons, the convex border.
  explicit UIWindow(UIWindow* owner);
  ~UIWindow() override;

  void setTitle(AutoString const& title) { mTitle = title; }
  AutoString const& getTitle() const { return mTitle; }
  eStyle getStyle() const { return mStyle; }
  unsigned int getWindowAttribute() const { return mWindowAttribute; }
  unsigned int getWindowStatus() const { return mWindowStatus; }
  UIWindow* getOwnerWindow() const { return mpOwnerWindow; }
  // The window owns its bar, shown at the top of the screen while the window is active. A new
  // bar replaces the one on show at once, null removes it; a first bar shows from the next
  // activation.
  void setMainMenu(UIMainMenu* menu);
  UIMainMenu* getMainMenu() const { return mpMainMenu; }
  // The UI system clears the owner of the windows it still holds when the owner is deleted.
  void clearOwnerWindow() { mpOwnerWindow = nullptr; }
  bool isModalWindow() const { return (mWindowAttribute & eWindowAttributeModal) != 0; }
  void setPriority(unsigned int priority) { mPriority = priority; }
  unsigned int getPriority() const { return mPriority; }

  UISystemButton* getCloseButton() const { return mpCloseButton; }
  UISystemButton* getMinimizeButton() const { return mpMinimizeButton; }
  UISystemButton* getMaximizeButton() const { return mpMaximizeButton; }
  UISystemButton* getNormalizeButton() const { return mpNormalizeButton; }

  void minimize() { eventMinimize(); }
  void maximize() { eventMaximize(); }
  void normalize() { eventNormalize(); }
  void close() { eventClose(); }
  void notifySystemButton(UIButton* button);

  // Buttons and client region from the size.
  void resetLayout();
  sRect getTitleRegion() const;
  sRect getGripRegion() const;
  // Where the title text goes: up to 2 pixels left of the leftmost of maximize, minimize or
  // close that exists, in that order of preference.
  sRect getTitleTextRegion() const;

  UIShortcutBase* findShortcut(unsigned int keyCode, unsigned int combinationKey) const override;
  void eventCreate() override;
  void eventClose() override;
  void eventActive() override;
  void eventDeactive() override;
  void eventMove() override;
  void eventMouseDown(sPoint const& position, unsigned int button) override;
  void eventMouseMove(sPoint const& position) override;
  void eventMouseUp(sPoint const& position, unsigned int button) override;
  void eventPaint(UIPainter* painter) override;

  static UIShortcut<UIWindow> mShortcutTable[1];

 private:
  void initialize();
  UISystemButton* addSystemButton(UISystemButton::eButtonType type);
  // "Minimize", "Maximize", a separator, "Close": with actions, each enabled with its box, or
  // all disabled and without actions.
  void makeContextMenu(bool withActions, bool closeBox, bool minimizeBox, bool maximizeBox);
  // The cursor of the drag, kept on the UI view's pixels.
  sPoint getClampedDragCursor() const;

  u32 mPriority;
  eStyle mStyle;
  u32 mWindowAttribute;
  u32 mWindowStatus;
  AutoString mTitle;
  sPoint mMovingBeginPosition;
  sSize mSizingBeginSize;
  UISystemButton* mpMinimizeButton;  // children
  UISystemButton* mpMaximizeButton;
  UISystemButton* mpNormalizeButton;
  UISystemButton* mpCloseButton;
  UIMainMenu* mpMainMenu;   // owned
  UIWindow* mpOwnerWindow;  // not owned
};
