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
class UIDialog;
class UIMainMenu;

class UIDesktop : public UIBase {
 public:
  // Builds the context menu.
  UIDesktop();
  // Releases the wallpaper.
  ~UIDesktop() override;

  // Option with Control or Command and S, R or U.
  UIShortcutBase* findShortcut(unsigned int keyCode, unsigned int combinationKey) const override;

  // The actions of the context menu and the shortcuts; each window is handed to addWindow.
  void launchSystemManager();
  void launchResourceManager();
  void launchUnitManager();
  // The "Tool select" picker of the tool classes.
  void lanchTool();
  // Ok with a chosen class opens a new window of it, with no resource.
  void notifySelectTool(UIDialog* dialog);
  // The "Texture open" file dialog over the texture files.
  void changeWallpaper();
  // Ok with a texture file makes it the wallpaper; anything else keeps the current one.
  void notifySelectWallpaper(UIDialog* dialog);

  static UIShortcut<UIDesktop> mShortcutTable[3];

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
