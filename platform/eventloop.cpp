/*
 * Runs the program's main loop: it hands window events to one handler, calls one timer and sleeps
 * until that timer is due. Each pass of runEventLoop pumps the events, then either calls a due
 * timer or waits. SDL events go through translate, injected ones straight to deliver. Timer,
 * handler and end flags are globals of this file, and a quit request or signal raised before the
 * loop starts ends it on its first pass.
 */
#include "platform/eventloop.h"

#include <SDL.h>
#include <errno.h>
#include <signal.h>
#include <time.h>

#include <vector>

#include "platform/window_sdl.h"

namespace platform {

struct Timer {
  bool installed;
  std::uint64_t next;      // ns on the real monotonic clock
  std::uint64_t interval;  // ns
  TimerCallback callback;
  void* userData;
};

namespace {

Timer gTimer = {false, 0, 0, nullptr, nullptr};

struct HandlerSlot {
  Window* window;
  WindowEventHandler handler;
  void* userData;
};
HandlerSlot gHandler = {nullptr, nullptr, nullptr};

std::vector<sWindowEvent> gInjected;
bool gQuitRequested = false;
// Counts only while a handler is installed; without one, a close request still quits.
bool gTakeCloseRequests = false;
// Written inside a signal handler, hence volatile sig_atomic_t; the loop learns of the signal by
// polling it through isEnding.
volatile sig_atomic_t gSignalled = 0;

// Without a timer the loop still looks at signals this often.
const std::uint64_t kIdleWait = 10000000ull;

// The loop keeps its own time on the real clock: tests replace the shell's clock, and the
// loop must go on ticking whatever that clock says.
std::uint64_t nowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::uint64_t>(t.tv_sec) * 1000000000ull +
         static_cast<std::uint64_t>(t.tv_nsec);
}

// Rounds to the nearest nanosecond, so 1/60 s becomes 16666667; zero and negative delays become 0,
// which means due at once.
std::uint64_t secondsToNs(double seconds) {
  return seconds > 0.0 ? static_cast<std::uint64_t>(seconds * 1e9 + 0.5) : 0u;
}

void onSignal(int) { gSignalled = 1; }

// No SA_RESTART: a signal must cut the waits short.
struct sigaction endSignalAction() {
  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  return action;
}

bool isEnding() { return gQuitRequested || gSignalled; }

void deliver(const sWindowEvent& event) {
  if (gHandler.handler) gHandler.handler(event, gHandler.userData);
}

sWindowEvent mouseEvent(eWindowEventKind kind, std::int32_t x, std::int32_t y) {
  sWindowEvent event = {};
  event.kind = kind;
  event.hasLocation = true;
  event.x = x;
  event.y = y;
  return event;
}

// False without a handler, so the window events that pass through this check are dropped then.
bool isHandlerWindow(Uint32 windowId) {
  return gHandler.window && SDL_GetWindowID(sdlWindowOf(gHandler.window)) == windowId;
}

bool closeRequestsTaken() { return gTakeCloseRequests && gHandler.handler; }

void translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      // Closing the last window posts this after the window's own close event, which is the
      // one a taken request answers.
      if (!closeRequestsTaken()) gQuitRequested = true;
      break;
    case SDL_WINDOWEVENT: {
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        if (!closeRequestsTaken()) {
          gQuitRequested = true;
        } else if (isHandlerWindow(e.window.windowID)) {
          sWindowEvent event = {};
          event.kind = eWindowCloseRequested;
          deliver(event);
        }
        break;
      }
      if (e.window.event != SDL_WINDOWEVENT_SIZE_CHANGED && e.window.event != SDL_WINDOWEVENT_MOVED)
        break;
      if (!isHandlerWindow(e.window.windowID)) break;
      int width = 0;
      int height = 0;
      // The size is asked of SDL because a move event carries a position, not a size. The location
      // fields of the event stay zero, with hasLocation false.
      SDL_GetWindowSize(sdlWindowOf(gHandler.window), &width, &height);
      sWindowEvent event = {};
      event.kind = eWindowBoundsChanged;
      event.width = static_cast<std::uint32_t>(width > 0 ? width : 0);
      event.height = static_cast<std::uint32_t>(height > 0 ? height : 0);
      deliver(event);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (!isHandlerWindow(e.button.windowID)) break;
      sWindowEvent event =
          mouseEvent(e.type == SDL_MOUSEBUTTONDOWN ? eMouseDown : eMouseUp, e.button.x, e.button.y);
      event.button = mouseButtonFromSdl(e.button.button);
      deliver(event);
      break;
    }
    case SDL_MOUSEMOTION: {
      if (!isHandlerWindow(e.motion.windowID)) break;
      // The motion state is the mask of held buttons, so movement with at least one held counts as
      // a drag.
      deliver(mouseEvent(e.motion.state ? eMouseDragged : eMouseMoved, e.motion.x, e.motion.y));
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // SDL's scancodes are the HID keyboard usages; a held key's repeats change nothing.
      if (e.key.repeat || !isHandlerWindow(e.key.windowID)) break;
      sWindowEvent event = {};
      event.kind = e.type == SDL_KEYDOWN ? eKeyDown : eKeyUp;
      event.key = static_cast<std::uint32_t>(e.key.keysym.scancode);
      deliver(event);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (!isHandlerWindow(e.wheel.windowID)) break;
      sWindowEvent events[2];
      int count = wheelEventsFromSdl(e.wheel.x, e.wheel.y,
                                     e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED, events);
      // One SDL event can give two of ours; if the handler ends the loop on the first, the second
      // is not delivered.
      for (int i = 0; i < count && !isEnding(); ++i) {
        events[i].hasLocation = true;
        events[i].x = e.wheel.mouseX;
        events[i].y = e.wheel.mouseY;
        deliver(events[i]);
      }
      break;
    }
    default:
      break;
  }
}

void pumpEvents() {
  if (!gInjected.empty()) {
    std::vector<sWindowEvent> events;
    // Swapped out before delivery, because a handler may inject more events: those go into the
    // emptied vector and wait for the next pump, and the loop below keeps valid iterators.
    events.swap(gInjected);
    for (const sWindowEvent& event : events) {
      // Once the loop is ending, the rest of this batch is dropped with the local vector.
      if (isEnding()) return;
      deliver(event);
    }
  }
  SDL_Event e;
  while (!isEnding() && SDL_PollEvent(&e)) translate(e);
}

// Waits until the deadline or an event, whichever is first; a signal cuts it short.
void waitUntil(std::uint64_t deadline) {
  std::uint64_t now = nowNs();
  if (deadline <= now) return;
  std::uint64_t wait = deadline - now;
  // SDL waits in whole milliseconds, so it gets the wait less a margin and clock_nanosleep does
  // the rest: 16.7 ms gives an SDL timeout of 15. The 2 ms floor keeps that timeout at 1 or more.
  if (wait >= 2000000ull && SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(wait / 1000000ull) - 1)) {
      // The wait has taken this event off SDL's queue, so it must be handled here or it is lost.
      translate(e);
      return;
    }
    now = nowNs();
    if (deadline <= now || isEnding()) return;
  }
  timespec t;
  t.tv_sec = static_cast<time_t>(deadline / 1000000000ull);
  t.tv_nsec = static_cast<long>(deadline % 1000000000ull);
  // The result is not needed: the caller loops, checks for an end and works out the wait anew.
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
}

}  // namespace

Timer* installTimer(double firstDelay, double interval, TimerCallback callback, void* userData) {
  // There is a single timer, so a second install gets null until the first is removed.
  if (gTimer.installed || !callback) return nullptr;
  gTimer.installed = true;
  gTimer.next = nowNs() + secondsToNs(firstDelay);
  gTimer.interval = secondsToNs(interval);
  gTimer.callback = callback;
  gTimer.userData = userData;
  return &gTimer;
}

void removeTimer(Timer* timer) {
  // Only the flag is cleared, since the timer is static storage; a callback may therefore remove
  // its own timer.
  if (timer) timer->installed = false;
}

void deferTimer(Timer* timer, double seconds) {
  if (!timer || !timer->installed) return;
  const std::uint64_t at = nowNs() + secondsToNs(seconds);
  // Only ever moves the call later; a deferral that ends before the time already set changes
  // nothing.
  if (at > timer->next) timer->next = at;
}

bool installWindowEventHandler(Window* window, WindowEventHandler handler, void* userData) {
  // One handler at a time: a second is refused, even for the same window, until the first is
  // removed.
  if (!window || !handler || gHandler.handler) return false;
  gHandler = {window, handler, userData};
  return true;
}

void removeWindowEventHandler(Window* window) {
  // Removing for a window that does not hold the handler leaves the current one in place.
  if (gHandler.window == window) gHandler = {nullptr, nullptr, nullptr};
}

void runEventLoop() {
  struct sigaction action = endSignalAction();
  struct sigaction previousInt;
  struct sigaction previousTerm;
  // The earlier actions are kept and put back at the end, so the signals are caught here only
  // while the loop runs, unless catchEndSignals was called before.
  sigaction(SIGINT, &action, &previousInt);
  sigaction(SIGTERM, &action, &previousTerm);

  while (true) {
    pumpEvents();
    if (isEnding()) break;
    std::uint64_t now = nowNs();
    if (gTimer.installed && now >= gTimer.next) {
      // Advanced before the callback, so that a deferTimer inside it is measured against the next
      // call and not overwritten. With a 16 ms interval, a call due at 100 ms sets 116; if the
      // callback returns at 130, next becomes 130.
      gTimer.next += gTimer.interval;
      gTimer.callback(gTimer.userData);
      // An overrun is not made up: the next call comes once the events have been seen.
      std::uint64_t after = nowNs();
      if (gTimer.next < after) gTimer.next = after;
      continue;
    }
    waitUntil(gTimer.installed ? gTimer.next : now + kIdleWait);
  }

  sigaction(SIGINT, &previousInt, nullptr);
  sigaction(SIGTERM, &previousTerm, nullptr);
  // Cleared so that the loop can be run again. The timer and the handler stay installed, but close
  // requests must be taken anew.
  gQuitRequested = false;
  gTakeCloseRequests = false;
  gSignalled = 0;
}

// Covers the time outside the loop: a signal caught before runEventLoop is remembered and ends it
// on its first pass. The earlier actions are not saved, so runEventLoop later restores these.
void catchEndSignals() {
  struct sigaction action = endSignalAction();
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Takes effect at the next isEnding check; a callback or handler that calls this still runs to its
// end.
void quitEventLoop() { gQuitRequested = true; }

void takeCloseRequests(bool take) { gTakeCloseRequests = take; }

void injectWindowEvent(const sWindowEvent& event) { gInjected.push_back(event); }

// Queues the window's close and then the quit, the pair SDL posts for the last window, so both
// branches of translate are taken.
void injectWindowClose(Window* window) {
  SDL_Event close = {};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(sdlWindowOf(window));
  SDL_PushEvent(&close);
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

// Goes through SDL's queue, unlike injectWindowEvent, so the repeat and window checks of translate
// apply.
void injectWindowKey(Window* window, std::uint32_t scancode, bool down, bool repeat) {
  SDL_Event key = {};
  key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  key.key.windowID = SDL_GetWindowID(sdlWindowOf(window));
  key.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  key.key.repeat = repeat ? 1 : 0;
  key.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  SDL_PushEvent(&key);
}

std::uint32_t mouseButtonFromSdl(std::uint8_t sdlButton) {
  // SDL numbers the middle button 2 and the right one 3.
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return eMouseButtonPrimary;
    case SDL_BUTTON_RIGHT:
      return eMouseButtonSecondary;
    case SDL_BUTTON_MIDDLE:
      return eMouseButtonTertiary;
    default:
      return eMouseButtonNone;
  }
}

// Fills at most two events, vertical first, and returns how many; zero movement gives none. An x
// of 1 and y of -2 give vertical -2 and horizontal -1; flipped, they give 2 and 1.
int wheelEventsFromSdl(std::int32_t x, std::int32_t y, bool flipped, sWindowEvent events[2]) {
  if (flipped) {
    x = -x;
    y = -y;
  }
  int count = 0;
  // SDL counts right as positive; the shell's wheel counts up and left as positive.
  if (y != 0) {
    events[count] = {};
    events[count].kind = eMouseWheelMoved;
    events[count].wheelAxis = eWheelAxisVertical;
    events[count].wheelDelta = y;
    ++count;
  }
  if (x != 0) {
    events[count] = {};
    events[count].kind = eMouseWheelMoved;
    events[count].wheelAxis = eWheelAxisHorizontal;
    events[count].wheelDelta = -x;
    ++count;
  }
  return count;
}

}  // namespace platform
