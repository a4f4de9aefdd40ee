// Counters, locks, signals and threads of the runtime: reference counts and job counters are
// Atomics, every System and thread-safe general-purpose allocator locks a CriticalSection,
// block allocators a SpinLock; job threads and the resource loader are Threads.
// Every platform failure here is fatal.
#pragma once

#include <atomic>

#include "foundation/types.h"

namespace platform {
struct Mutex;
struct Event;
struct Semaphore;
struct Task;
}  // namespace platform

// A signed 32-bit value with atomic read-modify-write operations. Each returns the value
// before the change. get/setDirect are plain accesses for set-up and single-thread phases.
class Atomic {
 public:
  explicit Atomic(int value) : mValue(value) {}
  ~Atomic() {}

  int get() const { return mValue.load(std::memory_order_acquire); }
  void setDirect(int value) { mValue.store(value, std::memory_order_release); }

  int increment() { return mValue.fetch_add(1); }
  int decrement() { return mValue.fetch_sub(1); }
  int add(int amount) { return mValue.fetch_add(amount); }
  // Adds the negated amount, so sub(INT_MIN) behaves as the platform's add of it.
  int sub(int amount) { return mValue.fetch_add(static_cast<int>(0u - static_cast<u32>(amount))); }
  // True when the value was expected and is now replacement.
  bool compareAndSet(int expected, int replacement) {
    return mValue.compare_exchange_strong(expected, replacement);
  }
  // Stores value atomically; returns the value it replaced.
  int set(int value);

 private:
  Atomic(const Atomic&) = delete;
  Atomic& operator=(const Atomic&) = delete;

  std::atomic<s32> mValue;
};
static_assert(sizeof(Atomic) == 4, "Atomic is one 32-bit word");
static_assert(std::atomic<s32>::is_always_lock_free, "Atomic must not lock");

// A lock the holding thread may enter again; it leaves as often as it entered, and only the
// last leave lets other threads in. The resource system relies on re-entry.
class CriticalSection {
 public:
  CriticalSection();
  ~CriticalSection();

  void enter();
  bool tryEnter();
  void leave();

 private:
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  platform::Mutex* mId;
};

// A signal one thread waits for. One set releases one wait; sets before a wait count as one.
class Event {
 public:
  Event();
  ~Event();

  void set();
  // 0 when the event was set, 1 when the time ran out; 0xFFFFFFFF waits without a limit.
  int wait(unsigned int milliseconds);

 private:
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  platform::Event* mId;
};

class Semaphore {
 public:
  Semaphore(unsigned int maximum, unsigned int initial);
  ~Semaphore();

  // False when the semaphore is already at its maximum.
  bool signal();
  // Waits without a limit; false when the semaphore was deleted while waiting.
  bool wait();

 private:
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  platform::Semaphore* mId;
};

// Busy-waiting lock for critical sections of a few instructions (the block allocators).
// The word is 0 when free and 4 while held. Not re-entrant.
class SpinLock {
 public:
  SpinLock() : mWord(0) {}

  void lock();
  // One attempt: true when it took the lock.
  bool tryLock() {
    u32 expected = 0;
    return mWord.load(std::memory_order_relaxed) == 0 &&
           mWord.compare_exchange_strong(expected, 4u, std::memory_order_acquire,
                                         std::memory_order_relaxed);
  }
  // A plain release store clears the word as an atomic AND of 0 would, without the locked
  // instruction; only the holder writes it.
  void unlock() { mWord.store(0u, std::memory_order_release); }

 private:
  SpinLock(const SpinLock&) = delete;
  SpinLock& operator=(const SpinLock&) = delete;

  std::atomic<u32> mWord;
};
static_assert(sizeof(SpinLock) == 4, "SpinLock is one 32-bit word");

// Holds a lock for the rest of a scope: a CriticalSection (entered and left), or anything with
// lock() and unlock() (a SpinLock, a System). A guard that is not enabled takes nothing, for
// locks that only matter while other threads run.
template <class Lock>
class LockGuard {
 public:
  explicit LockGuard(Lock& lock, bool enabled = true) : mLock(lock), mEnabled(enabled) {
    if (mEnabled) acquire(mLock);
  }
  ~LockGuard() {
    if (mEnabled) release(mLock);
  }

 private:
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

  static void acquire(CriticalSection& lock) { lock.enter(); }
  static void release(CriticalSection& lock) { lock.leave(); }
  template <class Other>
  static void acquire(Other& lock) {
    lock.lock();
  }
  template <class Other>
  static void release(Other& lock) {
    lock.unlock();
  }

  Lock& mLock;
  bool mEnabled;
};

// A task whose body is execute(). The task starts at construction and waits at its start
// gate until run(); terminate() asks it to stop (a long body polls checkTerminateRequest()).
//
// A derived class must call terminate() and waitForTermination() in its own destructor
// (after waking whatever its body waits on): by the time ~Thread runs, the derived part is
// gone while the body may still be using it. Waiting a second time is harmless.
class Thread {
 public:
  // Indexes into the task weights 10000, 1000, 500, 100, 50, 10, 1.
  enum ePriority {
    ePriorityHighest = 0,
    ePriorityHigher = 1,
    ePriorityHigh = 2,
    ePriorityNormal = 3,
    ePriorityLow = 4,
    ePriorityLower = 5,
    ePriorityLowest = 6,
  };
  enum eStatus {
    eStatusReady = 0,
    eStatusRunning = 1,
    eStatusTerminateRequested = 2,
    eStatusTerminated = 3,
  };

  // 0 takes the platform's default stack; any size gets at least 256 KiB.
  explicit Thread(unsigned int stackSize);
  virtual ~Thread();

  void run();
  void terminate();
  void waitForTermination();

  int getStatus() const { return mStatus.get(); }
  bool checkTerminateRequest() const { return mStatus.get() == eStatusTerminateRequested; }
  void setPriority(ePriority priority);

  static void sleep(unsigned int milliseconds);
  static void yield();
  static unsigned int getProcessorCount();

 protected:
  // The body; its result becomes the task's result.
  virtual int execute() = 0;

 private:
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  static int innerFunction(void* parameter);
  int prepare();

  // The task and its termination notice are one platform object here.
  platform::Task* mTask;
  Event mStart;
  Atomic mStatus;
};
