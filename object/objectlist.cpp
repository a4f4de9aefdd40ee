/*
 * Keeps an ordered list of object pointers and moves it to and from XML, with one flag deciding
 * both who deletes the members and how they are read. A non-owning list reads into the members it
 * already holds, so its count and classes must match the document. An owning list drops its
 * members, sizes itself with null entries, then fills them with new objects. Both ways find
 * members by tags numbered by position. The property interface reaches members through one shared
 * current index.
 */
#include "object/objectlist.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/debug.h"
#include "object/objectproperty.h"
#include "object/propertylist.h"
#include "object/xmlreader.h"
#include "object/xmlwriter.h"

namespace {

void elementName(char* buffer, unsigned int size, unsigned int index) {
  std::snprintf(buffer, size, "element%u", index);
}

// Room for the longest name: 7 letters, 10 digits for 4294967295 and the terminator take 18 bytes.
const unsigned int kElementNameSize = 24;

}  // namespace

ObjectList::ObjectList() : mList(0), mIndex(0), mStableContents(true), mpMemberType(nullptr) {}

ObjectList::~ObjectList() {
  if (!mStableContents) deleteMembers();
}

// Leaves the deleted pointers in the list, so the caller must clear it at once or be destroying
// it. Null entries are harmless to delete.
void ObjectList::deleteMembers() {
  for (LinkIterator<ObjectBase> it = mList.begin(); it != mList.end(); ++it) delete *it;
}

// Switching with members present would change who deletes them, hence the demand for an empty
// list.
void ObjectList::setContentStability(bool stable) {
  DEV_CHECK(mList.empty(), "List is not empty.");
  mStableContents = stable;
}

// Deletion has to precede the clear, which only unlinks. The current index is not reset, so after
// shrinking it may lie past the end until it is set again.
void ObjectList::setCount(unsigned int n) {
  if (!mStableContents) deleteMembers();
  mList.clear();
  mList.reserve(n);
  for (unsigned int i = 0; i < n; ++i) mList.addLast(nullptr);
}

ObjectBase* ObjectList::getObject() const {
  DEV_CHECK(mIndex < mList.size(), "Index overflow.");
  return mList[mIndex];
}

void ObjectList::setObject(ObjectBase* object) {
  DEV_CHECK(mIndex < mList.size(), "Index overflow.");
  LinkIterator<ObjectBase> position = mList.begin() + static_cast<int>(mIndex);
  // Storing the member that is already there must not delete it.
  if (!mStableContents && *position != object) delete *position;
  position = object;
}

// A list of 3 gives 8 properties: the two list-wide ones, then 3 pairs. The number of pairs is
// fixed when this runs, so a later change of count needs a new property list.
void ObjectList::makePropertyList(PropertyList& list) {
  list.add(new IndirectProperty<unsigned int>("count", this, &ObjectList::size,
                                              &ObjectList::setCount, 0));
  list.add(new ReferenceProperty<bool>("stable contents", &mStableContents, 0));
  for (unsigned int i = 0; i < mList.size(); ++i) {
    list.add(new ReferenceProperty<unsigned int>("index", &mIndex, 0));
    list.add(new IndirectObjectProperty("member", this, &ObjectList::getObject,
                                        &ObjectList::setObject, 0));
  }
}

void ObjectList::serialize(XmlWriter* writer, bool stable, unsigned int) {
  writer->addAttribute("typeinfo", getTypeInfo()->getName());
  unsigned int id = writer->getObjectId(this);
  char text[16];
  std::snprintf(text, sizeof(text), "%u", id);
  writer->addAttribute("id", text);
  std::snprintf(text, sizeof(text), "%u", mList.size());
  writer->addAttribute("list_count", text);
  writer->addAttribute("stable", stable ? "true" : "false");
  if (!stable && writer->findObject(id) == nullptr) writer->registerObject(this, id);

  // The members are written at every occurrence of the list.
  unsigned int i = 0;
  for (LinkIterator<ObjectBase> it = mList.begin(); it != mList.end(); ++it, ++i) {
    ObjectBase* member = *it;
    // The position still advances past a null entry: with entry 1 of 3 null, the tags are element0
    // and element2, while the count stays 3.
    if (member == nullptr) continue;
    char name[kElementNameSize];
    elementName(name, sizeof(name), i);
    writer->openTag(name);
    // The list's own flag, not the parameter, decides the members' form: the parameter says how
    // the list itself is held.
    member->serialize(writer, mStableContents, i);
    writer->closeTag();
  }
}

void ObjectList::deserialize(XmlReader* reader) {
  if (!reader->enterObject()) return;
  if (mStableContents) {
    deserializeStable(reader);
  } else {
    deserializeOwning(reader);
  }
  // The helpers return early on bad input, yet control still comes back here, so each successful
  // enterObject is paired with a leaveObject.
  reader->leaveObject();
}

void ObjectList::deserializeStable(XmlReader* reader) {
  char const* countText = reader->getAttributeText("list_count");
  // A missing count reads as 0, so only an empty list gets past the comparison below.
  long long count = countText != nullptr ? std::strtoll(countText, nullptr, 10) : 0;
  if (count != static_cast<long long>(mList.size())) {
    DEV_TRACE("Object count mismatch.\n");
    return;
  }
  unsigned int i = 0;
  for (LinkIterator<ObjectBase> it = mList.begin(); it != mList.end(); ++it, ++i) {
    char name[kElementNameSize];
    elementName(name, sizeof(name), i);
    if (!reader->openTag(name)) continue;
    ObjectBase* member = *it;
    char const* typeName = reader->getAttributeText("typeinfo");
    const TypeInfo* type = typeName != nullptr ? TypeInfo::find(typeName) : nullptr;
    if (reader->getAttributeText("id") == nullptr) {
      DEV_TRACE("element%u id not found.\n", i);
    } else if (member == nullptr) {
      DEV_TRACE("Content is NULL.\n");
    } else if (type == nullptr || type->getID() != member->getTypeInfo()->getID()) {
      DEV_TRACE("TypeID mismatch.\n");
    } else {
      member->deserialize(reader);
    }
    // Reached from the refused cases as well, so the next element is looked up from the list's own
    // tag.
    reader->closeTag();
  }
}

void ObjectList::deserializeOwning(XmlReader* reader) {
  char const* countText = reader->getAttributeText("list_count");
  if (countText == nullptr) {
    DEV_TRACE("count not found.\n");
    // Unlike a non-owning list, which keeps its members on a bad count, an owning one ends up
    // empty.
    setCount(0);
    return;
  }
  long long count = std::strtoll(countText, nullptr, 10);
  if (count < 0) count = 0;
  // The lists of one document hold no more members than it has tags. A count beyond that
  // comes from a damaged file and must not size lists, however many of them state it; only
  // null entries past the last member can be lost to the bound.
  unsigned int wanted = count > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<unsigned int>(count);
  unsigned int granted = reader->takeListEntries(wanted);
  if (granted < count) DEV_TRACE("list_count %lld exceeds the document.\n", count);
  // Every entry is null from here on, so an element that is absent or refused leaves null at its
  // position and the others keep theirs.
  setCount(granted);

  unsigned int i = 0;
  for (LinkIterator<ObjectBase> it = mList.begin(); it != mList.end(); ++it, ++i) {
    char name[kElementNameSize];
    elementName(name, sizeof(name), i);
    if (!reader->openTag(name)) continue;
    ObjectBase* member = readOwnedMember(reader, i);
    it = member;  // stores the entry at this position
    reader->closeTag();
  }
}

// The caller stores the result in the owning list, which then has to delete it. Each refusal comes
// before an instance exists, so nothing needs freeing on those paths.
ObjectBase* ObjectList::readOwnedMember(XmlReader* reader, unsigned int position) {
  char const* idText = reader->getAttributeText("id");
  if (idText == nullptr) {
    DEV_TRACE("element%u id not found.\n", position);
    return nullptr;
  }
  unsigned int id = static_cast<unsigned int>(std::strtoll(idText, nullptr, 10));
  // An object read earlier in the document has an owner already; taking it would delete it
  // twice.
  if (reader->findObject(id) != nullptr) {
    DEV_TRACE("element%u id already read.\n", position);
    return nullptr;
  }
  char const* typeName = reader->getAttributeText("typeinfo");
  const TypeInfo* type = typeName != nullptr ? TypeInfo::find(typeName) : nullptr;
  // An abstract class is never asked for an instance; a class that gives none reads as unknown.
  ObjectBase* member = nullptr;
  if (type != nullptr && type->isDerivedFrom(&ObjectBase::mUniqueTypeInfo) &&
      (mpMemberType == nullptr || type->isDerivedFrom(mpMemberType)) &&
      !(type->getAttribute() & TypeInfo::eAttributeAbstract)) {
    member = type->newInstance();
  }
  if (member == nullptr) {
    DEV_TRACE("typeinfo not found.\n");
    return nullptr;
  }
  // Registration comes before the member's content is read, so a reference back to it from inside
  // finds this object by id instead of creating a second one.
  reader->registerObject(member, id);
  member->deserialize(reader);
  return member;
}
