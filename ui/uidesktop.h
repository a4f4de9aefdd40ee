// The element behind all windows. The UI system makes exactly one, at (0, 0) with the
// window's size at that moment, and paints it first. It shows an optional wallpaper, stretched
// over the whole desktop; the wallpaper is a published property ("Wallpaper") saved in the
// settings with the UI's theme colours. Its context menu and its shortcuts open the manager
// windows and the tool picker from anywhere.
#pragma once

#include "ui/uibase.h"
#include "ui/uiwindow.h"

class PropertyList;
class ResourceBase;
class TextureResource;
class TypeInfo;
class UIDesktop;
class UIDialog;
class UIMainMenu;

// The windows the desktop opens are classes of the layers above the UI, which register their
// makers here from static initialisers (editors/ all of them). An entry nobody filled opens
// nothing, so the UI runs and is tested alone. Main thread only.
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
  static void setToolPicker(ToolPickerMaker maker, PickedTool picked);

  static UIWindow* makeSystemManager();
  static UIWindow* makeResourceManager();
  static UIWindow* makeToolPicker(UIDesktop* desktop);
  static const TypeInfo* getPickedTool(UIDialog* picker);
};

class UIDesktop : public UIBase {
 public:
  // Builds the context menu.
  UIDesktop();
  // Releases the wallpaper.
  ~UIDesktop() override;

  // Option with Control or Command and S or R.
  UIShortcutBase* findShortcut(unsigned int keyCode, unsigned int combinationKey) const override;

  // The actions of the context menu and the shortcuts; each window is handed to addWindow.
  void launchSystemManager();
  void launchResourceManager();
  // The "Tool select" picker of the tool classes.
  void lanchTool();
  // Ok with a chosen class opens a new window of it, with no resource.
  void notifySelectTool(UIDialog* dialog);

  static UIShortcut<UIDesktop> mShortcutTable[2];

  // The resource property "Wallpaper" of class TextureResource over the wallpaper.
  void makePropertyList(PropertyList& list) override;
  // A texture resource editor on a "Wallpaper" property of the same kind.
  void makeUIList(List<UIBase>& list) override;
  // The wallpaper's texels stretched over (0, 0, width, height), blending off, linear.
  void eventPaint(UIPainter* painter) override;

  // The desktop has no menu bar of its own.
  UIMainMenu* getMainMenu() const { return nullptr; }
  // Null while none is chosen. The desktop holds one reference on it.
  TextureResource* getWallpaper() const;

 private:
  // Held as its base so the resource property addresses the slot itself; the property only
  // ever stores a TextureResource there.
  ResourceBase* mpWallpaper;
};
