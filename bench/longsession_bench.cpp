// The program through a long session, in process on the offscreen context, unpaced: the
// sequence editor on sample.seq.xml and the animation editor on sample.asq.xml sought to their
// start and then played and stopped every 3 s of session time (a click on each title bar and
// F5), 20 coordinate units in game view 1, frames on a clock of 89 frames a second
// (tests/program/longsession.h). Each block of 1,000 frames is timed; the program prints the
// cost of the first and the last block, processor time of all threads and wall time per frame,
// with each frame's work (commands, vertices, the replay's state changes) beside it, against
// the goal that the last block costs at most 10 % more than the first.
// One session a process (the class allocators are set once); --frames=N sets its length, in
// blocks of 1,000 (20,000 by default):
//   build/bench/longsession_bench
//   build/bench/longsession_bench --frames=5000
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "bench/programbenchsupport.h"
#include "engine/quorvel.h"
#include "tests/program/longsession.h"

namespace {

const unsigned int kBlockFrames = 1000;
const double kGoal = 1.10;
unsigned int gFrames = 20000;

double processorMs() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }
// The main thread's own processor time: the frame's steps and the replay's calls, without the
// job threads' waits for work or the rasteriser's threads.
double mainThreadMs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return 1000.0 * static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e6;
}

struct sBlock {
  double processorMs = 0;
  double wallMs = 0;
  double mainThreadMs = 0;
  // The median frame's wall time: other builds on the machine take whole stretches of frames.
  double medianWallMs = 0;
  testing_program::LongSession::sWork work;
};

void BM_LongSession(benchmark::State& state) {
  const unsigned int frames = gFrames;
  std::vector<sBlock> blocks;
  for (auto _ : state) {
    bench::ResourcesCopy resources("quorvel-longsession-");
    testing_systems::useScriptedHID();
    const int keyboard = testing_systems::addKeyboard();
    {
      testing_program::LongSession session;
      Quorvel application(&bench::kProgramInitializer);
      application.setup();
      std::string error;
      if (!session.start(&application, keyboard, &error)) {
        state.SkipWithError(error.empty() ? "the players did not start" : error.c_str());
        break;
      }
      const double start = processorMs();
      for (unsigned int done = 0; done < frames; done += kBlockFrames) {
        sBlock block;
        std::vector<double> frameMs;
        frameMs.reserve(kBlockFrames);
        const double before = processorMs();
        const double mainBefore = mainThreadMs();
        const auto wallStart = std::chrono::steady_clock::now();
        for (unsigned int i = 0; i < kBlockFrames; ++i) {
          const auto frameStart = std::chrono::steady_clock::now();
          block.work += session.frame();
          frameMs.push_back(std::chrono::duration<double, std::milli>(
                                std::chrono::steady_clock::now() - frameStart)
                                .count());
        }
        block.wallMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart)
                .count();
        block.processorMs = processorMs() - before;
        block.mainThreadMs = mainThreadMs() - mainBefore;
        std::nth_element(frameMs.begin(), frameMs.begin() + kBlockFrames / 2, frameMs.end());
        block.medianWallMs = frameMs[kBlockFrames / 2];
        blocks.push_back(block);
      }
      state.SetIterationTime((processorMs() - start) / 1000.0);
    }
    testing_systems::restoreHID();
  }
  if (blocks.size() < 2) return;
  const sBlock& first = blocks.front();
  const sBlock& last = blocks.back();
  const double n = kBlockFrames;
  state.counters["first_ms"] = first.processorMs / n;
  state.counters["last_ms"] = last.processorMs / n;
  state.counters["first_wall_ms"] = first.wallMs / n;
  state.counters["last_wall_ms"] = last.wallMs / n;
  state.counters["first_median_ms"] = first.medianWallMs;
  state.counters["last_median_ms"] = last.medianWallMs;
  state.counters["first_main_ms"] = first.mainThreadMs / n;
  state.counters["last_main_ms"] = last.mainThreadMs / n;
  state.counters["first_draws"] = static_cast<double>(first.work.draws) / n;
  state.counters["last_draws"] = static_cast<double>(last.work.draws) / n;
  state.counters["first_vertices"] = static_cast<double>(first.work.vertices) / n;
  state.counters["last_vertices"] = static_cast<double>(last.work.vertices) / n;
  state.counters["first_changes"] = static_cast<double>(first.work.stateChanges) / n;
  state.counters["last_changes"] = static_cast<double>(last.work.stateChanges) / n;
  std::printf(
      "  block  processor ms  main thread ms  wall ms  median wall ms  draws  vertices  state "
      "changes (a frame)\n");
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const sBlock& b = blocks[i];
    std::printf("  %5zu  %12.3f  %14.3f  %7.3f  %14.3f  %5.1f  %8.1f  %13.1f\n", i + 1,
                b.processorMs / n, b.mainThreadMs / n, b.wallMs / n, b.medianWallMs,
                static_cast<double>(b.work.draws) / n, static_cast<double>(b.work.vertices) / n,
                static_cast<double>(b.work.stateChanges) / n);
  }
}

BENCHMARK(BM_LongSession)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void printRatios(const bench::Runs& runs) {
  {
    const char* name = "BM_LongSession/iterations:1/manual_time";
    const bench::sRun* run = runs.find(name);
    if (run == nullptr) return;
    const double first = run->counter("first_ms");
    const double last = run->counter("last_ms");
    const double firstWall = run->counter("first_wall_ms");
    const double lastWall = run->counter("last_wall_ms");
    const double firstMedian = run->counter("first_median_ms");
    const double lastMedian = run->counter("last_median_ms");
    const double firstMain = run->counter("first_main_ms");
    const double lastMain = run->counter("last_main_ms");
    if (first <= 0 || firstWall <= 0) return;
    std::printf("\n%s, %u frames: the last 1,000 against the first 1,000\n", name, gFrames);
    std::printf("  processor time  %.3f -> %.3f ms a frame  %.3f  (goal at most %.2f: %s)\n", first,
                last, last / first, kGoal, last / first <= kGoal ? "met" : "NOT MET");
    std::printf("  wall time       %.3f -> %.3f ms a frame  %.3f  (goal at most %.2f: %s)\n",
                firstWall, lastWall, lastWall / firstWall, kGoal,
                lastWall / firstWall <= kGoal ? "met" : "NOT MET");
    if (firstMedian > 0)
      std::printf("  median frame    %.3f -> %.3f ms  %.3f  (goal at most %.2f: %s)\n", firstMedian,
                  lastMedian, lastMedian / firstMedian, kGoal,
                  lastMedian / firstMedian <= kGoal ? "met" : "NOT MET");
    if (firstMain > 0)
      std::printf("  main thread     %.3f -> %.3f ms a frame  %.3f  (goal at most %.2f: %s)\n",
                  firstMain, lastMain, lastMain / firstMain, kGoal,
                  lastMain / firstMain <= kGoal ? "met" : "NOT MET");
    std::printf(
        "  per frame: draws %.1f -> %.1f, vertices %.1f -> %.1f, state changes %.1f -> %.1f\n",
        run->counter("first_draws"), run->counter("last_draws"), run->counter("first_vertices"),
        run->counter("last_vertices"), run->counter("first_changes"), run->counter("last_changes"));
  }
}

// Takes --frames=N out of the arguments; false when N is not a whole number of blocks.
bool takeFrames(int* argc, char** argv) {
  const std::string flag = "--frames=";
  int kept = 1;
  bool valid = true;
  for (int i = 1; i < *argc; ++i) {
    const std::string argument = argv[i];
    if (argument.compare(0, flag.size(), flag) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    const std::string digits = argument.substr(flag.size());
    unsigned long value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9' || value > 100000000ul) {
        valid = false;
        break;
      }
      value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (digits.empty() || value < 2 * kBlockFrames || value % kBlockFrames != 0) valid = false;
    if (valid) gFrames = static_cast<unsigned int>(value);
  }
  *argc = kept;
  argv[kept] = nullptr;
  if (!valid) std::fprintf(stderr, "--frames takes a multiple of 1000, at least 2000\n");
  return valid;
}

}  // namespace

int main(int argc, char** argv) {
  if (!takeFrames(&argc, argv)) return 1;
  if (!bench::initialize(&argc, argv)) return 1;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  bench::runBenchmarks(printRatios);
  benchmark::Shutdown();
  return 0;
}
