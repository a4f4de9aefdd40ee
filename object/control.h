// Control descriptors: what generic tools may edit or drive of an object. A PropertyControl
// describes one property with the range, flag table, value table or object type an editor
// needs; a TriggerControl names a member function of the object that can be fired with one
// argument. Objects list them in makeControlList; the caller owns and deletes them. The
// inspectors build editors from them and the sequencer binds its lanes to them by name hash.
#pragma once

#include <cstddef>
#include <type_traits>

#include "foundation/functor.h"
#include "foundation/types.h"
#include "object/property.h"

class TypeInfo;

class ControlBase {
 public:
  enum eControlType { eControlProperty = 0, eControlTrigger = 1, eControlInvalid = 2 };

  explicit ControlBase(eControlType type) : mControlType(static_cast<unsigned char>(type)) {}

  eControlType getType() const { return static_cast<eControlType>(mControlType); }

  // The virtual operations, in this order.
  virtual void invalidate();
  virtual ~ControlBase();
  virtual const char* getName() const;
  virtual unsigned int getNameHash() const;
  // A new descriptor of the same kind; the caller owns it.
  virtual ControlBase* duplicate() const = 0;

  // From the properties' class allocator, the "Property" block allocator once it is set.
  static void* operator new(std::size_t size);
  static void operator delete(void* pointer);

 private:
  unsigned char mControlType;
};

// A bound of a range, in the member of the property's own type.
union uNumeric {
  uNumeric() : mS64(0) {}

  signed char mS8;
  short mS16;
  int mS32;
  long long mS64;
  unsigned char mU8;
  unsigned short mU16;
  unsigned int mU32;
  unsigned long long mU64;
  float mF32;
  double mF64;
  sFixed mFixed;
};
static_assert(sizeof(uNumeric) == 8, "a bound is one 64-bit word");

class PropertyControl : public ControlBase {
 public:
  enum eKind { eKindRange = 0, eKindMask = 1, eKindEnum = 2, eKindObjectType = 3 };

  // Table entries: the display text (not copied, it must outlive the descriptor) and the flag's
  // mask or the enumerated value. The editors' tables have the same layout.
  struct sMaskInfo {
    const char* mpName;
    unsigned int mMask;
  };
  struct sEnumInfo {
    const char* mpName;
    unsigned int mValue;
  };

  // Each constructor takes one reference on the property and asserts "Invalid property type."
  // for a type code outside its set. The default range of the property's type; not for code 0.
  explicit PropertyControl(PropertyBase* property);
  // Object and resource properties (22, 23): the type a value must derive from (not owned).
  PropertyControl(PropertyBase* property, const TypeInfo* type);
  // Bool and integer properties (1 to 9): the table is copied, the texts are shared.
  PropertyControl(PropertyBase* property, const sMaskInfo* table, unsigned int count);
  PropertyControl(PropertyBase* property, const sEnumInfo* table, unsigned int count);
  // A range of the given bounds: for the integer types and uNumeric on codes 1 to 11 and 18,
  // for sFixed on code 18 only. T is not checked against the property's type.
  template <typename T>
  PropertyControl(PropertyBase* property, T minimum, T maximum);
  ~PropertyControl() override;

  const char* getName() const override;
  unsigned int getNameHash() const override;
  ControlBase* duplicate() const override;

  PropertyBase* getProperty() const { return mpProperty; }
  eKind getKind() const { return static_cast<eKind>(mKind); }
  const uNumeric& getMinimum() const { return mMinimum; }
  const uNumeric& getMaximum() const { return mMaximum; }
  unsigned int getArrayNum() const { return mArrayNum; }
  const sMaskInfo* getMaskInfo() const { return mKind == eKindMask ? mTable.mpMask : nullptr; }
  const sEnumInfo* getEnumInfo() const { return mKind == eKindEnum ? mTable.mpEnum : nullptr; }
  const TypeInfo* getObjectTypeInfo() const {
    return mKind == eKindObjectType ? mTable.mpType : nullptr;
  }

 private:
  void takeProperty(PropertyBase* property, bool allowed);
  // The flag and value tables: bool and the integer codes, bounds 0 and 4294967295.
  void takeTableProperty(PropertyBase* property);
  void setDefaultRange();

  static void storeBound(uNumeric& bound, unsigned char value) { bound.mU8 = value; }
  static void storeBound(uNumeric& bound, unsigned short value) { bound.mU16 = value; }
  static void storeBound(uNumeric& bound, unsigned int value) { bound.mU32 = value; }
  static void storeBound(uNumeric& bound, unsigned long long value) { bound.mU64 = value; }
  static void storeBound(uNumeric& bound, unsigned long value) { bound.mU64 = value; }
  static void storeBound(uNumeric& bound, signed char value) { bound.mS8 = value; }
  static void storeBound(uNumeric& bound, short value) { bound.mS16 = value; }
  static void storeBound(uNumeric& bound, int value) { bound.mS32 = value; }
  static void storeBound(uNumeric& bound, long long value) { bound.mS64 = value; }
  static void storeBound(uNumeric& bound, long value) { bound.mS64 = value; }
  static void storeBound(uNumeric& bound, sFixed value) { bound.mFixed = value; }
  static void storeBound(uNumeric& bound, const uNumeric& value) { bound = value; }

  unsigned char mKind;
  unsigned short mArrayNum;
  PropertyBase* mpProperty;
  uNumeric mMinimum;
  uNumeric mMaximum;
  union {
    sMaskInfo* mpMask;
    sEnumInfo* mpEnum;
    const TypeInfo* mpType;
  } mTable;
};

template <typename T>
PropertyControl::PropertyControl(PropertyBase* property, T minimum, T maximum)
    : ControlBase(eControlProperty), mKind(eKindRange), mArrayNum(0), mpProperty(nullptr) {
  static_assert(std::is_same<T, unsigned char>::value || std::is_same<T, unsigned short>::value ||
                    std::is_same<T, unsigned int>::value ||
                    std::is_same<T, unsigned long long>::value ||
                    std::is_same<T, unsigned long>::value || std::is_same<T, signed char>::value ||
                    std::is_same<T, short>::value || std::is_same<T, int>::value ||
                    std::is_same<T, long long>::value || std::is_same<T, long>::value ||
                    std::is_same<T, uNumeric>::value || std::is_same<T, sFixed>::value,
                "a range is given in an integer type, sFixed or uNumeric");
  mTable.mpType = nullptr;
  const unsigned int type = property->getType();
  if constexpr (std::is_same<T, sFixed>::value) {
    takeProperty(property, type == ePropertyFixed);
  } else {
    takeProperty(property,
                 (type >= ePropertyBool && type <= ePropertyF64) || type == ePropertyFixed);
  }
  storeBound(mMinimum, minimum);
  storeBound(mMaximum, maximum);
}

// Argument type codes of triggers. Stored data: a sequence lane records the code of the
// descriptor it is bound to. Unsigned types come before signed ones.
template <typename T>
struct TriggerArgumentType;
#define QUORVEL_TRIGGER_ARGUMENT_(Type, Value)  \
  template <>                                   \
  struct TriggerArgumentType<Type> {            \
    static constexpr unsigned int Code = Value; \
  };
QUORVEL_TRIGGER_ARGUMENT_(void, 129)
QUORVEL_TRIGGER_ARGUMENT_(bool, 130)
QUORVEL_TRIGGER_ARGUMENT_(unsigned char, 131)
QUORVEL_TRIGGER_ARGUMENT_(unsigned short, 132)
QUORVEL_TRIGGER_ARGUMENT_(unsigned int, 133)
QUORVEL_TRIGGER_ARGUMENT_(unsigned long long, 134)
QUORVEL_TRIGGER_ARGUMENT_(unsigned long, 134)
QUORVEL_TRIGGER_ARGUMENT_(signed char, 135)
QUORVEL_TRIGGER_ARGUMENT_(short, 136)
QUORVEL_TRIGGER_ARGUMENT_(int, 137)
QUORVEL_TRIGGER_ARGUMENT_(long long, 138)
QUORVEL_TRIGGER_ARGUMENT_(long, 138)
QUORVEL_TRIGGER_ARGUMENT_(float, 139)
QUORVEL_TRIGGER_ARGUMENT_(double, 140)
QUORVEL_TRIGGER_ARGUMENT_(sFixed, 141)
#undef QUORVEL_TRIGGER_ARGUMENT_

class TriggerControlBase : public ControlBase {
 public:
  // The name is kept, not copied: owners pass string literals. Only the low 8 bits of the code
  // are stored.
  TriggerControlBase(const char* name, unsigned int argumentType);

  const char* getName() const override;
  unsigned int getNameHash() const override;
  unsigned int getArgumentType() const { return mArgumentType; }

 private:
  unsigned char mArgumentType;
  const char* mpName;
  unsigned int mNameHash;
};

// The member function to fire, of a class C, taking a T (nothing for void).
template <class C, typename T>
struct TriggerMember {
  typedef void (C::*Type)(T);
};
template <class C>
struct TriggerMember<C, void> {
  typedef void (C::*Type)();
};

template <typename T>
class TriggerControl : public TriggerControlBase {
 public:
  // Takes ownership of the functor.
  TriggerControl(const char* name, FunctorIntermediate<T, void>* functor)
      : TriggerControlBase(name, TriggerArgumentType<T>::Code), mpFunctor(functor) {}
  // C is taken from the object, so a member declared in one of its bases fits too.
  template <class C>
  TriggerControl(const char* name, C* object, typename TriggerMember<C, T>::Type member)
      : TriggerControl(name, new Functor<C, T, void>(object, member)) {}
  ~TriggerControl() override { delete mpFunctor; }

  template <typename U = T, typename = std::enable_if_t<std::is_void<U>::value>>
  void trigger() {
    (*mpFunctor)();
  }
  template <typename U = T, typename = std::enable_if_t<!std::is_void<U>::value>>
  void trigger(U argument) {
    (*mpFunctor)(argument);
  }

  // The same name text and a duplicate of the functor.
  ControlBase* duplicate() const override {
    return new TriggerControl(getName(), mpFunctor->duplicate());
  }

 private:
  FunctorIntermediate<T, void>* mpFunctor;
};

static_assert(sizeof(PropertyControl) <= PropertyBase::AllocatorBlockSize &&
                  alignof(PropertyControl) <= 16,
              "PropertyControl must fit one Property block");
static_assert(sizeof(TriggerControl<void>) <= PropertyBase::AllocatorBlockSize &&
                  sizeof(TriggerControl<unsigned int>) <= PropertyBase::AllocatorBlockSize,
              "TriggerControl must fit one Property block");
