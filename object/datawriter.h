// Writer of the native binary files (textures, animation lists) through a stream's binary
// accessor, in the host's byte order. Tags are 32-bit placeholders filled with positions when
// the writer is destroyed, so a header can hold offsets of blocks written later. After the
// writer is gone, the caller's close() of the stream says whether the file was saved whole.
#pragma once

#include <type_traits>

#include "foundation/types.h"

class Stream;
class BinaryStreamAccessor;

class DataWriter {
 public:
  // A stream without a binary accessor is fatal. The tag records come from work memory.
  DataWriter(Stream* stream, unsigned int tagCapacity);
  // Writes each tag's value into its placeholder, in the order recorded, then frees the
  // records. The stream is left behind the last placeholder written.
  ~DataWriter();
  DataWriter(DataWriter const&) = delete;
  DataWriter& operator=(DataWriter const&) = delete;

  // Returns the number of bytes actually written; they are added to the written count. A
  // short write gives the file up (Stream::discard), so it cannot replace the previous one.
  unsigned int write(void const* data, unsigned int n);
  template <typename T>
  unsigned int write(T value) {
    static_assert(std::is_trivially_copyable<T>::value && !std::is_pointer<T>::value,
                  "plain values only");
    return write(&value, sizeof(T));
  }
  // The text and its terminating zero byte.
  unsigned int writeString(char const* text);

  // A u32 placeholder at the current written count. Its value starts as the last value of an
  // earlier tag of the same id, else all bits set.
  void writeTag(unsigned int id);
  // Every tag of that id takes the current written count.
  void setTag(unsigned int id);
  // Bytes 0xCC up to the next multiple of a (not 0).
  void align(unsigned int a);

  // Bytes written through this writer; tag values and offsets count from the writer's start.
  unsigned int getWrittenCount() const { return mWritten; }

 private:
  struct sTag {
    u32 id;
    u32 offset;
    u32 value;
  };

  Stream* mpStream;
  BinaryStreamAccessor* mpAccessor;
  sTag* mpTags;
  sTag* mpTagsEnd;
  u32 mCapacity;
  u32 mWritten;
  u32 mStart;  // position of the stream when the writer began
};
