/*
 * Shows and edits properties that refer to resources, textures and other objects. The controls
 * keep no copy of the value: each read goes back to the property through its typed intermediate
 * class, reached by an unchecked static_cast, so a constructor must verify the type code before
 * that cast is relied on. Replacing a resource runs through a chain: the ".." button builds a file
 * dialog, the dialog's close callback creates the chosen resource, and setResource writes it to
 * the property between two edit messages. The texture form inherits this chain and replaces
 * layout, painting and the double click.
 */
#include "editors/uiresourcecontrol.h"

#include "editors/textureviewerwindow.h"
#include "editors/toolbase.h"
#include "engine/renderobject.h"
#include "engine/resourcebase.h"
#include "engine/resourceproperty.h"
#include "engine/resourcesystem.h"
#include "engine/textureresource.h"
#include "foundation/debug.h"
#include "foundation/functor.h"
#include "foundation/utils.h"
#include "object/objectproperty.h"
#include "object/property.h"
#include "object/typeinfo.h"
#include "ui/uibutton.h"
#include "ui/uifiledialog.h"
#include "ui/uimenu.h"
#include "ui/uimessage.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace {

// Equal to a text line's height, so the button fits an element row of 16 pixels.
const unsigned int kButtonSize = 16;
// Also the width of the thumbnail, so on an element of a texture property the field starts at the
// thumbnail's right edge.
const int kLabelWidth = 64;
const int kLineHeight = 16;
// The square the thumbnail is squeezed into, below the name.
const sRect kThumbnail(0, 16, 64, 80);

// The double-click handlers compare their button argument with this and ignore other buttons.
const unsigned int kPrimaryButton = 1;

// A texture viewer window on the texture, handed to the UI system; nothing without a texture.
void openViewer(Texture* texture) {
  if (texture == nullptr) return;
  TextureViewerWindow* viewer = new TextureViewerWindow();
  viewer->setTexture(texture);
  UISystem::getInstance()->addWindow(viewer);
}

// Guards the static_casts to the intermediate property classes below, which check nothing
// themselves.
void checkType(PropertyBase* property, unsigned int type) {
  DEV_CHECK(property->getType() == type, "Property type missmatch.");
}

// The paint methods call this before they draw the name as text.
void checkNamed(PropertyBase* property) {
  DEV_CHECK(property->getName() != nullptr, "Nameless property.");
}

// The square in black, and the whole texture drawn into it when there is one.
void paintThumbnail(UIPainter* painter, Texture* texture) {
  painter->drawRect(kThumbnail, sColor::Black);
  // The black square is already drawn at this point, so it stands for a missing texture.
  if (texture == nullptr) return;
  painter->setBlendMode(UIPainter::eBlendModeAlpha);
  painter->setTextureFiltering(UIPainter::eTextureFilteringLinear);
  painter->setTexture(texture);
  // The source rectangle spans the whole texture in texels, and the target is always 64 x 64, so
  // proportions are not kept: a 256 x 128 texture is shrunk four times across and twice down.
  const sTexcoord size(static_cast<unsigned short>(texture->getWidth()),
                       static_cast<unsigned short>(texture->getHeight()));
  painter->drawRect(kThumbnail, sColor::White, sTexcoord(0, 0), size);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// UIResourceControl

UIResourceControl::UIResourceControl(PropertyBase* property, bool readOnly, unsigned int index)
    : UIControl(property, readOnly, index, 0), mpButton(nullptr) {
  checkType(property, ePropertyResource);
  mpButton = new UIButton(this, &UIResourceControl::openFile, "..");
  add(mpButton);
  // On the current index the name and the field take two lines of 16. An element has one line: 64
  // pixels of name, 80 of field and 16 of button make 160.
  setMinimumSize(index == kCurrentIndex ? sSize(96, 32) : sSize(160, 16));
  setDefaultSize();
  // Needs mpButton. Inside this constructor the virtual call reaches this class's align even for
  // the texture form, which therefore lays itself out again in its own constructor.
  align();
  UIMenu* menu = new UIMenu();
  menu->addItem("Empty",
                new Functor<UIResourceControl, void, void>(this, &UIResourceControl::setEmpty));
  setMenu(menu);
}

// The cast holds because the constructor checked the type code. The callers here only borrow the
// result and do not release it.
ResourceBase* UIResourceControl::getResource() const {
  return static_cast<ResourcePropertyIntermediate*>(getProperty())->get(getIndex());
}

// Goes through setResource, so emptying the field is announced as an edit just like choosing a
// file.
void UIResourceControl::setEmpty() { setResource(nullptr); }

// The end message must come after the set, since a receiver that reads the property on it would
// otherwise store the old resource.
void UIResourceControl::setResource(ResourceBase* resource) {
  sendMessage(UIBeginEditMessage(), this);
  static_cast<ResourcePropertyIntermediate*>(getProperty())->set(resource, getIndex());
  sendMessage(UIEndEditMessage(), this);
}

// Asks throwaway instances of the property's resource class for their filter texts and opens a
// file dialog with them. The choice arrives later in notifySelectFile; nothing is written to the
// property here.
void UIResourceControl::openFile(UIButton*) {
  const TypeInfo* type = static_cast<ResourcePropertyIntermediate*>(getProperty())->getTypeInfo();
  // The filter texts live in the instances until the dialog has copied them.
  ResourceBase* instances[kFilterNum] = {};
  // One slot more than the instances, for the null that ends the list.
  const char* filters[kFilterNum + 1] = {};
  unsigned int count = 0;
  ObjectBase* object = type ? type->newInstance() : nullptr;
  if (object) {
    ResourceBase* resource = static_cast<ResourceBase*>(object);
    instances[count] = resource;
    filters[count++] = resource->getFilter();
    // A native resource also offers the files of its intermediate types: first
    // getIntermediateType, then getExtraIntermediateType(0), (1) and so on, until one is null or
    // the array is full.
    if (resource->getAttribute() & ResourceBase::eAttributeNative) {
      const TypeInfo* made = resource->getIntermediateType();
      for (unsigned int n = 0; made && count < kFilterNum; ++n) {
        // A type that yields no instance uses no slot, and the loop still moves on to the next
        // extra type.
        if (ObjectBase* other = made->newInstance()) {
          instances[count] = static_cast<ResourceBase*>(other);
          filters[count] = instances[count]->getFilter();
          ++count;
        }
        made = resource->getExtraIntermediateType(n);
      }
    }
  }
  // A class without a filter text gives no entry.
  unsigned int kept = 0;
  // Compacts the list in place. kept never passes i, so no unread entry is overwritten: the texts
  // A, null, B become A, B with kept at 2, and the null goes behind them.
  for (unsigned int i = 0; i < count; ++i)
    if (filters[i]) filters[kept++] = filters[i];
  filters[kept] = nullptr;
  // Without an instance (an abstract resource type, or none) every file is listed.
  UIFileDialog* dialog =
      new UIFileDialog("Resource open", this, &UIResourceControl::notifySelectFile, "All",
                       kept ? filters : nullptr, false, nullptr);
  // Runs up to count, not kept, because an instance without a filter text must be released too. It
  // has to stay behind the dialog's construction, which reads the texts.
  for (unsigned int i = 0; i < count; ++i) instances[i]->release();
  if (UISystem* ui = UISystem::getInstance()) {
    ui->addWindow(dialog);
  } else {
    // Without a UI system nothing takes the dialog over, so it is deleted here.
    delete dialog;
  }
}

// The dialog's close callback. Cancel, a missing extension, an unknown type or an empty path each
// return before the property is touched.
void UIResourceControl::notifySelectFile(UIDialog* dialog) {
  if (!dialog || dialog->getReturnValue() != UIDialog::eReturnOk) return;
  UIFileDialog* files = static_cast<UIFileDialog*>(dialog);
  AutoString extension = files->getExtension();
  if (extension.empty()) return;
  ResourceSystem* resources = ResourceSystem::getInstance();
  if (!resources) return;
  // The file's extension, not the property, decides which class is created; the property's class
  // is compared afterwards.
  const TypeInfo* type = resources->getTypeInfoByExtension(extension.c_str());
  if (!type) return;
  AutoString path = files->getResourcePath();
  if (path.empty()) return;
  ResourceBase* resource = resources->createResource(path.c_str(), type);
  // The property keeps it only when it is of the property's class; a file of another class
  // is let go again and announces no edit.
  const TypeInfo* accepted =
      static_cast<ResourcePropertyIntermediate*>(getProperty())->getTypeInfo();
  if (resource && accepted && resource->getTypeInfo()->isDerivedFrom(accepted))
    setResource(resource);
  // Gives up the reference this function got from createResource, whether or not the property took
  // the resource.
  if (resource) resource->release();
}

void UIResourceControl::eventMouseDoubleClick(sPoint const&, unsigned int button) {
  if (button == kPrimaryButton) ToolBase::openFor(getResource());
}

// Keeps the button at the right end, on the second line for the current index. At a width of 96 it
// stands at x = 80.
void UIResourceControl::align() {
  const sSize size = getSize();
  mpButton->setSize(sSize(kButtonSize, kButtonSize));
  const int button = static_cast<int>(mpButton->getSize().width);
  if (getIndex() == kCurrentIndex)
    mpButton->setPosition(sPoint(static_cast<int>(size.width) - button, kLineHeight));
  else
    mpButton->setPosition(sPoint(static_cast<int>(size.width) - button, 0));
}

void UIResourceControl::eventPaint(UIPainter* painter) {
  checkNamed(getProperty());
  painter->drawString(sPoint(0, 0), getName(), UISystem::getInstance()->FontColor);
  // The field ends where the button begins. An element 160 wide gives 144, so its field runs from
  // x = 64 to 144.
  const int width = static_cast<int>(getSize().width) - static_cast<int>(mpButton->getSize().width);
  const sRect field = getIndex() == kCurrentIndex ? sRect(0, kLineHeight, width, 2 * kLineHeight)
                                                  : sRect(kLabelWidth, 0, width, kLineHeight);
  paintField(painter, field, getResource());
}

// The caller supplies the rectangle, which lets the texture form place the same field elsewhere.
void UIResourceControl::paintField(UIPainter* painter, sRect const& field, ResourceBase* resource) {
  UISystem* ui = UISystem::getInstance();
  painter->drawRect(field, ui->ClientRegionColor);
  painter->drawConcaveRect(field);
  if (resource == nullptr) {
    painter->drawString(field, "null", ui->ClientFontColor, UIPainter::eAlignmentLeftCenter);
    return;
  }
  // The path is a copy: the file name points into it.
  const AutoString path = resource->getPath();
  painter->drawString(field, Utils::getFileName(path.c_str()), ui->ClientFontColor,
                      UIPainter::eAlignmentLeftCenter);
}

// ---------------------------------------------------------------------------------------------
// UITextureResourceControl

UITextureResourceControl::UITextureResourceControl(PropertyBase* property, bool readOnly,
                                                   unsigned int index)
    : UIResourceControl(property, readOnly, index) {
  // The base constructor has already set its own sizes and layout, so all three steps are
  // repeated. The height of 80 is the name line plus the 64-pixel thumbnail; the current index
  // adds a field line below, giving 96.
  setMinimumSize(index == kCurrentIndex ? sSize(80, 96) : sSize(144, 80));
  setDefaultSize();
  align();
}

// The button sits in the lower right corner, level with the field at the minimum size: in 80 x 96
// it stands at (64, 80), and the field covers the lines from 80 to 96.
void UITextureResourceControl::align() {
  const sSize size = getSize();
  UIButton* button = getButton();
  button->setSize(sSize(kButtonSize, kButtonSize));
  button->setPosition(sPoint(static_cast<int>(size.width) - static_cast<int>(kButtonSize),
                             static_cast<int>(size.height) - static_cast<int>(kButtonSize)));
}

void UITextureResourceControl::eventPaint(UIPainter* painter) {
  checkNamed(getProperty());
  ResourceBase* resource = getResource();
  Texture* texture = nullptr;
  if (resource != nullptr) {
    TextureResource* textureResource = resource->cast<TextureResource>();
    // Separates an empty property, which is painted as a black square with "null", from a resource
    // of another class, which fails the check.
    DEV_CHECK(textureResource != nullptr, "Not TextureResource.");
    texture = textureResource->getTexture();
  }
  painter->drawString(sPoint(0, 0), getName(), UISystem::getInstance()->FontColor);
  paintThumbnail(painter, texture);
  const int width =
      static_cast<int>(getSize().width) - static_cast<int>(getButton()->getSize().width);
  // On the current index the field lies under the thumbnail; on an element it lies to its right,
  // on the thumbnail's last 16 pixels.
  const sRect field = getIndex() == kCurrentIndex ? sRect(0, 80, width, 80 + kLineHeight)
                                                  : sRect(kLabelWidth, 64, width, 64 + kLineHeight);
  paintField(painter, field, resource);
}

void UITextureResourceControl::eventMouseDoubleClick(sPoint const&, unsigned int button) {
  if (button != kPrimaryButton) return;
  ResourceBase* resource = getResource();
  if (resource == nullptr) return;
  TextureResource* textureResource = resource->cast<TextureResource>();
  DEV_CHECK(textureResource != nullptr, "Not TextureResource.");
  // A resource whose texture is null opens no window, as openViewer returns at once.
  openViewer(textureResource->getTexture());
}

// ---------------------------------------------------------------------------------------------
// UITextureControl

UITextureControl::UITextureControl(PropertyBase* property, unsigned int index)
    : UIControl(property, true, index, 0) {
  // An object property may hold an object of another class, so this code alone does not prove a
  // texture; paint and double click cast and check the object again.
  checkType(property, ePropertyObject);
  // One size for both index forms: a name line of 16 above the 64 x 64 thumbnail.
  setMinimumSize(sSize(64, 80));
  setDefaultSize();
}

void UITextureControl::eventPaint(UIPainter* painter) {
  checkNamed(getProperty());
  ObjectBase* object = static_cast<ObjectPropertyIntermediate*>(getProperty())->get(getIndex());
  Texture* texture = nullptr;
  if (object != nullptr) {
    texture = object->cast<Texture>();
    DEV_CHECK(texture != nullptr, "Not Texture.");
  }
  painter->drawString(sPoint(0, 0), getName(), UISystem::getInstance()->FontColor);
  paintThumbnail(painter, texture);
}

void UITextureControl::eventMouseDoubleClick(sPoint const&, unsigned int button) {
  if (button != kPrimaryButton) return;
  ObjectBase* object = static_cast<ObjectPropertyIntermediate*>(getProperty())->get(getIndex());
  // Tested before the cast, which is a call on the object itself.
  if (object == nullptr) return;
  Texture* texture = object->cast<Texture>();
  DEV_CHECK(texture != nullptr, "Not Texture.");
  openViewer(texture);
}

// ---------------------------------------------------------------------------------------------
// UIObjectControl

UIObjectControl::UIObjectControl(PropertyBase* property, bool readOnly, unsigned int index)
    : UIControl(property, readOnly, index, 0) {
  checkType(property, ePropertyObject);
  // There is no child button, so no align is needed: the field is only painted, and its place is
  // worked out at each paint.
  setMinimumSize(index == kCurrentIndex ? sSize(80, 32) : sSize(144, 16));
  setDefaultSize();
  UIMenu* menu = new UIMenu();
  menu->addItem("Empty",
                new Functor<UIObjectControl, void, void>(this, &UIObjectControl::setEmpty));
  setMenu(menu);
}

void UIObjectControl::setEmpty() {
  static_cast<ObjectPropertyIntermediate*>(getProperty())->set(nullptr, getIndex());
}

void UIObjectControl::eventPaint(UIPainter* painter) {
  checkNamed(getProperty());
  UISystem* ui = UISystem::getInstance();
  painter->drawString(sPoint(0, 0), getName(), ui->FontColor);
  // Nothing stands beside the field, so it runs to the control's right edge.
  const int width = static_cast<int>(getSize().width);
  const sRect field = getIndex() == kCurrentIndex ? sRect(0, kLineHeight, width, 2 * kLineHeight)
                                                  : sRect(kLabelWidth, 0, width, kLineHeight);
  painter->drawRect(field, ui->ClientRegionColor);
  painter->drawConcaveRect(field);
  ObjectBase* object = static_cast<ObjectPropertyIntermediate*>(getProperty())->get(getIndex());
  // The class comes from the held object, not from the property, so a derived object shows its own
  // class name.
  const char* text = object != nullptr ? object->getTypeInfo()->getName() : "null";
  painter->drawString(field, text, ui->ClientFontColor, UIPainter::eAlignmentLeftCenter);
}
