// The element that shows one texture stretched over its own rectangle, at a whole-number zoom
// chosen with the mouse wheel, tinted by a colour, with a context menu that picks the sampling
// filter and which colour channels show. The texture viewer window shows one beside its tint
// editor, and its scroll bars scroll the zoomed texture.
#pragma once

#include "foundation/types.h"
#include "ui/uibase.h"

class Texture;

class UITexture : public UIBase {
 public:
  enum eFilteringMode { eFilteringModePoint = 0, eFilteringModeLinear = 1 };
  enum eColorMode {
    eColorModeRGBA = 0,
    eColorModeRGB = 1,
    eColorModeRed = 2,
    eColorModeGreen = 3,
    eColorModeBlue = 4,
  };

  static const unsigned int kMinimumSize = 16;
  // Zooming in stops before the texture would be larger than this on either side.
  static const unsigned int kMaximumZoomedSize = 4096;

  // No texture, white tint, linear filtering, every channel, zoom 0, 16 x 16.
  UITexture();
  // Releases the texture's reference.
  ~UITexture() override;

  // Takes a reference on the new texture before letting the old one go, so setting the texture
  // already held keeps it. Resets the zoom and sizes the element to the texture (a null one to
  // the minimum size).
  void setTexture(Texture* texture);
  Texture* getTexture() const { return mpTexture; }
  void setColor(sColor color) { mColor = color; }
  sColor getColor() const { return mColor; }
  // Each stores the mode and checks its radio item of the context menu; a mode without an
  // item checks nothing.
  void setFilteringMode(unsigned int mode);
  unsigned int getFilteringMode() const { return mFilteringMode; }
  void setColorMode(unsigned int mode);
  unsigned int getColorMode() const { return mColorMode; }
  // 0 or more: magnified zoom + 1 times; below 0: reduced -zoom times (-1 shows like 0).
  int getZoom() const { return mZoom; }

  // The context menu's items.
  void evPoint() { setFilteringMode(eFilteringModePoint); }
  void evLinear() { setFilteringMode(eFilteringModeLinear); }
  void evRGBA() { setColorMode(eColorModeRGBA); }
  void evRGB() { setColorMode(eColorModeRGB); }
  void evRed() { setColorMode(eColorModeRed); }
  void evGreen() { setColorMode(eColorModeGreen); }
  void evBlue() { setColorMode(eColorModeBlue); }

  // With a texture, a step of zoom per wheel event by the sign of its y, within the minimum
  // and the maximum size; the element takes the zoomed size.
  void eventMouseWheel(sPoint const& amount) override;
  // Black behind; the texture over the whole element in the colour mode's blending and colour.
  void eventPaint(UIPainter* painter) override;

 private:
  void resizeToZoom();

  sColor mColor;
  u32 mFilteringMode;
  u32 mColorMode;
  s32 mZoom;
  Texture* mpTexture;  // one reference
};
