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
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/benchsupport.h"
#include "bench/programbenchsupport.h"
#include "engine/quorvel.h"
#include "tests/program/longsession.h"

namespace {

const unsigned int kBlockFrames = 1000;
const double kGoal = 1.10;
unsigned int gFrames = 20000;

struct sBlock {
  double processorMs = 0;
  double wallMs = 0;
  // The main thread's own processor time: the frame's steps and the replay's calls, without the
  // job threads' waits for work or the rasteriser's threads.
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
      const double start = bench::processorMs();
      for (unsigned int done = 0; done < frames; done += kBlockFrames) {
        sBlock block;
        std::vector<double> frameMs;
        frameMs.reserve(kBlockFrames);
        const double before = bench::processorMs();
        const double mainBefore = bench::threadMs();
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
        block.processorMs = bench::processorMs() - before;
        block.mainThreadMs = bench::threadMs() - mainBefore;
        std::nth_element(frameMs.begin(), frameMs.begin() + kBlockFrames / 2, frameMs.end());
        block.medianWallMs = frameMs[kBlockFrames / 2];
        blocks.push_back(block);
      }
      state.SetIterationTime((bench::processorMs() - start) / 1000.0);
    }
    testing_systems::restoreHID();
  }
  if (blocks.size() < 2) return;
  const sBlock& first = blocks.front();
  const sBlock& last = blocks.back();
  const double n = kBlockFrames;
  // Each figure of a block a frame, as the counters "first_<name>" and "last_<name>".
  const std::pair<const char*, double (*)(const sBlock&)> kCounters[] = {
      {"ms", [](const sBlock& b) { return b.processorMs / kBlockFrames; }},
      {"wall_ms", [](const sBlock& b) { return b.wallMs / kBlockFrames; }},
      {"median_ms", [](const sBlock& b) { return b.medianWallMs; }},
      {"main_ms", [](const sBlock& b) { return b.mainThreadMs / kBlockFrames; }},
      {"draws", [](const sBlock& b) { return static_cast<double>(b.work.draws) / kBlockFrames; }},
      {"vertices",
       [](const sBlock& b) { return static_cast<double>(b.work.vertices) / kBlockFrames; }},
      {"changes",
       [](const sBlock& b) { return static_cast<double>(b.work.stateChanges) / kBlockFrames; }},
  };
  for (const auto& counter : kCounters) {
    state.counters[std::string("first_") + counter.first] = counter.second(first);
    state.counters[std::string("last_") + counter.first] = counter.second(last);
  }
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
    if (run->counter("first_ms") <= 0 || run->counter("first_wall_ms") <= 0) return;
    std::printf("\n%s, %u frames: the last 1,000 against the first 1,000\n", name, gFrames);
    struct sRatio {
      const char* what;
      const char* counter;  // without "first_" or "last_"
      const char* unit;
    };
    const sRatio kRatios[] = {{"processor time", "ms", "ms a frame"},
                              {"wall time", "wall_ms", "ms a frame"},
                              {"median frame", "median_ms", "ms"},
                              {"main thread", "main_ms", "ms a frame"}};
    for (const sRatio& ratio : kRatios) {
      const double first = run->counter(std::string("first_") + ratio.counter);
      const double last = run->counter(std::string("last_") + ratio.counter);
      if (first <= 0) continue;
      std::printf("  %-16s%.3f -> %.3f %s  %.3f  (goal at most %.2f: %s)\n", ratio.what, first,
                  last, ratio.unit, last / first, kGoal, bench::goalText(last / first <= kGoal));
    }
    std::printf(
        "  per frame: draws %.1f -> %.1f, vertices %.1f -> %.1f, state changes %.1f -> %.1f\n",
        run->counter("first_draws"), run->counter("last_draws"), run->counter("first_vertices"),
        run->counter("last_vertices"), run->counter("first_changes"), run->counter("last_changes"));
  }
}

// Takes --frames=N out of the arguments; false when N is not a whole number of blocks.
bool takeFrames(int* argc, char** argv) {
  bool valid = true;
  for (const std::string& digits : bench::takeFlag(argc, argv, "--frames=")) {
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
