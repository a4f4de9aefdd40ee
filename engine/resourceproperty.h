// Resource properties (type code 23): how an object names a resource it uses, such as the
// desktop's wallpaper, the resource of a player or editor, the texture of an animation. The
// XML form stores the resource's class and its path inside its tree; reading asks the
// ResourceSystem for it. A ResourceProperty slot owns one reference to what it holds.
#pragma once

#include "engine/resourcebase.h"
#include "object/property.h"

class ResourcePropertyIntermediate : public PropertyBase {
 public:
  // type: the class the property accepts, ResourceBase or derived from it (else fatal
  // "Invalid TypeInfo.").
  ResourcePropertyIntermediate(const char* name, const TypeInfo* type, unsigned int count);

  // "Resource".
  const char* getTypeName() const override;
  // "typeinfo" and "path" of the held resource; nothing when none is held.
  void writeUniqueAttributes(XmlWriter* writer) override;
  // The resource of the tag's class and path, from the ResourceSystem.
  void readUniqueAttributes(XmlReader* reader) override;
  // "null", or the held resource's path.
  const char* getString(char* buffer, unsigned int index) const override;

  virtual ResourceBase* get(unsigned int index) const = 0;
  virtual void set(ResourceBase* value, unsigned int index) = 0;

  // The accepted class; the resource editor opens its file dialog for it.
  const TypeInfo* getTypeInfo() const { return mpType; }

 protected:
  // A null value, or one of the accepted class or derived from it.
  bool accepts(const ResourceBase* value) const;

 private:
  const TypeInfo* mpType;
};

// Over the owner's pointer variable (count 0), or the first of count consecutive ones. A slot
// that holds a resource holds one reference on it; set moves these references, everything
// else (initialising the slots, releasing them at the end) is the owner's.
class ResourceProperty : public ResourcePropertyIntermediate {
 public:
  ResourceProperty(const char* name, const TypeInfo* type, ResourceBase** slot, unsigned int count);

  // The addressed slot; ~0u is the current index. No range check.
  ResourceBase* get(unsigned int index) const override;
  // The same resource again changes nothing; one of another class is ignored silently;
  // otherwise the old one is released and the new one gains a reference.
  void set(ResourceBase* value, unsigned int index) override;

 private:
  ResourceBase** mpSlot;
};

// Through the owner's getter and setter of a resource class R; the owner's setter decides what
// it keeps, and the property adds and releases no reference.
class IndirectResourceProperty
    : public AccessorProperty<ResourcePropertyIntermediate, ResourceBase*> {
 public:
  template <class C, class R>
  IndirectResourceProperty(const char* name, C* owner, R* (C::*getter)() const,
                           void (C::*setter)(R*), unsigned int count)
      : AccessorProperty(new ProxyAccessor<C, R*, ResourceBase*>(owner, getter, setter), name,
                         R::getStaticTypeInfo(), count) {
    static_assert(std::is_base_of<ResourceBase, R>::value, "R must be a resource class");
  }

  // The resource the getter already gives, or one of another class, never reaches the setter.
  void set(ResourceBase* value, unsigned int index) override;
};

static_assert(sizeof(ResourceProperty) <= PropertyBase::AllocatorBlockSize &&
                  sizeof(IndirectResourceProperty) <= PropertyBase::AllocatorBlockSize,
              "resource properties must fit one Property block");
