// Push buttons and the titled group. A button acts on a release of the left button alone
// inside its rectangle; the UI system sends the release to the element that took the press, so
// letting go outside cancels the click. The spin, pull-down and slide buttons are the arrows of
// scroll bars, the drop-down arrow of choice editors and the drag knob of numeric editors.
#pragma once

#include "foundation/functor.h"
#include "ui/uibase.h"

class UIButton : public UIBase {
 public:
  typedef FunctorIntermediate<UIButton*, void> ClickFunctor;

  UIButton();
  template <class T>
  UIButton(T* target, void (T::*member)(UIButton*), const char* caption) : UIButton() {
    mpFunctor = new Functor<T, UIButton*, void>(target, member);
    mpCaption = caption;
  }
  // Deletes the click functor.
  ~UIButton() override;

  // For a button built without an action; replaces (and deletes) any earlier one.
  template <class T>
  void setFunction(T* target, void (T::*member)(UIButton*)) {
    setClickFunctor(new Functor<T, UIButton*, void>(target, member));
  }
  void setClickFunctor(ClickFunctor* functor);
  ClickFunctor* getClickFunctor() const { return mpFunctor; }

  // Not copied: the text must outlive the button.
  void setCaption(const char* caption) { mpCaption = caption; }
  const char* getCaption() const { return mpCaption; }

  void eventMouseDown(sPoint const& position, unsigned int button) override;
  void eventMouseUp(sPoint const& position, unsigned int button) override;
  void eventPaint(UIPainter* painter) override;

 protected:
  // The face, border and caption, shared by the variants.
  void paintButton(UIPainter* painter, const char* caption);

 private:
  ClickFunctor* mpFunctor;  // owned
  const char* mpCaption;
};

class UISpinButton : public UIButton {
 public:
  enum eDirection { eDirectionLeft = 0, eDirectionRight = 1, eDirectionUp = 2, eDirectionDown = 3 };

  explicit UISpinButton(eDirection direction);
  template <class T>
  UISpinButton(eDirection direction, T* target, void (T::*member)(UIButton*))
      : UIButton(target, member, nullptr), mDirection(direction) {}

  eDirection getDirection() const { return mDirection; }
  void eventPaint(UIPainter* painter) override;

 private:
  eDirection mDirection;
};

class UIPulldownButton : public UIButton {
 public:
  UIPulldownButton();
  template <class T>
  UIPulldownButton(T* target, void (T::*member)(UIButton*)) : UIButton(target, member, nullptr) {
    setMinimumSize(sSize(12, 16));
  }

  void eventPaint(UIPainter* painter) override;
};

// Reports vertical drags to its target editor: begin-edit on the press, the slide functor on
// every move, end-edit on the release.
class UISlideButton : public UIButton {
 public:
  UISlideButton();
  template <class T>
  UISlideButton(T* target, void (T::*member)(UIButton*)) : UISlideButton() {
    mpSlideFunctor = new Functor<T, UIButton*, void>(target, member);
    mpTarget = target;
  }
  // Deletes the slide functor.
  ~UISlideButton() override;

  // The vertical drag amount while dragged, else 0.
  int getSlideAmount() const;
  UIBase* getTarget() const { return mpTarget; }

  void eventMouseDown(sPoint const& position, unsigned int button) override;
  void eventMouseUp(sPoint const& position, unsigned int button) override;
  void eventMouseMove(sPoint const& position) override;
  void eventPaint(UIPainter* painter) override;

 private:
  ClickFunctor* mpSlideFunctor;  // owned
  UIBase* mpTarget;              // not owned
};

// A titled container that lays its children out in rows below its 16-pixel title bar.
class UIGroup : public UIBase {
 public:
  static const int kTitleHeight = 16;
  static const int kGap = 2;

  // Not copied: the title must outlive the group; null for none.
  explicit UIGroup(const char* title);

  const char* getTitle() const { return mpTitle; }
  // Places the children in rows of the width and sizes the group to hold them.
  void align(unsigned int width);

  void update(float delta) override;
  void eventCreate() override;
  void eventSize() override;
  void eventPaint(UIPainter* painter) override;
  void eventKeyDown(unsigned int keyCode, unsigned int combinationKey) override;
  void eventKeyUp(unsigned int keyCode, unsigned int combinationKey) override;
  void eventCustom(UIMessage const& message) override;

 private:
  const char* mpTitle;
};
