// The animation sequence reader (AnimResource::load, the .asq.xml form) on arbitrary text.
// Without a resource system its texture reads as none. Malformed markup is refused by the
// load's result; anything else is played and written again: from the second writing on neither
// the text nor the records built from it may change.
#include <cstdint>

#include "animation/animsequencer.h"
#include "fuzz/sequencefuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzing::checkXmlRoundTrip<AnimResource>(data, size, true);
}
