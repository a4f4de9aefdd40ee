#include "object/xmlreader.h"

#include <cstring>

#include "foundation/debug.h"
#include "object/objectbase.h"
#include "object/stream.h"
#include "object/typeinfo.h"
#include "object/xmltree.h"

namespace {

// Character classes of the grammar, one table lookup per character.
enum : u8 {
  // Space characters: space, TAB, line feed, carriage return and the zero byte.
  kSpace = 1,
  // Tag and attribute names are made of these.
  kWord = 2,
  // The space characters that a name consumes when they end it (the zero byte is left).
  kBreak = 4,
};

struct sCharClasses {
  u8 bits[256];
  constexpr sCharClasses() : bits() {
    for (int c = 'A'; c <= 'Z'; ++c) bits[c] = kWord;
    for (int c = 'a'; c <= 'z'; ++c) bits[c] = kWord;
    for (int c = '0'; c <= '9'; ++c) bits[c] = kWord;
    bits[static_cast<int>('_')] = kWord;
    bits[static_cast<int>(' ')] = kSpace | kBreak;
    bits[static_cast<int>('\t')] = kSpace | kBreak;
    bits[static_cast<int>('\n')] = kSpace | kBreak;
    bits[static_cast<int>('\r')] = kSpace | kBreak;
    bits[0] = kSpace;
  }
};
constexpr sCharClasses kClasses;

inline u8 classOf(char c) { return kClasses.bits[static_cast<u8>(c)]; }

// A text stream reads the byte 255 as its end, so the text ends at the first one. The same byte
// stands behind the text as its sentinel: it belongs to no class, so every scan stops there.
const char kEndByte = static_cast<char>(0xFF);

// The five named references (&amp;, &quot;, &lt;, &gt;, &apos;) and character references;
// anything else stays as it is.
struct sNamedReference {
  char const* name;  // behind the ampersand, with the semicolon
  unsigned int length;
  char character;
};
const sNamedReference kNamedReferences[] = {
    {"amp;", 4, '&'}, {"quot;", 5, '"'}, {"lt;", 3, '<'}, {"gt;", 3, '>'}, {"apos;", 5, '\''},
};

int digitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The character reference behind an ampersand ("#N;" or "#xH;", the x and the digits in
// either case): its length, the semicolon included, with its value in code; 0 when the text is
// none or its value lies beyond U+10FFFF. The value stops growing there, so no digit count
// overflows it.
unsigned int readCharacterReference(char const* rest, unsigned int left, u32* code) {
  if (left < 3 || rest[0] != '#') return 0;
  const bool hex = rest[1] == 'x' || rest[1] == 'X';
  const unsigned int digits = hex ? 2 : 1;
  unsigned int at = digits;
  u32 value = 0;
  bool tooLarge = false;
  for (; at < left; ++at) {
    const int digit = digitValue(rest[at], hex);
    if (digit < 0) break;
    if (!tooLarge) {
      value = value * (hex ? 16 : 10) + static_cast<u32>(digit);
      tooLarge = value > 0x10FFFF;
    }
  }
  if (at == digits || at >= left || rest[at] != ';' || tooLarge) return 0;
  *code = value;
  return at + 1;
}

// The bytes of a referenced value into out; their count, 0 when the reference stays as text.
// Values up to 255 are single bytes, as files have always held them (&#255;, &#9;); U+EF01 to
// U+EFFF are the bytes the writer could not carry; any other character is its UTF-8 form.
// Never longer than the reference: 2 bytes need 3 decimal or hex digits, 3 bytes 4 decimal or
// 3 hex digits, 4 bytes 5 digits of either.
unsigned int referencedBytes(u32 code, char* out) {
  if (code == 0 || code == 0xEF00) return 0;
  if (code < 0x100) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code > 0xEF00 && code <= 0xEFFF) {
    out[0] = static_cast<char>(code - 0xEF00);
    return 1;
  }
  if (code >= 0xD800 && code <= 0xDFFF) return 0;
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code >> 18));
  out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code & 0x3F));
  return 4;
}

// Every decoded form is no longer than its text, so the value fits the text's length.
char* decodeValue(char const* text, unsigned int length, WorkArena& arena) {
  char* value = static_cast<char*>(arena.allocate(length + 1, 1));
  unsigned int out = 0;
  for (unsigned int i = 0; i < length; ++i) {
    char c = text[i];
    if (c == '&') {
      char const* rest = text + i + 1;
      unsigned int left = length - i - 1;
      sNamedReference const* named = nullptr;
      for (sNamedReference const& reference : kNamedReferences) {
        if (left >= reference.length && std::memcmp(rest, reference.name, reference.length) == 0)
          named = &reference;
      }
      if (named != nullptr) {
        value[out++] = named->character;
        i += named->length;
        continue;
      }
      u32 code = 0;
      const unsigned int reference = readCharacterReference(rest, left, &code);
      if (reference > 0) {
        const unsigned int bytes = referencedBytes(code, value + out);
        if (bytes > 0) {
          out += bytes;
          i += reference;
          continue;
        }
      }
    }
    value[out++] = c;
  }
  value[out] = '\0';
  return value;
}

}  // namespace

// Scans the text of one document in place, one tag at a time. Names and values stay where the
// text holds them, each ended by a zero byte that replaces the character behind it once the
// scan has passed it; only values with a reference (&amp;, &lt;, &#N;, &#xH; and so on) are
// decoded into a copy of their own. On a refusal the message and the place where reading
// stopped are kept.
class XmlReader::Parser {
 public:
  enum eToken { eTokenEnd, eTokenStart, eTokenEnding, eTokenRefused };

  // The text ends at end, where the sentinel byte stands.
  Parser(char* text, char* end, WorkArena& arena)
      : mpText(text),
        mpEnd(end),
        mp(text),
        mArena(arena),
        mpRefusal(nullptr),
        mpStop(nullptr),
        mReplacedLines(0),
        mpLastReplacedLine(nullptr) {}

  // The next start tag (new, in the arena), an end tag (its name, not terminated, and its
  // length), the end of the text or a refusal.
  eToken next(sTag** tag, char const** name, unsigned int* length) {
    for (;;) {
      char* open = static_cast<char*>(std::memchr(mp, '<', static_cast<size_t>(mpEnd - mp)));
      if (open == nullptr) {
        mp = mpEnd;
        return eTokenEnd;
      }
      mp = open + 1;
      char c = *mp;
      if (c == '?') {
        // The declaration and any other processing instruction, up to and including ">".
        char* close = static_cast<char*>(std::memchr(mp, '>', static_cast<size_t>(mpEnd - mp)));
        mp = close != nullptr ? close + 1 : mpEnd;
        continue;
      }
      if (c == '!') {
        // Comments are skipped; every other declaration (DOCTYPE, CDATA) is refused.
        if (mpEnd - mp < 3 || mp[1] != '-' || mp[2] != '-' || !skipComment()) {
          refuse("Invalid tag.");
          return eTokenRefused;
        }
        continue;
      }
      if (c == '/') {
        // What follows the name up to ">" is skipped by the next call.
        ++mp;
        skipSpaces();
        char* start = mp;
        skipWord();
        if (mp == start || *mp == ':') {
          refuse("Invalid tag.");
          return eTokenRefused;
        }
        *name = start;
        *length = static_cast<unsigned int>(mp - start);
        if (classOf(*mp) & kBreak) ++mp;
        return eTokenEnding;
      }
      return readStartTag(tag) ? eTokenStart : eTokenRefused;
    }
  }

  // Where the text is refused: the message; null while it is not.
  char const* getRefusal() const { return mpRefusal; }
  void setRefusal(char const* message) { refuse(message); }
  // Line and column (both from 1) of the place where reading stopped.
  void getStopPlace(unsigned int* line, unsigned int* column) const {
    char const* stop = mpStop != nullptr ? mpStop : mp;
    unsigned int lines = mReplacedLines;
    char const* lineStart = mpText;
    for (char const* at = mpText; at < stop; ++at) {
      if (*at == '\n') {
        ++lines;
        lineStart = at + 1;
      }
    }
    if (mpLastReplacedLine != nullptr && mpLastReplacedLine + 1 > lineStart)
      lineStart = mpLastReplacedLine + 1;
    *line = lines + 1;
    *column = static_cast<unsigned int>(stop - lineStart) + 1;
  }

 private:
  bool refuse(char const* message) {
    mpRefusal = message;
    mpStop = mp < mpEnd ? mp : mpEnd;
    return false;
  }

  // Ends a name or value in place. The places of the line feeds replaced are kept, so that the
  // line and column of a refusal count them still.
  void terminate(char* at) {
    if (*at == '\n') {
      ++mReplacedLines;
      mpLastReplacedLine = at;
    }
    *at = '\0';
  }

  void skipSpaces() {
    while (classOf(*mp) & kSpace) ++mp;
  }
  void skipWord() {
    while (classOf(*mp) & kWord) ++mp;
  }

  // At the "!" of "<!--": behind the next "-->" that follows it; false when none does.
  bool skipComment() {
    char* body = mp + 3;
    char* from = body;
    for (;;) {
      char* close = static_cast<char*>(std::memchr(from, '>', static_cast<size_t>(mpEnd - from)));
      if (close == nullptr) {
        mp = mpEnd;
        return false;
      }
      if (close - body >= 2 && close[-1] == '-' && close[-2] == '-') {
        mp = close + 1;
        return true;
      }
      from = close + 1;
    }
  }

  // After "<": the name and the attributes of a start tag.
  bool readStartTag(sTag** result) {
    skipSpaces();
    char* start = mp;
    skipWord();
    // A prefixed name ("a:b") is outside the grammar.
    if (mp == start || *mp == ':') return refuse("Invalid tag.");
    if (mp == mpEnd) return refuse("Invalid tag.");
    sTag* tag = static_cast<sTag*>(mArena.allocate(sizeof(sTag)));
    *result = tag;
    char* end = mp;
    char c = *mp;
    if (classOf(c) & kBreak) {
      ++mp;
      initXmlTag(tag, start);
      terminate(end);
      return readAttributes(tag);
    }
    if (c == '>' || c == '/') {
      // Without attributes: the tag ends right behind its name.
      if (c == '/' && mp[1] != '>') {
        ++mp;
        return refuse("Invalid tag.");
      }
      mp += c == '/' ? 2 : 1;
      initXmlTag(tag, start);
      tag->selfClosing = c == '/';
      terminate(end);
      return true;
    }
    // The zero byte ends the name already; anything else is still to be read.
    initXmlTag(tag,
               c == '\0' ? start : mArena.copyText(start, static_cast<unsigned int>(end - start)));
    return readAttributes(tag);
  }

  void addAttribute(sTag* tag, char const* name, char const* value) {
    sAttribute* attribute = static_cast<sAttribute*>(mArena.allocate(sizeof(sAttribute)));
    attribute->name = name;
    attribute->value = value;
    appendAttribute(tag, attribute);
  }

  bool readAttributes(sTag* tag) {
    for (;;) {
      skipSpaces();
      char* name = mp;
      skipWord();
      if (mp != name) {
        char* nameEnd = mp;
        if (classOf(*mp) & kBreak) ++mp;
        skipSpaces();
        if (*mp != '=') return refuse("Invalid attribute format.");
        ++mp;
        terminate(nameEnd);
        skipSpaces();
        if (*mp != '"') return refuse("Invalid attribute format.");
        ++mp;
        // A value is every character up to the closing double quote. Leading spaces and one
        // space before the quote are not part of it, as in values made of plain value
        // characters; the writer escapes the spaces a text has there, and the ampersand and
        // the double quote anywhere.
        skipSpaces();
        char* value = mp;
        char* quote = static_cast<char*>(std::memchr(mp, '"', static_cast<size_t>(mpEnd - mp)));
        if (quote == nullptr) {
          // The text ends before the quote: nothing read is an empty value, else the quote is
          // missing.
          mp = mpEnd;
          return refuse(value < mpEnd ? "Invalid attribute format." : "Invalid attribute value.");
        }
        char* valueEnd = quote;
        if (valueEnd > value && (classOf(valueEnd[-1]) & kBreak)) --valueEnd;
        const unsigned int length = static_cast<unsigned int>(valueEnd - value);
        mp = quote + 1;
        if (std::memchr(value, '&', length) != nullptr) {
          addAttribute(tag, name, decodeValue(value, length, mArena));
        } else {
          terminate(valueEnd);
          addAttribute(tag, name, value);
        }
        continue;
      }
      // The attribute list ends at anything but a word; the rest up to "/" or ">" is skipped.
      while (mp < mpEnd && *mp != '/' && *mp != '>') ++mp;
      if (mp == mpEnd) return refuse("Invalid tag.");
      if (*mp == '/') {
        ++mp;
        if (*mp != '>') return refuse("Invalid tag.");
        tag->selfClosing = true;
      }
      ++mp;
      return true;
    }
  }

  char* mpText;
  char* mpEnd;
  char* mp;  // the next character to read
  WorkArena& mArena;
  char const* mpRefusal;
  char const* mpStop;
  unsigned int mReplacedLines;
  char const* mpLastReplacedLine;
};

namespace {

// The length a stream states is trusted only once it has given a first piece in full: a folder
// opened as a file states any length and gives nothing.
const unsigned int kFirstRead = 64 * 1024;

// The rest of the stream's text in the arena, behind it the sentinel byte. Null when the text
// is longer than the reader takes.
char* readText(Stream* stream, TextStreamAccessor* accessor, WorkArena& arena,
               unsigned int* length) {
  const unsigned int size = stream->getLength();
  const unsigned int position = stream->getPosition();
  unsigned int expected = size > position ? size - position : 0;
  if (expected > XmlReader::kMaxDocumentSize) expected = XmlReader::kMaxDocumentSize;
  // One byte more than asked for: a read that falls short of it has met the end.
  unsigned int capacity = (expected < kFirstRead ? expected : kFirstRead) + 1;
  char* text = static_cast<char*>(arena.allocate(capacity + 1, 16));
  unsigned int used = 0;
  for (;;) {
    const unsigned int count = accessor->read(text + used, capacity - used);
    if (count == 0) break;
    used += count;
    if (used < capacity) continue;
    if (capacity > XmlReader::kMaxDocumentSize) return nullptr;
    // A larger piece takes what was read: the stated length, else twice as much.
    unsigned int larger = capacity <= XmlReader::kMaxDocumentSize / 2
                              ? capacity * 2
                              : XmlReader::kMaxDocumentSize + 1;
    if (expected + 1 > larger) larger = expected + 1;
    char* moved = static_cast<char*>(arena.allocate(larger + 1, 16));
    std::memcpy(moved, text, used);
    text = moved;
    capacity = larger;
  }
  if (void const* end = std::memchr(text, kEndByte, used))
    used = static_cast<unsigned int>(static_cast<char const*>(end) - text);
  text[used] = kEndByte;
  *length = used;
  return text;
}

}  // namespace

XmlReader::XmlReader()
    : mpFirstRoot(nullptr),
      mpLastRoot(nullptr),
      mpCurrent(nullptr),
      mListAllowance(0),
      mObjectDepth(0) {}

// The tree goes with the arena, without a walk, however deep it is.
XmlReader::~XmlReader() {}

bool XmlReader::parse(Stream* stream) {
  TextStreamAccessor* accessor = stream != nullptr ? stream->getTextAccessor() : nullptr;
  DEV_CHECK(accessor != nullptr, "Stream don't have text accessor.");
  mpCurrent = nullptr;
  char const* path = stream->getFullPath().c_str();
  if (path == nullptr) path = "";
  unsigned int length = 0;
  char* text = readText(stream, accessor, mArena, &length);
  if (text == nullptr) {
    DEV_TRACE("%s : Document too large.\n", path);
    FailReason::note("Document too large.");
    return false;
  }

  // A refusal takes back every tag of this text.
  sTag* const lastRoot = mpLastRoot;
  unsigned int allowance = mListAllowance;
  Parser parser(text, text + length, mArena);
  for (;;) {
    sTag* tag = nullptr;
    char const* name = nullptr;
    unsigned int nameLength = 0;
    const Parser::eToken token = parser.next(&tag, &name, &nameLength);
    if (token == Parser::eTokenEnd || token == Parser::eTokenRefused) break;
    if (token == Parser::eTokenEnding) {
      // Open names are terminated, so the match is whole when the open name ends there too.
      if (mpCurrent == nullptr || std::strncmp(mpCurrent->name, name, nameLength) != 0 ||
          mpCurrent->name[nameLength] != '\0') {
        parser.setRefusal("Invalid end tag.");
        break;
      }
      mpCurrent = mpCurrent->parent;
      continue;
    }
    ++allowance;
    appendTag(tag, mpCurrent, mpFirstRoot, mpLastRoot);
    if (!tag->selfClosing) mpCurrent = tag;
  }
  if (parser.getRefusal() == nullptr && mpCurrent != nullptr)
    parser.setRefusal("Unclosed tag exists.");
  if (char const* refusal = parser.getRefusal()) {
    unsigned int line = 0;
    unsigned int column = 0;
    parser.getStopPlace(&line, &column);
    DEV_TRACE("%s(%u,%u) : %s\n", path, line, column, refusal);
    FailReason::note("line %u, column %u: %s", line, column, refusal);
    if (lastRoot != nullptr) {
      lastRoot->next = nullptr;
    } else {
      mpFirstRoot = nullptr;
    }
    mpLastRoot = lastRoot;
    mpCurrent = nullptr;
    return false;
  }
  mListAllowance = allowance < kMinListAllowance ? kMinListAllowance : allowance;
  return true;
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
  for (sAttribute* attribute = mpCurrent->firstAttribute; attribute != nullptr;
       attribute = attribute->next) {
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
    for (sAttribute* attribute = tag->firstAttribute; attribute != nullptr;
         attribute = attribute->next) {
      if (std::strcmp(attribute->name, attributeName) == 0 &&
          std::strcmp(attribute->value, value) == 0) {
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
