/*
 * Runs the user interface for a frame: it holds the desktop, windows, menus and game-view handles,
 * routes mouse and key input to them and draws them. preprocess lists the queued windows, update
 * routes the input and then updates the elements, the windows as jobs, and postprocess deletes the
 * windows queued for removal. Focus, capture, active window, bar and popup chain are plain
 * pointers shared by these steps, so notifyInvalidate has to clear them when an element goes. The
 * window list runs from front to back: its first window is hit first and drawn over the others.
 */
#include "ui/uisystem.h"

#include "engine/application.h"
#include "engine/drawcontext.h"
#include "engine/jobsystem.h"
#include "engine/keyboardsystem.h"
#include "engine/mousesystem.h"
#include "engine/rendersystem.h"
#include "engine/upcalls.h"
#include "engine/viewsystem.h"
#include "foundation/debug.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "object/upcalls.h"
#include "platform/cursor.h"
#include "ui/uidesktop.h"
#include "ui/uimenu.h"
#include "ui/uipainter.h"
#include "ui/uiwindow.h"
#include "ui/upcalls.h"

UISystem* UISystem::mpInstance = nullptr;

namespace {

// The game views reach the handle controls through the views' drawer slot.
void drawGameViewControls(void* ui, DrawContext* context) {
  static_cast<UISystem*>(ui)->draw(context);
}

// The size passed in is not needed, as resetLayout asks the application for the current one.
void followWindowSize(void* ui, sSize const&) { static_cast<UISystem*>(ui)->resetLayout(); }

// A remembered cursor kind outside 0 to 6, so the first frame sets the cursor.
const u32 kNoCursor = 0xFFFFFFFFu;
// Stands for no key at all; transferKeyCode turns it into 0, for which no message is sent.
const unsigned int kNoKey = 0xFFFFFFFFu;
// The capture's end in setActiveWindow releases every button.
const unsigned int kAllButtons = 255;
const unsigned int kSecondaryButton = 2;

// UIBase::eCursor to the platform's theme cursor.
const u32 kThemeCursors[] = {0, 0, 21, 17, 10, 9, 8};

bool isListed(const List<UIWindow>& list, UIWindow* window) {
  return list.find(window) != list.end();
}

}  // namespace

// The defaults are copied into each instance's own colours by the constructor, so changing an
// instance leaves them as they are.
sColor UISystem::mDefaultFontColor = sColor::White;
sColor UISystem::mDefaultClientFontColor = sColor::Black;
sColor UISystem::mDefaultClientSelectFontColor = sColor::White;
sColor UISystem::mDefaultDisableFontColor = sColor::DarkGray;
sColor UISystem::mDefaultWindowColor = sColor{0, 0, 255, 255};
sColor UISystem::mDefaultHighLightColor = sColor{192, 192, 255, 255};
sColor UISystem::mDefaultDarkLightColor = sColor{0, 0, 128, 255};
sColor UISystem::mDefaultClientRegionColor = sColor::White;
sColor UISystem::mDefaultClientRegionSelectColor = sColor{32, 32, 255, 255};
sColor UISystem::mDefaultActiveTitleBarColor = sColor{0, 0, 128, 255};
sColor UISystem::mDefaultDeactiveTitleBarColor = sColor{0, 0, 64, 255};
sColor UISystem::mDefaultActiveTitleFontColor = sColor{255, 255, 255, 255};
sColor UISystem::mDefaultDeactiveTitleFontColor = sColor{128, 128, 128, 255};
sColor UISystem::mDefaultScrollBarBaseColor = sColor{128, 128, 255, 255};
sColor UISystem::mDefaultMenuColor = sColor{224, 224, 224, 255};
sColor UISystem::mDefaultMenuSelectColor = sColor{32, 32, 255, 255};
sColor UISystem::mDefaultMenuFontColor = sColor::Black;
sColor UISystem::mDefaultMenuDisableFontColor = sColor::DarkGray;
sColor UISystem::mDefaultMenuSelectFontColor = sColor::White;

UISystem* UISystem::create() {
  // The constructor stores itself in mpInstance, so the result of new needs no assignment. A
  // second call returns the same object.
  if (!mpInstance) new UISystem();
  return mpInstance;
}

void UISystem::destroy() {
  UISystem* instance = mpInstance;
  // Cleared before the deletion, so code reached from the destructors finds no instance here.
  mpInstance = nullptr;
  delete instance;
}

UISystem::UISystem()
    : FontColor(mDefaultFontColor),
      ClientFontColor(mDefaultClientFontColor),
      ClientSelectFontColor(mDefaultClientSelectFontColor),
      DisableFontColor(mDefaultDisableFontColor),
      WindowColor(mDefaultWindowColor),
      HighLightColor(mDefaultHighLightColor),
      DarkLightColor(mDefaultDarkLightColor),
      ClientRegionColor(mDefaultClientRegionColor),
      ClientRegionSelectColor(mDefaultClientRegionSelectColor),
      ActiveTitleBarColor(mDefaultActiveTitleBarColor),
      DeactiveTitleBarColor(mDefaultDeactiveTitleBarColor),
      ActiveTitleFontColor(mDefaultActiveTitleFontColor),
      DeactiveTitleFontColor(mDefaultDeactiveTitleFontColor),
      ScrollBarBaseColor(mDefaultScrollBarBaseColor),
      MenuColor(mDefaultMenuColor),
      MenuSelectColor(mDefaultMenuSelectColor),
      MenuFontColor(mDefaultMenuFontColor),
      MenuDisableFontColor(mDefaultMenuDisableFontColor),
      MenuSelectFontColor(mDefaultMenuSelectFontColor),
      mWindowList(0),
      mAddQueue(0),
      mRemoveQueue(0),
      mLastMousePoint(0, 0),
      mpActiveWindow(nullptr),
      mpFocus(nullptr),
      mpCapture(nullptr),
      mpPopupMenu(nullptr),
      mpMainMenu(nullptr),
      mpDesktop(nullptr),
      mCaptureView(kUIView),
      mDrawContexts(0),
      mModalList(0),
      mGameViewControls(0),
      mGameViewControlAddQueue(0),
      mGameViewControlRemoveQueue(0),
      mKeyDown(0),
      mKeyUp(0),
      mCombinationKey(0),
      mLastPressButton(0),
      mLastPressTime(0),
      mpLastPressTarget(nullptr),
      mCursor(kNoCursor) {
  // Set first, so the instance can already be found while the desktop is constructed.
  mpInstance = this;
  mpDesktop = new UIDesktop();
  mpDesktop->setPosition(sPoint(0, 0));
  // Without an application (a reader of the settings alone) the desktop has no size yet.
  const Application* application = Application::getInstance();
  mpDesktop->setSize(application != nullptr ? application->getWindowSize() : sSize::Zero);
  mDrawContexts.reserve(kDrawContextReserve);
  setProcessEnable(true, true, true);
  makeKeyCodeTable();
  // The slot holds a plain pointer to this object; the destructor has to clear it before the
  // object is gone.
  ViewDrawers::set(ViewDrawers::eSlotGameViewControls, drawGameViewControls, this);
  // After the render and view systems, which joined when they were made.
  WindowSizeListeners::join(followWindowSize, this);
  DEV_TRACE("UISystem : start.\n");
}

UISystem::~UISystem() {
  // Both registrations end first, so no resize and no view drawing reaches a system that is half
  // taken down.
  WindowSizeListeners::leave(this);
  ViewDrawers::clear(ViewDrawers::eSlotGameViewControls, this);
  removeAllWindow();
  removeAllGameViewControl();
  delete mpDesktop;
  mpDesktop = nullptr;
  // destroy has cleared the pointer already; this covers an instance that is deleted directly.
  if (mpInstance == this) mpInstance = nullptr;
  DEV_TRACE("UISystem : end.\n");
}

void UISystem::setup() {
  // updateInput reads the state of these two systems, so the update is made to depend on them.
  addUpdateDependency(MouseSystem::getInstance());
  addUpdateDependency(KeyboardSystem::getInstance());
}

void UISystem::preprocess() {
  if (!mAddQueue.empty()) executeAdd();
  // The modal windows stand in front of all others, the last added frontmost.
  for (LinkIterator<UIWindow> it = mModalList.begin(); it != mModalList.end(); ++it) {
    // Moving each to the front in list order reverses them: modal windows A, then B, end up as B,
    // A and then the rest.
    mWindowList.remove(*it);
    mWindowList.addFirst(*it);
  }
  // Comes after the reordering, so a window just added or a modal one that moved to the front is
  // what becomes active.
  if (!mWindowList.empty() && *mWindowList.begin() != mpActiveWindow)
    setActiveWindow(*mWindowList.begin());
}

void UISystem::update() {
  // Queued handles join and leave before the input is routed, so the hit test works on the settled
  // list.
  executeGameViewControlQueue();
  // Handlers run here on the calling thread, before any window job of this frame starts. What they
  // change goes into the updates below.
  updateInput();
  const float delta = Application::getInstance()->getDeltaTime();
  const sRect window = getUIViewRect();
  mpDesktop->update(delta);
  // The regions follow the update, which may have moved or resized elements.
  mpDesktop->updateRegion(window, window);
  if (mpMainMenu) {
    mpMainMenu->update(delta);
    mpMainMenu->updateRegion(window, window);
  }
  if (!mWindowList.empty()) {
    JobSystem* jobs = JobSystem::getInstance();
    // One job per window: windows may be updated at the same time, so a window's update must not
    // count on another's having run.
    for (LinkIterator<UIWindow> it = mWindowList.begin(); it != mWindowList.end(); ++it)
      jobs->addJob(new JobSystem::Job<UISystem>(this, &UISystem::updateJob, *it));
    jobs->executeJob();
  }
  // On the main thread, after the window jobs: a window's handlers may have changed the chain.
  for (UIMenu* menu = mpPopupMenu; menu; menu = menu->getSubMenu()) menu->update(delta);
  // A second walk, so that the regions come from the positions left once the whole chain is
  // updated.
  for (UIMenu* menu = mpPopupMenu; menu; menu = menu->getSubMenu())
    menu->updateRegion(window, window);
}

// Runs as a job with the window as its data. The timer message comes first, so what its handler
// changes is part of this frame's update and region.
void UISystem::updateJob(void* data) {
  UIWindow* window = static_cast<UIWindow*>(data);
  const float delta = Application::getInstance()->getDeltaTime();
  const sRect rect = getUIViewRect();
  window->sendMessage(UITimerMessage(delta), nullptr);
  window->update(delta);
  window->updateRegion(rect, rect);
}

// Deletion waits until the updates are over, so a handler that closes its own window goes on
// running in a living object.
void UISystem::postprocess() {
  if (!mRemoveQueue.empty()) executeRemove();
}

namespace {

// Holds a pointer to member and not an address, so one table serves whichever instance is asked.
struct sPublishedColor {
  const char* name;
  sColor UISystem::*color;
};
// The settings file stores them in this order, and the inspector shows them in it.
const sPublishedColor kPublishedColors[] = {
    {"FontColor", &UISystem::FontColor},
    {"ClientFontColor", &UISystem::ClientFontColor},
    {"DisableFontColor", &UISystem::DisableFontColor},
    {"WindowColor", &UISystem::WindowColor},
    {"HighLightColor", &UISystem::HighLightColor},
    {"DarkLightColor", &UISystem::DarkLightColor},
    {"ClientRegionColor", &UISystem::ClientRegionColor},
    {"ActiveTitleBarColor", &UISystem::ActiveTitleBarColor},
    {"DeactiveTitleBarColor", &UISystem::DeactiveTitleBarColor},
    {"ActiveTitleFontColor", &UISystem::ActiveTitleFontColor},
    {"DeactiveTitleFontColor", &UISystem::DeactiveTitleFontColor},
    {"ScrollBarBaseColor", &UISystem::ScrollBarBaseColor},
    {"MenuSelectColor", &UISystem::MenuSelectColor},
    {"MenuFontColor", &UISystem::MenuFontColor},
    {"MenuDisableFontColor", &UISystem::MenuDisableFontColor},
    {"MenuSelectFontColor", &UISystem::MenuSelectFontColor},
};

}  // namespace

// Each property gets the address of the colour itself, so a value set through it lands in the
// colour that painting reads. The desktop's own properties follow the colours.
void UISystem::makePropertyList(PropertyList& list) {
  for (const sPublishedColor& published : kPublishedColors)
    list.add(new ReferenceProperty<sColor>(published.name, &(this->*published.color), 0));
  mpDesktop->makePropertyList(list);
}

// Walks the same table as makePropertyList, so an entry added there appears in both.
void UISystem::makeUIList(List<UIBase>& list) {
  const InspectorWidgets::sOptions editable = {false, 0, ~0u, 0, 0, 0};
  for (const sPublishedColor& published : kPublishedColors)
    InspectorWidgets::add(list, InspectorWidgets::eEditorColor,
                          new ReferenceProperty<sColor>(published.name, &(this->*published.color),
                                                        0),
                          editable);
  mpDesktop->makeUIList(list);
}

sRect UISystem::getUIViewRect() const { return sRect(Application::getInstance()->getWindowSize()); }

void UISystem::notifyInvalidate(UIBase* element) {
  // Menus call this before they delete their items, so every menu of the chain walked here is
  // still whole: a deleted member closes the chain before its sub menus go.
  if (mpPopupMenu) {
    // The open popup may be this element's own context menu; it closes together with its element.
    if (element->getMenu() == mpPopupMenu) mpPopupMenu = nullptr;
    // A match at any depth closes the chain from its root, not just the part below the match.
    for (UIMenu* menu = mpPopupMenu; menu; menu = menu->getSubMenu()) {
      if (menu == element) {
        mpPopupMenu = nullptr;
        break;
      }
    }
  }
  // The pointers are dropped without a message, since the element is going away and should not be
  // called again.
  if (mpMainMenu == element) mpMainMenu = nullptr;
  if (mpCapture == element) mpCapture = nullptr;
  if (mpFocus == element) mpFocus = nullptr;
  // A new element at the same address must not complete a double click.
  if (mpLastPressTarget == element) mpLastPressTarget = nullptr;
}

void UISystem::notifyMenuEnd() {
  mpPopupMenu = nullptr;
  if (mpMainMenu) mpMainMenu->initialize();
}

// A menu opened from the bar uses the same pointer as a context menu, so one chain is open at a
// time, and both kinds are updated, hit and drawn alike.
void UISystem::notifyMainMenuSelect(UIMenu* menu) { mpPopupMenu = menu; }

void UISystem::notifyMenuChange(UIMenu* menu) {
  if (mpPopupMenu == menu) mpPopupMenu = nullptr;
}

void UISystem::notifyMainMenuChange(UIMainMenu* oldMenu, UIMainMenu* newMenu) {
  // A bar that is not the one on show is ignored; setActiveWindow asks a window for its bar when
  // it activates it.
  if (oldMenu != mpMainMenu) return;
  mpMainMenu = newMenu;
  if (newMenu) newMenu->initialize();
  // The open popup may hang from the old bar, so it is closed with it.
  mpPopupMenu = nullptr;
}

UIMenu* UISystem::getDeepestMenu() const {
  // Stays null when no popup is open; a popup without a sub menu is itself the deepest.
  UIMenu* deepest = mpPopupMenu;
  while (deepest && deepest->getSubMenu()) deepest = deepest->getSubMenu();
  return deepest;
}

// ---------------------------------------------------------------------------------------------
// Windows

void UISystem::addWindow(UIWindow* window) {
  if (!window) return;
  // A tool window on a resource that a listed tool window already manages is not shown. Only
  // the window list counts: two tools queued in one frame are both added.
  if (const ResourceBase* resource = ToolWindows::getManagedResource(window)) {
    for (UIWindow* listed : mWindowList) {
      if (ToolWindows::getManagedResource(listed) == resource) {
        // The window belongs to the UI system from this call on. The refused one is deleted, and
        // the caller's pointer is no longer valid.
        delete window;
        return;
      }
    }
  }
  // Listed by the next preprocess, so a handler may add a window while the window list is being
  // walked.
  mAddQueue.addLast(window);
}

void UISystem::removeWindow(UIWindow* window) {
  // A second entry in the queue would make executeRemove delete the window twice.
  if (!window || isListed(mRemoveQueue, window)) return;
  // A window closed before it was added is never added.
  mAddQueue.remove(window);
  // Also done for a window just taken from the add queue, since executeRemove is what deletes it.
  // Such a window gets a destroy message without a create message before it.
  mRemoveQueue.addLast(window);
}

void UISystem::setActiveWindow(UIWindow* window) {
  if (mpCapture) {
    UIBase* capture = mpCapture;
    // Cleared before the message is sent, so a handler that comes back to setActiveWindow does not
    // end the same capture twice.
    mpCapture = nullptr;
    const sPoint point = MouseSystem::getInstance()
                             ? sPoint(MouseSystem::getInstance()->getPosition())
                             : mLastMousePoint;
    capture->sendMessage(UIMouseUpMessage(point - capture->getAbsPosition(), kAllButtons), nullptr);
    // Whatever the handler did, no capture outlives the change of window.
    mpCapture = nullptr;
  }
  // The focused element hears of its loss while its window is still the active one, before the
  // window itself is deactivated.
  defocus();
  if (mpActiveWindow) mpActiveWindow->sendMessage(UIDeactiveMessage(), nullptr);
  mpActiveWindow = window;
  if (!window) {
    mpMainMenu = nullptr;
    return;
  }
  window->sendMessage(UIActiveMessage(), nullptr);
  // Asked for after the active message, so a bar that the handler sets is picked up.
  mpMainMenu = window->getMainMenu();
  if (mpMainMenu) {
    mpMainMenu->setPosition(sPoint(0, 0));
    // Sized at each activation, as the application window may have changed since the bar was last
    // shown.
    mpMainMenu->setSize(sSize(Application::getInstance()->getWindowSize().width,
                              static_cast<unsigned int>(UIMainMenu::kBarHeight)));
    mpMainMenu->initialize();
  }
  // A window still in the add queue is fronted when it is added; listing it here as well
  // would add it twice.
  if (isListed(mWindowList, window)) {
    mWindowList.remove(window);
    mWindowList.addFirst(window);
  }
}

void UISystem::resetLayout() {
  // Ends capture and focus and takes the bar away. The next preprocess activates the front window
  // again, which gives its bar the new width.
  setActiveWindow(nullptr);
  mpFocus = nullptr;
  mpCapture = nullptr;
  // A shrunk window would leave windows where no press can reach them; queued ones too.
  const sRect view = getUIViewRect();
  for (UIWindow* window : mWindowList) keepReachable(window, view);
  for (UIWindow* window : mAddQueue) keepReachable(window, view);
}

void UISystem::keepReachable(UIWindow* window, sRect const& view) {
  const sPoint position = window->getPosition();
  const sSize size = window->getSize();
  // The grip is the part that has to stay in reach: the title bar, or the whole window if it has
  // none. It is moved to view coordinates below.
  sRect grip = (window->getWindowAttribute() & UIWindow::eWindowAttributeTitleBar)
                   ? window->getTitleRegion()
                   : sRect(size);
  grip.translateRel(position);
  // A grip that is partly in view is enough; the window then stays exactly where it is.
  if ((grip & view) != sRect::Zero) return;
  // Its right and bottom edges pulled in to the view's, then its left and top ones out to the
  // view's left and the bar's bottom, so a window larger than the view shows its title bar.
  s64 x = position.x;
  s64 y = position.y;
  // Widened so that the sums and differences below cannot overflow for positions and sizes near
  // the 32-bit limits.
  const s64 width = size.width;
  const s64 height = size.height;
  // In a view 800 wide, a window 300 wide at x 900 ends at 1200 and is pulled back to 500. The
  // left and top tests come last and so win over the right and bottom ones.
  if (x + width > view.right) x = view.right - width;
  if (y + height > view.bottom) y = view.bottom - height;
  if (x < view.left) x = view.left;
  if (y < view.top + UIWindow::kTopLimit) y = view.top + UIWindow::kTopLimit;
  window->setPosition(sPoint(static_cast<int>(x), static_cast<int>(y)));
}

void UISystem::executeAdd() {
  mWindowList.reserve(mWindowList.size() + mAddQueue.size());
  for (LinkIterator<UIWindow> it = mAddQueue.begin(); it != mAddQueue.end(); ++it) {
    UIWindow* window = *it;
    // Put in front, so of several queued windows the last one ends up foremost. It is listed
    // before its create message, whose handler therefore finds it in the list.
    mWindowList.addFirst(window);
    window->sendMessage(UICreateMessage(), nullptr);
    if (window->isModalWindow()) mModalList.addLast(window);
  }
  mAddQueue.clear();
}

// An owned window may be shown, waiting to be added or itself queued for removal, so the three
// lists are searched. A stale owner would be activated by executeRemove when the owned window
// closes.
void UISystem::forgetOwner(UIWindow* window) {
  const List<UIWindow>* lists[] = {&mWindowList, &mAddQueue, &mRemoveQueue};
  for (const List<UIWindow>* list : lists)
    for (LinkIterator<UIWindow> it = list->begin(); it != list->end(); ++it)
      if ((*it)->getOwnerWindow() == window) (*it)->clearOwnerWindow();
}

void UISystem::executeRemove() {
  // Windows queued while removing (a destroy handler closing its dialog) are taken too.
  while (!mRemoveQueue.empty()) {
    UIWindow* window = *mRemoveQueue.begin();
    // Sent while the window is still listed and may still be active, so its handler works with an
    // intact state.
    window->sendMessage(UIDestroyMessage(), nullptr);
    mWindowList.remove(window);
    if (mpFocus && window->find(mpFocus)) defocus();
    // Dropped without a message and before setActiveWindow, which would otherwise send a mouse up
    // into the closing window.
    if (mpCapture && window->find(mpCapture)) mpCapture = nullptr;
    // Activation goes back to the owner, as from a dialog to the window it belongs to. Without an
    // owner nothing is active until the next preprocess takes the front window.
    if (window == mpActiveWindow) setActiveWindow(window->getOwnerWindow());
    if (window->isModalWindow()) mModalList.remove(window);
    // The entry stays queued until here, so a removeWindow call from one of the window's own
    // handlers finds it and does not queue it again.
    mRemoveQueue.remove(mRemoveQueue.begin());
    forgetOwner(window);
    delete window;
  }
  mWindowList.reserve(mWindowList.size());
  mModalList.reserve(mModalList.size());
}

void UISystem::removeAllWindow() {
  // Windows never added are deleted with the rest.
  while (!mAddQueue.empty()) {
    UIWindow* window = *mAddQueue.begin();
    mAddQueue.remove(mAddQueue.begin());
    forgetOwner(window);
    delete window;
  }
  // Listed windows go through the removal queue and so get their destroy message, unlike the ones
  // deleted above. Those already waiting there keep their single entry.
  for (LinkIterator<UIWindow> it = mWindowList.begin(); it != mWindowList.end(); ++it)
    if (!isListed(mRemoveQueue, *it)) mRemoveQueue.addLast(*it);
  executeRemove();
}

// ---------------------------------------------------------------------------------------------
// Game-view controls

void UISystem::addGameViewControl(UIGameViewControl* control) {
  if (!control) return;
  // The lock guards the two queues. The list itself is changed directly, so this call belongs
  // where nobody is walking it.
  mGameViewControls.addLast(control);
}

void UISystem::removeGameViewControl(UIGameViewControl* control) {
  if (!control) return;
  lock();
  // Taken out of both queues first, or executeGameViewControlQueue would later handle a control
  // that is already deleted.
  mGameViewControlAddQueue.remove(control);
  mGameViewControlRemoveQueue.remove(control);
  unlock();
  mGameViewControls.remove(control);
  delete GameViewControls::getElement(control);
}

void UISystem::removeAllGameViewControl() {
  lock();
  // A control queued for removal is still listed or queued for addition.
  mGameViewControlRemoveQueue.clear();
  // Controls still waiting to be added are moved to the list, so the loop after the lock deletes
  // them too.
  while (!mGameViewControlAddQueue.empty()) {
    mGameViewControls.addLast(*mGameViewControlAddQueue.begin());
    mGameViewControlAddQueue.remove(mGameViewControlAddQueue.begin());
  }
  unlock();
  while (!mGameViewControls.empty()) {
    UIGameViewControl* control = *mGameViewControls.begin();
    // Unlisted before the deletion, so code reached from the destructor does not find it in the
    // list.
    mGameViewControls.remove(mGameViewControls.begin());
    delete GameViewControls::getElement(control);
  }
}

void UISystem::queueAddGameViewControl(UIGameViewControl* control) {
  if (!control) return;
  lock();
  // Joins the list in the next update, at its end, where the hit test reaches it after the
  // controls already there.
  mGameViewControlAddQueue.addLast(control);
  unlock();
}

void UISystem::queueRemoveGameViewControl(UIGameViewControl* control) {
  if (!control) return;
  lock();
  // One entry per control, as each entry leads to a deletion.
  if (mGameViewControlRemoveQueue.find(control) == mGameViewControlRemoveQueue.end())
    mGameViewControlRemoveQueue.addLast(control);
  unlock();
}

void UISystem::executeGameViewControlQueue() {
  lock();
  // Additions come before removals, so a control queued for both in one frame is listed first and
  // then removed and deleted.
  while (!mGameViewControlAddQueue.empty()) {
    mGameViewControls.addLast(*mGameViewControlAddQueue.begin());
    mGameViewControlAddQueue.remove(mGameViewControlAddQueue.begin());
  }
  List<UIGameViewControl> removed(0);
  while (!mGameViewControlRemoveQueue.empty()) {
    removed.addLast(*mGameViewControlRemoveQueue.begin());
    mGameViewControlRemoveQueue.remove(mGameViewControlRemoveQueue.begin());
  }
  unlock();
  // Deleted outside the lock: an element's destructor reaches back into the UI system.
  while (!removed.empty()) {
    UIGameViewControl* control = *removed.begin();
    removed.remove(removed.begin());
    mGameViewControls.remove(control);
    delete GameViewControls::getElement(control);
  }
}

UIBase* UISystem::intersectGameViewControl(sPoint const& point, unsigned int& view) {
  ViewSystem* views = ViewSystem::getInstance();
  if (!views || mGameViewControls.empty()) return nullptr;
  const sRect clip = sRect::Max;
  UIBase* hit = nullptr;
  // Only the game views: the UI's own view 5 covers the whole window, where a press on the
  // bare desktop would grab a handle drawn in some game view. A control takes part only in
  // the views of its mask.
  for (unsigned int v = ViewSystem::kFirstGameView;
       v < ViewSystem::kFirstGameView + ViewSystem::kGameViewNum; ++v) {
    if (!views->getEnable(v) || !views->getViewport(v).intersect(point)) continue;
    // Handles are tested in their view's own coordinates, so the window point is converted anew
    // for each view under the pointer.
    const sPoint local = transformView(point, v);
    for (LinkIterator<UIGameViewControl> it = mGameViewControls.begin();
         it != mGameViewControls.end(); ++it) {
      if (!(GameViewControls::getView(*it) & (1u << v))) continue;
      UIBase* element = GameViewControls::getElement(*it);
      if (element && element->intersect(local, clip)) {
        // The break leaves just the inner loop: the first control listed wins within a view, but
        // where viewports overlap, a hit in a later view replaces this one.
        hit = element;
        view = v;
        break;
      }
    }
  }
  return hit;
}

// ---------------------------------------------------------------------------------------------
// Keys

void UISystem::makeKeyCodeTable() {
  for (unsigned int i = 0; i < kKeyCodeTableSize; ++i) mKeyCodeTable[i] = 0;
  // The table is indexed by USB HID keyboard usage, where 0x04 to 0x1D are the letters: 0x06 gives
  // 'C'.
  for (unsigned int i = 0; i < 26; ++i) mKeyCodeTable[0x04 + i] = static_cast<u8>('A' + i);
  for (unsigned int i = 0; i < 9; ++i) {
    // The digit row starts at 0x1E and the keypad at 0x59, both with 1 first. Zero comes after 9
    // in both and is set apart below.
    mKeyCodeTable[0x1E + i] = static_cast<u8>('1' + i);
    mKeyCodeTable[0x59 + i] = static_cast<u8>('1' + i);
  }
  mKeyCodeTable[0x27] = '0';
  mKeyCodeTable[0x62] = '0';
  // F1 to F12 become 128 to 139, and F13 to F15, which have usages of their own from 0x68, go on
  // with 140 to 142. getKeyDown depends on this unbroken run.
  for (unsigned int i = 0; i < 12; ++i) mKeyCodeTable[0x3A + i] = static_cast<u8>(128 + i);
  for (unsigned int i = 0; i < 3; ++i) mKeyCodeTable[0x68 + i] = static_cast<u8>(140 + i);
  struct sEntry {
    u8 usage;
    u8 code;
  };
  // Keys outside the runs above. Arrows, paging keys, Home, End and Insert get 160 to 168, beyond
  // the function keys. Main and keypad keys may share a code: 0x28 and 0x58, the two Enter keys,
  // both give 13.
  static const sEntry kEntries[] = {
      {0x28, 13},  {0x29, 27},   {0x2A, 8},   {0x2B, 9},   {0x2C, 32},  {0x2D, '-'}, {0x31, '\\'},
      {0x33, ';'}, {0x35, ':'},  {0x36, ','}, {0x37, '.'}, {0x38, '/'}, {0x49, 168}, {0x4A, 166},
      {0x4B, 164}, {0x4C, 127},  {0x4D, 167}, {0x4E, 165}, {0x4F, 162}, {0x50, 160}, {0x51, 163},
      {0x52, 161}, {0x54, '/'},  {0x55, '*'}, {0x56, '-'}, {0x57, '+'}, {0x58, 13},  {0x63, ','},
      {0x64, ']'}, {0x87, '\\'}, {0x89, ']'},
  };
  for (const sEntry& entry : kEntries) mKeyCodeTable[entry.usage] = entry.code;
}

unsigned int UISystem::transferKeyCode(unsigned int usage) const {
  // Tested ahead of the range check, which this value would fail.
  if (usage == kNoKey) return 0;
  DEV_CHECK(usage < kKeyCodeTableSize, "Invalid key code.");
  // The modifiers only form the combination key.
  if (usage >= 0xE0 && usage <= 0xE7) return 0;
  // A key without an entry gives 0 and is then treated like no key.
  return mKeyCodeTable[usage];
}

void UISystem::updateKeyInput() {
  KeyboardSystem* keyboard = KeyboardSystem::getInstance();
  if (!keyboard) {
    // Reset, or the last key would be sent again in each frame without a keyboard.
    mKeyDown = mKeyUp = mCombinationKey = 0;
    return;
  }
  // One key down and one key up are taken per frame; the combination key below is built from the
  // keys held at the moment.
  mKeyDown = transferKeyCode(static_cast<unsigned int>(keyboard->getKeyTrgOn()));
  mKeyUp = transferKeyCode(static_cast<unsigned int>(keyboard->getKeyTrgOff()));
  mCombinationKey = 0;
  // Left and right Shift count alike, as do the two Alt keys after them.
  if (keyboard->checkKeyOn(0xE1) || keyboard->checkKeyOn(0xE5))
    mCombinationKey |= eCombinationShift;
  if (keyboard->checkKeyOn(0xE2) || keyboard->checkKeyOn(0xE6))
    mCombinationKey |= eCombinationOption;
  // Control on either side and the two GUI keys, 0xE3 and 0xE7, form one combination, so a
  // shortcut answers to both kinds.
  if (keyboard->checkKeyOn(0xE0) || keyboard->checkKeyOn(0xE4) || keyboard->checkKeyOn(0xE3) ||
      keyboard->checkKeyOn(0xE7))
    mCombinationKey |= eCombinationControl;
}

AutoString UISystem::getKeyDown() const {
  const unsigned int code = mKeyDown;
  // Codes 32 to 92, from space to backslash, are ASCII and name themselves.
  if (code >= 32 && code <= 92) return AutoString(static_cast<char>(code));
  if (code >= 128 && code <= 136) {
    // 128 is F1 and 136 is F9, the last with one digit: 130 gives '1' + 2, so F3.
    const char name[] = {'F', static_cast<char>('1' + (code - 128)), 0};
    return AutoString(name);
  }
  if (code >= 137 && code <= 142) {
    // 137 is F10 and 142 is F15: 139 gives '0' + 2 after the 1, so F12.
    const char name[] = {'F', '1', static_cast<char>('0' + (code - 137)), 0};
    return AutoString(name);
  }
  switch (code) {
    case 8:
      return AutoString("BackSpace");
    case 9:
      return AutoString("Tab");
    case 13:
      return AutoString("Return");
    case 27:
      return AutoString("ESC");
    case 127:
      return AutoString("Delete");
    case 160:
      return AutoString("Left Arrow");
    case 161:
      return AutoString("Up Arrow");
    case 162:
      return AutoString("Right Arrow");
    case 163:
      return AutoString("Down Arrow");
    case 164:
      return AutoString("Page Up");
    case 165:
      return AutoString("Page Down");
    case 166:
      return AutoString("Home");
    case 167:
      return AutoString("End");
    case 168:
      return AutoString("Insert");
    default:
      return AutoString();
  }
}

// ---------------------------------------------------------------------------------------------
// Input routing

sPoint UISystem::transformView(sPoint const& point, unsigned int view) const {
  ViewSystem* views = ViewSystem::getInstance();
  // View 5 works in window pixels already, so its points pass unchanged.
  if (view == kUIView || !views) return point;
  const sRect viewport = views->getViewport(view);
  const sRect projection = views->getProjection(view);
  // An empty viewport holds no point to scale; its projection's left-top stands for all.
  if (viewport.getWidth() == 0 || viewport.getHeight() == 0)
    return sPoint(projection.left, projection.top);
  // The point's share of the viewport is carried over to the projection. With a viewport from 100
  // to 500 and a projection from 0 to 1600, a point at 200 gives 0.25 and so 400.
  const float tx =
      static_cast<float>(point.x - viewport.left) / static_cast<float>(viewport.getWidth());
  const float ty =
      static_cast<float>(point.y - viewport.top) / static_cast<float>(viewport.getHeight());
  const float x = static_cast<float>(projection.left) +
                  static_cast<float>(projection.right - projection.left) * tx;
  const float y = static_cast<float>(projection.top) +
                  static_cast<float>(projection.bottom - projection.top) * ty;
  return sPoint(static_cast<int>(x), static_cast<int>(y));
}

// The element must not be null; defocus is the call that leaves nobody focused. The old element
// gets its message before the new one.
void UISystem::focus(UIBase* element) {
  defocus();
  mpFocus = element;
  element->sendMessage(UIFocusMessage(), nullptr);
}

void UISystem::defocus() {
  if (!mpFocus) return;
  UIBase* old = mpFocus;
  // Cleared before the message, so a handler that calls defocus again does not cause a second one.
  mpFocus = nullptr;
  old->sendMessage(UIDefocusMessage(), nullptr);
}

void UISystem::handleKeyEvent(UIWindow* window, UIBase* target, sPoint const&) {
  // The target goes first, the window stands in for it, and with neither the keys are dropped.
  UIBase* receiver = target ? target : window;
  if (!receiver) return;
  if (mKeyDown) receiver->sendMessage(UIKeyDownMessage(mKeyDown, mCombinationKey), nullptr);
  if (mKeyUp) receiver->sendMessage(UIKeyUpMessage(mKeyUp, mCombinationKey), nullptr);
}

void UISystem::handleMouseEvent(UIWindow* window, UIBase* target, sPoint const& point) {
  const sPoint local = point - target->getAbsPosition();
  // updateInput has already converted the point to the view that was hit, so both points are
  // compared in the coordinates used for routing.
  if (point != mLastMousePoint) {
    mLastMousePoint = point;
    target->sendMessage(UIMouseMoveMessage(local), nullptr);
  }
  // A modal window blocks everything but the move, also outside any window.
  if (mpActiveWindow && mpActiveWindow->isModalWindow() && mpActiveWindow != window) return;

  MouseSystem* mouse = MouseSystem::getInstance();
  const u32 pressed = mouse ? mouse->getButtonTrgOn() : 0;
  if (pressed) {
    // A disabled target leaves the focus where it is, yet still gets the press message below.
    if (target != mpFocus && target->isEnabled()) {
      if (mpFocus) mpFocus->sendMessage(UIDefocusMessage(), nullptr);
      mpFocus = target;
      target->sendMessage(UIFocusMessage(), nullptr);
    }
    const u64 now = Application::getInstance()->getAbsoluteTime();
    // 32-bit differences, as the clock's wrap would give them.
    const u32 elapsed = static_cast<u32>(now) - static_cast<u32>(mLastPressTime);
    // mLastPressButton still holds the previous press here, as it is updated at the end of the
    // block. A double click needs a button in common, the same target and a short enough gap.
    if ((mLastPressButton & pressed) && mpLastPressTarget == target && elapsed < kDoubleClickTime) {
      // Forgotten at once, so a third quick press counts as a first one again and not as another
      // double click.
      mpLastPressTarget = nullptr;
      target->sendMessage(UIMouseDoubleClickMessage(local, pressed), nullptr);
    } else {
      mpLastPressTarget = target;
      mLastPressTime = now;
      target->sendMessage(UIMouseDownMessage(local, pressed), nullptr);
    }
    // A press on a popup menu or a game-view handle comes without a window and passes both
    // branches, so it leaves the popup chain open.
    if (window && target != mpMainMenu) {
      if (window != mpActiveWindow) setActiveWindow(window);
      mpPopupMenu = nullptr;
      if (mpMainMenu) mpMainMenu->initialize();
    } else if (target == mpDesktop) {
      // A press on the bare desktop ends the focus and the active window and takes the bar and the
      // popups away.
      defocus();
      if (mpActiveWindow) mpActiveWindow->sendMessage(UIDeactiveMessage(), nullptr);
      mpActiveWindow = nullptr;
      mpPopupMenu = nullptr;
      mpMainMenu = nullptr;
    }
    // The secondary button alone opens the target's context menu at the pointer, flipped to
    // stay inside the view.
    if (pressed == kSecondaryButton && target->getMenu()) {
      UIMenu* menu = target->getMenu();
      const sRect view = getUIViewRect();
      sPoint place = point;
      // In a view 800 wide, a menu 120 wide opened at x 750 would end at 870, so it is placed at
      // 630, with its right edge at the pointer.
      if (place.x + static_cast<int>(menu->getSize().width) > view.right)
        place.x -= static_cast<int>(menu->getSize().width);
      if (place.y + static_cast<int>(menu->getSize().height) > view.bottom)
        place.y -= static_cast<int>(menu->getSize().height);
      // Opened after the branches above, which close the popup chain and would take this menu away
      // again.
      mpPopupMenu = menu;
      menu->initialize();
      menu->setPosition(place);
    }
    // The pressed element gets the following moves and the release even when the pointer leaves
    // it. Set this late because setActiveWindow above ends a capture.
    mpCapture = target;
    mLastPressButton = pressed;
  }
  const sPoint wheel = mouse ? mouse->getWheelAmount() : sPoint(0, 0);
  // The wheel goes to the element under the pointer, whether it has the focus or not.
  if (wheel.x != 0 || wheel.y != 0) target->sendMessage(UIMouseWheelMessage(wheel), nullptr);
}

void UISystem::setCursorKind(unsigned int cursor) {
  if (cursor == mCursor) return;
  mCursor = cursor;
  // A kind beyond the table is remembered, but the platform keeps the cursor it shows.
  if (cursor < sizeof(kThemeCursors) / sizeof(kThemeCursors[0]))
    platform::SetThemeCursor(kThemeCursors[cursor]);
}

void UISystem::updateInput() {
  MouseSystem* mouse = MouseSystem::getInstance();
  sPoint point = mouse ? sPoint(mouse->getPosition()) : mLastMousePoint;
  updateKeyInput();

  // While an element holds the capture there is no hit test: moves, the release and keys go to it,
  // and wheel and cursor are left alone.
  if (mpCapture) {
    // Uses the view in which the press landed, so a handle dragged out of its viewport still gets
    // points in that view's coordinates.
    point = transformView(point, mCaptureView);
    UIBase* capture = mpCapture;
    const sPoint local = point - capture->getAbsPosition();
    if (point != mLastMousePoint) {
      mLastMousePoint = point;
      capture->sendMessage(UIMouseMoveMessage(local), nullptr);
    }
    const u32 released = mouse ? mouse->getButtonTrgOff() : 0;
    // The capture is tested again, as the handler of the move may have ended it.
    if (released && mpCapture) {
      mpCapture->sendMessage(UIMouseUpMessage(local, released), nullptr);
      // The release of one button is enough to end the capture, even if another is still held.
      mpCapture = nullptr;
    }
    // To nobody on the frame the capture ended; no shortcuts while capturing.
    handleKeyEvent(nullptr, mpCapture, point);
    return;
  }

  UIBase* hit = nullptr;
  unsigned int hitView = kUIView;
  UIWindow* hitWindow = nullptr;
  const sRect clip = sRect::Max;

  // Candidates are tried in a fixed order: open popups override the bar, then come the windows
  // from the front, the game-view handles and, for what is left, the desktop.
  if (mpMainMenu && mpMainMenu->intersect(point, clip)) hit = mpMainMenu;
  UIShortcutBase* found = nullptr;
  void* shortcutTarget = nullptr;
  if (mpPopupMenu) {
    UIMenu* deepest = nullptr;
    for (UIMenu* menu = mpPopupMenu; menu; menu = menu->getSubMenu()) {
      // The walk goes on after a hit, so where menus overlap the deepest one wins; it is also
      // drawn above the others.
      if (menu->intersect(point, clip)) hit = menu;
      deepest = menu;
    }
    // An open popup takes the keys away from the focused element.
    handleKeyEvent(mpActiveWindow, deepest, point);
    // The key's handler may have closed the chain and deleted the menus; the deepest menu is
    // asked for a shortcut only while it is still open.
    if (mKeyDown && mpPopupMenu && getDeepestMenu() == deepest) {
      found = deepest->findShortcut(mKeyDown, mCombinationKey);
      shortcutTarget = deepest;
    }
  } else {
    handleKeyEvent(mpActiveWindow, mpFocus, point);
    // The focus is read again, since the key's handler may have moved or cleared it.
    if (mKeyDown && mpFocus) {
      found = mpFocus->findShortcut(mKeyDown, mCombinationKey);
      shortcutTarget = mpFocus;
    }
  }
  // The search widens from the menu or focused element to the active window and then to the
  // desktop, and the first shortcut found is used.
  if (!found && mKeyDown) {
    if (mpActiveWindow) {
      found = mpActiveWindow->findShortcut(mKeyDown, mCombinationKey);
      shortcutTarget = mpActiveWindow;
    }
    if (!found) {
      found = mpDesktop->findShortcut(mKeyDown, mCombinationKey);
      shortcutTarget = mpDesktop;
    }
  }
  // The target passed along is the element whose search found the shortcut.
  if (found) found->shortcut(shortcutTarget);

  // The window is kept along with the element. It stays null for menus, handles and the desktop,
  // which is how handleMouseEvent tells them from window contents.
  for (LinkIterator<UIWindow> it = mWindowList.begin(); !hit && it != mWindowList.end(); ++it) {
    if (UIBase* element = (*it)->intersect(point, clip)) {
      hit = element;
      hitWindow = *it;
    }
  }
  if (!hit) hit = intersectGameViewControl(point, hitView);
  if (!hit) hit = mpDesktop;

  // hitView is still 5 unless a handle was hit, so for the other elements the point does not
  // change.
  point = transformView(point, hitView);
  handleMouseEvent(hitWindow, hit, point);
  // A press just handled may have set the capture; its later points have to go through the same
  // view.
  mCaptureView = hitView;
  setCursorKind(static_cast<unsigned int>(hit->getCursor()));
}

// ---------------------------------------------------------------------------------------------
// Drawing

void UISystem::draw() {
  // One root and its level; the thread's unique data is the context to draw into.
  class DrawJob : public JobSystem::JobBase {
   public:
    DrawJob(UISystem* ui, UIBase* root, unsigned int level)
        : mpUI(ui), mpRoot(root), mLevel(level) {}
    void execute(void* threadData) override {
      mpUI->drawJob(mpRoot, mLevel, static_cast<DrawContext*>(threadData));
    }

   private:
    UISystem* mpUI;
    UIBase* mpRoot;
    unsigned int mLevel;
  };
  static_assert(sizeof(DrawJob) <= JobSystem::kJobSize,
                "A draw job fits its share of the job memory");

  JobSystem* jobs = JobSystem::getInstance();
  RenderSystem* render = RenderSystem::getInstance();
  mDrawContexts.clear();
  for (unsigned int i = 0; i < jobs->getJobThreadNum(); ++i) {
    // Each job thread records into a context of its own, so draw jobs running at the same time do
    // not share one.
    DrawContext* context = render->popContext();
    mDrawContexts.addLast(context);
    jobs->setThreadUniqueData(i, context);
  }
  // Levels from back to front: the desktop, the bar, the windows 8 apart, then the popup
  // menus one above the other.
  jobs->addJob(new DrawJob(this, mpDesktop, kDesktopDrawLevel));
  // With the desktop at level 0, a bar and two windows, the bar is at 1, the back window at 2, the
  // front one at 10 and the first popup at 18.
  unsigned int level = kDesktopDrawLevel + 1;
  if (mpMainMenu) jobs->addJob(new DrawJob(this, mpMainMenu, level++));
  // Walked in reverse, as the list begins with the frontmost window and that one needs the highest
  // level.
  for (ReverseLinkIterator<UIWindow> it = mWindowList.rbegin(); it != mWindowList.rend(); ++it) {
    (*it)->setPriority(level);
    jobs->addJob(new DrawJob(this, *it, level));
    level += kWindowDrawLevelStep;
  }
  for (UIMenu* menu = mpPopupMenu; menu; menu = menu->getSubMenu())
    jobs->addJob(new DrawJob(this, menu, level++));
  jobs->executeJob();
  // Handed back once the jobs are through, since they record into these contexts.
  for (unsigned int i = 0; i < mDrawContexts.size(); ++i) render->pushContext(mDrawContexts[i]);
  mDrawContexts.clear();
}

void UISystem::draw(DrawContext* context) {
  if (mGameViewControls.empty()) return;
  UIPainter painter(context);
  // The bit of the view being drawn, 8 for view 3, is tested against each control's mask, as in
  // the hit test.
  const unsigned int bit = 1u << context->getView();
  // The first registered is drawn last, over the others, as the hit test finds it first.
  for (ReverseLinkIterator<UIGameViewControl> it = mGameViewControls.rbegin();
       it != mGameViewControls.rend(); ++it) {
    UIBase* element = GameViewControls::getElement(*it);
    if (element && element->isVisible() && (GameViewControls::getView(*it) & bit))
      GameViewControls::draw(*it, &painter);
  }
}

// Runs as a job for one root. The painter lives on this stack and travels with the paint message,
// so an element must not keep it after the call.
void UISystem::drawJob(UIBase* root, unsigned int level, DrawContext* context) {
  UIPainter painter(context, level);
  root->sendMessage(UIPaintMessage(&painter), nullptr);
}
