/*
 * Shows the unit system's units in a filtered list and carries the selection both ways between the
 * rows and the units. Each update() collects the units that pass both filters and hands them to
 * the list, which takes its marks from the units' selected bits; a change in the list runs back
 * through notifySelectList(), which writes the marks to the units. The Edit menu adds a unit of a
 * picked class or kills the selected ones. A decided row opens a UnitViewerWindow, which fills
 * itself with the unit's own editors and lets go of the unit once its removal has been asked for.
 */
#include "animation/unitinfowindow.h"

#include "animation/unitbase.h"
#include "animation/unitsystem.h"
#include "editors/uiobjectdialog.h"
#include "foundation/functor.h"
#include "foundation/list.h"
#include "foundation/utils.h"
#include "object/control.h"
#include "object/objectproperty.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "ui/uidesktop.h"
#include "ui/uidialog.h"
#include "ui/uimenu.h"
#include "ui/uisystem.h"
#include "ui/upcalls.h"

namespace {

// The number of categories and of priority groups offered. Filter values run from 0 for "All" to
// 16, one above the index they stand for.
const unsigned int kNameNum = 16;
const unsigned int kColumnWidth = 128;

UIWindow* makeUnitManager() { return new UnitInfoWindow(); }

// The desktop's "UnitManager" entry and its shortcut open the unit manager.
struct sRegistration {
  sRegistration() { DesktopWindows::setUnitManager(makeUnitManager); }
};
// Its constructor runs during static initialisation and only passes on the factory function; a
// window is made when that function is called.
const sRegistration gRegistration;

}  // namespace

// ---------------------------------------------------------------------------------------------
// UnitInfoWindow::UIUnitList

UnitInfoWindow::UIUnitList::UIUnitList(UnitInfoWindow* window)
    : UIList(window, &UnitInfoWindow::notifySelectList, &UnitInfoWindow::notifyDecideList, true) {
  // The column names are those of the properties that UnitBase::makePropertyList() gives, and
  // drawRow() supplies exactly that list for each row.
  addColumn("TypeName", ePropertyConstString, kColumnWidth, eColumnAlignmentLeft);
  addColumn("Category", ePropertyU32, kColumnWidth, eColumnAlignmentLeft);
  addColumn("PriorityGroup", ePropertyU32, kColumnWidth, eColumnAlignmentLeft);
}

// The base list is given mPlaceholders, which only has to have the right number of rows. The
// objects themselves are kept in mRowObjects under the same row index, and a null list leaves no
// rows.
void UnitInfoWindow::UIUnitList::setUnitList(ObjectList* list) {
  const unsigned int count = list ? list->size() : 0;
  mRowObjects.clear();
  // Space is reserved only beyond the present capacity, so refilling the same number of rows on
  // each frame reserves nothing.
  if (count > mRowObjects.getCapacity()) mRowObjects.reserve(count);
  // The rows are rebuilt only when their number changes, so the scroll position and a press
  // in progress survive the frame; every mark is set anew below.
  if (count != getRowCount() || count != mPlaceholders.size()) {
    mPlaceholders.setCount(count);
    setObjectList(&mPlaceholders);
  }
  if (!list) return;
  unsigned int row = 0;
  for (LinkIterator<ObjectBase> it = list->begin(); it != list->end(); ++it, ++row) {
    // An empty entry is stored too, which keeps row numbers and objects in step; its row is left
    // unmarked.
    mRowObjects.addLast(*it);
    const UnitBase* unit = *it ? (*it)->cast<UnitBase>() : nullptr;
    setSelect(row, unit && unit->isSelected());
  }
}

ObjectBase* UnitInfoWindow::UIUnitList::getRowObject(unsigned int row) const {
  // The object array and the base list keep separate counts, so a row has to lie within both.
  // Callers take null to mean that there is nothing to draw or change.
  if (row >= mRowObjects.size() || row >= getRowCount()) return nullptr;
  return mRowObjects[row];
}

// The property list passed in belongs to a placeholder and is ignored. The row's real object fills
// a temporary one on each draw, so changed values show up without a rebuild of the rows.
void UnitInfoWindow::UIUnitList::drawRow(UIPainter* painter, PropertyList*, sRect const& rect,
                                         unsigned int index, bool selected) {
  ObjectBase* object = getRowObject(index);
  if (!object) return;
  PropertyList properties;
  object->makePropertyList(properties);
  UIList::drawRow(painter, &properties, rect, index, selected);
}

// ---------------------------------------------------------------------------------------------
// UnitInfoWindow

UnitInfoWindow::UnitInfoWindow()
    : UIWindow(eStyleConvex,
               eWindowAttributeTitleBar | eWindowAttributeMovable | eWindowAttributeSizable, true,
               true, true, UIForm::eFormAttributeScrollBar | UIForm::eFormAttributeFollowSize,
               nullptr),
      mpUnitList(nullptr),
      mCategoryFilter(0),
      mPriorityFilter(0),
      mpCategoryField(nullptr),
      mpPriorityField(nullptr) {
  setTitle("UnitInformation");
  setSize(sSize(512, 256));
  setClientRegion(sRect(0, 16, 512, 256));

  UIMenu* edit = new UIMenu();
  edit->addItem("New", new Functor<UnitInfoWindow, void, void>(this, &UnitInfoWindow::eventNew));
  edit->addItem("Delete",
                new Functor<UnitInfoWindow, void, void>(this, &UnitInfoWindow::eventDelete));
  UIMainMenu* bar = new UIMainMenu();
  bar->addItem("Edit", edit);
  setMainMenu(bar);

  // The names as they are now; the fields keep them as given.
  const char* categories[kNameNum];
  const char* groups[kNameNum];
  UnitSystem* units = UnitSystem::getInstance();
  for (unsigned int i = 0; i < kNameNum; ++i) {
    // Without a unit system the names are null, but the entries keep their places and so their
    // values.
    categories[i] = units ? units->getCategoryName(i) : nullptr;
    groups[i] = units ? units->getPriorityGroup(i).name : nullptr;
  }
  int filterBottom = 0;
  mpCategoryField = makeFilterField("Category", &mCategoryFilter, categories);
  if (mpCategoryField) {
    mpCategoryField->setSize(sSize(kFilterWidth, mpCategoryField->getMinimumSize().height));
    mpCategoryField->setPosition(sPoint(0, 0));
    addClient(mpCategoryField);
    // Only the category field's height moves the unit list down. Without that field filterBottom
    // stays 0 and the list starts at kGap.
    filterBottom = static_cast<int>(mpCategoryField->getSize().height);
  }
  mpPriorityField = makeFilterField("Priority", &mPriorityFilter, groups);
  if (mpPriorityField) {
    mpPriorityField->setSize(sSize(kFilterWidth, mpPriorityField->getMinimumSize().height));
    mpPriorityField->setPosition(sPoint(static_cast<int>(kFilterWidth) + kGap, 0));
    addClient(mpPriorityField);
  }

  mpUnitList = new UIUnitList(this);
  mpUnitList->setSize(sSize(384, 256));
  mpUnitList->setPosition(sPoint(0, filterBottom + kGap));
  addClient(mpUnitList);
}

UnitInfoWindow::~UnitInfoWindow() {
  // The list's rows point at nothing of this window, but it reads the shown units.
  mpUnitList->setUnitList(nullptr);
  mShownUnits.clear();
}

UIBase* UnitInfoWindow::makeFilterField(const char* name, unsigned int* field,
                                        const char* const* names) {
  PropertyControl::sEnumInfo table[kNameNum + 1];
  table[0].mpName = "All";
  table[0].mValue = 0;
  for (unsigned int i = 0; i < kNameNum; ++i) {
    table[i + 1].mpName = names[i];
    // Shifted by one because 0 means "All": choosing category 3 stores 4, and passes() takes the
    // one off again.
    table[i + 1].mValue = i + 1;
  }
  // The factory gives the enumeration editor; it keeps no pointer to the descriptor.
  PropertyControl* control =
      new PropertyControl(new ReferenceProperty<unsigned int>(name, field, 0), table, kNameNum + 1);
  UIBase* widget = Utils::makeUIFromControl(control);
  delete control;
  return widget;
}

// A unit has to pass both filters, and 0 switches a filter off. With mCategoryFilter at 4 only
// units of category 3 remain.
bool UnitInfoWindow::passes(const UnitBase* unit) const {
  if (mCategoryFilter != 0 && unit->getCategory() != mCategoryFilter - 1) return false;
  if (mPriorityFilter != 0) {
    UnitSystem* units = UnitSystem::getInstance();
    // A filter past the sixteen groups lists nothing.
    if (!units || mPriorityFilter > kNameNum) return false;
    // Units store the hash of their group's name, not its index, so the index has to be turned
    // into a hash first: filter 5 compares with the hash of group 4.
    if (unit->getPriorityGroup() != units->getPriorityGroup(mPriorityFilter - 1).hash) return false;
  }
  return true;
}

void UnitInfoWindow::update(float delta) {
  UIForm::update(delta);
  // Built anew on each update, so added and removed units, changed categories and a new filter
  // choice need no notification.
  mShownUnits.clear();
  if (UnitSystem* units = UnitSystem::getInstance()) {
    const List<UnitBase>& all = units->getUnitList();
    for (LinkIterator<UnitBase> it = all.begin(); it != all.end(); ++it) {
      if (*it && passes(*it)) mShownUnits.addLast(*it);
    }
  }
  mpUnitList->setUnitList(&mShownUnits);
}

void UnitInfoWindow::notifySelectList(unsigned int) {
  // Goes through all rows, not just the one reported, because one click may also clear other
  // marks. Units hidden by a filter have no row and keep their selected bit.
  for (unsigned int row = 0; row < mpUnitList->getRowCount(); ++row) {
    ObjectBase* object = mpUnitList->getRowObject(row);
    UnitBase* unit = object ? object->cast<UnitBase>() : nullptr;
    if (unit) unit->setSelect(mpUnitList->isSelected(row));
  }
}

void UnitInfoWindow::notifyDecideList(unsigned int row) {
  ObjectBase* object = mpUnitList->getRowObject(row);
  UnitBase* unit = object ? object->cast<UnitBase>() : nullptr;
  // A unit being removed is freed a frame after its removal is seen: a viewer opened now would
  // enter the window list after the unit is gone.
  if (!unit || !unit->isEnable()) return;
  if (UISystem* ui = UISystem::getInstance()) ui->addWindow(new UnitViewerWindow(unit));
}

void UnitInfoWindow::eventNew() {
  UISystem* ui = UISystem::getInstance();
  if (!ui) return;
  // Nothing is made yet: the choice comes back through notifySelect().
  ui->addWindow(new UIObjectDialog("Unit", this, &UnitInfoWindow::notifySelect,
                                   UnitBase::getStaticTypeInfo(), this));
}

void UnitInfoWindow::notifySelect(UIDialog* dialog) {
  if (!dialog || dialog->getReturnValue() != UIDialog::eReturnOk) return;
  // The cast holds because eventNew() hands this callback to a UIObjectDialog; another kind of
  // dialog must not share it.
  const UIObjectDialog* picker = static_cast<const UIObjectDialog*>(dialog);
  const TypeInfo* type = picker->getSelectedTypeInfo();
  // Only a unit class is made: a class typed into the picker that is no unit is never
  // instantiated, so nothing is made that nobody would own. Abstract classes make nothing.
  if (!type || !type->isDerivedFrom(UnitBase::getStaticTypeInfo())) return;
  UnitSystem* units = UnitSystem::getInstance();
  if (!units) return;
  ObjectBase* object = type->newInstance();
  if (!object) return;
  UnitBase* unit = object->cast<UnitBase>();
  if (!unit) {
    // An object that is no unit cannot go to the unit system, so it has no other owner and is
    // freed here.
    delete object;
    return;
  }
  // From here on the unit system owns the unit.
  units->addUnit(unit);
}

void UnitInfoWindow::eventDelete() {
  UnitSystem* units = UnitSystem::getInstance();
  if (!units) return;
  // This is the whole unit list, not mShownUnits, so a selected unit that a filter hides is killed
  // as well. kill() only asks for the removal and the unit is deleted later, so the walk can go
  // on.
  const List<UnitBase>& all = units->getUnitList();
  for (LinkIterator<UnitBase> it = all.begin(); it != all.end(); ++it) {
    // A unit already being removed was killed once; it is left as it is.
    if (*it && (*it)->isSelected() && (*it)->isEnable()) (*it)->kill();
  }
}

// ---------------------------------------------------------------------------------------------
// UnitViewerWindow

UnitViewerWindow::UnitViewerWindow(UnitBase* unit)
    : ToolBase(eWindowAttributeTitleBar | eWindowAttributeMovable | eWindowAttributeSizable, true,
               true, true,
               UIForm::eFormAttributeScrollBar | UIForm::eFormAttributeFlowLayout |
                   UIForm::eFormAttributeFollowSize),
      mpUnit(unit) {
  setSize(sSize(256, 256));
  setClientRegion(sRect(0, 16, 256, 256));
  // A window without a unit gets a title and no editors, and update() then leaves it alone.
  if (!unit) {
    setTitle("UnitViewer");
    return;
  }
  List<UIBase> editors;
  // The unit chooses its own editors; the window only takes them in, in the order given.
  unit->makeUIList(editors);
  for (LinkIterator<UIBase> it = editors.begin(); it != editors.end(); ++it) addClient(*it);
  setTitle(unit->getTypeInfo()->getName());
}

void UnitViewerWindow::makePropertyList(PropertyList& list) {
  list.add(new ObjectProperty("Unit", &mpUnit, true, 0));
}

void UnitViewerWindow::update(float delta) {
  UIForm::update(delta);
  // The unit can still be read here because it is deleted only some time after its removal was
  // asked for. The pointer and the editors have to go in that time. With mpUnit null this happens
  // once, and the window stays open, empty, under its old title.
  if (mpUnit && !mpUnit->isEnable()) {
    mpUnit = nullptr;
    removeClient();
  }
}
