// The XML sequence reader on arbitrary text. Malformed markup is refused by the load's result;
// anything else it reads is cleaned, played, and written again: from the second writing on
// neither the text nor the records built from it may change.
#include <cstdint>

#include "fuzz/sequencefuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzing::checkXmlRoundTrip<SequencerResourceIntermediate>(data, size, false);
}
