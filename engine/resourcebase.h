// Base of every piece of content that lives in a file under the root folder: textures, sequences,
// animation lists. A resource is shared and reference-counted; the ResourceSystem keeps one
// instance per root-relative path and hands out references. Each class says by its attribute
// bits which tree it lives in and how its file is read, names its extension and file-dialog
// filter, and a native class names the intermediate class it is converted from.
#pragma once

#include <cstddef>

#include "foundation/allocator.h"
#include "foundation/autostring.h"
#include "foundation/referenceobject.h"
#include "foundation/types.h"
#include "object/objectbase.h"

class Stream;
class ResourceSystem;
class XmlReader;

class ResourceBase : public ObjectBase, public ReferenceObject {
  QUORVEL_TYPEINFO_ABSTRACT(ResourceBase, "ObjectBase")

 public:
  // Attribute bits, set by each class's constructor.
  enum eAttribute {
    eAttributeIntermediate = 1,  // under "intermediate/"
    eAttributeNative = 2,        // under "native/"
    eAttributeBinary = 4,        // read through a binary stream (else a text stream)
    eAttributeXml = 8,           // stored as an XML document
  };
  enum eFlag { eFlagModified = 1, eFlagUpdated = 2 };

  ResourceBase();
  // Takes the resource out of the ResourceSystem's map, then frees the path.
  ~ResourceBase() override;

  // The inspector: the path, read-only.
  void makeUIList(List<UIBase>& list) override;

  // After the operations of ReferenceObject, in this order.
  // Reads the resource from an open stream and sets the path from it.
  virtual bool load(Stream& stream);
  virtual bool save(Stream& stream);
  // Writes the native form of this intermediate resource.
  virtual bool convert(Stream& stream);
  // The checks of the XML resources' load, each tracing its refusal. A file beyond
  // kMaxFileSize is refused before it is read, and so is a file whose length does not fit, with
  // kHeapReserve to spare, in the room left in the "String" or "Resource" heap: what a resource
  // takes from them grows with its file (a sequence track of 340 bytes takes 128 bytes of
  // strings), and a file a user picks must never exhaust a heap. A file without the root tag
  // of its class (an empty one, another class's) is no file of the class.
  static constexpr unsigned int kMaxFileSize = 1048576;
  static constexpr unsigned int kHeapReserve = 262144;
  static bool isReadableSize(Stream& stream);
  static bool hasRootTag(XmlReader& reader, const char* name, Stream& stream);
  // Without the dot, for example "tex".
  virtual const char* getExtension() const;
  // The intermediate class this native class is made from.
  virtual const TypeInfo* getIntermediateType() const;
  // Further intermediate classes that can make this class, for n = 0, 1, ... until null.
  virtual const TypeInfo* getExtraIntermediateType(unsigned int n) const;
  // The native class this intermediate class makes.
  virtual const TypeInfo* getNativeType() const;
  // The extension and a label joined by "|", for example "tex|Texture".
  virtual const char* getFilter() const;

  unsigned int getAttribute() const { return mAttribute; }
  void setAttribute(unsigned int attribute) { mAttribute = static_cast<u16>(attribute); }

  // Root-relative, from "intermediate/" or "native/" to the extension; null until set.
  AutoString getPath() const { return mPath; }
  // Utils::hash of the path: the key in the ResourceSystem; 0 until the path is set.
  u32 getHash() const { return mHash; }
  // Once; a second call is fatal ("Path is already set."), except while the ResourceSystem
  // loads the resource under the path it gave it: that path stays, since it is the key the
  // resource is filed under.
  void setPath(AutoString const& path);

  // An edit sets both marks; a save clears modified; the ResourceSystem clears updated once
  // per frame. Every edit also advances the edit generation.
  void setModify() {
    mFlags |= eFlagModified | eFlagUpdated;
    advanceEditGeneration();
  }
  void clearModify() { mFlags &= static_cast<u16>(~eFlagModified); }
  bool isModified() const { return (mFlags & eFlagModified) != 0; }
  void clearUpdate() { mFlags &= static_cast<u16>(~eFlagUpdated); }
  bool isUpdated() const { return (mFlags & eFlagUpdated) != 0; }
  // Changes with every edit and never comes back to an earlier value soon: a user of the
  // resource's data that remembers it knows whether what it read is still there, also when
  // it missed the one frame of the updated mark.
  u32 getEditGeneration() const { return mEditGeneration; }

  // Releases under the ResourceSystem's lock, so a lookup in its map and the last release of
  // the resource found there never overlap: a resource is never handed out as it is freed.
  void release();

  // All resources and the data they hold come from the class allocator ("Resource"), set once
  // (a second call is fatal: "Allocator already set."); until then from the general heap. A
  // resource must be freed under the setting it was made under.
  static void setAllocator(AllocatorBase* allocator);
  static AllocatorBase* getAllocator() { return mpAllocator; }
  static void* allocate(unsigned int size);
  static void deallocate(void* pointer);
  static void* operator new(std::size_t size);
  static void operator delete(void* pointer);

  // Blocks hold any member, SSE values and long doubles included.
  static constexpr unsigned int kAllocationAlignment = alignof(std::max_align_t);

 protected:
  // For changes of the data that are not edits (emptied before a read).
  void advanceEditGeneration() { ++mEditGeneration; }

 private:
  friend class ResourceSystem;

  // The ResourceSystem names the resource before it loads it; see setPath.
  void setSystemPath(AutoString const& path);
  void endSystemLoad() { mSystemLoad = false; }

  u16 mAttribute;
  u16 mFlags;
  bool mSystemLoad;
  AutoString mPath;
  u32 mHash;
  u32 mEditGeneration;

  static AllocatorBase* mpAllocator;
};
