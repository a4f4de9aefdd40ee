// Builds an XML document in memory as a tree of tags with attributes and writes it in one go
// to a text stream. The object and property serialisers drive it; it knows nothing of them
// beyond the registry of objects already written, so that a shared object is written once.
// The tree lives in work memory, not in the string allocator, and is freed at once.
#pragma once

#include "foundation/autostring.h"
#include "foundation/map.h"
#include "foundation/types.h"
#include "object/workmemory.h"
#include "object/xmltree.h"

class ObjectBase;
class Stream;
class TextStreamAccessor;

class XmlWriter {
 public:
  typedef sXmlAttribute sAttribute;
  typedef sXmlTag sTag;

  // An empty document whose root tag of that name is open and current.
  explicit XmlWriter(char const* rootName);
  // Fatal "Unclosed tag found." when tags other than the current one are open. Writes
  // nothing.
  ~XmlWriter();
  XmlWriter(XmlWriter const&) = delete;
  XmlWriter& operator=(XmlWriter const&) = delete;

  // A new tag, appended to the children of the current one (or to the top level), becomes
  // current.
  void openTag(AutoString const& name);
  void openTag(char const* name);
  // Appends a pair to the current tag, as given: nothing is checked or merged.
  void addAttribute(AutoString const& name, AutoString const& value);
  void addAttribute(char const* name, char const* value);
  // The parent of the current tag becomes current. Fatal "Unclosed tag not found." when no
  // tag is open.
  void closeTag();

  // The registry of objects written so far, by their id in this document.
  ObjectBase* findObject(unsigned int id) const;
  void registerObject(ObjectBase* object, unsigned int id);
  // The object's id in this document: a distinct number from 1 up for each object met, the
  // same one at every place the object is met.
  unsigned int getObjectId(ObjectBase const* object);

  // Closes the root and writes the declaration, an empty line and the tree through the
  // stream's text accessor, then closes the stream. True when the whole document reached
  // the file and replaced what it held; on false the previous file stays.
  bool write(Stream* stream);

 private:
  class Output;

  sTag* newTag(char const* name);
  char const* copyText(char const* text);
  void growObjectIds();

  WorkArena mArena;
  sTag* mpFirstRoot;
  sTag* mpLastRoot;
  sTag* mpCurrent;
  u32 mDepth;
  Map<ObjectBase> mObjects;

  // Open-addressed table from object address to id; grows by doubling.
  struct sObjectId {
    ObjectBase const* object;
    u32 id;
  };
  sObjectId* mpObjectIds;
  u32 mObjectIdCapacity;
  u32 mObjectIdCount;
};
