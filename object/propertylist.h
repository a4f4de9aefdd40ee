// The list an object fills in makePropertyList and through which the XML form, copying and the
// inspectors see its properties. It holds one reference on each property, so the properties that
// nobody else holds die with the list; lists live for one operation, on the stack.
#pragma once

#include "foundation/list.h"
#include "object/property.h"

class PropertyList : public List<PropertyBase> {
 public:
  PropertyList() : List<PropertyBase>(0) {}
  ~PropertyList();

  // Takes a reference on a property just made (count 0), so the list then holds the only one.
  void add(PropertyBase* property);

  // The first entry, in insertion order, of that name hash and type code; null when none.
  PropertyBase* find(unsigned int nameHash, unsigned int type) const;
  PropertyBase* find(const char* name, unsigned int type) const;
};
