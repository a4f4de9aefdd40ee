// The frame's command sort against std::stable_sort of the same entries on the main thread, at
// 1,024, 4,096 and 16,384 entries with 1, 4 and 16 job threads; and the recording throughput of
// textured quads into draw contexts on 1 and 8 threads. After the table the sort's time is
// printed as a ratio to std::stable_sort's.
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

// Keys as a frame has them: a few views and levels, many ties.
struct SortInput {
  explicit SortInput(unsigned int count) : records(count), entries(count) {
    RandomLCG random(count);
    for (unsigned int i = 0; i < count; ++i) {
      const u32 r = random.randomU32();
      records[i] = {RenderSystem::eCommandDraw, ((r >> 28) % 7) << 28 | ((r >> 16) & 0x3F) << 16};
      entries[i] = &records[i];
    }
  }
  std::vector<sCommand> records;
  std::vector<sCommand*> entries;
};

void BM_CommandSort(benchmark::State& state) {
  const unsigned int count = static_cast<unsigned int>(state.range(0));
  JobSystem* jobs = JobSystem::getInstance();
  jobs->setJobThreadNum(static_cast<unsigned int>(state.range(1)));
  SortInput input(count);
  std::vector<sCommand*> first(count);
  std::vector<sCommand*> second(count);
  for (auto _ : state) {
    std::memcpy(first.data(), input.entries.data(), count * sizeof(sCommand*));
    sCommand** result = CommandSort::sort(first.data(), second.data(), count, jobs);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_StableSort(benchmark::State& state) {
  const unsigned int count = static_cast<unsigned int>(state.range(0));
  SortInput input(count);
  std::vector<sCommand*> first(count);
  for (auto _ : state) {
    std::memcpy(first.data(), input.entries.data(), count * sizeof(sCommand*));
    std::stable_sort(first.begin(), first.end(),
                     [](const sCommand* a, const sCommand* b) { return a->key < b->key; });
    benchmark::DoNotOptimize(first.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_CommandSort)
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
      "\nCommand sort time as a ratio to std::stable_sort on the main thread "
      "(below 1 is faster):\n");
  for (const char* entries : {"1024", "4096", "16384"}) {
    const bench::sRun* peer =
        runs.find(std::string("BM_StableSort/entries:") + entries + "/real_time");
    if (peer == nullptr || peer->seconds <= 0) continue;
    for (const char* threads : {"1", "4", "16"}) {
      const bench::sRun* own = runs.find(std::string("BM_CommandSort/entries:") + entries +
                                         "/threads:" + threads + "/real_time");
      if (own == nullptr) continue;
      const double ratio = own->seconds / peer->seconds;
      std::printf("  %6s entries, %2s threads  %6.2f%s\n", entries, threads, ratio,
                  ratio > 1.0 ? "  (slower than std::stable_sort)" : "");
    }
  }

  // 16,384 entries: the best thread count at least 4 times faster; 1,024 entries: never
  // slower, at any thread count.
  std::printf("\nGoals:\n");
  const bench::sRun* peer16k = runs.find("BM_StableSort/entries:16384/real_time");
  const bench::sRun* peer1k = runs.find("BM_StableSort/entries:1024/real_time");
  double best = 0;
  double worst = 0;
  for (const char* threads : {"1", "4", "16"}) {
    const bench::sRun* big =
        runs.find(std::string("BM_CommandSort/entries:16384/threads:") + threads + "/real_time");
    const bench::sRun* small =
        runs.find(std::string("BM_CommandSort/entries:1024/threads:") + threads + "/real_time");
    if (big && peer16k && peer16k->seconds > 0) {
      const double ratio = big->seconds / peer16k->seconds;
      if (best == 0 || ratio < best) best = ratio;
    }
    if (small && peer1k && peer1k->seconds > 0)
      worst = std::max(worst, small->seconds / peer1k->seconds);
  }
  if (best > 0)
    std::printf("  16384 entries, best thread count  %6.2f  goal <= 0.25 (4x faster)  %s\n", best,
                best <= 0.25 ? "met" : "NOT MET");
  if (worst > 0)
    std::printf("   1024 entries, worst thread count %6.2f  goal <= 1                %s\n", worst,
                worst <= 1.0 ? "met" : "NOT MET");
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
