// The program at rest: the whole Quorvel application (every system, the statistics overlay, the
// frame pacing at its maximum rate) runs on a copy of the repository's resources for a few
// seconds of wall time, and the process's processor time and the context switches of all its
// threads are counted over that time. Printed: processor time per second of wall time, frames
// per second, and wake-ups (context switches) per frame of the main thread and of all threads.
// There is no peer: the figures are compared with those of earlier runs. Each repetition runs
// the program in a process of its own.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/benchsupport.h"
#include "bench/programbenchsupport.h"
#include "engine/quorvel.h"
#include "platform/eventloop.h"

namespace fs = std::filesystem;

namespace {

// Frames before the counting starts: the first ones load and convert what the program shows.
const unsigned int kWarmUpFrames = 120;
const double kMeasuredSeconds = 3.0;

// Voluntary and involuntary context switches of one thread, from the system's status file.
unsigned long long contextSwitches(const fs::path& status) {
  unsigned long long total = 0;
  std::ifstream in(status);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 24, "voluntary_ctxt_switches:") == 0 ||
        line.compare(0, 27, "nonvoluntary_ctxt_switches:") == 0)
      total += std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 10);
  }
  return total;
}

// Of every thread of this process: the job threads, and those of the OpenGL driver too.
unsigned long long allContextSwitches() {
  unsigned long long total = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task"))
    total += contextSwitches(task.path() / "status");
  return total;
}

struct sSample {
  std::chrono::steady_clock::time_point wall;
  std::clock_t processor;
  unsigned long long mainSwitches;  // the calling (main) thread's
  unsigned long long switches;
  unsigned int frame;
};

// Taken on the main thread.
sSample sample(unsigned int frame) {
  return {std::chrono::steady_clock::now(), std::clock(),
          contextSwitches("/proc/thread-self/status"), allContextSwitches(), frame};
}

// The application as the program runs it, ending itself once the counting is over.
class IdleQuorvel : public Quorvel {
 public:
  explicit IdleQuorvel(const sInitializer* initializer) : Quorvel(initializer) {}

  void update(float delta) override {
    Quorvel::update(delta);
    const unsigned int frame = getCurrentFrame();
    if (frame == kWarmUpFrames) mStart = sample(frame);
    if (frame <= kWarmUpFrames || mDone) return;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart.wall).count();
    if (seconds < kMeasuredSeconds) return;
    mEnd = sample(frame);
    mDone = true;
    platform::quitEventLoop();
  }

  sSample mStart = {};
  sSample mEnd = {};
  bool mDone = false;
};

// The figures of one run of the program, as the child process prints them.
struct sFigures {
  double seconds;
  double cpuPerSecond;
  double framesPerSecond;
  double wakeupsPerFrame;
  double allThreadsPerFrame;
};

const char kChildFlag[] = "--idle-child";
const char kFiguresLine[] = "idle figures:";

// The child's part: the program once, on its own copy of the resources. A program's class
// allocators are set once per process, so each repetition is a process of its own.
int runProgramOnce() {
  bench::ResourcesCopy resources("quorvel-idle-");
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  IdleQuorvel application(&bench::kProgramInitializer);
  application.setup();
  application.execute();
  if (!application.mDone) return 1;
  const sSample& a = application.mStart;
  const sSample& b = application.mEnd;
  const double seconds = std::chrono::duration<double>(b.wall - a.wall).count();
  const double frames = b.frame - a.frame;
  std::printf("%s %.9f %.9f %.9f %.9f %.9f\n", kFiguresLine, seconds,
              (static_cast<double>(b.processor - a.processor) / CLOCKS_PER_SEC) / seconds,
              frames / seconds, static_cast<double>(b.mainSwitches - a.mainSwitches) / frames,
              static_cast<double>(b.switches - a.switches) / frames);
  return 0;
}

// Runs this program again as a child that runs the program once; false when it printed no
// figures.
bool runChild(sFigures* figures) {
  // The shell popen starts would be /proc/self/exe itself: the path is read here.
  const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() + "' " + kChildFlag;
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return false;
  bool found = false;
  char line[512];
  while (std::fgets(line, sizeof(line), child) != nullptr) {
    const std::size_t size = sizeof(kFiguresLine) - 1;
    if (std::strncmp(line, kFiguresLine, size) != 0) continue;
    found = std::sscanf(line + size, "%lf %lf %lf %lf %lf", &figures->seconds,
                        &figures->cpuPerSecond, &figures->framesPerSecond,
                        &figures->wakeupsPerFrame, &figures->allThreadsPerFrame) == 5;
  }
  return pclose(child) == 0 && found;
}

void BM_IdleProgram(benchmark::State& state) {
  for (auto _ : state) {
    sFigures figures = {};
    if (!runChild(&figures)) {
      state.SkipWithError("the program ended before the counting was over");
      break;
    }
    state.SetIterationTime(figures.seconds);
    state.counters["cpu_per_s"] = figures.cpuPerSecond;
    state.counters["frames_per_s"] = figures.framesPerSecond;
    state.counters["wakeups_per_frame"] = figures.wakeupsPerFrame;
    state.counters["all_threads_per_frame"] = figures.allThreadsPerFrame;
  }
}

BENCHMARK(BM_IdleProgram)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void printFigures(const bench::Runs& runs) {
  const bench::sRun* idle = runs.find("BM_IdleProgram/iterations:1/manual_time");
  if (idle == nullptr) return;
  std::printf(
      "\nIdle program: %.1f ms of processor time per second of wall time (all threads, the\n"
      "OpenGL driver's included), %.1f frames per second, %.2f wake-ups (context switches)\n"
      "of the main thread per frame, %.2f of all threads\n",
      idle->counter("cpu_per_s") * 1000.0, idle->counter("frames_per_s"),
      idle->counter("wakeups_per_frame"), idle->counter("all_threads_per_frame"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], kChildFlag) == 0) return runProgramOnce();
  if (!bench::initialize(&argc, argv)) return 1;
  bench::runBenchmarks(printFigures);
  benchmark::Shutdown();
  return 0;
}
