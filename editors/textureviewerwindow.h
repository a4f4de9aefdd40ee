// The window that the texture fields open on a double click: the texture view, zoomed with the
// wheel and scrolled by the window's bars, beside a column with the tint editor. The opener
// makes it, sets the texture and hands it to UISystem::addWindow.
#pragma once

#include "foundation/types.h"
#include "object/typeinfo.h"
#include "ui/uiwindow.h"

class Texture;
class UIForm;
class UITexture;

class TextureViewerWindow : public UIWindow {
  QUORVEL_TYPEINFO(TextureViewerWindow, "UIWindow")

 public:
  static const int kSideWidth = 192;
  static const int kSideHeight = 320;

  // "TextureViewer", 512 x 256, sizable with its three boxes and scroll bars; no texture.
  TextureViewerWindow();
  // Releases the window's reference; the view releases its own.
  ~TextureViewerWindow() override;

  // The window and the view each keep a reference on the texture; the one already held stays
  // alive when set again.
  void setTexture(Texture* texture);
  Texture* getTexture() const { return mpTexture; }
  // The texture's width and height, zero without one. Shown read-only: setting does nothing.
  sSizeTemplate<unsigned int, 2147483647u> getTextureSize() const;
  void setTextureSize(sSizeTemplate<unsigned int, 2147483647u>) {}

  UIForm* getSideForm() const { return mpSideForm; }
  UITexture* getView() const { return mpView; }

  // The window alone; its clients paint themselves.
  void eventPaint(UIPainter* painter) override;
  // The window's regions, then its children's from them, as for a plain element.
  void updateRegion(sRect const& parentAbsRegion, sRect const& parentDrawRegion) override;

 private:
  Texture* mpTexture;  // one reference
  UIForm* mpSideForm;  // a client
  UITexture* mpView;   // a client
};
