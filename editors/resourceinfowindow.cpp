/*
 * Shows the resources registered with ResourceSystem in a list that is checked on each update, and
 * opens tools for resources that are picked, newly created or loaded from a file. Each filled row
 * holds a counted reference to its resource; the rows live in one array, mRows points into that
 * array and the list shows mRows, so the three must change together. Comparing and refilling the
 * rows happens under the ResourceSystem lock. The selection holds a reference of its own, which
 * lets it outlast a refill. The New and Open dialogs report back through notifySelect and
 * notifyOpen.
 */
#include "editors/resourceinfowindow.h"

#include "editors/toolbase.h"
#include "editors/uiobjectdialog.h"
#include "editors/uitextcontrol.h"
#include "engine/resourcebase.h"
#include "engine/resourcesystem.h"
#include "foundation/debug.h"
#include "foundation/multithread.h"
#include "object/objectproperty.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "ui/uifiledialog.h"
#include "ui/uimenu.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

// ---------------------------------------------------------------------------------------------
// ResourceInfoWindow::ResourceInfo

ResourceInfoWindow::ResourceInfo::~ResourceInfo() { setResource(nullptr); }

// Takes the new reference before dropping the old one, so setting the same resource again takes a
// count of 1 to 2 and back, not through 0. Null just empties the row, which is how the destructor
// and the refill let go.
void ResourceInfoWindow::ResourceInfo::setResource(ResourceBase* resource) {
  if (resource) resource->addRef();
  if (mpResource) mpResource->release();
  mpResource = resource;
}

// The number includes the row's own reference: a resource with one other holder shows 2, and the
// selection in this window counts as such a holder.
unsigned int ResourceInfoWindow::ResourceInfo::getRefCtr() const {
  return mpResource ? static_cast<unsigned int>(mpResource->getRef()) : 0;
}

AutoString ResourceInfoWindow::ResourceInfo::getPath() const {
  return mpResource ? mpResource->getPath() : AutoString();
}

// TypeName hands out the row object itself, not a string; drawColumn takes it back out of the
// property to find the resource.
void ResourceInfoWindow::ResourceInfo::makePropertyList(PropertyList& list) {
  list.add(new ObjectProperty("TypeName", this, 0));
  list.add(new IndirectProperty<u32>("RefCtr", this, &ResourceInfo::getRefCtr,
                                     &ResourceInfo::setRefCtr, 0));
  list.add(new IndirectProperty<AutoString>("Path", this, &ResourceInfo::getPath,
                                            &ResourceInfo::setPath, 0));
}

// ---------------------------------------------------------------------------------------------
// ResourceInfoWindow::ResourceList

ResourceInfoWindow::ResourceList::ResourceList(ResourceInfoWindow* window)
    : UIList(window, &ResourceInfoWindow::notifySelectList, &ResourceInfoWindow::notifyDecideList,
             false) {
  setAttribute(eAttributeLayout);
  addColumn("TypeName", ePropertyObject, 144, eColumnAlignmentLeft);
  addColumn("RefCtr", ePropertyU32, 42, eColumnAlignmentRight);
  addColumn("Path", ePropertyString, 384, eColumnAlignmentLeft);
}

void ResourceInfoWindow::ResourceList::drawColumn(UIPainter* painter, PropertyBase* property,
                                                  sRect const& rect, unsigned int alignment,
                                                  unsigned int row, unsigned int column,
                                                  sColor color) {
  // Column 0 carries the row object, so its text is made here from the type of the resource behind
  // it; the other columns hold plain values that the base class draws.
  if (column != 0) {
    UIList::drawColumn(painter, property, rect, alignment, row, column, color);
    return;
  }
  const ResourceInfo* info =
      static_cast<const ResourceInfo*>(property->getByType<ObjectBase*>(~0u));
  // An emptied row has no resource, and its type cell stays blank.
  if (!info || !info->getResource()) return;
  painter->drawString(rect, info->getResource()->getTypeInfo()->getName(), color,
                      UIPainter::eAlignmentLeftCenter);
}

// ---------------------------------------------------------------------------------------------
// ResourceInfoWindow

ResourceInfoWindow::ResourceInfoWindow()
    : UIWindow(eStyleConvex,
               eWindowAttributeTitleBar | eWindowAttributeMovable | eWindowAttributeSizable, true,
               true, true, UIForm::eFormAttributeScrollBar | UIForm::eFormAttributeFlowLayout,
               nullptr),
      mpList(nullptr),
      mpNumberField(nullptr),
      mpRowStorage(nullptr),
      mRowStorageNum(0),
      mpSelectedResource(nullptr) {
  setTitle("ResrourceInformation");

  UIMenu* file = new UIMenu();
  file->addItem("New",
                new Functor<ResourceInfoWindow, void, void>(this, &ResourceInfoWindow::eventNew));
  file->addItem("Open",
                new Functor<ResourceInfoWindow, void, void>(this, &ResourceInfoWindow::eventOpen));
  UIMainMenu* bar = new UIMainMenu();
  bar->addItem("File", file);
  setMainMenu(bar);

  // The field is bound to getResourceNum and read-only; nothing in this class has to push a new
  // count into it.
  mpNumberField =
      new UIParameterControl(new IndirectProperty<u32>("ResourceNum", this,
                                                       &ResourceInfoWindow::getResourceNum,
                                                       &ResourceInfoWindow::setResourceNum, 0),
                             true, UIControl::eModeDecimal, UIControl::kCurrentIndex, 0);
  mpNumberField->setPosition(sPoint(8, 8));
  addClient(mpNumberField);
  mpList = new ResourceList(this);
  addClient(mpList);
  setSize(sSize(256, 256));
  // Has to follow the creation of mpList, which is used there without a null check.
  updateResourceList();
}

ResourceInfoWindow::~ResourceInfoWindow() {
  // The list's rows point into the storage.
  mpList->setObjectList(nullptr);
  // The pointers go before the array they point into. Deleting the array then runs each row's
  // destructor, which releases its resource.
  mRows.clear();
  delete[] mpRowStorage;
  if (mpSelectedResource) mpSelectedResource->release();
}

unsigned int ResourceInfoWindow::getResourceNum() const {
  ResourceSystem* resources = ResourceSystem::getInstance();
  if (!resources) return 0;
  // The count changes under the lock on other threads.
  LockGuard<ResourceSystem> hold(*resources);
  return resources->getResourceNum();
}

void ResourceInfoWindow::update(float delta) {
  UIForm::update(delta);
  const sRect client = getClientRegion();
  // The list gets what is left of the client area below its top: a client height of 240 with the
  // list at y 40 gives 200. A height of 30 gives -10, which the cast to unsigned below would turn
  // into a huge size if the minimum did not replace it.
  int height = (client.bottom - client.top) - mpList->getPosition().y;
  // A window shorter than the list's top would give a negative height.
  const int minimum = static_cast<int>(mpList->getMinimumSize().height);
  if (height < minimum) height = minimum;
  mpList->setSize(sSize(mpList->getSize().width, static_cast<unsigned int>(height)));
  updateResourceList();
}

// Tells whether the rows still match the registry; the caller must hold the ResourceSystem lock.
// With rows A, B, C and a walk giving A, C, B, it fails at index 1. The selected index may already
// be written when the result is false, so it counts only on true.
bool ResourceInfoWindow::isRowListCurrent(ResourceSystem* resources, unsigned int* selected) {
  if (resources->getResourceNum() != mRowStorageNum) return false;
  // Can be smaller than mRowStorageNum: without a ResourceSystem the rows are cleared but the
  // array is kept. Equal counts alone therefore do not prove that the rows are filled.
  const unsigned int rowNum = mRows.size();
  unsigned int index = 0;
  bool current = true;
  resources->walkResources([&](ResourceBase* resource) {
    // The callback cannot end the walk, so after the first mismatch the remaining calls do
    // nothing. In the test below, identity is compared before the count, so a count of 1 is known
    // to be the row's own reference. A selected resource has at least 2 and stays listed.
    if (!current) return;
    // A resource that only its row holds would die with the row's release.
    if (index >= rowNum || mpRowStorage[index].getResource() != resource ||
        resource->getRef() == 1) {
      current = false;
      return;
    }
    if (resource == mpSelectedResource) *selected = index;
    ++index;
  });
  // Catches a walk that ended before reaching all the rows.
  return current && index == rowNum;
}

void ResourceInfoWindow::updateResourceList() {
  unsigned int selected = UIList::kNoRow;
  unsigned int filled = 0;
  if (ResourceSystem* resources = ResourceSystem::getInstance()) {
    LockGuard<ResourceSystem> hold(*resources);
    // When the walk would give the same resources in the same order and none of them dies
    // with its row's release, releasing and taking the references again would leave every
    // count and row as it is: the rows stay, and only the selection is placed again.
    if (isRowListCurrent(resources, &selected)) {
      // Clearing first leaves no row marked when nothing is selected.
      mpList->setSelectRow(UIList::kNoRow);
      if (selected != UIList::kNoRow) mpList->setSelectRow(selected);
      return;
    }
    // The failed comparison may have left an index that belongs to the old rows.
    selected = UIList::kNoRow;
    // A resource held only by its row dies here, on this thread, and leaves the registry
    // before the walk.
    for (unsigned int i = 0; i < mRowStorageNum; ++i) mpRowStorage[i].setResource(nullptr);
    mRows.clear();
    // Read after the releases, since they can shrink the registry: with 5 resources, one of them
    // held only by its row, this gives 4 and the array is replaced by one of 4.
    const unsigned int count = resources->getResourceNum();
    if (count != mRowStorageNum) {
      delete[] mpRowStorage;
      mpRowStorage = count ? new ResourceInfo[count] : nullptr;
      mRowStorageNum = count;
    }
    resources->walkResources([&](ResourceBase* resource) {
      // Keeps the walk from writing past the array should it give more resources than were
      // counted.
      if (filled == mRowStorageNum) return;
      ResourceInfo& row = mpRowStorage[filled];
      row.setResource(resource);
      mRows.addLast(&row);
      // The selection is found by pointer because row numbers shift: when the resource in row 1
      // goes, a selection in row 3 moves to row 2.
      if (resource == mpSelectedResource) selected = filled;
      ++filled;
    });
  } else {
    for (unsigned int i = 0; i < mRowStorageNum; ++i) mpRowStorage[i].setResource(nullptr);
    mRows.clear();
  }
  // Needed although the address is the same each time, because the contents of mRows have changed.
  mpList->setObjectList(&mRows);
  if (selected != UIList::kNoRow) mpList->setSelectRow(selected);
}

// Moves the selection's reference to the resource in the given row; a row past the end just clears
// the selection. Picking the same row again cannot free the resource at the release, since the row
// holds a reference too. mRows and mpRowStorage are filled in step, so one index serves both.
void ResourceInfoWindow::selectResource(unsigned int row) {
  if (mpSelectedResource) mpSelectedResource->release();
  mpSelectedResource = nullptr;
  if (row >= mRows.size()) return;
  mpSelectedResource = mpRowStorage[row].getResource();
  if (mpSelectedResource) mpSelectedResource->addRef();
}

void ResourceInfoWindow::notifySelectList(unsigned int row) { selectResource(row); }

void ResourceInfoWindow::notifyDecideList(unsigned int row) {
  selectResource(row);
  if (mpSelectedResource) ToolBase::openFor(mpSelectedResource);
}

void ResourceInfoWindow::eventNew() {
  UISystem* ui = UISystem::getInstance();
  if (!ui) return;
  ui->addWindow(new UIPlaneObjectDialog("Creatable resource", this,
                                        &ResourceInfoWindow::notifySelect,
                                        &ResourceInfoWindow::enumCallback,
                                        ResourceBase::getStaticTypeInfo(), this));
}

void ResourceInfoWindow::eventOpen() {
  UISystem* ui = UISystem::getInstance();
  if (!ui) return;
  ui->addWindow(new UIFileDialog("Open", this, &ResourceInfoWindow::notifyOpen, "All files",
                                 nullptr, false, this));
}

void ResourceInfoWindow::notifySelect(UIDialog* dialog) {
  if (!dialog || dialog->getReturnValue() != UIDialog::eReturnOk) return;
  // The cast relies on this callback being given only to the UIPlaneObjectDialog made in eventNew.
  const TypeInfo* type = static_cast<UIPlaneObjectDialog*>(dialog)->getSelecteTypeInfo();
  ResourceSystem* resources = ResourceSystem::getInstance();
  if (!type || !resources) return;
  // A new, unsaved resource; the tool's reference keeps it.
  ResourceBase* resource = resources->createResource(nullptr, type);
  if (!resource) return;
  ToolBase::openFor(resource);
  resource->release();
}

// Creates the resource only when the extension names a class and the file has a resource name.
// With an unknown extension the type is null, a reason is noted, nothing is created, and the
// failure is reported under the full path, as the resource path may be empty.
void ResourceInfoWindow::notifyOpen(UIDialog* dialog) {
  if (!dialog || dialog->getReturnValue() != UIDialog::eReturnOk) return;
  ResourceSystem* resources = ResourceSystem::getInstance();
  if (!resources) return;
  UIFileDialog* files = static_cast<UIFileDialog*>(dialog);
  const AutoString extension = files->getExtension();
  const AutoString full = files->getFullPath();
  const TypeInfo* type =
      extension.empty() ? nullptr : resources->getTypeInfoByExtension(extension.c_str());
  const AutoString path = files->getResourcePath();
  // A file no resource class reads, or one that is refused, opens nothing and says why.
  FailReason::clear();
  if (!type) {
    ToolBase::noteNoResourceClass(extension.c_str());
  } else if (path.empty()) {
    FailReason::note("the file has no resource name");
  }
  ResourceBase* resource =
      type && !path.empty() ? resources->createResource(path.c_str(), type) : nullptr;
  if (!resource) {
    if (!full.empty()) ToolBase::reportLoadingFail(full.c_str());
    return;
  }
  ToolBase::openFor(resource);
  resource->release();
}

// Lists a type only if its resources carry eAttributeXml. The attribute is read from an object, so
// each type is instantiated for the test; a type that gives no instance is left out.
bool ResourceInfoWindow::enumCallback(const TypeInfo* type) {
  ObjectBase* instance = type ? type->newInstance() : nullptr;
  if (!instance) return false;
  if (!instance->getTypeInfo()->isDerivedFrom(ResourceBase::getStaticTypeInfo())) {
    delete instance;
    return false;
  }
  ResourceBase* resource = static_cast<ResourceBase*>(instance);
  // Read before the release, which may destroy the instance. A resource is counted and so is
  // released, while the other objects above are deleted directly.
  const bool listed = (resource->getAttribute() & ResourceBase::eAttributeXml) != 0;
  resource->release();
  return listed;
}
