/*
 * Runs the real event loop on a real window and checks when timers tick, how injected events reach
 * the window's handler, and what ends the loop: a quit call, a signal or a closed window. In most
 * tests a plain struct goes as the data pointer to a timer callback, an event handler or both; the
 * callbacks record into it, and the test reads it after runEventLoop returns. Each loop needs a
 * callback that quits or an event that ends it, or the test would hang. The last tests need no
 * window and check how SDL buttons and wheel steps are translated.
 */
#include "platform/eventloop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <vector>

#include "platform/window.h"

namespace {

// A monotonic clock, so a change of the system time during a test cannot disturb the measured
// gaps.
typedef std::chrono::steady_clock Clock;

// Gives each test its own window. TearDown removes the handler before it destroys the window, so a
// test may leave its handler installed. GoogleTest runs TearDown even after a failed SetUp, which
// is why the pointer starts as null and not uninitialized.
struct EventLoop : testing::Test {
  void SetUp() override {
    window = platform::createWindow(100, 100, 320, 240);
    ASSERT_NE(window, nullptr) << platform::windowErrorText();
  }
  void TearDown() override {
    platform::removeWindowEventHandler(window);
    platform::destroyWindow(window);
  }
  platform::Window* window = nullptr;
};

struct TickLog {
  std::vector<Clock::time_point> times;
  // The number of calls after which logTick quits the loop. The count is at least 1 when it is
  // compared, so 0 means that this log never quits it.
  std::size_t stopAfter = 0;
  std::clock_t cpuAtFirst = 0;
};

void logTick(void* data) {
  TickLog* log = static_cast<TickLog*>(data);
  // std::clock gives the processor time used by the process, not the time elapsed, so this reading
  // shows what waiting for the first call cost.
  if (log->times.empty()) log->cpuAtFirst = std::clock();
  log->times.push_back(Clock::now());
  if (log->times.size() == log->stopAfter) platform::quitEventLoop();
}

TEST_F(EventLoop, TimerFiresFirstAfterTheDelayThenAtTheInterval) {
  TickLog log;
  log.stopAfter = 50;
  Clock::time_point start = Clock::now();
  std::clock_t cpuStart = std::clock();
  platform::Timer* timer = platform::installTimer(0.1, 0.0001, logTick, &log);
  ASSERT_NE(timer, nullptr);
  platform::runEventLoop();
  platform::removeTimer(timer);
  ASSERT_EQ(log.times.size(), 50u);
  EXPECT_GE(log.times[0] - start, std::chrono::milliseconds(100));
  EXPECT_LT(log.times[0] - start, std::chrono::milliseconds(2000));
  // The 50th call is due 49 intervals after the first.
  EXPECT_GE(log.times[49] - start, std::chrono::microseconds(100000 + 49 * 100));
  // The 49 intervals add up to only 4.9 ms; the wide limit leaves room for a busy machine and
  // still catches a timer that stalls.
  EXPECT_LT(log.times[49] - log.times[0], std::chrono::milliseconds(2000));
  // The first 0.1 s is spent waiting, not spinning.
  double cpuSeconds = static_cast<double>(log.cpuAtFirst - cpuStart) / CLOCKS_PER_SEC;
  // A loop that spun through the whole delay would use about 0.1 s of processor time, twice this
  // limit.
  EXPECT_LT(cpuSeconds, 0.05);
}

// A tick that defers the timer makes the loop wait for that moment instead of ticking; a
// deferral shorter than the interval leaves the interval as it is.
struct DeferringLog {
  std::vector<Clock::time_point> times;
  // Must be set before the loop runs, because the tick passes it to deferTimer.
  platform::Timer* timer = nullptr;
  double deferral = 0;
};

void deferringTick(void* data) {
  DeferringLog* log = static_cast<DeferringLog*>(data);
  log->times.push_back(Clock::now());
  // The sixth call quits without deferring again, so a run gives six times and five gaps to check.
  if (log->times.size() == 6) {
    platform::quitEventLoop();
    return;
  }
  platform::deferTimer(log->timer, log->deferral);
}

TEST_F(EventLoop, DeferredTimerCallsComeNoSoonerThanTheDeferral) {
  struct Case {
    double interval;
    double deferral;
    bool deferred;  // else the calls keep to the interval's schedule
  };
  // In the first case the 5 ms deferral outweighs the 0.1 ms interval, so each gap must be at
  // least 5 ms. In the second the 0.5 ms deferral ends well before the 4 ms interval does, so call
  // 5 is due no sooner than 20 ms after the start.
  const Case kCases[] = {{0.0001, 0.005, true}, {0.004, 0.0005, false}};
  for (const Case& c : kCases) {
    DeferringLog log;
    log.deferral = c.deferral;
    const Clock::time_point start = Clock::now();
    log.timer = platform::installTimer(0.0, c.interval, deferringTick, &log);
    ASSERT_NE(log.timer, nullptr);
    platform::runEventLoop();
    platform::removeTimer(log.timer);
    ASSERT_EQ(log.times.size(), 6u);
    for (std::size_t i = 1; i < log.times.size(); ++i) {
      if (c.deferred) {
        EXPECT_GE(log.times[i] - log.times[i - 1], std::chrono::duration<double>(c.deferral))
            << "call " << i;
      } else {
        // Measured from the start and not from the previous call: on a fixed schedule a late call
        // may be followed by a shorter gap, so the gap itself has no lower limit here.
        EXPECT_GE(log.times[i] - start, std::chrono::duration<double>(i * c.interval))
            << "call " << i;
      }
      EXPECT_LT(log.times[i] - log.times[i - 1], std::chrono::milliseconds(500)) << "call " << i;
    }
  }
  // Deferring with no timer has no result to compare; the test passes if the call returns.
  platform::deferTimer(nullptr, 1.0);
}

TEST_F(EventLoop, OnlyOneTimerAtATimeAndARemovedOneStops) {
  TickLog log;
  platform::Timer* timer = platform::installTimer(0.0, 0.001, logTick, &log);
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(platform::installTimer(0.0, 0.001, logTick, &log), nullptr);
  // Removal frees the single place, so the next install succeeds. The second log has to be the one
  // that quits the loop, since the first has stopAfter 0.
  platform::removeTimer(timer);
  TickLog other;
  other.stopAfter = 3;
  platform::Timer* second = platform::installTimer(0.0, 0.001, logTick, &other);
  ASSERT_NE(second, nullptr);
  platform::runEventLoop();
  platform::removeTimer(second);
  EXPECT_EQ(other.times.size(), 3u);
}

// Shared by the handler and the tick. inTick is true just while injectingTick runs, so a handler
// call in that time sets overlapped and shows that an event was delivered inside the tick instead
// of queued.
struct Recorder {
  std::vector<platform::sWindowEvent> events;
  bool inTick = false;
  bool overlapped = false;
  int ticks = 0;
};

void recordEvent(const platform::sWindowEvent& event, void* data) {
  Recorder* r = static_cast<Recorder*>(data);
  if (r->inTick) r->overlapped = true;
  r->events.push_back(event);
}

void injectingTick(void* data) {
  Recorder* r = static_cast<Recorder*>(data);
  r->inTick = true;
  ++r->ticks;
  // Three ticks inject a pair of events each and the fourth quits, which leaves the loop a turn
  // between the third and fourth to deliver the last pair.
  if (r->ticks <= 3) {
    platform::sWindowEvent event = {};
    event.kind = platform::eMouseMoved;
    event.hasLocation = true;
    event.x = r->ticks;
    platform::injectWindowEvent(event);
    // The same struct goes in again with a new kind, so the press carries the x of the move before
    // it. That x is the tick's number, which lets the test check the order across ticks as well as
    // within one.
    event.kind = platform::eMouseDown;
    event.button = platform::eMouseButtonPrimary;
    platform::injectWindowEvent(event);
  } else {
    platform::quitEventLoop();
  }
  r->inTick = false;
}

TEST_F(EventLoop, InjectedEventsReachTheHandlerInOrderBetweenTicks) {
  Recorder recorder;
  ASSERT_TRUE(platform::installWindowEventHandler(window, recordEvent, &recorder));
  // A window that already has a handler refuses another, even the same function with the same
  // data.
  EXPECT_FALSE(platform::installWindowEventHandler(window, recordEvent, &recorder));
  platform::Timer* timer = platform::installTimer(0.0, 0.0001, injectingTick, &recorder);
  platform::runEventLoop();
  platform::removeTimer(timer);
  EXPECT_FALSE(recorder.overlapped);
  std::vector<std::pair<int, int>> seen;  // kind, x
  // Events of other kinds, such as those the window system sends by itself, are left out of the
  // comparison.
  for (const platform::sWindowEvent& e : recorder.events)
    if (e.kind == platform::eMouseMoved || e.kind == platform::eMouseDown)
      seen.push_back({e.kind, e.x});
  const std::vector<std::pair<int, int>> expected = {
      {platform::eMouseMoved, 1}, {platform::eMouseDown, 1},  {platform::eMouseMoved, 2},
      {platform::eMouseDown, 2},  {platform::eMouseMoved, 3}, {platform::eMouseDown, 3}};
  EXPECT_EQ(seen, expected);
}

// Key events reach the handler with the key's usage; the repeats of a held key do not.
TEST_F(EventLoop, KeysReachTheHandlerAsUsagesWithoutRepeats) {
  Recorder recorder;
  ASSERT_TRUE(platform::installWindowEventHandler(window, recordEvent, &recorder));
  // The two flags are pressed and repeat. The five calls press 4, repeat it, press 225, then
  // release 4 and 225; the repeat is dropped, so four events are expected.
  platform::injectWindowKey(window, 4, true, false);
  platform::injectWindowKey(window, 4, true, true);
  platform::injectWindowKey(window, 225, true, false);
  platform::injectWindowKey(window, 4, false, false);
  platform::injectWindowKey(window, 225, false, false);
  TickLog ticks;
  // The keys were queued before the loop started; twenty ticks give it turns enough to deliver
  // them before it quits.
  ticks.stopAfter = 20;
  platform::Timer* timer = platform::installTimer(0.0, 0.0001, logTick, &ticks);
  platform::runEventLoop();
  platform::removeTimer(timer);
  std::vector<std::pair<int, std::uint32_t>> seen;  // kind, usage
  for (const platform::sWindowEvent& e : recorder.events)
    if (e.kind == platform::eKeyDown || e.kind == platform::eKeyUp) seen.push_back({e.kind, e.key});
  const std::vector<std::pair<int, std::uint32_t>> expected = {{platform::eKeyDown, 4},
                                                               {platform::eKeyDown, 225},
                                                               {platform::eKeyUp, 4},
                                                               {platform::eKeyUp, 225}};
  EXPECT_EQ(seen, expected);
}

struct SignalTick {
  int signal;
  int ticks = 0;
};

void raisingTick(void* data) {
  SignalTick* s = static_cast<SignalTick*>(data);
  // The signal comes during the second tick, and the test expects the count to stay at 2, so the
  // loop has to notice it before it ticks again.
  if (++s->ticks == 2) std::raise(s->signal);
  // A loop that did not end stops here so the test fails instead of hanging.
  if (s->ticks == 1000) platform::quitEventLoop();
}

TEST_F(EventLoop, InterruptAndTerminateSignalsEndTheLoopNormally) {
  for (int signal : {SIGINT, SIGTERM}) {
    SignalTick tick;
    tick.signal = signal;
    platform::Timer* timer = platform::installTimer(0.0, 0.0001, raisingTick, &tick);
    platform::runEventLoop();
    platform::removeTimer(timer);
    EXPECT_EQ(tick.ticks, 2) << signal;
  }
  // After the loop the signals have their earlier meaning again.
  void (*previous)(int) = std::signal(SIGTERM, SIG_DFL);
  // std::signal returns the handler it replaces, so setting the default also reads what the loop
  // left behind.
  EXPECT_EQ(previous, SIG_DFL);
}

// The program catches the signals from its start: one that came before the loop ends it as
// soon as it starts, before any tick.
TEST_F(EventLoop, ASignalBeforeTheLoopEndsItAtItsStart) {
  for (int signal : {SIGINT, SIGTERM}) {
    // Has to come before the raise: under the default action the signal would end the test process
    // itself.
    platform::catchEndSignals();
    std::raise(signal);
    SignalTick tick;
    // On POSIX, raising signal 0 delivers nothing. If the loop did tick, only the stop at 1000
    // would end it, and the count would differ from the expected 0.
    tick.signal = 0;
    platform::Timer* timer = platform::installTimer(0.0, 0.0001, raisingTick, &tick);
    platform::runEventLoop();
    platform::removeTimer(timer);
    EXPECT_EQ(tick.ticks, 0) << signal;
    // The tests that follow expect the default again.
    std::signal(signal, SIG_DFL);
  }
}

TEST_F(EventLoop, QuitFromTheHandlerEndsTheLoop) {
  struct Quitter {
    static void handle(const platform::sWindowEvent&, void*) { platform::quitEventLoop(); }
    static void tick(void* data) {
      int* ticks = static_cast<int*>(data);
      // The first tick queues one event. The handler gets it after that tick and quits, so a
      // second tick would mean that a quit from a handler is not seen in time.
      if (++*ticks == 1) {
        platform::sWindowEvent event = {};
        event.kind = platform::eMouseUp;
        platform::injectWindowEvent(event);
      }
      if (*ticks == 1000) platform::quitEventLoop();
    }
  };
  int ticks = 0;
  ASSERT_TRUE(platform::installWindowEventHandler(window, Quitter::handle, nullptr));
  platform::Timer* timer = platform::installTimer(0.0, 0.0001, Quitter::tick, &ticks);
  platform::runEventLoop();
  platform::removeTimer(timer);
  EXPECT_EQ(ticks, 1);
}

// Closing the window ends the loop, unless the program takes close requests: then the handler
// hears one request per close (not a second one for the quit that follows) and the loop goes
// on until the program ends it. Signals end it either way.
struct CloseLog {
  platform::Window* window = nullptr;
  int requests = 0;
  int ticks = 0;
  // 0 means that the tick raises no signal.
  int signal = 0;
};

void countRequest(const platform::sWindowEvent& event, void* data) {
  if (event.kind == platform::eWindowCloseRequested) ++static_cast<CloseLog*>(data)->requests;
}

// The close comes at tick 1, the signal at 50 and the plain quit at 100, so the final tick count
// tells which of them ended the loop.
void closeOnFirstTick(void* data) {
  CloseLog* log = static_cast<CloseLog*>(data);
  if (++log->ticks == 1) platform::injectWindowClose(log->window);
  if (log->ticks == 50 && log->signal) std::raise(log->signal);
  if (log->ticks == 100) platform::quitEventLoop();
}

TEST_F(EventLoop, ClosingTheWindowEndsTheLoopUnlessCloseRequestsAreTaken) {
  struct Case {
    bool take;
    int signal;
    int requests;
    int ticks;
  };
  // Without taking requests, the close ends the loop at tick 1 and the handler hears nothing. With
  // it, the handler hears one request and the loop runs on to tick 100, or to tick 50 when SIGTERM
  // is raised there.
  const Case cases[] = {
      {false, 0, 0, 1},
      {true, 0, 1, 100},
      {true, SIGTERM, 1, 50},
  };
  for (const Case& c : cases) {
    CloseLog log;
    log.window = window;
    log.signal = c.signal;
    ASSERT_TRUE(platform::installWindowEventHandler(window, countRequest, &log));
    // Set anew on each pass, because the choice lasts for one run of the loop.
    platform::takeCloseRequests(c.take);
    platform::Timer* timer = platform::installTimer(0.0, 0.0001, closeOnFirstTick, &log);
    platform::runEventLoop();
    platform::removeTimer(timer);
    // The handler points at this pass's log, which goes away with the pass, and the next pass
    // could not install its own while this one stays.
    platform::removeWindowEventHandler(window);
    if (c.signal) std::signal(c.signal, SIG_DFL);
    EXPECT_EQ(log.requests, c.requests) << c.take << " " << c.signal;
    EXPECT_EQ(log.ticks, c.ticks) << c.take << " " << c.signal;
  }
  // The loop's end clears the choice: the next close ends it again.
  CloseLog log;
  log.window = window;
  ASSERT_TRUE(platform::installWindowEventHandler(window, countRequest, &log));
  platform::Timer* timer = platform::installTimer(0.0, 0.0001, closeOnFirstTick, &log);
  platform::runEventLoop();
  platform::removeTimer(timer);
  // The last case above took close requests and this run does not ask for them. Had the choice
  // carried over, the count would be 100.
  EXPECT_EQ(log.ticks, 1);
}

TEST(MouseInput, SdlButtonsMapToPrimarySecondaryTertiary) {
  struct Case {
    std::uint8_t sdl;
    std::uint32_t button;
  };
  // SDL: 1 left, 2 middle, 3 right, 4 and 5 the side buttons.
  const Case kCases[] = {{1, platform::eMouseButtonPrimary},  {3, platform::eMouseButtonSecondary},
                         {2, platform::eMouseButtonTertiary}, {4, platform::eMouseButtonNone},
                         {5, platform::eMouseButtonNone},     {0, platform::eMouseButtonNone}};
  // SDL numbers the middle button before the right one, so 2 and 3 swap places on the way to
  // secondary and tertiary; passing the numbers straight through would fail here. Buttons with no
  // counterpart, and 0, give none.
  for (const Case& c : kCases)
    EXPECT_EQ(platform::mouseButtonFromSdl(c.sdl), c.button) << int(c.sdl);
}

TEST(MouseInput, WheelStepsBecomeOneEventPerAxis) {
  struct Case {
    std::int32_t x, y;
    bool flipped;
    int count;
    std::uint32_t axis0;
    std::int32_t delta0;
    std::uint32_t axis1;
    std::int32_t delta1;
  };
  const std::uint32_t V = platform::eWheelAxisVertical;
  const std::uint32_t H = platform::eWheelAxisHorizontal;
  // The vertical step keeps its sign and the horizontal one is negated: x 2 gives -2, and x -1
  // with y 2 gives vertical 2 first, then horizontal 1. A flipped wheel reverses the sign, so y 1
  // gives -1. An axis without movement gives no event, and the zeros that fill up such rows are
  // not compared.
  const Case kCases[] = {
      {0, 1, false, 1, V, 1, 0, 0},  {0, -3, false, 1, V, -3, 0, 0}, {2, 0, false, 1, H, -2, 0, 0},
      {-1, 2, false, 2, V, 2, H, 1}, {0, 1, true, 1, V, -1, 0, 0},   {0, 0, false, 0, 0, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    // Two entries are enough, since a call yields at most one event for each of the two axes.
    platform::sWindowEvent events[2] = {};
    ASSERT_EQ(platform::wheelEventsFromSdl(c.x, c.y, c.flipped, events), c.count)
        << c.x << "," << c.y;
    if (c.count > 0) {
      EXPECT_EQ(events[0].kind, platform::eMouseWheelMoved);
      EXPECT_EQ(events[0].wheelAxis, c.axis0);
      EXPECT_EQ(events[0].wheelDelta, c.delta0);
    }
    if (c.count > 1) {
      EXPECT_EQ(events[1].wheelAxis, c.axis1);
      EXPECT_EQ(events[1].wheelDelta, c.delta1);
    }
  }
}

}  // namespace
