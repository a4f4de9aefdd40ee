// What the sequence file targets share: the tests' track class (tests/support/puppet.h, so the
// corpus files of the tests play here too), a byte sink for the native form, a run of a player
// over what was read, whose reads of the records the sanitizers watch, and the round trip of
// the XML forms.
#pragma once

#include <string>

#include "fuzz/fuzzsupport.h"
#include "object/control.h"
#include "object/objectbase.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "object/stream.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencerresource.h"
#include "sequencer/sequencerresourceintermediate.h"
#include "tests/support/puppet.h"

namespace fuzzing {

// A binary stream that collects what is written.
class BinarySink : public Stream, public BinaryStreamAccessor {
 public:
  BinarySink() : Stream("sink") {}
  int seek(int, unsigned int) override { return 0; }
  unsigned int getLength() const override { return static_cast<unsigned int>(mBytes.size()); }
  TextStreamAccessor* getTextAccessor() override { return nullptr; }
  BinaryStreamAccessor* getBinaryAccessor() override { return this; }
  unsigned int getPosition() const override { return getLength(); }
  bool close() override { return true; }
  void discard() override {}
  unsigned int read(void*, unsigned int) override { return 0; }
  unsigned int write(void const* data, unsigned int n) override {
    mBytes.append(static_cast<const char*>(data), n);
    return n;
  }
  std::string mBytes;
};

// Binds a player, plays through the whole range with steps of several sizes and seeks.
inline void play(SequencerResource* sequence) {
  Sequencer player(nullptr);
  player.setResource(sequence);
  player.play();
  const float steps[] = {0.25f, 1.0f, 7.5f, 0.0f, 33.0f};
  // The triggers' log is emptied after every call, so what one input records stays within
  // what the player does in one update.
  for (int i = 0; i < 64 && player.isPlaying(); ++i) {
    player.update(sFixed(steps[i % 5]));
    Puppet::log().clear();
  }
  player.seek(0);
  player.seek(sequence->getEndFrame());
  player.setResource(nullptr);
  Puppet::log().clear();
}

inline std::string writeNative(SequencerResourceIntermediate* sequence) {
  BinarySink sink;
  sequence->convert(sink);
  return sink.mBytes;
}

// Reads an XML sequence of the given class from the input; malformed markup is refused by the
// load's result. What was read is played and written again: the first text may still differ
// from the input (what the reader cleaned up), from the second reading on neither the text nor
// the records built from it may change. With writtenMustLoad a refusal of a written text is a
// fault too.
template <typename Sequence>
int checkXmlRoundTrip(const u8* data, std::size_t size, bool writtenMustLoad) {
  auto readXml = [writtenMustLoad](const std::string& text) {
    Sequence* sequence = new Sequence;
    TextMemoryStream stream(reinterpret_cast<const u8*>(text.data()), text.size());
    if (!sequence->load(stream) && writtenMustLoad) fail("A written sequence was refused.");
    return sequence;
  };
  Sequence* sequence = new Sequence;
  {
    TextMemoryStream stream(data, size);
    if (!sequence->load(stream)) {
      sequence->release();
      return 0;
    }
  }
  play(sequence);
  const std::string first = writeXml(sequence);
  sequence->release();

  Sequence* second = readXml(first);
  const std::string text = writeXml(second);
  const std::string records = writeNative(second);
  second->release();
  Sequence* third = readXml(text);
  if (writeXml(third) != text) fail(("Writing what was read changed the text:\n" + text).c_str());
  if (writeNative(third) != records) fail("The records differ from the tree's.");
  third->release();
  return 0;
}

}  // namespace fuzzing
