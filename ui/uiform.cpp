#include "ui/uiform.h"

#include "ui/uipainter.h"
#include "ui/uisystem.h"

// ---------------------------------------------------------------------------------------------
// UIForm::UIClientHolder

UIForm::UIClientHolder::UIClientHolder(UIForm* form)
    : UIBase(0), mpForm(form), mClientPosition(0, 0) {}

void UIForm::UIClientHolder::updateRegion(sRect const& parentAbsRegion,
                                          sRect const& parentDrawRegion) {
  placeRegion(parentAbsRegion, parentDrawRegion);
  sRect shifted = getAbsRegion();
  shifted.translateRel(mClientPosition);
  const sRect draw = getDrawRegion();
  for (LinkIterator<UIBase> it = getChildrenBegin(); it != getChildrenEnd(); ++it)
    (*it)->updateRegion(shifted, draw);
}

void UIForm::UIClientHolder::eventMouseWheel(sPoint const&) {
  // The scroll bars that take the wheel with attribute bit 1 come with the scroll bar.
  delegate();
}

void UIForm::UIClientHolder::eventKeyDown(unsigned int, unsigned int) { delegate(); }
void UIForm::UIClientHolder::eventKeyUp(unsigned int, unsigned int) { delegate(); }
void UIForm::UIClientHolder::eventBeginEdit() { delegate(); }
void UIForm::UIClientHolder::eventEndEdit() { delegate(); }
void UIForm::UIClientHolder::eventCustom(UIMessage const&) { delegate(); }

// ---------------------------------------------------------------------------------------------
// UIForm

UIForm::UIForm(unsigned int formAttribute)
    : UIBase(0),
      mpClientHolder(nullptr),
      mClientRegion(0, 0, 0, 0),
      mLastSize(0, 0),
      mFormAttribute(formAttribute),
      mFormStatus(0) {
  mpClientHolder = new UIClientHolder(this);
  add(mpClientHolder);
}

void UIForm::addClient(UIBase* client) { mpClientHolder->add(client); }

void UIForm::removeClient() { mpClientHolder->removeChildren(); }

sRect UIForm::getClientExistRegion() const {
  sRect region = mpClientHolder->getChildrenRegion();
  region.translateRel(mpClientHolder->getPosition());
  return region;
}

sSize UIForm::alignClient(unsigned int width) {
  sRect extent(0, 0, 0, 0);
  sPoint cursor(0, 0);
  for (LinkIterator<UIBase> it = mpClientHolder->getChildrenBegin();
       it != mpClientHolder->getChildrenEnd(); ++it) {
    UIBase* client = *it;
    if (client->getAttribute() & eAttributeLayout) {
      client->setPosition(sPoint(0, extent.bottom));
      client->setSize(sSize(width, client->getSize().height));
      extent |= client->getRelRegion();
      cursor = sPoint(0, extent.bottom + kFlowGap);
      continue;
    }
    const unsigned int clientWidth = client->getSize().width;
    if (static_cast<unsigned int>(cursor.x) + clientWidth + kFlowGap > width) {
      client->setPosition(sPoint(0, extent.bottom + kFlowGap));
      cursor = sPoint(static_cast<int>(clientWidth) + kFlowGap, extent.bottom + kFlowGap);
    } else {
      client->setPosition(cursor);
      cursor.x += static_cast<int>(clientWidth) + kFlowGap;
    }
    extent |= client->getRelRegion();
  }
  return sSize(static_cast<unsigned int>(extent.right), static_cast<unsigned int>(extent.bottom));
}

void UIForm::updateClientRegion() {
  const sRect whole(getSize());
  // Rectangles apart give (0, 0, 0, 0).
  const sRect region = whole & mClientRegion;
  if (mFormAttribute & eFormAttributeFlowLayout) alignClient(region.getWidth());
  // The scroll bars of attribute bit 1 come with the scroll bar; until then the client
  // position stays as setClientPosition left it.
  mpClientHolder->setPosition(region.getTranslate());
  mpClientHolder->setSize(region.getSize());
}

void UIForm::update(float delta) {
  updateClientRegion();
  UIBase::update(delta);
}

void UIForm::eventSize() {
  const sSize size = getSize();
  if ((mFormAttribute & eFormAttributeFollowSize) && (getStatus() & eStatusCreated)) {
    mClientRegion.right += static_cast<int>(size.width) - static_cast<int>(mLastSize.width);
    mClientRegion.bottom += static_cast<int>(size.height) - static_cast<int>(mLastSize.height);
  }
  mLastSize = size;
}

void UIForm::eventPaint(UIPainter* painter) {
  if (mFormAttribute & eFormAttributePaintClient)
    painter->drawRect(mClientRegion, UISystem::getInstance()->ClientRegionColor);
}
