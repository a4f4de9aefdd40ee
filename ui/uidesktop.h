// The element behind all windows. The UI system makes exactly one, at (0, 0) with the
// window's size at that moment, and paints it first. It shows an optional wallpaper, stretched
// over the whole desktop; the wallpaper is a published property ("Wallpaper") saved in the
// settings with the UI's theme colours.
#pragma once

#include "ui/uibase.h"

class PropertyList;
class ResourceBase;
class TextureResource;
class UIMainMenu;

class UIDesktop : public UIBase {
 public:
  UIDesktop();
  // Releases the wallpaper.
  ~UIDesktop() override;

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
