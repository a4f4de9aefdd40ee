// The XML form of a property: the tag that an object opens for each of its properties carries
// "type", "count" and "index", then the value attributes of the current element, or one child
// "element%d" per element of an array. Problems of a file are traced, naming the property, and
// the property keeps its value.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "foundation/debug.h"
#include "object/numbertext.h"
#include "object/property.h"
#include "object/xmlreader.h"
#include "object/xmlwriter.h"

namespace {

// Structures are written component by component. Every text here fits the buffer: a float
// printed with "%f" takes at most 47 characters, with "%.9g" at most 16.
const unsigned int kComponentBufferSize = 64;

void addInt(XmlWriter* writer, char const* name, int value) {
  char buffer[kComponentBufferSize];
  std::snprintf(buffer, sizeof(buffer), "%d", value);
  writer->addAttribute(name, buffer);
}

void addFloat(XmlWriter* writer, char const* name, float value) {
  char buffer[kComponentBufferSize];
  writer->addAttribute(name, NumberText::formatFloat(value, buffer, sizeof(buffer)));
}

void addFixed(XmlWriter* writer, char const* name, sFixed value) {
  char buffer[kComponentBufferSize];
  writer->addAttribute(name, NumberText::formatFixed(value, buffer, sizeof(buffer)));
}

// A missing component leaves the component as it was.
bool readInt(XmlReader* reader, char const* name, int* value) {
  // The result tells whether the attribute is present, not whether it is a number: text without
  // digits stores 0 and still returns true, and "12px" stores 12.
  char const* text = reader->getAttributeText(name);
  if (text == nullptr) return false;
  *value = static_cast<int>(std::strtol(text, nullptr, 10));
  return true;
}

bool readFloat(XmlReader* reader, char const* name, float* value) {
  char const* text = reader->getAttributeText(name);
  if (text == nullptr) return false;
  *value = NumberText::parseFloat(text);
  return true;
}

bool readFixed(XmlReader* reader, char const* name, sFixed* value) {
  char const* text = reader->getAttributeText(name);
  if (text == nullptr) return false;
  *value = NumberText::parseFixed(text);
  return true;
}

void writeComponents(XmlWriter* writer, sSize const& value) {
  // The unsigned size goes out as a signed number, and the cast in the reader undoes it:
  // 4294967295 is written as -1 and comes back as 4294967295.
  addInt(writer, "width", static_cast<int>(value.width));
  addInt(writer, "height", static_cast<int>(value.height));
}

void writeComponents(XmlWriter* writer, sPoint const& value) {
  addInt(writer, "x", value.x);
  addInt(writer, "y", value.y);
}

void writeComponents(XmlWriter* writer, sRect const& value) {
  addInt(writer, "left", value.left);
  addInt(writer, "top", value.top);
  addInt(writer, "right", value.right);
  addInt(writer, "bottom", value.bottom);
}

void writeComponents(XmlWriter* writer, sColor const& value) {
  addInt(writer, "red", value.red);
  addInt(writer, "green", value.green);
  addInt(writer, "blue", value.blue);
  addInt(writer, "alpha", value.alpha);
}

void writeComponents(XmlWriter* writer, sColorF const& value) {
  addFloat(writer, "red", value.red);
  addFloat(writer, "green", value.green);
  addFloat(writer, "blue", value.blue);
  addFloat(writer, "alpha", value.alpha);
}

void writeComponents(XmlWriter* writer, sTexcoord const& value) {
  addInt(writer, "u", value.x);
  addInt(writer, "v", value.y);
}

void writeComponents(XmlWriter* writer, sVector const& value) {
  addFixed(writer, "x", value.x);
  addFixed(writer, "y", value.y);
}

bool readComponents(XmlReader* reader, sSize* value) {
  // Read through a signed local because the fields are unsigned. It is used only after readInt
  // returned true, since readInt leaves it unset otherwise.
  int n;
  bool found = false;
  if (readInt(reader, "width", &n)) value->width = static_cast<unsigned int>(n), found = true;
  if (readInt(reader, "height", &n)) value->height = static_cast<unsigned int>(n), found = true;
  return found;
}

bool readComponents(XmlReader* reader, sPoint* value) {
  bool found = readInt(reader, "x", &value->x);
  // The read stands left of the || so that it runs even when x was found; the other way round,
  // short-circuiting would skip y. The readers below keep the same order.
  found = readInt(reader, "y", &value->y) || found;
  return found;
}

bool readComponents(XmlReader* reader, sRect* value) {
  bool found = readInt(reader, "left", &value->left);
  found = readInt(reader, "top", &value->top) || found;
  found = readInt(reader, "right", &value->right) || found;
  found = readInt(reader, "bottom", &value->bottom) || found;
  return found;
}

bool readComponents(XmlReader* reader, sColor* value) {
  // The position of a name is the index passed to the colour's operator[], so this order must
  // agree with that operator. The cast to u8 keeps the low 8 bits: 255 stays 255, 256 becomes 0.
  static char const* const kNames[4] = {"red", "green", "blue", "alpha"};
  bool found = false;
  for (int i = 0; i < 4; ++i) {
    int n;
    if (readInt(reader, kNames[i], &n)) {
      (*value)[i] = static_cast<u8>(n);
      found = true;
    }
  }
  return found;
}

bool readComponents(XmlReader* reader, sColorF* value) {
  bool found = readFloat(reader, "red", &value->red);
  found = readFloat(reader, "green", &value->green) || found;
  found = readFloat(reader, "blue", &value->blue) || found;
  found = readFloat(reader, "alpha", &value->alpha) || found;
  return found;
}

bool readComponents(XmlReader* reader, sTexcoord* value) {
  int n;
  bool found = false;
  // The cast keeps the low 16 bits, so every value the writer produces, 0 to 65535, reads back
  // unchanged.
  if (readInt(reader, "u", &n)) value->x = static_cast<unsigned short>(n), found = true;
  if (readInt(reader, "v", &n)) value->y = static_cast<unsigned short>(n), found = true;
  return found;
}

// Each component the nearest 16.16 value, so that a saved vector reads back as it was.
bool readComponents(XmlReader* reader, sVector* value) {
  bool found = readFixed(reader, "x", &value->x);
  found = readFixed(reader, "y", &value->y) || found;
  return found;
}

// Chooses the XML form of a type: those listed here get one attribute per component and need an
// overload of both writeComponents and readComponents. All others, sFixed among them, go through
// their text in a single "value" attribute.
template <typename T>
struct IsStructure
    : std::integral_constant<
          bool, std::is_same<T, sSize>::value || std::is_same<T, sPoint>::value ||
                    std::is_same<T, sRect>::value || std::is_same<T, sColor>::value ||
                    std::is_same<T, sColorF>::value || std::is_same<T, sTexcoord>::value ||
                    std::is_same<T, sVector>::value> {};

}  // namespace

void PropertyBase::writeCommonAttributes(XmlWriter* writer) {
  writer->addAttribute("type", getTypeName());
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "%d", static_cast<int>(getCount()));
  writer->addAttribute("count", buffer);
  std::snprintf(buffer, sizeof(buffer), "%d", static_cast<int>(getIndex()));
  // Records the index that was current before serialize starts to move it. deserialize does not
  // read it back: it checks only type and count.
  writer->addAttribute("index", buffer);
}

// writeUniqueAttributes takes no index and writes the current element, so the loop uses the
// property's own index as its cursor and puts it back at the end. The common attributes come first
// because they belong to the property's tag, before any child is opened. A count of 3 gives the
// children element0, element1 and element2.
void PropertyBase::serialize(XmlWriter* writer) {
  writeCommonAttributes(writer);
  unsigned int index = getIndex();
  unsigned int count = getCount();
  // Counts 0 and 1 share the flat form, with the value on the property's own tag; deserialize
  // makes the same split and must stay in step.
  if (count < 2) {
    setIndex(0);
    writeUniqueAttributes(writer);
  } else {
    for (unsigned int i = 0; i < count; ++i) {
      setIndex(i);
      char name[24];
      std::snprintf(name, sizeof(name), "element%u", i);
      writer->openTag(name);
      char text[16];
      std::snprintf(text, sizeof(text), "%u", i);
      writer->addAttribute("index", text);
      writeUniqueAttributes(writer);
      writer->closeTag();
    }
  }
  setIndex(index);
}

// Expects the property's tag to be open already. Type and count are both checked before the first
// write, so a mismatch changes nothing.
void PropertyBase::deserialize(XmlReader* reader) {
  char const* type = reader->getAttributeText("type");
  // The names must be equal to the letter: an "s32" in the file is refused by an "s64" property,
  // even though the number would fit. The null test has to precede strcmp.
  if (type == nullptr || std::strcmp(type, getTypeName()) != 0) {
    DEV_TRACE("%s type missmatch.\n", getTraceName());
    return;
  }
  // Compared as 64-bit numbers so that a large count cannot wrap into a match: cut to 32 bits,
  // 4294967299 would pass for 3. Text without digits counts as 0, which is the count of a plain
  // property.
  char const* countText = reader->getAttributeText("count");
  if (countText == nullptr ||
      std::strtoll(countText, nullptr, 10) != static_cast<long long>(getCount())) {
    DEV_TRACE("%s counts missmatch.\n", getTraceName());
    return;
  }
  unsigned int count = getCount();
  if (count < 2) {
    readUniqueAttributes(reader);
    return;
  }
  unsigned int index = getIndex();
  for (unsigned int i = 0; i < count; ++i) {
    char name[24];
    std::snprintf(name, sizeof(name), "element%u", i);
    // Elements are found by tag name; their "index" attribute is not consulted. A missing one is
    // traced and keeps its value while the loop goes on with the next. closeTag is called only for
    // a tag that was opened, which keeps the reader at the property's level.
    if (reader->openTag(name)) {
      setIndex(i);
      readUniqueAttributes(reader);
      reader->closeTag();
    } else {
      DEV_TRACE("%s array index(%d) not found.", getTraceName(), static_cast<int>(i));
    }
  }
  // Restores the index from before the call, not the one stored in the file.
  setIndex(index);
}

template <typename T>
void PropertyBase::writeUniqueAttributesTemplate(XmlWriter* writer) {
  // Decided at compile time, so a type outside IsStructure needs no component overloads. A point
  // (3, 4) becomes x="3" y="4", while an int 7 becomes value="7".
  if constexpr (IsStructure<T>::value) {
    writeComponents(writer, getByType<T>(~0u));
  } else {
    char buffer[StringBufferSize];
    writer->addAttribute("value", getString(buffer, ~0u));
  }
}

template <typename T>
void PropertyBase::readUniqueAttributesTemplate(XmlReader* reader) {
  if constexpr (IsStructure<T>::value) {
    // Built from the components present, then stored with one write.
    T value = getByType<T>(~0u);
    // With only x="9" present, a point (3, 4) becomes (9, 4). When no component is present nothing
    // is stored, so an owner's setter is not called.
    if (readComponents(reader, &value)) setByType<T>(value, ~0u);
  } else {
    // A missing value leaves the property as it was.
    char const* text = reader->getAttributeText("value");
    // Only an absent attribute is skipped; an empty text is still handed to setString.
    if (text != nullptr) setString(text);
  }
}

#define QUORVEL_PROPERTY_XML_TEMPLATES_(T)                                  \
  template void PropertyBase::writeUniqueAttributesTemplate<T>(XmlWriter*); \
  template void PropertyBase::readUniqueAttributesTemplate<T>(XmlReader*);
// The header declares these templates extern, so other users link against the instances made here.
// This must follow the definitions above, and a type added to the list is instantiated without
// further change here.
QUORVEL_PROPERTY_VALUE_TYPES(QUORVEL_PROPERTY_XML_TEMPLATES_)
#undef QUORVEL_PROPERTY_XML_TEMPLATES_
