#include "engine/jobsystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <set>
#include <vector>

namespace {

// Blocks until n callers are inside at once; false after the time-out. A job waiting here
// cannot take another job, so a barrier of n jobs completes only when n threads run jobs.
class Barrier {
 public:
  explicit Barrier(int n) : mExpected(n), mArrived(0) {}
  bool arriveAndWait() {
    std::unique_lock<std::mutex> lock(mMutex);
    if (++mArrived == mExpected) mAll.notify_all();
    return mAll.wait_for(lock, std::chrono::seconds(10), [this] { return mArrived >= mExpected; });
  }

 private:
  std::mutex mMutex;
  std::condition_variable mAll;
  int mExpected;
  int mArrived;
};

// The target of the test jobs: counts calls per index and records what each call received.
struct Target {
  explicit Target(size_t n) : calls(n) {
    for (auto& c : calls) c.store(0);
  }

  void count(void* data) { calls[reinterpret_cast<size_t>(data)].fetch_add(1); }

  void record(void* data, void* threadData) {
    calls[reinterpret_cast<size_t>(data)].fetch_add(1);
    std::lock_guard<std::mutex> lock(mutex);
    seen.push_back(threadData);
  }

  void meet(void* data, void* threadData) {
    if (!barrier->arriveAndWait()) failed.store(true);
    record(data, threadData);
  }

  std::vector<std::atomic<int>> calls;
  std::mutex mutex;
  std::vector<void*> seen;
  Barrier* barrier = nullptr;
  std::atomic<bool> failed{false};
};

class JobSystemTest : public testing::Test {
 protected:
  void TearDown() override {
    if (JobSystem::getInstance()) JobSystem::getInstance()->destroy();
  }

  JobSystem* make(unsigned int threadNum) {
    if (JobSystem::getInstance()) JobSystem::getInstance()->destroy();
    return JobSystem::create(65536, threadNum);
  }

  // Distinct unique data per slot: slot i holds &mSlots[i].
  void tagSlots(JobSystem* jobs) {
    for (unsigned int i = 0; i < jobs->getJobThreadNum(); ++i)
      jobs->setThreadUniqueData(i, &mSlots[i]);
  }
  int slotOf(void* data) const {
    for (int i = 0; i < 16; ++i)
      if (data == &mSlots[i]) return i;
    return -1;
  }

  char mSlots[16];
};

TEST_F(JobSystemTest, ThreadCountIsClampedToOneToSixteen) {
  struct Case {
    unsigned int asked, count;
  };
  const Case kCases[] = {{0, 1}, {1, 1}, {2, 2}, {4, 4}, {16, 16}, {17, 16}, {100, 16}};
  for (const Case& c : kCases) {
    JobSystem* jobs = make(c.asked);
    EXPECT_EQ(jobs->getJobThreadNum(), c.count) << c.asked;
    EXPECT_EQ(jobs->isMultiThreading(), c.count > 1) << c.asked;
  }
  JobSystem* jobs = make(4);
  for (const Case& c : kCases) {
    jobs->setJobThreadNum(c.asked);
    EXPECT_EQ(jobs->getJobThreadNum(), c.count) << c.asked;
  }
  EXPECT_FALSE(jobs->isPreprocessEnable());
  EXPECT_FALSE(jobs->isUpdateEnable());
  EXPECT_FALSE(jobs->isPostprocessEnable());
  EXPECT_TRUE(jobs->getDestroyDependency().empty());
}

TEST_F(JobSystemTest, EveryJobRunsExactlyOnce) {
  // 1025 and beyond: a full queue runs as a batch of its own, no job is dropped.
  const unsigned int kJobCounts[] = {1, 2, 3, 15, 16, 17, 1024, 1025, 3000};
  for (unsigned int threads : {1u, 2u, 4u, 16u}) {
    JobSystem* jobs = make(threads);
    for (unsigned int n : kJobCounts) {
      Target target(n);
      for (unsigned int i = 0; i < n; ++i)
        jobs->addJob(new JobSystem::Job<Target>(&target, &Target::count,
                                                reinterpret_cast<void*>(size_t(i))));
      jobs->executeJob();
      for (unsigned int i = 0; i < n; ++i)
        ASSERT_EQ(target.calls[i].load(), 1) << threads << " threads, " << n << " jobs, job " << i;
    }
  }
}

TEST_F(JobSystemTest, JobsMadeBeforeAFullQueueStillRunOnce) {
  JobSystem* jobs = make(4);
  const unsigned int n = 1100;
  Target target(n);
  std::vector<JobSystem::JobBase*> made;
  for (unsigned int i = 0; i < n; ++i)
    made.push_back(
        new JobSystem::Job<Target>(&target, &Target::count, reinterpret_cast<void*>(size_t(i))));
  for (JobSystem::JobBase* job : made) jobs->addJob(job);
  jobs->executeJob();
  for (unsigned int i = 0; i < n; ++i) ASSERT_EQ(target.calls[i].load(), 1) << i;
}

// A job made before the queue fills and queued after it: the full queue runs while that job
// still lives in the job memory, so the memory cannot be reset then. It must be soon after, or
// the jobs that follow run the job memory out.
TEST_F(JobSystemTest, JobHeldAcrossAFullQueueDoesNotRunTheJobMemoryOut) {
  for (unsigned int threads : {1u, 4u}) {
    JobSystem* jobs = make(threads);
    const unsigned int n = 5000;
    Target target(n);
    unsigned int next = 0;
    auto job = [&] {
      return new JobSystem::Job<Target>(&target, &Target::count,
                                        reinterpret_cast<void*>(size_t(next++)));
    };
    for (int round = 0; round < 4; ++round) {
      for (unsigned int i = 0; i < JobSystem::kQueueSize - 1; ++i) jobs->addJob(job());
      JobSystem::JobBase* held = job();
      jobs->addJob(job());  // the queue is full now
      jobs->addJob(held);
    }
    while (next < n) jobs->addJob(job());
    jobs->executeJob();
    for (unsigned int i = 0; i < n; ++i)
      ASSERT_EQ(target.calls[i].load(), 1) << threads << " threads, job " << i;
  }
}

// Jobs queued from outside the job memory are not among the jobs made there: a full queue of
// them must not let the memory of a job made and still unqueued be reset.
TEST_F(JobSystemTest, JobsFromElsewhereDoNotReleaseAJobStillToBeQueued) {
  typedef JobSystem::Job<Target> TargetJob;
  struct alignas(16) sStorage {
    unsigned char bytes[sizeof(TargetJob)];
  };
  std::vector<sStorage> elsewhere(JobSystem::kQueueSize);
  for (unsigned int threads : {1u, 4u}) {
    JobSystem* jobs = make(threads);
    Target target(2);
    JobSystem::JobBase* held = new TargetJob(&target, &Target::count, nullptr);
    for (sStorage& storage : elsewhere)
      jobs->addJob(::new (storage.bytes)
                       TargetJob(&target, &Target::count, reinterpret_cast<void*>(size_t(1))));
    jobs->addJob(new TargetJob(&target, &Target::count, reinterpret_cast<void*>(size_t(1))));
    jobs->addJob(held);
    jobs->executeJob();
    EXPECT_EQ(target.calls[0].load(), 1) << threads << " threads";
    EXPECT_EQ(target.calls[1].load(), 1025) << threads << " threads";
  }
}

// In a batch of fewer than 16 jobs a thread, every job is taken alone, however quickly the
// first ones ran: two jobs that wait for each other never end up with one thread.
TEST_F(JobSystemTest, FewJobsAThreadAreTakenOneAtATime) {
  JobSystem* jobs = make(4);
  for (int batch = 0; batch < 5; ++batch) {
    Target target(20);
    Barrier barrier(2);
    target.barrier = &barrier;
    for (size_t i = 0; i < 20; ++i) {
      void* data = reinterpret_cast<void*>(i);
      if (i == 1 || i == 2) {
        jobs->addJob(new JobSystem::ThreadUniqueJob<Target>(&target, &Target::meet, data));
      } else {
        jobs->addJob(new JobSystem::Job<Target>(&target, &Target::count, data));
      }
    }
    jobs->executeJob();
    ASSERT_FALSE(target.failed.load()) << "batch " << batch;
    for (size_t i = 0; i < 20; ++i) EXPECT_EQ(target.calls[i].load(), 1) << i;
  }
}

TEST_F(JobSystemTest, OnlyAsManyThreadsAsJobsTakePart) {
  JobSystem* jobs = make(8);
  tagSlots(jobs);
  for (int batch = 0; batch < 50; ++batch) {
    Target target(3);
    Barrier barrier(3);
    target.barrier = &barrier;
    for (size_t i = 0; i < 3; ++i)
      jobs->addJob(new JobSystem::ThreadUniqueJob<Target>(&target, &Target::meet,
                                                          reinterpret_cast<void*>(i)));
    jobs->executeJob();
    // Three threads met in the barrier: the caller and job threads 0 and 1, no others.
    ASSERT_FALSE(target.failed.load());
    std::set<int> slots;
    for (void* data : target.seen) slots.insert(slotOf(data));
    EXPECT_EQ(slots, (std::set<int>{0, 1, 2}));
  }
}

TEST_F(JobSystemTest, EachThreadHandsItsOwnUniqueData) {
  JobSystem* jobs = make(16);
  tagSlots(jobs);
  for (unsigned int i = 0; i < 16; ++i) EXPECT_EQ(jobs->getThreadUniqueData(i), &mSlots[i]);
  EXPECT_EQ(jobs->getThreadUniqueData(16), nullptr);
  jobs->setThreadUniqueData(16, &mSlots[0]);
  EXPECT_EQ(jobs->getThreadUniqueData(16), nullptr);

  Target target(16);
  Barrier barrier(16);
  target.barrier = &barrier;
  for (size_t i = 0; i < 16; ++i)
    jobs->addJob(
        new JobSystem::ThreadUniqueJob<Target>(&target, &Target::meet, reinterpret_cast<void*>(i)));
  jobs->executeJob();
  ASSERT_FALSE(target.failed.load());
  std::multiset<int> slots;
  for (void* data : target.seen) slots.insert(slotOf(data));
  std::multiset<int> every;
  for (int i = 0; i < 16; ++i) every.insert(i);
  EXPECT_EQ(slots, every);

  // Alone, the calling thread runs everything with its own data.
  jobs->setJobThreadNum(1);
  char mine;
  jobs->setThreadUniqueData(0, &mine);
  EXPECT_EQ(jobs->getThreadUniqueData(1), nullptr);
  Target single(5);
  for (size_t i = 0; i < 5; ++i)
    jobs->addJob(new JobSystem::ThreadUniqueJob<Target>(&single, &Target::record,
                                                        reinterpret_cast<void*>(i)));
  jobs->executeJob();
  EXPECT_EQ(single.seen, std::vector<void*>(5, &mine));
}

struct Call {
  unsigned int index;
  int slot;
};

// Records which slot's thread made each call, in the order of the calls.
struct LoopTarget {
  void call(unsigned int index, void*) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back({index, currentSlot()});
  }
  int currentSlot();
  std::mutex mutex;
  std::vector<Call> calls;
};

// Loop calls get no thread data, so a first batch, one job per thread meeting in a barrier,
// tags each thread with its slot number.
thread_local int tSlot = -1;
struct SlotTagger {
  void tag(void*, void* threadData) {
    tSlot = static_cast<int>(static_cast<char*>(threadData) - base);
    if (!barrier->arriveAndWait()) failed.store(true);
  }
  char* base;
  Barrier* barrier;
  std::atomic<bool> failed{false};
};
int LoopTarget::currentSlot() { return tSlot; }

void tagThreads(JobSystem* jobs, char* slots) {
  unsigned int n = jobs->getJobThreadNum();
  Barrier barrier(static_cast<int>(n));
  SlotTagger tagger;
  tagger.base = slots;
  tagger.barrier = &barrier;
  for (unsigned int i = 0; i < n; ++i)
    jobs->addJob(new JobSystem::ThreadUniqueJob<SlotTagger>(&tagger, &SlotTagger::tag, nullptr));
  jobs->executeJob();
  ASSERT_FALSE(tagger.failed.load());
}

TEST_F(JobSystemTest, LoopSequencesInterleaveByThreadCount) {
  struct Case {
    unsigned int threads, begin, end, sequences;
  };
  const Case kCases[] = {{4, 0, 10, 4}, {4, 0, 2, 2},     {4, 5, 5, 0},
                         {1, 0, 10, 1}, {16, 3, 100, 16}, {3, 7, 8, 1}};
  for (const Case& c : kCases) {
    JobSystem* jobs = make(c.threads);
    tagSlots(jobs);
    tagThreads(jobs, mSlots);
    LoopTarget target;
    jobs->executeLoopJob(&target, &LoopTarget::call, c.begin, c.end, nullptr);

    ASSERT_EQ(target.calls.size(), c.end - c.begin) << c.threads << " threads";
    std::vector<int> seen(c.end, 0);
    // One sequence per residue: all its calls on one thread, in ascending order.
    std::vector<int> slotOfSequence(c.threads, -1);
    std::vector<int> lastOfSequence(c.threads, -1);
    for (const Call& call : target.calls) {
      ++seen[call.index];
      unsigned int sequence = (call.index - c.begin) % c.threads;
      ASSERT_GE(call.slot, 0);
      if (slotOfSequence[sequence] < 0) slotOfSequence[sequence] = call.slot;
      EXPECT_EQ(call.slot, slotOfSequence[sequence]) << "index " << call.index;
      EXPECT_GT(static_cast<int>(call.index), lastOfSequence[sequence]) << "index " << call.index;
      lastOfSequence[sequence] = static_cast<int>(call.index);
    }
    for (unsigned int i = c.begin; i < c.end; ++i) EXPECT_EQ(seen[i], 1) << i;
    unsigned int sequences = 0;
    for (int s : slotOfSequence) sequences += s >= 0;
    EXPECT_EQ(sequences, c.sequences) << c.threads << " threads, " << c.begin << " to " << c.end;
  }
}

// A computation split over jobs and loop jobs gives the same result on 1 and 16 threads.
struct Squares {
  explicit Squares(unsigned int n) : out(n, 0) {}
  void loop(unsigned int index, void*) { out[index] = static_cast<u64>(index) * index + 1; }
  void chunk(void* data) {
    unsigned int first = static_cast<unsigned int>(reinterpret_cast<size_t>(data)) * 1000;
    for (unsigned int i = first; i < first + 1000 && i < out.size(); ++i) out[i] += 7;
  }
  std::vector<u64> out;
};

std::vector<u64> computeSquares(JobSystem* jobs) {
  Squares squares(100000);
  jobs->executeLoopJob(&squares, &Squares::loop, 0u, 100000u, nullptr);
  for (size_t c = 0; c < 100; ++c)
    jobs->addJob(
        new JobSystem::Job<Squares>(&squares, &Squares::chunk, reinterpret_cast<void*>(c)));
  jobs->executeJob();
  return squares.out;
}

TEST_F(JobSystemTest, OneAndSixteenThreadsGiveTheSameResults) {
  std::vector<u64> alone = computeSquares(make(1));
  std::vector<u64> all = computeSquares(make(16));
  EXPECT_EQ(alone, all);
  EXPECT_EQ(all[99999], 99999ull * 99999ull + 8);
}

TEST_F(JobSystemTest, ManyBatchesInARow) {
  JobSystem* jobs = make(8);
  Target target(7);
  const int kBatches = 3000;
  for (int batch = 0; batch < kBatches; ++batch) {
    unsigned int n = 1 + static_cast<unsigned int>(batch % 7);
    for (size_t i = 0; i < n; ++i)
      jobs->addJob(new JobSystem::Job<Target>(&target, &Target::count, reinterpret_cast<void*>(i)));
    jobs->executeJob();
    if (batch == kBatches / 2) jobs->setJobThreadNum(3);
  }
  // Job i runs in every batch of more than i jobs.
  for (int i = 0; i < 7; ++i) {
    int expected = 0;
    for (int batch = 0; batch < kBatches; ++batch) expected += (1 + batch % 7) > i;
    EXPECT_EQ(target.calls[static_cast<size_t>(i)].load(), expected) << i;
  }
}

TEST_F(JobSystemTest, EmptyBatchReturnsAtOnce) {
  for (unsigned int threads : {1u, 8u}) {
    JobSystem* jobs = make(threads);
    jobs->executeJob();
    jobs->executeJob();
  }
}

struct Counted : JobSystem::JobBase {
  Counted(std::atomic<int>* runs, std::atomic<int>* deleted) : mpRuns(runs), mpDeleted(deleted) {}
  ~Counted() override { mpDeleted->fetch_add(1); }
  void execute(void*) override {
    mpRuns->fetch_add(1);
    // Jobs may take job memory on any thread.
    void* scratch = JobSystem::getInstance()->allocateJob(32);
    static_cast<char*>(scratch)[31] = 1;
  }
  std::atomic<int>* mpRuns;
  std::atomic<int>* mpDeleted;
};

TEST_F(JobSystemTest, JobsAreDeletedAfterTheirBatchAndTheirMemoryReset) {
  JobSystem* jobs = make(4);
  std::atomic<int> runs(0), deleted(0);
  JobSystem::JobBase* first = new Counted(&runs, &deleted);
  jobs->addJob(first);
  for (int i = 0; i < 9; ++i) jobs->addJob(new Counted(&runs, &deleted));
  EXPECT_EQ(deleted.load(), 0);
  jobs->executeJob();
  EXPECT_EQ(runs.load(), 10);
  EXPECT_EQ(deleted.load(), 10);
  // The next batch starts at the beginning of the job memory again.
  JobSystem::JobBase* next = new Counted(&runs, &deleted);
  EXPECT_EQ(next, first);
  jobs->addJob(next);
  jobs->executeJob();
  EXPECT_EQ(deleted.load(), 11);
}

// A job class derived from one of the job system's own is deleted after its batch like any
// other; the plain ones among it need no deleting.
template <class Base>
struct CountedDerived : Base {
  CountedDerived(Target* target, typename Base::Function function, std::atomic<int>* deleted)
      : Base(target, function, nullptr), mpDeleted(deleted) {}
  ~CountedDerived() override { mpDeleted->fetch_add(1); }
  std::atomic<int>* mpDeleted;
};

TEST_F(JobSystemTest, DerivedJobsAmongPlainOnesAreDeleted) {
  for (unsigned int threads : {1u, 4u}) {
    JobSystem* jobs = make(threads);
    Target target(1);
    std::atomic<int> deleted(0);
    for (int i = 0; i < 30; ++i) {
      jobs->addJob(new JobSystem::Job<Target>(&target, &Target::count, nullptr));
      if (i % 3 == 0)
        jobs->addJob(new CountedDerived<JobSystem::Job<Target>>(&target, &Target::count, &deleted));
      if (i % 5 == 0) {
        jobs->addJob(new CountedDerived<JobSystem::ThreadUniqueJob<Target>>(&target,
                                                                            &Target::record,
                                                                            &deleted));
      }
    }
    jobs->executeJob();
    EXPECT_EQ(target.calls[0].load(), 30 + 10 + 6) << threads << " threads";
    EXPECT_EQ(deleted.load(), 16) << threads << " threads";
  }
}

TEST_F(JobSystemTest, TracesAndSecondInstance) {
  testing::internal::CaptureStderr();
  JobSystem* jobs = make(2);
  EXPECT_EQ(JobSystem::create(65536, 2), jobs);
  jobs->destroy();
  EXPECT_EQ(JobSystem::getInstance(), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "JobSystem : start.\nJobSystem : end.\n");

  make(2);
  EXPECT_DEATH(new JobSystem(65536, 1), "JobSystem already instanced\\.");
}

}  // namespace
