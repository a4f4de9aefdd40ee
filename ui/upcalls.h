// Calls that the user interface makes into the layers above it, one registration point each.
// A point nobody filled does nothing, so the user interface runs and is tested alone.
//
// The handle controls over the game views. They are property editors (UIGameViewControl,
// built on UIControl above the user interface), yet the UI system hit-tests, routes and draws
// the ones registered with it. editors/ fills this point from a static initialiser in the file
// that defines the controls, so it is set wherever a control can exist.
#pragma once

class UIBase;
class UIGameViewControl;
class UIPainter;

class GameViewControls {
 public:
  // The control as an element: hit tests, messages, visibility and deletion go through it.
  typedef UIBase* (*ElementOf)(UIGameViewControl* control);
  // The view mask: bit v set, the control takes part in view v.
  typedef unsigned int (*ViewOf)(const UIGameViewControl* control);
  // UIGameViewControl::draw.
  typedef void (*Drawer)(UIGameViewControl* control, UIPainter* painter);

  static void set(ElementOf elementOf, ViewOf viewOf, Drawer drawer);
  // Null while unset.
  static UIBase* getElement(UIGameViewControl* control);
  // 0 (no view) while unset.
  static unsigned int getView(const UIGameViewControl* control);
  static void draw(UIGameViewControl* control, UIPainter* painter);
};
