#include "engine/application.h"

#include <cstdio>

#include "engine/memorymanager.h"
#include "engine/systemmanager.h"
#include "engine/upcalls.h"
#include "foundation/debug.h"
#include "foundation/fixedmath.h"
#include "foundation/minmax.h"
#include "foundation/multithread.h"
#include "object/workmemory.h"
#include "platform/clock.h"
#include "platform/resources.h"

Application* Application::mpInstance = nullptr;

namespace {

const Application::sInitializer kDefaultInitializer = {nullptr, 640, 480, 60, 15, 120};

// Where the content area sits on the screen.
const int kWindowLeft = 100;
const int kWindowTop = 100;

// The event-loop timer: first tick, then the interval between ticks, in seconds. The interval
// is far below any frame; the sleep in checkInterval sets the idle time.
const double kFirstTickDelay = 0.1;
const double kTickInterval = 0.0001;

const u64 kNanosecondsPerSecond = 1000000000ull;
const u64 kNanosecondsPerMillisecond = 1000000ull;

// Removes the first count of the num entries, keeping the order of the rest.
template <typename T>
void dropOldest(T* entries, u32* num, u32 count) {
  for (u32 i = count; i < *num; ++i) entries[i - count] = entries[i];
  *num -= count;
}

// Cursor coordinate bounded to [0, size - 1].
int clampToWindow(int value, u32 size) {
  if (value < 0 || size == 0) return 0;
  if (static_cast<u32>(value) >= size) return static_cast<int>(size - 1);
  return value;
}

}  // namespace

Application::Application(const sInitializer* initializer)
    : mWindowWidth(0),
      mWindowHeight(0),
      mFrameRate(0.0f),
      mMinFrameRate(0.0f),
      mMaxFrameRate(0.0f),
      mStartCount(0),
      mLastFrameCount(0),
      mCurrentFrame(0),
      mFrameRateSamples(),
      mSampleIndex(0),
      mAverageFrameRate(0.0f),
      mpWindow(nullptr),
      mpTimer(nullptr),
      mTicksPerFrame(0),
      mTicksPerMaxFrame(0),
      mTicksPerMinFrame(0),
      mFirstTick(true),
      mDelta(0.0f),
      mTimeBaseDenominator(1),
      mTimeBaseNumerator(1),
      mRootPath(),
      mIntermediatePath(),
      mNativePath(),
      mProcessorNum(0),
      mpTempAllocator(nullptr),
      mCursorPosition(0, 0),
      mMouseButton(0),
      mWheelAmount(0, 0),
      mPendingButtons(),
      mPendingButtonNum(0),
      mSampledButton(0),
      mPendingKeys(),
      mPendingKeyNum(0),
      mKeyDown() {
  DEV_TRACE("Application : start.\n");
  const sInitializer& init = initializer ? *initializer : kDefaultInitializer;
  // A rate of zero would divide by zero in the tick intervals.
  DEV_CHECK(init.frameRate != 0 && init.minimumFrameRate != 0, "Invalid frame rate.");

  mWindowWidth = init.width;
  mWindowHeight = init.height;
  // The nominal rate always lies between the two bounds.
  mFrameRate = static_cast<f32>(init.frameRate);
  mMinFrameRate = static_cast<f32>(minimum(init.minimumFrameRate, init.frameRate));
  mMaxFrameRate = static_cast<f32>(maximum(init.maximumFrameRate, init.frameRate));

  mpInstance = this;
  mProcessorNum = platform::processorCount();
  platform::clockTimeBase(&mTimeBaseNumerator, &mTimeBaseDenominator);
  mTicksPerFrame = ticksPerFrameAt(mFrameRate);
  mTicksPerMaxFrame = ticksPerFrameAt(mMaxFrameRate);
  mTicksPerMinFrame = ticksPerFrameAt(mMinFrameRate);

  mpWindow = platform::createWindow(kWindowLeft, kWindowTop, mWindowWidth, mWindowHeight);
  if (!mpWindow) {
    DEV_TRACE("Application : %s.\n", platform::windowErrorText());
    DEV_ERROR("Application : CreateWindow failed.\n");
  }
  if (init.title) platform::setWindowTitle(mpWindow, init.title);
  platform::showWindow(mpWindow);

  makePaths();

  mCursorPosition = sPoint(0, 0);
  mMouseButton = 0;
  mWheelAmount = sPoint(0, 0);
  mpTempAllocator = nullptr;
  mFirstTick = true;

  MemoryManager::create();
  SystemManager::create();
  TrigonometricalFunction::initialize();
}

Application::~Application() {
  platform::removeTimer(mpTimer);
  mpTimer = nullptr;
  platform::removeWindowEventHandler(mpWindow);
  SystemManager::destroy();
  // The scratch memory must not outlive its allocator.
  if (mpTempAllocator) WorkMemory::setAllocator(nullptr);
  MemoryManager::destroy();
  platform::destroyWindow(mpWindow);
  mpWindow = nullptr;
  // Whoever asks after the end finds no application rather than a dead one.
  if (mpInstance == this) mpInstance = nullptr;
  DEV_TRACE("Application : end.\n");
}

u64 Application::ticksPerFrameAt(f32 rate) const {
  u64 r = static_cast<u64>(rate);
  return (mTimeBaseDenominator * kNanosecondsPerSecond) / (r * mTimeBaseNumerator);
}

void Application::makePaths() {
  char folder[kPathSize];
  if (!platform::getResourcesFolder(folder, sizeof(folder))) DEV_ERROR("Getting root path failed.");
  DEV_TRACE("Root path = %s.\n", folder);
  // A folder whose longest derived path does not fit is refused whole, never cut.
  int root = std::snprintf(mRootPath, sizeof(mRootPath), "%s/", folder);
  int intermediate =
      std::snprintf(mIntermediatePath, sizeof(mIntermediatePath), "%sintermediate/", mRootPath);
  int native = std::snprintf(mNativePath, sizeof(mNativePath), "%snative/", mRootPath);
  if (root < 0 || root >= static_cast<int>(kPathSize) || intermediate < 0 ||
      intermediate >= static_cast<int>(kPathSize) || native < 0 ||
      native >= static_cast<int>(kPathSize))
    DEV_ERROR("Getting root path failed.");
}

int Application::execute() {
  DEV_TRACE("Application : execute.\n");
  mpTimer = platform::installTimer(kFirstTickDelay, kTickInterval, eventLoop, this);
  if (!mpTimer) DEV_ERROR("Application : InstallEventTimer failed.\n");
  // The same text as the timer's: the handler's failure was never told apart.
  if (!platform::installWindowEventHandler(mpWindow, eventHandler, this))
    DEV_ERROR("Application : InstallEventTimer failed.\n");
  platform::takeCloseRequests(true);
  platform::runEventLoop();
  return 0;
}

void Application::quit() { platform::quitEventLoop(); }

u64 Application::getAbsoluteCount() const { return platform::monotonicTicks(); }

u64 Application::getAbsoluteTime() const { return getAbsoluteCount() / kNanosecondsPerMillisecond; }

void Application::setTempAllocator(AllocatorBase* allocator) {
  DEV_CHECK(mpTempAllocator == nullptr, "TempAllocator already set.");
  mpTempAllocator = allocator;
  WorkMemory::setAllocator(allocator);
}

void Application::eventLoop(void* application) {
  Application* app = static_cast<Application*>(application);
  app->checkInterval();
  app->deferTickToNextFrame();
}

void Application::deferTickToNextFrame() {
  if (mFirstTick) return;
  // Every tick before the next frame is due finds no frame due and, with less than a frame
  // slot left, does not sleep either: the loop waits for that moment at once instead of
  // waking every tick interval.
  const u64 now = getAbsoluteCount();
  const u64 due = mMinFrameRate == mMaxFrameRate
                      ? mStartCount + (static_cast<u64>(mCurrentFrame) + 1) * mTicksPerFrame
                      : mLastFrameCount + mTicksPerMaxFrame;
  if (due <= now) return;
  const u64 nanoseconds = ((due - now) * mTimeBaseNumerator) / mTimeBaseDenominator;
  platform::deferTimer(mpTimer, static_cast<f64>(nanoseconds) / 1e9);
}

void Application::eventHandler(const platform::sWindowEvent& event, void* application) {
  Application* app = static_cast<Application*>(application);
  switch (event.kind) {
    case platform::eMouseDown:
    case platform::eMouseUp:
    case platform::eMouseMoved:
    case platform::eMouseDragged:
    case platform::eMouseWheelMoved:
      app->handleMouseEvent(event);
      break;
    case platform::eWindowBoundsChanged:
      app->handleBoundsChanged(event);
      break;
    case platform::eWindowCloseRequested:
      if (QuitQuestions::ask()) app->quit();
      break;
    case platform::eKeyDown:
    case platform::eKeyUp:
      app->handleKeyEvent(event);
      break;
  }
}

void Application::handleMouseEvent(const platform::sWindowEvent& event) {
  bool isButton = event.button >= platform::eMouseButtonPrimary &&
                  event.button <= platform::eMouseButtonTertiary;
  u32 bit = isButton ? 1u << (event.button - platform::eMouseButtonPrimary) : 0u;
  const u32 before = mMouseButton;
  switch (event.kind) {
    case platform::eMouseUp:
      mMouseButton &= ~bit;
      break;
    case platform::eMouseWheelMoved:
      // MouseSystem takes differences from frame to frame, so the sums are never reset.
      if (event.wheelAxis != platform::eWheelAxisHorizontal)
        mWheelAmount.y += event.wheelDelta;
      else
        mWheelAmount.x += event.wheelDelta;
      break;
    case platform::eMouseDown:
      mMouseButton |= bit;
      break;
    default:
      break;
  }
  // Without a location the cursor keeps its value; the button and wheel changes still apply.
  if (event.hasLocation) {
    mCursorPosition.x = event.x;
    mCursorPosition.y = event.y;
    // A drag may leave the window: its cursor is not clamped.
    if (event.kind != platform::eMouseDragged) {
      mCursorPosition.x = clampToWindow(mCursorPosition.x, mWindowWidth);
      mCursorPosition.y = clampToWindow(mCursorPosition.y, mWindowHeight);
    }
  }
  if (mMouseButton == before) return;
  if (mPendingButtonNum == kPendingChangeNum) dropOldest(mPendingButtons, &mPendingButtonNum, 1);
  mPendingButtons[mPendingButtonNum].buttons = mMouseButton;
  mPendingButtons[mPendingButtonNum].position = mCursorPosition;
  ++mPendingButtonNum;
}

void Application::handleKeyEvent(const platform::sWindowEvent& event) {
  // The keyboards have 256 usages; any other code is no key of theirs.
  if (event.key >= kKeyWordNum * 32) return;
  const u32 word = event.key / 32;
  const u32 bit = 1u << (event.key % 32);
  const bool down = event.kind == platform::eKeyDown;
  // Only changes wait: a release of a key never seen down has nothing to show.
  if (((mKeyDown[word] & bit) != 0) == down) return;
  if (down)
    mKeyDown[word] |= bit;
  else
    mKeyDown[word] &= ~bit;
  if (mPendingKeyNum == kPendingChangeNum) dropOldest(mPendingKeys, &mPendingKeyNum, 1);
  mPendingKeys[mPendingKeyNum].key = event.key;
  mPendingKeys[mPendingKeyNum].down = down;
  ++mPendingKeyNum;
}

void Application::takeMouseSample(sPoint* position, u32* buttons) {
  u32 shown = mSampledButton;
  u32 changed = 0;
  u32 taken = 0;
  while (taken < mPendingButtonNum) {
    const u32 change = mPendingButtons[taken].buttons ^ shown;
    // A button that changed in this sample waits for the next one to change again.
    if (change & changed) break;
    changed |= change;
    shown = mPendingButtons[taken].buttons;
    ++taken;
  }
  if (taken < mPendingButtonNum) {
    *position = mPendingButtons[taken - 1].position;
  } else {
    *position = mCursorPosition;
    shown = mMouseButton;
  }
  dropOldest(mPendingButtons, &mPendingButtonNum, taken);
  mSampledButton = shown;
  *buttons = shown;
}

void Application::takeKeySample(u32 decided[kKeyWordNum], u32 on[kKeyWordNum]) {
  for (u32 w = 0; w < kKeyWordNum; ++w) {
    decided[w] = 0;
    on[w] = 0;
  }
  u32 taken = 0;
  bool pressed = false;
  for (; taken < mPendingKeyNum; ++taken) {
    const sKeyChange& change = mPendingKeys[taken];
    const u32 word = change.key / 32;
    const u32 bit = 1u << (change.key % 32);
    // One change per key and one key down per sample: the focus takes the lowest key pressed
    // in a frame only.
    if ((decided[word] & bit) || (change.down && pressed)) break;
    decided[word] |= bit;
    if (change.down) {
      on[word] |= bit;
      pressed = true;
    }
  }
  // A key whose change still waits stays as it was before that change.
  for (u32 i = taken; i < mPendingKeyNum; ++i) {
    const sKeyChange& change = mPendingKeys[i];
    const u32 word = change.key / 32;
    const u32 bit = 1u << (change.key % 32);
    if (decided[word] & bit) continue;
    decided[word] |= bit;
    if (!change.down) on[word] |= bit;
  }
  // Keys the events hold down with nothing waiting are held for the keyboards too.
  for (u32 w = 0; w < kKeyWordNum; ++w) on[w] |= mKeyDown[w] & ~decided[w];
  dropOldest(mPendingKeys, &mPendingKeyNum, taken);
}

void Application::handleBoundsChanged(const platform::sWindowEvent& event) {
  // A move without a change of size does nothing.
  if (event.width == mWindowWidth && event.height == mWindowHeight) return;
  mWindowWidth = event.width;
  mWindowHeight = event.height;
  // The systems that follow the window's size react in the order they were created.
  WindowSizeListeners::notify(getWindowSize());
}

void Application::checkInterval() {
  u64 now = getAbsoluteCount();
  if (mFirstTick) {
    // The first tick only starts the clocks.
    mStartCount = now;
    mLastFrameCount = now;
    mCurrentFrame = 0;
    mFirstTick = false;
    mSampleIndex = 0;
    mAverageFrameRate = 0.0f;
    return;
  }

  bool fixedRate = mMinFrameRate == mMaxFrameRate;
  if (fixedRate) {
    // Frames follow wall time; those that fell behind are skipped, not run one by one.
    u32 frame = static_cast<u32>((now - mStartCount) / mTicksPerFrame);
    if (mCurrentFrame < frame) {
      mCurrentFrame = frame;
      mAverageFrameRate = mFrameRate;
      mDelta = 1.0f;
      update(1.0f);
    }
  } else {
    u64 elapsed = now - mLastFrameCount;
    if (elapsed >= mTicksPerMaxFrame) {
      elapsed = minimum(elapsed, mTicksPerMinFrame);
      f32 delta = static_cast<f32>(static_cast<f64>(elapsed) / static_cast<f64>(mTicksPerFrame));
      ++mCurrentFrame;
      // The unclamped reading: time lost beyond the clamp is dropped, not carried over.
      mLastFrameCount = now;
      mFrameRateSamples[mSampleIndex] = mFrameRate / delta;
      ++mSampleIndex;
      if (mSampleIndex == kRateSampleNum) {
        f32 sum = 0.0f;
        for (u32 i = 0; i < kRateSampleNum; ++i) sum += mFrameRateSamples[i];
        mAverageFrameRate = sum / 32.0f;
        mSampleIndex = 0;
      }
      mDelta = delta;
      update(delta);
    }
  }

  // Read again so the frame's own duration counts.
  u32 ms = 0;
  u64 after = getAbsoluteCount();
  if (!fixedRate) {
    u64 sinceFrame = after - mLastFrameCount;
    if (sinceFrame < mTicksPerMaxFrame) {
      u64 remaining = mTicksPerMaxFrame - sinceFrame;
      ms = static_cast<u32>(((remaining * mTimeBaseNumerator) / mTimeBaseDenominator) /
                            kNanosecondsPerMillisecond);
    }
  } else if ((after - mStartCount) / mTicksPerFrame == mCurrentFrame) {
    u64 next = mStartCount + (static_cast<u64>(mCurrentFrame) + 1) * mTicksPerFrame;
    ms = static_cast<u32>((((next - after) * mTimeBaseNumerator) / mTimeBaseDenominator) /
                          kNanosecondsPerMillisecond);
  }
  // One whole millisecond short of the slot, and none at all under two: the remaining
  // ticks find no frame due and keep the start of the next one exact.
  if (ms != 0) --ms;
  if (ms != 0) Thread::sleep(ms);
}
