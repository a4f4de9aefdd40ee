// The main thread's event loop: one repeating timer and the window's event handler, both
// called from inside runEventLoop on the calling thread, one at a time. Between them the
// loop waits; closing the window, SIGINT and SIGTERM end it normally.
#pragma once

#include <cstdint>

namespace platform {

struct Window;

// Kinds keep the platform's event numbers the shell was written against.
enum eWindowEventKind {
  eMouseDown = 1,
  eMouseUp = 2,
  eMouseMoved = 5,
  eMouseDragged = 6,  // moved with a button held
  eMouseWheelMoved = 10,
  eWindowBoundsChanged = 27,  // moved or resized
  // The user asked to close the window; delivered only while close requests are taken.
  eWindowCloseRequested = 28,
  // A key went down or up (repeats are not sent).
  eKeyDown = 29,
  eKeyUp = 30,
};

// Mouse buttons as the shell numbers them; anything else is eMouseButtonNone.
enum eMouseButton {
  eMouseButtonNone = 0,
  eMouseButtonPrimary = 1,
  eMouseButtonSecondary = 2,
  eMouseButtonTertiary = 3,
};

enum eWheelAxis { eWheelAxisHorizontal = 0, eWheelAxisVertical = 1 };

struct sWindowEvent {
  eWindowEventKind kind;
  // Mouse kinds: the location in content coordinates (origin top left), when it is known.
  bool hasLocation;
  std::int32_t x;
  std::int32_t y;
  std::uint32_t button;     // eMouseButton, down and up only
  std::uint32_t wheelAxis;  // eWheelAxis
  std::int32_t wheelDelta;  // positive is up or left
  std::uint32_t key;        // key kinds: the HID keyboard usage
  // Bounds changed: the content size after the change.
  std::uint32_t width;
  std::uint32_t height;
};

typedef void (*TimerCallback)(void* userData);
typedef void (*WindowEventHandler)(const sWindowEvent& event, void* userData);

// The first call comes firstDelay seconds after installation, then one every interval
// seconds; a call that overruns the interval is followed by the next at once, missed calls
// are not made up. One timer at a time: null when one is installed already.
struct Timer;
Timer* installTimer(double firstDelay, double interval, TimerCallback callback, void* userData);
void removeTimer(Timer* timer);
// The next call comes no sooner than the given seconds from now: for a callback that knows
// the calls before then would find nothing to do. The loop waits for events meanwhile.
void deferTimer(Timer* timer, double seconds);

// One handler per window. False when the window has one already.
bool installWindowEventHandler(Window* window, WindowEventHandler handler, void* userData);
void removeWindowEventHandler(Window* window);

// Runs until quitEventLoop, the window is closed (unless close requests are taken), or SIGINT or
// SIGTERM arrives.
void runEventLoop();
// From now on SIGINT and SIGTERM end the event loop instead of the process; one that arrives
// before the loop runs ends it as soon as it starts. The program calls it first thing, so a
// signal during start-up still ends it normally.
void catchEndSignals();
void quitEventLoop();
// Taken, closing the window reaches the handler as eWindowCloseRequested instead of ending the
// loop, so the program can ask about unsaved work first; signals still end it. Not taken
// without a handler, and cleared when the loop ends.
void takeCloseRequests(bool take);

// Tests: the event reaches the installed handler from inside the loop like a window event.
void injectWindowEvent(const sWindowEvent& event);
// Tests: the platform's events of a user closing the window (its close, then the quit that
// closing the last window posts), translated by the loop like real ones.
void injectWindowClose(Window* window);
// Tests: the platform's event of a key of the window going down or up (a repeat when held),
// translated by the loop like a real one. The scancode is SDL's, a HID keyboard usage.
void injectWindowKey(Window* window, std::uint32_t scancode, bool down, bool repeat);

// Translation of the platform's mouse input, pure so tests can check it.
std::uint32_t mouseButtonFromSdl(std::uint8_t sdlButton);
// Fills up to two events (vertical, then horizontal) from one wheel step; returns how many.
int wheelEventsFromSdl(std::int32_t x, std::int32_t y, bool flipped, sWindowEvent events[2]);

}  // namespace platform
