#include "ui/uidesktop.h"

#include "engine/renderobject.h"
#include "engine/resourceproperty.h"
#include "engine/textureresource.h"
#include "object/propertylist.h"
#include "object/typeinfo.h"
#include "ui/uidialog.h"
#include "ui/uimenu.h"
#include "object/upcalls.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace {

// Constant-initialised: registrations from static initialisers find them ready.
DesktopWindows::WindowMaker gSystemManagerMaker;
DesktopWindows::WindowMaker gResourceManagerMaker;
DesktopWindows::ToolPickerMaker gToolPickerMaker;
DesktopWindows::PickedTool gPickedTool;

const unsigned int kShortcutCombination =
    UISystem::eCombinationOption | UISystem::eCombinationControl;

void open(UIWindow* window) {
  if (!window) return;
  if (UISystem* ui = UISystem::getInstance()) {
    ui->addWindow(window);
  } else {
    delete window;
  }
}

typedef Functor<UIDesktop, void, void> Action;

}  // namespace

void DesktopWindows::setSystemManager(WindowMaker maker) { gSystemManagerMaker = maker; }
void DesktopWindows::setResourceManager(WindowMaker maker) { gResourceManagerMaker = maker; }
void DesktopWindows::setToolPicker(ToolPickerMaker maker, PickedTool picked) {
  gToolPickerMaker = maker;
  gPickedTool = picked;
}

UIWindow* DesktopWindows::makeSystemManager() {
  return gSystemManagerMaker ? gSystemManagerMaker() : nullptr;
}
UIWindow* DesktopWindows::makeResourceManager() {
  return gResourceManagerMaker ? gResourceManagerMaker() : nullptr;
}
UIWindow* DesktopWindows::makeToolPicker(UIDesktop* desktop) {
  return gToolPickerMaker ? gToolPickerMaker(desktop) : nullptr;
}
const TypeInfo* DesktopWindows::getPickedTool(UIDialog* picker) {
  return gPickedTool ? gPickedTool(picker) : nullptr;
}

UIShortcut<UIDesktop> UIDesktop::mShortcutTable[2] = {
    UIShortcut<UIDesktop>(83, kShortcutCombination, &UIDesktop::launchSystemManager),
    UIShortcut<UIDesktop>(82, kShortcutCombination, &UIDesktop::launchResourceManager),
};

UIDesktop::UIDesktop() : UIBase(0), mpWallpaper(nullptr) {
  UIMenu* menu = new UIMenu();
  menu->addItem("SystemManager", new Action(this, &UIDesktop::launchSystemManager));
  menu->addItem("ResourceManager", new Action(this, &UIDesktop::launchResourceManager));
  menu->addItem("UnitManager");
  // Choosing it only closes the menu.
  menu->addItem("TextureManager");
  menu->addItem(nullptr, nullptr, nullptr, UIMenu::eItemAttributeSeparator);
  menu->addItem("Tool", new Action(this, &UIDesktop::lanchTool));
  menu->addItem(nullptr, nullptr, nullptr, UIMenu::eItemAttributeSeparator);
  menu->addItem("Change Wallpaper");
  setMenu(menu);
}

UIShortcutBase* UIDesktop::findShortcut(unsigned int keyCode, unsigned int combinationKey) const {
  return UIShortcut<UIDesktop>::find(mShortcutTable, keyCode, combinationKey);
}

void UIDesktop::launchSystemManager() { open(DesktopWindows::makeSystemManager()); }

void UIDesktop::launchResourceManager() { open(DesktopWindows::makeResourceManager()); }

void UIDesktop::lanchTool() { open(DesktopWindows::makeToolPicker(this)); }

void UIDesktop::notifySelectTool(UIDialog* dialog) {
  if (!dialog || dialog->getReturnValue() != UIDialog::eReturnOk) return;
  const TypeInfo* type = DesktopWindows::getPickedTool(dialog);
  if (!type) return;
  ObjectBase* instance = type->newInstance();
  if (!instance) return;
  // The picker lists tool classes only, all windows; anything else is not opened.
  if (!instance->getTypeInfo()->isDerivedFrom(UIWindow::getStaticTypeInfo())) {
    delete instance;
    return;
  }
  open(static_cast<UIWindow*>(instance));
}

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
