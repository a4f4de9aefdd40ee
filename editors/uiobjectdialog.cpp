/*
 * Windows that let the user pick a type or a control by name from a list. The shared base places
 * the list, the name field and the buttons; choosing a row and typing in the field both set the
 * same string, and the answer is worked out from that string. Each dialog builds its frame first,
 * then fills mRows with row objects and hands them to the list. The list points into those
 * objects, so it is given null before the rows are dropped or rebuilt. One dialog walks the type
 * tree level by level, one lists an object's controls, and one lists a whole branch of types at
 * once.
 */
#include "editors/uiobjectdialog.h"

#include "editors/uitextcontrol.h"
#include "foundation/list.h"
#include "object/control.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "object/typeinfo.h"
#include "ui/uibutton.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace {

const sPoint kHeaderPosition(16, 24);
const sPoint kUpPosition(16, 40);
const sPoint kListPosition(16, 64);
// The column widths of the lists below add up to 286, two less than this width; a new width needs
// new columns in all three.
const sSize kListSize(288, 122);
const sPoint kNamePosition(16, 194);
const sSize kNameSize(224, 16);
const sPoint kOkPosition(256, 194);
const sPoint kCancelPosition(256, 214);
const sSize kButtonSize(48, 16);

UIPainter::eAlignment cellAlignment(unsigned int alignment) {
  switch (alignment) {
    case UIList::eColumnAlignmentCenter:
      return UIPainter::eAlignmentCenterCenter;
    case UIList::eColumnAlignmentRight:
      return UIPainter::eAlignmentRightCenter;
    default:
      return UIPainter::eAlignmentLeftCenter;
  }
}

// Null text leaves the cell empty, which callers use for values that have no name.
void drawCell(UIPainter* painter, sRect const& rect, const char* text, unsigned int alignment,
              sColor color) {
  if (text) painter->drawString(rect, text, color, cellAlignment(alignment));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// UIPickerDialog

UIPickerDialog::~UIPickerDialog() {
  // The list's rows point into the row objects: it lets go of them first.
  if (mpList) mpList->setObjectList(nullptr);
  mRows.setCount(0);
}

// Has to run before showRows, which uses the list stored here.
void UIPickerDialog::buildFrame(UIList* list, bool withUp) {
  setSize(sSize(kWidth, kHeight));
  // Without a UI system there is no view to centre in, and the window keeps the position it had.
  if (UISystem* ui = UISystem::getInstance()) {
    const sRect view = ui->getUIViewRect();
    setPosition(sPoint((view.left + view.right) / 2 - static_cast<int>(kWidth) / 2,
                       (view.top + view.bottom) / 2 - static_cast<int>(kHeight) / 2));
  }
  if (withUp) {
    mpUpButton = new UIButton(this, &UIPickerDialog::notifyUp, "Up");
    mpUpButton->setPosition(kUpPosition);
    mpUpButton->setSize(kButtonSize);
    add(mpUpButton);
  }
  mpList = list;
  mpList->setPosition(kListPosition);
  mpList->setSize(kListSize);
  add(mpList);
  // The property refers to mName itself, so typed text lands in the string that getName reads and
  // setName replaces.
  mpNameField = new UITextControl(new ReferenceProperty<AutoString>(&mName, 0), false,
                                  UIControl::eModeDecimal, UIControl::kCurrentIndex);
  mpNameField->setPosition(kNamePosition);
  mpNameField->setSize(kNameSize);
  add(mpNameField);
  // The two buttons exist already; they are only placed, not added.
  getOkButton()->setPosition(kOkPosition);
  getOkButton()->setSize(kButtonSize);
  getCancelButton()->setPosition(kCancelPosition);
  getCancelButton()->setSize(kButtonSize);
}

void UIPickerDialog::showRows(ObjectList* rows) { mpList->setObjectList(rows); }

// ---------------------------------------------------------------------------------------------
// UIObjectDialog

UIObjectDialog::ObjectInfo::ObjectInfo(const TypeInfo* type)
    : mpType(type),
      mName(type->getName()),
      mAttribute(type->getAttribute()),
      mDerivation(type->getOffshoot() != nullptr) {}

// The properties refer to the row's own members, so the row must live as long as the list shows
// it. Their names match the column names given in the list's constructor.
void UIObjectDialog::ObjectInfo::makePropertyList(PropertyList& list) {
  list.add(new ReferenceProperty<AutoString>("TypeName", &mName, 0));
  list.add(new ReferenceProperty<u32>("Attribute", &mAttribute, 0));
  list.add(new ReferenceProperty<bool>("Derivation", &mDerivation, 0));
}

UIObjectDialog::UIObjectList::UIObjectList(UIPickerDialog* dialog)
    : UIList(dialog, &UIPickerDialog::notifyObjectSelect, &UIPickerDialog::notifyObjectDecide,
             false) {
  addColumn("TypeName", ePropertyString, 144, eColumnAlignmentLeft);
  addColumn("Attribute", ePropertyU32, 72, eColumnAlignmentLeft);
  addColumn("Derivation", ePropertyBool, 70, eColumnAlignmentLeft);
}

void UIObjectDialog::UIObjectList::drawColumn(UIPainter* painter, PropertyBase* property,
                                              sRect const& rect, unsigned int alignment,
                                              unsigned int row, unsigned int column, sColor color) {
  switch (column) {
    case 1: {
      static const char* const kAttributes[] = {"None", "Abstruct", "Singleton"};
      const u32 attribute = property->getByType<u32>(~0u);
      // The bound keeps an attribute of 3 or more from reading past the table; its cell stays
      // empty.
      drawCell(painter, rect, attribute < 3 ? kAttributes[attribute] : nullptr, alignment, color);
      break;
    }
    case 2:
      // Row 0 is the type whose level is shown, as updateObjectList adds it first, and the star
      // sets it apart from the derived types below it.
      drawCell(painter, rect, row == 0 ? "*" : (property->getByType<bool>(~0u) ? "true" : "false"),
               alignment, color);
      break;
    default:
      UIList::drawColumn(painter, property, rect, alignment, row, column, color);
      break;
  }
}

void UIObjectDialog::initializeObjectDialog(const TypeInfo* root) {
  // The root stays fixed as the upper limit for eventUp, while the current type moves through the
  // tree.
  mpRootType = root;
  mpCurrentType = root;
  buildFrame(new UIObjectList(this), true);
  updateObjectList();
}

const TypeInfo* UIObjectDialog::getSelectedTypeInfo() const {
  if (getName().empty()) return nullptr;
  // Looked up by name, not by row, because the name may have been typed.
  return TypeInfo::find(getName().c_str());
}

void UIObjectDialog::updateObjectList() {
  // The list lets go before the rows are dropped, or it would be left pointing at them.
  showRows(nullptr);
  mRows.setCount(0);
  if (mpCurrentType) {
    // The current type comes first, then its directly derived types; deeper ones appear when their
    // parent is entered. For a type A with B and C derived from it the rows are A, B, C.
    mRows.addLast(new ObjectInfo(mpCurrentType));
    for (const TypeInfo* type = mpCurrentType->getOffshoot(); type; type = type->getLoop())
      mRows.addLast(new ObjectInfo(type));
  }
  showRows(&mRows);
}

void UIObjectDialog::enterOffshoot(const TypeInfo* type) {
  // The name belonged to the level being left, so it does not carry over as a choice in the new
  // one.
  clearName();
  mpCurrentType = type;
  updateObjectList();
}

void UIObjectDialog::notifyObjectSelect(unsigned int row) {
  // A row number outside the list is ignored and the name stays as it was.
  if (row >= mRows.size()) return;
  setName(static_cast<ObjectInfo*>(mRows[row])->getName());
}

void UIObjectDialog::notifyObjectDecide(unsigned int row) {
  if (row >= mRows.size()) return;
  ObjectInfo* info = static_cast<ObjectInfo*>(mRows[row]);
  // A type without derived types is the final choice. One with derived types opens its level
  // instead, so to take such a type its row is selected and confirmed with the OK button.
  if (!info->hasDerivation()) {
    setName(info->getName());
    eventOk();
    return;
  }
  // This rebuilds mRows, so info must not be used after the call; its type is read before the call
  // starts.
  enterOffshoot(info->getType());
  getList()->refresh();
}

void UIObjectDialog::eventUp() {
  // Climbing ends at the root, so types outside the branch the dialog was opened for are not
  // reached.
  if (!mpCurrentType || mpCurrentType == mpRootType || !mpCurrentType->getBase()) return;
  mpCurrentType = mpCurrentType->getBase();
  updateObjectList();
  getList()->refresh();
}

void UIObjectDialog::eventPaint(UIPainter* painter) {
  // The window paints first, so the header text lies on top of it.
  UIWindow::eventPaint(painter);
  if (mpCurrentType)
    painter->drawString(kHeaderPosition, mpCurrentType->getName(),
                        UISystem::getInstance()->FontColor);
}

// ---------------------------------------------------------------------------------------------
// UIControlDialog

UIControlDialog::ControlInfo::ControlInfo(const char* name, unsigned int type)
    : mName(name), mType(type) {}

void UIControlDialog::ControlInfo::makePropertyList(PropertyList& list) {
  list.add(new ReferenceProperty<AutoString>("Name", &mName, 0));
  list.add(new ReferenceProperty<u32>("Type", &mType, 0));
}

UIControlDialog::UIControlList::UIControlList(UIPickerDialog* dialog)
    : UIList(dialog, &UIPickerDialog::notifyObjectSelect, &UIPickerDialog::notifyObjectDecide,
             false) {
  addColumn("Name", ePropertyString, 144, eColumnAlignmentLeft);
  addColumn("Type", ePropertyU32, 142, eColumnAlignmentLeft);
}

void UIControlDialog::UIControlList::drawColumn(UIPainter* painter, PropertyBase* property,
                                                sRect const& rect, unsigned int alignment,
                                                unsigned int row, unsigned int column,
                                                sColor color) {
  // Only the type column needs words for its number; the list draws the others itself. A type that
  // is neither property nor trigger leaves its cell empty.
  if (column != 1) {
    UIList::drawColumn(painter, property, rect, alignment, row, column, color);
    return;
  }
  switch (property->getByType<u32>(~0u)) {
    case ControlBase::eControlProperty:
      drawCell(painter, rect, "Property", alignment, color);
      break;
    case ControlBase::eControlTrigger:
      drawCell(painter, rect, "Trigger", alignment, color);
      break;
    default:
      break;
  }
}

void UIControlDialog::initializeControlDialog(ObjectBase* object) {
  buildFrame(new UIControlList(this), false);
  // Without an object the frame is still complete, with an empty list and no header.
  if (!object) return;
  mpHeader = object->getTypeInfo()->getName();
  makeControlInfoList(object);
  showRows(&mRows);
}

// The controls made here are needed just for their names and types. Both go into the row before
// the control is deleted, and the delete frees the control while the loop walks on over the list's
// links.
void UIControlDialog::makeControlInfoList(ObjectBase* object) {
  List<ControlBase> controls;
  object->makeControlList(controls);
  for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) {
    mRows.addLast(new ControlInfo((*it)->getName(), (*it)->getType()));
    delete *it;
  }
}

// Null for a row outside the list lets callers pass a row number without testing it first.
UIControlDialog::ControlInfo* UIControlDialog::getRow(unsigned int row) const {
  return row < mRows.size() ? static_cast<ControlInfo*>(mRows[row]) : nullptr;
}

const char* UIControlDialog::getSelectedControlName() const {
  return getName().empty() ? nullptr : getName().c_str();
}

// Two controls may share a name, so the chosen row is asked before the name is searched. With a
// property "Open" in row 2 and a trigger "Open" in row 5, choosing row 5 answers trigger, though a
// search would stop at row 2. A typed name that differs from the chosen row's takes the first row
// of that name, and an unknown one counts as a property.
unsigned int UIControlDialog::getSelectedControlType() const {
  if (getName().empty()) return mSelectedControlType;
  const ControlInfo* taken = getRow(mSelectedRow);
  if (taken && taken->getName() == getName()) return mSelectedControlType;
  for (unsigned int i = 0; i < mRows.size(); ++i) {
    const ControlInfo* info = getRow(i);
    if (info->getName() == getName()) return info->getType();
  }
  return ControlBase::eControlProperty;
}

void UIControlDialog::notifyObjectSelect(unsigned int row) {
  const ControlInfo* info = getRow(row);
  if (!info) return;
  // Name, type and row are set together: getSelectedControlType trusts the stored type only while
  // the name still equals that row's name.
  setName(info->getName());
  mSelectedControlType = info->getType();
  mSelectedRow = row;
}

void UIControlDialog::notifyObjectDecide(unsigned int row) {
  // Tested here too, because notifyObjectSelect returns silently on a bad row and eventOk would
  // then confirm an older choice.
  if (!getRow(row)) return;
  notifyObjectSelect(row);
  eventOk();
}

void UIControlDialog::eventPaint(UIPainter* painter) {
  UIWindow::eventPaint(painter);
  if (mpHeader) painter->drawString(kHeaderPosition, mpHeader, UISystem::getInstance()->FontColor);
}

// ---------------------------------------------------------------------------------------------
// UIPlaneObjectDialog

UIPlaneObjectDialog::ObjectInfo::ObjectInfo(const TypeInfo* type)
    : mpType(type), mName(type->getName()) {}

void UIPlaneObjectDialog::ObjectInfo::makePropertyList(PropertyList& list) {
  list.add(new ReferenceProperty<AutoString>("TypeName", &mName, 0));
}

UIPlaneObjectDialog::~UIPlaneObjectDialog() {
  // The list goes first, as in the base destructor, because it points into the rows.
  if (getList()) getList()->setObjectList(nullptr);
  mRows.setCount(0);
  delete mpFilter;
}

void UIPlaneObjectDialog::initializeObjectListDialog() {
  UIList* list = new UIList(static_cast<UIPickerDialog*>(this), &UIPickerDialog::notifyObjectSelect,
                            &UIPickerDialog::notifyObjectDecide, false);
  list->addColumn("TypeName", ePropertyString, 286, UIList::eColumnAlignmentLeft);
  buildFrame(list, false);
  updateObjectList();
}

void UIPlaneObjectDialog::updateObjectList() {
  showRows(nullptr);
  mRows.setCount(0);
  if (mpRootType) {
    // Starts with the types derived from the root; the root itself gets no row.
    for (const TypeInfo* type = mpRootType->getOffshoot(); type; type = type->getLoop())
      addObjectList(type);
  }
  showRows(&mRows);
}

// Adds the type, then the whole branch below it, before the caller moves on to the next sibling.
// If B has a derived type B1 and a sibling C, the order is B, B1, C. The filter decides about one
// row only: refusing B still lists B1.
void UIPlaneObjectDialog::addObjectList(const TypeInfo* type) {
  if (!mpFilter || (*mpFilter)(type)) mRows.addLast(new ObjectInfo(type));
  for (const TypeInfo* derived = type->getOffshoot(); derived; derived = derived->getLoop())
    addObjectList(derived);
}

const TypeInfo* UIPlaneObjectDialog::getSelecteTypeInfo() const {
  if (getName().empty()) return nullptr;
  const TypeInfo* type = TypeInfo::find(getName().c_str());
  // A typed name can belong to a type from another branch, so the answer has to derive from the
  // root.
  if (!type || !mpRootType || !type->isDerivedFrom(mpRootType)) return nullptr;
  return type;
}

void UIPlaneObjectDialog::notifyObjectSelect(unsigned int row) {
  if (row >= mRows.size()) return;
  setName(static_cast<ObjectInfo*>(mRows[row])->getName());
}

void UIPlaneObjectDialog::notifyObjectDecide(unsigned int row) {
  if (row >= mRows.size()) return;
  // Sets the name before eventOk, so the result is in place when the dialog is confirmed.
  notifyObjectSelect(row);
  eventOk();
}
