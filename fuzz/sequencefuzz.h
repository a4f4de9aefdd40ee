// What the two sequence file targets share: the tests' track class (tests/support/puppet.h, so
// the corpus files of the tests play here too), a byte sink for the native form, and a run of a
// player over what was read, whose reads of the records the sanitizers watch.
#pragma once

#include <string>

#include "object/control.h"
#include "object/objectbase.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "object/stream.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencerresource.h"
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

}  // namespace fuzzing
