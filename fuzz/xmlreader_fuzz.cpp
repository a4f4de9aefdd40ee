// The XML reader and the object XML form on arbitrary text. An input is parsed (a refused one
// reads nothing and is done; no assertion is a refusal, every one is a fault), the tree is
// walked, and the root "Root" is read into an object that publishes a property of every type,
// arrays, shared and stable object slots and an owning object list. What was read is then written,
// read back and written again: from the second writing on the text must not change.
#include <cstdint>
#include <set>
#include <string>

#include "foundation/autostring.h"
#include "foundation/types.h"
#include "fuzz/fuzzsupport.h"
#include "object/objectbase.h"
#include "object/objectlist.h"
#include "object/objectproperty.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "object/xmlreader.h"
#include "object/xmlwriter.h"
#include "tests/support/everytype.h"

namespace {

// The objects of the harness made with new: reading creates them for shared slots and list
// members, and the harness deletes what no owner deletes. Embedded ones are not listed.
std::set<void*>& heapObjects() {
  static std::set<void*> objects;
  return objects;
}

class FuzzObject : public ObjectBase {
  QUORVEL_TYPEINFO_ABSTRACT(FuzzObject, "ObjectBase")

 public:
  // From the C heap, where the address sanitizer sees every use.
  static void* operator new(std::size_t size) {
    void* block = ::operator new(size);
    heapObjects().insert(block);
    return block;
  }
  static void operator delete(void* block) {
    heapObjects().erase(block);
    ::operator delete(block);
  }

  // The owning list, for the objects that have one.
  virtual ObjectList* getChildren() { return nullptr; }
};

class FuzzLeaf : public FuzzObject {
  QUORVEL_TYPEINFO(FuzzLeaf, "FuzzObject")

 public:
  void makePropertyList(PropertyList& list) override {
    list.add(new ReferenceProperty<int>("s32", &mNumber, 0));
    list.add(new ReferenceProperty<AutoString>("string", &mText, 0));
  }

  int mNumber = 0;
  AutoString mText;
};

// The values of every type code, arrays, embedded, held, shared and empty object slots, and an
// owning list.
class FuzzNode : public FuzzObject, public sEveryTypeValues {
  QUORVEL_TYPEINFO(FuzzNode, "FuzzObject")

 public:
  static constexpr const char* kTypeNames[kValueNum] = {"bool",     "s8",    "s16",    "s32",
                                                        "s64",      "u8",    "u16",    "u32",
                                                        "u64",      "f32",   "f64",    "size",
                                                        "point",    "rect",  "color",  "colorf",
                                                        "texcoord", "fixed", "vector", "string",
                                                        "cstring"};

  FuzzNode() { mChildren.setContentStability(false); }

  ObjectList* getChildren() override { return &mChildren; }

  void makePropertyList(PropertyList& list) override {
    // Named after their type names, which the dictionary holds too.
    addProperties(list, kTypeNames);
    list.add(new ReferenceProperty<int>("numbers", mNumbers, 4));
    list.add(new ReferenceProperty<AutoString>("names", mNames, 3));
    list.add(new ReferenceProperty<sColor>("colors", mColors, 2));
    list.add(new ObjectProperty("leaf", &mLeaf, 0));
    list.add(new ObjectProperty("held", &mpHeld, true, 0));
    list.add(new ObjectProperty("empty", &mpEmpty, true, 0));
    list.add(new ObjectProperty("shared", &mpShared, false, 0));
    list.add(new ObjectProperty("other", &mpOther, false, 1));
    list.add(new ObjectProperty("children", &mChildren, 0));
  }

  int mNumbers[4] = {0, 0, 0, 0};
  AutoString mNames[3];
  sColor mColors[2] = {sColor::Black, sColor::White};
  FuzzLeaf mLeaf;
  FuzzLeaf mHeldLeaf;
  FuzzLeaf* mpHeld = &mHeldLeaf;
  FuzzLeaf* mpEmpty = nullptr;
  FuzzNode* mpShared = nullptr;
  FuzzObject* mpOther = nullptr;
  ObjectList mChildren;
};

FuzzObject* objectAt(void* block) { return static_cast<FuzzObject*>(block); }

// Deletes every object no owner deletes, owners first: an object is owned when it is a member
// of the owning list of a listed object. Reading never makes a member twice, so the owners
// form a forest.
void deleteObjects() {
  while (!heapObjects().empty()) {
    std::set<ObjectBase*> owned;
    for (void* block : heapObjects()) {
      ObjectList* children = objectAt(block)->getChildren();
      if (children == nullptr) continue;
      for (LinkIterator<ObjectBase> it = children->begin(); it != children->end(); ++it)
        if (*it != nullptr && !owned.insert(*it).second) fuzzing::fail("A member is owned twice.");
    }
    FuzzObject* root = nullptr;
    for (void* block : heapObjects()) {
      if (owned.count(objectAt(block)) == 0) {
        root = objectAt(block);
        break;
      }
    }
    if (root == nullptr) fuzzing::fail("Owning lists form a cycle.");
    delete root;
  }
}

// Walks the tree as parsed, along the parent links (a document may nest deeper than a stack
// holds): every name and value is a terminated text.
std::size_t walk(XmlReader::sTag const* tag) {
  std::size_t total = 0;
  while (tag != nullptr) {
    total += std::char_traits<char>::length(tag->name);
    for (XmlReader::sAttribute const* a = tag->firstAttribute; a != nullptr; a = a->next)
      total += std::char_traits<char>::length(a->name) + std::char_traits<char>::length(a->value);
    if (tag->firstChild != nullptr) {
      tag = tag->firstChild;
      continue;
    }
    while (tag != nullptr && tag->next == nullptr) tag = tag->parent;
    if (tag != nullptr) tag = tag->next;
  }
  return total;
}

std::string writeNode(FuzzNode* node) {
  std::string text;
  XmlWriter writer("Root");
  node->serialize(&writer, true, 0);
  fuzzing::TextMemoryStream stream(&text);
  if (!writer.write(&stream)) fuzzing::fail("The writer refused a memory stream.");
  return text;
}

// Reads a text the writer made: no refusal is accepted here.
std::string rewrite(const std::string& text) {
  FuzzNode* node = new FuzzNode;
  {
    fuzzing::TextMemoryStream stream(reinterpret_cast<const u8*>(text.data()), text.size());
    XmlReader reader;
    if (!reader.parse(&stream)) fuzzing::fail("The reader refused a text the writer made.");
    reader.read(node, "Root");
  }
  std::string again = writeNode(node);
  deleteObjects();
  return again;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string first;
  {
    FuzzNode* node = new FuzzNode;
    fuzzing::TextMemoryStream stream(data, size);
    XmlReader reader;
    if (!reader.parse(&stream)) {
      // Nothing of a refused text is used: the tree is empty and reading creates nothing.
      if (reader.getFirstTag() != nullptr) fuzzing::fail("A refused text left tags.");
      if (reader.read(nullptr, "Root") != nullptr) fuzzing::fail("A refused text was read.");
      deleteObjects();
      return 0;
    }
    walk(reader.getFirstTag());
    reader.read(node, "Root");
    first = writeNode(node);
    deleteObjects();
  }
  const std::string second = rewrite(first);
  const std::string third = rewrite(second);
  if (second != third) {
    fuzzing::fail(
        ("Writing what was read changed the text:\n" + second + "\n----\n" + third).c_str());
  }
  return 0;
}
