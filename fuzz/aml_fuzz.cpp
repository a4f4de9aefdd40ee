// The animation list reader on arbitrary bytes. Without a resource system no sequence can be
// made, so every record is read and skipped: the reader must stay in the bytes and end, and
// leave every slot empty.
#include <cstdint>

#include "animation/animationlist.h"
#include "fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AnimationList* list = new AnimationList;
  fuzzing::BinaryMemoryStream stream(data, size);
  if (!list->load(stream)) fuzzing::fail("A list load answered false.");
  for (unsigned int i = 0; i < AnimationList::kSlotNum; ++i) {
    if (list->getAnimation(i) != nullptr) fuzzing::fail("A slot was filled with no resources.");
  }
  list->release();
  return 0;
}
