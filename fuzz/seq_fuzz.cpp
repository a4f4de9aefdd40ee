// The native sequence reader on arbitrary bytes. A file it refuses leaves an empty resource; a
// file it accepts is played, and its native form written again must read back and write the
// same bytes.
#include <cstdint>

#include "fuzz/sequencefuzz.h"
#include "sequencer/sequencerresource.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SequencerResource* sequence = new SequencerResource;
  fuzzing::BinaryMemoryStream stream(data, size);
  if (!sequence->load(stream)) {
    if (sequence->getTrackNum() != 0 || sequence->getMarkerNum() != 0 ||
        sequence->getTrackArray() != nullptr || sequence->getTypeDependentData() != nullptr)
      fuzzing::fail("A refused file left records behind.");
    sequence->release();
    return 0;
  }
  fuzzing::play(sequence);
  fuzzing::BinarySink first;
  if (!sequence->save(first)) fuzzing::fail("Saving into memory failed.");
  sequence->release();

  SequencerResource* again = new SequencerResource;
  fuzzing::BinaryMemoryStream written(reinterpret_cast<const u8*>(first.mBytes.data()),
                                      first.mBytes.size());
  if (!again->load(written)) fuzzing::fail("A written native file was refused.");
  fuzzing::BinarySink second;
  again->save(second);
  if (second.mBytes != first.mBytes) fuzzing::fail("Writing what was read changed the bytes.");
  again->release();
  return 0;
}
