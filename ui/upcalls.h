// Calls that the user interface makes into the layers above it, one registration point each.
// A point nobody filled does nothing, so the user interface runs and is tested alone.
//
// The windows the desktop opens (DesktopWindows, below) are classes of the layers above the
// user interface.
//
// The handle controls over the game views. They are property editors (UIGameViewControl,
// built on UIControl above the user interface), yet the UI system hit-tests, routes and draws
// the ones registered with it. editors/ fills this point from a static initialiser in the file
// that defines the controls, so it is set wherever a control can exist.
#pragma once

class TypeInfo;
class UIBase;
class UIDesktop;
class UIDialog;
class UIGameViewControl;
class UIPainter;
class UIWindow;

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

// The windows of the desktop's menu and shortcuts. editors/ registers their makers from a
// static initialiser (editors/desktopwindows.cpp); an entry nobody filled opens nothing. Main
// thread only.
class DesktopWindows {
 public:
  // A new window, handed to UISystem::addWindow.
  typedef UIWindow* (*WindowMaker)();
  // A new picker of the tool classes whose close callback is the desktop's notifySelectTool.
  typedef UIWindow* (*ToolPickerMaker)(UIDesktop* desktop);
  // The class chosen in that picker when it closed, or null.
  typedef const TypeInfo* (*PickedTool)(UIDialog* picker);

  static void setSystemManager(WindowMaker maker);
  static void setResourceManager(WindowMaker maker);
  // animation/ registers this one.
  static void setUnitManager(WindowMaker maker);
  static void setToolPicker(ToolPickerMaker maker, PickedTool picked);

  static UIWindow* makeSystemManager();
  static UIWindow* makeResourceManager();
  static UIWindow* makeUnitManager();
  static UIWindow* makeToolPicker(UIDesktop* desktop);
  static const TypeInfo* getPickedTool(UIDialog* picker);
};
