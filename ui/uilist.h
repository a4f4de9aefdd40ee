// The table of reflective objects and the drop-down list of named items. A UIList row is the
// property list of one object, made when the rows are set; each column names a property by name
// and type code and shows its value, read again at every paint, as text or as a check mark. A
// UIPulldownList floats above everything under its owner's pull-down button and reports the
// highlighted item when it loses the focus.
#pragma once

#include "foundation/autostring.h"
#include "foundation/functor.h"
#include "foundation/list.h"
#include "foundation/vector.h"
#include "object/objectlist.h"
#include "object/propertylist.h"
#include "ui/uibase.h"

class UIButton;
class UIScrollBar;

class UIList : public UIBase {
 public:
  typedef FunctorIntermediate<unsigned int, void> RowFunctor;

  enum eColumnAlignment {
    eColumnAlignmentLeft = 0,
    eColumnAlignmentCenter = 1,
    eColumnAlignmentRight = 2,
  };

  static constexpr int kHeaderHeight = 17;
  static constexpr int kRowHeight = 16;
  static constexpr unsigned int kNoRow = ~0u;

  class Column {
   public:
    // name is not copied and must outlive the list; width keeps its low 12 bits.
    Column(UIButton* button, const char* name, unsigned int type, unsigned int width,
           eColumnAlignment alignment)
        : mpButton(button),
          mpName(name),
          mPacked((type & 0xFFu) | ((width & 0xFFFu) << 8) |
                  ((static_cast<u32>(alignment) & 3u) << 20)) {}

    UIButton* getButton() const { return mpButton; }
    const char* getName() const { return mpName; }
    unsigned int getType() const { return mPacked & 0xFFu; }
    unsigned int getWidth() const { return (mPacked >> 8) & 0xFFFu; }
    unsigned int getAlignment() const { return (mPacked >> 20) & 3u; }

   private:
    UIButton* mpButton;  // a child of the list
    const char* mpName;
    u32 mPacked;  // type 0-7, width 8-19, alignment 20-21
  };

  explicit UIList(bool multiSelect);
  template <class T>
  UIList(T* target, void (T::*select)(unsigned int), void (T::*decide)(unsigned int),
         bool multiSelect)
      : UIList(multiSelect, Deferred()) {
    setFunction(target, select, decide);
  }
  // Deletes the rows, the columns, the callbacks and the selection flags.
  ~UIList() override;

  // For a list that has no callbacks yet.
  template <class T>
  void setFunction(T* target, void (T::*select)(unsigned int), void (T::*decide)(unsigned int)) {
    mpSelectFunctor = new Functor<T, unsigned int, void>(target, select);
    mpDecideFunctor = new Functor<T, unsigned int, void>(target, decide);
    mpSelectFlags = nullptr;
    initialize();
  }
  void initialize();

  void addColumn(const char* name, unsigned int type, unsigned int width,
                 eColumnAlignment alignment);
  unsigned int getColumnCount() const { return mColumns.size(); }
  Column* getColumn(unsigned int index) const { return mColumns[index]; }

  // Rows from the objects' property lists; the owner keeps the objects alive while shown. The
  // selection becomes none; the scroll position stays.
  void setObjectList(ObjectList* list);
  template <class T>
  void setObjectArray(T* array, unsigned int count) {
    clearRows();
    mRows.reserve(count);
    for (unsigned int i = 0; i < count; ++i) {
      PropertyList* row = new PropertyList();
      array[i].makePropertyList(*row);
      mRows.addLast(row);
    }
    mRowCount = count;
    mSelectRow = kNoRow;
  }
  unsigned int getRowCount() const { return mRowCount; }
  PropertyList* getRow(unsigned int row) const { return row < mRowCount ? mRows[row] : nullptr; }
  // No selection, scroll position 0, then the bar follows the rows.
  void refresh();

  unsigned int getSelectRow() const { return mSelectRow; }
  bool isSelected(unsigned int row) const;
  bool isMultiSelect() const { return mMultiSelect; }
  // Moves the selection without a callback.
  void setSelectRow(unsigned int row);
  // One row's mark of a multi-select list, without a callback; the other rows keep theirs.
  // Rows past the count and single-select lists are left as they are.
  void setSelect(unsigned int row, bool selected);
  // A click: the select callback runs for a row.
  void selectRow(unsigned int row);
  // A double click or Return: the decide callback runs for a row.
  void decideRow(unsigned int row);
  void notifyColumnButton(UIButton* button);
  // The row under a point of the list; a point in the header gives a number beyond any row.
  unsigned int getRowAt(sPoint const& point) const;
  UIScrollBar* getScrollBar() const { return mpScrollBar; }

  void updateRegion(sRect const& parentAbsRegion, sRect const& parentDrawRegion) override;
  void eventPaint(UIPainter* painter) override;
  void eventMouseDown(sPoint const& position, unsigned int button) override;
  void eventMouseDoubleClick(sPoint const& position, unsigned int button) override;
  void eventKeyDown(unsigned int keyCode, unsigned int combinationKey) override;
  void eventMouseWheel(sPoint const& amount) override;

  // After the operations of UIBase, in this order.
  virtual void drawRow(UIPainter* painter, PropertyList* row, sRect const& rect, unsigned int index,
                       bool selected);
  virtual void drawColumn(UIPainter* painter, PropertyBase* property, sRect const& rect,
                          unsigned int alignment, unsigned int row, unsigned int column,
                          sColor color);

 private:
  struct Deferred {};
  // Fields only; the callbacks' constructor initialises once they are made.
  UIList(bool multiSelect, Deferred);
  UIList(const UIList&) = delete;
  UIList& operator=(const UIList&) = delete;

  void clearRows();
  void setScrollBarParam();
  void updateButtonLayout();
  int getScrollOffset() const;

  bool mMultiSelect;
  List<Column> mColumns;  // owned
  u32 mRowCount;
  RowFunctor* mpSelectFunctor;  // owned, may be null
  RowFunctor* mpDecideFunctor;  // owned, may be null
  u32 mSelectRow;
  Vector<PropertyList> mRows;    // owned; indexed, so painting starts at the first visible row
  unsigned char* mpSelectFlags;  // one per row in a multi-select list, else null
  UIScrollBar* mpScrollBar;      // a child
};

class UIPulldownList : public UIBase {
 public:
  typedef FunctorIntermediate<void, void> ChoiceFunctor;

  static constexpr int kRowHeight = 16;
  static constexpr unsigned int kNoItem = ~0u;

  struct sItem {
    AutoString name;
    u32 index;
  };

  UIPulldownList();
  template <class T>
  UIPulldownList(T* target, void (T::*member)()) : UIPulldownList(Deferred()) {
    mpFunctor = new Functor<T, void, void>(target, member);
    initialize();
  }
  ~UIPulldownList() override;

  void initialize();
  void addItem(const char* name);
  void removeItem(unsigned int index);
  void clearItem();
  unsigned int getItemCount() const { return mItems.size(); }
  AutoString getItemName(unsigned int index) const;
  unsigned int getSelectItem() const { return mSelectItem; }
  // Moves the highlight, scrolling it into view, without choosing.
  void setSelectItem(unsigned int index);
  // Chooses: the focus goes, which runs the functor and hides the list.
  void selectItem(unsigned int index);
  unsigned int getItemAt(sPoint const& point) const;
  UIScrollBar* getScrollBar() const { return mpScrollBar; }

  void updateRegion(sRect const& parentAbsRegion, sRect const& parentDrawRegion) override;
  void eventDefocus() override;
  void eventPaint(UIPainter* painter) override;
  void eventMouseDown(sPoint const& position, unsigned int button) override;
  void eventMouseMove(sPoint const& position) override;
  void eventKeyDown(unsigned int keyCode, unsigned int combinationKey) override;

 private:
  class ListBar;
  struct Deferred {};
  explicit UIPulldownList(Deferred);
  UIPulldownList(const UIPulldownList&) = delete;
  UIPulldownList& operator=(const UIPulldownList&) = delete;

  void setScrollBarParam();
  // True while the press that takes the focus lands on the list or its bar.
  bool isPressedInside() const;

  ChoiceFunctor* mpFunctor;  // owned, may be null
  u32 mSelectItem;
  List<sItem> mItems;        // owned
  UIScrollBar* mpScrollBar;  // a child
  bool mChoosing;
};
