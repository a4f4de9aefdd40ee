#include "object/xmlreader.h"

#include <cstring>

#include "foundation/debug.h"
#include "object/objectbase.h"
#include "object/stream.h"
#include "object/typeinfo.h"
#include "object/xmltree.h"

namespace {

const int kEnd = -1;

// Space characters: space, TAB, line feed and the zero byte. Carriage return is none.
bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == 0; }

// Tag and attribute names are made of these.
bool isWordCharacter(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// A text longer than this is cut; no document of the system comes near it.
const unsigned int kMaxText = 0x40000000u;

}  // namespace

// Reads tags one at a time from the text accessor; every character is one getChar and the
// look-ahead is one backforward.
class XmlReader::Parser {
 public:
  Parser(TextStreamAccessor* accessor, WorkArena& arena)
      : mpAccessor(accessor), mArena(arena), mpText(nullptr), mCapacity(0), mLength(0) {
    std::memset(&mEndTag, 0, sizeof(mEndTag));
    mEndTag.endTag = true;
  }
  ~Parser() { WorkMemory::deallocate(mpText); }

  // The next start tag (in the arena), the parser's transient end tag, or null at the end.
  sTag* nextTag() {
    for (;;) {
      int c;
      do {
        c = get();
        if (c == kEnd) return nullptr;
      } while (c != '<');
      c = get();
      if (c == '?') {
        // The declaration and any other processing instruction.
        do {
          c = get();
        } while (c != kEnd && c != '>');
        continue;
      }
      if (c == '/') {
        // What follows the name up to ">" is skipped by the next call.
        DEV_CHECK(readWord() > 0, "Invalid tag.");
        mEndTag.name = mpText;
        return &mEndTag;
      }
      back();
      DEV_CHECK(readWord() > 0, "Invalid tag.");
      sTag* tag = static_cast<sTag*>(mArena.allocate(sizeof(sTag)));
      std::memset(tag, 0, sizeof(sTag));
      tag->name = mArena.copyText(mpText, mLength);
      readAttributes(tag);
      return tag;
    }
  }

 private:
  int get() { return mpAccessor->getChar(); }
  void back() { mpAccessor->backforward(); }

  void skipSpaces() {
    for (;;) {
      int c = get();
      if (c == kEnd) return;
      if (!isSpace(c)) {
        back();
        return;
      }
    }
  }

  // An empty text, its buffer made on first use.
  void startText() {
    mLength = 0;
    appendText('\0');
    mLength = 0;
  }
  void appendText(char c) {
    if (mLength + 1 >= mCapacity) {
      if (mCapacity >= kMaxText) return;
      unsigned int capacity = mCapacity == 0 ? 256 : mCapacity * 2;
      char* text = static_cast<char*>(WorkMemory::allocate(capacity));
      if (mLength > 0) std::memcpy(text, mpText, mLength);
      WorkMemory::deallocate(mpText);
      mpText = text;
      mCapacity = capacity;
    }
    mpText[mLength++] = c;
    mpText[mLength] = '\0';
  }

  // Skips spaces, then collects word characters. A space, TAB, line feed or the end that
  // stops the word is consumed; any other character is left for the caller.
  unsigned int readWord() {
    skipSpaces();
    startText();
    for (;;) {
      int c = get();
      if (isWordCharacter(c)) {
        appendText(static_cast<char>(c));
        continue;
      }
      if (c != kEnd && c != ' ' && c != '\t' && c != '\n') back();
      return mLength;
    }
  }

  // A value is every character up to the closing double quote, which is consumed. Leading
  // spaces and one space before the quote are not part of it, as in values made of plain
  // value characters; the writer escapes the spaces a text has there, and the ampersand and
  // the double quote anywhere. The text ending before the quote is fatal, with the message
  // of the plain grammar: nothing read is an empty value, else the quote is missing.
  void readValue() {
    skipSpaces();
    startText();
    for (;;) {
      int c = get();
      if (c == kEnd) {
        DEV_CHECK(mLength > 0, "Invalid attribute value.");
        dev_assert("Invalid attribute format.", __FILE__, __LINE__);
      }
      if (c == '"') break;
      appendText(static_cast<char>(c));
    }
    if (mLength > 0) {
      char last = mpText[mLength - 1];
      if (last == ' ' || last == '\t' || last == '\n') mpText[--mLength] = '\0';
    }
  }

  // &amp;, &quot; and decimal references to single bytes; anything else stays as it is.
  char* copyDecodedValue() {
    char* value = static_cast<char*>(mArena.allocate(mLength + 1, 1));
    unsigned int out = 0;
    for (unsigned int i = 0; i < mLength; ++i) {
      char c = mpText[i];
      if (c == '&') {
        char const* rest = mpText + i + 1;
        unsigned int left = mLength - i - 1;
        if (left >= 4 && std::memcmp(rest, "amp;", 4) == 0) {
          value[out++] = '&';
          i += 4;
          continue;
        }
        if (left >= 5 && std::memcmp(rest, "quot;", 5) == 0) {
          value[out++] = '"';
          i += 5;
          continue;
        }
        if (left >= 3 && rest[0] == '#') {
          unsigned int code = 0;
          unsigned int digits = 0;
          while (digits < 3 && digits + 1 < left && rest[1 + digits] >= '0' && rest[1 + digits] <= '9') {
            code = code * 10 + static_cast<unsigned int>(rest[1 + digits] - '0');
            ++digits;
          }
          if (digits > 0 && digits + 1 < left && rest[1 + digits] == ';' && code > 0 && code < 256) {
            value[out++] = static_cast<char>(code);
            i += digits + 2;
            continue;
          }
        }
      }
      value[out++] = c;
    }
    value[out] = '\0';
    return value;
  }

  void readAttributes(sTag* tag) {
    for (;;) {
      if (readWord() > 0) {
        sAttribute* attribute = static_cast<sAttribute*>(mArena.allocate(sizeof(sAttribute)));
        attribute->name = mArena.copyText(mpText, mLength);
        attribute->value = nullptr;
        attribute->next = nullptr;
        skipSpaces();
        DEV_CHECK(get() == '=', "Invalid attribute format.");
        skipSpaces();
        DEV_CHECK(get() == '"', "Invalid attribute format.");
        readValue();
        attribute->value = copyDecodedValue();
        if (tag->lastAttribute != nullptr) {
          tag->lastAttribute->next = attribute;
        } else {
          tag->firstAttribute = attribute;
        }
        tag->lastAttribute = attribute;
        continue;
      }
      // The attribute list ends at anything but a word; the rest up to "/" or ">" is skipped.
      skipSpaces();
      int c = get();
      DEV_CHECK(c != kEnd, "Invalid tag.");
      while (c != '/' && c != '>') {
        c = get();
        DEV_CHECK(c != kEnd, "Invalid tag.");
      }
      if (c == '/') {
        DEV_CHECK(get() == '>', "Invalid tag.");
        tag->selfClosing = true;
      }
      return;
    }
  }

  TextStreamAccessor* mpAccessor;
  WorkArena& mArena;
  sTag mEndTag;
  char* mpText;  // the word or value being read
  unsigned int mCapacity;
  unsigned int mLength;
};

XmlReader::XmlReader()
    : mpFirstRoot(nullptr),
      mpLastRoot(nullptr),
      mpCurrent(nullptr),
      mListAllowance(0),
      mObjectDepth(0) {}

// The tree goes with the arena, without a walk, however deep it is.
XmlReader::~XmlReader() {}

void XmlReader::parse(Stream* stream) {
  TextStreamAccessor* accessor = stream != nullptr ? stream->getTextAccessor() : nullptr;
  DEV_CHECK(accessor != nullptr, "Stream don't have text accessor.");
  mpCurrent = nullptr;
  Parser parser(accessor, mArena);
  while (sTag* tag = parser.nextTag()) {
    if (tag->endTag) {
      DEV_CHECK(mpCurrent != nullptr && std::strcmp(mpCurrent->name, tag->name) == 0, "Invalid end tag.");
      mpCurrent = mpCurrent->parent;
      continue;
    }
    ++mListAllowance;
    appendTag(tag, mpCurrent, mpFirstRoot, mpLastRoot);
    if (!tag->selfClosing) mpCurrent = tag;
  }
  DEV_CHECK(mpCurrent == nullptr, "Unclosed tag exists.");
  if (mListAllowance < kMinListAllowance) mListAllowance = kMinListAllowance;
}

XmlReader::sTag* XmlReader::findChild(char const* name) const {
  if (name == nullptr) return nullptr;
  sTag* tag = mpCurrent != nullptr ? mpCurrent->firstChild : mpFirstRoot;
  for (; tag != nullptr; tag = tag->next) {
    if (std::strcmp(tag->name, name) == 0) return tag;
  }
  return nullptr;
}

bool XmlReader::openTag(AutoString const& name) { return openTag(name.c_str()); }

bool XmlReader::openTag(char const* name) {
  sTag* tag = findChild(name);
  if (tag == nullptr) return false;
  mpCurrent = tag;
  return true;
}

void XmlReader::closeTag() {
  DEV_CHECK(mpCurrent != nullptr, "No tag is opened.");
  mpCurrent = mpCurrent->parent;
}

char const* XmlReader::getAttributeText(char const* name) const {
  DEV_CHECK(mpCurrent != nullptr, "No tag is opened.");
  if (name == nullptr) return nullptr;
  for (sAttribute* attribute = mpCurrent->firstAttribute; attribute != nullptr; attribute = attribute->next) {
    if (std::strcmp(attribute->name, name) == 0) return attribute->value;
  }
  return nullptr;
}

AutoString XmlReader::getAttribute(char const* name) const {
  char const* value = getAttributeText(name);
  return value != nullptr ? AutoString(value) : AutoString::Null;
}

AutoString XmlReader::findTag(char const* attributeName, char const* value) const {
  if (attributeName == nullptr || value == nullptr) return AutoString::Null;
  sTag* tag = mpCurrent != nullptr ? mpCurrent->firstChild : mpFirstRoot;
  for (; tag != nullptr; tag = tag->next) {
    for (sAttribute* attribute = tag->firstAttribute; attribute != nullptr; attribute = attribute->next) {
      if (std::strcmp(attribute->name, attributeName) == 0 && std::strcmp(attribute->value, value) == 0) {
        return AutoString(tag->name);
      }
    }
  }
  return AutoString::Null;
}

unsigned int XmlReader::takeListEntries(unsigned int count) {
  if (count > mListAllowance) count = mListAllowance;
  mListAllowance -= count;
  return count;
}

bool XmlReader::enterObject() {
  if (mObjectDepth >= kMaxObjectDepth) {
    DEV_TRACE("Object nested too deep.\n");
    return false;
  }
  ++mObjectDepth;
  return true;
}

void XmlReader::leaveObject() {
  DEV_CHECK(mObjectDepth > 0, "No object is read.");
  --mObjectDepth;
}

ObjectBase* XmlReader::findObject(unsigned int id) const { return mObjects.find(id); }

void XmlReader::registerObject(ObjectBase* object, unsigned int id) {
  if (object == nullptr || id == 0 || mObjects.find(id) != nullptr) return;
  mObjects.add(object, id);
}

ObjectBase* XmlReader::read(ObjectBase* object, char const* tagName) {
  if (!openTag(tagName)) return object;
  if (object == nullptr) {
    char const* typeName = getAttributeText("typeinfo");
    if (typeName == nullptr) {
      DEV_TRACE("%s typeinfo not found.\n", tagName);
    } else {
      TypeInfo const* type = TypeInfo::find(typeName);
      if (type == nullptr) {
        DEV_TRACE("%s undefined typeinfo \"%s\".\n", tagName, typeName);
      } else if (!(type->getAttribute() & TypeInfo::eAttributeAbstract)) {
        // An abstract class is never asked for an instance.
        object = type->newInstance();
      }
    }
  }
  if (object != nullptr) object->deserialize(this);
  closeTag();
  return object;
}
