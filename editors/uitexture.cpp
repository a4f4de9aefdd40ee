/*
 * Shows one texture, scaled in whole steps by the mouse wheel, with a menu choosing its filtering
 * and colour mode. Setting a texture takes a reference, resets the zoom and resizes the element;
 * the wheel changes the zoom within limits and resizes the same way. Painting stretches the
 * texture over the current size, so the zoom reaches the screen only through that size. The mode
 * setters store a mode for the next paint and check the matching menu item.
 */
#include "editors/uitexture.h"

#include "engine/renderobject.h"
#include "foundation/functor.h"
#include "ui/uimenu.h"
#include "ui/uipainter.h"

namespace {

// Indexed by the mode value and used to find menu items by text, so both the order and the
// spelling must agree with the modes and with the items the constructor adds.
const char* const kFilteringItems[] = {"Point", "Linear"};
const char* const kColorModeItems[] = {"RGBA", "RGB", "Red", "Green", "Blue"};
const unsigned int kFilteringItemNum = sizeof(kFilteringItems) / sizeof(kFilteringItems[0]);
const unsigned int kColorModeItemNum = sizeof(kColorModeItems) / sizeof(kColorModeItems[0]);

FunctorIntermediate<void, void>* action(UITexture* view, void (UITexture::*member)()) {
  return new Functor<UITexture, void, void>(view, member);
}

}  // namespace

UITexture::UITexture()
    : UIBase(0),
      mColor(sColor::White),
      mFilteringMode(eFilteringModeLinear),
      mColorMode(eColorModeRGBA),
      mZoom(0),
      mpTexture(nullptr) {
  setMinimumSize(sSize(kMinimumSize, kMinimumSize));
  setSize(sSize(0, 0));
  UIMenu* filtering = new UIMenu();
  filtering->addItem("Point", action(this, &UITexture::evPoint), nullptr,
                     UIMenu::eItemAttributeRadio);
  // The extra flags here and on RGBA go to the items matching the modes initialised above; a
  // changed default has to move them too.
  filtering->addItem("Linear", action(this, &UITexture::evLinear), nullptr,
                     UIMenu::eItemAttributeRadio, true, true);
  UIMenu* colorMode = new UIMenu();
  colorMode->addItem("RGBA", action(this, &UITexture::evRGBA), nullptr, UIMenu::eItemAttributeRadio,
                     true, true);
  colorMode->addItem("RGB", action(this, &UITexture::evRGB), nullptr, UIMenu::eItemAttributeRadio);
  colorMode->addItem("Red", action(this, &UITexture::evRed), nullptr, UIMenu::eItemAttributeRadio);
  colorMode->addItem("Green", action(this, &UITexture::evGreen), nullptr,
                     UIMenu::eItemAttributeRadio);
  colorMode->addItem("Blue", action(this, &UITexture::evBlue), nullptr,
                     UIMenu::eItemAttributeRadio);
  UIMenu* menu = new UIMenu();
  menu->addItem("Filtering", nullptr, filtering);
  menu->addItem("ColorMode", nullptr, colorMode);
  setMenu(menu);
}

// Gives back the reference taken in setTexture.
UITexture::~UITexture() {
  if (mpTexture) mpTexture->release();
  mpTexture = nullptr;
}

void UITexture::setTexture(Texture* texture) {
  // The new reference first: the old texture may be the same one, held only here.
  if (texture) texture->addRef();
  if (mpTexture) mpTexture->release();
  mpTexture = texture;
  mZoom = 0;
  resizeToZoom();
}

// The mode is stored before the range check: a value past the table is kept, but no item gets
// checked.
void UITexture::setFilteringMode(unsigned int mode) {
  mFilteringMode = mode;
  if (mode >= kFilteringItemNum) return;
  if (UIMenu* items = getMenu()->findSubMenu("Filtering"))
    items->setItemCheck(kFilteringItems[mode], true);
}

void UITexture::setColorMode(unsigned int mode) {
  mColorMode = mode;
  if (mode >= kColorModeItemNum) return;
  if (UIMenu* items = getMenu()->findSubMenu("ColorMode"))
    items->setItemCheck(kColorModeItems[mode], true);
}

// Zoom 0 and -1 both give the texture's own size. For a texture 256 wide, zoom 1 gives 512 and -2
// gives 128; division rounds down.
void UITexture::resizeToZoom() {
  if (!mpTexture) {
    setSize(sSize(0, 0));
    return;
  }
  const unsigned int width = mpTexture->getWidth();
  const unsigned int height = mpTexture->getHeight();
  if (mZoom < 0) {
    const unsigned int by = static_cast<unsigned int>(-mZoom);
    setSize(sSize(width / by, height / by));
  } else {
    const unsigned int by = static_cast<unsigned int>(mZoom) + 1;
    setSize(sSize(width * by, height * by));
  }
}

// Takes one step per event, whatever the amount, and undoes it if either side would pass its
// limit. Only reductions test the minimum and only enlargements the maximum, so a step back
// towards the texture's own size is not held up.
void UITexture::eventMouseWheel(sPoint const& amount) {
  if (!mpTexture) return;
  const u64 width = mpTexture->getWidth();
  const u64 height = mpTexture->getHeight();
  if (amount.y < 0) {
    --mZoom;
    if (mZoom < 0) {
      const u64 by = static_cast<u64>(-static_cast<s64>(mZoom));
      if (width / by < kMinimumSize || height / by < kMinimumSize) ++mZoom;
    }
  } else if (amount.y > 0) {
    ++mZoom;
    if (mZoom >= 0) {
      // The 64-bit product cannot wrap round and slip under the limit.
      const u64 by = static_cast<u64>(mZoom) + 1;
      if (width * by > kMaximumZoomedSize || height * by > kMaximumZoomedSize) --mZoom;
    }
  }
  resizeToZoom();
}

void UITexture::eventPaint(UIPainter* painter) {
  const sRect rect(getSize());
  // The black ground shows through wherever the texture is blended by its alpha.
  painter->drawRect(rect, sColor::Black);
  if (!mpTexture) return;
  const UIPainter::eBlendMode blendMode = painter->getBlendMode();
  painter->setBlendMode(mColorMode == eColorModeRGBA ? UIPainter::eBlendModeAlpha
                                                     : UIPainter::eBlendModeNone);
  painter->setTextureFiltering(mFilteringMode == eFilteringModeLinear
                                   ? UIPainter::eTextureFilteringLinear
                                   : UIPainter::eTextureFilteringPoint);
  // One channel shows alone and opaque, blending being off.
  sColor color = mColor;
  switch (mColorMode) {
    case eColorModeRed:
      color = sColor(mColor.red, 0, 0, 255);
      break;
    case eColorModeGreen:
      color = sColor(0, mColor.green, 0, 255);
      break;
    case eColorModeBlue:
      color = sColor(0, 0, mColor.blue, 255);
      break;
    default:
      break;
  }
  painter->setTexture(mpTexture);
  // The coordinates span the texture's full width and height in texels, whatever the zoom.
  painter->drawRect(rect, color, sTexcoord(0, 0),
                    sTexcoord(static_cast<unsigned short>(mpTexture->getWidth()),
                              static_cast<unsigned short>(mpTexture->getHeight())));
  // The elements painted after this one find the painter as it was.
  painter->setBlendMode(blendMode);
}
