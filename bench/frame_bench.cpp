// The program's whole frame as Quorvel runs it (every phase of every system, the statistics
// overlay, the UI's drawing, the command sort and the replay on the offscreen context), timed
// unpaced, frame after frame, on a copy of the repository's resources:
//   EmptyDesktop   the program as it starts;
//   Windows        the three manager windows and both editors open on the desktop;
//   Units/1000     1,000 animation units of the sample animation in game view 1;
//   Units/10000    10,000 of them, updated on all job threads.
// Each frame's processor time of all threads is its cost; the shares of the closing and sort
// (the postprocess phase) and of the replay (executeCommand) are printed beside it, with each
// case's ratio to the frame budget of the highest frame rate, 240 a second (4.17 ms), and the
// frame's wall time. The processor time counts the job threads' waits for work and, with
// Mesa's software rasteriser, its drawing threads.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "animation/animationlist.h"
#include "animation/animationunit.h"
#include "animation/unitsystem.h"
#include "bench/benchsupport.h"
#include "bench/programbenchsupport.h"
#include "engine/jobsystem.h"
#include "engine/quorvel.h"
#include "engine/resourcesystem.h"
#include "object/objectbase.h"
#include "object/property.h"
#include "object/typeinfo.h"
#include "ui/uisystem.h"
#include "ui/uiwindow.h"

namespace {

const double kBudgetMs = 1000.0 / 240.0;
const unsigned int kWarmUpFrames = 30;

double processorMs() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The program's frame in its three steps, with the processor time of the last two.
class FrameQuorvel : public Quorvel {
 public:
  explicit FrameQuorvel(const sInitializer* initializer) : Quorvel(initializer) {}

  void update(float delta) override {
    buildFrame(delta);
    const double beforeSort = processorMs();
    closeFrame();
    const double beforeReplay = processorMs();
    showFrame();
    mSortMs = beforeReplay - beforeSort;
    mReplayMs = processorMs() - beforeReplay;
    if (mPacedFrames != 0 && --mPacedFrames == 0) quit();
  }

  // The paced program at rest: the processor time of all threads per second of wall time over
  // that many frames of the event loop.
  double idleShare(unsigned int frames) {
    mPacedFrames = frames;
    const double start = processorMs();
    const auto wallStart = std::chrono::steady_clock::now();
    execute();
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart)
            .count();
    return (processorMs() - start) / wall;
  }

  unsigned int mPacedFrames = 0;

  double mSortMs = 0;
  double mReplayMs = 0;
};

// One program for every case: the class allocators are set once a process.
FrameQuorvel* gApplication = nullptr;

// The sample animation list's first animation, on units spread over game view 1 (-512..512,
// -384..384 around its centre).
// Each unit's player binds its own copy of every lane's control and property, blocks of the
// "Property" pool; false (with the reason) when the pool cannot hold that many units.
bool addUnits(unsigned int count, std::vector<AnimationUnit*>* added, std::string* error) {
  AnimationListIntermediate* list =
      ResourceSystem::getInstance()->createResource<AnimationListIntermediate>("sample");
  if (list == nullptr) {
    *error = "the sample animation list did not load";
    return false;
  }
  AllocatorBase* pool = PropertyBase::getAllocator();
  const unsigned int before = pool->getUsedSize();
  {
    AnimationUnit probe;
    probe.setAnimationList(list);
    probe.setCurrentAnimation(0);
    const unsigned int blocks = (pool->getUsedSize() - before) / PropertyBase::AllocatorBlockSize;
    const unsigned int free =
        PropertyBase::AllocatorBlockCount - before / PropertyBase::AllocatorBlockSize;
    if (blocks != 0 && count > free / blocks) {
      *error = "not run: a unit of the sample animation takes " + std::to_string(blocks) +
               " blocks of the Property pool, which holds " + std::to_string(free / blocks) +
               " such units";
      list->release();
      return false;
    }
  }
  std::mt19937 random(7);
  std::uniform_int_distribution<int> x(-480, 480);
  std::uniform_int_distribution<int> y(-352, 352);
  for (unsigned int i = 0; i < count; ++i) {
    AnimationUnit* unit = new AnimationUnit;
    unit->setPosition(sVector(sFixed(x(random), 16), sFixed(y(random), 16)));
    unit->setAnimationList(list);
    unit->setCurrentAnimation(0);
    UnitSystem::getInstance()->addUnit(unit);
    added->push_back(unit);
  }
  list->release();
  return true;
}

void runFrames(benchmark::State& state, unsigned int units) {
  FrameQuorvel& application = *gApplication;
  std::vector<AnimationUnit*> added;
  std::string error;
  if (units != 0 && !addUnits(units, &added, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (unsigned int i = 0; i < kWarmUpFrames; ++i) application.update(1.0f);
  double sortMs = 0;
  double replayMs = 0;
  double wallMs = 0;
  for (auto _ : state) {
    const double start = processorMs();
    const auto wallStart = std::chrono::steady_clock::now();
    application.update(1.0f);
    state.SetIterationTime((processorMs() - start) / 1000.0);
    wallMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart)
            .count();
    sortMs += application.mSortMs;
    replayMs += application.mReplayMs;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["wall_ms"] = wallMs / frames;
  state.counters["sort_ms"] = sortMs / frames;
  state.counters["replay_ms"] = replayMs / frames;
  state.counters["threads"] = JobSystem::getInstance()->getJobThreadNum();
  // The next case starts from the empty desktop again: killed units go a frame after.
  for (AnimationUnit* unit : added) unit->kill();
  for (unsigned int i = 0; i < 3; ++i) application.update(1.0f);
}

void BM_Frame_EmptyDesktop(benchmark::State& state) { runFrames(state, 0); }

// The windows a user opens from the desktop's menu and its tool picker, made by class name as
// the picker makes them, cascaded so that each shows its title and most of its client.
const char* const kOpenWindows[] = {"SystemInfoWindow", "ResourceInfoWindow", "UnitInfoWindow",
                                    "SequencerTool", "AnimTool"};

void BM_Frame_Windows(benchmark::State& state) {
  UISystem* ui = UISystem::getInstance();
  std::vector<UIWindow*> opened;
  int offset = 0;
  for (const char* name : kOpenWindows) {
    const TypeInfo* type = TypeInfo::find(name);
    ObjectBase* object = type ? type->newInstance() : nullptr;
    if (object == nullptr) {
      state.SkipWithError((std::string(name) + " is not built").c_str());
      for (UIWindow* window : opened) ui->removeWindow(window);
      gApplication->update(1.0f);
      return;
    }
    UIWindow* window = static_cast<UIWindow*>(object);
    window->setPosition(sPoint(16 + offset, 32 + offset));
    offset += 48;
    ui->addWindow(window);
    opened.push_back(window);
  }
  runFrames(state, 0);
  for (UIWindow* window : opened) ui->removeWindow(window);
  gApplication->update(1.0f);
}
void BM_Frame_Units(benchmark::State& state) {
  runFrames(state, static_cast<unsigned int>(state.range(0)));
}

BENCHMARK(BM_Frame_EmptyDesktop)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Frame_Windows)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Frame_Units)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

void printRatios(const bench::Runs& runs) {
  const char* kCases[][2] = {{"BM_Frame_EmptyDesktop/min_time:1.000/manual_time", "empty desktop"},
                             {"BM_Frame_Windows/min_time:1.000/manual_time", "five windows"},
                             {"BM_Frame_Units/1000/min_time:1.000/manual_time", "1,000 units"},
                             {"BM_Frame_Units/10000/min_time:1.000/manual_time", "10,000 units"}};
  std::printf("\nProcessor time of all threads per frame, against the 240 Hz budget (%.2f ms)\n",
              kBudgetMs);
  for (const auto& c : kCases) {
    const bench::sRun* run = runs.find(c[0]);
    if (run == nullptr) continue;
    const double ms = run->seconds * 1000.0;
    std::printf(
        "  %-14s %7.3f ms  sort %4.1f%%  replay %4.1f%%  %5.2fx budget  (wall %.3f ms, %g "
        "threads)\n",
        c[1], ms, 100.0 * run->counter("sort_ms") / ms, 100.0 * run->counter("replay_ms") / ms,
        ms / kBudgetMs, run->counter("wall_ms"), run->counter("threads"));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::initialize(&argc, argv)) return 1;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  bench::ResourcesCopy resources("quorvel-frame-");
  {
    FrameQuorvel application(&bench::kProgramInitializer);
    application.setup();
    gApplication = &application;
    bench::runBenchmarks(printRatios);
    std::printf("  idle program   %.1f ms of processor time per second of wall time\n",
                1000.0 * application.idleShare(720));
    gApplication = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
