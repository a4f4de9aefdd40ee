// Helpers of the unit tests: a unit that records when and where it was updated and drawn, and
// counts its deletions.
#pragma once

#include <atomic>
#include <set>

#include "animation/unitbase.h"
#include "engine/drawcontext.h"

namespace testing_units {

// Sequence numbers shared by every recording unit of a test.
inline std::atomic<unsigned int> gUpdateClock{0};
inline std::atomic<unsigned int> gDeleted{0};

class RecordingUnit : public UnitBase {
  QUORVEL_TYPEINFO_NAMED(RecordingUnit, "RecordingUnit", "UnitBase", TypeInfo::eAttributeNone)

 public:
  RecordingUnit() {}
  ~RecordingUnit() override { gDeleted.fetch_add(1); }

  void update(float delta) override {
    mUpdated.fetch_add(1);
    mUpdateTick = gUpdateClock.fetch_add(1);
    mDelta = delta;
  }
  void draw(DrawContext* context) const override {
    mDrawn.fetch_add(1);
    mpDrawContext = context;
    mDrawView = context->getView();
    mDrawKey = context->getKey();
  }

  std::atomic<unsigned int> mUpdated{0};
  unsigned int mUpdateTick = 0;  // the clock at the last update
  float mDelta = 0.0f;
  mutable std::atomic<unsigned int> mDrawn{0};
  mutable DrawContext* mpDrawContext = nullptr;
  mutable unsigned int mDrawView = 0;
  mutable unsigned int mDrawKey = 0;
};

}  // namespace testing_units
