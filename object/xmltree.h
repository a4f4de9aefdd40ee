// The tag tree that the XML reader parses into and the XML writer builds: tags with their
// attributes in document order, linked to their parent, children and next sibling. Every piece
// lives in the owner's work arena and goes with it, so nothing here frees anything.
#pragma once

struct sXmlAttribute {
  char const* name;
  char const* value;
  sXmlAttribute* next;  // the next attribute of the same tag
};

struct sXmlTag {
  char const* name;
  sXmlTag* parent;  // null for a top-level tag
  sXmlTag* firstChild;
  sXmlTag* lastChild;
  sXmlTag* next;  // the next tag of the same parent
  sXmlAttribute* firstAttribute;
  sXmlAttribute* lastAttribute;
  bool selfClosing;  // read as "/>"; the writer leaves it false and decides by the children
};

// A tag with a name and nothing else yet.
inline void initXmlTag(sXmlTag* tag, char const* name) {
  tag->name = name;
  tag->parent = nullptr;
  tag->firstChild = nullptr;
  tag->lastChild = nullptr;
  tag->next = nullptr;
  tag->firstAttribute = nullptr;
  tag->lastAttribute = nullptr;
  tag->selfClosing = false;
}

// Appends a tag behind the children of parent, or behind the top-level tags when parent is null.
inline void appendTag(sXmlTag* tag, sXmlTag* parent, sXmlTag*& firstRoot, sXmlTag*& lastRoot) {
  tag->parent = parent;
  sXmlTag*& first = parent != nullptr ? parent->firstChild : firstRoot;
  sXmlTag*& last = parent != nullptr ? parent->lastChild : lastRoot;
  if (last != nullptr) {
    last->next = tag;
  } else {
    first = tag;
  }
  last = tag;
}

// Appends an attribute behind the tag's others.
inline void appendAttribute(sXmlTag* tag, sXmlAttribute* attribute) {
  attribute->next = nullptr;
  if (tag->lastAttribute != nullptr) {
    tag->lastAttribute->next = attribute;
  } else {
    tag->firstAttribute = attribute;
  }
  tag->lastAttribute = attribute;
}
