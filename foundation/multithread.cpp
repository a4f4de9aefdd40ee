/*
 * Builds the runtime's locks, signals and threads on the platform layer. The handle wrappers
 * create their platform object in the constructor, delete it in the destructor, and turn platform
 * result codes into return values or a fatal error. A Thread combines an Event and an Atomic: its
 * task blocks on mStart until run() or terminate() sets it, and a compare-and-set on mStatus then
 * decides whether execute() runs.
 */
#include "foundation/multithread.h"

#include "foundation/debug.h"
#include "platform/clock.h"
#include "platform/thread.h"

namespace {

const unsigned int kTaskWeights[] = {10000, 1000, 500, 100, 50, 10, 1};

// The platform's duration limits: 0x7FFFFFFF means forever, so finite waits stop below it.
const unsigned int kDurationForever = 0x7FFFFFFFu;
const unsigned int kLongestFiniteWait = 0x7FFFFFFEu;

}  // namespace

// ---- Atomic ----

int Atomic::set(int value) {
  // Retries until no other thread changed the value between the read and the exchange, so the
  // value returned is exactly the one replaced.
  for (;;) {
    int old = mValue.fetch_add(0);
    if (mValue.compare_exchange_strong(old, value)) return old;
  }
}

// ---- CriticalSection ----

CriticalSection::CriticalSection() : mId(platform::createMutex()) {
  DEV_CHECK(mId, "Could not create critical section.");
}

CriticalSection::~CriticalSection() { platform::deleteMutex(mId); }

void CriticalSection::enter() { platform::lockMutex(mId); }
bool CriticalSection::tryEnter() { return platform::tryLockMutex(mId); }
void CriticalSection::leave() { platform::unlockMutex(mId); }

// ---- Event ----

Event::Event() : mId(platform::createEvent()) { DEV_CHECK(mId, "Could not create event."); }

Event::~Event() { platform::deleteEvent(mId); }

void Event::set() { DEV_CHECK(platform::setEvent(mId), "MPWaitForEvent occur error."); }

int Event::wait(unsigned int milliseconds) {
  std::uint32_t duration = milliseconds;
  // Only 0xFFFFFFFF waits without end; a long finite wait such as 0x80000000 is cut to 0x7FFFFFFE.
  if (milliseconds == 0xFFFFFFFFu) {
    duration = platform::kWaitForever;
  } else if (milliseconds >= kDurationForever) {
    duration = kLongestFiniteWait;
  }
  switch (platform::waitEvent(mId, duration)) {
    case platform::eWaitSignaled:
      return 0;
    case platform::eWaitTimedOut:
      return 1;
    default:
      dev_assert("MPWaitForEvent occur error.", __FILE__, __LINE__);
  }
}

// ---- Semaphore ----

Semaphore::Semaphore(unsigned int maximum, unsigned int initial)
    : mId(platform::createSemaphore(maximum, initial)) {
  DEV_CHECK(mId, "Could not create semaphore.");
}

Semaphore::~Semaphore() { platform::deleteSemaphore(mId); }

bool Semaphore::signal() {
  switch (platform::signalSemaphore(mId)) {
    case platform::eSignalDone:
      return true;
    case platform::eSignalAtMaximum:
      return false;
    default:
      dev_assert("MPWaitOnSemaphore returns error.", __FILE__, __LINE__);
  }
}

bool Semaphore::wait() {
  switch (platform::waitSemaphore(mId)) {
    case platform::eWaitSignaled:
      return true;
    case platform::eWaitDeleted:
      return false;
    default:
      dev_assert("MPWaitOnSemaphore returns error.", __FILE__, __LINE__);
  }
}

// ---- SpinLock ----

void SpinLock::lock() {
  for (;;) {
    // 15 attempts per series, then the processor goes to another thread.
    for (int attempt = 0; attempt < 15; ++attempt) {
      // A failed exchange overwrites expected with the value it found, so each attempt starts
      // again from 0.
      u32 expected = 0;
      // The plain load lets waiting threads merely read while the lock is held. Acquire pairs with
      // the release store in unlock(), so the previous holder's writes are visible.
      if (mWord.load(std::memory_order_relaxed) == 0 &&
          mWord.compare_exchange_strong(expected, 4u, std::memory_order_acquire,
                                        std::memory_order_relaxed)) {
        return;
      }
    }
    Thread::yield();
  }
}

// ---- Thread ----

Thread::Thread(unsigned int stackSize) : mTask(nullptr), mStart(), mStatus(eStatusReady) {
  // The task may start at once: mStart and mStatus are already built, and the gate holds back the
  // virtual execute() until run().
  mTask = platform::createTask(&Thread::innerFunction, this, stackSize);
  DEV_CHECK(mTask, "Could not create thread.");
}

Thread::~Thread() {
  terminate();
  waitForTermination();
  platform::deleteTask(mTask);
}

int Thread::innerFunction(void* parameter) { return static_cast<Thread*>(parameter)->prepare(); }

int Thread::prepare() {
  mStart.wait(0xFFFFFFFFu);
  // Fails when termination was requested before the start: the body never runs.
  if (!mStatus.compareAndSet(eStatusReady, eStatusRunning)) return 0;
  return execute();
}

void Thread::run() { mStart.set(); }

void Thread::terminate() {
  int status = mStatus.get();
  if (status == eStatusTerminateRequested || status == eStatusTerminated) return;
  // A Ready thread is still held before its body, so the gate is opened for prepare() to see the
  // request and return 0. If the task became Running first, the exchange fails and the body is
  // asked to stop instead.
  if (mStatus.compareAndSet(eStatusReady, eStatusTerminateRequested)) {
    run();
  } else {
    mStatus.compareAndSet(eStatusRunning, eStatusTerminateRequested);
  }
}

void Thread::waitForTermination() {
  // Harmless a second time: the platform joins once and later waits return at once.
  platform::waitTask(mTask);
  // Reached only after the task has ended, which needs an earlier run() or terminate(); until then
  // a finished body still reads as Running.
  mStatus.set(eStatusTerminated);
}

void Thread::setPriority(ePriority priority) {
  DEV_CHECK(priority >= ePriorityHighest && priority <= ePriorityLowest, "Invalid priority.");
  // The priority is the table index: ePriorityNormal, 3, gives weight 100.
  platform::setTaskWeight(mTask, kTaskWeights[priority]);
}

void Thread::sleep(unsigned int milliseconds) { platform::sleepMilliseconds(milliseconds); }

void Thread::yield() { platform::yieldThread(); }

unsigned int Thread::getProcessorCount() { return platform::processorCount(); }
