#include "engine/jobsystem.h"

#include <chrono>
#include <new>

#include "foundation/debug.h"
#include "foundation/minmax.h"
#include "foundation/singleton.h"
#include "object/property.h"
#include "object/upcalls.h"
#include "platform/clock.h"

namespace {

// The platform gives every thread a workable stack whatever is asked.
const unsigned int kJobThreadStack = 4096;

// How long a thread waits for a batch, or the caller for the end of one, busy before it
// sleeps: long enough for the batches of one frame to follow each other without a sleep,
// short enough that an idle program burns no core.
const std::chrono::microseconds kSpinTime(50);
// Spins between two looks at the clock.
const unsigned int kSpinsPerClockRead = 64;

// A job thread that finds a batch published lets the calling thread work alone for a
// moment: jobs it would take are in the calling thread's cache and must come over, and the
// calling thread writes that memory again for the next batch. Work that the calling thread
// gets through in less than the sharing is worth is left to it.
const std::chrono::nanoseconds kJoinLook(4000);
const std::chrono::nanoseconds kWorthSharing(10000);

// A take gets at most this part of a thread's share of the jobs, so the load stays even.
const u32 kTakeShare = 8;
// The calling thread takes as many jobs at a time as it runs in this long: each take is a
// locked instruction, while the jobs it holds are out of reach of a job thread that joins.
const std::chrono::nanoseconds kCallerTakeTime(1000);

// Jobs made between batches are carved from pieces of the job memory this large.
const unsigned int kCallerMemoryPiece = 4096;

unsigned int clampThreadNum(unsigned int threadNum) {
  return clamp(threadNum, 1u, JobSystem::kMaxThreadNum);
}

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Busy waiting for a bounded time: true as soon as done() holds, false once the time is up.
// Oversubscribed, each spin yields, so the threads that hold the work get the cores.
template <class Done>
bool spinUntil(bool oversubscribed, Done done) {
  // Often it already holds: then the clock is not read.
  if (done()) return true;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    for (unsigned int i = 0; i < kSpinsPerClockRead; ++i) {
      if (done()) return true;
      if (oversubscribed) {
        Thread::yield();
      } else {
        relax();
      }
    }
    if (std::chrono::steady_clock::now() - start >= kSpinTime) return done();
  }
}

}  // namespace

// Waits for a batch it takes part in: busy for a moment, then asleep on its semaphore until
// the calling thread wakes it. Only threads that sleep are woken.
class JobSystem::JobThread : public Thread {
 public:
  JobThread(JobSystem* owner, unsigned int index)
      : Thread(kJobThreadStack),
        mpOwner(owner),
        mIndex(index),
        // Made between batches: the batch published last is over.
        mSeen(owner->mBatchNumber),
        mWake(1, 0),
        mSleeping(false),
        mpUniqueData(nullptr) {}

  ~JobThread() override {
    terminate();
    if (mSleeping.exchange(false)) mWake.signal();
    waitForTermination();
  }

  // After a batch is published: a sleeping thread gets one signal; one that is about to
  // sleep sees the batch first.
  void wake() {
    // A look first: the exchange would take the line from a thread spinning on it.
    if (mSleeping.load() && mSleeping.exchange(false)) mWake.signal();
  }

  void* getUniqueData() const { return mpUniqueData; }
  void setUniqueData(void* data) { mpUniqueData = data; }

 protected:
  int execute() override {
    u32 seen = mSeen;
    for (;;) {
      const bool published = spinUntil(mpOwner->mOversubscribed, [&] {
        return batchNumberOf(mpOwner->mBatch.load(std::memory_order_acquire)) != seen ||
               checkTerminateRequest();
      });
      if (!published) sleep(seen);
      if (checkTerminateRequest()) return 0;
      const u64 batch = mpOwner->mBatch.load(std::memory_order_acquire);
      if (batchNumberOf(batch) == seen) continue;
      seen = batchNumberOf(batch);
      // Job thread i takes part when the batch has more jobs than i + 1: the caller is the
      // first participant, job threads 0 to k - 2 the others.
      const u32 participants = minimum(batchCountOf(batch), mpOwner->mThreadNum);
      if (mIndex + 1 >= participants) continue;
      mpOwner->wakeFollowers(mIndex, participants);
      if (mpOwner->isWorthJoining(seen)) {
        mpOwner->workOnBatch(seen, mpOwner->takeSize(batchCountOf(batch), kTakeShare),
                             &mpUniqueData, false);
      }
    }
  }

 private:
  void sleep(u32 seen) {
    mSleeping.store(true);
    if (batchNumberOf(mpOwner->mBatch.load()) == seen && !checkTerminateRequest()) {
      if (!mWake.wait()) dev_assert("Event error.", __FILE__, __LINE__);
    } else if (!mSleeping.exchange(false)) {
      // The flag was taken by a waker, whose signal must be used up here.
      if (!mWake.wait()) dev_assert("Event error.", __FILE__, __LINE__);
    }
  }

  JobSystem* mpOwner;
  unsigned int mIndex;
  u32 mSeen;
  Semaphore mWake;
  std::atomic<bool> mSleeping;
  // Read by workOnBatch only after a job is taken, when the batch cannot have ended: the
  // caller sets the next batch's data only after this one ended.
  void* mpUniqueData;
};

JobSystem* JobSystem::mpInstance = nullptr;

JobSystem* JobSystem::create(unsigned int memorySize, unsigned int threadNum) {
  if (!mpInstance) new JobSystem(memorySize, threadNum);
  return mpInstance;
}

QUORVEL_SINGLETON_DESTROY_FINDABLE(JobSystem)

JobSystem::JobSystem(unsigned int memorySize, unsigned int threadNum)
    : mpJobMemory(nullptr),
      mThreadNum(1),
      mOversubscribed(false),
      mQueueNum(0),
      mDeletedJobNum(0),
      mpCallerMemory(nullptr),
      mpCallerMemoryEnd(nullptr),
      mpCallerMemoryLimit(nullptr),
      mMadeJobNum(0),
      mRanJobNum(0),
      mOtherJobNum(0),
      mStaleJobMemory(false),
      mBatchNumber(0),
      mpUniqueData(nullptr),
      mBatch(0),
      mPublishTime(0),
      mTake(0),
      mProgress(0),
      mFinishedCount(0),
      mCallerSleeping(false),
      mBatchRunning(false) {
  QUORVEL_SINGLETON_CLAIM(JobSystem);
  mThreadNum = clampThreadNum(threadNum);
  // Never smaller than a full queue of jobs needs, so queued jobs always have their memory.
  unsigned int size = maximum(memorySize, kJobMemoryMinimum);
  mpJobMemory = new InstantAllocator(size, "JobSystem", System::getAllocator(), true);
  for (unsigned int i = 0; i < kMaxThreadNum - 1; ++i) mpJobThread[i] = nullptr;
  createJobThread();
  setProcessEnable(false, false, false);
  DEV_TRACE("JobSystem : start.\n");
}

JobSystem::~JobSystem() {
  deleteJobThread();
  delete mpJobMemory;
  DEV_TRACE("JobSystem : end.\n");
  if (mpInstance == this) mpInstance = nullptr;
}

void JobSystem::addJobToFullQueue(JobBase* job) {
  // A full queue runs as a batch of its own. The new job lives in the job memory, so the
  // memory is left as it is until the caller's batch ends.
  runBatch();
  mRanJobNum += mQueueNum;
  deleteQueuedJobs();
  mStaleJobMemory = true;
  mpCallerMemoryLimit = nullptr;
  if (!isPlain(job)) ++mDeletedJobNum;
  mpQueue[mQueueNum++] = job;
}

void JobSystem::executeJob() {
  if (mQueueNum == 0) return;
  runBatch();
  clearJobQueue();
}

void JobSystem::runBatch() {
  const unsigned int queued = mQueueNum;
  mBatchRunning.store(true);
  mpCallerMemoryLimit = nullptr;
  if (mThreadNum > 1) {
    // Only as many threads as there are jobs take part.
    const unsigned int participants = minimum(queued, mThreadNum);
    mFinishedCount.store(0, std::memory_order_relaxed);
    ++mBatchNumber;
    // The queue and the reset count are seen by every thread that sees the new number.
    mTake.store(packBatch(mBatchNumber, queued, 0), std::memory_order_relaxed);
    mProgress.store(packBatch(mBatchNumber, queued, 0), std::memory_order_relaxed);
    mPublishTime.store(std::chrono::steady_clock::now().time_since_epoch().count(),
                       std::memory_order_relaxed);
    mBatch.store(packBatch(mBatchNumber, queued, 0));
    // Only the first job thread is the caller's to wake: each wake of a sleeping thread
    // costs the waker microseconds, which the threads that are up spend instead.
    if (participants > 1) mpJobThread[0]->wake();
    workOnBatch(mBatchNumber, takeSize(queued, kTakeShare), &mpUniqueData, true);
    waitForBatchEnd(queued);
  } else {
    for (unsigned int i = 0; i < queued; ++i) mpQueue[i]->execute(mpUniqueData);
  }
  mBatchRunning.store(false);
  updateCallerMemoryLimit();
}

// The job threads wake each other as a tree: thread i wakes 2i + 1 and 2i + 2, so the last of
// fifteen is up after four wakes in a row rather than fourteen, none of them the caller's.
void JobSystem::wakeFollowers(u32 index, u32 participants) {
  for (u32 follower = 2 * index + 1; follower <= 2 * index + 2; ++follower) {
    if (follower + 1 < participants) mpJobThread[follower]->wake();
  }
}

u32 JobSystem::takeJobs(u32 number, u32 most, u32* first, u32* count) {
  u64 batch = mTake.load(std::memory_order_acquire);
  for (;;) {
    const u32 jobs = batchCountOf(batch);
    const u32 next = batchNextOf(batch);
    if (batchNumberOf(batch) != number || next >= jobs) return 0;
    const u32 taken = minimum(most, jobs - next);
    if (mTake.compare_exchange_weak(batch, batch + taken, std::memory_order_acq_rel,
                                    std::memory_order_acquire)) {
      *first = next;
      *count = jobs;
      return taken;
    }
  }
}

void JobSystem::workOnBatch(u32 number, u32 most, void* const* threadData, bool callingThread) {
  u32 first = 0;
  u32 count = 0;
  u32 done = 0;
  const u32 least = most;
  // Jobs taken one at a time may wait for each other: their takes stay at one.
  bool paced = !callingThread || least == 1;
  while (u32 taken = takeJobs(number, most, &first, &count)) {
    // The jobs were written on the calling thread: elsewhere their lines are asked for all at
    // once rather than one miss after the other.
    if (!callingThread && taken > 1) {
      for (u32 i = first; i < first + taken; ++i) __builtin_prefetch(mpQueue[i]);
    }
    if (callingThread)
      mProgress.store(packBatch(number, count, first + taken), std::memory_order_relaxed);
    void* const data = *threadData;
    for (u32 i = first; i < first + taken; ++i) mpQueue[i]->execute(data);
    done += taken;
    // The pace of the calling thread's first take sets the size of its others: a look at the
    // clock costs more than a take of a few tiny jobs.
    if (!paced) {
      most = callerTakeSize(least, done);
      paced = true;
    }
  }
  // Counted per job: the batch ends with its last job, whoever took part.
  if (done && mFinishedCount.fetch_add(done, std::memory_order_acq_rel) + done == count &&
      mCallerSleeping.load()) {
    mDone.set();
  }
}

bool JobSystem::isWorthJoining(u32 number) const {
  typedef std::chrono::steady_clock Clock;
  const Clock::duration worthSharing = std::chrono::duration_cast<Clock::duration>(kWorthSharing);
  const Clock::duration start(mPublishTime.load(std::memory_order_relaxed));
  // Each look at the calling thread's progress may cost it a miss on its next store there,
  // so the looks come at doubling ages of the batch: the first when it is kJoinLook old.
  Clock::duration age = std::chrono::duration_cast<Clock::duration>(kJoinLook);
  for (;;) {
    Clock::duration elapsed;
    // Meanwhile, with more threads than cores, the core is offered to whatever else may run,
    // which can be the calling thread itself. Otherwise the thread keeps its core: a yield on
    // a busy machine hands it to another process for a whole time slice, and the calling
    // thread is left with the batch.
    do {
      if (mOversubscribed) {
        Thread::yield();
      } else {
        relax();
      }
      // A later batch means this one is over.
      if (batchNumberOf(mBatch.load(std::memory_order_relaxed)) != number) return false;
      elapsed = Clock::now().time_since_epoch() - start;
    } while (elapsed < age);
    const u64 progress = mProgress.load(std::memory_order_relaxed);
    if (batchNumberOf(progress) != number || batchNextOf(progress) >= batchCountOf(progress))
      return false;
    const u32 taken = batchNextOf(progress);
    const u32 left = batchCountOf(progress) - taken;
    // At the pace the calling thread took jobs so far, what is left lasts longer than sharing
    // costs.
    if (taken == 0 ||
        static_cast<s64>(left) * elapsed.count() > static_cast<s64>(taken) * worthSharing.count()) {
      // The progress word does not show what others took: the take word says whether any
      // job is left.
      const u64 take = mTake.load(std::memory_order_relaxed);
      return batchNumberOf(take) == number && batchNextOf(take) < batchCountOf(take);
    }
    age = 2 * elapsed;
  }
}

// At the pace of the jobs it ran so far (timed from the batch's publication), as many as it
// runs in kCallerTakeTime, and never fewer than a job thread takes.
u32 JobSystem::callerTakeSize(u32 least, u32 done) const {
  typedef std::chrono::steady_clock Clock;
  const s64 elapsed =
      Clock::now().time_since_epoch().count() - mPublishTime.load(std::memory_order_relaxed);
  const s64 time = std::chrono::duration_cast<Clock::duration>(kCallerTakeTime).count();
  if (elapsed <= 0 || static_cast<s64>(done) * time >= static_cast<s64>(kQueueSize) * elapsed)
    return maximum(least, kQueueSize);
  return maximum(least, static_cast<u32>(static_cast<s64>(done) * time / elapsed));
}

// Many small jobs are taken a few at a time so the threads do not queue up on the take
// word. Up to 16 jobs a thread each is taken alone: such jobs may wait for each other.
u32 JobSystem::takeSize(u32 count, u32 share) const {
  return maximum(1u, count / (share * minimum(count, mThreadNum)));
}

void JobSystem::waitForBatchEnd(u32 count) {
  auto done = [&] { return mFinishedCount.load(std::memory_order_acquire) == count; };
  if (spinUntil(mOversubscribed, done)) return;
  mCallerSleeping.store(true);
  // A set left over from an earlier batch only makes one more look at the count.
  while (!done()) mDone.wait(0xFFFFFFFFu);
  mCallerSleeping.store(false);
}

void JobSystem::setJobThreadNum(unsigned int threadNum) {
  threadNum = clampThreadNum(threadNum);
  if (threadNum == mThreadNum) return;
  deleteJobThread();
  mThreadNum = threadNum;
  createJobThread();
}

void JobSystem::makeUIList(List<UIBase>& list) {
  const InspectorWidgets::sOptions editable = {false, 0, ~0u, 0, 1, kMaxThreadNum};
  InspectorWidgets::add(list, InspectorWidgets::eEditorRangedParameter,
                        new IndirectProperty<unsigned int>("JobThreadNum", this,
                                                           &JobSystem::getJobThreadNum,
                                                           &JobSystem::setJobThreadNum, 0),
                        editable);
}

void JobSystem::setThreadUniqueData(unsigned int index, void* data) {
  if (index == 0) {
    mpUniqueData = data;
  } else if (index < mThreadNum) {
    mpJobThread[index - 1]->setUniqueData(data);
  }
}

void* JobSystem::getThreadUniqueData(unsigned int index) const {
  if (index == 0) return mpUniqueData;
  if (index < mThreadNum) return mpJobThread[index - 1]->getUniqueData();
  return nullptr;
}

void* JobSystem::allocateJobElsewhere(unsigned long size) {
  if (mBatchRunning.load()) return mpJobMemory->allocate(static_cast<int>(size), kJobAlignment);
  // A job made for a full queue: the queued batch runs first, and as nothing else made on
  // this thread is waiting to be queued, the memory can be reset for the jobs that follow.
  // Likewise once memory of jobs that already ran is still held: left to pile up, it would
  // run the job memory out within the caller's batch.
  if ((mQueueNum == kQueueSize || mStaleJobMemory) && unqueuedJobNum() == 0) executeJob();
  ++mMadeJobNum;
  const unsigned long rounded =
      (size + kJobAlignment - 1) & ~static_cast<unsigned long>(kJobAlignment - 1);
  if (rounded > static_cast<unsigned long>(mpCallerMemoryEnd - mpCallerMemory)) {
    // Near the end of the job memory the request goes to it alone, so the pieces cost no
    // room the jobs could have used.
    const unsigned int left = mpJobMemory->getHeapSize() - mpJobMemory->getUsedSize();
    if (rounded > kCallerMemoryPiece || left < kCallerMemoryPiece + kJobAlignment)
      return mpJobMemory->allocate(static_cast<int>(size), kJobAlignment);
    char* piece = static_cast<char*>(mpJobMemory->allocate(kCallerMemoryPiece, kJobAlignment));
    // Nothing else taken since the last piece: the new one continues it.
    if (piece != mpCallerMemoryEnd) mpCallerMemory = piece;
    mpCallerMemoryEnd = piece + kCallerMemoryPiece;
  }
  void* job = mpCallerMemory;
  mpCallerMemory += rounded;
  updateCallerMemoryLimit();
  return job;
}

JobSystem::JobBase* JobSystem::getJob() {
  u32 first = 0;
  u32 count = 0;
  const u32 number = batchNumberOf(mBatch.load(std::memory_order_acquire));
  return takeJobs(number, 1, &first, &count) ? mpQueue[first] : nullptr;
}

void JobSystem::endJob() {
  if (mFinishedCount.fetch_add(1, std::memory_order_acq_rel) + 1 == mQueueNum &&
      mCallerSleeping.load())
    mDone.set();
}

void JobSystem::clearJobQueue() {
  deleteQueuedJobs();
  mpJobMemory->clear();
  mpCallerMemory = nullptr;
  mpCallerMemoryEnd = nullptr;
  mpCallerMemoryLimit = nullptr;
  mMadeJobNum = 0;
  mRanJobNum = 0;
  mOtherJobNum = 0;
  mStaleJobMemory = false;
}

void JobSystem::deleteQueuedJobs() {
  // Only a job of a class other than the plain ones has a destructor that does something.
  for (unsigned int i = 0; i < mQueueNum && mDeletedJobNum != 0; ++i) {
    JobBase* job = mpQueue[i];
    if (!isPlain(job)) {
      delete job;
      --mDeletedJobNum;
    }
  }
  mDeletedJobNum = 0;
  mQueueNum = 0;
}

void JobSystem::loopJob(void* data) { static_cast<LoopJobBase*>(data)->run(); }

void JobSystem::createJobThread() {
  mOversubscribed = mThreadNum > platform::usableProcessorCount();
  if (mThreadNum <= 1) return;
  for (unsigned int i = 0; i + 1 < mThreadNum; ++i) {
    void* memory = allocate(sizeof(JobThread));
    // A thread built in a null block would crash later and far away.
    DEV_CHECK(memory != nullptr, "Not enough memory.");
    mpJobThread[i] = new (memory) JobThread(this, i);
    mpJobThread[i]->run();
  }
}

void JobSystem::deleteJobThread() {
  if (mThreadNum <= 1) return;
  for (unsigned int i = 0; i + 1 < mThreadNum; ++i) {
    mpJobThread[i]->~JobThread();
    deallocate(mpJobThread[i]);
    mpJobThread[i] = nullptr;
  }
}
