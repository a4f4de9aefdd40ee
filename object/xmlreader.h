// Reads the documents the XML writer produces: parses a whole text stream into a tree of tags
// and attributes, then lets the object readers walk it (open a child by name, read its
// attributes, close it). Text and comments between tags are ignored. A document with markup
// outside the accepted grammar is refused whole: traced with its path, line and column, and
// nothing of it enters the tree. The tree and the text it points into live in work memory, not
// in the string allocator, and are freed at once.
#pragma once

#include "foundation/autostring.h"
#include "foundation/map.h"
#include "foundation/types.h"
#include "object/workmemory.h"
#include "object/xmltree.h"

class ObjectBase;
class Stream;
class TextStreamAccessor;

class XmlReader {
 public:
  typedef sXmlAttribute sAttribute;
  typedef sXmlTag sTag;

  XmlReader();
  // Frees the tree; registered objects belong to whoever received them.
  ~XmlReader();
  XmlReader(XmlReader const&) = delete;
  XmlReader& operator=(XmlReader const&) = delete;

  // Builds the tree from the rest of the stream's text, read in one go; afterwards no tag is
  // current. False when the text is refused: the reason is traced as "<path>(<line>,<column>) :
  // <message>\n" with the place where reading stopped, and the tree is as it was before. A
  // stream that failed to open is an empty document. Fatal "Stream don't have text accessor."
  // for a stream without one.
  bool parse(Stream* stream);

  // Documents longer than this are refused; no file of the system comes near it.
  static const unsigned int kMaxDocumentSize = 0x40000000u;

  // The first child of that name of the current tag (or top-level tag when none is current)
  // becomes current; false, and nothing changes, when there is none.
  bool openTag(AutoString const& name);
  bool openTag(char const* name);
  // The parent of the current tag becomes current. Fatal "No tag is opened." when none is.
  void closeTag();
  // The value of the first attribute of that name in the current tag, or AutoString::Null.
  // Fatal "No tag is opened." when no tag is current.
  AutoString getAttribute(char const* name) const;
  // The same text without a string of its own: valid while the reader lives; null when the
  // current tag has no such attribute.
  char const* getAttributeText(char const* name) const;
  // The name of the first child (or top-level tag) with an attribute of that exact value.
  AutoString findTag(char const* attributeName, char const* value) const;

  // The first top-level tag of the tree as parsed; walk it with the links of sTag.
  sTag const* getFirstTag() const { return mpFirstRoot; }

  // The entries that owning object lists make while reading this document come out of one
  // allowance: one entry per start tag of the document, and never less than
  // kMinListAllowance, so that the null entries a written document states without tags read
  // back as they were written. A count stated in a file thus never sizes more lists than the
  // file could fill. Returns the part of count granted and takes it.
  static const unsigned int kMinListAllowance = 65536;
  unsigned int takeListEntries(unsigned int count);

  // Objects read from a document nest at most this deep.
  static const unsigned int kMaxObjectDepth = 256;
  // Bracket the reading of an object's content. enterObject is false, traced, when the
  // object lies deeper than kMaxObjectDepth: it is then left as it is (and leaveObject is
  // not called), so neither reading nor freeing a deep document runs out of stack.
  bool enterObject();
  void leaveObject();

  // The objects created for the ids of this document.
  ObjectBase* findObject(unsigned int id) const;
  // Records an object under an id of the document. Id 0 and an id already taken are
  // ignored: they come from the file.
  void registerObject(ObjectBase* object, unsigned int id);

  // Reads one object from the tag of that name: fills the given object, or creates one from
  // the tag's "typeinfo" when given none. Returns the object (new, given or null).
  ObjectBase* read(ObjectBase* object, char const* tagName);

 private:
  class Parser;

  sTag* findChild(char const* name) const;

  WorkArena mArena;  // the tags, attributes and texts of every document parsed
  sTag* mpFirstRoot;
  sTag* mpLastRoot;
  sTag* mpCurrent;
  unsigned int mListAllowance;
  unsigned int mObjectDepth;
  Map<ObjectBase> mObjects;
};
