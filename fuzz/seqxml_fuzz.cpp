// The XML sequence reader on arbitrary text. Malformed markup is refused by the load's result;
// anything else it reads is cleaned, played, and written again: from the second writing on
// neither the text nor the records built from it may change.
#include <cstdint>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "fuzz/sequencefuzz.h"
#include "sequencer/sequencerresourceintermediate.h"

namespace {

std::string writeXml(SequencerResourceIntermediate* sequence) {
  std::string text;
  fuzzing::TextMemoryStream stream(&text);
  if (!sequence->save(stream)) fuzzing::fail("Saving into memory failed.");
  return text;
}

std::string writeNative(SequencerResourceIntermediate* sequence) {
  fuzzing::BinarySink sink;
  sequence->convert(sink);
  return sink.mBytes;
}

SequencerResourceIntermediate* readXml(const std::string& text) {
  SequencerResourceIntermediate* sequence = new SequencerResourceIntermediate;
  fuzzing::TextMemoryStream stream(reinterpret_cast<const u8*>(text.data()), text.size());
  sequence->load(stream);
  return sequence;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SequencerResourceIntermediate* sequence = new SequencerResourceIntermediate;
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

  // The first text may still differ from the input (what the reader cleaned up); from the
  // second reading on, text and records stay as they are.
  SequencerResourceIntermediate* second = readXml(first);
  const std::string text = writeXml(second);
  const std::string records = writeNative(second);
  second->release();
  SequencerResourceIntermediate* third = readXml(text);
  if (writeXml(third) != text) {
    fuzzing::fail(("Writing what was read changed the text:\n" + text).c_str());
  }
  if (writeNative(third) != records) fuzzing::fail("The records differ from the tree's.");
  third->release();
  return 0;
}
