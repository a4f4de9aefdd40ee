// Runs batches of small jobs on all processors. The main thread queues the jobs of one batch with
// addJob and calls executeJob, which runs them on as many threads as there are jobs (at most
// all of them, the caller included) and returns when every job is done; the jobs are then
// deleted and their memory reset in one step. The caller starts on the jobs at once; job
// threads join when what is left is worth moving the jobs to another core, so a batch of tiny
// jobs may end on the caller alone. Each thread has one pointer of unique data that
// the jobs it runs receive: the drawing code keeps that thread's draw context there.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

#include "engine/system.h"
#include "foundation/allocator.h"
#include "foundation/multithread.h"

class JobSystem : public System {
  QUORVEL_TYPEINFO_SINGLETON(JobSystem, "System")

 public:
  static const unsigned int kQueueSize = 1024;
  static const unsigned int kMaxThreadNum = 16;  // counting the calling thread
  // Every job object is carved from the job memory at this alignment, so all requests of that
  // instant allocator keep one alignment.
  static const unsigned int kJobAlignment = 16;
  // The job classes here fit this size; the job memory holds a full queue of such jobs and the
  // loop jobs of one executeLoopJob besides.
  static const unsigned int kJobSize = 64;
  static const unsigned int kJobMemoryMinimum =
      kQueueSize * kJobSize + kMaxThreadNum * 2 * kJobSize;
  // How far ahead of the job being made the job memory is fetched for writing.
  static const unsigned int kJobPrefetchDistance = 512;

  // A work item. Jobs live in the job memory: made with new right before addJob, deleted by the
  // job system after their batch, their memory reset with the batch.
  class JobBase {
   public:
    JobBase() : mpPlainType(nullptr) {}
    virtual ~JobBase() {}
    virtual void execute(void* threadData) = 0;

    static void* operator new(std::size_t size) { return getInstance()->allocateJob(size); }
    static void operator delete(void* pointer) {
      if (JobSystem* jobSystem = getInstance()) jobSystem->deallocateJob(pointer);
    }

   protected:
    // The job classes here do nothing when deleted; they name their own type, and a job whose
    // type is exactly that one is not deleted one by one after its batch.
    const std::type_info* mpPlainType;

    friend class JobSystem;
  };

  template <class T>
  class Job : public JobBase {
   public:
    typedef void (T::*Function)(void* data);
    Job(T* object, Function function, void* data)
        : mpObject(object), mFunction(function), mpData(data) {
      static_assert(sizeof(Job) <= kJobSize, "A job fits its share of the job memory");
      mpPlainType = &typeid(Job);
    }
    void execute(void*) override { (mpObject->*mFunction)(mpData); }

   private:
    T* mpObject;
    Function mFunction;
    void* mpData;
  };

  // Also hands over the unique data of the thread that runs it.
  template <class T>
  class ThreadUniqueJob : public JobBase {
   public:
    typedef void (T::*Function)(void* data, void* threadData);
    ThreadUniqueJob(T* object, Function function, void* data)
        : mpObject(object), mFunction(function), mpData(data) {
      static_assert(sizeof(ThreadUniqueJob) <= kJobSize, "A job fits its share of the job memory");
      mpPlainType = &typeid(ThreadUniqueJob);
    }
    void execute(void* threadData) override { (mpObject->*mFunction)(mpData, threadData); }

   private:
    T* mpObject;
    Function mFunction;
    void* mpData;
  };

  // One interleaved sequence of a loop: each execute() makes one call and steps; run() makes
  // the calls left in one go, with one virtual call for the whole sequence.
  class LoopJobBase {
   public:
    LoopJobBase() {}
    virtual ~LoopJobBase() {}
    // False once the sequence is through.
    virtual bool execute() = 0;
    virtual void run() = 0;

    static void* operator new(std::size_t size) { return getInstance()->allocateJob(size); }
    static void operator delete(void* pointer) {
      if (JobSystem* jobSystem = getInstance()) jobSystem->deallocateJob(pointer);
    }
  };

  template <class T, class U>
  class LoopJob : public LoopJobBase {
   public:
    typedef void (T::*Function)(U index, void* data);
    LoopJob(T* object, Function function, void* data, U begin, U end, U step)
        : mpObject(object),
          mFunction(function),
          mpData(data),
          mIndex(begin),
          mEnd(end),
          mStep(step) {
      static_assert(sizeof(LoopJob) <= kJobSize, "A loop job fits its share of the job memory");
    }
    bool execute() override {
      if (!(mIndex < mEnd)) return false;
      (mpObject->*mFunction)(mIndex, mpData);
      mIndex = static_cast<U>(mIndex + mStep);
      return true;
    }
    // The same calls in the same order as execute() until it returns false, the index held in a
    // register and the member function's target resolved once.
    void run() override {
      T* const object = mpObject;
      const Function function = mFunction;
      void* const data = mpData;
      const U end = mEnd;
      const U step = mStep;
      U index = mIndex;
      while (index < end) {
        (object->*function)(index, data);
        index = static_cast<U>(index + step);
      }
      mIndex = index;
    }

   private:
    T* mpObject;
    Function mFunction;
    void* mpData;
    U mIndex;
    U mEnd;
    U mStep;
  };

  // The application calls create(65536, processor count). The count is clamped to 1..16.
  static JobSystem* create(unsigned int memorySize, unsigned int threadNum);
  static JobSystem* getInstance() { return mpInstance; }
  void destroy() override;

  // A second job system while one exists is fatal.
  JobSystem(unsigned int memorySize, unsigned int threadNum);
  ~JobSystem() override;

  // Calling thread only, between batches. A job is never dropped: when the queue is full the
  // jobs queued so far run as a batch first, so every job still runs before executeJob returns.
  void addJob(JobBase* job) {
    // Jobs are counted as they are made, not as they are queued (a count of both would put
    // two dependent updates of one word in the way of every job): the queued ones that live
    // in the job memory follow from the queue, those from elsewhere are counted here.
    if (!mpJobMemory->holds(job)) ++mOtherJobNum;
    if (mQueueNum == kQueueSize) {
      addJobToFullQueue(job);
      return;
    }
    if (!isPlain(job)) ++mDeletedJobNum;
    mpQueue[mQueueNum++] = job;
    if (mQueueNum == kQueueSize) mpCallerMemoryLimit = nullptr;
  }
  // Runs the queued batch and returns when every job of it is done. An empty queue returns at
  // once.
  void executeJob();
  // Calls (object->*function)(i, data) for every i from begin up to end, spread over the
  // threads: thread count T makes T interleaved sequences (begin, begin + T, ...; begin + 1,
  // ...), never more sequences than indices. Runs the batch with whatever else is queued.
  template <class T, class U>
  void executeLoopJob(T* object, void (T::*function)(U, void*), U begin, U end, void* data);

  unsigned int getJobThreadNum() const { return mThreadNum; }
  bool isMultiThreading() const { return mThreadNum > 1; }
  // Clamped to 1..16; remakes the job threads when the count changes. Not during a batch.
  void setJobThreadNum(unsigned int threadNum);

  // "JobThreadNum" over the thread count, editable from 1 to 16 in the inspector. It is not
  // a published property, so the settings file does not keep it.
  void makeUIList(List<UIBase>& list) override;

  // Index 0 is the calling thread, i (1 to count - 1) job thread i - 1; others are ignored
  // (set) or give null (get). Between batches only.
  void setThreadUniqueData(unsigned int index, void* data);
  void* getThreadUniqueData(unsigned int index) const;

  // Job memory; nothing is given back singly, the whole memory is reset after each batch.
  void* allocateJob(unsigned long size) {
    const unsigned long rounded =
        (size + kJobAlignment - 1) & ~static_cast<unsigned long>(kJobAlignment - 1);
    // A job made between batches, while the queue has room: carved from the calling thread's
    // piece of the job memory. The limit is null whenever that does not hold.
    char* job = mpCallerMemory;
    const uintptr_t end = reinterpret_cast<uintptr_t>(job) + rounded;
    if (end <= reinterpret_cast<uintptr_t>(mpCallerMemoryLimit)) {
      ++mMadeJobNum;
      mpCallerMemory = job + rounded;
      // The lines of the jobs made next are asked for now: by the time they are written they
      // are no longer a store miss each.
      __builtin_prefetch(reinterpret_cast<const void*>(end + kJobPrefetchDistance), 1);
      return job;
    }
    return allocateJobElsewhere(size);
  }
  void deallocateJob(void*) {}

  // The next job of the running batch, in queue order, or null once all are taken.
  JobBase* getJob();
  // Counts one job of the running batch as done; the caller's wait ends with the last one.
  void endJob();
  // Deletes the queued jobs, empties the queue and resets the job memory.
  void clearJobQueue();
  // The body of the job that carries one loop sequence.
  void loopJob(void* data);
  void createJobThread();
  void deleteJobThread();

 private:
  class JobThread;

  // The running batch in one word: its number (high 32 bits), its job count and the next job
  // to take (16 bits each). A batch is published by one store; a take is a compare-and-swap
  // that also checks the number, so a thread still looking at an earlier batch can never take
  // a job of a later one.
  static u64 packBatch(u32 number, u32 count, u32 next) {
    return static_cast<u64>(number) << 32 | count << 16 | next;
  }
  static u32 batchNumberOf(u64 batch) { return static_cast<u32>(batch >> 32); }
  static u32 batchCountOf(u64 batch) { return static_cast<u32>(batch >> 16) & 0xFFFFu; }
  static u32 batchNextOf(u64 batch) { return static_cast<u32>(batch) & 0xFFFFu; }

  // True for a job whose deletion does nothing: one of exactly the job classes here (or a
  // null entry).
  static bool isPlain(const JobBase* job) {
    return !job || (job->mpPlainType && *job->mpPlainType == typeid(*job));
  }
  void addJobToFullQueue(JobBase* job);
  void updateCallerMemoryLimit() {
    mpCallerMemoryLimit = !mBatchRunning.load(std::memory_order_relaxed) &&
                                  mQueueNum != kQueueSize && !mStaleJobMemory
                              ? mpCallerMemoryEnd
                              : nullptr;
  }
  void* allocateJobElsewhere(unsigned long size);
  // Jobs made on the calling thread and not queued yet.
  unsigned int unqueuedJobNum() const {
    const unsigned int queued = mRanJobNum + mQueueNum - mOtherJobNum;
    return mMadeJobNum > queued ? mMadeJobNum - queued : 0;
  }
  // A job made that is never queued: its memory belongs to a job that is.
  void forgetMadeJob() {
    if (unqueuedJobNum()) --mMadeJobNum;
  }
  void runBatch();
  // Wakes the job threads that job thread `index` is to wake for a batch of that many
  // participants.
  void wakeFollowers(u32 index, u32 participants);
  void deleteQueuedJobs();
  // Takes up to `most` jobs of batch `number` in queue order: the count taken (0 once none is
  // left or the batch is over), the first index and the batch's job count.
  u32 takeJobs(u32 number, u32 most, u32* first, u32* count);
  // Runs what this thread can take of batch `number`, up to `most` jobs at a time, counting
  // each job done. The thread's unique data is read only once it holds jobs: until its jobs
  // are done the batch cannot end, nor that data be set anew.
  void workOnBatch(u32 number, u32 most, void* const* threadData, bool callingThread);
  void waitForBatchEnd(u32 count);
  // Watches the calling thread take the jobs of batch `number`: true when what is left is
  // worth sharing, false once nothing is left to take.
  bool isWorthJoining(u32 number) const;
  // How many jobs one take gets of a batch of count jobs: a share-th of a thread's part.
  u32 takeSize(u32 count, u32 share) const;
  // The calling thread's next take, having run `done` jobs of the batch: at least `least`.
  u32 callerTakeSize(u32 least, u32 done) const;

  // Read by the job threads in every batch, written only when the thread count changes.
  JobThread* mpJobThread[kMaxThreadNum - 1];
  InstantAllocator* mpJobMemory;
  u32 mThreadNum;
  // Threads waiting for a batch spin while they have a core of their own, else yield.
  bool mOversubscribed;
  // The calling thread's own words, written with every job it makes and queues, on lines
  // no job thread reads: a read there would cost the caller a miss on its next job.
  [[maybe_unused]] char mPadCaller[64];
  unsigned int mQueueNum;       // the queue end: the next free slot
  unsigned int mDeletedJobNum;  // queued jobs that are not plain
  // Jobs made on the calling thread between batches are carved from a piece of the job
  // memory taken at once, so making a job costs no atomic operation.
  char* mpCallerMemory;
  char* mpCallerMemoryEnd;
  // mpCallerMemoryEnd while jobs may be carved there (between batches, the queue not full,
  // no stale memory), else null: the one test a job made on the calling thread needs.
  char* mpCallerMemoryLimit;
  // Since the job memory was last reset: jobs made on the calling thread between batches,
  // queued jobs that already ran as a full queue, and queued jobs from outside the job memory.
  // The job memory is reset early, to make room for a full queue's next job, only while no
  // job made is waiting to be queued (see unqueuedJobNum).
  unsigned int mMadeJobNum;
  unsigned int mRanJobNum;
  unsigned int mOtherJobNum;
  // A full queue ran while a job made before it was still unqueued: the memory of the jobs
  // that ran could not be reset with them and is reset at the next chance.
  bool mStaleJobMemory;
  u32 mBatchNumber;    // the last published, calling thread only
  void* mpUniqueData;  // the calling thread's
  [[maybe_unused]] char mPadQueue[64];
  // Written by the calling thread, read by the job threads that take part.
  JobBase* mpQueue[kQueueSize];
  // The hot words on lines of their own. The batch word is read by every spinning thread;
  // beside it, when the batch was published in steady-clock ticks, which a job thread that
  // sees the batch reads next: one line goes over for both.
  [[maybe_unused]] char mPadBatch[64];
  std::atomic<u64> mBatch;
  std::atomic<s64> mPublishTime;
  [[maybe_unused]] char mPadTake[64 - sizeof(u64) - sizeof(s64)];
  // The same word as taking goes on: kept apart so that taking does not disturb the threads
  // that look for a new batch.
  std::atomic<u64> mTake;
  [[maybe_unused]] char mPadProgress[64 - sizeof(u64)];
  // The take word as the calling thread left it: what a job thread weighing whether to join
  // looks at, so that the calling thread's takes keep their line while it works alone.
  std::atomic<u64> mProgress;
  [[maybe_unused]] char mPadFinished[64 - sizeof(u64)];
  std::atomic<u32> mFinishedCount;
  // Set while the calling thread sleeps on mDone; the thread ending the last job sets mDone.
  std::atomic<bool> mCallerSleeping;
  [[maybe_unused]] char mPadEnd[64 - sizeof(u32) - sizeof(bool)];
  Event mDone;
  // Set while a batch runs; job threads may allocate job memory then.
  std::atomic<bool> mBatchRunning;

  static JobSystem* mpInstance;
};

template <class T, class U>
void JobSystem::executeLoopJob(T* object, void (T::*function)(U, void*), U begin, U end,
                               void* data) {
  if (mThreadNum < 2) {
    LoopJobBase* loop = new LoopJob<T, U>(object, function, data, begin, end, static_cast<U>(1));
    addJob(new Job<JobSystem>(this, &JobSystem::loopJob, loop));
    // The loop job's memory belongs to its carrier, which is queued now.
    forgetMadeJob();
  } else {
    const U step = static_cast<U>(mThreadNum);
    for (unsigned int i = 0; i < mThreadNum; ++i) {
      const U first = static_cast<U>(begin + static_cast<U>(i));
      if (!(first < end)) break;
      LoopJobBase* loop = new LoopJob<T, U>(object, function, data, first, end, step);
      addJob(new Job<JobSystem>(this, &JobSystem::loopJob, loop));
      forgetMadeJob();
    }
  }
  executeJob();
}
