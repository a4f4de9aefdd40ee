// The messages of the user interface. A message is built on the sender's stack and handed by
// const reference to UIBase::sendMessage, which turns its number into a call of one of the
// element's event handlers. Numbers without a class here (0, 3, 6 to 10, 28 and above) reach
// UIBase::eventCustom with the whole message.
#pragma once

#include "foundation/types.h"

class UIPainter;

class UIMessage {
 public:
  enum eType {
    eTypeCreate = 1,
    eTypeDestroy = 2,
    eTypeClose = 3,
    eTypeShow = 4,
    eTypeHide = 5,
    eTypeTimer = 11,
    eTypePaint = 12,
    eTypeActive = 13,
    eTypeDeactive = 14,
    eTypeFocus = 15,
    eTypeDefocus = 16,
    eTypeEnable = 17,
    eTypeDisable = 18,
    eTypeKeyDown = 19,
    eTypeKeyUp = 20,
    eTypeMouseMove = 21,
    eTypeMouseDown = 22,
    eTypeMouseUp = 23,
    eTypeMouseWheel = 24,
    eTypeMouseDoubleClick = 25,
    eTypeBeginEdit = 26,
    eTypeEndEdit = 27,
  };

  // A message of the program's own, or one without a class (3, close).
  UIMessage(unsigned int type, bool broadcast) : mType(type), mBroadcast(broadcast) {}

  unsigned int getType() const { return mType; }
  bool isBroadcast() const { return mBroadcast; }

 private:
  u32 mType;
  bool mBroadcast;
};

class UICreateMessage : public UIMessage {
 public:
  UICreateMessage() : UIMessage(eTypeCreate, true) {}
};

class UIDestroyMessage : public UIMessage {
 public:
  UIDestroyMessage() : UIMessage(eTypeDestroy, true) {}
};

class UIShowMessage : public UIMessage {
 public:
  UIShowMessage() : UIMessage(eTypeShow, false) {}
};

class UIHideMessage : public UIMessage {
 public:
  UIHideMessage() : UIMessage(eTypeHide, false) {}
};

class UITimerMessage : public UIMessage {
 public:
  // Delta in nominal frames.
  explicit UITimerMessage(float deltaTime) : UIMessage(eTypeTimer, true), mDeltaTime(deltaTime) {}
  float getDeltaTime() const { return mDeltaTime; }

 private:
  float mDeltaTime;
};

class UIPaintMessage : public UIMessage {
 public:
  explicit UIPaintMessage(UIPainter* painter) : UIMessage(eTypePaint, true), mpPainter(painter) {}
  UIPainter* getPainter() const { return mpPainter; }

 private:
  UIPainter* mpPainter;
};

class UIActiveMessage : public UIMessage {
 public:
  UIActiveMessage() : UIMessage(eTypeActive, false) {}
};

class UIDeactiveMessage : public UIMessage {
 public:
  UIDeactiveMessage() : UIMessage(eTypeDeactive, false) {}
};

class UIFocusMessage : public UIMessage {
 public:
  UIFocusMessage() : UIMessage(eTypeFocus, false) {}
};

class UIDefocusMessage : public UIMessage {
 public:
  UIDefocusMessage() : UIMessage(eTypeDefocus, false) {}
};

class UIEnableMessage : public UIMessage {
 public:
  UIEnableMessage() : UIMessage(eTypeEnable, false) {}
};

class UIDisableMessage : public UIMessage {
 public:
  UIDisableMessage() : UIMessage(eTypeDisable, false) {}
};

// Key code and combination-key mask of the UI's key table.
class UIKeyMessage : public UIMessage {
 public:
  unsigned int getKeyCode() const { return mKeyCode; }
  unsigned int getCombinationKey() const { return mCombinationKey; }

 protected:
  UIKeyMessage(unsigned int type, unsigned int keyCode, unsigned int combinationKey)
      : UIMessage(type, false), mKeyCode(keyCode), mCombinationKey(combinationKey) {}

 private:
  u32 mKeyCode;
  u32 mCombinationKey;
};

class UIKeyDownMessage : public UIKeyMessage {
 public:
  UIKeyDownMessage(unsigned int keyCode, unsigned int combinationKey)
      : UIKeyMessage(eTypeKeyDown, keyCode, combinationKey) {}
};

class UIKeyUpMessage : public UIKeyMessage {
 public:
  UIKeyUpMessage(unsigned int keyCode, unsigned int combinationKey)
      : UIKeyMessage(eTypeKeyUp, keyCode, combinationKey) {}
};

// Positions are relative to the absolute left-top of the element the UI system sends them to.
class UIMouseMoveMessage : public UIMessage {
 public:
  explicit UIMouseMoveMessage(sPoint const& position)
      : UIMessage(eTypeMouseMove, false), mPosition(position) {}
  sPoint const& getPosition() const { return mPosition; }

 private:
  sPoint mPosition;
};

// A position and the button mask (1 primary, 2 secondary, 4 tertiary).
class UIMouseButtonMessage : public UIMessage {
 public:
  sPoint const& getPosition() const { return mPosition; }
  unsigned int getButton() const { return mButton; }

 protected:
  UIMouseButtonMessage(unsigned int type, sPoint const& position, unsigned int button)
      : UIMessage(type, false), mPosition(position), mButton(button) {}

 private:
  sPoint mPosition;
  u32 mButton;
};

class UIMouseDownMessage : public UIMouseButtonMessage {
 public:
  UIMouseDownMessage(sPoint const& position, unsigned int button)
      : UIMouseButtonMessage(eTypeMouseDown, position, button) {}
};

class UIMouseUpMessage : public UIMouseButtonMessage {
 public:
  UIMouseUpMessage(sPoint const& position, unsigned int button)
      : UIMouseButtonMessage(eTypeMouseUp, position, button) {}
};

class UIMouseDoubleClickMessage : public UIMouseButtonMessage {
 public:
  UIMouseDoubleClickMessage(sPoint const& position, unsigned int button)
      : UIMouseButtonMessage(eTypeMouseDoubleClick, position, button) {}
};

// x horizontal, y vertical, since the previous frame.
class UIMouseWheelMessage : public UIMessage {
 public:
  explicit UIMouseWheelMessage(sPoint const& amount)
      : UIMessage(eTypeMouseWheel, false), mAmount(amount) {}
  sPoint const& getAmount() const { return mAmount; }

 private:
  sPoint mAmount;
};

class UIBeginEditMessage : public UIMessage {
 public:
  UIBeginEditMessage() : UIMessage(eTypeBeginEdit, false) {}
};

class UIEndEditMessage : public UIMessage {
 public:
  UIEndEditMessage() : UIMessage(eTypeEndEdit, false) {}
};
