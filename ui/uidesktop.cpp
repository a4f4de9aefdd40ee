/*
 * Opens the manager windows and the tool picker from a context menu and a shortcut table, and
 * keeps and paints the wallpaper. Each launch makes a window and passes it to open, which hands it
 * to the UI system. The picker and the file dialog report back through the notify methods, which
 * act only on Ok. The wallpaper slot is shared by the file dialog's handler, the published
 * property, the inspector widget and eventPaint.
 */
#include "ui/uidesktop.h"

#include "engine/renderobject.h"
#include "engine/resourceproperty.h"
#include "engine/resourcesystem.h"
#include "engine/textureresource.h"
#include "object/propertylist.h"
#include "object/typeinfo.h"
#include "object/upcalls.h"
#include "ui/uidialog.h"
#include "ui/uifiledialog.h"
#include "ui/uimenu.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"
#include "ui/upcalls.h"

namespace {

const unsigned int kShortcutCombination =
    UISystem::eCombinationOption | UISystem::eCombinationControl;

// Takes ownership of the window: without a UI system to receive it, it is deleted here. Null is
// ignored, so callers can pass on a failed creation unchecked.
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

// The entries hold member functions and no object, so one static table is enough; the desktop to
// call them on is supplied when a shortcut runs.
UIShortcut<UIDesktop> UIDesktop::mShortcutTable[3] = {
    UIShortcut<UIDesktop>(83, kShortcutCombination, &UIDesktop::launchSystemManager),
    UIShortcut<UIDesktop>(82, kShortcutCombination, &UIDesktop::launchResourceManager),
    UIShortcut<UIDesktop>(85, kShortcutCombination, &UIDesktop::launchUnitManager),
};

UIDesktop::UIDesktop() : UIBase(0), mpWallpaper(nullptr) {
  UIMenu* menu = new UIMenu();
  // The actions keep a plain pointer to this desktop, which owns the menu through setMenu.
  menu->addItem("SystemManager", new Action(this, &UIDesktop::launchSystemManager));
  menu->addItem("ResourceManager", new Action(this, &UIDesktop::launchResourceManager));
  menu->addItem("UnitManager", new Action(this, &UIDesktop::launchUnitManager));
  // Choosing it only closes the menu.
  menu->addItem("TextureManager");
  menu->addItem(nullptr, nullptr, nullptr, UIMenu::eItemAttributeSeparator);
  menu->addItem("Tool", new Action(this, &UIDesktop::lanchTool));
  menu->addItem(nullptr, nullptr, nullptr, UIMenu::eItemAttributeSeparator);
  menu->addItem("Change Wallpaper", new Action(this, &UIDesktop::changeWallpaper));
  setMenu(menu);
}

UIShortcutBase* UIDesktop::findShortcut(unsigned int keyCode, unsigned int combinationKey) const {
  return UIShortcut<UIDesktop>::find(mShortcutTable, keyCode, combinationKey);
}

void UIDesktop::launchSystemManager() { open(DesktopWindows::makeSystemManager()); }

void UIDesktop::launchResourceManager() { open(DesktopWindows::makeResourceManager()); }

void UIDesktop::launchUnitManager() { open(DesktopWindows::makeUnitManager()); }

void UIDesktop::lanchTool() { open(DesktopWindows::makeToolPicker(this)); }

void UIDesktop::notifySelectTool(UIDialog* dialog) {
  if (!dialog || dialog->getReturnValue() != UIDialog::eReturnOk) return;
  const TypeInfo* type = DesktopWindows::getPickedTool(dialog);
  if (!type) return;
  // The new instance belongs to this method until open takes it, so the rejecting branch below has
  // to delete it.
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
  // The property points at the slot itself, so a value stored through it is the wallpaper at the
  // next paint. It must not be used after the desktop is gone.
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

void UIDesktop::changeWallpaper() {
  // Each entry is an extension and its label, split by a bar, and null ends the list. The array is
  // static, so it outlives this call while the dialog stays open.
  static const char* kFilters[] = {"tex|Texture", "bmp|Bitmap", "tga|Targa", nullptr};
  open(new UIFileDialog("Texture open", this, &UIDesktop::notifySelectWallpaper, "All Texture",
                        kFilters, false, nullptr));
}

void UIDesktop::notifySelectWallpaper(UIDialog* dialog) {
  if (!dialog || dialog->getReturnValue() != UIDialog::eReturnOk) return;
  // The cast relies on changeWallpaper, which binds this handler to a UIFileDialog; it must not be
  // given to another kind of dialog.
  UIFileDialog* files = static_cast<UIFileDialog*>(dialog);
  const AutoString extension = files->getExtension();
  if (extension.empty()) return;
  ResourceSystem* resources = ResourceSystem::getInstance();
  if (!resources) return;
  // The class comes from the file's extension. Every check that fails returns before the slot is
  // touched, so the current wallpaper stays.
  const TypeInfo* type = resources->getTypeInfoByExtension(extension.c_str());
  // The slot only ever holds a texture.
  if (!type || !type->isDerivedFrom(TextureResource::getStaticTypeInfo())) return;
  const AutoString path = files->getResourcePath();
  if (path.empty()) return;
  ResourceBase* wallpaper = resources->createResource(path.c_str(), type);
  if (!wallpaper) return;
  // The new one is held before the old one goes, so choosing the shown wallpaper keeps it.
  if (mpWallpaper) mpWallpaper->release();
  mpWallpaper = wallpaper;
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
  // Texture coordinates count texels, not fractions from 0 to 1. The whole image is stretched to
  // the desktop without keeping its proportions: a 256 by 128 texture on a 1024 by 768 desktop
  // grows 4 times across and 6 times down.
  painter->drawRect(sRect(size), sColor::White, sTexcoord(0, 0),
                    sTexcoord(static_cast<unsigned short>(texture->getWidth()),
                              static_cast<unsigned short>(texture->getHeight())));
}
