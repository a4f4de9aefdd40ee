/*
 * Implements a string handle over reference-counted text buffers. Copies share a buffer; an edit
 * builds a new one and then gives up this string's reference, so the other holders keep their
 * text. A null mpBuffer is a state of its own, apart from a buffer with empty text. Finished texts
 * go through replace, while rebuild lets a callback fill a text of known length. Buffers and texts
 * come from one class allocator, which has to be set before the first text is made.
 */
#include "foundation/autostring.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/allocator.h"
#include "foundation/debug.h"
#include "foundation/utils.h"

// Null until setAllocator; allocateBlock checks for that, and freeBlock takes it to mean that the
// heap is gone.
AllocatorBase* AutoString::mpAllocator = nullptr;
const AutoString AutoString::Null;

namespace {

const unsigned int kAlignment = 8;

// Strings have no fallback heap: without a class allocator, or with one that is full, a
// buffer would be built in null memory.
void* allocateBlock(std::size_t size) {
  AllocatorBase* allocator = AutoString::getAllocator();
  DEV_CHECK(allocator != nullptr, "Allocator is not set.");
  void* block = nullptr;
  // Allocators read a negative size as a request for the back end of the heap, so a size such as
  // 0x80000000 must not reach the cast. It leaves block null and ends in the check below.
  if (size <= 0x7FFFFFFFu) block = allocator->allocate(static_cast<int>(size), kAlignment);
  DEV_CHECK(block != nullptr, "Not enough memory.");
  return block;
}

// A block whose allocator is gone went with its heap.
void freeBlock(void* block) {
  AllocatorBase* allocator = AutoString::getAllocator();
  if (block && allocator) allocator->deallocate(block);
}

}  // namespace

// The text must not be null. mSize leaves out the terminator, while the block and the copy include
// it: "abc" gives mSize 3 and 4 bytes.
AutoString::Buffer::Buffer(const char* text) : mpText(nullptr), mSize(0) {
  mSize = static_cast<unsigned int>(std::strlen(text));
  mpText = static_cast<char*>(allocateBlock(mSize + 1));
  std::memcpy(mpText, text, mSize + 1);
}

AutoString::Buffer::~Buffer() { freeBlock(mpText); }

// The Buffer object and its text are two separate blocks of the same heap.
void* AutoString::Buffer::operator new(std::size_t size) { return allocateBlock(size); }

void AutoString::Buffer::operator delete(void* pointer) { freeBlock(pointer); }

AutoString::AutoString(const AutoString& other) : mpBuffer(other.mpBuffer) {
  if (mpBuffer) mpBuffer->addRef();
}

AutoString::AutoString(const char* text) : mpBuffer(text ? new Buffer(text) : nullptr) {}

AutoString::AutoString(char c) : mpBuffer(nullptr) {
  const char text[2] = {c, '\0'};
  // A '\0' gives a buffer with empty text, not the state without a buffer.
  mpBuffer = new Buffer(text);
}

AutoString::~AutoString() { releaseBuffer(); }

void AutoString::releaseBuffer() {
  if (mpBuffer) mpBuffer->release();
  mpBuffer = nullptr;
}

void AutoString::replace(const char* text) {
  // The new buffer is made first: text may lie in the old one.
  Buffer* buffer = text ? new Buffer(text) : nullptr;
  releaseBuffer();
  mpBuffer = buffer;
}

// Fills a scratch block of length + 1 bytes, from which Buffer makes its own copy. The old buffer
// is released only after fill has run, because the callers' callbacks read from it. Buffer
// measures the text with strlen, so a '\0' written by fill would end the string there. Until the
// scratch block is freed, the heap has to hold the old text, the scratch and the new text
// together.
template <typename Fill>
void AutoString::rebuild(unsigned int length, Fill fill) {
  char* text = static_cast<char*>(allocateBlock(static_cast<std::size_t>(length) + 1));
  fill(text);
  text[length] = '\0';
  Buffer* buffer = new Buffer(text);
  freeBlock(text);
  releaseBuffer();
  mpBuffer = buffer;
}

AutoString& AutoString::operator=(const AutoString& other) {
  // Covers self-assignment and two strings without a buffer.
  if (mpBuffer == other.mpBuffer) return *this;
  if (other.mpBuffer) other.mpBuffer->addRef();
  releaseBuffer();
  mpBuffer = other.mpBuffer;
  return *this;
}

AutoString& AutoString::operator=(const char* text) {
  // An equal text keeps the present buffer, still shared, and allocates nothing.
  if (!isEqual(c_str(), text)) replace(text);
  return *this;
}

AutoString& AutoString::operator=(char c) {
  if (mpBuffer && mpBuffer->getSize() == 1 && mpBuffer->getText()[0] == c) return *this;
  const char text[2] = {c, '\0'};
  replace(text);
  return *this;
}

u32 AutoString::hash() const { return Utils::hash(c_str()); }

bool AutoString::isEqual(const char* a, const char* b) {
  // Two nulls are equal; a null and a text are not, even if the text is empty.
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

// Strings that share a buffer are equal without reading the text. A string without a buffer
// differs from one holding empty text, although the comparison with a plain "" below accepts both.
bool AutoString::operator==(const AutoString& other) const {
  if (mpBuffer == other.mpBuffer) return true;
  if (!mpBuffer || !other.mpBuffer) return false;
  return std::strcmp(mpBuffer->getText(), other.mpBuffer->getText()) == 0;
}

bool AutoString::operator==(const char* text) const {
  if (!mpBuffer) return text && text[0] == '\0';
  return isEqual(mpBuffer->getText(), text);
}

char& AutoString::operator[](unsigned int index) {
  DEV_CHECK(mpBuffer != nullptr, "Buffer is NULL.");
  // Makes a private copy on every call, even for a mere read, so pointers into the earlier text
  // must not be used afterwards. The index is not checked against the size.
  replace(mpBuffer->getText());
  // The copy is this string's alone, so its text may change.
  return const_cast<char*>(mpBuffer->getText())[index];
}

unsigned int AutoString::findFirst(char c, unsigned int from) const {
  unsigned int length = size();
  // Also catches a string without a buffer, before mpBuffer is used. The search below stops short
  // of the terminator, so looking for '\0' finds nothing there.
  if (from >= length) return NotFound;
  const char* text = mpBuffer->getText();
  const void* hit = std::memchr(text + from, c, length - from);
  return hit ? static_cast<unsigned int>(static_cast<const char*>(hit) - text) : NotFound;
}

unsigned int AutoString::findFirst(const AutoString& pattern, unsigned int from) const {
  // Unlike the search for a character, from may equal the size: the search then starts at the
  // terminator, where an empty pattern matches and the size is returned.
  if (!mpBuffer || !pattern.mpBuffer || from > size()) return NotFound;
  const char* text = mpBuffer->getText();
  const char* hit = std::strstr(text + from, pattern.c_str());
  return hit ? static_cast<unsigned int>(hit - text) : NotFound;
}

unsigned int AutoString::findLast(char c, unsigned int from) const {
  if (!mpBuffer) return NotFound;
  const char* text = mpBuffer->getText();
  // Runs downwards with at one above the tested index, so the unsigned counter cannot wrap below
  // 0. from is the lowest index tested: in "abca" with from 1, 'a' is found at 3 and the one at 0
  // is out of reach.
  for (unsigned int at = mpBuffer->getSize(); at > from; --at) {
    if (text[at - 1] == c) return at - 1;
  }
  return NotFound;
}

unsigned int AutoString::findLast(const AutoString& pattern, unsigned int from) const {
  // An empty pattern would be found again at the same place forever.
  if (!mpBuffer || pattern.size() == 0 || from > size()) return NotFound;
  const char* text = mpBuffer->getText();
  unsigned int last = NotFound;
  for (const char* hit = std::strstr(text + from, pattern.c_str()); hit;
       hit = std::strstr(hit + pattern.size(), pattern.c_str())) {
    last = static_cast<unsigned int>(hit - text);
  }
  return last;
}

void AutoString::format(const char* format, ...) {
  // Longer results are cut to 1023 characters. The old buffer stays until replace, so an argument
  // may point into this string's own text.
  char text[1024];
  va_list args;
  va_start(args, format);
  // A failed formatting leaves the buffer's contents undefined: keep the empty text then.
  if (std::vsnprintf(text, sizeof(text), format, args) < 0) text[0] = '\0';
  va_end(args);
  replace(text);
}

AutoString AutoString::substr(unsigned int pos, unsigned int length) const {
  AutoString result;
  unsigned int total = size();
  if (!mpBuffer || pos >= total) return result;
  // Compares with what is left instead of adding pos and length, which could overflow. With total
  // 10, pos 7 and length 5, count is 3.
  unsigned int count = length < total - pos ? length : total - pos;
  const char* text = mpBuffer->getText() + pos;
  result.rebuild(count, [&](char* out) { std::memcpy(out, text, count); });
  return result;
}

void AutoString::insert(unsigned int pos, char c) {
  if (!mpBuffer) {
    *this = c;
    return;
  }
  unsigned int total = mpBuffer->getSize();
  // A position past the end appends.
  unsigned int at = pos < total ? pos : total;
  const char* text = mpBuffer->getText();
  rebuild(total + 1, [&](char* out) {
    std::memcpy(out, text, at);
    out[at] = c;
    std::memcpy(out + at + 1, text + at, total - at);
  });
}

void AutoString::insert(unsigned int pos, const AutoString& text) {
  if (!text.mpBuffer) return;
  if (!mpBuffer) {
    *this = text;
    return;
  }
  unsigned int total = mpBuffer->getSize();
  unsigned int added = text.size();
  if (added == 0) return;
  unsigned int at = pos < total ? pos : total;
  const char* own = mpBuffer->getText();
  const char* other = text.c_str();
  // own and other may be the same text when a string is inserted into itself; both stay readable
  // until rebuild has filled the new one.
  rebuild(total + added, [&](char* out) {
    std::memcpy(out, own, at);
    std::memcpy(out + at, other, added);
    std::memcpy(out + at + added, own + at, total - at);
  });
}

void AutoString::remove(unsigned int pos, unsigned int count) {
  unsigned int total = size();
  if (!mpBuffer || pos >= total || count == 0) return;
  // Never more than what lies behind pos: the characters before it always stay.
  unsigned int removed = count < total - pos ? count : total - pos;
  // Removing everything leaves the string without a buffer rather than with an empty text.
  if (removed == total) {
    releaseBuffer();
    return;
  }
  const char* text = mpBuffer->getText();
  // Joins the part before pos to the part behind the gap: "abcdef" with pos 1 and count 2 keeps
  // "a" and "def", 4 characters.
  rebuild(total - removed, [&](char* out) {
    std::memcpy(out, text, pos);
    std::memcpy(out + pos, text + pos + removed, total - pos - removed);
  });
}

// Puts n tabs in front of the whole text once, not in front of each line. A string without text
// becomes just the tabs.
void AutoString::indent(unsigned int n) {
  if (n == 0) return;
  unsigned int total = size();
  const char* text = c_str();
  rebuild(n + total, [&](char* out) {
    std::memset(out, '\t', n);
    if (total) std::memcpy(out + n, text, total);
  });
}

AutoString& AutoString::operator+=(const AutoString& text) {
  // With nothing to append to, the other string's buffer is shared instead of copied.
  if (!mpBuffer) return *this = text;
  if (text.size() == 0) return *this;
  unsigned int total = mpBuffer->getSize();
  unsigned int added = text.size();
  const char* own = mpBuffer->getText();
  const char* other = text.c_str();
  rebuild(total + added, [&](char* out) {
    std::memcpy(out, own, total);
    std::memcpy(out + total, other, added);
  });
  return *this;
}

AutoString& AutoString::operator+=(const char* text) {
  if (!mpBuffer) {
    // A null text leaves the string without a buffer.
    replace(text);
    return *this;
  }
  if (!text) return *this;
  unsigned int total = mpBuffer->getSize();
  unsigned int added = static_cast<unsigned int>(std::strlen(text));
  const char* own = mpBuffer->getText();
  rebuild(total + added, [&](char* out) {
    std::memcpy(out, own, total);
    std::memcpy(out + total, text, added);
  });
  return *this;
}

AutoString& AutoString::operator+=(char c) {
  if (!mpBuffer) return *this = c;
  unsigned int total = mpBuffer->getSize();
  const char* own = mpBuffer->getText();
  rebuild(total + 1, [&](char* out) {
    std::memcpy(out, own, total);
    out[total] = c;
  });
  return *this;
}

AutoString AutoString::operator+(const AutoString& text) const {
  // The copy starts out sharing this string's buffer; += then gives result another one, so this
  // string keeps its text.
  AutoString result(*this);
  result += text;
  return result;
}

AutoString AutoString::operator+(const char* text) const {
  AutoString result(*this);
  result += text;
  return result;
}

AutoString AutoString::operator+(char c) const {
  AutoString result(*this);
  result += c;
  return result;
}

void AutoString::setAllocator(AllocatorBase* allocator) {
  // Replacing an allocator directly is refused, since blocks already handed out would then be
  // freed into the wrong heap.
  DEV_CHECK(mpAllocator == nullptr, "Allocator already set.");
  mpAllocator = allocator;
}

void AutoString::deleteAllocator() {
  AllocatorBase* allocator = mpAllocator;
  // Cleared before the delete, so that from here on freeBlock hands nothing to an allocator under
  // destruction.
  mpAllocator = nullptr;
  delete allocator;
}

// Called from the destructor of every AllocatorBase, hence the comparison: the end of an unrelated
// allocator leaves the strings' one in place. After a match, strings that are still alive can be
// destroyed without touching the lost heap.
void AutoString::forgetAllocator(AllocatorBase* allocator) {
  if (mpAllocator == allocator) mpAllocator = nullptr;
}

void* AutoString::operator new(std::size_t size) { return allocateBlock(size); }

void* AutoString::operator new[](std::size_t size) { return allocateBlock(size); }

void AutoString::operator delete(void* pointer) { freeBlock(pointer); }

void AutoString::operator delete[](void* pointer) { freeBlock(pointer); }
