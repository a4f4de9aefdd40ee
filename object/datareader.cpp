/*
 * Hands out a stream's bytes from a block buffer that is refilled the moment it runs empty. Both
 * read and takeByte keep to this, so cursor and valid count are equal only when no data is left,
 * and eof needs no extra read.
 */
#include "object/datareader.h"

#include <cstring>

#include "foundation/debug.h"
#include "object/stream.h"
#include "object/workmemory.h"

DataReader::DataReader(Stream* stream, unsigned int bufferSize)
    : mpAccessor(stream != nullptr ? stream->getBinaryAccessor() : nullptr),
      mpBuffer(nullptr),
      mSize(bufferSize),
      mCursor(0),
      mConsumed(0),
      mValid(0),
      mEnd(false) {
  DEV_CHECK(mpAccessor != nullptr, "Stream don't have binary accessor.");
  mpBuffer = static_cast<u8*>(WorkMemory::allocate(bufferSize));
  fill();
}

DataReader::~DataReader() { WorkMemory::deallocate(mpBuffer); }

// A short block marks the end, and later calls no longer ask the accessor. A buffer size of 0 ends
// the data at once.
void DataReader::fill() {
  if (mEnd) {
    mValid = 0;
  } else {
    mValid = mSize == 0 ? 0 : mpAccessor->read(mpBuffer, mSize);
    if (mValid > mSize) mValid = mSize;
    if (mValid < mSize || mSize == 0) mEnd = true;
  }
  mCursor = 0;
}

unsigned int DataReader::read(void* destination, unsigned int n) {
  u8* out = static_cast<u8*>(destination);
  unsigned int copied = 0;
  while (mValid > 0 && n > 0) {
    unsigned int left = mValid - mCursor;
    // Equality also refills. With a 4-byte buffer and 6 bytes of data, read(5) copies 4, loads the
    // last 2 and copies 1 of them.
    if (n >= left) {
      std::memcpy(out + copied, mpBuffer + mCursor, left);
      copied += left;
      n -= left;
      fill();
    } else {
      std::memcpy(out + copied, mpBuffer + mCursor, n);
      copied += n;
      mCursor += n;
      n = 0;
    }
  }
  mConsumed += copied;
  return copied;
}

int DataReader::takeByte() {
  if (mCursor == mValid) return -1;
  u8 byte = mpBuffer[mCursor++];
  ++mConsumed;
  // The buffer is refilled as soon as it runs empty, so eof() is known right away.
  if (mCursor == mValid) fill();
  // The byte is unsigned, so 0xFF comes back as 255 and is not mistaken for the -1 of the end.
  return byte;
}

unsigned int DataReader::readString(char* buffer, unsigned int size) {
  unsigned int copied = 0;
  for (;;) {
    int byte = takeByte();
    if (byte < 0) break;
    // One place is held back for the terminator. With size 4, "abcdef" stores "abc" and returns 3.
    if (copied + 1 < size) {
      buffer[copied++] = static_cast<char>(byte);
    }
    // Past the room in the buffer the rest of the string is skipped.
    if (byte == 0) break;
  }
  if (size > 0) buffer[copied < size ? copied : size - 1] = '\0';
  return copied;
}

void DataReader::align(unsigned int a) {
  DEV_CHECK(a != 0, "Invalid alignment.");
  // Counts from where this reader began, not from the stream's position: after 5 bytes, align(4)
  // skips 3.
  while (mConsumed % a != 0) {
    if (takeByte() < 0) return;
  }
}
