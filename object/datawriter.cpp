/*
 * Passes data straight to the stream while counting the bytes accepted, and keeps a list of tags
 * whose final values may be known only later. writeTag reserves a 4-byte slot, setTag gives it a
 * position, and the destructor seeks back to fill the slots, so the stream must outlive the
 * writer.
 */
#include "object/datawriter.h"

#include <cstring>

#include "foundation/debug.h"
#include "object/stream.h"
#include "object/workmemory.h"

DataWriter::DataWriter(Stream* stream, unsigned int tagCapacity)
    : mpStream(stream),
      mpAccessor(stream != nullptr ? stream->getBinaryAccessor() : nullptr),
      mpTags(nullptr),
      mpTagsEnd(nullptr),
      mCapacity(tagCapacity),
      mWritten(0),
      mStart(0) {
  DEV_CHECK(mpAccessor != nullptr, "Stream don't have binary accessor.");
  // Taken before the first byte is written, because tag offsets are relative to it: a start of 100
  // and an offset of 8 put the slot at 108.
  mStart = stream->getPosition();
  mpTags = static_cast<sTag*>(
      WorkMemory::allocate(tagCapacity * static_cast<unsigned int>(sizeof(sTag))));
  mpTagsEnd = mpTags;
}

DataWriter::~DataWriter() {
  for (sTag* tag = mpTags; tag != mpTagsEnd; ++tag) {
    // Placeholders are counted from where this writer began, which need not be the start of
    // the file.
    mpStream->seek(static_cast<int>(mStart + tag->offset), 0);
    // Goes to the accessor directly, since patching a slot must not raise the written count.
    if (mpAccessor->write(&tag->value, sizeof(tag->value)) < sizeof(tag->value))
      mpStream->discard();
  }
  WorkMemory::deallocate(mpTags);
}

unsigned int DataWriter::write(void const* data, unsigned int n) {
  unsigned int written = mpAccessor->write(data, n);
  mWritten += written;
  // An incomplete file must not replace the one it is meant to replace.
  if (written < n) mpStream->discard();
  return written;
}

unsigned int DataWriter::writeString(char const* text) {
  if (text == nullptr) text = "";
  return write(text, static_cast<unsigned int>(std::strlen(text)) + 1);
}

void DataWriter::writeTag(unsigned int id) {
  DEV_CHECK(static_cast<u32>(mpTagsEnd - mpTags) < mCapacity, "Tag list overflow.");
  u32 value = ~0u;
  // The search runs backwards so the latest tag of the id supplies the value. If setTag gave it
  // 40, a slot written afterwards also starts with 40.
  for (sTag* tag = mpTagsEnd; tag != mpTags;) {
    --tag;
    if (tag->id == id) {
      value = tag->value;
      break;
    }
  }
  mpTagsEnd->id = id;
  // Must be recorded before the zero below is written, as that moves the count past the slot.
  mpTagsEnd->offset = mWritten;
  mpTagsEnd->value = value;
  ++mpTagsEnd;
  write<u32>(0);
}

void DataWriter::setTag(unsigned int id) {
  for (sTag* tag = mpTags; tag != mpTagsEnd; ++tag) {
    // No break here, because several slots may share an id. Without a recorded tag of that id the
    // call has no effect.
    if (tag->id == id) tag->value = mWritten;
  }
}

void DataWriter::align(unsigned int a) {
  DEV_CHECK(a != 0, "Invalid alignment.");
  static const u8 kFill[16] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC,
                               0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
  // The padding is counted up front: a stream that takes no more bytes ends the loop.
  unsigned int padding = (a - mWritten % a) % a;
  while (padding > 0) {
    unsigned int step =
        padding < sizeof(kFill) ? padding : static_cast<unsigned int>(sizeof(kFill));
    unsigned int written = write(kFill, step);
    if (written < step) return;
    padding -= step;
  }
}
