/*
 * Holds the state that all units share, offers part of it to editors and routes the memory of
 * units through one allocator. The setters only change bits or numbers, update() and draw() are
 * empty hooks for derived classes, and kill() passes the request on to the unit system, which must
 * exist by then.
 */
#include "animation/unitbase.h"

#include "animation/unitsystem.h"
#include "foundation/debug.h"
#include "foundation/list.h"
#include "object/control.h"
#include "object/property.h"
#include "object/propertylist.h"

AllocatorBase* UnitBase::mpAllocator = nullptr;

namespace {

// The labels run one behind the bits: "View0" is 2, or 1 << 1, and "View3" is 16, or 1 << 4. A new
// unit's mask of 2 therefore shows as "View0" alone.
const PropertyControl::sMaskInfo kGameViews[] = {
    {"View0", 2},
    {"View1", 4},
    {"View2", 8},
    {"View3", 16},
};

}  // namespace

// The unit manager's category choices stand for 0 to 15, so a new unit, with all category bits
// set, is listed there only while that filter is at "All".
UnitBase::UnitBase()
    : mSystemStatus(0),
      mStatus(eStatusUpdate | eStatusDraw),
      mCategory(0xFFFFFFFFu),
      mPriorityGroup(0xFFFFFFFFu),
      mUpdatePass(1),
      mView(2) {}

UnitBase::~UnitBase() {}

void UnitBase::update(float) {}

void UnitBase::draw(DrawContext*) const {}

void UnitBase::kill() { UnitSystem::getInstance()->removeUnit(this); }

void UnitBase::setSelect(bool select) {
  if (select) {
    mSystemStatus |= eSystemStatusSelected;
  } else {
    // Clears this one bit and keeps those of the unit system: 0x10002 becomes 0x2.
    mSystemStatus &= ~static_cast<u32>(eSystemStatusSelected);
  }
}

void UnitBase::setUpdate(bool update) {
  mStatus = update ? (mStatus | eStatusUpdate) : (mStatus & ~static_cast<u32>(eStatusUpdate));
}

void UnitBase::setDraw(bool draw) {
  mStatus = draw ? (mStatus | eStatusDraw) : (mStatus & ~static_cast<u32>(eStatusDraw));
}

// mSystemStatus and mUpdatePass are left out, so neither shows up in a property editor.
void UnitBase::makePropertyList(PropertyList& list) {
  list.add(new IndirectProperty<const char*>("TypeName", this, &UnitBase::getTypeNameProperty,
                                             &UnitBase::setTypeNameProperty, 0));
  list.add(new ReferenceProperty<unsigned int>("Status", &mStatus, 0));
  list.add(new ReferenceProperty<unsigned int>("Category", &mCategory, 0));
  list.add(new ReferenceProperty<unsigned int>("PriorityGroup", &mPriorityGroup, 0));
  list.add(new ReferenceProperty<unsigned int>("View", &mView, 0));
}

void UnitBase::makeControlList(List<ControlBase>& list) {
  list.addLast(new PropertyControl(
      new IndirectProperty<const char*>("TypeName", this, &UnitBase::getTypeNameProperty,
                                        &UnitBase::setTypeNameProperty, 0)));
  list.addLast(new PropertyControl(new ReferenceProperty<unsigned int>("Status", &mStatus, 0)));
  list.addLast(new PropertyControl(new ReferenceProperty<unsigned int>("Category", &mCategory, 0)));
  list.addLast(new PropertyControl(
      new ReferenceProperty<unsigned int>("PriorityGroup", &mPriorityGroup, 0)));
  list.addLast(new PropertyControl(new ReferenceProperty<unsigned int>("View", &mView, 0),
                                   kGameViews, sizeof(kGameViews) / sizeof(kGameViews[0])));
}

void UnitBase::setAllocator(AllocatorBase* allocator) {
  // deallocate() passes on whichever allocator is set at that moment, so a replaced one would be
  // handed blocks it did not make.
  DEV_CHECK(mpAllocator == nullptr, "Allocator already set.");
  mpAllocator = allocator;
}

void* UnitBase::allocate(unsigned int size) {
  return AllocatorBase::allocateForClass(mpAllocator, size, kAllocationAlignment);
}

void UnitBase::deallocate(void* pointer) {
  AllocatorBase::deallocateForClass(mpAllocator, pointer);
}

// Derived classes inherit both operators, and the virtual destructor makes a delete through a base
// pointer end up here too.
void* UnitBase::operator new(std::size_t size) { return allocate(static_cast<unsigned int>(size)); }

void UnitBase::operator delete(void* pointer) { deallocate(pointer); }
