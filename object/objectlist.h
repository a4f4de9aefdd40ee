// A reflective, ordered list of objects that saves and loads itself with its members. The user
// interface keeps windows and elements in such lists, the sequence and animation models their
// tracks, lanes and keys. A flag, set while the list is empty, says whether the list owns its
// members (and deletes them when it drops them) or only points at members owned elsewhere.
#pragma once

#include "foundation/list.h"
#include "object/objectbase.h"

class ObjectList : public ObjectBase {
  QUORVEL_TYPEINFO(ObjectList, "ObjectBase")

 public:
  // Empty, current index 0, stable contents (not owning).
  ObjectList();
  // An owning list deletes its non-null members.
  ~ObjectList() override;

  // true: the members belong to someone else; false: the list owns them. Only while the list
  // is empty (else fatal "List is not empty.").
  void setContentStability(bool stable);
  bool isStableContents() const { return mStableContents; }
  // The class that members read from a document must be or derive from; null (the default)
  // takes any class. A member of another class reads as a null entry.
  void setMemberType(const TypeInfo* type) { mpMemberType = type; }
  const TypeInfo* getMemberType() const { return mpMemberType; }

  // The List operations on the members. None of them deletes a member, also not in an owning
  // list: remove and clear only unlink, and the caller deletes what it took out.
  unsigned int size() const { return mList.size(); }
  bool empty() const { return mList.empty(); }
  ObjectBase* operator[](unsigned int index) const { return mList[index]; }
  LinkIterator<ObjectBase> begin() const { return mList.begin(); }
  LinkIterator<ObjectBase> end() const { return mList.end(); }
  ReverseLinkIterator<ObjectBase> rbegin() const { return mList.rbegin(); }
  ReverseLinkIterator<ObjectBase> rend() const { return mList.rend(); }
  LinkIterator<ObjectBase> find(ObjectBase const* object) const { return mList.find(object); }
  unsigned int getIndex(LinkIterator<ObjectBase> const& position) const {
    return mList.getIndex(position);
  }
  unsigned int getIndex(ReverseLinkIterator<ObjectBase> const& position) const {
    return mList.getIndex(position);
  }
  void reserve(unsigned int capacity) { mList.reserve(capacity); }
  void addFirst(ObjectBase* object) { mList.addFirst(object); }
  void addLast(ObjectBase* object) { mList.addLast(object); }
  void insertFront(LinkIterator<ObjectBase> position, ObjectBase* object) {
    mList.insertFront(position, object);
  }
  void insertBackFront(LinkIterator<ObjectBase> position, ObjectBase* object) {
    mList.insertBackFront(position, object);
  }
  void insertFront(ReverseLinkIterator<ObjectBase> position, ObjectBase* object) {
    mList.insertFront(position, object);
  }
  void insertBackFront(ReverseLinkIterator<ObjectBase> position, ObjectBase* object) {
    mList.insertBackFront(position, object);
  }
  LinkIterator<ObjectBase> remove(LinkIterator<ObjectBase> position) {
    return mList.remove(position);
  }
  ReverseLinkIterator<ObjectBase> remove(ReverseLinkIterator<ObjectBase> position) {
    return mList.remove(position);
  }
  LinkIterator<ObjectBase> remove(ObjectBase* object) { return mList.remove(object); }
  void clear() { mList.clear(); }

  // n null entries; an owning list deletes its non-null members first.
  void setCount(unsigned int n);

  // The member at the current index (fatal "Index overflow." at or past the end).
  ObjectBase* getObject() const;
  // Stores at the current index (fatal "Index overflow." at or past the end); an owning list
  // deletes the member it replaces.
  void setObject(ObjectBase* object);

  // "count", "stable contents", then one pair "index", "member" per entry. Every pair refers
  // to the one current index: an "index" selects what the following "member" reaches.
  void makePropertyList(PropertyList& list) override;
  // "typeinfo", "id", "list_count", "stable", then one tag "element%d" per non-null entry,
  // numbered by position (so null entries leave gaps).
  void serialize(XmlWriter* writer, bool stable, unsigned int index) override;
  // Stable contents: the members in place. Owning: new members from the document.
  void deserialize(XmlReader* reader) override;

 private:
  void deserializeStable(XmlReader* reader);
  void deserializeOwning(XmlReader* reader);
  // The member of the current element tag, new and registered under its id, or null.
  ObjectBase* readOwnedMember(XmlReader* reader, unsigned int position);
  void deleteMembers();

  List<ObjectBase> mList;
  unsigned int mIndex;
  bool mStableContents;
  const TypeInfo* mpMemberType;
};
