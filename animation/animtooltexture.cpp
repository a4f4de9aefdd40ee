/*
 * Lets the user choose an animation's texture and mark which part of it a cell or generator shows.
 * TextureForm puts fields for texture, width and height at the left and a scrolling TextureView
 * beside them. The view's update picks up a change of texture and resizes the scrolled region;
 * keys and mouse drags then write texture coordinates and size straight into the selected track's
 * object. View positions are texels times an integer zoom, so input is divided by the zoom and
 * painting multiplies by it. Zoom, drag mode and flags share the word mState.
 */
#include <algorithm>
#include <cstdlib>

#include "animation/animation.h"
#include "animation/animsequencer.h"
#include "animation/animtool.h"
#include "animation/animtoolscroll.h"
#include "editors/uiresourcecontrol.h"
#include "editors/uitextcontrol.h"
#include "engine/resourceproperty.h"
#include "engine/textureresource.h"
#include "foundation/functor.h"
#include "object/property.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencerresourceintermediate.h"
#include "ui/uimenu.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace {

const unsigned int kPrimaryButton = 1;
const unsigned int kKeySpace = 32;
const unsigned int kKeyPlus = 43;
const unsigned int kKeyMinus = 45;
const unsigned int kKeyF = 70;
const unsigned int kKeyLeft = 160;
const unsigned int kKeyUp = 161;
const unsigned int kKeyRight = 162;
const unsigned int kKeyDown = 163;
const int kGridStep = 16;
// The fields stand left of the scrolling texture.
const int kFieldWidth = 96;
// Size of the client region until the view's update has a texture to measure.
const int kClientSize = 1024;
// Texture coordinates are narrowed to unsigned short after a step, so they must stop at this
// value.
const unsigned int kTexcoordMax = 0xFFFF;
const unsigned int kSizeMax = 0xFFFFFFFFu;

typedef TextureForm::TextureView TextureView;

// One step of an arrow key, stopping at 0 and at the maximum instead of wrapping.
unsigned int stepWithin(unsigned int value, int step, unsigned int maximum) {
  // Only the sign of step counts; the distance is one. The limits are compared before the
  // arithmetic, because 0 - 1 and kSizeMax + 1 would wrap: 0 stepped down stays 0.
  if (step < 0) return value == 0 ? 0 : value - 1;
  return value >= maximum ? maximum : value + 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TextureForm

TextureForm::TextureForm(AnimToolAccess* tool)
    : UIForm(eFormAttributeScrollBar), mpTool(tool), mpView(nullptr) {
  // The controls are bound to the form's getters and setters instead of a stored value. These look
  // up the edited resource on each call, so the fields follow a switch to another animation.
  UITextureResourceControl* texture =
      new UITextureResourceControl(new IndirectResourceProperty("Texture", this,
                                                                &TextureForm::getTexture,
                                                                &TextureForm::setTexture, 0),
                                   false, UIControl::kCurrentIndex);
  texture->setPosition(sPoint(0, 0));
  add(texture);
  UIParameterControl* width =
      new UIParameterControl(new IndirectProperty<unsigned int>("Width", this,
                                                                &TextureForm::getTextureWidth,
                                                                &TextureForm::setTextureWidth, 0),
                             true, UIControl::eModeDecimal, UIControl::kCurrentIndex, 0);
  width->setPosition(sPoint(0, 96));
  add(width);
  UIParameterControl* height =
      new UIParameterControl(new IndirectProperty<unsigned int>("Height", this,
                                                                &TextureForm::getTextureHeight,
                                                                &TextureForm::setTextureHeight, 0),
                             true, UIControl::eModeDecimal, UIControl::kCurrentIndex, 0);
  height->setPosition(sPoint(0, 128));
  add(height);
  // The view goes into the client region, which starts at x = 96 beside the fields, and has no
  // extent until its update finds a texture.
  mpView = new TextureView(this, tool);
  mpView->setPosition(sPoint(0, 0));
  mpView->setSize(sSize(0, 0));
  addClient(mpView);
  setClientRegion(sRect(kFieldWidth, 0, kFieldWidth + kClientSize, kClientSize));
}

// Null covers three cases: no tool, nothing being edited, or an edited resource that is not an
// AnimResource. The accessors below build on this, giving a null texture or a width and height of
// 0.
AnimResource* TextureForm::getAnimation() const {
  if (!mpTool) return nullptr;
  SequencerResourceIntermediate* resource = mpTool->getEditedResource();
  return resource ? resource->cast<AnimResource>() : nullptr;
}

TextureResource* TextureForm::getTexture() const {
  AnimResource* animation = getAnimation();
  return animation ? animation->getTexture() : nullptr;
}

void TextureForm::setTexture(TextureResource* texture) {
  if (AnimResource* animation = getAnimation()) animation->setTexture(texture);
}

unsigned int TextureForm::getTextureWidth() const {
  TextureResource* texture = getTexture();
  return texture ? texture->getWidth() : 0;
}

unsigned int TextureForm::getTextureHeight() const {
  TextureResource* texture = getTexture();
  return texture ? texture->getHeight() : 0;
}

// ---------------------------------------------------------------------------------------------
// TextureForm::TextureView

TextureView::TextureView(TextureForm* form, AnimToolAccess* tool)
    : UIBase(0),
      mpTool(tool),
      mpForm(form),
      mpTexture(nullptr),
      mBackgroundColor(sColor::Black),
      mDragOrigin(0, 0),
      mState(kStateGrid | (1u << kZoomShift)) {
  // mState has just been set to grid on and zoom 1. The zoom sits above kZoomShift in the same
  // word as the flags and the drag mode, so later writes must touch only their own bits.
  UIMenu* menu = new UIMenu();
  menu->addItem("Grid", new Functor<TextureView, void, void>(this, &TextureView::eventGrid),
                nullptr, UIMenu::eItemAttributeCheck, true, true);
  setMenu(menu);
}

TextureView::~TextureView() {
  // Gives back the reference that update took on the texture being shown.
  if (mpTexture) mpTexture->release();
  mpTexture = nullptr;
}

// Without a texture the size is 0 by 0, which also shrinks the view and its scroll region when
// update finds the texture gone.
sSize TextureView::getZoomedSize(unsigned int zoom) const {
  if (!mpTexture) return sSize(0, 0);
  return sSize(mpTexture->getWidth() * zoom, mpTexture->getHeight() * zoom);
}

// The far edge itself is allowed, so that a drag can take in the last texel: a texture 64 wide at
// zoom 2 accepts 0 to 128, and 128 / 2 gives 64.
sPoint TextureView::clampToTexture(sPoint const& point) const {
  const sSize size = getZoomedSize(getZoom());
  return sPoint(std::min(std::max(point.x, 0), static_cast<int>(size.width)),
                std::min(std::max(point.y, 0), static_cast<int>(size.height)));
}

ObjectBase* TextureView::getSelectPrimitive() const {
  ObjectBase* object = mpTool ? mpTool->getSelectedTrackObject() : nullptr;
  if (!object) return nullptr;
  // Exact type comparison: collisions, nested sequences and derived classes give null. Callers
  // depend on it, since whatever is not an AnimCell here must be an AnimGenerator.
  const TypeInfo* type = object->getTypeInfo();
  if (type == AnimCell::getStaticTypeInfo() || type == AnimGenerator::getStaticTypeInfo())
    return object;
  return nullptr;
}

void TextureView::update(float delta) {
  // Without an edited sequence the view keeps the texture it shows.
  if (mpTool && mpTool->getEditedResource()) {
    TextureResource* texture = mpForm->getTexture();
    if (texture != mpTexture) {
      // The view holds its own reference because the resource may switch textures between two
      // updates while this one is still painted. The new texture gains its reference before the
      // old one loses its own.
      if (texture) texture->addRef();
      if (mpTexture) mpTexture->release();
      mpTexture = texture;
      // Must come after mpTexture has changed, since the size is computed from it. Scrolling
      // restarts at the corner because the old position means nothing on another texture.
      const sSize size = getZoomedSize(getZoom());
      setSize(size);
      const sPoint corner = mpForm->getClientRegion().getTranslate();
      mpForm->setClientRegion(sRect(corner, size));
      mpForm->updateClientRegion();
      mpForm->setScrollBarPosition(sPoint(0, 0));
    }
  }
  UIBase::update(delta);
}

// Changes the zoom while keeping the middle of the visible part in place. Values outside 1 to
// kMaxZoom are ignored, and so is a previous zoom of 0, which rezoomed would divide by.
void TextureView::setZoom(unsigned int zoom) {
  const unsigned int previous = getZoom();
  if (!mpTexture || zoom == 0 || zoom > kMaxZoom || previous == 0) return;
  // The scroll position is read before the region changes and the range after it, as rezoomed
  // expects. With scroll 100, range 200 and zoom going from 1 to 2, the new position is (100 +
  // 100) * 2 - 100 = 300.
  const sPoint scroll = mpForm->getScrollBarPosition();
  const sSize size = getZoomedSize(zoom);
  setSize(size);
  mpForm->setClientRegion(sRect(mpForm->getClientRegion().getTranslate(), size));
  mpForm->updateClientRegion();
  mpForm->setScrollBarPosition(
      animtool_scroll::rezoomed(scroll, mpForm->getScrollBarRange(), previous, zoom));
  // The old zoom bits are cleared first; merely adding 2 to a stored 1 with an or would give 3.
  mState = (mState & ~(kZoomMask << kZoomShift)) | (zoom << kZoomShift);
}

// The first switch serves the view itself and works without a selection; the second edits the
// selected cell or generator and is reached only when there is one.
void TextureView::eventKeyDown(unsigned int keyCode, unsigned int combinationKey) {
  const unsigned int zoom = getZoom();
  switch (keyCode) {
    case kKeyPlus:
      if (zoom < kMaxZoom) setZoom(zoom + 1);
      break;
    case kKeyMinus:
      if (zoom > 1) setZoom(zoom - 1);
      break;
    case kKeySpace:
      mState |= kStatePanKey;
      break;
    default:
      break;
  }
  ObjectBase* object = getSelectPrimitive();
  if (!object) return;
  AnimCell* cell = object->cast<AnimCell>();
  AnimGenerator* generator = cell ? nullptr : object->cast<AnimGenerator>();
  // The generator is used without a null check because getSelectPrimitive returns nothing but the
  // two exact types.
  sSize size = cell ? cell->getSize() : generator->getSize();
  sTexcoord uv = cell ? cell->getUV() : generator->getUV();
  // With shift held, the arrows change the size by one texel per key event; without it they move
  // the texture coordinate.
  const bool shift = (combinationKey & UISystem::eCombinationShift) != 0;
  const unsigned int z = getZoom();
  switch (keyCode) {
    case kKeyLeft:
      if (shift) {
        size.width = stepWithin(size.width, -1, kSizeMax);
      } else {
        uv.x = static_cast<unsigned short>(stepWithin(uv.x, -1, kTexcoordMax));
      }
      break;
    case kKeyRight:
      if (shift) {
        size.width = stepWithin(size.width, 1, kSizeMax);
      } else {
        uv.x = static_cast<unsigned short>(stepWithin(uv.x, 1, kTexcoordMax));
      }
      break;
    case kKeyUp:
      if (shift) {
        size.height = stepWithin(size.height, -1, kSizeMax);
      } else {
        uv.y = static_cast<unsigned short>(stepWithin(uv.y, -1, kTexcoordMax));
      }
      break;
    case kKeyDown:
      if (shift) {
        size.height = stepWithin(size.height, 1, kSizeMax);
      } else {
        uv.y = static_cast<unsigned short>(stepWithin(uv.y, 1, kTexcoordMax));
      }
      break;
    case kKeyF: {
      // Centres the view on the middle of the primitive, passed in unzoomed texels. With uv.x 32,
      // width 16, zoom 4 and a range of 100, the position is 40 * 4 - 50 = 110.
      mpForm->setScrollBarPosition(
          animtool_scroll::centredOn(static_cast<s64>(uv.x) + size.width / 2,
                                     static_cast<s64>(uv.y) + size.height / 2, z,
                                     mpForm->getScrollBarRange()));
      break;
    }
    default:
      break;
  }
  // Size and coordinate are written back after any key, so one that matched no case stores the
  // values just read.
  if (cell) {
    cell->setSize(size);
    cell->setUV(uv);
  } else {
    generator->setSize(size);
    generator->setUV(uv);
  }
}

void TextureView::eventKeyUp(unsigned int keyCode, unsigned int combinationKey) {
  if (keyCode == kKeySpace && combinationKey == 0) mState &= ~kStatePanKey;
}

void TextureView::eventMouseDown(sPoint const& position, unsigned int button) {
  // The old mode is cleared before the checks, so a press that starts nothing cannot leave an
  // earlier drag running.
  mState &= ~kDragModeMask;
  if (button != kPrimaryButton || !mpTool || !mpTexture || !mpTool->getPreviewPlayer()) return;
  if (mState & kStatePanKey) {
    // mDragOrigin has two meanings: the scroll position at the press for a pan, and the pressed
    // point in view coordinates for a rectangle. The held pan key takes precedence over a
    // selection.
    mDragOrigin = mpForm->getScrollBarPosition();
    mState |= eDragPan;
  } else if (getSelectPrimitive()) {
    mDragOrigin = clampToTexture(position);
    mState |= eDragRectangle;
  }
}

void TextureView::eventMouseMove(sPoint const& position) {
  if (!isDragging() || getDragButton() != kPrimaryButton) return;
  const unsigned int mode = getDragMode();
  if (mode == eDragPan) {
    // The position is worked out from the start of the drag instead of being added up by event.
    // Subtracting makes the content follow the pointer: from scroll 100, a drag of 30 to the right
    // gives 70.
    mpForm->setScrollBarPosition(mDragOrigin - getDragAmount());
    return;
  }
  if (mode != eDragRectangle || !mpTool || !mpTexture || !mpTool->getPreviewPlayer()) return;
  // The selection is looked up again on each move, so no object pointer has to stay valid between
  // events.
  ObjectBase* object = getSelectPrimitive();
  if (!object) return;
  // A drag that leaves the texture stops at its edges.
  const sPoint end = clampToTexture(position);
  const int z = static_cast<int>(getZoom());
  // The smaller coordinate becomes the corner, so the direction of the drag does not matter: at
  // zoom 4, dragging from 50 back to 10 gives a uv of 10 / 4 = 2 and a size of 40 / 4 = 10. Both
  // ends were clamped to 0 or more, so the narrowing sees no negative value.
  const sTexcoord uv(static_cast<unsigned short>(std::min(mDragOrigin.x, end.x) / z),
                     static_cast<unsigned short>(std::min(mDragOrigin.y, end.y) / z));
  const sSize size(static_cast<unsigned int>(std::abs(end.x - mDragOrigin.x) / z),
                   static_cast<unsigned int>(std::abs(end.y - mDragOrigin.y) / z));
  if (AnimCell* cell = object->cast<AnimCell>()) {
    cell->setUV(uv);
    cell->setSize(size);
  } else if (AnimGenerator* generator = object->cast<AnimGenerator>()) {
    generator->setUV(uv);
    generator->setSize(size);
  }
}

void TextureView::eventPaint(UIPainter* painter) {
  const sSize size = getSize();
  painter->drawRect(sRect(size), mBackgroundColor);
  const unsigned int zoom = getZoom();
  if (mpTool && mpTool->getEditedResource() && mpTexture) {
    painter->setBlendMode(UIPainter::eBlendModeAlpha);
    painter->setTexture(mpTexture->getTexture());
    // Point filtering keeps the edges between texels sharp when the texture is enlarged.
    painter->setTextureFiltering(UIPainter::eTextureFilteringPoint);
    painter->drawRect(sRect(size), sColor::White, sTexcoord(0, 0),
                      sTexcoord(static_cast<unsigned short>(mpTexture->getWidth()),
                                static_cast<unsigned short>(mpTexture->getHeight())));
    if (mState & kStateGrid) {
      // Grid lines stand 16 texels apart at any zoom and leave out the outer edges, since the
      // loops start one step in and stop before the far side.
      const int step = kGridStep * static_cast<int>(zoom);
      const int width = static_cast<int>(size.width);
      const int height = static_cast<int>(size.height);
      for (int x = step; x < width; x += step)
        painter->drawLine(sPoint(x, 0), sPoint(x, height), sColor::DarkGray);
      for (int y = step; y < height; y += step)
        painter->drawLine(sPoint(0, y), sPoint(width, y), sColor::DarkGray);
    }
  }
  Sequencer* player = mpTool ? mpTool->getPreviewPlayer() : nullptr;
  if (!player) return;
  const int z = static_cast<int>(zoom);
  // Frames are drawn for all cells and generators of the player, not just the selected one. They
  // depend on the player alone and appear even while no texture is shown.
  for (unsigned int i = 0; i < player->getTrackNum(); ++i) {
    const ObjectBase* object = player->getTrackArray()[i].object;
    if (!object) continue;
    const TypeInfo* type = object->getTypeInfo();
    sTexcoord uv;
    sSize extent;
    if (type == AnimCell::getStaticTypeInfo()) {
      const AnimCell* cell = static_cast<const AnimCell*>(object);
      uv = cell->getUV();
      extent = cell->getSize();
    } else if (type == AnimGenerator::getStaticTypeInfo()) {
      const AnimGenerator* generator = static_cast<const AnimGenerator*>(object);
      uv = generator->getUV();
      extent = generator->getSize();
    } else {
      // Other track objects have no texture area; skipping them here also keeps the unset uv and
      // extent from being used.
      continue;
    }
    // Coordinates and size are scaled alike: uv.x 32 with width 16 at zoom 2 gives a frame at 64
    // that is 32 wide.
    painter->drawFrame(sRect(sPoint(uv.x * z, uv.y * z),
                             sSize(extent.width * static_cast<unsigned int>(z),
                                   extent.height * static_cast<unsigned int>(z))),
                       sColor::Red);
  }
}
