// Reader of the native binary files through a stream's binary accessor, in blocks of its
// buffer size, in the host's byte order. Reads past the end hand out what is left and leave
// the reader at its end, which is how loaders notice a truncated or missing file.
#pragma once

#include <type_traits>

#include "foundation/types.h"

class Stream;
class BinaryStreamAccessor;

class DataReader {
 public:
  // A stream without a binary accessor is fatal. The buffer comes from work memory and is
  // filled once here.
  DataReader(Stream* stream, unsigned int bufferSize);
  ~DataReader();
  DataReader(DataReader const&) = delete;
  DataReader& operator=(DataReader const&) = delete;

  // Copies up to n bytes; fewer only at the end of the data.
  unsigned int read(void* destination, unsigned int n);
  // A value of sizeof(T) bytes; bytes missing at the end of the data read as 0.
  template <typename T>
  T read() {
    static_assert(std::is_trivially_copyable<T>::value && !std::is_pointer<T>::value,
                  "plain values only");
    T value;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&value);
    for (unsigned int i = 0; i < sizeof(T); ++i) bytes[i] = 0;
    read(&value, sizeof(T));
    return value;
  }
  // Copies the string up to and including its zero byte, at most size - 1 bytes, and always
  // terminates what it copied (nothing is stored when size is 0). A longer string is cut
  // and the rest of it skipped up to its zero byte, so the next read starts behind it.
  // Returns the number of bytes copied from the data (the zero byte included when copied).
  unsigned int readString(char* buffer, unsigned int size);
  // Skips bytes up to the next multiple of a (not 0) of the consumed count.
  void align(unsigned int a);

  // No byte is left to hand out.
  bool eof() const { return mCursor == mValid; }
  // Bytes handed out (or skipped) so far.
  unsigned int getConsumedCount() const { return mConsumed; }

 private:
  void fill();
  // The next byte, or -1 at the end of the data.
  int takeByte();

  BinaryStreamAccessor* mpAccessor;
  u8* mpBuffer;
  u32 mSize;
  u32 mCursor;
  u32 mConsumed;
  u32 mValid;
  bool mEnd;  // the stream has delivered its last bytes
};
