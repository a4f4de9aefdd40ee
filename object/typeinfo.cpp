/*
 * Builds a class tree from records as they are constructed, then answers queries on it. A
 * constructor hashes its name into an id, links itself under its base, adopts earlier records that
 * wait for that id, and appends itself to a shared array. Lookups scan this array; derivation
 * tests climb the base links. The arrays never grow or move, so name pointers hold until the first
 * destructor runs.
 */
#include "object/typeinfo.h"

#include <cstring>

#include "foundation/debug.h"
#include "foundation/utils.h"

TypeInfo** TypeInfo::mpDataBase = nullptr;
TypeInfo** TypeInfo::mpDataBasePtr = nullptr;
char* TypeInfo::mpNameBuffer = nullptr;
char* TypeInfo::mpNameBufferPtr = nullptr;

TypeInfo::TypeInfo(const char* name, const char* baseName, unsigned int attribute)
    : mID(0),
      mpName(nullptr),
      mpBase(nullptr),
      mpOffshoot(nullptr),
      mpLoop(nullptr),
      mBaseID(0xFFFFFFFFu),
      mAttribute(0) {
  // Static initialisers of any file may be first, so the first registration makes the arrays.
  if (!mpDataBase) {
    mpDataBase = new TypeInfo*[DataBaseCapacity];
    mpDataBasePtr = mpDataBase;
  }
  if (!mpNameBuffer) {
    mpNameBuffer = new char[NameBufferSize];
    mpNameBufferPtr = mpNameBuffer;
  }
  if (getDataBaseSize() >= DataBaseCapacity) {
    dev_assert("TypeInfo database overflow.", __FILE__, __LINE__);
  }
  const std::size_t length = std::strlen(name);
  // One byte of the buffer stays unused.
  if (static_cast<std::size_t>(mpNameBufferPtr - mpNameBuffer) + length + 1 > NameBufferSize - 1) {
    dev_assert("TypeInfo name buffer overflow.", __FILE__, __LINE__);
  }
  // Needed before the adoption loop below, which matches on it. This record is not in the array
  // yet, so the lookup can only meet an earlier one with the same id.
  mID = Utils::hash(name);
  if (find(mID)) dev_assert("TypeInfo collision detected.", __FILE__, __LINE__);

  if (baseName) {
    TypeInfo* base = find(baseName);
    if (base) {
      mpBase = base;
      mBaseID = base->mID;
      base->addOffshoot(this);
    } else {
      // Waits for its base, which adopts it when it registers.
      mBaseID = Utils::hash(baseName);
    }
  }

  for (TypeInfo** record = mpDataBase; record != mpDataBasePtr; ++record) {
    TypeInfo* waiting = *record;
    if (waiting->mBaseID != mID) continue;
    // A waiting record has a base id but no base pointer; one already linked means another record
    // had this id.
    if (waiting->mpBase) dev_assert("TypeInfo Collision detected.", __FILE__, __LINE__);
    waiting->mpBase = this;
    addOffshoot(waiting);
  }

  *mpDataBasePtr++ = this;
  // Copies the terminating NUL too: "Node" takes 5 bytes, and the next name starts right behind
  // them.
  std::memcpy(mpNameBufferPtr, name, length + 1);
  mpName = mpNameBufferPtr;
  mpNameBufferPtr += length + 1;
  mAttribute = attribute;
}

TypeInfo::~TypeInfo() {
  // The first record destroyed at exit ends the registry; nothing looks types up after that.
  delete[] mpDataBase;
  // The nulls make the same deletes do nothing in the destructors of the remaining records.
  mpDataBase = nullptr;
  mpDataBasePtr = nullptr;
  delete[] mpNameBuffer;
  mpNameBuffer = nullptr;
  mpNameBufferPtr = nullptr;
}

ObjectBase* TypeInfo::newInstance() const { return nullptr; }

TypeInfo* TypeInfo::find(unsigned int id) {
  if (!mpDataBase) dev_assert("Database is not constructed.", __FILE__, __LINE__);
  for (TypeInfo** record = mpDataBase; record != mpDataBasePtr; ++record) {
    if ((*record)->mID == id) return *record;
  }
  return nullptr;
}

TypeInfo* TypeInfo::find(const char* name) {
  // Readers pass the text of an attribute that may be missing.
  if (!name) return nullptr;
  TypeInfo* record = find(Utils::hash(name));
  // Equal hashes do not prove equal names, so the text is compared as well.
  if (record && std::strcmp(record->mpName, name) != 0) {
    dev_assert("TypeInfo Collision detected.", __FILE__, __LINE__);
  }
  return record;
}

bool TypeInfo::isDerivedFrom(const TypeInfo* type) const {
  if (!type) return false;
  for (const TypeInfo* record = this; record; record = record->mpBase) {
    if (record == type) return true;
  }
  return false;
}

// An unknown id finds null, which gives false.
bool TypeInfo::isDerivedFrom(unsigned int id) const { return isDerivedFrom(find(id)); }

bool TypeInfo::isDerivedFrom(const char* name) const { return isDerivedFrom(find(name)); }

TypeInfo* TypeInfo::getTypeInfo(unsigned int index) { return mpDataBase[index]; }

unsigned int TypeInfo::getDataBaseSize() {
  return static_cast<unsigned int>(mpDataBasePtr - mpDataBase);
}

// Pushes at the front: adding A, then B gives B, A. A record has one mpLoop, so it can be in one
// list only.
void TypeInfo::addOffshoot(TypeInfo* child) {
  child->mpLoop = mpOffshoot;
  mpOffshoot = child;
}
