/*
 * Builds, copies and destroys the descriptors that tools use to show or drive one property or
 * trigger of an object. A property descriptor holds one reference on its property, taken in
 * takeProperty and given back in the destructor, and forwards name and hash queries to it. Its
 * kind says which member of the table union is in use, so kind and table must change together.
 * Flag and value tables are private copies, while their texts and the type pointer stay shared. A
 * trigger descriptor keeps its name pointer and hashes the text once.
 */
#include "object/control.h"

#include <cfloat>
#include <cstring>

#include "foundation/utils.h"

namespace {

// The descriptor's own copy of a flag or value table; the texts stay shared.
template <class Entry>
Entry* copyTable(const Entry* table, unsigned short count) {
  Entry* copy = new Entry[count];
  if (count) std::memcpy(copy, table, sizeof(Entry) * count);
  return copy;
}

}  // namespace

// Only the type tag changes: the descriptor stays allocated, and its name, hash and duplicate
// still answer as before.
void ControlBase::invalidate() { mControlType = eControlInvalid; }

ControlBase::~ControlBase() {}

const char* ControlBase::getName() const { return nullptr; }

// All bits set stands for "no name", the same value PropertyControl gives when it has no property.
unsigned int ControlBase::getNameHash() const { return 0xFFFFFFFFu; }

// The descriptors share the blocks of the properties: one allocator, one fallback.
void* ControlBase::operator new(std::size_t size) { return PropertyBase::operator new(size); }

void ControlBase::operator delete(void* pointer) { PropertyBase::operator delete(pointer); }

// ----------------------------------------------------------------------------------------------

PropertyControl::PropertyControl(PropertyBase* property)
    : ControlBase(eControlProperty), mKind(eKindRange), mArrayNum(0), mpProperty(nullptr) {
  mTable.mpType = nullptr;
  // The property must not be null, since its type code is read before the reference is taken.
  takeProperty(property, property->getType() != ePropertyUndefined);
  setDefaultRange();
}

PropertyControl::PropertyControl(PropertyBase* property, const TypeInfo* type)
    : ControlBase(eControlProperty), mKind(eKindObjectType), mArrayNum(0), mpProperty(nullptr) {
  // The type pointer is borrowed and never freed here. Codes 22 and 23 have no case in
  // setDefaultRange, so such a descriptor carries the signed 64-bit bounds.
  mTable.mpType = type;
  const unsigned int code = property->getType();
  takeProperty(property, code == ePropertyObject || code == ePropertyResource);
  setDefaultRange();
}

// The count keeps 16 bits; the copy holds exactly the entries it reports.
PropertyControl::PropertyControl(PropertyBase* property, const sMaskInfo* table, unsigned int count)
    : ControlBase(eControlProperty),
      mKind(eKindMask),
      mArrayNum(static_cast<unsigned short>(count)),
      mpProperty(nullptr) {
  mTable.mpMask = nullptr;
  takeTableProperty(property);
  // The copy goes by the stored 16-bit count, not the argument, so the two cannot disagree: a
  // count of 65537 is kept as 1 and one entry is copied.
  mTable.mpMask = copyTable(table, mArrayNum);
}

PropertyControl::PropertyControl(PropertyBase* property, const sEnumInfo* table, unsigned int count)
    : ControlBase(eControlProperty),
      mKind(eKindEnum),
      mArrayNum(static_cast<unsigned short>(count)),
      mpProperty(nullptr) {
  mTable.mpEnum = nullptr;
  takeTableProperty(property);
  mTable.mpEnum = copyTable(table, mArrayNum);
}

// The kind selects which union member is an owned array. For the range and object type kinds
// nothing is deleted, because a type pointer is not owned.
PropertyControl::~PropertyControl() {
  if (mKind == eKindMask) delete[] mTable.mpMask;
  if (mKind == eKindEnum) delete[] mTable.mpEnum;
  mTable.mpType = nullptr;
  if (mpProperty) mpProperty->release();
  mpProperty = nullptr;
}

// Every constructor passes through here once, which pairs this addRef with the single release in
// the destructor.
void PropertyControl::takeProperty(PropertyBase* property, bool allowed) {
  if (!allowed) dev_assert("Invalid property type.", __FILE__, __LINE__);
  mpProperty = property;
  mpProperty->addRef();
}

void PropertyControl::takeTableProperty(PropertyBase* property) {
  const unsigned int code = property->getType();
  takeProperty(property, code >= ePropertyBool && code <= ePropertyU64);
  // Writing 32 bits is enough: uNumeric starts with all 64 bits zero, so the upper half stays
  // clear.
  mMinimum.mU32 = 0;
  mMaximum.mU32 = 4294967295u;
}

// Each case writes just the member of the property's own width and leaves the other bytes zero, so
// a bound must be read through that same member. The S8 minimum of -128, read as mS32 on a
// little-endian host, would come out as 128.
void PropertyControl::setDefaultRange() {
  switch (mpProperty->getType()) {
    case ePropertyS8:
      mMinimum.mS8 = -128;
      mMaximum.mS8 = 127;
      break;
    case ePropertyS16:
      mMinimum.mS16 = -32768;
      mMaximum.mS16 = 32767;
      break;
    case ePropertyS32:
      mMinimum.mS32 = -2147483647 - 1;
      mMaximum.mS32 = 2147483647;
      break;
    case ePropertyU8:
      mMinimum.mU8 = 0;
      mMaximum.mU8 = 255;
      break;
    case ePropertyU16:
      mMinimum.mU16 = 0;
      mMaximum.mU16 = 65535;
      break;
    case ePropertyU32:
      mMinimum.mU32 = 0;
      mMaximum.mU32 = 4294967295u;
      break;
    case ePropertyU64:
      mMinimum.mU64 = 0;
      mMaximum.mU64 = 18446744073709551615ull;
      break;
    case ePropertyF32:
      mMinimum.mF32 = -FLT_MAX;
      mMaximum.mF32 = FLT_MAX;
      break;
    case ePropertyF64:
      mMinimum.mF64 = -DBL_MAX;
      mMaximum.mF64 = DBL_MAX;
      break;
    case ePropertyFixed:
      mMinimum.mFixed = sFixed::Min;
      mMaximum.mFixed = sFixed::Max;
      break;
    // Signed 64-bit properties land here, and so do bool and the types without a numeric range of
    // their own.
    default:
      mMinimum.mS64 = -9223372036854775807ll - 1;
      mMaximum.mS64 = 9223372036854775807ll;
      break;
  }
}

const char* PropertyControl::getName() const {
  return mpProperty ? mpProperty->getName() : nullptr;
}

unsigned int PropertyControl::getNameHash() const {
  return mpProperty ? mpProperty->getNameHash() : 0xFFFFFFFFu;
}

ControlBase* PropertyControl::duplicate() const {
  // This constructor adds the copy's own reference on the property. The range kind and default
  // bounds it sets are then overwritten, and a flag or value table is copied again so that each
  // descriptor deletes its own.
  PropertyControl* copy = new PropertyControl(mpProperty);
  copy->mKind = mKind;
  if (mKind == eKindMask) {
    copy->mTable.mpMask = copyTable(mTable.mpMask, mArrayNum);
  } else if (mKind == eKindEnum) {
    copy->mTable.mpEnum = copyTable(mTable.mpEnum, mArrayNum);
  } else {
    copy->mTable.mpType = mTable.mpType;
  }
  copy->mArrayNum = mArrayNum;
  copy->mMinimum = mMinimum;
  copy->mMaximum = mMaximum;
  return copy;
}

// ----------------------------------------------------------------------------------------------

TriggerControlBase::TriggerControlBase(const char* name, unsigned int argumentType)
    : ControlBase(eControlTrigger),
      mArgumentType(static_cast<unsigned char>(argumentType)),
      mpName(name),
      mNameHash(Utils::hash(name)) {}

const char* TriggerControlBase::getName() const { return mpName; }

// Computed once from the name at construction, so lookups by hash do not touch the text again.
unsigned int TriggerControlBase::getNameHash() const { return mNameHash; }
