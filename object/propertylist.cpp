/*
 * Holds properties by reference count from add to destruction and finds one by a linear scan on
 * name hash and type code.
 */
#include "object/propertylist.h"

#include "foundation/utils.h"

PropertyList::~PropertyList() {
  for (LinkIterator<PropertyBase> it = begin(); it != end(); ++it) {
    if (*it) (*it)->release();
  }
}

void PropertyList::add(PropertyBase* property) {
  // Balances the release in the destructor.
  property->addRef();
  addLast(property);
}

PropertyBase* PropertyList::find(unsigned int nameHash, unsigned int type) const {
  for (LinkIterator<PropertyBase> it = begin(); it != end(); ++it) {
    PropertyBase* property = *it;
    // Two properties may share a name if their types differ.
    if (property && property->getNameHash() == nameHash && property->getType() == type) {
      return property;
    }
  }
  return nullptr;
}

PropertyBase* PropertyList::find(const char* name, unsigned int type) const {
  return find(Utils::hash(name), type);
}
