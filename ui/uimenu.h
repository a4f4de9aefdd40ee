// The popup menu and the menu bar. A UIMenu is a column of 14-pixel entries, each with a name,
// an optional action, an optional sub menu, an enabled flag and a check mark; it serves as an
// element's context menu and as a drop-down of the bar. A UIMainMenu is the one-line bar that a
// window may own and that the UI system shows at the top of the screen while that window is
// active. The UI system keeps the one chain of open popups: its root is a context menu or a
// drop-down, each further member the open sub menu of the one before (getSubMenu).
#pragma once

#include "foundation/functor.h"
#include "foundation/types.h"
#include "foundation/vector.h"
#include "ui/uibase.h"

class UIMenu;

class UIMenu : public UIBase {
 public:
  enum eItemAttribute {
    eItemAttributeNormal = 0,
    eItemAttributeCheck = 1,
    eItemAttributeRadio = 2,
    eItemAttributeSeparator = 3,
  };

  static const int kItemHeight = 14;
  static const int kItemTop = 4;  // the first row starts this far below the menu's top
  static const int kTextLeft = 12;
  static const int kExtraWidth = 24;
  static const int kExtraHeight = 8;
  // A sub menu overlaps its menu by this much.
  static const int kSubMenuOverlap = 4;

  class Item {
   public:
    // name is not copied and must outlive the item; functor and sub menu are owned.
    Item(const char* name, FunctorIntermediate<void, void>* functor, UIMenu* subMenu,
         eItemAttribute attribute, bool enabled, bool checked, unsigned int index);
    ~Item();

    const char* getName() const { return mpName; }
    UIMenu* getSubMenu() const { return mpSubMenu; }
    bool isChecked() const { return mChecked; }
    // Takes effect only for check and radio items.
    void setCheck(bool checked);
    bool isEnabled() const { return mEnabled; }
    void setEnable(bool enabled) { mEnabled = enabled; }
    eItemAttribute getAttribute() const { return mAttribute; }
    unsigned int getIndex() const { return mIndex; }
    // Runs the action, when there is one.
    void occurEvent();

   private:
    friend class UIMenu;
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    FunctorIntermediate<void, void>* mpFunctor;  // owned, may be null
    const char* mpName;                          // null for a separator
    UIMenu* mpSubMenu;                           // owned, may be null
    bool mEnabled;
    bool mChecked;
    eItemAttribute mAttribute;
    u32 mIndex;
  };

  UIMenu();
  // Closes the popup chain when this menu is in it, then deletes every item with its functor
  // and sub menu.
  ~UIMenu() override;

  // No open and no hover item; the border becomes a frame. The UI system calls it whenever it
  // opens the menu as a popup root, a menu on the sub menu it opens.
  void initialize();
  // Appends the item (flags stored as given, whatever the kind) and sizes the menu to its
  // longest name and its rows.
  Item* addItem(const char* name, FunctorIntermediate<void, void>* functor = nullptr,
                UIMenu* subMenu = nullptr, eItemAttribute attribute = eItemAttributeNormal,
                bool enabled = true, bool checked = false);

  // By the first item whose name equals the text; items without a name are passed over and sub
  // menus are not searched. With no such item the setters do nothing and the queries answer
  // false or null.
  void setItemCheck(const char* name, bool checked);
  bool isItemChecked(const char* name) const;
  void setItemEnable(const char* name, bool enabled);
  bool isItemEnabled(const char* name) const;
  UIMenu* findSubMenu(const char* name) const;

  // A radio item is only ever checked this way, and checking it clears every other checked
  // item of the menu, of any kind; unchecking a radio item does nothing.
  void checkItem(Item* item, bool checked);
  // The open item's sub menu while that item is enabled: the UI system walks the chain through
  // it, so the sub menu of a disabled item is never shown.
  UIMenu* getSubMenu() const;
  // Makes the item the open item and places its sub menu beside it, inside the UI view.
  void openSubMenu(Item* item);

  unsigned int getItemNum() const { return mItems.size(); }
  Item* getItem(unsigned int index) const { return mItems[index]; }
  Item* getOpenItem() const { return mpOpenItem; }
  Item* getHoverItem() const { return mpHoverItem; }
  // The item of the row at local y, or null; x is not tested.
  Item* getItemAt(int y) const;

  void eventPaint(UIPainter* painter) override;
  void eventMouseMove(sPoint const& position) override;
  void eventMouseUp(sPoint const& position, unsigned int button) override;
  void eventKeyDown(unsigned int keyCode, unsigned int combinationKey) override;

 private:
  UIMenu(const UIMenu&) = delete;
  UIMenu& operator=(const UIMenu&) = delete;

  Item* findItem(const char* name) const;
  void moveHover(bool down);
  // Touches no member: the action that ran before may have deleted this menu.
  static void endChain();

  Vector<Item> mItems;  // owned
  Item* mpOpenItem;
  Item* mpHoverItem;
};

class UIMainMenu : public UIBase {
 public:
  static const int kBarHeight = 16;
  static const int kExtraWidth = 16;
  static const unsigned int kNoItem = ~0u;

  class Item {
   public:
    // name is not copied and must outlive the item; the sub menu is owned.
    Item(const char* name, UIMenu* subMenu, unsigned int index);
    ~Item();

    const char* getName() const { return mpName; }
    UIMenu* getSubMenu() const { return mpSubMenu; }
    unsigned int getIndex() const { return mIndex; }
    void setRegion(sRect const& region) { mRegion = region; }
    sRect const& getRegion() const { return mRegion; }

   private:
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    sRect mRegion;  // in the bar
    const char* mpName;
    UIMenu* mpSubMenu;  // owned, may be null
    u32 mIndex;
  };

  UIMainMenu();
  // Deletes every item with its sub menu.
  ~UIMainMenu() override;

  // The region is laid out by the next initialize.
  Item* addItem(const char* name, UIMenu* subMenu);
  // No open and no hover item; the regions laid out from x 0, as high as the bar is now; the
  // border becomes a frame. The UI system calls it when it shows the bar, when the bar's
  // window becomes active and whenever the popup chain closes.
  void initialize();
  // Makes the item the open item; its sub menu, reset and placed under the item, becomes the
  // root of the popup chain. Drop-downs are not moved to fit the screen.
  void openSubMenu(Item* item);
  UIMenu* getSubMenu() const;
  // The index of the first named item whose region holds the point (edges included), or kNoItem.
  unsigned int getMenuIndex(sPoint const& point) const;

  unsigned int getItemNum() const { return mItems.size(); }
  Item* getItem(unsigned int index) const { return mItems[index]; }
  Item* getOpenItem() const { return mpOpenItem; }
  Item* getHoverItem() const { return mpHoverItem; }

  void eventPaint(UIPainter* painter) override;
  void eventMouseMove(sPoint const& position) override;
  void eventMouseDown(sPoint const& position, unsigned int button) override;
  void eventKeyDown(unsigned int keyCode, unsigned int combinationKey) override;

 private:
  UIMainMenu(const UIMainMenu&) = delete;
  UIMainMenu& operator=(const UIMainMenu&) = delete;

  Item* getItemAt(sPoint const& point) const;

  Vector<Item> mItems;  // owned
  Item* mpOpenItem;
  Item* mpHoverItem;
};
