/*
 * Drives the locks, events, semaphores and threads with real concurrent threads. A test that needs
 * concurrency builds BodyThread objects whose lambdas capture its locals by reference, starts them
 * with run(), and calls waitForTermination() before it reads final results or lets those locals
 * die. Where one side must go first, the threads hand over through an Event or poll an atomic; the
 * short sleeps just make it likely that a thread is already blocked. The contention tests compare
 * totals with threads times rounds, so a lost update shows as a wrong number.
 */
#include "foundation/multithread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/thread.h"

namespace {

// A thread running a given body. Like every derived thread it stops and waits in its own
// destructor, before its members go.
class BodyThread : public Thread {
 public:
  // The body receives its own thread as an argument, so a lambda can poll checkTerminateRequest()
  // without naming the variable it is helping to construct.
  explicit BodyThread(std::function<int(BodyThread&)> body, unsigned int stackSize = 4096)
      : Thread(stackSize), mBody(std::move(body)) {}
  ~BodyThread() override {
    // The request has to come before the wait: a body that loops until checkTerminateRequest()
    // would otherwise keep running and the wait would not return. A body blocked on an event or
    // semaphore needs a wake-up from the test as well.
    terminate();
    waitForTermination();
  }
  // Counts entries into the body, so 0 after the end proves that the body was skipped. It is
  // atomic because tests poll it while the thread runs.
  std::atomic<int> executed{0};

 protected:
  int execute() override {
    // Raised before the body is called, so a non-zero count means that the body was entered, not
    // that it has finished.
    executed.fetch_add(1);
    return mBody(*this);
  }

 private:
  std::function<int(BodyThread&)> mBody;
};

// The atomic member makes BodyThread neither copyable nor movable, so the vector holds pointers
// and can still grow.
typedef std::vector<std::unique_ptr<BodyThread>> Threads;

// Runs every thread and waits for each body to end. Destroying a thread right after run()
// would request termination, which may win against the start and skip the body.
void runToEnd(Threads& threads) {
  // All threads start before the first wait. Starting and waiting in one loop would run the bodies
  // one after another, and the contention tests would have no contention.
  for (auto& t : threads) t->run();
  for (auto& t : threads) t->waitForTermination();
}

// Whether another thread can enter the section now (it leaves at once if it can).
bool othersCanEnter(CriticalSection& section) {
  // Stays at -1 if the body is never entered, which then reads as "cannot enter".
  std::atomic<int> entered{-1};
  // The question needs a second thread, because a section lets its holder in again. The body uses
  // tryEnter() since a blocking enter() would deadlock here: the caller may hold the section while
  // it waits for this thread.
  BodyThread other([&](BodyThread&) {
    bool ok = section.tryEnter();
    if (ok) section.leave();
    entered.store(ok ? 1 : 0);
    return 0;
  });
  other.run();
  other.waitForTermination();
  return entered.load() == 1;
}

// Counts a tick as a nanosecond and drops the fraction: 59999999 ticks give 59, which fails a
// check for at least 60.
u64 elapsedMilliseconds(u64 startTicks) {
  return (platform::monotonicTicks() - startTicks) / 1000000u;
}

}  // namespace

// ---- Atomic ----

TEST(Atomic, OperationsReturnThePreviousValue) {
  Atomic a(5);
  struct Step {
    const char* what;
    std::function<int()> op;
    int returned;
    int after;
  };
  // The steps share one Atomic, so their order matters and each "after" is the next step's
  // starting value: 5, 6, 5, 2, 0, 0, 9, -4, 6. The failed compareAndSet(1, 2) finds 0 and must
  // leave it there.
  const Step kSteps[] = {
      {"increment", [&] { return a.increment(); }, 5, 6},
      {"decrement", [&] { return a.decrement(); }, 6, 5},
      {"add(-3)", [&] { return a.add(-3); }, 5, 2},
      {"sub(2)", [&] { return a.sub(2); }, 2, 0},
      {"compareAndSet(1, 2)", [&] { return a.compareAndSet(1, 2) ? 1 : 0; }, 0, 0},
      {"set(9)", [&] { return a.set(9); }, 0, 9},
      {"compareAndSet(9, -4)", [&] { return a.compareAndSet(9, -4) ? 1 : 0; }, 1, -4},
      {"sub(-10)", [&] { return a.sub(-10); }, -4, 6},
  };
  for (const Step& s : kSteps) {
    EXPECT_EQ(s.op(), s.returned) << s.what;
    EXPECT_EQ(a.get(), s.after) << s.what;
  }
  a.setDirect(-7);
  EXPECT_EQ(a.get(), -7);
}

TEST(Atomic, ConcurrentChangesAreNotLost) {
  Atomic counter(0);
  Atomic swaps(0);
  const int kThreads = 8;
  const int kRounds = 20000;
  {
    Threads threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back(new BodyThread([&](BodyThread&) {
        for (int i = 0; i < kRounds; ++i) {
          counter.increment();
          counter.add(3);
          counter.sub(2);
          // Each thread's swap succeeds exactly once per observed value.
          int seen = swaps.get();
          while (!swaps.compareAndSet(seen, seen + 1)) seen = swaps.get();
        }
        return 0;
      }));
    }
    runToEnd(threads);
  }
  // A round adds 1 + 3 - 2 = 2, so 8 threads of 20000 rounds end at 320000.
  EXPECT_EQ(counter.get(), kThreads * kRounds * 2);
  // Every round retries until its swap succeeds, so each contributes exactly one: 160000 in all.
  EXPECT_EQ(swaps.get(), kThreads * kRounds);
}

// ---- CriticalSection ----

TEST(CriticalSection, HolderReentersAndOnlyTheLastLeaveLetsOthersIn) {
  CriticalSection section;
  // Three entries follow on this thread, tryEnter() included, so the first two leaves must still
  // keep others out.
  section.enter();
  EXPECT_TRUE(section.tryEnter());
  section.enter();

  EXPECT_FALSE(othersCanEnter(section));
  section.leave();
  EXPECT_FALSE(othersCanEnter(section));
  section.leave();
  EXPECT_FALSE(othersCanEnter(section));
  section.leave();
  EXPECT_TRUE(othersCanEnter(section));
}

TEST(CriticalSection, GuardsSharedDataAcrossThreads) {
  CriticalSection section;
  long shared = 0;  // plain on purpose: the section alone orders the accesses
  {
    Threads threads;
    for (int t = 0; t < 6; ++t) {
      threads.emplace_back(new BodyThread([&](BodyThread&) {
        for (int i = 0; i < 5000; ++i) {
          section.enter();
          section.enter();  // re-entry inside the held section, as the resource system does
          ++shared;
          section.leave();
          section.leave();
        }
        return 0;
      }));
    }
    runToEnd(threads);
  }
  EXPECT_EQ(shared, 6 * 5000);
}

// ---- Event ----

TEST(Event, WaitConsumesOneSettingAndSetsCoalesce) {
  Event event;
  // A fresh event is unset. wait() returns 0 when it took a setting and 1 when the time ran out,
  // so a duration of 0 makes it a poll.
  EXPECT_EQ(event.wait(0), 1);
  event.set();
  EXPECT_EQ(event.wait(0), 0);
  EXPECT_EQ(event.wait(0), 1);

  event.set();
  event.set();
  event.set();
  EXPECT_EQ(event.wait(0), 0);
  EXPECT_EQ(event.wait(0), 1) << "sets before a wait count as one";
}

TEST(Event, SetEventReturnsAtOnceForEveryDuration) {
  // 0x7FFFFFFF is the largest value a signed 32-bit integer holds and 0x80000000 would turn
  // negative in one, so a duration mishandled as signed would show up around these values.
  const unsigned int kDurations[] = {0u,          1u,          1000u,       0x7FFFFFFEu,
                                     0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
  Event event;
  for (unsigned int d : kDurations) {
    // Set again on each turn, because the previous wait consumed the setting.
    event.set();
    EXPECT_EQ(event.wait(d), 0) << d;
  }
}

TEST(Event, TimeOutReturnsOneAfterTheDuration) {
  Event event;
  // Read before the wait begins, so the measured span covers all of it. There is no upper bound,
  // as a busy machine may wake the thread late.
  const u64 start = platform::monotonicTicks();
  EXPECT_EQ(event.wait(60), 1);
  EXPECT_GE(elapsedMilliseconds(start), 60u);
}

TEST(Event, SetFromAnotherThreadReleasesAnEndlessWait) {
  Event ready;
  Event done;
  std::atomic<int> waits{0};
  // The two events form a ping-pong: the body sets ready, then blocks until the test sets done. An
  // answer that arrives before the body reaches its wait is not lost, since the event stays set
  // until a wait takes it.
  BodyThread waiter([&](BodyThread& self) {
    while (!self.checkTerminateRequest()) {
      ready.set();
      if (done.wait(0xFFFFFFFFu) == 0) waits.fetch_add(1);
    }
    return 0;
  });
  waiter.run();
  for (int round = 1; round <= 50; ++round) {
    ASSERT_EQ(ready.wait(0xFFFFFFFFu), 0);
    // The last request must precede the last done.set(). In the other order the body could wake,
    // find no request, and go round again into a wait that nobody ends.
    if (round == 50) waiter.terminate();
    done.set();
  }
  waiter.waitForTermination();
  EXPECT_EQ(waits.load(), 50);
}

// ---- Semaphore ----

TEST(Semaphore, SignalStopsAtTheMaximum) {
  // The first argument is the maximum and the second the starting count, so this one begins full
  // and refuses a signal.
  Semaphore full(1, 1);
  EXPECT_FALSE(full.signal());
  EXPECT_TRUE(full.wait());

  Semaphore s(3, 0);
  EXPECT_TRUE(s.signal());
  EXPECT_TRUE(s.signal());
  EXPECT_TRUE(s.signal());
  EXPECT_FALSE(s.signal());
  // Exactly three waits match the three accepted signals; wait() takes no time limit, so one more
  // would block the test.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(s.wait());
  EXPECT_TRUE(s.signal());
  EXPECT_TRUE(s.wait());
}

TEST(Semaphore, EachSignalWakesOneWaiter) {
  Semaphore wake(1, 0);
  std::atomic<int> woken{0};
  BodyThread worker([&](BodyThread& self) {
    for (;;) {
      EXPECT_TRUE(wake.wait());
      // Tested after the wake-up and before the count, so the shutdown signal is not counted and
      // the total stays at 100 instead of 101.
      if (self.checkTerminateRequest()) return 0;
      woken.fetch_add(1);
    }
  });
  worker.run();
  // Each turn signals once and then polls until woken reaches i, so a signal that woke nobody
  // would hang the loop here.
  for (int i = 1; i <= 100; ++i) {
    // Retried at the maximum: the worker has not yet taken the previous wake-up.
    while (!wake.signal()) Thread::yield();
    while (woken.load() < i) Thread::yield();
  }
  // The job threads' shutdown: request, then wake the body so it sees the request.
  worker.terminate();
  while (!wake.signal()) Thread::yield();
  worker.waitForTermination();
  EXPECT_EQ(woken.load(), 100);
}

TEST(Semaphore, DeletionWakesAWaiterWithFalse) {
  auto semaphore = std::make_unique<Semaphore>(1, 0);
  // The body uses a plain copy of the pointer, because reset() changes the unique_ptr on the
  // test's thread while the waiter is still in wait().
  Semaphore* s = semaphore.get();
  Event aboutToWait;
  // The -1 keeps "wait() never returned" apart from the expected false, which is stored as 0.
  std::atomic<int> result{-1};
  BodyThread waiter([&](BodyThread&) {
    aboutToWait.set();
    result.store(s->wait() ? 1 : 0);
    return 0;
  });
  waiter.run();
  ASSERT_EQ(aboutToWait.wait(0xFFFFFFFFu), 0);
  Thread::sleep(200);  // lets the waiter block before the semaphore goes
  semaphore.reset();
  waiter.waitForTermination();
  EXPECT_EQ(result.load(), 0);
}

// ---- SpinLock ----

TEST(SpinLock, ExcludesOtherThreads) {
  SpinLock lock;
  long shared = 0;
  {
    Threads threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back(new BodyThread([&](BodyThread&) {
        for (int i = 0; i < 10000; ++i) {
          lock.lock();
          // Reading and writing in two steps makes an overlap visible: two threads that both read
          // 41 would both write 42, and the total would miss 80000.
          long v = shared;
          shared = v + 1;
          lock.unlock();
        }
        return 0;
      }));
    }
    runToEnd(threads);
  }
  EXPECT_EQ(shared, 8 * 10000);
}

// ---- LockGuard ----

TEST(LockGuard, HoldsForItsScopeAndADisabledOneTakesNothing) {
  CriticalSection section;
  {
    LockGuard<CriticalSection> hold(section);
    EXPECT_FALSE(othersCanEnter(section));
    { LockGuard<CriticalSection> again(section); }
    // The nested guard gave back just its own entry, so the outer one still keeps others out.
    EXPECT_FALSE(othersCanEnter(section));
  }
  EXPECT_TRUE(othersCanEnter(section));
  {
    LockGuard<CriticalSection> idle(section, false);
    EXPECT_TRUE(othersCanEnter(section));
  }
}

TEST(LockGuard, ExcludesOtherThreadsOverASpinLock) {
  SpinLock lock;
  long shared = 0;
  {
    Threads threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back(new BodyThread([&](BodyThread&) {
        for (int i = 0; i < 10000; ++i) {
          // Declared inside the loop, so the lock is given back at the end of each turn, after v +
          // 1 has been stored.
          LockGuard<SpinLock> hold(lock);
          long v = shared;
          shared = v + 1;
        }
        return 0;
      }));
    }
    runToEnd(threads);
  }
  EXPECT_EQ(shared, 8 * 10000);
}

// ---- Thread ----

TEST(Thread, TerminatedBeforeRunNeverExecutes) {
  BodyThread thread([](BodyThread&) { return 0; });
  EXPECT_EQ(thread.getStatus(), Thread::eStatusReady);
  thread.terminate();
  EXPECT_EQ(thread.getStatus(), Thread::eStatusTerminateRequested);
  // Returns although run() was never called; the status reads terminated once this wait is over.
  thread.waitForTermination();
  EXPECT_EQ(thread.getStatus(), Thread::eStatusTerminated);
  EXPECT_EQ(thread.executed.load(), 0);
}

TEST(Thread, RunsItsBodyUntilTerminationIsRequested) {
  std::atomic<int> statusInBody{-1};
  Event started;
  BodyThread thread([&](BodyThread& self) {
    // Stored before started is set, so the test finds the value in place when its wait returns.
    statusInBody.store(self.getStatus());
    started.set();
    while (!self.checkTerminateRequest()) Thread::sleep(1);
    return 7;
  });
  thread.run();
  ASSERT_EQ(started.wait(0xFFFFFFFFu), 0);
  EXPECT_EQ(statusInBody.load(), Thread::eStatusRunning);
  EXPECT_EQ(thread.getStatus(), Thread::eStatusRunning);
  thread.terminate();
  thread.waitForTermination();
  EXPECT_EQ(thread.getStatus(), Thread::eStatusTerminated);
  EXPECT_EQ(thread.executed.load(), 1);
}

TEST(Thread, StatusStaysRunningAfterTheBodyReturnsUntilWaitedFor) {
  BodyThread thread([](BodyThread&) { return 0; });
  thread.run();
  while (thread.executed.load() == 0) Thread::yield();
  // The count rises before the body is called, so this pause gives the body time to return; the
  // status must not change by itself.
  Thread::sleep(20);
  EXPECT_EQ(thread.getStatus(), Thread::eStatusRunning);
  thread.waitForTermination();
  EXPECT_EQ(thread.getStatus(), Thread::eStatusTerminated);
}

TEST(Thread, TerminateAndWaitTwiceAreHarmless) {
  Event started;
  BodyThread thread([&](BodyThread& self) {
    started.set();
    while (!self.checkTerminateRequest()) Thread::yield();
    return 0;
  });
  thread.run();
  ASSERT_EQ(started.wait(0xFFFFFFFFu), 0);
  thread.terminate();
  thread.terminate();
  EXPECT_EQ(thread.getStatus(), Thread::eStatusTerminateRequested);
  thread.waitForTermination();
  thread.waitForTermination();
  // A request that comes after the end must not move the status back to requested.
  thread.terminate();
  EXPECT_EQ(thread.getStatus(), Thread::eStatusTerminated);
  EXPECT_EQ(thread.executed.load(), 1);
}

TEST(Thread, SeveralThreadsMayWaitForTheSameEnd) {
  Event release;
  BodyThread target([&](BodyThread&) {
    release.wait(0xFFFFFFFFu);
    return 0;
  });
  target.run();
  std::atomic<int> sawEnd{0};
  {
    Threads waiters;
    for (int i = 0; i < 4; ++i) {
      waiters.emplace_back(new BodyThread([&](BodyThread&) {
        target.waitForTermination();
        if (target.getStatus() == Thread::eStatusTerminated) sawEnd.fetch_add(1);
        return 0;
      }));
    }
    // runToEnd() would deadlock here: it would wait for threads that wait for the target, which
    // waits for release. So the start and the wait are split, with the release between them.
    for (auto& w : waiters) w->run();
    Thread::sleep(20);
    release.set();
    for (auto& w : waiters) w->waitForTermination();
  }
  EXPECT_EQ(sawEnd.load(), 4);
}

TEST(Thread, TerminateRacingTheStartHasOneOutcome) {
  // Which side wins depends on timing, so the race is repeated. The counter is declared before the
  // thread in each turn and therefore outlives it.
  for (int i = 0; i < 200; ++i) {
    std::atomic<int> sawRequest{0};
    BodyThread thread([&](BodyThread& self) {
      while (!self.checkTerminateRequest()) Thread::yield();
      sawRequest.store(1);
      return 0;
    });
    thread.run();
    thread.terminate();
    thread.waitForTermination();
    // Either the body ran and saw the request, or it never ran.
    EXPECT_EQ(thread.executed.load(), sawRequest.load()) << i;
    EXPECT_EQ(thread.getStatus(), Thread::eStatusTerminated);
  }
}

TEST(Thread, StackIsAtLeast256KiBWhateverIsAsked) {
  // The sizes lie below, at and above 262144, which is 256 KiB. The small ones must be raised to
  // it, and 1048576 must not be cut down to it.
  const unsigned int kAsked[] = {0u, 1u, 4096u, 65536u, 262144u, 1048576u};
  for (unsigned int asked : kAsked) {
    std::atomic<size_t> stack{0};
    BodyThread thread(
        [&](BodyThread&) {
          // Formatting with a large buffer, as job threads do, must fit.
          char text[64 * 1024];
          // Pads the number 1 with zeros to 60000 characters, so text[0] is '0' and the text with
          // its terminator fits the 65536 bytes.
          std::snprintf(text, sizeof(text), "%0*d", 60000, 1);
          stack.store(platform::currentStackSize());
          return text[0] == '0' ? 0 : 1;
        },
        asked);
    thread.run();
    thread.waitForTermination();
    EXPECT_GE(stack.load(), 256u * 1024u) << asked;
    EXPECT_GE(stack.load(), static_cast<size_t>(asked)) << asked;
  }
}

TEST(Thread, PriorityGivesTheTaskItsWeight) {
  struct Case {
    Thread::ePriority priority;
    unsigned int weight;
  };
  const Case kCases[] = {{Thread::ePriorityHighest, 10000}, {Thread::ePriorityHigher, 1000},
                         {Thread::ePriorityHigh, 500},      {Thread::ePriorityNormal, 100},
                         {Thread::ePriorityLow, 50},        {Thread::ePriorityLower, 10},
                         {Thread::ePriorityLowest, 1}};
  for (const Case& c : kCases) {
    // Begins at 0, which is no weight in the table, so a body that did not run fails the check.
    std::atomic<unsigned int> weight{0};
    BodyThread thread([&](BodyThread&) {
      weight.store(platform::getTaskWeight(platform::currentTask()));
      return 0;
    });
    // The priority is set before the start, and the body reads the weight of its own task, so the
    // setting must carry over into the new thread.
    thread.setPriority(c.priority);
    thread.run();
    thread.waitForTermination();
    EXPECT_EQ(weight.load(), c.weight) << c.priority;
  }
}

namespace {
// The replacement delay is a plain function and cannot capture a local, so it passes the duration
// out through this global.
std::atomic<unsigned int> gSleptFor{0};
void recordSleep(std::uint32_t milliseconds) { gSleptFor.store(milliseconds); }
}  // namespace

TEST(Thread, SleepGoesThroughThePlatformDelay) {
  platform::setSleepForTesting(&recordSleep);
  Thread::sleep(1234);
  // Removes the replacement again; the timed check below needs a sleep that really waits.
  platform::setSleepForTesting(nullptr);
  EXPECT_EQ(gSleptFor.load(), 1234u);

  const u64 start = platform::monotonicTicks();
  Thread::sleep(15);
  EXPECT_GE(elapsedMilliseconds(start), 15u);
}

TEST(Thread, ProcessorCountIsThePlatformsCount) {
  EXPECT_EQ(Thread::getProcessorCount(), platform::processorCount());
  EXPECT_GE(Thread::getProcessorCount(), 1u);
}

TEST(ThreadDeathTest, PriorityOutOfRangeIsFatal) {
  // The statement runs in a child process, so the fatal stop does not end the test program. The
  // pattern fixes the file and the message but accepts any line number.
  EXPECT_DEATH(
      {
        BodyThread thread([](BodyThread&) { return 0; });
        thread.setPriority(static_cast<Thread::ePriority>(7));
      },
      "foundation/multithread\\.cpp\\([0-9]+\\) : Invalid priority\\.");
}
