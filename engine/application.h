// The program's shell: the one window, the event loop whose timer paces the frames, the window
// event handler that keeps the raw mouse state, the three content folders and the temporary
// allocator slot. Every subsystem reaches the window size, the frame time, the folders and the
// mouse state through the singleton; the concrete application fills setup() and update().
#pragma once

#include "foundation/allocator.h"
#include "foundation/types.h"
#include "object/objectbase.h"
#include "platform/eventloop.h"
#include "platform/window.h"

class Application : public ObjectBase {
  QUORVEL_TYPEINFO_ABSTRACT(Application, "ObjectBase")

 public:
  // Filled by the caller, read once by the constructor.
  struct sInitializer {
    const char* title;  // UTF-8
    u32 width;          // content area, pixels
    u32 height;
    u32 frameRate;         // nominal; the unit of the frame delta
    u32 minimumFrameRate;  // lowest rate the pacing degrades to
    u32 maximumFrameRate;  // highest rate frames may run at
  };

  // Null stands for 640 x 480 at 60 frames (15 to 120) and no title.
  explicit Application(const sInitializer* initializer);
  ~Application() override;

  // After the operations of ObjectBase, in this order.
  virtual void setup() = 0;
  virtual void update(float delta) = 0;

  // Runs the event loop until the user quits; 0. Closing the window asks QuitQuestions first.
  int execute();
  // Ends the event loop once the event or frame in progress is done.
  void quit();

  static Application* getInstance() { return mpInstance; }

  platform::Window* getWindowHandle() const { return mpWindow; }
  u32 getWindowWidth() const { return mWindowWidth; }
  u32 getWindowHeight() const { return mWindowHeight; }
  sSize getWindowSize() const { return sSize(mWindowWidth, mWindowHeight); }
  u32 getProcessorNum() const { return mProcessorNum; }
  f32 getFrameRate() const { return mFrameRate; }
  f32 getAverageFrameRate() const { return mAverageFrameRate; }
  // In nominal frames: 1.0 is one frame at the nominal rate.
  f32 getDeltaTime() const { return mDelta; }
  u32 getCurrentFrame() const { return mCurrentFrame; }
  // Raw monotonic clock; getAbsoluteTime is it divided by 1,000,000 (milliseconds).
  u64 getAbsoluteCount() const;
  u64 getAbsoluteTime() const;
  // Each ends with "/".
  const char* getRootPath() const { return mRootPath; }
  const char* getIntermediatePath() const { return mIntermediatePath; }
  const char* getNativePath() const { return mNativePath; }
  // Content pixels, origin top left; outside the window only while a button is dragged.
  sPoint getCursorPosition() const { return mCursorPosition; }
  // Bit 0 primary, bit 1 secondary, bit 2 tertiary button held.
  u32 getMouseButton() const { return mMouseButton; }
  // Wheel deltas summed since start, never reset: x horizontal, y vertical.
  sPoint getWheelAmount() const { return mWheelAmount; }

  // The cursor and buttons one frame's sample sees. Button changes since the last sample wait
  // their turn, each button changing once at most per sample: a press and its release between
  // two samples show as the press in one and the release in the next. While changes wait, the
  // cursor is where the last one shown happened.
  void takeMouseSample(sPoint* position, u32* buttons);
  // The keys one frame's sample decides from the window's key events, taken the same way and
  // one key going down at most per sample, so no key typed between samples is lost: the bit of
  // every key with a change shown or waiting is set in decided, and its state then in on. The
  // keys not decided are the keyboards' own.
  static const u32 kKeyWordNum = 8;
  void takeKeySample(u32 decided[kKeyWordNum], u32 on[kKeyWordNum]);
  AllocatorBase* getTempAllocator() const { return mpTempAllocator; }
  // Once; also the scratch memory of the file readers and writers.
  void setTempAllocator(AllocatorBase* allocator);

  // Platform callbacks that execute() installs; the user data is the application.
  static void eventLoop(void* application);
  static void eventHandler(const platform::sWindowEvent& event, void* application);

  static const u32 kPathSize = 1024;
  static const u32 kRateSampleNum = 32;

 protected:
  // One timer tick of the frame pacing: runs the frame when one is due, then sleeps.
  void checkInterval();

 private:
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // After a tick: the event-loop timer's next call when the next frame can be due.
  void deferTickToNextFrame();

  void handleMouseEvent(const platform::sWindowEvent& event);
  void handleKeyEvent(const platform::sWindowEvent& event);
  void handleBoundsChanged(const platform::sWindowEvent& event);
  void makePaths();
  u64 ticksPerFrameAt(f32 rate) const;

  u32 mWindowWidth;
  u32 mWindowHeight;
  f32 mFrameRate;
  f32 mMinFrameRate;
  f32 mMaxFrameRate;
  u64 mStartCount;
  u64 mLastFrameCount;
  u32 mCurrentFrame;
  f32 mFrameRateSamples[kRateSampleNum];
  u32 mSampleIndex;
  f32 mAverageFrameRate;
  platform::Window* mpWindow;
  platform::Timer* mpTimer;
  u64 mTicksPerFrame;
  u64 mTicksPerMaxFrame;  // shortest interval between frames
  u64 mTicksPerMinFrame;  // longest interval a frame is counted for
  bool mFirstTick;
  f32 mDelta;
  u64 mTimeBaseDenominator;
  u64 mTimeBaseNumerator;
  char mRootPath[kPathSize];
  char mIntermediatePath[kPathSize];
  char mNativePath[kPathSize];
  u32 mProcessorNum;
  AllocatorBase* mpTempAllocator;
  sPoint mCursorPosition;
  u32 mMouseButton;
  sPoint mWheelAmount;

  // Input changes not yet shown by a sample, oldest first. When more wait than fit, the oldest
  // goes unshown; the state they end in is kept.
  struct sButtonChange {
    u32 buttons;  // the mask after the change
    sPoint position;
  };
  struct sKeyChange {
    u32 key;  // below 256
    bool down;
  };
  static const u32 kPendingChangeNum = 64;
  sButtonChange mPendingButtons[kPendingChangeNum];
  u32 mPendingButtonNum;
  u32 mSampledButton;
  sKeyChange mPendingKeys[kPendingChangeNum];
  u32 mPendingKeyNum;
  u32 mKeyDown[kKeyWordNum];  // as the key events left them

  static Application* mpInstance;
};
