// The job system against a plain std::thread pool (one mutex, two condition variables) and
// against OpenMP's parallel for, on 1, 4, 8, 15 (one per core here) and 16 threads: the round trip
// of a batch that wakes every thread with one empty job each, 1024 tiny jobs, and a loop over
// 1,000,000 indices. After the table the job system's time is printed as a ratio to each
// peer's, then the ratios that have a goal beside it.
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchsupport.h"
#include "engine/jobsystem.h"

namespace {

const unsigned int kTinyJobs = 1024;
const unsigned int kLoopIndices = 1000000;

// One cache line per tiny job, so the jobs share nothing.
struct alignas(64) sSlot {
  u64 value;
};

struct Work {
  sSlot slots[kTinyJobs];
  std::vector<u32> out = std::vector<u32>(kLoopIndices);

  void nothing(void*) {}
  void tiny(void* data) { ++slots[reinterpret_cast<size_t>(data)].value; }
  void index(unsigned int i, void*) { out[i] = i * 3u + 1u; }
};

Work& work() {
  static Work sWork;
  return sWork;
}

JobSystem* jobSystem(unsigned int threads) {
  JobSystem* jobs = JobSystem::create(65536, threads);
  jobs->setJobThreadNum(threads);
  return jobs;
}

void BM_RoundTrip_JobSystem(benchmark::State& state) {
  const unsigned int threads = static_cast<unsigned int>(state.range(0));
  JobSystem* jobs = jobSystem(threads);
  Work& w = work();
  for (auto _ : state) {
    for (unsigned int i = 0; i < threads; ++i)
      jobs->addJob(new JobSystem::Job<Work>(&w, &Work::nothing, nullptr));
    jobs->executeJob();
  }
}

void BM_TinyJobs_JobSystem(benchmark::State& state) {
  JobSystem* jobs = jobSystem(static_cast<unsigned int>(state.range(0)));
  Work& w = work();
  for (auto _ : state) {
    for (size_t i = 0; i < kTinyJobs; ++i)
      jobs->addJob(new JobSystem::Job<Work>(&w, &Work::tiny, reinterpret_cast<void*>(i)));
    jobs->executeJob();
  }
  state.SetItemsProcessed(state.iterations() * kTinyJobs);
}

void BM_Loop_JobSystem(benchmark::State& state) {
  JobSystem* jobs = jobSystem(static_cast<unsigned int>(state.range(0)));
  Work& w = work();
  std::fill(w.out.begin(), w.out.end(), 0u);
  for (auto _ : state) {
    jobs->executeLoopJob(&w, &Work::index, 0u, kLoopIndices, nullptr);
    benchmark::DoNotOptimize(w.out.data());
  }
  state.SetItemsProcessed(state.iterations() * kLoopIndices);
  for (unsigned int i = 0; i < kLoopIndices; ++i) {
    if (w.out[i] != i * 3u + 1u) {
      state.SkipWithError("An index of the loop was not called.");
      break;
    }
  }
}

// The plain pool: a queue of tasks under one mutex, workers woken through a condition
// variable, the caller waiting on another until the batch's count reaches zero.
class ThreadPool {
 public:
  typedef void (*Function)(size_t index);

  explicit ThreadPool(unsigned int threads) : mStop(false), mPending(0) {
    for (unsigned int i = 0; i < threads; ++i) mWorkers.emplace_back([this] { work(); });
  }
  ~ThreadPool() {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mStop = true;
    }
    mWake.notify_all();
    for (std::thread& t : mWorkers) t.join();
  }

  // Runs function(0) to function(count - 1) and returns when all are done.
  void run(Function function, size_t count) {
    std::unique_lock<std::mutex> lock(mMutex);
    for (size_t i = 0; i < count; ++i) mTasks.push_back({function, i});
    mPending = count;
    mWake.notify_all();
    mDone.wait(lock, [this] { return mPending == 0; });
  }

 private:
  struct sTask {
    Function function;
    size_t index;
  };

  void work() {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
      mWake.wait(lock, [this] { return mStop || !mTasks.empty(); });
      if (mStop) return;
      sTask task = mTasks.back();
      mTasks.pop_back();
      lock.unlock();
      task.function(task.index);
      lock.lock();
      if (--mPending == 0) mDone.notify_one();
    }
  }

  std::vector<std::thread> mWorkers;
  std::vector<sTask> mTasks;
  std::mutex mMutex;
  std::condition_variable mWake;
  std::condition_variable mDone;
  bool mStop;
  size_t mPending;
};

unsigned int gPoolThreads = 1;
void poolNothing(size_t) {}
void poolTiny(size_t i) { ++work().slots[i].value; }
// The loop in one contiguous chunk per thread, as a pool's user would split it.
void poolChunk(size_t chunk) {
  std::vector<u32>& out = work().out;
  size_t size = (kLoopIndices + gPoolThreads - 1) / gPoolThreads;
  size_t end = std::min<size_t>(kLoopIndices, (chunk + 1) * size);
  for (size_t i = chunk * size; i < end; ++i) out[i] = static_cast<u32>(i) * 3u + 1u;
}

void BM_RoundTrip_ThreadPool(benchmark::State& state) {
  const unsigned int threads = static_cast<unsigned int>(state.range(0));
  ThreadPool pool(threads);
  for (auto _ : state) pool.run(poolNothing, threads);
}

void BM_TinyJobs_ThreadPool(benchmark::State& state) {
  ThreadPool pool(static_cast<unsigned int>(state.range(0)));
  for (auto _ : state) pool.run(poolTiny, kTinyJobs);
  state.SetItemsProcessed(state.iterations() * kTinyJobs);
}

void BM_Loop_ThreadPool(benchmark::State& state) {
  gPoolThreads = static_cast<unsigned int>(state.range(0));
  ThreadPool pool(gPoolThreads);
  for (auto _ : state) {
    pool.run(poolChunk, gPoolThreads);
    benchmark::DoNotOptimize(work().out.data());
  }
  state.SetItemsProcessed(state.iterations() * kLoopIndices);
}

#ifdef _OPENMP
void BM_RoundTrip_OpenMP(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
#pragma omp parallel num_threads(threads)
    { benchmark::ClobberMemory(); }
  }
}

void BM_TinyJobs_OpenMP(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  Work& w = work();
  for (auto _ : state) {
#pragma omp parallel for num_threads(threads)
    for (int i = 0; i < static_cast<int>(kTinyJobs); ++i) ++w.slots[i].value;
  }
  state.SetItemsProcessed(state.iterations() * kTinyJobs);
}

void BM_Loop_OpenMP(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  u32* out = work().out.data();
  for (auto _ : state) {
#pragma omp parallel for num_threads(threads)
    for (int i = 0; i < static_cast<int>(kLoopIndices); ++i) out[i] = static_cast<u32>(i) * 3u + 1u;
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * kLoopIndices);
}

// The job system's loop as OpenMP would run it: the same member call per index, through a
// member pointer the compiler cannot see through, and the same interleaved sequences (index i
// on thread i mod T), so each output line is written by every thread.
void BM_Loop_OpenMPCalls(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  Work& w = work();
  void (Work::*function)(unsigned int, void*) = &Work::index;
  benchmark::DoNotOptimize(function);
  for (auto _ : state) {
#pragma omp parallel for num_threads(threads) schedule(static, 1)
    for (int i = 0; i < static_cast<int>(kLoopIndices); ++i)
      (w.*function)(static_cast<unsigned int>(i), nullptr);
    benchmark::DoNotOptimize(w.out.data());
  }
  state.SetItemsProcessed(state.iterations() * kLoopIndices);
}
#endif

#define QUORVEL_THREADS ->Arg(1)->Arg(4)->Arg(8)->Arg(15)->Arg(16)->UseRealTime()
BENCHMARK(BM_RoundTrip_JobSystem) QUORVEL_THREADS;
BENCHMARK(BM_TinyJobs_JobSystem) QUORVEL_THREADS;
BENCHMARK(BM_Loop_JobSystem) QUORVEL_THREADS;
BENCHMARK(BM_RoundTrip_ThreadPool) QUORVEL_THREADS;
BENCHMARK(BM_TinyJobs_ThreadPool) QUORVEL_THREADS;
BENCHMARK(BM_Loop_ThreadPool) QUORVEL_THREADS;
// Last: OpenMP's idle threads spin for a while after each region.
#ifdef _OPENMP
BENCHMARK(BM_RoundTrip_OpenMP) QUORVEL_THREADS;
BENCHMARK(BM_TinyJobs_OpenMP) QUORVEL_THREADS;
BENCHMARK(BM_Loop_OpenMP) QUORVEL_THREADS;
BENCHMARK(BM_Loop_OpenMPCalls) QUORVEL_THREADS;
#endif

// "BM_<case>_<peer>/<threads>/real_time": the job system's time over the peer's.
void printRatios(const bench::Runs& runs) {
  std::printf("\nJob system time as a ratio to each peer's (below 1 is faster):\n");
  for (const auto& entry : runs.all()) {
    bench::sRunName parts;
    if (!bench::splitRunName(entry.first, &parts) || parts.side == "JobSystem") continue;
    const bench::sRun* ours = runs.find("BM_" + parts.what + "_JobSystem" + parts.arguments);
    if (ours == nullptr || entry.second.seconds <= 0) continue;
    const std::string threads = parts.arguments.substr(1, parts.arguments.find('/', 1) - 1);
    std::printf("  %-10s %2s threads  vs %-10s %6.2f\n", parts.what.c_str(), threads.c_str(),
                parts.side.c_str(), ours->seconds / entry.second.seconds);
  }
#ifndef _OPENMP
  std::printf("  (built without -fopenmp: no OpenMP peer)\n");
#else
  // Judged below the core count: with a thread on every core OpenMP's spinning threads meet
  // the machine's other work and its region can take milliseconds, which says nothing of ours.
  struct sGoal {
    const char* what;
    const char* threads;
    double most;
  };
  static const sGoal kGoals[] = {{"RoundTrip", "4", 2},
                                 {"RoundTrip", "8", 2},
                                 {"TinyJobs", "4", 2},
                                 {"Loop", "4", 3}};
  std::printf("\nGoals (job system time over OpenMP's):\n");
  for (const sGoal& goal : kGoals) {
    const std::string arguments = std::string("/") + goal.threads + "/real_time";
    const bench::sRun* ours = runs.find(std::string("BM_") + goal.what + "_JobSystem" + arguments);
    const bench::sRun* peer = runs.find(std::string("BM_") + goal.what + "_OpenMP" + arguments);
    if (ours == nullptr || peer == nullptr || peer->seconds <= 0) continue;
    const double ratio = ours->seconds / peer->seconds;
    std::printf("  %-10s %2s threads  %6.2f  goal <= %.0f  %s\n", goal.what, goal.threads, ratio,
                goal.most, bench::goalText(ratio <= goal.most));
  }
  const bench::sRun* ours = runs.find("BM_RoundTrip_JobSystem/15/real_time");
  const bench::sRun* peer = runs.find("BM_RoundTrip_OpenMP/15/real_time");
  if (ours != nullptr && peer != nullptr) {
    std::printf(
        "  RoundTrip  15 threads  %.2f us against OpenMP's %.2f us: no goal (a thread per "
        "core)\n",
        ours->seconds * 1e6, peer->seconds * 1e6);
  }
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::initialize(&argc, argv)) return 1;
  bench::runBenchmarks(printRatios);
  if (JobSystem::getInstance()) JobSystem::getInstance()->destroy();
  benchmark::Shutdown();
  return 0;
}
