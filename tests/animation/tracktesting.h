// Helpers of the animation tests that need many tracks of one class.
#pragma once

#include <string>

#include "foundation/autostring.h"
#include "object/objectbase.h"
#include "sequencer/sequencerresourceintermediate.h"

namespace testing_tracks {

// Adds n tracks of the class, named prefix0 to prefix<n-1>.
inline void addTracks(SequencerResourceIntermediate* sequence, const TypeInfo* type,
                      const char* prefix, int n) {
  for (int i = 0; i < n; ++i) {
    sequence->addTrack(type, AutoString((prefix + std::to_string(i)).c_str()));
  }
}

}  // namespace testing_tracks
