// Base of every element of the user interface: windows, forms, buttons, menus, lists, the
// desktop, the property editors and the handle controls over the game views. An element owns
// its children; it keeps a position relative to its parent and a size, from which the owner's
// per-frame updateRegion derives the absolute and clipped regions that hit tests and painting
// use. sendMessage turns a UIMessage into a call of one of the virtual event handlers.
#pragma once

#include "foundation/list.h"
#include "foundation/types.h"
#include "object/objectbase.h"
#include "ui/uimessage.h"

class UIMenu;
class UIPainter;
class UIShortcutBase;

// No type record of its own: an element's type is ObjectBase's unless its class registers one.
// Memory comes from ObjectBase's operator new ("Global").
class UIBase : public ObjectBase {
 public:
  enum eAttribute {
    eAttributeLayout = 1,    // laid out by its container
    eAttributeFloating = 2,  // ignores the parent's clip, hit first, paints one level higher
  };
  enum eStatus {
    eStatusCreated = 1,
    eStatusActive = 2,
    eStatusFocus = 4,
    eStatusVisible = 8,
    eStatusEnabled = 16,
    eStatusFloatingBelow = 32,  // some descendant is floating
    eStatusMoving = 64,         // inside eventMove
    eStatusSizing = 128,        // inside eventSize
  };
  enum eCursor {
    eCursorArrow = 0,
    eCursorArrow2 = 1,
    eCursorResizeUpDown = 2,
    eCursorResizeLeftRight = 3,
    eCursorPointingHand = 4,
    eCursorOpenHand = 5,
    eCursorClosedHand = 6,
  };
  enum eBorderStyle {
    eBorderStyleNone = 0,
    eBorderStyleFrame = 1,    // in the border colour
    eBorderStyleConvex = 2,   // raised bevel
    eBorderStyleConcave = 3,  // sunken bevel
  };

  static const unsigned int kInitialStatus = eStatusVisible | eStatusEnabled;

  explicit UIBase(unsigned int attribute);
  // Tells the UI system to forget the element, then deletes the children in list order. It
  // does not unlink the element from its parent: callers remove() it first, unless the
  // parent itself is being destroyed.
  ~UIBase() override;

  // After the operations of ObjectBase, in this order.
  virtual void update(float delta);
  virtual void updateRegion(sRect const& parentAbsRegion, sRect const& parentDrawRegion);
  // The element hit at point (window pixels) within clip, or null.
  virtual UIBase* intersect(sPoint const& point, sRect const& clip);
  virtual UIShortcutBase* findShortcut(unsigned int keyCode, unsigned int combinationKey) const;
  virtual void eventCreate();
  virtual void eventDestroy();
  virtual void eventClose();
  virtual void eventShow();
  virtual void eventHide();
  virtual void eventMove();
  virtual void eventSize();
  virtual void eventMaximize();
  virtual void eventMinimize();
  virtual void eventNormalize();
  virtual void eventActive();
  virtual void eventDeactive();
  virtual void eventFocus();
  virtual void eventDefocus();
  virtual void eventEnable();
  virtual void eventDisable();
  virtual void eventTimer(float delta);
  virtual void eventPaint(UIPainter* painter);
  virtual void eventMouseMove(sPoint const& position);
  virtual void eventMouseDown(sPoint const& position, unsigned int button);
  virtual void eventMouseUp(sPoint const& position, unsigned int button);
  // The base delegates: the wheel climbs to the first element that handles it.
  virtual void eventMouseWheel(sPoint const& amount);
  virtual void eventMouseDoubleClick(sPoint const& position, unsigned int button);
  virtual void eventKeyDown(unsigned int keyCode, unsigned int combinationKey);
  virtual void eventKeyUp(unsigned int keyCode, unsigned int combinationKey);
  // The base delegates both.
  virtual void eventBeginEdit();
  virtual void eventEndEdit();
  virtual void eventCustom(UIMessage const& message);

  // The dispatcher. sender is the sending element (null from the UI system); it is passed on
  // unchanged to children and to the parent.
  void sendMessage(UIMessage const& message, UIBase* sender);
  // From a handler: the message goes on to the parent once the handler returns.
  void delegate() { mDelegate = true; }

  // Tree. add does not unlink the child from a previous parent.
  void add(UIBase* child);
  void remove();
  void removeChildren();
  UIBase* getParent() const { return mpParent; }
  unsigned int getChildCount() const { return mChildren.size(); }
  LinkIterator<UIBase> getChildrenBegin() const { return mChildren.begin(); }
  LinkIterator<UIBase> getChildrenEnd() const { return mChildren.end(); }
  // Depth first, this element first.
  UIBase* find(UIBase const* element);
  void setFindKey(void* key) { mpFindKey = key; }
  void* getFindKey() const { return mpFindKey; }
  UIBase* findKey(void const* key);

  // Geometry. Regions follow at the next updateRegion.
  void setPosition(sPoint const& position);
  void setSize(sSize const& size);
  void setMinimumSize(sSize const& size) { mMinimumSize = size; }
  sPoint const& getPosition() const { return mPosition; }
  sSize const& getSize() const { return mSize; }
  sSize const& getMinimumSize() const { return mMinimumSize; }
  sRect const& getAbsRegion() const { return mAbsRegion; }
  sRect const& getDrawRegion() const { return mDrawRegion; }
  sPoint getAbsPosition() const { return sPoint(mAbsRegion.left, mAbsRegion.top); }
  sRect getRelRegion() const { return sRect(mPosition, mSize); }
  // Starts from (0, 0, 0, 0), so the result always holds the point (0, 0).
  sRect getChildrenRegion() const;

  // State: each handler runs only when its bit changes.
  void create();
  void show();
  void hide();
  void active();
  void deactive();
  void focus();
  void defocus();
  void enable();
  void disable();
  unsigned int getStatus() const { return mStatus; }
  bool isVisible() const { return (mStatus & eStatusVisible) != 0; }
  bool isEnabled() const { return (mStatus & eStatusEnabled) != 0; }
  unsigned int getAttribute() const { return mAttribute; }
  void setAttribute(unsigned int attribute) { mAttribute = attribute; }
  bool isFloating() const { return (mAttribute & eAttributeFloating) != 0; }
  // Status bit 32 from the children's floating attribute and bit 32, up to the root.
  // Visibility plays no part.
  void updateFloatingStatus();

  // Appearance. The element owns its context menu; setMenu deletes the one it replaces.
  void setMenu(UIMenu* menu);
  UIMenu* getMenu() const { return mpMenu; }
  void setCursor(eCursor cursor) { mCursor = cursor; }
  eCursor getCursor() const { return mCursor; }
  void setBorderStyle(eBorderStyle style) { mBorderStyle = style; }
  eBorderStyle getBorderStyle() const { return mBorderStyle; }
  void setBorderColor(sColor color) { mBorderColor = color; }
  sColor getBorderColor() const { return mBorderColor; }
  // Over (0, 0, width, height) in the element's coordinates, by the border style.
  void drawBorder(UIPainter* painter);

  // Dragging, kept by sendMessage.
  bool isDragging() const { return mDragging; }
  unsigned int getDragButton() const { return mDragButton; }
  sPoint const& getDragBeginPosition() const { return mDragBeginPosition; }
  sPoint const& getDragAmount() const { return mDragAmount; }

 protected:
  // This element's absolute and drawing regions only, as updateRegion computes them.
  void placeRegion(sRect const& parentAbsRegion, sRect const& parentDrawRegion);

 private:
  UIBase(const UIBase&) = delete;
  UIBase& operator=(const UIBase&) = delete;

  void paintRule(UIPainter* painter, bool& stop);

  UIBase* mpParent;
  List<UIBase> mChildren;  // paint order; later children are hit first
  UIMenu* mpMenu;          // owned
  eCursor mCursor;
  sPoint mPosition;
  sSize mSize;
  sRect mAbsRegion;
  sRect mDrawRegion;
  u32 mAttribute;
  u32 mStatus;
  eBorderStyle mBorderStyle;
  sColor mBorderColor;
  bool mDragging;
  u32 mDragButton;
  sPoint mDragBeginPosition;
  sPoint mDragAmount;
  sSize mMinimumSize;
  bool mDelegate;
  void* mpFindKey;
};
