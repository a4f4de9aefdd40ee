// The animation sequence reader (AnimResource::load, the .asq.xml form) on arbitrary text.
// Without a resource system its texture reads as none. Malformed markup is refused by the
// load's result; anything else is played and written again: from the second writing on neither
// the text nor the records built from it may change.
#include <cstdint>
#include <string>

#include "animation/animsequencer.h"
#include "fuzz/fuzzsupport.h"
#include "fuzz/sequencefuzz.h"

namespace {

std::string writeXml(AnimResource* sequence) {
  std::string text;
  fuzzing::TextMemoryStream stream(&text);
  if (!sequence->save(stream)) fuzzing::fail("Saving into memory failed.");
  return text;
}

std::string writeNative(AnimResource* sequence) {
  fuzzing::BinarySink sink;
  sequence->convert(sink);
  return sink.mBytes;
}

AnimResource* readXml(const std::string& text) {
  AnimResource* sequence = new AnimResource;
  fuzzing::TextMemoryStream stream(reinterpret_cast<const u8*>(text.data()), text.size());
  if (!sequence->load(stream)) fuzzing::fail("A written animation sequence was refused.");
  return sequence;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AnimResource* sequence = new AnimResource;
  {
    fuzzing::TextMemoryStream stream(data, size);
    if (!sequence->load(stream)) {
      sequence->release();
      return 0;
    }
  }
  fuzzing::play(sequence);
  const std::string first = writeXml(sequence);
  sequence->release();

  AnimResource* second = readXml(first);
  const std::string text = writeXml(second);
  const std::string records = writeNative(second);
  second->release();
  AnimResource* third = readXml(text);
  if (writeXml(third) != text) {
    fuzzing::fail(("Writing what was read changed the text:\n" + text).c_str());
  }
  if (writeNative(third) != records) fuzzing::fail("The records differ from the tree's.");
  third->release();
  return 0;
}
