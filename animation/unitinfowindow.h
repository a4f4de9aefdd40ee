// The unit manager and the unit viewer. The manager lists the unit system's live units, filtered
// by category and priority group, makes units of a class picked by name, kills the selected ones
// and opens a viewer on a unit. The selection lives in the units (their selected bit, which makes
// coordinate units show their labels and handles); the list shows it anew every frame. The
// viewer shows one unit's editors and lets go of the unit once its removal is asked for.
#pragma once

#include "editors/toolbase.h"
#include "foundation/vector.h"
#include "object/objectlist.h"
#include "object/typeinfo.h"
#include "ui/uilist.h"
#include "ui/uiwindow.h"

class PropertyList;
class UIDialog;
class UnitBase;
class UnitViewerWindow;
template <>
inline ObjectBase* makeTypeInstance<UnitViewerWindow>();

class UnitInfoWindow : public UIWindow {
  QUORVEL_TYPEINFO(UnitInfoWindow, "UIWindow")

 public:
  // Multiple selection; columns "TypeName", "Category" and "PriorityGroup". A row's properties
  // are made only while the row is painted: the units are many, the visible rows few, and the
  // properties come from a pool of fixed size.
  class UIUnitList : public UIList {
   public:
    explicit UIUnitList(UnitInfoWindow* window);

    // Shows the objects of the list (kept by the caller while shown) and marks each row selected
    // exactly when its unit is.
    void setUnitList(ObjectList* list);
    // The object of a row, or null.
    ObjectBase* getRowObject(unsigned int row) const;

    void drawRow(UIPainter* painter, PropertyList* row, sRect const& rect, unsigned int index,
                 bool selected) override;

   private:
    // One empty entry per row: the list keeps no property of any unit.
    ObjectList mPlaceholders;
    // The shown objects by row, so painting and selecting reach a row without walking the list.
    Vector<ObjectBase> mRowObjects;
  };

  static const unsigned int kFilterWidth = 96;
  static const int kGap = 8;

  UnitInfoWindow();
  ~UnitInfoWindow() override;

  // The form's update, then the shown units refilled and handed to the list.
  void update(float delta) override;
  // "Edit" menu.
  void eventNew();
  void eventDelete();
  // The picker's close callback.
  void notifySelect(UIDialog* dialog);
  // The list's callbacks.
  void notifySelectList(unsigned int row);
  void notifyDecideList(unsigned int row);

  // 0 all, i + 1 the category or priority group of index i.
  unsigned int getCategoryFilter() const { return mCategoryFilter; }
  void setCategoryFilter(unsigned int filter) { mCategoryFilter = filter; }
  unsigned int getPriorityFilter() const { return mPriorityFilter; }
  void setPriorityFilter(unsigned int filter) { mPriorityFilter = filter; }

  UIUnitList* getUnitList() const { return mpUnitList; }
  UIBase* getCategoryField() const { return mpCategoryField; }
  UIBase* getPriorityField() const { return mpPriorityField; }
  const ObjectList& getShownUnits() const { return mShownUnits; }

 private:
  // The enumeration editor of a filter field: "All" 0, then the sixteen names with 1 to 16.
  UIBase* makeFilterField(const char* name, unsigned int* field, const char* const* names);
  bool passes(const UnitBase* unit) const;

  UIUnitList* mpUnitList;  // a client
  u32 mCategoryFilter;
  u32 mPriorityFilter;
  ObjectList mShownUnits;   // stable: the units are the unit system's
  UIBase* mpCategoryField;  // a client, null without an enumeration editor
  UIBase* mpPriorityField;  // a client, null without an enumeration editor
};

class UnitViewerWindow : public ToolBase {
  QUORVEL_TYPEINFO(UnitViewerWindow, "ToolBase")

 public:
  // With a unit, its editors and its class name as the title; without, "UnitViewer".
  explicit UnitViewerWindow(UnitBase* unit);

  // "Unit".
  void makePropertyList(PropertyList& list) override;
  // The form's update; a unit whose removal was asked for is forgotten with its editors, before
  // the unit system frees it a frame later.
  void update(float delta) override;

  UnitBase* getUnit() const { return mpUnit; }

 private:
  UnitBase* mpUnit;  // not owned
};

template <>
inline ObjectBase* makeTypeInstance<UnitViewerWindow>() {
  return new UnitViewerWindow(nullptr);
}
