// OS threads and the blocking primitives under the foundation's locks and signals:
// re-entrant mutexes, auto-reset events, counting semaphores with a maximum, joinable tasks.
// Every create call returns null when the OS refuses; the caller decides how fatal that is.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

enum eWaitResult {
  eWaitSignaled,  // the event was set / the semaphore was taken
  eWaitTimedOut,
  eWaitDeleted,  // the semaphore was deleted while the caller waited
  eWaitFailed,
};

// Wait duration without a time limit.
const std::uint32_t kWaitForever = 0xFFFFFFFFu;

// Re-entrant mutex: the holder may lock again and unlocks as often as it locked.
struct Mutex;
Mutex* createMutex();
void deleteMutex(Mutex* mutex);
void lockMutex(Mutex* mutex);
bool tryLockMutex(Mutex* mutex);
void unlockMutex(Mutex* mutex);

// Auto-reset event: sets before a wait coalesce into one; a successful wait consumes it.
struct Event;
Event* createEvent();
void deleteEvent(Event* event);
bool setEvent(Event* event);
eWaitResult waitEvent(Event* event, std::uint32_t milliseconds);

// Counting semaphore that refuses a signal at its maximum. Deleting it wakes its waiters
// with eWaitDeleted and returns once they have all left.
enum eSignalResult { eSignalDone, eSignalAtMaximum, eSignalFailed };
struct Semaphore;
Semaphore* createSemaphore(std::uint32_t maximum, std::uint32_t initial);
void deleteSemaphore(Semaphore* semaphore);
eSignalResult signalSemaphore(Semaphore* semaphore);
eWaitResult waitSemaphore(Semaphore* semaphore);

// A task runs entry(parameter) on its own thread from creation on. The stack is never below
// kMinimumTaskStack, whatever is asked (0 asks for the OS default).
const std::size_t kMinimumTaskStack = 256 * 1024;
typedef int (*TaskEntry)(void* parameter);
struct Task;
Task* createTask(TaskEntry entry, void* parameter, std::size_t stackSize);
// Waits until the task's entry has returned. Any number of calls from any threads.
void waitTask(Task* task);
int getTaskResult(Task* task);
// Waits for the task first.
void deleteTask(Task* task);

// The weight is recorded only: unprivileged Linux threads cannot be weighted against each
// other, and the runtime's threads need no more than the OS scheduler gives.
void setTaskWeight(Task* task, std::uint32_t weight);
std::uint32_t getTaskWeight(const Task* task);

// About the calling thread: its task (null on threads not made by createTask) and the
// size of its stack.
Task* currentTask();
std::size_t currentStackSize();

void yieldThread();

// A full memory fence on every running thread of the process at once, so that a lock may
// leave the fence out of its common side and have the rare side run this instead. The process
// registers once, before the first barrier: false when the OS offers none (an older kernel, a
// refused registration), and then processBarrier must not be called. False from
// processBarrier means the fence was not made.
bool registerProcessBarrier();
bool processBarrier();

}  // namespace platform
