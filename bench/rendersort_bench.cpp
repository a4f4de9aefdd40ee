// The frame's command sort against std::stable_sort of the same entries on the main thread, at
// 1,024, 4,096 and 16,384 entries of a frame's keys, and the same sort as merge passes of loop
// jobs on 1, 4 and 16 job threads; each checks its order against std::stable_sort's. Then the
// recording throughput of textured quads into draw contexts on 1 and 8 threads. After the
// table the sorts' times are printed as ratios to std::stable_sort's.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "engine/application.h"
#include "engine/commandsort.h"
#include "engine/drawcontext.h"
#include "engine/jobsystem.h"
#include "engine/renderobject.h"
#include "engine/rendersystem.h"
#include "foundation/random.h"

namespace {

typedef RenderSystem::sCommand sCommand;

const unsigned int kMaxThreads = 16;
const unsigned int kQuadsPerThread = 2048;

// Entries as a frame appends them: each draw context's runs of equal keys one after another,
// the views, draw levels and sub-levels of units and windows all varying, and the end record.
struct SortInput {
  explicit SortInput(unsigned int count) : records(count), entries(count), sorted(count) {
    RandomLCG random(count);
    unsigned int i = 0;
    while (i + 1 < count) {
      const u32 r = random.randomU32();
      const u32 view = r % 7;
      const u32 level = (r >> 3) % 24 * 160 + (r >> 8) % 3;
      const u32 subLevel = (random.randomU32() >> 8) & 0xFFFF;
      const u32 key = view << 28 | level << 16 | subLevel;
      // A batch of a draw context: one to eight commands with the same state.
      for (unsigned int n = 1 + (r >> 24) % 8; n != 0 && i + 1 < count; --n, ++i)
        records[i] = {RenderSystem::eCommandDraw, key};
    }
    records[count - 1] = {RenderSystem::eCommandEnd, 0xFFFFFFFFu};
    for (unsigned int e = 0; e < count; ++e) entries[e] = &records[e];
    sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(), less);
  }
  static bool less(const sCommand* a, const sCommand* b) { return a->key < b->key; }
  // The order std::stable_sort gives, which every sort here must give.
  bool matches(sCommand* const* result) const {
    return std::equal(sorted.begin(), sorted.end(), result);
  }
  std::vector<sCommand> records;
  std::vector<sCommand*> entries;
  std::vector<sCommand*> sorted;
};

// Times sort(first, second, count, jobs) over a fresh copy of a frame's entries each round, and
// checks its last result against std::stable_sort.
template <typename Sort>
void timeSort(benchmark::State& state, Sort sort) {
  const unsigned int count = static_cast<unsigned int>(state.range(0));
  JobSystem* jobs = JobSystem::getInstance();
  SortInput input(count);
  std::vector<sCommand*> first(count);
  std::vector<sCommand*> second(count);
  sCommand** result = nullptr;
  for (auto _ : state) {
    std::memcpy(first.data(), input.entries.data(), count * sizeof(sCommand*));
    result = sort(first.data(), second.data(), count, jobs);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * count);
  if (!input.matches(result)) state.SkipWithError("not the order of std::stable_sort");
}

// The frame's sort runs on the calling thread whatever the job system's thread count: a frame's
// entries sort faster there than the merge passes below run on the job threads.
void BM_CommandSort(benchmark::State& state) { timeSort(state, CommandSort::sort); }

// Blocks of width that cover count entries, the last one possibly short.
unsigned int blockNum(unsigned int count, unsigned int width) {
  return count / width + (count % width != 0 ? 1u : 0u);
}

// The bottom-up merge sort with each pass one batch of loop jobs over the job threads: the
// four-entry blocks first, then the merges of doubling width (count above 4).
sCommand** mergeOnJobThreads(sCommand** first, sCommand** second, unsigned int count,
                             JobSystem* jobs) {
  CommandSort sorter;
  CommandSort::sPass pass = {count, 4, first, second};
  jobs->executeLoopJob(&sorter, &CommandSort::sortCommandJob4, 0u, blockNum(count, 4), &pass);
  while (pass.width < count) {
    pass.width *= 2;
    std::swap(pass.source, pass.target);
    jobs->executeLoopJob(&sorter, &CommandSort::sortCommandJob, 0u, blockNum(count, pass.width),
                         &pass);
  }
  return pass.target;
}

void BM_MergePasses(benchmark::State& state) {
  JobSystem::getInstance()->setJobThreadNum(static_cast<unsigned int>(state.range(1)));
  timeSort(state, mergeOnJobThreads);
}

void BM_StableSort(benchmark::State& state) {
  const unsigned int count = static_cast<unsigned int>(state.range(0));
  SortInput input(count);
  std::vector<sCommand*> first(count);
  for (auto _ : state) {
    std::memcpy(first.data(), input.entries.data(), count * sizeof(sCommand*));
    std::stable_sort(first.begin(), first.end(), SortInput::less);
    benchmark::DoNotOptimize(first.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_CommandSort)->Arg(1024)->Arg(4096)->Arg(16384)->ArgName("entries")->UseRealTime();
BENCHMARK(BM_MergePasses)
    ->ArgsProduct({{1024, 4096, 16384}, {1, 4, 16}})
    ->ArgNames({"entries", "threads"})
    ->UseRealTime();
BENCHMARK(BM_StableSort)->Arg(1024)->Arg(4096)->Arg(16384)->ArgName("entries")->UseRealTime();

// ---------------------------------------------------------------------------------------------
// Recording

class BenchApplication : public Application {
 public:
  explicit BenchApplication(const sInitializer* initializer) : Application(initializer) {}
  void setup() override {}
  void update(float) override {}
};

Texture* gpTexture = nullptr;

class QuadRecorder {
 public:
  // Each job fills its thread's context with textured quads, as a unit or a window would.
  void record(void*, void* threadData) {
    DrawContext* context = static_cast<DrawContext*>(threadData);
    context->setVertexDecl(DrawContext::eVertexDeclTextured);
    context->setTexture(gpTexture);
    context->setBlendMode(DrawContext::eBlendModeAlpha);
    for (unsigned int i = 0; i < kQuadsPerThread; ++i) {
      DrawContext::sTexturedVertex* v = static_cast<DrawContext::sTexturedVertex*>(
          context->allocateVertices(DrawContext::ePrimitiveQuads, 4));
      const sFixed left(static_cast<int>(i % 1000), 16);
      const sFixed top(static_cast<int>(i % 700), 16);
      const sFixed right = left + sFixed(16, 16);
      const sFixed bottom = top + sFixed(16, 16);
      v[0] = {left, top, sColor::White, 0, 0};
      v[1] = {right, top, sColor::White, 16, 0};
      v[2] = {left, bottom, sColor::White, 0, 16};
      v[3] = {right, bottom, sColor::White, 16, 16};
    }
  }
};

void BM_RecordTexturedQuads(benchmark::State& state) {
  const unsigned int threads = static_cast<unsigned int>(state.range(0));
  JobSystem* jobs = JobSystem::getInstance();
  jobs->setJobThreadNum(threads);
  RenderSystem* render = RenderSystem::getInstance();
  QuadRecorder recorder;
  DrawContext* contexts[kMaxThreads];
  for (auto _ : state) {
    render->preprocess();
    for (unsigned int i = 0; i < threads; ++i) {
      contexts[i] = render->popContext();
      jobs->setThreadUniqueData(i, contexts[i]);
    }
    for (unsigned int i = 0; i < threads; ++i)
      jobs->addJob(
          new JobSystem::ThreadUniqueJob<QuadRecorder>(&recorder, &QuadRecorder::record, nullptr));
    jobs->executeJob();
    for (unsigned int i = 0; i < threads; ++i) render->pushContext(contexts[i]);
  }
  state.counters["quads/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * threads * kQuadsPerThread,
                         benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RecordTexturedQuads)->Arg(1)->Arg(8)->ArgName("threads")->UseRealTime();

void printRatios(const bench::Runs& runs) {
  std::printf(
      "\nTime as a ratio to std::stable_sort on the calling thread (below 1 is faster); the\n"
      "frame's sort runs on the calling thread, the merge passes on the job threads:\n");
  for (const char* entries : {"1024", "4096", "16384"}) {
    const bench::sRun* peer =
        runs.find(std::string("BM_StableSort/entries:") + entries + "/real_time");
    if (peer == nullptr || peer->seconds <= 0) continue;
    const bench::sRun* own =
        runs.find(std::string("BM_CommandSort/entries:") + entries + "/real_time");
    if (own != nullptr)
      std::printf("  %6s entries, frame's sort             %6.2f\n", entries,
                  own->seconds / peer->seconds);
    for (const char* threads : {"1", "4", "16"}) {
      const bench::sRun* merge = runs.find(std::string("BM_MergePasses/entries:") + entries +
                                           "/threads:" + threads + "/real_time");
      if (merge != nullptr)
        std::printf("  %6s entries, merge passes, %2s threads %6.2f\n", entries, threads,
                    merge->seconds / peer->seconds);
    }
  }

  // 16,384 entries at least 4 times faster; 1,024 entries never slower.
  std::printf("\nGoals (the frame's sort):\n");
  struct sGoal {
    const char* entries;
    double most;
  };
  for (const sGoal& goal : {sGoal{"16384", 0.25}, sGoal{"1024", 1.0}}) {
    const bench::sRun* own =
        runs.find(std::string("BM_CommandSort/entries:") + goal.entries + "/real_time");
    const bench::sRun* peer =
        runs.find(std::string("BM_StableSort/entries:") + goal.entries + "/real_time");
    if (own == nullptr || peer == nullptr || peer->seconds <= 0) continue;
    const double ratio = own->seconds / peer->seconds;
    std::printf("  %5s entries  %6.2f  goal <= %.2f  %s\n", goal.entries, ratio, goal.most,
                bench::goalText(ratio <= goal.most));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::initialize(&argc, argv)) return 1;
  // The draw contexts need the application's window and its OpenGL context.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  static const Application::sInitializer kInitializer = {"Quorvel", 1024, 768, 60, 20, 240};
  BenchApplication* application = new BenchApplication(&kInitializer);
  JobSystem::create(65536, kMaxThreads);
  RenderSystem* render = RenderSystem::create();
  const std::vector<u8> pixels(16 * 16 * 4, 0xFF);
  gpTexture = new Texture(16, 16, false, const_cast<u8*>(pixels.data()));

  bench::runBenchmarks(printRatios);

  // One whole frame sweeps the released texture before the leak check.
  gpTexture->release();
  render->preprocess();
  render->postprocess();
  render->executeCommand();
  render->destroy();
  JobSystem::getInstance()->destroy();
  delete application;
  benchmark::Shutdown();
  return 0;
}
