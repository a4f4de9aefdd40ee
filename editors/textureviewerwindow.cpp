/*
 * Lays out a texture view with a tint column to its left, and passes the texture on to the view.
 * The tint control edits the view's colour directly through a property, so the window keeps no
 * colour itself. setTexture keeps the window's pointer and the view's in step.
 */
#include "editors/textureviewerwindow.h"

#include "editors/uicolorcontrol.h"
#include "editors/uicontrol.h"
#include "editors/uitexture.h"
#include "engine/renderobject.h"
#include "object/property.h"
#include "ui/uiform.h"

TextureViewerWindow::TextureViewerWindow()
    : UIWindow(eStyleConvex,
               eWindowAttributeTitleBar | eWindowAttributeMovable | eWindowAttributeSizable, true,
               true, true, UIForm::eFormAttributeScrollBar, nullptr),
      mpTexture(nullptr),
      mpSideForm(nullptr),
      mpView(nullptr) {
  setTitle(AutoString("TextureViewer"));
  setSize(sSize(512, 256));
  // Made before the side form, because the tint property below binds to this object.
  mpView = new UITexture();
  // The view starts where the column ends: at 192 of the window's 512, which leaves at most 320
  // beside it.
  mpView->setPosition(sPoint(kSideWidth, 0));
  addClient(mpView);
  mpSideForm = new UIForm(UIForm::eFormAttributeFlowLayout);
  mpSideForm->setPosition(sPoint(0, 0));
  // At 320 the column is taller than the window's initial 256.
  mpSideForm->setSize(sSize(kSideWidth, kSideHeight));
  mpSideForm->setClientRegion(sRect(0, 0, kSideWidth, kSideHeight));
  // The read-only size editor above the tint comes with the compound value editors.
  mpSideForm->addClient(
      new UIColorControl(new IndirectProperty<sColor>("Color", mpView, &UITexture::getColor,
                                                      &UITexture::setColor, 0),
                         false, UIControl::kCurrentIndex));
  addClient(mpSideForm);
}

TextureViewerWindow::~TextureViewerWindow() {
  if (mpTexture) mpTexture->release();
  mpTexture = nullptr;
}

void TextureViewerWindow::setTexture(Texture* texture) {
  // The new reference first: the texture held may be the one set again.
  if (texture) texture->addRef();
  // This cannot free the old texture yet: the view keeps its own reference until it is given the
  // new one below.
  if (mpTexture) mpTexture->release();
  mpTexture = texture;
  mpView->setTexture(texture);
}

sSizeTemplate<unsigned int, 2147483647u> TextureViewerWindow::getTextureSize() const {
  if (!mpTexture) return sSizeTemplate<unsigned int, 2147483647u>(0, 0);
  return sSizeTemplate<unsigned int, 2147483647u>(mpTexture->getWidth(), mpTexture->getHeight());
}

void TextureViewerWindow::eventPaint(UIPainter* painter) { UIWindow::eventPaint(painter); }

void TextureViewerWindow::updateRegion(sRect const& parentAbsRegion,
                                       sRect const& parentDrawRegion) {
  // Names UIBase explicitly, so an override in a class between it and this one is passed over.
  UIBase::updateRegion(parentAbsRegion, parentDrawRegion);
}
