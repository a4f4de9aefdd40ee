/*
 * Serves bytes in memory through the stream interface, so that code written for files runs without
 * one. The text stream has two modes fixed by its constructor: with mpData set it reads, with
 * mpOutput set it appends to the caller's string, and calls of the other mode transfer nothing.
 * Both readers advance mPosition, which a seek may leave past the end, so reads compare it with
 * mSize first. In the text stream, mState 1 marks the end and stops later reads.
 */
#include "tests/support/memorystreams.h"

#include <cstring>

namespace testing_streams {
namespace {

// A seek of a stream over memory, as a file's: from the start (0), the position (1) or the end
// (2); a target before the start fails and leaves the position, one past the end is kept.
int seekWithin(std::size_t* position, std::size_t size, int offset, unsigned int origin) {
  if (origin > 2) return 0;
  const long long base = origin == 0   ? 0
                         : origin == 1 ? static_cast<long long>(*position)
                                       : static_cast<long long>(size);
  // Signed 64-bit arithmetic lets a target before the start show as negative instead of wrapping:
  // position 4 with offset -6 from origin 1 gives -2.
  const long long target = base + offset;
  if (target < 0) return -1;
  *position = static_cast<std::size_t>(target);
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TextMemoryStream

TextMemoryStream::TextMemoryStream(const u8* data, std::size_t size)
    : Stream("memory"), mpData(data), mSize(size), mPosition(0), mpOutput(nullptr) {
  mType = eTypeText;
}

TextMemoryStream::TextMemoryStream(std::string* output)
    : Stream("memory"), mpData(nullptr), mSize(0), mPosition(0), mpOutput(output) {
  mType = eTypeText;
}

int TextMemoryStream::seek(int offset, unsigned int origin) {
  // Output is only ever appended, so a seek while writing reports success and moves nothing.
  if (mpOutput != nullptr) return 0;
  return seekWithin(&mPosition, mSize, offset, origin);
}

unsigned int TextMemoryStream::getLength() const {
  return static_cast<unsigned int>(mpOutput != nullptr ? mpOutput->size() : mSize);
}

unsigned int TextMemoryStream::read(char* buffer, unsigned int n) {
  if (mState == 1 || mpData == nullptr) return 0;
  unsigned int count = 0;
  if (n > 0) {
    while (count < n && mPosition < mSize) buffer[count++] = static_cast<char>(mpData[mPosition++]);
  } else {
    // One line, as the C library's line read of 1023 bytes gives it.
    while (count < 1022 && mPosition < mSize) {
      char c = static_cast<char>(mpData[mPosition++]);
      buffer[count++] = c;
      if (c == '\n') break;
    }
    // A line read needs room for 1023 bytes: up to 1022 characters, the newline included, and this
    // NUL. A block read (n > 0) adds no NUL.
    buffer[count] = '\0';
  }
  // A short read does not mark the end: with 5 bytes left, asking for 8 gives 5, and only the next
  // read gives 0 and sets the state.
  if (count == 0) mState = 1;
  return count;
}

unsigned int TextMemoryStream::write(char const* text, unsigned int n) {
  if (mpOutput == nullptr || text == nullptr) return 0;
  if (n == 0) n = static_cast<unsigned int>(std::strlen(text));
  mpOutput->append(text, n);
  return n;
}

int TextMemoryStream::getChar() {
  if (mState == 1 || mpData == nullptr) return -1;
  if (mPosition >= mSize) {
    mState = 1;
    return -1;
  }
  // A signed byte, as the file stream gives it: 255 ends the text too.
  int value = static_cast<int>(static_cast<s8>(mpData[mPosition++]));
  if (value == -1) mState = 1;
  return value;
}

void TextMemoryStream::putChar(char c) {
  if (mpOutput != nullptr) mpOutput->push_back(c);
}

void TextMemoryStream::putCR() { putChar('\n'); }

void TextMemoryStream::putTab(unsigned int n) {
  if (mpOutput != nullptr) mpOutput->append(n, '\t');
}

void TextMemoryStream::backforward() {
  if (mpData != nullptr && mPosition > 0) --mPosition;
}

// ---------------------------------------------------------------------------------------------
// BinaryMemoryStream

BinaryMemoryStream::BinaryMemoryStream(const u8* data, std::size_t size)
    : Stream("memory"), mpData(data), mSize(size), mPosition(0) {
  mType = eTypeBinary;
}

int BinaryMemoryStream::seek(int offset, unsigned int origin) {
  return seekWithin(&mPosition, mSize, offset, origin);
}

unsigned int BinaryMemoryStream::read(void* buffer, unsigned int n) {
  // Must come before the subtraction below, which would wrap to a huge count for a position past
  // the end.
  if (mPosition >= mSize) return 0;
  std::size_t count = mSize - mPosition < n ? mSize - mPosition : n;
  std::memcpy(buffer, mpData + mPosition, count);
  mPosition += count;
  return static_cast<unsigned int>(count);
}

}  // namespace testing_streams
