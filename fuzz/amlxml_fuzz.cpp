// The animation list's XML form (AnimationListIntermediate::load, the .aml.xml file) on
// arbitrary text. Without a resource system no slot can be filled: the reader must stay in the
// text and end, leave every slot empty, and what it read must write the same text from the
// second writing on.
#include <cstdint>
#include <string>

#include "animation/animationlist.h"
#include "fuzz/fuzzsupport.h"

namespace {

AnimationListIntermediate* readXml(const uint8_t* data, size_t size, bool* loaded) {
  AnimationListIntermediate* list = new AnimationListIntermediate;
  fuzzing::TextMemoryStream stream(data, size);
  *loaded = list->load(stream);
  for (unsigned int i = 0; i < AnimationList::kSlotNum; ++i) {
    if (list->getAnimation(i) != nullptr) fuzzing::fail("A slot was filled with no resources.");
  }
  return list;
}

AnimationListIntermediate* readWritten(const std::string& text) {
  bool loaded = false;
  AnimationListIntermediate* list =
      readXml(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &loaded);
  if (!loaded) fuzzing::fail("A written list was refused.");
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bool loaded = false;
  AnimationListIntermediate* list = readXml(data, size, &loaded);
  if (!loaded) {
    list->release();
    return 0;
  }
  const std::string first = fuzzing::writeXml(list);
  list->release();
  AnimationListIntermediate* second = readWritten(first);
  const std::string text = fuzzing::writeXml(second);
  second->release();
  AnimationListIntermediate* third = readWritten(text);
  if (fuzzing::writeXml(third) != text) {
    fuzzing::fail(("Writing what was read changed the text:\n" + text).c_str());
  }
  third->release();
  return 0;
}
