// The sequence player's step in lanes per second: 1,024 players of 8 tracks x 6 lanes each, f32
// and sColor lanes, CONSTANT, LINEAR and HERMITE keys, steady (no key crossed) and crossing a
// key every frame, on 1 and 16 job threads; and trigger lanes firing every frame (64 players:
// every bound trigger holds a functor of the 4,096-block pool). The peer is a plain loop over
// the same keys: per lane a std::vector of {frame, value}, a remembered index, the same lerp or
// cubic and a store into a member. Then one seek in 4,096 keys against std::upper_bound. After
// the table, each of the player's rates is printed as a ratio to the plain loop's.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "engine/jobsystem.h"
#include "foundation/allocator.h"
#include "foundation/autostring.h"
#include "object/control.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencerresourceintermediate.h"

namespace {

// Animated lanes are stepped twice over the same generated keys: by Sequencer players that share
// one reference-counted sequence, and by a hand-written loop over PlainLane records. keyFrames,
// keyFloat and keyColor feed both sides, and the same job split steps both, so a pair of runs
// differs only in the stepping code. The plain lanes keep raw pointers into key vectors and
// targets, which must reach their final size before the lanes are built. printRatios pairs the
// runs by name, so both sides must be registered with the same arguments.
typedef SequencerResource SR;

const unsigned int kPlayers = 1024;
// 64 players x 8 tracks x 6 lanes bind 3,072 triggers, which fits the 4,096 blocks of the pool;
// 128 players would need 6,144.
const unsigned int kTriggerPlayers = 64;
const unsigned int kTracks = 8;
const unsigned int kLanes = 6;
const unsigned int kFrames = 4096;
// Both player counts must divide by this: 1,024 / 16 = 64 and 64 / 16 = 4. The step methods use
// integer division, so a remainder would never be stepped.
const unsigned int kJobs = 16;
const char* const kFloatNames[kLanes] = {"f0", "f1", "f2", "f3", "f4", "f5"};
const char* const kColorNames[kLanes] = {"c0", "c1", "c2", "c3", "c4", "c5"};

// Property controls come in the order f0, c0, f1, c1 and so on. The trigger controls follow them
// and reuse the names f0 to f5, so a name alone does not tell a float lane from a trigger lane.
class Target : public ObjectBase {
  QUORVEL_TYPEINFO(Target, "ObjectBase")

 public:
  void makePropertyList(PropertyList& list) override {
    for (unsigned int i = 0; i < kLanes; ++i) {
      list.add(new ReferenceProperty<float>(kFloatNames[i], &mFloat[i], 0));
      list.add(new ReferenceProperty<sColor>(kColorNames[i], &mColor[i], 0));
    }
  }
  void makeControlList(List<ControlBase>& list) override {
    PropertyList properties;
    makePropertyList(properties);
    for (LinkIterator<PropertyBase> it = properties.begin(); it != properties.end(); ++it)
      list.addLast(new PropertyControl(*it));
    if (sWithTriggers) {
      for (unsigned int i = 0; i < kLanes; ++i)
        list.addLast(new TriggerControl<void>(kFloatNames[i], this, &Target::hit));
    }
  }
  void hit() { ++mHits; }

  float mFloat[kLanes] = {};
  sColor mColor[kLanes] = {};
  unsigned int mHits = 0;
  // Shared by all Targets and read when a control list is made, so it must be set before
  // makeControlList is called.
  static inline bool sWithTriggers = false;
};

enum eValue { eFloat = 0, eColor = 1, eTrigger = 2 };

float keyFloat(unsigned int lane, unsigned int frame) {
  // Gives whole numbers from 0 to 100 that change from key to key: lane 0 has 0, 7, 14 at frames
  // 0, 1, 2, and 140 % 101 = 39 at frame 20.
  return static_cast<float>((frame * 7 + lane * 13) % 101);
}
sColor keyColor(unsigned int lane, unsigned int frame) {
  // v stays within 0 to 250, so each channel fits a byte. Lane 1 at frame 40 gives 293 % 251 = 42
  // and the color (42, 213, 21, 255).
  const unsigned int v = (frame * 7 + lane * 13) % 251;
  return sColor(static_cast<u8>(v), static_cast<u8>(255 - v), static_cast<u8>(v / 2), 255);
}

// Key frames: every frame when crossing, else only the two ends.
std::vector<unsigned int> keyFrames(bool crossing) {
  std::vector<unsigned int> frames;
  if (crossing) {
    for (unsigned int f = 0; f < kFrames; ++f) frames.push_back(f);
  } else {
    frames = {0, kFrames - 1};
  }
  return frames;
}

// Builds kTracks tracks of kLanes lanes each from one set of controls. The caller owns the
// returned reference and must release it.
SequencerResourceIntermediate* makeSequence(eValue value, SR::eInterpolateType type,
                                            bool crossing) {
  SequencerResourceIntermediate* sequence = new SequencerResourceIntermediate;
  sequence->setEndFrame(kFrames - 1);
  Target::sWithTriggers = value == eTrigger;
  Target target;
  List<ControlBase> controls;
  target.makeControlList(controls);
  const std::vector<unsigned int> frames = keyFrames(crossing);
  for (unsigned int t = 0; t < kTracks; ++t) {
    AutoString track;
    track.format("Track%u", t);
    sequence->addTrack(Target::getStaticTypeInfo(), track);
    for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) {
      ControlBase* control = *it;
      const bool trigger = control->getType() == ControlBase::eControlTrigger;
      const char firstLetter = control->getName()[0];
      // Trigger controls share their names with the float properties, so the control type is
      // tested first. The first letter then separates float from color lanes, which leaves six
      // lanes per track.
      if ((value == eTrigger) != trigger) continue;
      if (!trigger && (firstLetter == 'c') != (value == eColor)) continue;
      sequence->addLane(track, control);
    }
    for (unsigned int l = 0; l < kLanes; ++l) {
      const char* lane = value == eColor ? kColorNames[l] : kFloatNames[l];
      for (unsigned int f : frames) {
        // A trigger lane ignores the type argument and its keys get no value. For the other lanes
        // the key is added first, because setKeyParameter addresses it by track, lane and frame.
        sequence->addKey(track, lane, f, value == eTrigger ? SR::eInterpolateTrigger : type);
        if (value == eFloat) {
          float v = keyFloat(l, f);
          sequence->setKeyParameter(track, lane, f, &v);
        } else if (value == eColor) {
          sColor v = keyColor(l, f);
          sequence->setKeyParameter(track, lane, f, &v);
        }
      }
    }
  }
  // The tracks share these controls, so they are deleted only after the last addLane.
  for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) delete *it;
  return sequence;
}

// Each player benchmark calls this and none destroys the system, which main does once at the end.
// The thread count is therefore set again on whatever create returns.
JobSystem* jobSystem(unsigned int threads) {
  JobSystem* jobs = JobSystem::create(65536, threads);
  jobs->setJobThreadNum(threads);
  return jobs;
}

// One step of every player, as kJobs jobs of an equal share each.
template <class Work>
void runJobs(JobSystem* jobs, Work* work) {
  for (unsigned int j = 0; j < kJobs; ++j) {
    // The job number travels inside the pointer value itself, so it needs no storage that outlives
    // the call; step casts it back.
    jobs->addJob(new JobSystem::Job<Work>(work, &Work::step,
                                          reinterpret_cast<void*>(static_cast<uintptr_t>(j))));
  }
  // The next iteration steps the same players again, so the timed loop relies on the jobs being
  // finished when this returns.
  jobs->executeJob();
}

// Each job steps only its own range of players, so the players need no lock. With 1,024 players
// job 3 takes 192 to 255.
struct PlayerWork {
  std::vector<Sequencer*> players;
  void step(void* data) {
    const unsigned int job = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(data));
    const unsigned int per = static_cast<unsigned int>(players.size()) / kJobs;
    for (unsigned int p = job * per; p < (job + 1) * per; ++p) {
      Sequencer* player = players[p];
      // The end frame is 4,095. A player at 4,094 or later restarts from 0 before its update, so
      // the run can go on for any number of iterations.
      if (static_cast<int>(player->getCurrentFrame()) >= static_cast<int>(kFrames) - 2) {
        player->seek(0);
        player->play();
      }
      player->update(sFixed::One);
    }
  }
};

void benchPlayer(benchmark::State& state, eValue value) {
  const SR::eInterpolateType type = static_cast<SR::eInterpolateType>(state.range(0));
  const bool crossing = state.range(1) != 0;
  JobSystem* jobs = jobSystem(static_cast<unsigned int>(state.range(2)));
  const unsigned int count = value == eTrigger ? kTriggerPlayers : kPlayers;
  SequencerResourceIntermediate* sequence = makeSequence(value, type, crossing);
  PlayerWork work;
  for (unsigned int p = 0; p < count; ++p) {
    Sequencer* player = new Sequencer(nullptr);
    player->setResource(sequence);
    // Spreads the start frames over 0 to 511, so the players do not all restart in the same
    // iteration. benchPlain uses the same offsets.
    player->seek(p % 512);
    player->play();
    work.players.push_back(player);
  }
  for (auto _ : state) runJobs(jobs, &work);
  // One iteration steps 1,024 x 8 x 6 = 49,152 lanes, or 3,072 for triggers; the rate therefore
  // counts lanes, not players.
  state.SetItemsProcessed(state.iterations() * count * kTracks * kLanes);
  // The players go first, as they still refer to the sequence that is released next.
  for (Sequencer* player : work.players) delete player;
  sequence->release();
}

// ---------------------------------------------------------------------------------------------
// The plain loop.

struct PlainKey {
  // Frames must rise strictly along a lane: the searches depend on the order, and enterSegment
  // divides by the difference of two neighbours.
  unsigned int frame;
  // A color uses all four values, a float only the first.
  float value[4];
};
// index names the last key at or before the current frame. inverseSpan and coefficients belong to
// the segment that starts there and must be recomputed by enterSegment whenever index moves. Just
// one of floatTarget, colorTarget and trigger is set, and it selects what stepPlain does.
struct PlainLane {
  const std::vector<PlainKey>* keys;
  unsigned int index;
  int type;
  float inverseSpan;
  float coefficients[4][4];  // per part: a, b, c, d of the cubic, or d and slope of the lerp
  unsigned int parts;
  float* floatTarget;
  u8* colorTarget;
  Target* trigger;
  bool fired;
};

// The lanes point into targets, so that vector must not be resized, nor the player copied, once
// its lanes exist.
struct PlainPlayer {
  float frame = 0;
  std::vector<PlainLane> lanes;
  std::vector<Target> targets = std::vector<Target>(kTracks);
};

// Computes the polynomial for the segment from key index to the next one, in a local t that runs
// from 0 to 1.
void enterSegment(PlainLane& lane) {
  const std::vector<PlainKey>& keys = *lane.keys;
  const PlainKey& k0 = keys[lane.index];
  // A constant lane, or one on its last key, has no next value to move to. Only the constant term
  // stays, and an inverse span of 0 keeps t at 0.
  if (lane.index + 1 >= keys.size() || lane.type == 0) {
    for (unsigned int j = 0; j < lane.parts; ++j) {
      lane.coefficients[j][0] = lane.coefficients[j][1] = lane.coefficients[j][2] = 0;
      lane.coefficients[j][3] = k0.value[j];
    }
    lane.inverseSpan = 0;
    return;
  }
  const PlainKey& k1 = keys[lane.index + 1];
  lane.inverseSpan = 1.0f / static_cast<float>(k1.frame - k0.frame);
  for (unsigned int j = 0; j < lane.parts; ++j) {
    const float d = k1.value[j] - k0.value[j];
    float m0 = 0, m1 = 0;
    if (lane.type == 2) {
      // An inner key's tangent is half the difference of its neighbours; at the ends of the lane
      // it stays 0. With values 0, 7, 14, 21 the segment from 7 to 14 has d, m0 and m1 all 7, so
      // the cubic and square terms cancel and a straight line remains. With only two keys both
      // tangents are 0 and the curve eases in and out.
      if (lane.index > 0) m0 = 0.5f * (k1.value[j] - keys[lane.index - 1].value[j]);
      if (lane.index + 2 < keys.size()) m1 = 0.5f * (keys[lane.index + 2].value[j] - k0.value[j]);
      lane.coefficients[j][0] = -2 * d + m0 + m1;
      lane.coefficients[j][1] = 3 * d - 2 * m0 - m1;
      lane.coefficients[j][2] = m0;
    } else {
      lane.coefficients[j][0] = lane.coefficients[j][1] = 0;
      lane.coefficients[j][2] = d;
    }
    lane.coefficients[j][3] = k0.value[j];
  }
}

void stepPlain(PlainPlayer& player) {
  // Kept for the trigger test, which needs both ends of the step.
  const float previous = player.frame;
  player.frame += 1.0f;
  // Frame 4,095 becomes 0, so a player stays within 0 to 4,094 and the last key serves only as the
  // end of a segment.
  if (player.frame >= kFrames - 1) player.frame = 0;
  const unsigned int f = static_cast<unsigned int>(player.frame);
  for (PlainLane& lane : player.lanes) {
    const std::vector<PlainKey>& keys = *lane.keys;
    bool moved = false;
    // The current key can lie ahead only after the wrap. The search then restarts at key 0, which
    // is at frame 0, so the loop below always has a valid start.
    if (keys[lane.index].frame > f) {
      lane.index = 0;
      moved = true;
    }
    // With a key at every frame this normally advances by one. In steady runs the next key is at
    // 4,095, so the index never leaves 0 and the coefficients from the setup stay in use.
    while (lane.index + 1 < keys.size() && keys[lane.index + 1].frame <= f) {
      ++lane.index;
      moved = true;
    }
    if (lane.trigger != nullptr) {
      // Reaching another key arms the lane again; until then a key that has fired cannot fire
      // twice.
      if (moved) lane.fired = false;
      const float kf = static_cast<float>(keys[lane.index].frame);
      // The step covers the frames after previous up to and including the new one: going from 5 to
      // 6 fires the key at 6, not the one at 5.
      if (!lane.fired && previous < kf && kf <= player.frame) {
        lane.trigger->hit();
        lane.fired = true;
      }
      continue;
    }
    if (moved) enterSegment(lane);
    // In a steady run frame 819 gives t = 819 / 4095 = 0.2. When every frame has a key, t is 0
    // after each step and the result is the key's own value.
    const float t = lane.inverseSpan * (player.frame - static_cast<float>(keys[lane.index].frame));
    for (unsigned int j = 0; j < lane.parts; ++j) {
      const float* c = lane.coefficients[j];
      const float v = c[3] + ((c[0] * t + c[1]) * t + c[2]) * t;
      if (lane.floatTarget != nullptr) {
        lane.floatTarget[0] = v;
      } else {
        // A cubic can overshoot its keys, and converting a float outside the byte's range is
        // undefined in C++, so the value is clamped first. The fraction is dropped: 41.9 becomes
        // 41.
        lane.colorTarget[j] = static_cast<u8>(v < 0 ? 0 : v > 255 ? 255 : v);
      }
    }
  }
}

struct PlainWork {
  std::vector<PlainPlayer> players;
  void step(void* data) {
    const unsigned int job = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(data));
    const unsigned int per = static_cast<unsigned int>(players.size()) / kJobs;
    for (unsigned int p = job * per; p < (job + 1) * per; ++p) stepPlain(players[p]);
  }
};

void benchPlain(benchmark::State& state, eValue value) {
  const int type = static_cast<int>(state.range(0));
  const bool crossing = state.range(1) != 0;
  JobSystem* jobs = jobSystem(static_cast<unsigned int>(state.range(2)));
  const unsigned int count = value == eTrigger ? kTriggerPlayers : kPlayers;
  const std::vector<unsigned int> frames = keyFrames(crossing);
  // Sized before any lane takes an address from it, and declared before work so that it outlives
  // the lanes. Players and tracks share these six key lists.
  std::vector<std::vector<PlainKey>> keys(kLanes);
  for (unsigned int l = 0; l < kLanes; ++l) {
    for (unsigned int f : frames) {
      PlainKey key{f, {0, 0, 0, 0}};
      if (value == eColor) {
        const sColor c = keyColor(l, f);
        for (int j = 0; j < 4; ++j) key.value[j] = c[j];
      } else {
        key.value[0] = keyFloat(l, f);
      }
      keys[l].push_back(key);
    }
  }
  PlainWork work;
  // All players exist before the loop below stores pointers to their targets; growing the vector
  // later could invalidate them.
  work.players.resize(count);
  for (unsigned int p = 0; p < count; ++p) {
    PlainPlayer& player = work.players[p];
    player.frame = static_cast<float>(p % 512);
    for (unsigned int t = 0; t < kTracks; ++t) {
      for (unsigned int l = 0; l < kLanes; ++l) {
        // Type 3 marks a trigger lane, whose value is never computed because stepPlain leaves
        // before the polynomial.
        PlainLane lane{&keys[l], 0,       value == eTrigger ? 3 : type,
                       0,        {},      value == eColor ? 4u : 1u,
                       nullptr,  nullptr, nullptr,
                       false};
        Target& target = player.targets[t];
        if (value == eTrigger) {
          lane.trigger = &target;
        } else if (value == eColor) {
          // stepPlain indexes from red to reach the other channels, so it relies on the four bytes
          // lying next to each other in the order red, green, blue, alpha.
          lane.colorTarget = &target.mColor[l].red;
        } else {
          lane.floatTarget = &target.mFloat[l];
        }
        // The segment is set up for key 0 even if the player starts later. The first step moves
        // index to the right key: a player starting at 300 goes on to 301 and lands on key 301 in
        // a crossing run.
        enterSegment(lane);
        player.lanes.push_back(lane);
      }
    }
  }
  for (auto _ : state) runJobs(jobs, &work);
  state.SetItemsProcessed(state.iterations() * count * kTracks * kLanes);
}

void BM_F32_Sequencer(benchmark::State& state) { benchPlayer(state, eFloat); }
void BM_F32_Plain(benchmark::State& state) { benchPlain(state, eFloat); }
void BM_Color_Sequencer(benchmark::State& state) { benchPlayer(state, eColor); }
void BM_Color_Plain(benchmark::State& state) { benchPlain(state, eColor); }
void BM_Trigger_Sequencer(benchmark::State& state) { benchPlayer(state, eTrigger); }
void BM_Trigger_Plain(benchmark::State& state) { benchPlain(state, eTrigger); }

// Arguments: interpolation type (0 CONSTANT, 1 LINEAR, 2 HERMITE), crossing a key every frame,
// job threads.
void valueArguments(benchmark::internal::Benchmark* b) {
  for (int type : {0, 1, 2})
    for (int crossing : {0, 1})
      for (int threads : {1, 16}) b->Args({type, crossing, threads});
  // Wall time is needed because the work runs on job threads, which the calling thread's CPU time
  // would not show. The names become part of the run name that printRatios matches.
  b->ArgNames({"type", "crossing", "threads"})->UseRealTime();
}
void triggerArguments(benchmark::internal::Benchmark* b) {
  // Triggers have no interpolation to vary, so only the thread count changes.
  for (int threads : {1, 16}) b->Args({3, 1, threads});
  b->ArgNames({"type", "crossing", "threads"})->UseRealTime();
}

BENCHMARK(BM_F32_Sequencer)->Apply(valueArguments);
BENCHMARK(BM_F32_Plain)->Apply(valueArguments);
BENCHMARK(BM_Color_Sequencer)->Apply(valueArguments);
BENCHMARK(BM_Color_Plain)->Apply(valueArguments);
BENCHMARK(BM_Trigger_Sequencer)->Apply(triggerArguments);
BENCHMARK(BM_Trigger_Plain)->Apply(triggerArguments);

// ---------------------------------------------------------------------------------------------
// A seek in one lane of 4,096 keys.

std::vector<unsigned int> seekFrames() {
  // The fixed seed gives both seek benchmarks the same frames in the same order. The length of
  // 1,024 is a power of two, which lets the callers wrap with & 1023.
  std::mt19937 random(7);
  std::vector<unsigned int> frames(1024);
  for (unsigned int& f : frames) f = random() % kFrames;
  return frames;
}

void BM_Seek_Sequencer(benchmark::State& state) {
  SequencerResourceIntermediate* sequence = new SequencerResourceIntermediate;
  sequence->setEndFrame(kFrames - 1);
  sequence->addTrack(Target::getStaticTypeInfo(), "T");
  // An earlier trigger benchmark may have left this true.
  Target::sWithTriggers = false;
  Target target;
  List<ControlBase> controls;
  target.makeControlList(controls);
  // The first control is f0, the lane name the keys below are added under.
  sequence->addLane("T", *controls.begin());
  for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) delete *it;
  for (unsigned int f = 0; f < kFrames; ++f) {
    sequence->addKey("T", "f0", f, SR::eInterpolateConstant);
    float v = keyFloat(0, f);
    sequence->setKeyParameter("T", "f0", f, &v);
  }
  Sequencer player(nullptr);
  player.setResource(sequence);
  const std::vector<unsigned int> frames = seekFrames();
  unsigned int i = 0;
  for (auto _ : state) player.seek(frames[i++ & 1023]);
  state.SetItemsProcessed(state.iterations());
  // The player lives until the end of the function, so it must let go of the sequence before the
  // release.
  player.setResource(nullptr);
  sequence->release();
}

void BM_Seek_upperbound(benchmark::State& state) {
  std::vector<PlainKey> keys;
  for (unsigned int f = 0; f < kFrames; ++f) keys.push_back(PlainKey{f, {keyFloat(0, f), 0, 0, 0}});
  Target target;
  Target* out = &target;
  // Makes the target's address known outside the optimizer's view; together with ClobberMemory
  // this forces the store in every iteration.
  benchmark::DoNotOptimize(out);
  const std::vector<unsigned int> frames = seekFrames();
  unsigned int i = 0;
  for (auto _ : state) {
    const unsigned int f = frames[i++ & 1023];
    auto at =
        std::upper_bound(keys.begin(), keys.end(), f,
                         [](unsigned int frame, const PlainKey& key) { return frame < key.frame; });
    // upper_bound finds the first key past f, so the key before it is the one in effect: frame 10
    // finds key 11 and reads key 10. Frame 4,095 finds the end and reads the last key.
    out->mFloat[0] = (at == keys.begin() ? at : at - 1)->value[0];
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Seek_Sequencer);
BENCHMARK(BM_Seek_upperbound);

void printRatios(const bench::Runs& runs) {
  std::printf("\nLanes (seeks) per second of the player, and as a ratio to the plain loop's:\n");
  for (const auto& entry : runs.all()) {
    bench::sRunName parts;
    // Starts from the player's runs only, so each pair is printed once.
    if (!bench::splitRunName(entry.first, &parts) || parts.side != "Sequencer") continue;
    const std::string peerSide = parts.what == "Seek" ? "upperbound" : "Plain";
    const bench::sRun* peer = runs.find("BM_" + parts.what + "_" + peerSide + parts.arguments);
    const double ours = entry.second.counter("items_per_second");
    // The peer is absent when a filter left it out, and a rate of 0 cannot be divided by.
    if (peer == nullptr || peer->counter("items_per_second") <= 0) continue;
    // These are rates, so a ratio above 1 means the player is faster than the plain loop.
    std::printf("  %-48s %12.0f /s  %6.3f\n", (parts.what + parts.arguments).c_str(), ours,
                ours / peer->counter("items_per_second"));
  }
  // The seek has no arguments, so its name has no '/' to split at.
  const bench::sRun* seek = runs.find("BM_Seek_Sequencer");
  const bench::sRun* bound = runs.find("BM_Seek_upperbound");
  if (seek != nullptr && bound != nullptr && bound->counter("items_per_second") > 0) {
    std::printf("  %-48s %12.0f /s  %6.3f\n", "Seek", seek->counter("items_per_second"),
                seek->counter("items_per_second") / bound->counter("items_per_second"));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::initialize(&argc, argv)) return 1;
  // Must be set before the benchmarks run, since building a sequence formats its track names in an
  // AutoString.
  AutoString::setAllocator(new GPAllocator(64u << 20, "String", nullptr, 32, true));
  bench::runBenchmarks(printRatios);
  // The seek benchmarks create no job system, so a run filtered down to them has none to destroy.
  if (JobSystem::getInstance()) JobSystem::getInstance()->destroy();
  benchmark::Shutdown();
  return 0;
}
