#include "ui/uidesktop.h"

#include "engine/renderobject.h"
#include "engine/resourceproperty.h"
#include "engine/textureresource.h"
#include "object/propertylist.h"
#include "object/upcalls.h"
#include "ui/uipainter.h"

UIDesktop::UIDesktop() : UIBase(0), mpWallpaper(nullptr) {}

UIDesktop::~UIDesktop() {
  if (mpWallpaper) mpWallpaper->release();
}

void UIDesktop::makePropertyList(PropertyList& list) {
  list.add(
      new ResourceProperty("Wallpaper", TextureResource::getStaticTypeInfo(), &mpWallpaper, 0));
}

void UIDesktop::makeUIList(List<UIBase>& list) {
  const InspectorWidgets::sOptions editable = {false, 0, ~0u, 0, 0, 0};
  InspectorWidgets::add(list, InspectorWidgets::eEditorTextureResource,
                        new ResourceProperty("Wallpaper", TextureResource::getStaticTypeInfo(),
                                             &mpWallpaper, 0),
                        editable);
}

TextureResource* UIDesktop::getWallpaper() const {
  return static_cast<TextureResource*>(mpWallpaper);
}

void UIDesktop::eventPaint(UIPainter* painter) {
  TextureResource* wallpaper = getWallpaper();
  if (!wallpaper) return;
  Texture* texture = wallpaper->getTexture();
  // A resource whose image never loaded has no texels to show.
  if (!texture) return;
  painter->setBlendMode(UIPainter::eBlendModeNone);
  painter->setTextureFiltering(UIPainter::eTextureFilteringLinear);
  painter->setTexture(texture);
  const sSize size = getSize();
  painter->drawRect(sRect(size), sColor::White, sTexcoord(0, 0),
                    sTexcoord(static_cast<unsigned short>(texture->getWidth()),
                              static_cast<unsigned short>(texture->getHeight())));
}
