// The runtime's text type: a handle on a shared, immutable, reference-counted buffer. Copies
// share the buffer (one atomic increment); every edit builds a new buffer and leaves the old
// one to its other holders. All buffers come from the class allocator (the application's
// "String" allocator), which must be set before the first string is made.
#pragma once

#include <cstddef>

#include "foundation/referenceobject.h"
#include "foundation/types.h"

class AllocatorBase;

class AutoString {
 public:
  // One shared text. Its memory and the object itself come from the class allocator; the
  // text never changes after construction.
  class Buffer : public ReferenceObject {
   public:
    explicit Buffer(const char* text);
    ~Buffer() override;

    const char* getText() const { return mpText; }
    unsigned int getSize() const { return mSize; }

    static void* operator new(std::size_t size);
    static void operator delete(void* pointer);

   private:
    char* mpText;
    unsigned int mSize;
  };

  // What searches give when they find nothing.
  static const unsigned int NotFound = 0xFFFFFFFFu;
  // The null string: no text at all, the value returned where no string results.
  static const AutoString Null;

  constexpr AutoString() : mpBuffer(nullptr) {}
  AutoString(const AutoString& other);
  AutoString(const char* text);  // null gives the null string
  AutoString(char c);            // NUL gives the empty text
  ~AutoString();

  AutoString& operator=(const AutoString& other);
  AutoString& operator=(const char* text);
  AutoString& operator=(char c);

  // The text, or null for the null string.
  const char* c_str() const { return mpBuffer ? mpBuffer->getText() : nullptr; }
  unsigned int size() const { return mpBuffer ? mpBuffer->getSize() : 0; }
  // True only for the null string; a string holding the empty text is not empty.
  bool empty() const { return mpBuffer == nullptr; }
  explicit operator bool() const { return mpBuffer != nullptr; }
  // Utils::hash of the text; the null string gives 0xFFFFFFFF.
  u32 hash() const;

  // Both null, or the same bytes up to their NUL.
  static bool isEqual(const char* a, const char* b);
  // The null string equals no string holding text, not even the empty one.
  bool operator==(const AutoString& other) const;
  bool operator!=(const AutoString& other) const { return !(*this == other); }
  // The null string equals the C string "" here.
  bool operator==(const char* text) const;
  bool operator!=(const char* text) const { return !(*this == text); }

  // Unchecked; only on a string that holds a buffer.
  const char& operator[](unsigned int index) const { return mpBuffer->getText()[index]; }
  // Takes a private copy of the text on every call, so the caller may change the character;
  // the other holders keep the old text. The null string is fatal ("Buffer is NULL.").
  char& operator[](unsigned int index);

  // Byte positions; NotFound when nothing is found, also on the null string.
  unsigned int findFirst(char c, unsigned int from = 0) const;
  unsigned int findFirst(const AutoString& pattern, unsigned int from = 0) const;
  // The last position at or after from.
  unsigned int findLast(char c, unsigned int from = 0) const;
  // The last of the occurrences found forward from from without overlapping.
  unsigned int findLast(const AutoString& pattern, unsigned int from = 0) const;

  // At most 1023 characters are kept.
  [[gnu::format(printf, 2, 3)]] void format(const char* format, ...);
  // length characters from pos (0xFFFFFFFF, or past the end, takes the rest); the null
  // string, or pos at or past the end, gives the null string.
  AutoString substr(unsigned int pos, unsigned int length) const;
  // Before pos; at or past the end appends.
  void insert(unsigned int pos, char c);
  void insert(unsigned int pos, const AutoString& text);
  // Up to count characters from pos; removing every character gives the null string.
  void remove(unsigned int pos, unsigned int count);
  // n tabs before the text.
  void indent(unsigned int n);

  AutoString& operator+=(const AutoString& text);
  AutoString& operator+=(const char* text);
  AutoString& operator+=(char c);
  AutoString operator+(const AutoString& text) const;
  AutoString operator+(const char* text) const;
  AutoString operator+(char c) const;

  // The class allocator is set once ("Allocator already set." on a second call).
  static void setAllocator(AllocatorBase* allocator);
  static AllocatorBase* getAllocator() { return mpAllocator; }
  // Deletes the allocator that is set, if any, and clears it.
  static void deleteAllocator();
  // Called by every allocator's destructor: strings stop using an allocator that is gone.
  static void forgetAllocator(AllocatorBase* allocator);

  // AutoString objects made with new come from the class allocator too.
  static void* operator new(std::size_t size);
  static void* operator new[](std::size_t size);
  static void* operator new(std::size_t, void* place) { return place; }
  static void operator delete(void* pointer);
  static void operator delete[](void* pointer);
  static void operator delete(void*, void*) {}

 private:
  // Takes the buffer made from the text and releases the old one.
  void replace(const char* text);
  // Takes a new buffer from a text of length characters assembled by the filler.
  template <typename Fill>
  void rebuild(unsigned int length, Fill fill);
  void releaseBuffer();

  Buffer* mpBuffer;

  static AllocatorBase* mpAllocator;
};
