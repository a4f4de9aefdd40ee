/*
 * Plays a timeline resource: each track owns an object made from a class id, and each lane turns
 * its keys into property values or trigger calls on one control of that object. Binding builds
 * tracks and lanes from the resource's records, and a changed edit generation builds them anew. A
 * step cuts the play head's travel at markers, which may send it elsewhere, and applies the lanes
 * over each piece. Lanes point into the resource's keys, so the resource is held as long as the
 * tracks exist. Players nested in tracks are stepped after their lanes, under a per-thread stack
 * that ends recursion.
 */
#include "sequencer/sequencer.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "engine/application.h"
#include "engine/resourceproperty.h"
#include "engine/resourcesystem.h"
#include "foundation/autostring.h"
#include "foundation/utils.h"
#include "object/control.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "sequencer/sequencerkey.h"

namespace {

typedef SequencerResource SR;

// The resources that players of this thread are binding or stepping, outermost first. A
// sequence that reaches itself through nested players, or nests too deep, stops here instead
// of recursing without end. The marker passes left to the outermost player's call are shared by
// the players nested in it: whatever markers a sequence holds, one update passes at most
// kMaxMarkerPasses of them.
struct sNesting {
  const SequencerResource* resources[Sequencer::kMaxNesting];
  u32 depth;
  u32 markerPassesLeft;
};
thread_local sNesting tNesting = {{}, 0, 0};

// Pushes a resource on the thread's stack for the length of a call. The caller must test entered()
// and do no work when it is false. Scopes end in reverse order, as the destructor only takes off
// the top entry.
class NestingScope {
 public:
  explicit NestingScope(const SequencerResource* resource) : mEntered(false) {
    if (tNesting.depth >= Sequencer::kMaxNesting) return;
    for (u32 i = 0; i < tNesting.depth; ++i) {
      if (tNesting.resources[i] == resource) return;
    }
    // Only the outermost player refills the allowance; a nested one goes on with what is left.
    if (tNesting.depth == 0) tNesting.markerPassesLeft = Sequencer::kMaxMarkerPasses;
    tNesting.resources[tNesting.depth++] = resource;
    mEntered = true;
  }
  ~NestingScope() {
    if (mEntered) --tNesting.depth;
  }
  bool entered() const { return mEntered; }

 private:
  bool mEntered;
};

// Classes a track never makes: windows, systems and render objects have records of their own
// elsewhere and are not content a sequence creates. Looked up by name, as some live in layers
// above this one.
bool isRefusedTrackClass(const TypeInfo* type) {
  static const char* const kRefused[] = {"UIWindow", "System", "Texture", "UnitBase"};
  for (const char* name : kRefused) {
    // A name that is not registered is skipped and refuses nothing.
    const TypeInfo* refused = TypeInfo::find(name);
    if (refused != nullptr && type->isDerivedFrom(refused)) return true;
  }
  return false;
}

sFixed frameToFixed(u32 frame) { return sFixed(static_cast<int>(frame), 16); }

// The key must be the start of a record in this lane, or the division gives a wrong index.
u32 keyIndex(const Sequencer::sLaneData* lane, const u8* key) {
  return static_cast<u32>((key - lane->keys) / lane->keyStride);
}

// Replaces the next frame and the interpolation type but keeps the done bit, so a caller entering
// a new key must clear that bit itself.
void setState(Sequencer::sLaneData* lane, u32 nextFrame, u32 type) {
  lane->state = (lane->state & Sequencer::kStateDone) |
                (nextFrame & Sequencer::kStateNextFrameMask) |
                ((type & 0xFu) << Sequencer::kStateTypeShift);
}

// ---------------------------------------------------------------------------------------------
// The value family: how a value of each property type splits into parts, and how a part turns
// into a float and back.

template <typename V>
struct ValueParts {
  // The general case is a single number. The specialisations below cover types whose parts are
  // reached by index, and Num there must match the part count that the key records give.
  typedef V Part;
  static constexpr int Num = 1;
  static Part get(V const& value, int) { return value; }
  static void set(V& value, int, Part part) { value = part; }
};
#define QUORVEL_VALUE_PARTS_(V, P, N)                                \
  template <>                                                        \
  struct ValueParts<V> {                                             \
    typedef P Part;                                                  \
    static constexpr int Num = N;                                    \
    static Part get(V const& value, int j) { return value[j]; }      \
    static void set(V& value, int j, Part part) { value[j] = part; } \
  };
QUORVEL_VALUE_PARTS_(sSize, unsigned int, 2)
QUORVEL_VALUE_PARTS_(sPoint, int, 2)
QUORVEL_VALUE_PARTS_(sRect, int, 4)
QUORVEL_VALUE_PARTS_(sColor, unsigned char, 4)
QUORVEL_VALUE_PARTS_(sColorF, float, 4)
QUORVEL_VALUE_PARTS_(sTexcoord, unsigned short, 2)
QUORVEL_VALUE_PARTS_(sVector, sFixed, 2)
#undef QUORVEL_VALUE_PARTS_

template <typename P>
float partToFloat(P value) {
  return static_cast<float>(value);
}

// The signed difference a - b as a float, negative when the value decreases.
template <typename P>
float partDifference(P a, P b) {
  // Each branch avoids wrapping or losing the difference. For unsigned char, 10 - 200 gives -190
  // and not 66; doubles are subtracted before they are narrowed, which keeps a small difference
  // between large values.
  if constexpr (std::is_same<P, float>::value) {
    return a - b;
  } else if constexpr (std::is_same<P, double>::value) {
    return static_cast<float>(a - b);
  } else if constexpr (std::is_same<P, sFixed>::value) {
    // The raw values are subtracted in 64 bits, as the difference of two distant ones may not fit
    // in 32; 65536 raw units make 1.0.
    return static_cast<float>(static_cast<s64>(a.mValue) - b.mValue) / 65536.0f;
  } else if constexpr (sizeof(P) == 8) {
    // In 64-bit integers, without the overflow of a signed subtraction.
    return a >= b ? static_cast<float>(static_cast<u64>(a) - static_cast<u64>(b))
                  : -static_cast<float>(static_cast<u64>(b) - static_cast<u64>(a));
  } else if constexpr (std::is_unsigned<P>::value) {
    return static_cast<float>(a) - static_cast<float>(b);
  } else {
    return static_cast<float>(static_cast<s64>(a) - static_cast<s64>(b));
  }
}

// Integers saturate (NaN gives 0), so an overshoot never makes an undefined conversion.
template <typename P>
P partFromFloat(float value) {
  if constexpr (std::is_same<P, float>::value) {
    return value;
  } else if constexpr (std::is_same<P, double>::value) {
    return static_cast<double>(value);
  } else if constexpr (std::is_same<P, sFixed>::value) {
    return sFixed(value);
  } else {
    // For unsigned char, 300 gives 255, -5 gives 0 and 12.9 gives 12. The limits are compared as
    // doubles, which hold every 32-bit limit exactly. A 64-bit maximum rounds up to a power of two
    // there, and >= still catches it before the cast.
    const double v = value;
    if (v != v) return 0;
    if (v <= static_cast<double>(std::numeric_limits<P>::min()))
      return std::numeric_limits<P>::min();
    if (v >= static_cast<double>(std::numeric_limits<P>::max()))
      return std::numeric_limits<P>::max();
    return static_cast<P>(v);
  }
}

// A value of one or two bytes sits at offset 2 of the key, a larger one at offset 4. It is copied
// out bytewise, so the key needs no alignment for V.
template <typename V>
V readValue(const u8* key) {
  V value;
  std::memcpy(&value, key + (sizeof(V) <= 2 ? 2 : 4), sizeof(V));
  return value;
}

// Prepares the span from key to next, six floats for each part, so that a step only evaluates a
// polynomial. Linear spans use the first two floats, Hermite spans the last four; interpolate must
// read them the same way.
template <typename V>
void makeInterpolateParameter(Sequencer::sLaneData* lane, const u8* key, const u8* next,
                              u32 index) {
  typedef ValueParts<V> Parts;
  const V v0 = readValue<V>(key);
  const V v1 = readValue<V>(next);
  const u32 type = SR::getKeyInterpolateType(key);
  // Neighbours outside the span shape the Hermite slopes. At either end of the lane there is none,
  // and the slope there stays 0.
  const u8* before = index > 0 ? key - lane->keyStride : nullptr;
  const u8* after = index + 2 < lane->keyCount ? next + lane->keyStride : nullptr;
  for (int j = 0; j < Parts::Num; ++j) {
    f32* p = lane->parameters + 6 * j;
    const typename Parts::Part a = Parts::get(v0, j);
    const typename Parts::Part b = Parts::get(v1, j);
    const float d = partDifference(b, a);
    if (type == SR::eInterpolateLinear) {
      p[0] = partToFloat(a);
      p[1] = d;
      continue;
    }
    // Slope at the start, in value per whole span. After a linear key it continues that line,
    // after a Hermite key it is half the change from the key before to the key after, and after
    // another type it is 0. The lengths of the spans in frames are not weighed in.
    float m0 = 0.0f;
    if (before != nullptr) {
      const typename Parts::Part z = Parts::get(readValue<V>(before), j);
      const u32 beforeType = SR::getKeyInterpolateType(before);
      if (beforeType == SR::eInterpolateLinear) m0 = partDifference(a, z);
      if (beforeType == SR::eInterpolateHermite) m0 = 0.5f * partDifference(b, z);
    }
    // The same rule at the end of the span, chosen by the type of the next key, since that one
    // governs the span beyond.
    float m1 = 0.0f;
    if (after != nullptr) {
      const typename Parts::Part c = Parts::get(readValue<V>(after), j);
      const u32 nextType = SR::getKeyInterpolateType(next);
      if (nextType == SR::eInterpolateLinear) m1 = partDifference(c, b);
      if (nextType == SR::eInterpolateHermite) m1 = 0.5f * partDifference(c, a);
    }
    // Cubic coefficients from the third power down, then the start value. They sum to d, so t = 1
    // lands on b. From 10 to 20 with flat slopes they are -20, 30 and 0, and t = 0.25 gives 10 -
    // 0.3125 + 1.875 = 11.5625.
    p[2] = -2.0f * d + m0 + m1;
    p[3] = 3.0f * d - 2.0f * m0 - m1;
    p[4] = m0;
    p[5] = partToFloat(a);
  }
}

// Gives the lane's value at the play head. It relies on updateLaneInterpolateData having chosen
// the current key, its span and its parameters; other types than linear and Hermite return the
// key's own value.
template <typename V>
V interpolate(Sequencer::sLaneData const* lane, sFixed current) {
  typedef ValueParts<V> Parts;
  V value = readValue<V>(lane->currentKey);
  const u32 type = (lane->state >> Sequencer::kStateTypeShift) & 0xFu;
  if (type != SR::eInterpolateLinear && type != SR::eInterpolateHermite) return value;
  // Position within the span: with keys at frames 10 and 30 the inverse span is 0.05, and frame 15
  // gives t = 0.25.
  const float t = lane->inverseSpan * (static_cast<float>(current) -
                                       static_cast<float>(SR::getKeyFrame(lane->currentKey)));
  for (int j = 0; j < Parts::Num; ++j) {
    const f32* p = lane->parameters + 6 * j;
    float result;
    if (type == SR::eInterpolateLinear) {
      result = p[1] * t + p[0];
    } else {
      const float t2 = t * t;
      const float t3 = t2 * t;
      result = p[5] + (p[2] * t3 + p[3] * t2 + p[4] * t);
    }
    Parts::set(value, j, partFromFloat<typename Parts::Part>(result));
  }
  return value;
}

// Chooses the value type from the property's type code. The same list drives applyValue, so the
// parameters are written and read with one layout; an unlisted type is left without parameters.
void fillParameters(u32 propertyType, Sequencer::sLaneData* lane, const u8* key, const u8* next,
                    u32 index) {
  switch (propertyType) {
#define QUORVEL_FILL_(Code, V)                           \
  case Code:                                             \
    makeInterpolateParameter<V>(lane, key, next, index); \
    break;
    QUORVEL_SEQUENCER_PROPERTY_TYPES(QUORVEL_FILL_)
#undef QUORVEL_FILL_
    default:
      break;
  }
}

void applyValue(PropertyBase* property, Sequencer::sLaneData const* lane, sFixed current) {
  switch (property->getType()) {
    case ePropertyBool:
      // A bool is never interpolated: any non-zero byte at offset 2 sets true.
      property->setByType<bool>(lane->currentKey[2] != 0, ~0u);
      break;
#define QUORVEL_APPLY_(Code, V)                                 \
  case Code:                                                    \
    property->setByType<V>(interpolate<V>(lane, current), ~0u); \
    break;
      QUORVEL_SEQUENCER_PROPERTY_TYPES(QUORVEL_APPLY_)
#undef QUORVEL_APPLY_
    default:
      break;
  }
}

// The control is cast without a check, so T must be the argument type it reported; applyTrigger
// makes that match.
template <typename T>
void fire(ControlBase* control, const u8* key, u32 offset) {
  T value;
  std::memcpy(&value, key + offset, sizeof(T));
  static_cast<TriggerControl<T>*>(control)->trigger(value);
}

}  // namespace

Sequencer::Sequencer(AllocatorBase* allocator)
    : mpAllocator(allocator),
      mpTrackArray(nullptr),
      mpPassCounters(nullptr),
      mTrackNum(0),
      mMarkerNum(0),
      mCurrentFrame(sFixed::Zero),
      mPreviousFrame(sFixed::Zero),
      mpCurrentMarker(nullptr),
      mNextMarkerFrame(sFixed::Zero),
      mPlaying(false),
      mpResource(nullptr),
      mBuiltGeneration(0),
      mBuildCount(0) {}

Sequencer::~Sequencer() {
  // The tracks go before the reference, because their lanes point into the resource's keys.
  deleteAllTrack();
  if (mpResource != nullptr) mpResource->release();
  mpResource = nullptr;
}

void Sequencer::makePropertyList(PropertyList& list) {
  list.add(new IndirectResourceProperty("Resource", this, &Sequencer::getResource,
                                        &Sequencer::setResource, 0));
}

void Sequencer::makeControlList(List<ControlBase>& list) {
  // A sequence above this player finds these controls by the hash of their names and can so bind,
  // seek, play or stop it. Renaming one leaves existing lanes for it idle.
  list.addLast(
      new PropertyControl(new IndirectResourceProperty("Resource", this, &Sequencer::getResource,
                                                       &Sequencer::setResource, 0),
                          SequencerResource::getStaticTypeInfo()));
  list.addLast(new TriggerControl<unsigned int>("Seek", this, &Sequencer::seek));
  list.addLast(new TriggerControl<void>("Play", this, &Sequencer::play));
  list.addLast(new TriggerControl<void>("Stop", this, &Sequencer::stop));
}

// Takes memory from the given allocator or else from the global heap. deallocate makes the same
// choice, so the allocator must stay the same while blocks are out. The memory comes back
// unfilled.
void* Sequencer::allocate(unsigned int size) {
  if (mpAllocator != nullptr) {
    // Lane data hold pointers and floats; 16 keeps any of them aligned.
    return mpAllocator->allocate(static_cast<int>(size), 16);
  }
  return new u8[size];
}

void Sequencer::deallocate(void* pointer) {
  if (mpAllocator != nullptr) {
    if (pointer != nullptr) mpAllocator->deallocate(pointer);
  } else {
    delete[] static_cast<u8*>(pointer);
  }
}

// ---------------------------------------------------------------------------------------------
// Binding

void Sequencer::setResource(SequencerResource* resource) {
  // The old resource keeps its reference until the end of the call, so binding the same one again
  // cannot destroy it in between.
  stop();
  deleteAllTrack();
  SequencerResource* old = mpResource;
  mpResource = nullptr;
  {
    // A resource that a player above this one binds or steps is refused: this one stays unbound.
    NestingScope scope(resource);
    if (resource != nullptr && scope.entered()) {
      resource->addRef();
      mpResource = resource;
      mCurrentFrame = frameToFixed(resource->getStartFrame());
      // Built inside the scope, so that nested players bound by the first applySequence see this
      // resource on the stack and refuse it.
      build();
    } else {
      mCurrentFrame = sFixed::Zero;
      mPreviousFrame = sFixed::Zero;
    }
    clearCurrentMarker();
    updateCurrentMarker();
    applySequence(sFixed::Zero);
  }
  if (old != nullptr) old->release();
}

// Makes all tracks, lanes and pass counters from the resource. The previous ones must have been
// removed by deleteAllTrack, as the pointers are simply overwritten.
void Sequencer::build() {
  if (mpResource == nullptr) return;
  mBuiltGeneration = mpResource->getEditGeneration();
  ++mBuildCount;
  mMarkerNum = mpResource->getMarkerNum();
  if (mMarkerNum != 0) {
    mpPassCounters = static_cast<u8*>(allocate(mMarkerNum));
    std::memset(mpPassCounters, 0, mMarkerNum);
  }
  mTrackNum = mpResource->getTrackNum();
  const SR::sTrackRecord* records = mpResource->getTrackArray();
  if (mTrackNum != 0 && records != nullptr) {
    mpTrackArray = static_cast<sTrackData*>(allocate(mTrackNum * sizeof(sTrackData)));
  } else {
    mTrackNum = 0;
  }
  for (u32 t = 0; t < mTrackNum; ++t) {
    sTrackData& track = mpTrackArray[t];
    // Filled before anything can skip the track: deleteAllTrack and the steps visit every entry,
    // also one without an object or lanes.
    track = sTrackData{nullptr, nullptr, 0, false};
    const SR::sTrackRecord& record = records[t];
    const TypeInfo* type = TypeInfo::find(record.typeId);
    if (type == nullptr || isRefusedTrackClass(type)) continue;
    track.object = type->newInstance();
    // Tested on the object itself, so classes derived from the player count as well.
    track.nested = track.object != nullptr &&
                   track.object->getTypeInfo()->isDerivedFrom(Sequencer::getStaticTypeInfo());
    if (track.object == nullptr || record.laneCount == 0 || record.lanes == nullptr) continue;
    // The parameter blocks of every lane follow the lane array in the same block: a step reads
    // a lane and its parameters from neighbouring memory.
    u32 parameterFloats = 0;
    // Two lanes with 4 and 1 parts need 24 + 6 = 30 floats. Lanes skipped later are counted too,
    // so the block is large enough whichever of them bind.
    for (u32 l = 0; l < record.laneCount; ++l)
      parameterFloats += (record.lanes[l].interpolateNum & 0xFu) * 6;
    const u32 laneBytes = record.laneCount * static_cast<u32>(sizeof(sLaneData));
    u8* block =
        static_cast<u8*>(allocate(laneBytes + parameterFloats * static_cast<u32>(sizeof(f32))));
    track.lanes = reinterpret_cast<sLaneData*>(block);
    track.laneCount = record.laneCount;
    f32* nextParameters = reinterpret_cast<f32*>(block + laneBytes);
    List<ControlBase> controls;
    track.object->makeControlList(controls);
    for (u32 l = 0; l < record.laneCount; ++l) {
      // Reset before the matching, so a lane that finds no control keeps a null one; steps pass
      // over it and deletion has nothing to free.
      sLaneData& lane = track.lanes[l];
      lane =
          sLaneData{nullptr, nullptr, 0, 0, 0, false, nullptr, 0, 0.0f, nullptr, nullptr, nullptr};
      const SR::sLaneRecord& laneRecord = record.lanes[l];
      const u32 controlType = laneRecord.control & 0xFu;
      ControlBase* found = nullptr;
      for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) {
        // The kind is compared along with the name hash, as a property and a trigger may share a
        // name.
        if (static_cast<u32>((*it)->getType()) == controlType &&
            (*it)->getNameHash() == laneRecord.nameHash) {
          found = *it;
          break;
        }
      }
      if (found == nullptr) continue;
      // The keys are read with the bound control's layout: a lane whose records have another
      // stride or part count (a class that changed since the file was made) stays idle.
      const sSequencerKeyRow* row = findSequencerKeyRow(sequencerKeyType(found));
      const u32 parts = laneRecord.interpolateNum & 0xFu;
      if (row == nullptr || row->keyStride != laneRecord.keyStride || row->interpolateNum != parts)
        continue;
      // The lane owns a copy, because the list's controls are deleted below and two lanes may bind
      // the same one.
      lane.control = found->duplicate();
      lane.controlType = static_cast<u8>(controlType);
      if (controlType == ControlBase::eControlProperty) {
        lane.property = static_cast<PropertyControl*>(lane.control)->getProperty();
      }
      lane.keys = laneRecord.keys;
      lane.keyCount = laneRecord.keys != nullptr ? laneRecord.keyCount : 0;
      lane.keyStride = laneRecord.keyStride;
      // True while frames never decrease, equal neighbours included: 0, 10, 10 is ordered, 0, 10,
      // 5 is not. getCurrentKey may use its binary search only then.
      lane.ordered = true;
      for (u32 k = 1; k < lane.keyCount; ++k) {
        if (SR::getKeyFrame(lane.keys + k * lane.keyStride) <
            SR::getKeyFrame(lane.keys + (k - 1) * lane.keyStride)) {
          lane.ordered = false;
          break;
        }
      }
      if (parts != 0) lane.parameters = nextParameters;
      nextParameters += parts * 6;
    }
    for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) delete *it;
  }
  const sFixed start = frameToFixed(mpResource->getStartFrame());
  const int startFrame = static_cast<int>(mpResource->getStartFrame());
  const int endFrame = static_cast<int>(mpResource->getEndFrame());
  const int current = static_cast<int>(mCurrentFrame);
  // An edit may have moved the range from under the play head. At frame 50 with a new range of 0
  // to 40 it returns to the start; within the range it stays where it was.
  if (current < startFrame || current > endFrame) {
    mCurrentFrame = start;
    mPreviousFrame = start;
  }
  const int previous = static_cast<int>(mPreviousFrame);
  if (previous < startFrame || previous > endFrame) mPreviousFrame = mCurrentFrame;
}

// Frees everything build made and leaves zero counts and null pointers, so a second call does
// nothing. The resource itself keeps its reference.
void Sequencer::deleteAllTrack() {
  for (u32 t = 0; t < mTrackNum; ++t) {
    sTrackData& track = mpTrackArray[t];
    for (u32 l = 0; l < track.laneCount; ++l) {
      delete track.lanes[l].control;
    }
    deallocate(track.lanes);
    if (track.object != nullptr) {
      // Resources are counted references and may have other holders, so they are released; other
      // objects belong to the track alone.
      if (track.object->getTypeInfo()->isDerivedFrom(ResourceBase::getStaticTypeInfo())) {
        static_cast<ResourceBase*>(track.object)->release();
      } else {
        delete track.object;
      }
    }
  }
  deallocate(mpTrackArray);
  deallocate(mpPassCounters);
  mpTrackArray = nullptr;
  mpPassCounters = nullptr;
  mTrackNum = 0;
  mMarkerNum = 0;
}

// Rebuilds when the resource's generation differs from the built one. Old lanes and the current
// marker may point at records that have changed, so both are dropped; marker pass counts start
// again from 0.
void Sequencer::refreshIfEdited() {
  if (mpResource == nullptr || mpResource->getEditGeneration() == mBuiltGeneration) return;
  deleteAllTrack();
  build();
  clearCurrentMarker();
  updateCurrentMarker();
}

// ---------------------------------------------------------------------------------------------
// Play head and markers

void Sequencer::play() {
  if (mpResource != nullptr) mPlaying = true;
}

void Sequencer::clearCurrentMarker() {
  mpCurrentMarker = nullptr;
  mNextMarkerFrame = sFixed::Zero;
}

// Makes the next step look every lane's key up again, which also clears the done bits and lets
// triggers fire once more.
void Sequencer::clearCurrentKey() {
  for (u32 t = 0; t < mTrackNum; ++t) {
    for (u32 l = 0; l < mpTrackArray[t].laneCount; ++l)
      mpTrackArray[t].lanes[l].currentKey = nullptr;
  }
}

void Sequencer::resetMarkerCount() {
  if (mpPassCounters != nullptr) std::memset(mpPassCounters, 0, mMarkerNum);
}

// Without a current marker, finds the last one at or before the play head; with one, moves a
// single marker on. The search stops at the first later marker and so relies on frame order. With
// markers at 10 and 20, a play head at 15 gives the first as current and 20 as the next frame.
void Sequencer::updateCurrentMarker() {
  if (mMarkerNum == 0 || mpResource == nullptr) return;
  const SR::sMarkerRecord* markers = mpResource->getMarkerArray();
  if (mpCurrentMarker == nullptr) {
    for (u32 m = 0; m < mMarkerNum; ++m) {
      if (frameToFixed(SR::getMarkerFrame(markers[m])) > mCurrentFrame) break;
      mpCurrentMarker = &markers[m];
    }
  } else {
    ++mpCurrentMarker;
  }
  // The play head is before the first marker, which is therefore the next one to pass.
  if (mpCurrentMarker == nullptr) {
    mNextMarkerFrame = frameToFixed(SR::getMarkerFrame(markers[0]));
    return;
  }
  const u32 index = static_cast<u32>(mpCurrentMarker - markers);
  // After the last marker the next frame is kNoFrame. applySequence never passes it, which keeps
  // the increment above from leaving the array.
  mNextMarkerFrame = index + 1 >= mMarkerNum ? frameToFixed(SR::kNoFrame)
                                             : frameToFixed(SR::getMarkerFrame(markers[index + 1]));
}

// Moves the play head and applies the lanes there with no travel. Does nothing when the resource
// is already being stepped further up the stack.
void Sequencer::seek(unsigned int frame) {
  if (mpResource == nullptr) {
    seekWithoutApplySequence(frame);
    return;
  }
  NestingScope scope(mpResource);
  if (!scope.entered()) return;
  seekWithoutApplySequence(frame);
  applySequence(sFixed::Zero);
}

void Sequencer::seekWithoutApplySequence(unsigned int frame) {
  // Before the move, so that the frame is clamped to the edited range.
  refreshIfEdited();
  moveTo(frame);
}

// Places the play head without travel, clamped to the resource's range. A marker exactly at the
// destination becomes the current one and is not passed again, so a jump onto a marker does not
// set it off.
void Sequencer::moveTo(u32 frame) {
  if (mpResource != nullptr) {
    const u32 start = mpResource->getStartFrame();
    const u32 end = mpResource->getEndFrame();
    const u32 clamped = frame < start ? start : frame > end ? end : frame;
    mCurrentFrame = frameToFixed(clamped);
    mPreviousFrame = mCurrentFrame;
  }
  clearCurrentMarker();
  updateCurrentMarker();
  clearCurrentKey();
}

// Converts application frames into sequence frames: at 30 sequence frames a second and a frame
// rate of 60, an elapsed 1 advances by 0.5. Without an application the rate is taken as 60.
void Sequencer::update(float elapsed) {
  if (mpResource == nullptr) return;
  const Application* application = Application::getInstance();
  const float rate = application != nullptr ? application->getFrameRate() : 60.0f;
  update(sFixed(static_cast<float>(mpResource->getFPS()) * elapsed / rate));
}

void Sequencer::update(sFixed delta) {
  if (mpResource == nullptr) return;
  NestingScope scope(mpResource);
  if (!scope.entered()) return;
  const bool stepping = mPlaying && delta != sFixed::Zero;
  if (mpResource->getEditGeneration() != mBuiltGeneration) {
    refreshIfEdited();
    // A player that is stopped or gets no time still shows an edit, as its new objects are given
    // the values of the current frame.
    if (!stepping) applySequence(sFixed::Zero);
  }
  if (!stepping) return;
  applySequence(delta);
  const sFixed end = frameToFixed(mpResource->getEndFrame());
  // Only going past the end stops the player; landing exactly on it leaves it playing until the
  // next step. The lanes have already been applied with the play head beyond the end.
  if (mCurrentFrame > end) {
    mCurrentFrame = end;
    stop();
  }
}

// Moves by delta in pieces that end at markers. From frame 8 with a delta of 5 and a marker at 10
// that jumps to 0, the lanes see 8 to 10, the play head goes to 0, and the remaining 3 frames are
// applied as 0 to 3.
void Sequencer::applySequence(sFixed delta) {
  if (mpResource == nullptr) return;
  mPreviousFrame = mCurrentFrame;
  sFixed target = mPreviousFrame + delta;
  if (mMarkerNum != 0) {
    // The "no next marker" frame is never reached, also by a step long enough to pass it.
    const sFixed none = frameToFixed(SR::kNoFrame);
    while (mNextMarkerFrame <= target && mNextMarkerFrame < none) {
      if (tNesting.markerPassesLeft == 0) {
        // The play head goes to the target without the passes left; the markers are taken up
        // again from there.
        DEV_TRACE("Marker passes cut at frame %d.\n", static_cast<int>(mCurrentFrame));
        mCurrentFrame = target;
        applyTrackSequence(mCurrentFrame - mPreviousFrame);
        clearCurrentMarker();
        updateCurrentMarker();
        return;
      }
      --tNesting.markerPassesLeft;
      mCurrentFrame = mNextMarkerFrame;
      // Makes the marker just reached the current one, which applyMarker then reads.
      updateCurrentMarker();
      // The lanes run up to the marker before it may jump, so keys at its frame are not lost.
      applyTrackSequence(mCurrentFrame - mPreviousFrame);
      target = applyMarker(target);
      // The next piece starts where the marker left the play head; the distance of a jump is not
      // travel and must not pass keys.
      mPreviousFrame = mCurrentFrame;
    }
  }
  mCurrentFrame = target;
  applyTrackSequence(mCurrentFrame - mPreviousFrame);
}

// Carries out the marker under the play head and returns the new target, with the unused part of
// the step added to wherever the play head now stands. Without a jump that is the old target.
sFixed Sequencer::applyMarker(sFixed target) {
  const sFixed remainder = target - mCurrentFrame;
  if (mpCurrentMarker != nullptr && mpPassCounters != nullptr) {
    const SR::sMarkerRecord* markers = mpResource->getMarkerArray();
    const u32 index = static_cast<u32>(mpCurrentMarker - markers);
    const SR::sMarkerRecord marker = *mpCurrentMarker;
    u8& counter = mpPassCounters[index];
    const u32 limit = SR::getMarkerCount(marker);
    // Whether this pass jumps is decided by the count before a reset, so with a reset the
    // play head goes through once after every limit passes.
    const bool jumps = limit == 0 || counter < limit;
    if (jumps) {
      const u32 type = SR::getMarkerType(marker);
      u32 destination = 0;
      bool jump = false;
      if (type == SR::eMarkerJumpTarget) {
        const u32 targetIndex = SR::getMarkerTargetIndex(marker);
        // An index beyond the marker array gives no jump, though the pass is still counted.
        if (targetIndex < mMarkerNum) {
          destination = SR::getMarkerFrame(markers[targetIndex]);
          jump = true;
        }
      } else if (type == SR::eMarkerJumpFrame) {
        destination = SR::getMarkerTargetFrame(marker);
        jump = true;
      }
      ++counter;
      if (jump) moveTo(destination);
    } else if (SR::getMarkerReset(marker)) {
      counter = 0;
    }
  }
  return mCurrentFrame + remainder;
}

void Sequencer::applyTrackSequence(sFixed delta) {
  for (u32 t = 0; t < mTrackNum; ++t) {
    sTrackData* track = &mpTrackArray[t];
    for (u32 l = 0; l < track->laneCount; ++l) {
      sLaneData* lane = &track->lanes[l];
      if (lane->control == nullptr) continue;
      if (lane->controlType != ControlBase::eControlProperty) {
        applyTriggerControl(lane);
      } else {
        applyPropertyControl(lane);
      }
    }
    // After the track's lanes, so a seek or play sent by one of them takes effect before the
    // nested player is stepped.
    applyObjectDependedTask(track, delta);
  }
}

void Sequencer::applyObjectDependedTask(sTrackData* track, sFixed delta) {
  // The delta stays in this sequence's frames: a nested player moves by the same number of frames,
  // whatever its own rate.
  if (track->nested) static_cast<Sequencer*>(track->object)->update(delta);
}

// ---------------------------------------------------------------------------------------------
// Lanes

bool Sequencer::checkKeyUpdate(sLaneData const* lane) const {
  if (lane->currentKey == nullptr) return true;
  const int f = currentFrameIndex();
  if (static_cast<int>(SR::getKeyFrame(lane->currentKey)) > f) return true;
  return static_cast<int>(lane->state & kStateNextFrameMask) <= f;
}

// Finds the last key at or before the play head, or the first key when all come later. The lane
// must have at least one key. Going forward, the walk starts just after the current key, so
// ordinary play looks at few keys.
u8* Sequencer::getCurrentKey(sLaneData const* lane) const {
  const int f = currentFrameIndex();
  u32 index = 0;
  if (lane->currentKey != nullptr && static_cast<int>(SR::getKeyFrame(lane->currentKey)) < f) {
    index = keyIndex(lane, lane->currentKey) + 1;
    if (index >= lane->keyCount) index = lane->keyCount - 1;
  } else if (lane->ordered && lane->keyCount > 8) {
    // With frames in order the keys at or before f are a prefix: its last key is what the walk
    // from the first key reaches.
    u32 low = 0;
    u32 high = lane->keyCount;
    while (low < high) {
      // With ten keys at frames 0, 10 up to 90 and f = 35, low and high meet at 4, and the key
      // before, at frame 30, is the answer.
      const u32 middle = (low + high) / 2;
      if (static_cast<int>(SR::getKeyFrame(lane->keys + middle * lane->keyStride)) <= f) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return lane->keys + (low > 0 ? low - 1 : 0) * lane->keyStride;
  }
  while (index + 1 < lane->keyCount &&
         static_cast<int>(SR::getKeyFrame(lane->keys + (index + 1) * lane->keyStride)) <= f) {
    ++index;
  }
  return lane->keys + index * lane->keyStride;
}

void Sequencer::updateLaneInterpolateData(sLaneData* lane) {
  u8* key = getCurrentKey(lane);
  lane->currentKey = key;
  // A new key has not been applied yet. Cleared before setState, which would carry the bit over.
  lane->state &= ~kStateDone;
  const u32 index = keyIndex(lane, key);
  const u32 frame = SR::getKeyFrame(key);
  const int f = currentFrameIndex();
  // Before the first key its value is held without interpolation. Its own frame is stored as the
  // next one, so the lane is looked up again on arrival.
  if (static_cast<int>(frame) > f) {
    setState(lane, frame, SR::eInterpolateConstant);
    return;
  }
  // The last key holds its value from here on, as there is no key to move towards.
  if (index + 1 >= lane->keyCount) {
    setState(lane, SR::kNoFrame, SR::eInterpolateConstant);
    return;
  }
  const u8* next = key + lane->keyStride;
  const u32 nextFrame = SR::getKeyFrame(next);
  u32 type = SR::getKeyInterpolateType(key);
  // Keys out of order (a native file makes no promise) give no span to divide by.
  if (nextFrame <= frame) type = SR::eInterpolateConstant;
  setState(lane, nextFrame, type);
  if (type != SR::eInterpolateLinear && type != SR::eInterpolateHermite) return;
  // The test above has left only spans of at least one frame, so this never divides by zero.
  lane->inverseSpan = 1.0f / static_cast<float>(nextFrame - frame);
  if (lane->parameters == nullptr) return;
  fillParameters(lane->property->getType(), lane, key, next, index);
}

void Sequencer::applyPropertyControl(sLaneData* lane) {
  if (lane->keyCount == 0) return;
  if (checkKeyUpdate(lane)) updateLaneInterpolateData(lane);
  const u8* key = lane->currentKey;
  // A trigger key is held back until a step passes its frame or the play head is placed without
  // travel. With the first key at 10, a step from 6 to 8 leaves the property alone and one from 8
  // to 12 sets it. Once the done bit is set, the key is applied at each step like others.
  if (SR::getKeyInterpolateType(key) == SR::eInterpolateTrigger && !(lane->state & kStateDone)) {
    const sFixed frame = frameToFixed(SR::getKeyFrame(key));
    const bool passed = mPreviousFrame < frame && frame <= mCurrentFrame;
    if (!passed && mPreviousFrame != mCurrentFrame) return;
    lane->state |= kStateDone;
  }
  PropertyBase* property = lane->property;
  if (property->getType() != ePropertyResource) {
    applyValue(property, lane, mCurrentFrame);
    return;
  }

  // A resource lane: the key names a resource by class and path; the property gets it from
  // the resource system unless it holds it already.
  if (lane->refusedKey == key) return;
  const u32 hash = SR::readWord(key + SR::kResourceHashOffset);
  const char* path = reinterpret_cast<const char*>(key + SR::kResourcePathOffset);
  // The path is read only within its 224 bytes; one without its NUL there names nothing.
  const std::size_t length = strnlen(path, SR::kResourcePathSize);
  if (hash == 0xFFFFFFFFu || length == 0 || length >= SR::kResourcePathSize) return;
  ResourcePropertyIntermediate* slot = static_cast<ResourcePropertyIntermediate*>(property);
  // The property already holds the named resource when the path hashes agree, so steps within one
  // key load nothing.
  if (ResourceBase* held = slot->get(0)) {
    AutoString heldPath = held->getPath();
    if (heldPath && Utils::getResourcePath(heldPath.c_str()).hash() == hash) return;
  }
  const TypeInfo* type = TypeInfo::find(SR::readWord(key + 4));
  ResourceSystem* system = ResourceSystem::getInstance();
  // The class named by the key must be a resource and fit the property's own type, if it has one;
  // the check comes before anything is created.
  if (type == nullptr || system == nullptr ||
      !type->isDerivedFrom(ResourceBase::getStaticTypeInfo()) ||
      (slot->getTypeInfo() != nullptr && !type->isDerivedFrom(slot->getTypeInfo()))) {
    lane->refusedKey = lane->currentKey;
    return;
  }
  ResourceBase* resource = system->createResource(path, type);
  if (resource == nullptr) {
    lane->refusedKey = lane->currentKey;
    return;
  }
  slot->set(resource, 0);
  // The slot is asked what it holds, since its setter may refuse, and this comes before the local
  // reference is released.
  const bool taken = slot->get(0) == resource;
  resource->release();
  // Refused (a nested player binding a sequence above it): not asked again in this key.
  if (!taken) lane->refusedKey = lane->currentKey;
}

// Fires the control once for each key entered. A step over several keys reaches only the last of
// them: with keys at 10 and 12, going from 8 to 14 fires the one at 12.
void Sequencer::applyTriggerControl(sLaneData* lane) {
  if (lane->keyCount == 0) return;
  if (checkKeyUpdate(lane)) {
    u8* key = getCurrentKey(lane);
    lane->currentKey = key;
    const u32 index = keyIndex(lane, key);
    const u32 next =
        index + 1 < lane->keyCount ? SR::getKeyFrame(key + lane->keyStride) : SR::kNoFrame;
    lane->state &= ~kStateDone;
    setState(lane, next, SR::getKeyInterpolateType(key));
  }
  if (lane->state & kStateDone) return;
  const sFixed frame = frameToFixed(SR::getKeyFrame(lane->currentKey));
  // After a seek or a bind there is no travel, and the key fires only if the play head is exactly
  // on it.
  const bool atFrame = mPreviousFrame == mCurrentFrame && mCurrentFrame == frame;
  // The start of the step is excluded and its end included, so a key on the border of two steps
  // belongs to the first one alone.
  const bool passed = mPreviousFrame < frame && frame <= mCurrentFrame;
  if (!atFrame && !passed) return;
  applyTrigger(lane->control, lane->currentKey);
  lane->state |= kStateDone;
}

void Sequencer::applyTrigger(ControlBase* control, const u8* key) {
  // The control's argument code chooses the type and with it the offset: payloads of one or two
  // bytes are read at 2, larger ones at 4, as in readValue. An unknown code fires nothing.
  switch (static_cast<TriggerControlBase*>(control)->getArgumentType()) {
    case 129:
      static_cast<TriggerControl<void>*>(control)->trigger();
      break;
    case 130:
      // Only a byte of exactly 1 passes true, while a bool property takes any non-zero byte.
      static_cast<TriggerControl<bool>*>(control)->trigger(key[2] == 1);
      break;
    case 131:
      fire<unsigned char>(control, key, 2);
      break;
    case 132:
      fire<unsigned short>(control, key, 2);
      break;
    case 133:
      fire<unsigned int>(control, key, 4);
      break;
    case 134:
      fire<unsigned long long>(control, key, 4);
      break;
    case 135:
      fire<signed char>(control, key, 2);
      break;
    case 136:
      fire<short>(control, key, 2);
      break;
    case 137:
      fire<int>(control, key, 4);
      break;
    case 138:
      fire<long long>(control, key, 4);
      break;
    case 139:
      fire<float>(control, key, 4);
      break;
    case 140:
      fire<double>(control, key, 4);
      break;
    case 141:
      fire<sFixed>(control, key, 4);
      break;
    default:
      break;
  }
}
