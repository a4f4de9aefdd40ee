#include "object/xmlwriter.h"

#include <cstdint>
#include <cstring>

#include "foundation/debug.h"
#include "object/stream.h"
#include "object/xmltree.h"

namespace {

const unsigned int kOutputSize = 64 * 1024;

// What the reader skips around a value; kept at either end of a value only when escaped.
bool isSpaceCharacter(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The length of the UTF-8 sequence at text (its lead byte above 0x7F) when it is complete, in
// its shortest form and a character XML allows; 0 when it is none of these.
unsigned int xmlCharacterLength(unsigned char const* text, size_t left) {
  const unsigned char lead = text[0];
  unsigned int length = 0;
  u32 code = 0;
  u32 least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    least = 0x10000;
  } else {
    return 0;
  }
  if (length > left) return 0;
  for (unsigned int i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (text[i] & 0x3F);
  }
  if (code < least || code > 0x10FFFF) return 0;
  if (code >= 0xD800 && code <= 0xDFFF) return 0;
  if (code == 0xFFFE || code == 0xFFFF) return 0;
  return length;
}

}  // namespace

// The text of the document is gathered in blocks and handed to the accessor block by block.
class XmlWriter::Output {
 public:
  explicit Output(TextStreamAccessor* accessor)
      : mpAccessor(accessor),
        mpBuffer(static_cast<char*>(WorkMemory::allocate(kOutputSize))),
        mUsed(0),
        mComplete(true) {}
  ~Output() { WorkMemory::deallocate(mpBuffer); }

  void put(char c) {
    if (mUsed == kOutputSize) flush();
    mpBuffer[mUsed++] = c;
  }
  void put(char const* text) {
    if (text == nullptr) return;
    put(text, static_cast<unsigned int>(std::strlen(text)));
  }
  void put(char const* text, unsigned int length) {
    while (length > 0) {
      if (mUsed == kOutputSize) flush();
      unsigned int step = kOutputSize - mUsed;
      if (step > length) step = length;
      std::memcpy(mpBuffer + mUsed, text, step);
      mUsed += step;
      text += step;
      length -= step;
    }
  }
  void tabs(unsigned int n) {
    while (n-- > 0) put('\t');
  }
  // The reader, and any XML parser, takes back every text written here. The double quote, the
  // ampersand and the angle brackets are escaped ("SequencerUniqueKey<sPoint>"), so are spaces
  // at either end, which the reader would otherwise drop, and TAB, LF and CR anywhere, which a
  // parser would turn into spaces. Valid UTF-8 goes out as it is. What XML cannot carry (the
  // other controls, bytes of no valid UTF-8 character, the byte 255 a text stream reads as its
  // end) goes out byte by byte as the private-use character U+EF00 + byte, which the reader
  // turns back into the byte; 0x7F, legal but a control, goes out as "&#127;".
  void putValue(char const* value) {
    if (value == nullptr) return;
    unsigned char const* bytes = reinterpret_cast<unsigned char const*>(value);
    size_t length = std::strlen(value);
    size_t first = 0;
    while (first < length && isSpaceCharacter(value[first])) ++first;
    size_t last = length;
    while (last > first && isSpaceCharacter(value[last - 1])) --last;
    for (size_t i = 0; i < length; ++i) {
      const unsigned char c = bytes[i];
      if (c >= 0x80) {
        const unsigned int sequence = xmlCharacterLength(bytes + i, length - i);
        if (sequence > 0) {
          put(value + i, sequence);
          i += sequence - 1;
        } else {
          putByteReference(c);
        }
      } else if (c == '&') {
        put("&amp;", 5);
      } else if (c == '"') {
        put("&quot;", 6);
      } else if (c == '<') {
        put("&lt;", 4);
      } else if (c == '>') {
        put("&gt;", 4);
      } else if (c == '\t') {
        put("&#9;", 4);
      } else if (c == '\n') {
        put("&#10;", 5);
      } else if (c == '\r') {
        put("&#13;", 5);
      } else if (c == ' ' && (i < first || i >= last)) {
        put("&#32;", 5);
      } else if (c == 0x7F) {
        put("&#127;", 6);
      } else if (c < 0x20) {
        putByteReference(c);
      } else {
        put(static_cast<char>(c));
      }
    }
  }
  bool finish() {
    flush();
    return mComplete;
  }

 private:
  // "&#xEFnn;", nn the byte in upper-case hex.
  void putByteReference(unsigned char byte) {
    static const char kDigits[] = "0123456789ABCDEF";
    char text[] = "&#xEF00;";
    text[5] = kDigits[byte >> 4];
    text[6] = kDigits[byte & 0x0F];
    put(text, 8);
  }

  // After a short write the file is given up: nothing more is handed to the accessor.
  void flush() {
    if (mUsed > 0 && mComplete && mpAccessor->write(mpBuffer, mUsed) != mUsed) mComplete = false;
    mUsed = 0;
  }

  TextStreamAccessor* mpAccessor;
  char* mpBuffer;
  unsigned int mUsed;
  bool mComplete;
};

XmlWriter::XmlWriter(char const* rootName)
    : mpFirstRoot(nullptr),
      mpLastRoot(nullptr),
      mpCurrent(nullptr),
      mDepth(0),
      mpObjectIds(nullptr),
      mObjectIdCapacity(0),
      mObjectIdCount(0) {
  openTag(rootName);
}

XmlWriter::~XmlWriter() {
  DEV_CHECK(mpCurrent == nullptr || mpCurrent->parent == nullptr, "Unclosed tag found.");
  mpCurrent = nullptr;
  WorkMemory::deallocate(mpObjectIds);
  // The tree goes with the arena, without a walk, however deep it is.
}

char const* XmlWriter::copyText(char const* text) {
  if (text == nullptr) return nullptr;
  return mArena.copyText(text, static_cast<unsigned int>(std::strlen(text)));
}

XmlWriter::sTag* XmlWriter::newTag(char const* name) {
  sTag* tag = static_cast<sTag*>(mArena.allocate(sizeof(sTag)));
  initXmlTag(tag, copyText(name != nullptr ? name : ""));
  return tag;
}

void XmlWriter::openTag(AutoString const& name) { openTag(name.c_str()); }

void XmlWriter::openTag(char const* name) {
  sTag* tag = newTag(name);
  appendTag(tag, mpCurrent, mpFirstRoot, mpLastRoot);
  mpCurrent = tag;
}

void XmlWriter::addAttribute(AutoString const& name, AutoString const& value) {
  addAttribute(name.c_str(), value.c_str());
}

void XmlWriter::addAttribute(char const* name, char const* value) {
  DEV_CHECK(mpCurrent != nullptr, "Unclosed tag not found.");
  sAttribute* attribute = static_cast<sAttribute*>(mArena.allocate(sizeof(sAttribute)));
  attribute->name = copyText(name != nullptr ? name : "");
  attribute->value = copyText(value != nullptr ? value : "");
  appendAttribute(mpCurrent, attribute);
}

void XmlWriter::closeTag() {
  DEV_CHECK(mpCurrent != nullptr, "Unclosed tag not found.");
  mpCurrent = mpCurrent->parent;
}

ObjectBase* XmlWriter::findObject(unsigned int id) const { return mObjects.find(id); }

void XmlWriter::registerObject(ObjectBase* object, unsigned int id) { mObjects.add(object, id); }

namespace {

u32 slotOf(void const* object, u32 capacity) {
  u64 key = static_cast<u64>(reinterpret_cast<std::uintptr_t>(object));
  key = (key >> 4) * 0x9E3779B97F4A7C15ull;
  return static_cast<u32>(key >> 32) & (capacity - 1);
}

}  // namespace

void XmlWriter::growObjectIds() {
  u32 capacity = mObjectIdCapacity == 0 ? 64 : mObjectIdCapacity * 2;
  sObjectId* table =
      static_cast<sObjectId*>(WorkMemory::allocate(capacity * static_cast<u32>(sizeof(sObjectId))));
  for (u32 i = 0; i < capacity; ++i) table[i].object = nullptr;
  for (u32 i = 0; i < mObjectIdCapacity; ++i) {
    if (mpObjectIds[i].object == nullptr) continue;
    u32 slot = slotOf(mpObjectIds[i].object, capacity);
    while (table[slot].object != nullptr) slot = (slot + 1) & (capacity - 1);
    table[slot] = mpObjectIds[i];
  }
  WorkMemory::deallocate(mpObjectIds);
  mpObjectIds = table;
  mObjectIdCapacity = capacity;
}

unsigned int XmlWriter::getObjectId(ObjectBase const* object) {
  // Addresses do not fit 32 bits here; each object gets the next number of this document.
  if ((mObjectIdCount + 1) * 2 > mObjectIdCapacity) growObjectIds();
  u32 slot = slotOf(object, mObjectIdCapacity);
  while (mpObjectIds[slot].object != nullptr) {
    if (mpObjectIds[slot].object == object) return mpObjectIds[slot].id;
    slot = (slot + 1) & (mObjectIdCapacity - 1);
  }
  mpObjectIds[slot].object = object;
  mpObjectIds[slot].id = ++mObjectIdCount;
  return mObjectIdCount;
}

bool XmlWriter::write(Stream* stream) {
  TextStreamAccessor* accessor = stream != nullptr ? stream->getTextAccessor() : nullptr;
  DEV_CHECK(accessor != nullptr, "Stream don't have text accessor.");
  DEV_CHECK(mpCurrent == nullptr || mpCurrent->parent == nullptr, "Unclosed tag found.");
  DEV_CHECK(mpCurrent != nullptr, "Root has already closed.");
  mpCurrent = nullptr;
  mDepth = 0;

  Output out(accessor);
  out.put("<?xml version=\"1.0\"?>\n\n");
  for (sTag* root = mpFirstRoot; root != nullptr; root = root->next) {
    // Walked with the parent links instead of recursion, so any depth fits.
    sTag* tag = root;
    for (;;) {
      out.tabs(mDepth);
      out.put('<');
      out.put(tag->name);
      out.put(' ');
      for (sAttribute* attribute = tag->firstAttribute; attribute != nullptr;
           attribute = attribute->next) {
        out.put(attribute->name);
        out.put("=\"", 2);
        out.putValue(attribute->value);
        out.put("\" ", 2);
      }
      if (tag->firstChild != nullptr) {
        out.put(">\n", 2);
        ++mDepth;
        tag = tag->firstChild;
        continue;
      }
      out.put("/>\n", 3);
      while (tag != root && tag->next == nullptr) {
        tag = tag->parent;
        --mDepth;
        out.tabs(mDepth);
        out.put("</", 2);
        out.put(tag->name);
        out.put(">\n", 2);
      }
      if (tag == root) break;
      tag = tag->next;
    }
  }
  if (!out.finish()) {
    stream->discard();
    return false;
  }
  return stream->close();
}
