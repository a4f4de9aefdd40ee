/*
 * Builds blocking primitives and threads on pthread objects, each kept in one heap block that a
 * create call makes and the matching delete call frees. A create call that fails half way undoes
 * its finished steps before it returns null. Events and semaphores keep their state in plain
 * fields under their own mutex, and waiters test that state in a loop because a condition variable
 * may wake without cause. A task starts inside createTask, stores its result through taskMain and
 * is joined once, by whichever of the wait, result or delete calls comes first.
 */
#include "platform/thread.h"

#include <errno.h>
#include <linux/membarrier.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <new>

namespace platform {
namespace {

// Condition variables wait on the monotonic clock, so changing the wall clock never
// lengthens or shortens a time-out.
bool initMonotonicCondition(pthread_cond_t* condition) {
  pthread_condattr_t attr;
  if (pthread_condattr_init(&attr) != 0) return false;
  bool ok = pthread_condattr_setclock(&attr, CLOCK_MONOTONIC) == 0 &&
            pthread_cond_init(condition, &attr) == 0;
  pthread_condattr_destroy(&attr);
  return ok;
}

// Turns a duration into the absolute time a timed wait takes. At 5.8 s, 1500 ms gives 6 s and
// 1,300,000,000 ns, carried to 7.3 s. One carry is enough, as both nanosecond parts are below a
// second; an uncarried value would make the wait fail.
timespec deadlineAfter(std::uint32_t milliseconds) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  t.tv_sec += static_cast<time_t>(milliseconds / 1000u);
  t.tv_nsec += static_cast<long>(milliseconds % 1000u) * 1000000L;
  if (t.tv_nsec >= 1000000000L) {
    t.tv_sec += 1;
    t.tv_nsec -= 1000000000L;
  }
  return t;
}

// Set by taskMain for the time the entry runs; null on other threads.
thread_local Task* tCurrentTask = nullptr;

}  // namespace

// ---- Mutex ----

struct Mutex {
  pthread_mutex_t mutex;
};

Mutex* createMutex() {
  Mutex* m = new (std::nothrow) Mutex;
  if (!m) return nullptr;
  pthread_mutexattr_t attr;
  bool ok = pthread_mutexattr_init(&attr) == 0;
  if (ok) {
    // The recursive type is what lets the holder lock again; a default mutex gives no such
    // promise.
    ok = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0 &&
         pthread_mutex_init(&m->mutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
  }
  if (!ok) {
    delete m;
    return nullptr;
  }
  return m;
}

// Null is ignored. The mutex must be unlocked by now, as pthread leaves destroying a held one
// undefined.
void deleteMutex(Mutex* mutex) {
  if (!mutex) return;
  pthread_mutex_destroy(&mutex->mutex);
  delete mutex;
}

void lockMutex(Mutex* mutex) { pthread_mutex_lock(&mutex->mutex); }
// Succeeds for the thread that already holds the mutex, and that success needs its own unlock.
bool tryLockMutex(Mutex* mutex) { return pthread_mutex_trylock(&mutex->mutex) == 0; }
void unlockMutex(Mutex* mutex) { pthread_mutex_unlock(&mutex->mutex); }

// ---- Event ----

struct Event {
  pthread_mutex_t mutex;
  pthread_cond_t condition;
  // Read and written under the mutex; remembers a set that came while nobody waited.
  bool isSet;
};

Event* createEvent() {
  Event* e = new (std::nothrow) Event;
  if (!e) return nullptr;
  if (pthread_mutex_init(&e->mutex, nullptr) != 0) {
    delete e;
    return nullptr;
  }
  if (!initMonotonicCondition(&e->condition)) {
    pthread_mutex_destroy(&e->mutex);
    delete e;
    return nullptr;
  }
  e->isSet = false;
  return e;
}

void deleteEvent(Event* event) {
  if (!event) return;
  pthread_cond_destroy(&event->condition);
  pthread_mutex_destroy(&event->mutex);
  delete event;
}

// The flag changes under the mutex, so a waiter between its test and its sleep cannot miss it. One
// waiter is woken because one set satisfies one wait.
bool setEvent(Event* event) {
  if (pthread_mutex_lock(&event->mutex) != 0) return false;
  event->isSet = true;
  pthread_cond_signal(&event->condition);
  pthread_mutex_unlock(&event->mutex);
  return true;
}

eWaitResult waitEvent(Event* event, std::uint32_t milliseconds) {
  if (pthread_mutex_lock(&event->mutex) != 0) return eWaitFailed;
  eWaitResult result = eWaitSignaled;
  if (milliseconds == kWaitForever) {
    while (!event->isSet) pthread_cond_wait(&event->condition, &event->mutex);
  } else {
    // The deadline is fixed once, so a wake-up without a set does not lengthen the total wait.
    // With 0 ms a set event is still taken, and an unset one times out.
    const timespec deadline = deadlineAfter(milliseconds);
    while (!event->isSet) {
      int rc = pthread_cond_timedwait(&event->condition, &event->mutex, &deadline);
      if (rc == ETIMEDOUT) break;
      if (rc != 0) {
        result = eWaitFailed;
        break;
      }
    }
    // The flag decides, not the time-out alone: a set that arrived just as the time ran out counts
    // as signaled.
    if (result == eWaitSignaled && !event->isSet) result = eWaitTimedOut;
  }
  // A successful wait consumes the setting.
  if (result == eWaitSignaled) event->isSet = false;
  pthread_mutex_unlock(&event->mutex);
  return result;
}

// ---- Semaphore ----

struct Semaphore {
  pthread_mutex_t mutex;
  pthread_cond_t available;
  // Where deleteSemaphore sleeps until the last waiter is out.
  pthread_cond_t waitersLeft;
  std::uint32_t count;
  std::uint32_t maximum;
  // Threads inside waitSemaphore, asleep or not; the block must not be freed while this is above
  // 0.
  std::uint32_t waiters;
  bool isDeleted;
};

// A maximum of 0, or an initial count above the maximum, is refused with null.
Semaphore* createSemaphore(std::uint32_t maximum, std::uint32_t initial) {
  if (maximum == 0 || initial > maximum) return nullptr;
  Semaphore* s = new (std::nothrow) Semaphore;
  if (!s) return nullptr;
  if (pthread_mutex_init(&s->mutex, nullptr) != 0) {
    delete s;
    return nullptr;
  }
  if (!initMonotonicCondition(&s->available)) {
    pthread_mutex_destroy(&s->mutex);
    delete s;
    return nullptr;
  }
  if (!initMonotonicCondition(&s->waitersLeft)) {
    pthread_cond_destroy(&s->available);
    pthread_mutex_destroy(&s->mutex);
    delete s;
    return nullptr;
  }
  s->count = initial;
  s->maximum = maximum;
  s->waiters = 0;
  s->isDeleted = false;
  return s;
}

void deleteSemaphore(Semaphore* semaphore) {
  if (!semaphore) return;
  pthread_mutex_lock(&semaphore->mutex);
  // From here on signals fail and sleepers leave with eWaitDeleted. Each of them touches the mutex
  // and the fields after waking, so the block is destroyed only when waiters reaches 0.
  semaphore->isDeleted = true;
  pthread_cond_broadcast(&semaphore->available);
  while (semaphore->waiters != 0) pthread_cond_wait(&semaphore->waitersLeft, &semaphore->mutex);
  pthread_mutex_unlock(&semaphore->mutex);
  pthread_cond_destroy(&semaphore->waitersLeft);
  pthread_cond_destroy(&semaphore->available);
  pthread_mutex_destroy(&semaphore->mutex);
  delete semaphore;
}

eSignalResult signalSemaphore(Semaphore* semaphore) {
  if (pthread_mutex_lock(&semaphore->mutex) != 0) return eSignalFailed;
  eSignalResult result = eSignalDone;
  if (semaphore->isDeleted) {
    result = eSignalFailed;
  } else if (semaphore->count >= semaphore->maximum) {
    result = eSignalAtMaximum;
  } else {
    ++semaphore->count;
    pthread_cond_signal(&semaphore->available);
  }
  pthread_mutex_unlock(&semaphore->mutex);
  return result;
}

eWaitResult waitSemaphore(Semaphore* semaphore) {
  if (pthread_mutex_lock(&semaphore->mutex) != 0) return eWaitFailed;
  ++semaphore->waiters;
  while (semaphore->count == 0 && !semaphore->isDeleted) {
    pthread_cond_wait(&semaphore->available, &semaphore->mutex);
  }
  eWaitResult result = eWaitDeleted;
  // Deletion wins over a remaining count: a waiter that finds both takes nothing.
  if (!semaphore->isDeleted) {
    --semaphore->count;
    result = eWaitSignaled;
  }
  --semaphore->waiters;
  // Signaled with the mutex held, so the deleting thread cannot free the block before the unlock
  // below has let it in.
  if (semaphore->isDeleted && semaphore->waiters == 0) pthread_cond_signal(&semaphore->waitersLeft);
  pthread_mutex_unlock(&semaphore->mutex);
  return result;
}

// ---- Task ----

struct Task {
  pthread_t thread;
  TaskEntry entry;
  void* parameter;
  // Written by the task's own thread and read after the join, which orders the two.
  int result;
  std::uint32_t weight;
  // Serialises joining so a second waiter blocks until the first has joined.
  pthread_mutex_t joinMutex;
  bool isJoined;
};

namespace {

// The thread's start routine: publishes the task to currentTask, runs the entry and keeps its
// result.
void* taskMain(void* parameter) {
  Task* task = static_cast<Task*>(parameter);
  tCurrentTask = task;
  task->result = task->entry(task->parameter);
  tCurrentTask = nullptr;
  return nullptr;
}

// Rounds up to whole pages: with 4096-byte pages, 300000 becomes 74 pages, 303104 bytes.
std::size_t roundToPages(std::size_t size) {
  long page = sysconf(_SC_PAGESIZE);
  std::size_t p = page > 0 ? static_cast<std::size_t>(page) : 4096u;
  return (size + p - 1) / p * p;
}

}  // namespace

Task* createTask(TaskEntry entry, void* parameter, std::size_t stackSize) {
  Task* task = new (std::nothrow) Task;
  if (!task) return nullptr;
  // The fields are filled before pthread_create, since the new thread may read them at once.
  task->entry = entry;
  task->parameter = parameter;
  task->result = 0;
  task->weight = 0;
  task->isJoined = false;
  if (pthread_mutex_init(&task->joinMutex, nullptr) != 0) {
    delete task;
    return nullptr;
  }
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) {
    pthread_mutex_destroy(&task->joinMutex);
    delete task;
    return nullptr;
  }
  bool ok = true;
  if (stackSize != 0) {
    std::size_t size = stackSize < kMinimumTaskStack ? kMinimumTaskStack : stackSize;
    ok = pthread_attr_setstacksize(&attr, roundToPages(size)) == 0;
  } else {
    // The default is the OS's, but never below the minimum either.
    std::size_t size = 0;
    if (pthread_attr_getstacksize(&attr, &size) == 0 && size < kMinimumTaskStack) {
      ok = pthread_attr_setstacksize(&attr, kMinimumTaskStack) == 0;
    }
  }
  ok = ok && pthread_create(&task->thread, &attr, taskMain, task) == 0;
  pthread_attr_destroy(&attr);
  if (!ok) {
    pthread_mutex_destroy(&task->joinMutex);
    delete task;
    return nullptr;
  }
  return task;
}

// A pthread may be joined only once, so isJoined makes later calls return without joining again.
void waitTask(Task* task) {
  pthread_mutex_lock(&task->joinMutex);
  if (!task->isJoined) {
    pthread_join(task->thread, nullptr);
    task->isJoined = true;
  }
  pthread_mutex_unlock(&task->joinMutex);
}

int getTaskResult(Task* task) {
  waitTask(task);
  return task->result;
}

// Null is ignored. No other thread may still be using the task, as its mutex and memory go here.
void deleteTask(Task* task) {
  if (!task) return;
  waitTask(task);
  pthread_mutex_destroy(&task->joinMutex);
  delete task;
}

void setTaskWeight(Task* task, std::uint32_t weight) {
  // Relaxed is enough: the number orders no other memory.
  __atomic_store_n(&task->weight, weight, __ATOMIC_RELAXED);
}

std::uint32_t getTaskWeight(const Task* task) {
  return __atomic_load_n(&task->weight, __ATOMIC_RELAXED);
}

Task* currentTask() { return tCurrentTask; }

// Asks pthread for the real attributes of the running thread; 0 means they could not be read.
std::size_t currentStackSize() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  std::size_t size = 0;
  pthread_attr_getstacksize(&attr, &size);
  pthread_attr_destroy(&attr);
  return size;
}

void yieldThread() { sched_yield(); }

bool registerProcessBarrier() {
#ifdef __NR_membarrier
  return syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
#else
  return false;
#endif
}

bool processBarrier() {
#ifdef __NR_membarrier
  return syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0;
#else
  return false;
#endif
}

}  // namespace platform
