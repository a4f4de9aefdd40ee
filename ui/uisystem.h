// The engine system that owns the user interface: the desktop, the top-level windows in their
// front-to-back order with the queues through which they enter and leave, the modal windows,
// the active window, the element in focus and the one holding the mouse capture, and the theme
// colours the widgets paint with. Each frame its preprocess adds the queued windows, its update
// routes the mouse and the keys on the main thread and then updates every window in a job of
// its own, draw(), called by the application after the update phase, paints every root in a
// draw job of its own at the root's draw level in view 5, and its postprocess deletes the
// windows closed in the frame. It also keeps the handle controls drawn over the game views:
// it owns the ones registered with it, routes the mouse into them and draws them in each game
// view.
#pragma once

#include "engine/system.h"
#include "foundation/autostring.h"
#include "foundation/list.h"
#include "foundation/types.h"
#include "foundation/vector.h"

class DrawContext;
class PropertyList;
class UIBase;
class UIDesktop;
class UIGameViewControl;
class UIMainMenu;
class UIMenu;
class UIWindow;

class UISystem : public System {
  QUORVEL_TYPEINFO_SINGLETON(UISystem, "System")

 public:
  // The desktop paints at level 0; the roots above it take the levels after.
  static const unsigned int kDesktopDrawLevel = 0;
  static const unsigned int kDrawContextReserve = 16;
  // Windows from back to front, this far apart, so a window's elements may paint on the seven
  // levels above its own.
  static const unsigned int kWindowDrawLevelStep = 8;
  static const unsigned int kUIView = 5;
  // Presses on one element closer than this, in milliseconds, are a double click.
  static const unsigned int kDoubleClickTime = 250;
  static const unsigned int kKeyCodeTableSize = 256;
  // Modifier masks of the combination key; Control and Command share a bit.
  enum eCombinationKey { eCombinationShift = 1, eCombinationOption = 2, eCombinationControl = 4 };

  // Needs the application: the desktop takes the window's size.
  static UISystem* create();
  static UISystem* getInstance() { return mpInstance; }
  void destroy() override;

  UISystem();
  ~UISystem() override;

  // The update runs after the mouse and the keyboard have sampled the frame's input.
  void setup() override;
  // Adds the queued windows, fronts the modal ones and activates the front window.
  void preprocess() override;
  // The input step, the desktop, then one update job per window.
  void update() override;
  // Deletes the windows queued for removal.
  void postprocess() override;
  // The 16 published colours in their order, then the desktop's properties.
  void makePropertyList(PropertyList& list) override;
  // A colour editor on each published colour in the same order, then the desktop's editors.
  void makeUIList(List<UIBase>& list) override;

  // After the operations of System, in this order.
  // One draw job per root, each into the context that is its thread's unique data.
  virtual void draw();
  // Paints the visible game-view controls whose view mask has the context's view, in reverse
  // registration order, with a game-view painter on the context.
  virtual void draw(DrawContext* context);

  // (0, 0, window width, window height).
  sRect getUIViewRect() const;
  // From every element's destructor: the element stops being the focus or the capture, the
  // popup chain closes when the element owns its root or is one of its menus, and the bar is
  // forgotten when the element is the bar.
  void notifyInvalidate(UIBase* element);

  // Menus. The popup menu is the root of the open chain, each further member the open sub menu
  // of the one before; the bar is the active window's main menu.
  // The chain ended: no popup, and the bar, if any, is reset.
  void notifyMenuEnd();
  // A drop-down of the bar becomes the popup menu.
  void notifyMainMenuSelect(UIMenu* menu);
  // An element's context menu is being replaced: the popup closes when it is that menu.
  void notifyMenuChange(UIMenu* menu);
  // A window's bar is being replaced; only the bar on show is swapped for the new one (null
  // leaves no bar), which closes the popup.
  void notifyMainMenuChange(UIMainMenu* oldMenu, UIMainMenu* newMenu);
  UIMenu* getPopupMenu() const { return mpPopupMenu; }
  UIMainMenu* getMainMenu() const { return mpMainMenu; }
  // The deepest open menu of the chain, or null without a popup.
  UIMenu* getDeepestMenu() const;

  // Windows. The UI system owns a window from addWindow on; it enters the window list in the
  // next preprocess and is deleted in the postprocess of the frame of its removeWindow. Null
  // is ignored by both.
  void addWindow(UIWindow* window);
  void removeWindow(UIWindow* window);
  // Ends the capture and the focus, deactivates the old window, activates the new one and
  // puts it in front; null leaves no window active.
  void setActiveWindow(UIWindow* window);
  // After a change of the window's size: no window active, no focus, no capture, and every
  // window whose title bar (or whole region, without one) no longer meets the UI view moved
  // back inside it; windows still reachable stay where they are.
  void resetLayout();
  UIWindow* getActiveWindow() const { return mpActiveWindow; }
  // Front first.
  const List<UIWindow>& getWindowList() const { return mWindowList; }
  const List<UIWindow>& getModalList() const { return mModalList; }

  // Keys.
  void makeKeyCodeTable();
  // HID usage to UI key code: 0 for none (0xFFFFFFFF) and for the modifiers; above 255 fatal.
  unsigned int transferKeyCode(unsigned int usage) const;
  void updateKeyInput();
  unsigned int getCombinationKey() const { return mCombinationKey; }
  unsigned int getKeyDownCode() const { return mKeyDown; }
  unsigned int getKeyUpCode() const { return mKeyUp; }
  // The name of this frame's key down, no text when it has none.
  AutoString getKeyDown() const;
  void setKeyDown(AutoString) {}

  // Input routing.
  // A window point in the coordinates of the view.
  sPoint transformView(sPoint const& point, unsigned int view) const;
  void handleMouseEvent(UIWindow* window, UIBase* target, sPoint const& point);
  void handleKeyEvent(UIWindow* window, UIBase* target, sPoint const& point);
  void focus(UIBase* element);
  void defocus();
  unsigned int getCaptureView() const { return mCaptureView; }

  // Game-view controls, on the main thread. The UI system owns a control from
  // addGameViewControl on; removeGameViewControl unlinks it, also from the queue below, and
  // deletes it. Null is ignored by both.
  void addGameViewControl(UIGameViewControl* control);
  void removeGameViewControl(UIGameViewControl* control);
  void removeAllGameViewControl();
  // In registration order.
  const List<UIGameViewControl>& getGameViewControlList() const { return mGameViewControls; }
  // From any thread (the units register their handles from their update jobs): queued under
  // the system's lock and carried out on the main thread at the start of the next update,
  // before the input is routed; the additions of a round before its removals. The UI system
  // owns a queued control.
  void queueAddGameViewControl(UIGameViewControl* control);
  void queueRemoveGameViewControl(UIGameViewControl* control);
  // Carries the queue out; update calls it first.
  void executeGameViewControlQueue();

  UIDesktop* getDesktop() const { return mpDesktop; }
  UIBase* getFocus() const { return mpFocus; }
  UIBase* getCapture() const { return mpCapture; }
  void setFocus(UIBase* element) { mpFocus = element; }
  void setCapture(UIBase* element) { mpCapture = element; }
  // The contexts of the draw in progress; empty between frames.
  const Vector<DrawContext>& getDrawContexts() const { return mDrawContexts; }

  // Builds a painter on the context at the level and sends the root its paint message.
  void drawJob(UIBase* root, unsigned int level, DrawContext* context);

  // The theme, read directly by the widgets; 16 of the 19 are saved.
  sColor FontColor;
  sColor ClientFontColor;
  sColor ClientSelectFontColor;
  sColor DisableFontColor;
  sColor WindowColor;
  sColor HighLightColor;
  sColor DarkLightColor;
  sColor ClientRegionColor;
  sColor ClientRegionSelectColor;
  sColor ActiveTitleBarColor;
  sColor DeactiveTitleBarColor;
  sColor ActiveTitleFontColor;
  sColor DeactiveTitleFontColor;
  sColor ScrollBarBaseColor;
  sColor MenuColor;
  sColor MenuSelectColor;
  sColor MenuFontColor;
  sColor MenuDisableFontColor;
  sColor MenuSelectFontColor;

  static sColor mDefaultFontColor;
  static sColor mDefaultClientFontColor;
  static sColor mDefaultClientSelectFontColor;
  static sColor mDefaultDisableFontColor;
  static sColor mDefaultWindowColor;
  static sColor mDefaultHighLightColor;
  static sColor mDefaultDarkLightColor;
  static sColor mDefaultClientRegionColor;
  static sColor mDefaultClientRegionSelectColor;
  static sColor mDefaultActiveTitleBarColor;
  static sColor mDefaultDeactiveTitleBarColor;
  static sColor mDefaultActiveTitleFontColor;
  static sColor mDefaultDeactiveTitleFontColor;
  static sColor mDefaultScrollBarBaseColor;
  static sColor mDefaultMenuColor;
  static sColor mDefaultMenuSelectColor;
  static sColor mDefaultMenuFontColor;
  static sColor mDefaultMenuDisableFontColor;
  static sColor mDefaultMenuSelectFontColor;

 private:
  UISystem(const UISystem&) = delete;
  UISystem& operator=(const UISystem&) = delete;

  void updateInput();
  void updateJob(void* window);
  void executeAdd();
  void executeRemove();
  void removeAllWindow();
  // A window about to be deleted stops being anyone's owner.
  void forgetOwner(UIWindow* window);
  // Moves the window inside the view, as far as it fits, when its grip lies wholly outside.
  static void keepReachable(UIWindow* window, sRect const& view);
  void setCursorKind(unsigned int cursor);
  // The first control that takes part in a game view holding the window point and is hit
  // there, with its view; a later view that also finds one wins. Null when none.
  UIBase* intersectGameViewControl(sPoint const& point, unsigned int& view);

  List<UIWindow> mWindowList;  // front first, not owning
  List<UIWindow> mAddQueue;
  List<UIWindow> mRemoveQueue;
  sPoint mLastMousePoint;
  UIWindow* mpActiveWindow;
  UIBase* mpFocus;
  UIBase* mpCapture;
  UIMenu* mpPopupMenu;     // not owned: menus belong to their elements, windows or bar items
  UIMainMenu* mpMainMenu;  // the active window's, not owned
  UIDesktop* mpDesktop;    // owned
  u32 mCaptureView;
  Vector<DrawContext> mDrawContexts;
  List<UIWindow> mModalList;
  List<UIGameViewControl> mGameViewControls;  // owned, registration order
  // Queued from the job threads, under the system's lock; owned.
  List<UIGameViewControl> mGameViewControlAddQueue;
  List<UIGameViewControl> mGameViewControlRemoveQueue;
  u8 mKeyCodeTable[kKeyCodeTableSize];
  u32 mKeyDown;
  u32 mKeyUp;
  u32 mCombinationKey;
  u32 mLastPressButton;
  u64 mLastPressTime;
  UIBase* mpLastPressTarget;
  u32 mCursor;

  static UISystem* mpInstance;
};
