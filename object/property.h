// Properties: named, typed, reference-counted handles on one value (or an array of values) of a
// reflective object. Objects publish their data as properties in makePropertyList; the XML
// form, copying, the editors, the sequencer and the inspectors reach the data only through them,
// by type code and name hash. A property never owns the data it refers to.
//
// PropertyBase is the abstract root; PropertyIntermediate<T> fixes the type code of a value type
// and does its text, numeric and XML conversions once, on top of get and set; the concrete kinds
// ReferenceProperty<T> (over a variable of the owner) and IndirectProperty<T> (through the
// owner's getter and setter) supply those two.
#pragma once

#include <cstddef>
#include <type_traits>

#include "foundation/autostring.h"
#include "foundation/debug.h"
#include "foundation/types.h"

class AllocatorBase;
class ObjectBase;
class ResourceBase;
class XmlWriter;
class XmlReader;
class ObjectPropertyIntermediate;
class ResourcePropertyIntermediate;
template <typename T>
class PropertyIntermediate;
template <typename T>
class ReferenceProperty;

// Type codes. They are stored data: sequence files record them, and the editors and the
// sequencer dispatch on them.
enum ePropertyType {
  ePropertyUndefined = 0,
  ePropertyBool = 1,
  ePropertyS8 = 2,
  ePropertyS16 = 3,
  ePropertyS32 = 4,
  ePropertyS64 = 5,
  ePropertyU8 = 6,
  ePropertyU16 = 7,
  ePropertyU32 = 8,
  ePropertyU64 = 9,
  ePropertyF32 = 10,
  ePropertyF64 = 11,
  ePropertySize = 12,
  ePropertyPoint = 13,
  ePropertyRect = 14,
  ePropertyColor = 15,
  ePropertyColorF = 16,
  ePropertyTexcoord = 17,
  ePropertyFixed = 18,
  ePropertyVector = 19,
  ePropertyString = 20,
  ePropertyConstString = 21,
  ePropertyObject = 22,
  ePropertyResource = 23,
};

// The 21 value types of the codes 1 to 21, in code order, for code that must be written once per
// type (explicit instantiations, tables of tests).
#define QUORVEL_PROPERTY_VALUE_TYPES(X) \
  X(bool)                               \
  X(signed char)                        \
  X(short)                              \
  X(int)                                \
  X(long long)                          \
  X(unsigned char)                      \
  X(unsigned short)                     \
  X(unsigned int)                       \
  X(unsigned long long)                 \
  X(float)                              \
  X(double)                             \
  X(sSize)                              \
  X(sPoint)                             \
  X(sRect)                              \
  X(sColor)                             \
  X(sColorF)                            \
  X(sTexcoord)                          \
  X(sFixed)                             \
  X(sVector)                            \
  X(AutoString)                         \
  X(const char*)

// From a C++ type to its type code, its type name, the value type the property classes are
// instantiated on and the class that declares its get and set. `long` and `unsigned long` (what
// s64 and u64 name here) share the classes of `long long` and `unsigned long long`.
template <typename T>
struct PropertyTypeTraits {
  static constexpr bool Supported = false;
};

#define QUORVEL_PROPERTY_TRAITS_(Type, Code, Name, ValueType, IntermediateType) \
  template <>                                                                   \
  struct PropertyTypeTraits<Type> {                                             \
    static constexpr bool Supported = true;                                     \
    static constexpr unsigned int TypeCode = Code;                              \
    static constexpr const char* TypeName = Name;                               \
    typedef ValueType Value;                                                    \
    typedef IntermediateType Intermediate;                                      \
  };
#define QUORVEL_PROPERTY_VALUE_TRAITS_(Type, Code, Name) \
  QUORVEL_PROPERTY_TRAITS_(Type, Code, Name, Type, PropertyIntermediate<Type>)

QUORVEL_PROPERTY_VALUE_TRAITS_(bool, ePropertyBool, "bool")
QUORVEL_PROPERTY_VALUE_TRAITS_(signed char, ePropertyS8, "s8")
QUORVEL_PROPERTY_VALUE_TRAITS_(short, ePropertyS16, "s16")
QUORVEL_PROPERTY_VALUE_TRAITS_(int, ePropertyS32, "s32")
QUORVEL_PROPERTY_VALUE_TRAITS_(long long, ePropertyS64, "s64")
QUORVEL_PROPERTY_VALUE_TRAITS_(unsigned char, ePropertyU8, "u8")
QUORVEL_PROPERTY_VALUE_TRAITS_(unsigned short, ePropertyU16, "u16")
QUORVEL_PROPERTY_VALUE_TRAITS_(unsigned int, ePropertyU32, "u32")
QUORVEL_PROPERTY_VALUE_TRAITS_(unsigned long long, ePropertyU64, "u64")
QUORVEL_PROPERTY_VALUE_TRAITS_(float, ePropertyF32, "f32")
QUORVEL_PROPERTY_VALUE_TRAITS_(double, ePropertyF64, "f64")
QUORVEL_PROPERTY_VALUE_TRAITS_(sSize, ePropertySize, "size")
QUORVEL_PROPERTY_VALUE_TRAITS_(sPoint, ePropertyPoint, "point")
QUORVEL_PROPERTY_VALUE_TRAITS_(sRect, ePropertyRect, "rect")
QUORVEL_PROPERTY_VALUE_TRAITS_(sColor, ePropertyColor, "color")
QUORVEL_PROPERTY_VALUE_TRAITS_(sColorF, ePropertyColorF, "colorf")
QUORVEL_PROPERTY_VALUE_TRAITS_(sTexcoord, ePropertyTexcoord, "texcoord")
QUORVEL_PROPERTY_VALUE_TRAITS_(sFixed, ePropertyFixed, "fixed")
QUORVEL_PROPERTY_VALUE_TRAITS_(sVector, ePropertyVector, "vector")
QUORVEL_PROPERTY_VALUE_TRAITS_(AutoString, ePropertyString, "string")
QUORVEL_PROPERTY_VALUE_TRAITS_(const char*, ePropertyConstString, "const string")
QUORVEL_PROPERTY_TRAITS_(long, ePropertyS64, "s64", long long, PropertyIntermediate<long long>)
QUORVEL_PROPERTY_TRAITS_(unsigned long, ePropertyU64, "u64", unsigned long long,
                         PropertyIntermediate<unsigned long long>)
QUORVEL_PROPERTY_TRAITS_(ObjectBase*, ePropertyObject, "Object", ObjectBase*,
                         ObjectPropertyIntermediate)
QUORVEL_PROPERTY_TRAITS_(ResourceBase*, ePropertyResource, "Resource", ResourceBase*,
                         ResourcePropertyIntermediate)

static_assert(sizeof(long) == sizeof(long long), "s64 and long long share one property class");

class PropertyBase {
 public:
  // type code, name (not copied: it must outlive the property, owners pass literals) and element
  // count (0 for a plain value, n for an array of n; only the low 12 bits are kept).
  PropertyBase(unsigned int type, const char* name, unsigned int count);

  unsigned int getType() const { return mPacked & 0xFFu; }
  unsigned int getCount() const { return (mPacked >> 8) & 0xFFFu; }
  const char* getName() const { return mpName; }
  // The name for traces: never null.
  const char* getTraceName() const { return mpName != nullptr ? mpName : ""; }
  unsigned int getNameHash() const { return mNameHash; }
  unsigned int getReferenceCount() const { return mReferenceCount; }

  // Plain counts: one property object is used by one thread at a time.
  void addRef() { ++mReferenceCount; }
  // The release that brings the count to 0 deletes the property.
  void release();

  // The virtual operations, in this order. Element indexes accept ~0u for the current index.
  virtual ~PropertyBase();
  virtual const char* getTypeName() const;
  virtual void writeUniqueAttributes(XmlWriter* writer);
  virtual void readUniqueAttributes(XmlReader* reader);
  virtual unsigned int getIndex() const;
  // A plain property ignores it; an index at or beyond the count of an array is fatal.
  virtual void setIndex(unsigned int index);
  // The element as text. The result is not always the buffer (constant texts, the string's own
  // text), so callers use the returned pointer. The buffer must hold StringBufferSize bytes.
  virtual const char* getString(char* buffer, unsigned int index) const;
  // Parses the text into the current element.
  virtual void setString(const char* text);
  virtual long long getNumeric(unsigned int index) const;
  virtual void setNumeric(long long value, unsigned int index);

  // Room for the longest text of any value: an f64 printed with "%f" takes up to 317
  // characters, four float colour components 193.
  static constexpr unsigned int StringBufferSize = 320;

  // Typed access. A property of another type code is fatal: nothing converts between types.
  template <typename T>
  T getByType(unsigned int index) const;
  template <typename T>
  void setByType(T value, unsigned int index);

  // The value at the current index. Not for `char const*`, which has only the typed access.
  template <typename T, typename = std::enable_if_t<PropertyTypeTraits<T>::Supported &&
                                                    !std::is_same<T, const char*>::value>>
  operator T() const {
    return getByType<T>(~0u);
  }
  template <typename T, typename = std::enable_if_t<PropertyTypeTraits<T>::Supported &&
                                                    !std::is_same<T, const char*>::value>>
  T operator=(T value) {
    setByType<T>(value, ~0u);
    return value;
  }
  PropertyBase(const PropertyBase&) = delete;
  PropertyBase& operator=(const PropertyBase&) = delete;

  template <typename T>
  static constexpr unsigned int getPropertyType() {
    return PropertyTypeTraits<T>::TypeCode;
  }
  template <typename T>
  static constexpr const char* getTypeNameTemplate() {
    return PropertyTypeTraits<T>::TypeName;
  }

  // The XML form: the caller opens the property's tag and closes it afterwards.
  void writeCommonAttributes(XmlWriter* writer);
  void serialize(XmlWriter* writer);
  void deserialize(XmlReader* reader);

  // Every property kind and every control descriptor comes from one class-wide allocator: the
  // "Property" block allocator, set once by the application before the first property exists
  // (until then the global heap). Its blocks take the largest kind.
  static void setAllocator(AllocatorBase* allocator);
  static AllocatorBase* getAllocator() { return mpAllocator; }
  static void* operator new(std::size_t size);
  static void operator delete(void* pointer);
  static constexpr unsigned int AllocatorBlockSize = 64;
  static constexpr unsigned int AllocatorBlockCount = 65536;

  // The per-type work of PropertyIntermediate<T>, written once for each value type in terms of
  // the typed access, so every concrete kind of a type shares it.
  template <typename T>
  void writeUniqueAttributesTemplate(XmlWriter* writer);
  template <typename T>
  void readUniqueAttributesTemplate(XmlReader* reader);
  template <typename T>
  const char* getStringTemplate(char* buffer, unsigned int index) const;
  template <typename T>
  void setStringTemplate(const char* text);
  template <typename T>
  long long getNumericTemplate(unsigned int index) const;
  template <typename T>
  void setNumericTemplate(long long value, unsigned int index);

 protected:
  // setByType writes a reference property's storage without the virtual set when the property
  // marked itself so: only one whose storage type is its type code's own value type, so that
  // the cast in setByType names the object's class.
  void markReferenceKind() { mReferenceCode = static_cast<unsigned char>(getType()); }
  unsigned int getPackedIndex() const { return mPacked >> 20; }

 private:
  // Bits 0-7 type code, 8-19 element count, 20-31 current index.
  unsigned int mPacked;
  // The type code when marked, else 0 (no type has code 0).
  unsigned char mReferenceCode;
  const char* mpName;
  unsigned int mNameHash;
  unsigned int mReferenceCount;

  static AllocatorBase* mpAllocator;
};

// The value-property base of one of the 21 value types: fixes the type code and does the text,
// numeric and XML conversions; the concrete kinds supply get and set.
template <typename T>
class PropertyIntermediate : public PropertyBase {
 public:
  PropertyIntermediate(const char* name, unsigned int count)
      : PropertyBase(getPropertyType<T>(), name, count) {}
  using PropertyBase::operator=;

  const char* getTypeName() const override { return getTypeNameTemplate<T>(); }
  void writeUniqueAttributes(XmlWriter* writer) override {
    writeUniqueAttributesTemplate<T>(writer);
  }
  void readUniqueAttributes(XmlReader* reader) override { readUniqueAttributesTemplate<T>(reader); }
  const char* getString(char* buffer, unsigned int index) const override {
    return getStringTemplate<T>(buffer, index);
  }
  void setString(const char* text) override { setStringTemplate<T>(text); }
  long long getNumeric(unsigned int index) const override { return getNumericTemplate<T>(index); }
  void setNumeric(long long value, unsigned int index) override {
    setNumericTemplate<T>(value, index);
  }

  virtual T get(unsigned int index) const = 0;
  virtual void set(T value, unsigned int index) = 0;
};

template <typename T>
T PropertyBase::getByType(unsigned int index) const {
  typedef PropertyTypeTraits<T> Traits;
  static_assert(Traits::Supported, "no property type for this C++ type");
  if (getType() != Traits::TypeCode) {
    // The resource reader's text has the full stop of the writers.
    dev_assert(std::is_same<T, ResourceBase*>::value ? "Type missmatch." : "Type missmatch",
               __FILE__, __LINE__);
  }
  return static_cast<T>(static_cast<const typename Traits::Intermediate*>(this)->get(index));
}

template <typename T>
void PropertyBase::setByType(T value, unsigned int index) {
  typedef PropertyTypeTraits<T> Traits;
  static_assert(Traits::Supported, "no property type for this C++ type");
  // A "const string" cannot be written through the typed interface: no check, no call.
  if constexpr (!std::is_same<T, const char*>::value) {
    typedef typename Traits::Value Value;
    constexpr bool kValueKind =
        std::is_same<typename Traits::Intermediate, PropertyIntermediate<Value>>::value;
    // A matching code names both the type and the kind's class, so no call is needed to tell.
    if constexpr (kValueKind) {
      if (mReferenceCode == Traits::TypeCode) {
        static_cast<ReferenceProperty<Value>*>(this)->store(static_cast<Value>(value), index);
        return;
      }
    }
    if (getType() != Traits::TypeCode) dev_assert("Type missmatch.", __FILE__, __LINE__);
    static_cast<typename Traits::Intermediate*>(this)->set(static_cast<Value>(value), index);
  }
}

// Defined once per value type in property.cpp (conversions) and propertyxml.cpp (XML form).
#define QUORVEL_PROPERTY_EXTERN_TEMPLATES_(T)                                                \
  extern template void PropertyBase::writeUniqueAttributesTemplate<T>(XmlWriter*);           \
  extern template void PropertyBase::readUniqueAttributesTemplate<T>(XmlReader*);            \
  extern template const char* PropertyBase::getStringTemplate<T>(char*, unsigned int) const; \
  extern template void PropertyBase::setStringTemplate<T>(const char*);                      \
  extern template long long PropertyBase::getNumericTemplate<T>(unsigned int) const;         \
  extern template void PropertyBase::setNumericTemplate<T>(long long, unsigned int);
QUORVEL_PROPERTY_VALUE_TYPES(QUORVEL_PROPERTY_EXTERN_TEMPLATES_)
#undef QUORVEL_PROPERTY_EXTERN_TEMPLATES_

// The interface through which an IndirectProperty reaches its owner.
template <typename T>
class AccessorBase {
 public:
  virtual ~AccessorBase() {}
  virtual T get(unsigned int index) const = 0;
  virtual void set(T value, unsigned int index) = 0;
  virtual unsigned int getIndex() const = 0;
  virtual void setIndex(unsigned int index) = 0;
};

// The pointer properties (object and resource) that reach their owner through a getter and a
// setter: the accessor answers for the value and for the current index. Base is the family's
// intermediate class, whose get and set over the pointer type P this overrides.
template <class Base, typename P>
class AccessorProperty : public Base {
 public:
  ~AccessorProperty() override { delete mpAccessor; }

  unsigned int getIndex() const override { return mpAccessor->getIndex(); }
  void setIndex(unsigned int index) override { mpAccessor->setIndex(index); }
  P get(unsigned int index) const override { return mpAccessor->get(index); }
  void set(P value, unsigned int index) override { mpAccessor->set(value, index); }

 protected:
  // Takes the accessor, made with new; the arguments are the base's.
  template <typename... BaseArguments>
  explicit AccessorProperty(AccessorBase<P>* accessor, BaseArguments... arguments)
      : Base(arguments...), mpAccessor(accessor) {}

  AccessorBase<P>* mpAccessor;
};

// A getter and a setter of an owner of class C, typed with a derived pointer P while the user
// sees the base pointer B (a resource of one class presented as a ResourceBase*). The element
// index is ignored; the owner sees every write through its own setter, and virtual members
// dispatch on the owner's class. It checks no type: a value given to set is converted to P
// unchecked, so its users check before they call it.
template <class C, typename P, typename B>
class ProxyAccessor : public AccessorBase<B> {
 public:
  typedef P (C::*Getter)() const;
  typedef void (C::*Setter)(P);

  ProxyAccessor(C* owner, Getter getter, Setter setter)
      : mGetter(getter), mSetter(setter), mpOwner(owner) {}

  B get(unsigned int) const override { return (mpOwner->*mGetter)(); }
  void set(B value, unsigned int) override { (mpOwner->*mSetter)(static_cast<P>(value)); }
  unsigned int getIndex() const override { return 0; }
  void setIndex(unsigned int) override {}

 private:
  Getter mGetter;
  Setter mSetter;
  C* mpOwner;
};

// A getter and a setter of an owner of class C of the value type T the user sees: a proxy whose
// two types are one, so nothing is converted.
template <class C, typename T>
using Accessor = ProxyAccessor<C, T, T>;

// A property over a variable of its owner, or over the first of count consecutive elements. The
// storage must outlive the property, which never frees it.
template <typename T>
class ReferenceProperty : public PropertyIntermediate<typename PropertyTypeTraits<T>::Value> {
 public:
  typedef typename PropertyTypeTraits<T>::Value Value;

  ReferenceProperty(const char* name, T* value, unsigned int count)
      : PropertyIntermediate<Value>(name, count), mpValue(value) {
    if (std::is_same<T, Value>::value) this->markReferenceKind();
  }
  // Without a name: dialogs bind their own editing controls to one of their members.
  ReferenceProperty(T* value, unsigned int count) : ReferenceProperty(nullptr, value, count) {}
  using PropertyBase::operator=;

  // No range check and no notice to the owner: the caller keeps an explicit index in bounds.
  // Final, as setByType writes the storage without calling them.
  Value get(unsigned int index) const final {
    return static_cast<Value>(mpValue[index == ~0u ? getIndex() : index]);
  }
  void set(Value value, unsigned int index) final { store(value, index); }
  unsigned int getIndex() const final { return this->getPackedIndex(); }

 private:
  friend class PropertyBase;
  void store(Value value, unsigned int index) {
    mpValue[index == ~0u ? this->getPackedIndex() : index] = static_cast<T>(value);
  }

  T* mpValue;
};

// A property that reads and writes through the getter and setter of its owner; the owner must
// outlive it. The accessor is made with the standard new and deleted with the property.
template <typename T>
class IndirectProperty : public PropertyIntermediate<typename PropertyTypeTraits<T>::Value> {
 public:
  typedef typename PropertyTypeTraits<T>::Value Value;

  // C is taken from the owner, so a getter or setter declared in one of its bases fits too.
  template <class C>
  IndirectProperty(const char* name, C* owner, typename Accessor<C, T>::Getter getter,
                   typename Accessor<C, T>::Setter setter, unsigned int count)
      : PropertyIntermediate<Value>(name, count),
        mpAccessor(new Accessor<C, T>(owner, getter, setter)) {}
  ~IndirectProperty() override { delete mpAccessor; }
  using PropertyBase::operator=;

  // The index is passed on unchanged; the accessor ignores it.
  Value get(unsigned int index) const override {
    return static_cast<Value>(mpAccessor->get(index));
  }
  void set(Value value, unsigned int index) override {
    mpAccessor->set(static_cast<T>(value), index);
  }

 private:
  AccessorBase<T>* mpAccessor;
};

#define QUORVEL_PROPERTY_FITS_BLOCK_(T)                                             \
  static_assert(sizeof(ReferenceProperty<T>) <= PropertyBase::AllocatorBlockSize && \
                    alignof(ReferenceProperty<T>) <= 16,                            \
                "ReferenceProperty must fit one Property block");                   \
  static_assert(sizeof(IndirectProperty<T>) <= PropertyBase::AllocatorBlockSize &&  \
                    alignof(IndirectProperty<T>) <= 16,                             \
                "IndirectProperty must fit one Property block");
QUORVEL_PROPERTY_VALUE_TYPES(QUORVEL_PROPERTY_FITS_BLOCK_)
#undef QUORVEL_PROPERTY_FITS_BLOCK_
