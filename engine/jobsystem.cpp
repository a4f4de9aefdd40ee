#include "engine/jobsystem.h"

#include <new>

#include "foundation/debug.h"
#include "foundation/minmax.h"

namespace {

// The platform gives every thread a workable stack whatever is asked.
const unsigned int kJobThreadStack = 4096;

unsigned int clampThreadNum(unsigned int threadNum) {
  return clamp(threadNum, 1u, JobSystem::kMaxThreadNum);
}

}  // namespace

// Sleeps on its semaphore between batches; woken, it takes jobs until none is left.
class JobSystem::JobThread : public Thread {
public:
  explicit JobThread(JobSystem* owner)
      : Thread(kJobThreadStack), mpOwner(owner), mWake(1, 0), mpUniqueData(nullptr) {}

  ~JobThread() override {
    terminate();
    mWake.signal();
    waitForTermination();
  }

  void wake() { mWake.signal(); }

  void* getUniqueData() const { return mpUniqueData; }
  void setUniqueData(void* data) { mpUniqueData = data; }

protected:
  int execute() override {
    for (;;) {
      if (!mWake.wait()) dev_assert("Event error.", __FILE__, __LINE__);
      if (checkTerminateRequest()) return 0;
      while (JobBase* job = mpOwner->getJob()) job->execute(mpUniqueData);
      mpOwner->endJob();
    }
  }

private:
  JobSystem* mpOwner;
  Semaphore mWake;
  void* mpUniqueData;
};

JobSystem* JobSystem::mpInstance = nullptr;

void* JobSystem::JobBase::operator new(std::size_t size) {
  return JobSystem::getInstance()->allocateJob(size);
}

void JobSystem::JobBase::operator delete(void* pointer) {
  if (JobSystem* jobSystem = JobSystem::getInstance()) jobSystem->deallocateJob(pointer);
}

void* JobSystem::LoopJobBase::operator new(std::size_t size) {
  return JobSystem::getInstance()->allocateJob(size);
}

void JobSystem::LoopJobBase::operator delete(void* pointer) {
  if (JobSystem* jobSystem = JobSystem::getInstance()) jobSystem->deallocateJob(pointer);
}

JobSystem* JobSystem::create(unsigned int memorySize, unsigned int threadNum) {
  if (!mpInstance) new JobSystem(memorySize, threadNum);
  return mpInstance;
}

void JobSystem::destroy() {
  delete mpInstance;
  mpInstance = nullptr;
}

JobSystem::JobSystem(unsigned int memorySize, unsigned int threadNum)
    : mQueueNum(0),
      mpJobMemory(nullptr),
      mpUniqueData(nullptr),
      mThreadNum(1),
      mNextJob(0),
      mFinishedCount(0),
      mBatchRunning(false),
      mUnqueuedJobNum(0),
      mStaleJobMemory(false) {
  DEV_CHECK(mpInstance == nullptr, "JobSystem already instanced.");
  mpInstance = this;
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

void JobSystem::addJob(JobBase* job) {
  if (mUnqueuedJobNum) --mUnqueuedJobNum;
  if (mQueueNum == kQueueSize) {
    // A full queue runs as a batch of its own. The new job lives in the job memory, so the
    // memory is left as it is until the caller's batch ends.
    runBatch();
    deleteQueuedJobs();
    mFinishedCount.setDirect(0);
    mStaleJobMemory = true;
  }
  mpQueue[mQueueNum++] = job;
}

void JobSystem::executeJob() {
  if (mQueueNum == 0) return;
  runBatch();
  clearJobQueue();
  mFinishedCount.setDirect(0);
}

void JobSystem::runBatch() {
  const unsigned int queued = mQueueNum;
  mBatchRunning.store(true);
  if (mThreadNum > 1) {
    // Only as many threads as there are jobs take part.
    const unsigned int participants = minimum(queued, mThreadNum);
    for (unsigned int i = 0; i + 1 < participants; ++i) mpJobThread[i]->wake();
    while (JobBase* job = getJob()) job->execute(mpUniqueData);
    endJob();
    mDone.wait(0xFFFFFFFFu);
  } else {
    for (unsigned int i = 0; i < queued; ++i) mpQueue[i]->execute(mpUniqueData);
  }
  mBatchRunning.store(false);
}

void JobSystem::setJobThreadNum(unsigned int threadNum) {
  threadNum = clampThreadNum(threadNum);
  if (threadNum == mThreadNum) return;
  deleteJobThread();
  mThreadNum = threadNum;
  createJobThread();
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

void* JobSystem::allocateJob(unsigned long size) {
  if (!mBatchRunning.load()) {
    // A job made for a full queue: the queued batch runs first, and as nothing else made on
    // this thread is waiting to be queued, the memory can be reset for the jobs that follow.
    // Likewise once memory of jobs that already ran is still held: left to pile up, it would
    // run the job memory out within the caller's batch.
    if ((mQueueNum == kQueueSize || mStaleJobMemory) && mUnqueuedJobNum == 0) executeJob();
    ++mUnqueuedJobNum;
  }
  return mpJobMemory->allocate(static_cast<int>(size), kJobAlignment);
}

void JobSystem::deallocateJob(void*) {}

JobSystem::JobBase* JobSystem::getJob() {
  const unsigned int queued = mQueueNum;
  if (queued == 0) return nullptr;
  const unsigned int index = static_cast<unsigned int>(mNextJob.increment());
  return index < queued ? mpQueue[index] : nullptr;
}

void JobSystem::endJob() {
  // Read before the increment: once the last participant is counted the caller may clear
  // the queue.
  const unsigned int participants = minimum(mQueueNum, mThreadNum);
  if (mFinishedCount.increment() == static_cast<int>(participants) - 1) mDone.set();
}

void JobSystem::clearJobQueue() {
  deleteQueuedJobs();
  mpJobMemory->clear();
  mUnqueuedJobNum = 0;
  mStaleJobMemory = false;
}

void JobSystem::deleteQueuedJobs() {
  for (unsigned int i = 0; i < mQueueNum; ++i) {
    if (mpQueue[i]) delete mpQueue[i];
  }
  mQueueNum = 0;
  mNextJob.setDirect(0);
}

void JobSystem::loopJob(void* data) {
  LoopJobBase* loop = static_cast<LoopJobBase*>(data);
  while (loop->execute()) {
  }
}

void JobSystem::createJobThread() {
  if (mThreadNum <= 1) return;
  for (unsigned int i = 0; i + 1 < mThreadNum; ++i) {
    void* memory = allocate(sizeof(JobThread));
    // A thread built in a null block would crash later and far away.
    DEV_CHECK(memory != nullptr, "Not enough memory.");
    mpJobThread[i] = new (memory) JobThread(this);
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
