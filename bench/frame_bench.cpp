// The program's whole frame as Quorvel runs it (every phase of every system, the statistics
// overlay, the UI's drawing, the command sort and the replay on the offscreen context), timed
// unpaced, frame after frame, on a copy of the repository's resources:
//   EmptyDesktop   the program as it starts;
//   Windows        the three manager windows and both editors open on the desktop;
//   Units/1000     1,000 animation units of the sample animation in game view 1;
//   Units/10000    10,000 of them, updated on all job threads;
//   Windows/every-call  the windows again, the replay sending every call one record at a time
//                  asks for (RenderSystem::setDriverStateCache(false)), the peer of Windows.
// Each frame's processor time of all threads is its cost; the shares of the closing and sort
// (the postprocess phase) and of the replay (executeCommand) are printed beside it, with each
// case's ratio to the frame budget of the highest frame rate, 240 a second (4.17 ms), the
// frame's wall time, and the OpenGL draw and state calls per frame. The processor time counts
// the job threads' waits for work and Mesa's software rasteriser: its drawing threads
// ("llvmpipe-N", printed apart) and what it does on the main thread inside the replay (all of it
// with LP_NUM_THREADS=0).
//
// --threads=N runs the program's job system on N threads (default: one per processor). The
// "Property" pool is enlarged here for 10,000 units (56 blocks each) and the animation
// primitives' particles get an allocator of their own; the program's sizes stay as they are.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "animation/animation.h"
#include "animation/animationlist.h"
#include "animation/animationunit.h"
#include "animation/unitsystem.h"
#include "bench/benchsupport.h"
#include "bench/programbenchsupport.h"
#include "engine/jobsystem.h"
#include "engine/quorvel.h"
#include "engine/rendersystem.h"
#include "engine/resourcesystem.h"
#include "object/objectbase.h"
#include "object/property.h"
#include "object/typeinfo.h"
#include "ui/uisystem.h"
#include "ui/uiwindow.h"

namespace {

const double kBudgetMs = 1000.0 / 240.0;
const unsigned int kWarmUpFrames = 30;
// 10,000 units of the sample animation and what the program itself holds.
const unsigned int kPropertyBlocks = 655360;
const unsigned int kParticleHeapSize = 64u << 20;
// The figures of the program before this work, and the goals set against them.
const double kWindowsCpuBeforeMs = 12.0;
const double kUnitsCpuBeforeMs = 214.0;
const double kUnitsWallGoalMs = 1000.0 / 60.0;

// Processor time of Mesa's drawing threads so far, from each thread's schedstat: over a run of
// many frames, in which they sleep between frames.
double rasteriserMs() {
  double ns = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.compare(0, 9, "llvmpipe-") != 0) continue;
    std::ifstream stat(task.path() / "schedstat");
    double runNs = 0;
    if (stat >> runNs) ns += runNs;
  }
  return ns / 1e6;
}

// The program's frame in its three steps, with the processor time of the last two.
class FrameQuorvel : public Quorvel {
 public:
  FrameQuorvel(const sInitializer* initializer, unsigned int threads)
      : Quorvel(initializer, sSetupSizes{threads, propertyPool()}) {}

  // Off the global heap, which the program's own pools and objects share.
  static AllocatorBase* propertyPool() {
    static BlockAllocator* pool = new BlockAllocator(PropertyBase::AllocatorBlockSize,
                                                     kPropertyBlocks, "Property", nullptr, true);
    return pool;
  }

  void update(float delta) override {
    buildFrame(delta);
    const double beforeSort = bench::processorMs();
    closeFrame();
    const double beforeReplay = bench::processorMs();
    // The calling thread's own clock: schedstat lags behind a running thread.
    const double threadBeforeReplay = bench::threadMs();
    showFrame();
    mMainReplayMs = bench::threadMs() - threadBeforeReplay;
    mSortMs = beforeReplay - beforeSort;
    mReplayMs = bench::processorMs() - beforeReplay;
    if (mPacedFrames != 0 && --mPacedFrames == 0) quit();
  }

  // The paced program at rest: the processor time of all threads per second of wall time over
  // that many frames of the event loop.
  double idleShare(unsigned int frames) {
    mPacedFrames = frames;
    const double start = bench::processorMs();
    const auto wallStart = std::chrono::steady_clock::now();
    execute();
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart)
            .count();
    return (bench::processorMs() - start) / wall;
  }

  unsigned int mPacedFrames = 0;

  double mSortMs = 0;
  double mReplayMs = 0;
  double mMainReplayMs = 0;  // of the main thread alone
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
    const unsigned int free = kPropertyBlocks - before / PropertyBase::AllocatorBlockSize;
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
  double mainReplayMs = 0;
  double wallMs = 0;
  double records = 0;
  double draws = 0;
  double states = 0;
  RenderSystem* render = RenderSystem::getInstance();
  const double rasteriserStart = rasteriserMs();
  for (auto _ : state) {
    const double start = bench::processorMs();
    const auto wallStart = std::chrono::steady_clock::now();
    application.update(1.0f);
    state.SetIterationTime((bench::processorMs() - start) / 1000.0);
    wallMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart)
            .count();
    sortMs += application.mSortMs;
    replayMs += application.mReplayMs;
    mainReplayMs += application.mMainReplayMs;
    records += render->getDrawCommandNum();
    draws += render->getGLDrawCallNum();
    states += render->getGLStateCallNum();
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["llvmpipe_ms"] = (rasteriserMs() - rasteriserStart) / frames;
  state.counters["wall_ms"] = wallMs / frames;
  state.counters["sort_ms"] = sortMs / frames;
  state.counters["replay_ms"] = replayMs / frames;
  state.counters["main_replay_ms"] = mainReplayMs / frames;
  state.counters["records"] = records / frames;
  state.counters["gl_draws"] = draws / frames;
  state.counters["gl_states"] = states / frames;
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

void openWindows(benchmark::State& state, bool everyCall) {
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
  RenderSystem::getInstance()->setDriverStateCache(!everyCall);
  runFrames(state, 0);
  RenderSystem::getInstance()->setDriverStateCache(true);
  for (UIWindow* window : opened) ui->removeWindow(window);
  gApplication->update(1.0f);
}

void BM_Frame_Windows(benchmark::State& state) { openWindows(state, false); }
void BM_Frame_WindowsEveryCall(benchmark::State& state) { openWindows(state, true); }

void BM_Frame_Units(benchmark::State& state) {
  runFrames(state, static_cast<unsigned int>(state.range(0)));
}

BENCHMARK(BM_Frame_EmptyDesktop)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Frame_Windows)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Frame_WindowsEveryCall)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Frame_Units)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

void printRatios(const bench::Runs& runs) {
  const char* kCases[][2] = {{"BM_Frame_EmptyDesktop/min_time:1.000/manual_time", "empty desktop"},
                             {"BM_Frame_Windows/min_time:1.000/manual_time", "five windows"},
                             {"BM_Frame_WindowsEveryCall/min_time:1.000/manual_time",
                              "  every call"},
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
    // The program's own share: all but Mesa's drawing threads and the main thread's replay,
    // which is almost all calls into Mesa.
    const double mesa = run->counter("llvmpipe_ms") + run->counter("main_replay_ms");
    std::printf(
        "  %-14s program %.3f ms, Mesa %.3f ms (drawing threads %.3f, main thread's replay "
        "%.3f); %g records, %g draw and %g state calls\n",
        "", ms - mesa, mesa, run->counter("llvmpipe_ms"), run->counter("main_replay_ms"),
        run->counter("records"), run->counter("gl_draws"), run->counter("gl_states"));
  }
  std::printf("Goals\n");
  if (const bench::sRun* run = runs.find(kCases[1][0])) {
    const double ms = run->seconds * 1000.0;
    const double wall = run->counter("wall_ms");
    std::printf("  five windows wall %.3f ms, goal <= %.2f: %s\n", wall, kBudgetMs,
                bench::goalText(wall <= kBudgetMs));
    std::printf("  five windows processor %.3f ms, goal <= %.2f (half of %.0f): %s\n", ms,
                kWindowsCpuBeforeMs / 2, kWindowsCpuBeforeMs,
                bench::goalText(ms <= kWindowsCpuBeforeMs / 2));
    if (const bench::sRun* peer = runs.find(kCases[2][0]))
      std::printf(
          "  five windows against every call: %.2f of its processor time, %.2f of its "
          "draw calls, %.2f of its state calls\n",
          ms / (peer->seconds * 1000.0), run->counter("gl_draws") / peer->counter("gl_draws"),
          run->counter("gl_states") / peer->counter("gl_states"));
  }
  if (const bench::sRun* run = runs.find(kCases[4][0])) {
    const double ms = run->seconds * 1000.0;
    const double wall = run->counter("wall_ms");
    std::printf("  10,000 units wall %.3f ms, goal <= %.2f: %s\n", wall, kUnitsWallGoalMs,
                bench::goalText(wall <= kUnitsWallGoalMs));
    std::printf("  10,000 units processor %.3f ms, goal <= %.1f (a third of %.0f): %s\n", ms,
                kUnitsCpuBeforeMs / 3, kUnitsCpuBeforeMs,
                bench::goalText(ms <= kUnitsCpuBeforeMs / 3));
  }
}

// Takes --threads=N out of the arguments; 0 when it is not given.
unsigned int takeThreads(int* argc, char** argv) {
  unsigned int threads = 0;
  for (const std::string& value : bench::takeFlag(argc, argv, "--threads="))
    threads = static_cast<unsigned int>(std::strtoul(value.c_str(), nullptr, 10));
  return threads;
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned int threads = takeThreads(&argc, argv);
  if (!bench::initialize(&argc, argv)) return 1;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  bench::ResourcesCopy resources("quorvel-frame-");
  // The particles of 10,000 units' generators would fill the global heap; this heap is freed
  // by the process's end.
  AnimPrimitive::setAllocator(new GPAllocator(kParticleHeapSize, "Particles", nullptr, 32, true));
  {
    FrameQuorvel application(&bench::kProgramInitializer, threads);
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
