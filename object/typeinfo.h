// The run-time record of one reflective class and the global registry of all of them. Records
// register from static initialisers before main, in any order (a class may come before its base,
// which adopts it when it arrives); afterwards the registry is read-only, so lookups, derivation
// tests and casts run on any thread without locking. Type names and their hashes are stored
// data: object files name classes by them.
#pragma once

class ObjectBase;

class TypeInfo {
 public:
  enum eAttribute { eAttributeNone = 0, eAttributeAbstract = 1, eAttributeSingleton = 2 };

  // Registers the record. The name is copied into the registry; the base name may be null.
  TypeInfo(const char* name, const char* baseName, unsigned int attribute = eAttributeNone);
  // Records are static objects and are never deleted through a pointer, so this is not virtual.
  // The first record destroyed at exit releases the registry.
  ~TypeInfo();

  TypeInfo(const TypeInfo&) = delete;
  TypeInfo& operator=(const TypeInfo&) = delete;

  // A new object of the class, or null for records that cannot make one.
  virtual ObjectBase* newInstance() const;

  static TypeInfo* find(unsigned int id);
  static TypeInfo* find(const char* name);

  // True when the given type is this record or one of its bases.
  bool isDerivedFrom(const TypeInfo* type) const;
  bool isDerivedFrom(const TypeInfo& type) const { return isDerivedFrom(&type); }
  bool isDerivedFrom(unsigned int id) const;
  bool isDerivedFrom(const char* name) const;

  unsigned int getID() const { return mID; }
  const char* getName() const { return mpName; }
  TypeInfo* getBase() const { return mpBase; }
  // Head of the list of direct derived records, newest first; walk it with getLoop.
  TypeInfo* getOffshoot() const { return mpOffshoot; }
  TypeInfo* getLoop() const { return mpLoop; }
  unsigned int getBaseID() const { return mBaseID; }
  unsigned int getAttribute() const { return mAttribute; }

  // Enumeration in registration order; the index must be below getDataBaseSize().
  static TypeInfo* getTypeInfo(unsigned int index);
  static unsigned int getDataBaseSize();

  void addOffshoot(TypeInfo* child);

  static constexpr unsigned int DataBaseCapacity = 65536;
  static constexpr unsigned int NameBufferSize = 1048576;

 private:
  unsigned int mID;
  const char* mpName;
  TypeInfo* mpBase;
  TypeInfo* mpOffshoot;
  TypeInfo* mpLoop;
  unsigned int mBaseID;
  unsigned int mAttribute;

  // Zero-initialised before any dynamic initialiser runs, so the first registration, wherever
  // it happens, finds them empty and creates the arrays.
  static TypeInfo** mpDataBase;
  static TypeInfo** mpDataBasePtr;
  static char* mpNameBuffer;
  static char* mpNameBufferPtr;
};

// Makes a T with the class's own operator new and its default constructor, for the records of
// instantiable classes. A class whose constructor takes one pointer specialises it to pass null,
// declared before the class (whose record instantiates it):
//   class Sequencer;
//   template <> inline ObjectBase* makeTypeInstance<Sequencer>();
//   class Sequencer : public ObjectBase { QUORVEL_TYPEINFO(Sequencer, "ObjectBase") ... };
//   template <> inline ObjectBase* makeTypeInstance<Sequencer>() { return new Sequencer(nullptr); }
template <class T>
ObjectBase* makeTypeInstance() {
  return new T;
}

// The record of a class declared with QUORVEL_TYPEINFO. It is a static member of a class
// template, so every source file that includes the class declaration may run its initialiser;
// the compiler's guard for template statics constructs it exactly once, by whichever runs first,
// and registers its destruction for exit at that moment.
template <class T>
class ObjectTypeInfo : public TypeInfo {
 public:
  ObjectTypeInfo()
      : TypeInfo(T::getTypeInfoName(), T::getTypeInfoBaseName(), T::TypeInfoAttribute) {}

  // Abstract and singleton classes give null.
  ObjectBase* newInstance() const override {
    if constexpr (T::TypeInfoAttribute == eAttributeNone) {
      return makeTypeInstance<T>();
    } else {
      return nullptr;
    }
  }

  static ObjectTypeInfo mUniqueTypeInfo;
};

template <class T>
ObjectTypeInfo<T> ObjectTypeInfo<T>::mUniqueTypeInfo;

// A record defined once in the class's own source file instead of through the macro:
//   UniqueTypeInfo<AnimCell> AnimCell::mTypeInfo("AnimCell", "AnimPrimitive");
template <class T>
class UniqueTypeInfo : public TypeInfo {
 public:
  UniqueTypeInfo(const char* name, const char* baseName) : TypeInfo(name, baseName, 0) {}
  virtual ~UniqueTypeInfo() {}
  ObjectBase* newInstance() const override { return makeTypeInstance<T>(); }
};

// Declares the record of a reflective class inside its declaration, with getStaticTypeInfo()
// and the getTypeInfo() override; it leaves the access public.
//   class Texture : public RenderObject {
//     QUORVEL_TYPEINFO(Texture, "ObjectBase")
//     ...
// The _ABSTRACT and _SINGLETON forms register attribute 1 or 2 (newInstance gives null);
// QUORVEL_TYPEINFO_NAMED registers under another name than the class's (files store it).
#define QUORVEL_TYPEINFO_NAMED(Class, Name, BaseName, Attribute)                                 \
 public:                                                                                         \
  static const char* getTypeInfoName() { return Name; }                                          \
  static const char* getTypeInfoBaseName() { return BaseName; }                                  \
  static constexpr unsigned int TypeInfoAttribute = (Attribute);                                 \
  static const TypeInfo* getStaticTypeInfo() { return &ObjectTypeInfo<Class>::mUniqueTypeInfo; } \
  const TypeInfo* getTypeInfo() const override { return getStaticTypeInfo(); }

#define QUORVEL_TYPEINFO(Class, BaseName) \
  QUORVEL_TYPEINFO_NAMED(Class, #Class, BaseName, TypeInfo::eAttributeNone)
#define QUORVEL_TYPEINFO_ABSTRACT(Class, BaseName) \
  QUORVEL_TYPEINFO_NAMED(Class, #Class, BaseName, TypeInfo::eAttributeAbstract)
#define QUORVEL_TYPEINFO_SINGLETON(Class, BaseName) \
  QUORVEL_TYPEINFO_NAMED(Class, #Class, BaseName, TypeInfo::eAttributeSingleton)
