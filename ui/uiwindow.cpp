/*
 * Builds and runs a framed window: system buttons, context menu, layout, dragging, sizing and
 * painting. The constructors create the parts, and eventCreate places them through resetLayout,
 * which has to run again whenever the size changes. Button clicks, context menu actions and the
 * shortcut meet in the same small calls such as close. A drag is a status bit plus a starting
 * position or size: eventMouseDown records them, eventMouseMove applies the whole drag to them,
 * and eventMouseUp clears the bit.
 */
#include "ui/uiwindow.h"

#include "engine/viewsystem.h"
#include "ui/uimenu.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace {

// A bit of the button mask, tested with &, so a press that carries other bits as well still
// counts.
const unsigned int kPrimaryButton = 1;
const unsigned int kKeyF4 = 131;
const unsigned int kCombinationOption = 2;
// The buttons sit at y 3 and at these distances from the right edge.
const int kButtonTop = 3;
// With buttons 14 wide these offsets leave no gaps: in a window 200 wide minimize covers x 156 to
// 170, maximize 170 to 184 and close 184 to 198.
const int kMinimizeOffset = 44;
const int kMaximizeOffset = 30;
const int kCloseOffset = 16;

}  // namespace

// The table is static and shared by the windows. A record holds just a member pointer; the window
// to act on arrives as the target of shortcut().
UIShortcut<UIWindow> UIWindow::mShortcutTable[1] = {
    UIShortcut<UIWindow>(kKeyF4, kCombinationOption, &UIWindow::close),
};

// ---------------------------------------------------------------------------------------------
// UISystemButton

UISystemButton::UISystemButton(eButtonType type) : UIButton(), mButtonType(type) {
  setMinimumSize(sSize(kSize, kSize));
  setSize(sSize(kSize, kSize));
}

void UISystemButton::eventPaint(UIPainter* painter) {
  paintButton(painter, nullptr);
  const sColor color = UISystem::getInstance()->FontColor;
  const int l = 0, t = 0, r = kSize, b = kSize;
  switch (mButtonType) {
    case eButtonTypeMaximize:
      // A frame from (2, 2) to (11, 11) whose top edge is two pixels thick.
      painter->drawLine(sPoint(r - 3, t + 2), sPoint(l + 2, t + 2), color);
      painter->drawLine(sPoint(r - 3, t + 3), sPoint(l + 2, t + 3), color);
      painter->drawLine(sPoint(l + 2, b - 3), sPoint(l + 2, t + 4), color);
      painter->drawLine(sPoint(r - 3, b - 3), sPoint(r - 3, t + 2), color);
      painter->drawLine(sPoint(r - 2, b - 3), sPoint(l + 2, b - 3), color);
      break;
    case eButtonTypeMinimize:
      painter->drawLine(sPoint(r - 2, b - 3), sPoint(l + 2, b - 3), color);
      break;
    case eButtonTypeNormalize:
      // The bar lies at half height, y 7 of 14, which tells it from minimize, whose bar lies at y
      // 11.
      painter->drawLine(sPoint(r - 2, (t + b) / 2), sPoint(l + 2, (t + b) / 2), color);
      break;
    case eButtonTypeClose:
      painter->drawLine(sPoint(r - 3, b - 3), sPoint(l + 4, t + 4), color);
      painter->drawLine(sPoint(r - 3, t + 3), sPoint(l + 4, b - 4), color);
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// UIWindow

UIWindow::UIWindow(eStyle style, unsigned int windowAttribute, bool closeBox, bool minimizeBox,
                   bool maximizeBox, unsigned int formAttribute, UIWindow* owner)
    : UIForm(formAttribute),
      mPriority(0),
      mStyle(style),
      mWindowAttribute(windowAttribute),
      mWindowStatus(0),
      mMovingBeginPosition(0, 0),
      mSizingBeginSize(0, 0),
      mpMinimizeButton(nullptr),
      mpMaximizeButton(nullptr),
      mpNormalizeButton(nullptr),
      mpCloseButton(nullptr),
      mpMainMenu(nullptr),
      mpOwnerWindow(owner) {
  initialize();
  if (closeBox) mpCloseButton = addSystemButton(UISystemButton::eButtonTypeClose);
  if (minimizeBox) mpMinimizeButton = addSystemButton(UISystemButton::eButtonTypeMinimize);
  if (maximizeBox) mpMaximizeButton = addSystemButton(UISystemButton::eButtonTypeMaximize);
  // Minimize and maximize share one button for the way back, so either box is enough to create it.
  if (minimizeBox || maximizeBox) {
    mpNormalizeButton = addSystemButton(UISystemButton::eButtonTypeNormalize);
    // Hidden from the start, because resetLayout gives it the same place as maximize.
    mpNormalizeButton->sendMessage(UIHideMessage(), nullptr);
  }
  if (style == eStyleConvex) setBorderStyle(eBorderStyleConvex);
  makeContextMenu(true, closeBox, minimizeBox, maximizeBox);
}

// With attribute 0 no drag can start and neither title nor grip is painted. The button pointers
// stay null, which resetLayout and getTitleTextRegion allow for.
UIWindow::UIWindow(UIWindow* owner)
    : UIForm(0),
      mPriority(0),
      mStyle(eStyleNone),
      mWindowAttribute(0),
      mWindowStatus(0),
      mMovingBeginPosition(0, 0),
      mSizingBeginSize(0, 0),
      mpMinimizeButton(nullptr),
      mpMaximizeButton(nullptr),
      mpNormalizeButton(nullptr),
      mpCloseButton(nullptr),
      mpMainMenu(nullptr),
      mpOwnerWindow(owner) {
  initialize();
  setBorderStyle(eBorderStyleConvex);
  makeContextMenu(false, false, false, false);
}

UIWindow::~UIWindow() {
  delete mpMainMenu;
  mpMainMenu = nullptr;
}

void UIWindow::makeContextMenu(bool withActions, bool closeBox, bool minimizeBox,
                               bool maximizeBox) {
  typedef Functor<UIWindow, void, void> Action;
  // The entries are added whatever the boxes say, so the menu keeps its shape: a window without a
  // maximize box still lists "Maximize", but disabled.
  UIMenu* menu = new UIMenu();
  menu->addItem("Minimize", withActions ? new Action(this, &UIWindow::minimize) : nullptr, nullptr,
                UIMenu::eItemAttributeNormal, minimizeBox);
  menu->addItem("Maximize", withActions ? new Action(this, &UIWindow::maximize) : nullptr, nullptr,
                UIMenu::eItemAttributeNormal, maximizeBox);
  menu->addItem(nullptr, nullptr, nullptr, UIMenu::eItemAttributeSeparator);
  menu->addItem("Close", withActions ? new Action(this, &UIWindow::close) : nullptr, nullptr,
                UIMenu::eItemAttributeNormal, closeBox);
  setMenu(menu);
}

void UIWindow::setMainMenu(UIMainMenu* menu) {
  if (mpMainMenu) {
    // Told before the delete, while the old bar still exists, since its pointer is passed along. A
    // first bar replaces nothing and sends no notice.
    if (UISystem* ui = UISystem::getInstance()) ui->notifyMainMenuChange(mpMainMenu, menu);
    delete mpMainMenu;
  }
  mpMainMenu = menu;
}

void UIWindow::initialize() {
  setMinimumSize(sSize(kMinimumSize, kMinimumSize));
  // The y of 16 equals kTopLimit, so the starting position already meets the rule that eventMove
  // keeps.
  setPosition(sPoint(16, 16));
}

// The caller must store the result in the matching member, because notifySystemButton recognises a
// button by comparing pointers.
UISystemButton* UIWindow::addSystemButton(UISystemButton::eButtonType type) {
  UISystemButton* button = new UISystemButton(type);
  button->setFunction(this, &UIWindow::notifySystemButton);
  add(button);
  return button;
}

void UIWindow::notifySystemButton(UIButton* button) {
  // Members of buttons that were not created are null, so a null argument would match the first of
  // them and, for example, minimize the window.
  if (!button) return;
  if (button == mpMinimizeButton) {
    minimize();
  } else if (button == mpMaximizeButton) {
    maximize();
  } else if (button == mpNormalizeButton) {
    normalize();
  } else if (button == mpCloseButton) {
    close();
  }
}

// ---------------------------------------------------------------------------------------------
// Layout

void UIWindow::resetLayout() {
  // Signed values let the subtractions below go negative in a very narrow window instead of
  // wrapping around.
  const int w = static_cast<int>(getSize().width);
  const int h = static_cast<int>(getSize().height);
  if (mpMinimizeButton) mpMinimizeButton->setPosition(sPoint(w - kMinimizeOffset, kButtonTop));
  if (mpMaximizeButton) mpMaximizeButton->setPosition(sPoint(w - kMaximizeOffset, kButtonTop));
  if (mpNormalizeButton) mpNormalizeButton->setPosition(sPoint(w - kMaximizeOffset, kButtonTop));
  if (mpCloseButton) mpCloseButton->setPosition(sPoint(w - kCloseOffset, kButtonTop));
  // A window of 300 by 200 with title bar and grip gets left 2, top 20, right 298, bottom 186;
  // without the two attributes top is 2 and bottom 198.
  sRect client(2, 2, w - 2, h - 2);
  if (mWindowAttribute & eWindowAttributeTitleBar) client.top = 2 + kTitleBarReserve;
  if (mWindowAttribute & eWindowAttributeSizable) client.bottom = h - 14;
  setClientRegion(client);
}

// Serves both as the painted strip and as the area where a move can start. It ends at y 18, two
// pixels above the client region of a titled window.
sRect UIWindow::getTitleRegion() const {
  return sRect(2, 2, static_cast<int>(getSize().width) - 2, 18);
}

sRect UIWindow::getGripRegion() const {
  const int w = static_cast<int>(getSize().width);
  const int h = static_cast<int>(getSize().height);
  return sRect(w - kGripSize, h - kGripSize, w, h);
}

// Reads a button's position, so the layout must be up to date. At width 300 the text ends at x 296
// without buttons, and at 284 - 2 = 282 with just a close button.
sRect UIWindow::getTitleTextRegion() const {
  sRect text(4, 4, static_cast<int>(getSize().width) - 4, 16);
  UISystemButton* limit = mpMaximizeButton   ? mpMaximizeButton
                          : mpMinimizeButton ? mpMinimizeButton
                                             : mpCloseButton;
  if (limit) text.right = limit->getPosition().x - 2;
  return text;
}

// ---------------------------------------------------------------------------------------------
// Handlers

UIShortcutBase* UIWindow::findShortcut(unsigned int keyCode, unsigned int combinationKey) const {
  // The form's own shortcuts come first and can take a key combination away from the window's
  // table.
  if (UIShortcutBase* own = UIForm::findShortcut(keyCode, combinationKey)) return own;
  return UIShortcut<UIWindow>::find(mShortcutTable, keyCode, combinationKey);
}

void UIWindow::eventCreate() { resetLayout(); }

void UIWindow::eventClose() {
  // The UI system owns the window, so closing asks it for removal instead of deleting here.
  if (UISystem* ui = UISystem::getInstance()) ui->removeWindow(this);
}

// The bit selects the title colours in eventPaint.
void UIWindow::eventActive() { mWindowStatus |= eWindowStatusActive; }

void UIWindow::eventDeactive() { mWindowStatus &= ~static_cast<u32>(eWindowStatusActive); }

// Should setPosition raise this event again, the second pass finds y at kTopLimit and stops.
void UIWindow::eventMove() {
  const sPoint position = getPosition();
  // No window top lies under the main menu bar.
  if (position.y < kTopLimit) setPosition(sPoint(position.x, kTopLimit));
}

void UIWindow::eventMouseDown(sPoint const& position, unsigned int button) {
  const unsigned int movable = eWindowAttributeTitleBar | eWindowAttributeMovable;
  // Comparing with the whole mask demands both bits; a bare & would accept a window that has just
  // one.
  if ((mWindowAttribute & movable) == movable && (button & kPrimaryButton) &&
      getTitleRegion().intersect(position)) {
    mWindowStatus |= eWindowStatusMoving;
    mMovingBeginPosition = getPosition();
  }
  // At the minimum height of 64 the grip starts at y 48, below the title strip's end at 18, so one
  // press starts just one kind of drag.
  if ((mWindowAttribute & eWindowAttributeSizable) && (button & kPrimaryButton) &&
      getGripRegion().intersect(position)) {
    mWindowStatus |= eWindowStatusSizing;
    mSizingBeginSize = getSize();
  }
}

sPoint UIWindow::getClampedDragCursor() const {
  sPoint cursor = getDragBeginPosition() + getDragAmount();
  sRect view = UISystem::getInstance()->getUIViewRect();
  if (ViewSystem* views = ViewSystem::getInstance()) view = views->getViewport(UIPainter::kUIView);
  // The last pixel is right - 1: in a view 1280 wide a drag from x 1200 by 150 gives 1350 and is
  // held at 1279. The lower limit is tested second, so an empty view yields 0 and not -1.
  if (cursor.x > view.right - 1) cursor.x = view.right - 1;
  if (cursor.x < 0) cursor.x = 0;
  if (cursor.y > view.bottom - 1) cursor.y = view.bottom - 1;
  if (cursor.y < 0) cursor.y = 0;
  return cursor;
}

void UIWindow::eventMouseMove(sPoint const& position) {
  if (mWindowAttribute & eWindowAttributeSizable)
    setCursor(getGripRegion().intersect(position) ? eCursorArrow2 : eCursorArrow);
  if (mWindowStatus & eWindowStatusMoving) {
    // Measured from the start of the drag, not from the last event, so clamping leaves no error
    // behind. A window at (100, 50) dragged from (110, 60) to (150, 90) lands at (140, 80).
    const sPoint moved = getClampedDragCursor() - getDragBeginPosition();
    setPosition(mMovingBeginPosition + moved);
  }
  if (mWindowStatus & eWindowStatusSizing) {
    const sPoint grown = getClampedDragCursor() - getDragBeginPosition();
    int width = static_cast<int>(mSizingBeginSize.width) + grown.x;
    int height = static_cast<int>(mSizingBeginSize.height) + grown.y;
    // Must come before the cast to unsigned: 200 wide and dragged by -250 gives -50, which would
    // turn into a huge width.
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    setSize(sSize(static_cast<unsigned int>(width), static_cast<unsigned int>(height)));
    // The buttons hang on the right edge and the client region on both far edges, so they must
    // follow the new size.
    resetLayout();
  }
}

// Whichever button is released, both drags end.
void UIWindow::eventMouseUp(sPoint const&, unsigned int) {
  mWindowStatus &= ~static_cast<u32>(eWindowStatusMoving | eWindowStatusSizing);
}

void UIWindow::eventPaint(UIPainter* painter) {
  UISystem* ui = UISystem::getInstance();
  const int w = static_cast<int>(getSize().width);
  const int h = static_cast<int>(getSize().height);
  const bool active = (mWindowStatus & eWindowStatusActive) != 0;
  painter->drawRect(sRect(getSize()), ui->WindowColor);
  drawBorder(painter);
  if (mWindowAttribute & eWindowAttributeTitleBar) {
    painter->drawRect(getTitleRegion(),
                      active ? ui->ActiveTitleBarColor : ui->DeactiveTitleBarColor);
    if (!mTitle.empty() && mTitle.size() != 0)
      painter->drawString(getTitleTextRegion(), mTitle,
                          active ? ui->ActiveTitleFontColor : ui->DeactiveTitleFontColor,
                          UIPainter::eAlignmentLeftCenter);
  }
  if (mWindowAttribute & eWindowAttributeSizable) {
    const sPoint q(w - kGripSize, h - kGripSize);
    // Three diagonals from the bottom edge to the right edge, each followed by a dark one a pixel
    // further in. In a window of 300 by 200 the first runs from (286, 198) to (298, 186).
    for (int k = 2; k <= 10; k += 4)
      painter->drawLine(sPoint(q.x + k, q.y + 14), sPoint(q.x + 14, q.y + k), ui->HighLightColor);
    for (int k = 3; k <= 11; k += 4)
      painter->drawLine(sPoint(q.x + k, q.y + 14), sPoint(q.x + 14, q.y + k), ui->DarkLightColor);
  }
  // Last, because the background rectangle covers the whole window and would hide whatever the
  // form had painted before.
  UIForm::eventPaint(painter);
}
