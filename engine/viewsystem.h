// The seven views of the window. A view is a viewport on the window, the rectangle of drawing
// coordinates it shows, an enable flag and an optional 32-pixel grid. Views 1 to 4 are the
// game views ("GAME0" to "GAME3"), centred on the game's origin; the update draws each enabled
// one: its units, its game-view controls, its grid and the tool overlay's deferred records for
// it, each through the view drawers of engine/upcalls.h. Views 0, 5 and 6 cover the window in
// window pixels and follow its size: the user interface paints in 5, the overlay's text in 6.
#pragma once

#include "engine/system.h"
#include "foundation/autostring.h"
#include "foundation/types.h"

class DrawContext;
class PropertyList;
class UIDialog;

class ViewSystem : public System {
  QUORVEL_TYPEINFO_SINGLETON(ViewSystem, "System")

 public:
  // One view; it has no type record of its own.
  class View : public ObjectBase {
   public:
    View();
    ~View() override;

    // "Name", "Enable", "Grid", "Viewport", "Projection", each bound to the view's own field.
    void makePropertyList(PropertyList& list) override;
    // Sets the context to this view and draws, in this order, its units, its game-view
    // controls, its grid and the overlay's records for it.
    void draw(DrawContext* context);

    AutoString mName;  // "GAME%d" for the game views, empty for the others
    bool mEnable;
    bool mGrid;
    sRect mViewport;    // window pixels, origin top left
    sRect mProjection;  // drawing coordinates shown in the viewport
    u32 mIndex;         // 0 to 6, the view field of the sort key

   private:
    View(const View&) = delete;
    View& operator=(const View&) = delete;
  };

  // The dialog that edits one game view in place; a UI class, made by the editors.
  class UIViewDialog;

  static const unsigned int kViewNum = 7;
  static const unsigned int kFirstGameView = 1;
  static const unsigned int kGameViewNum = 4;
  static const int kGridSpacing = 32;
  // The grid lies over everything else of a view: 16383 keeps 4095 in the key.
  static const unsigned int kGridDrawLevel = 16383;

  static ViewSystem* create();
  static ViewSystem* getInstance() { return mpInstance; }
  void destroy() override;

  // A second instance while one exists is the fatal "ViewSystem already instanced.".
  ViewSystem();
  ~ViewSystem() override;

  // The views are drawn after the units have been updated (after the registered UnitSystem).
  void setup() override;
  void preprocess() override;
  // Draws the enabled game views, 1 to 4 in order.
  void update() override;
  void postprocess() override;

  // The views are not saved with the settings.
  void makePropertyList(PropertyList& list) override;
  // The list of the game views, one row each; choosing a row opens the dialog of that view.
  // Both are UI classes, made through the view editors of engine/upcalls.h.
  void makeUIList(List<UIBase>& list) override;
  // The list's callbacks: a selection does nothing; choosing row r opens the dialog of view
  // r + 1, titled "GAME<r>". Closing the dialog calls eventViewEditEnd, which does nothing.
  void eventSelectList(unsigned int row);
  void eventDecideList(unsigned int row);
  void eventViewEditEnd(UIDialog* dialog);

  // view is 0 to 6; callers keep it in range.
  bool getEnable(unsigned int view) const { return mViews[view].mEnable; }
  void setEnable(unsigned int view, bool enable) { mViews[view].mEnable = enable; }
  bool getGrid(unsigned int view) const { return mViews[view].mGrid; }
  void setGrid(unsigned int view, bool grid) { mViews[view].mGrid = grid; }
  sRect getViewport(unsigned int view) const { return mViews[view].mViewport; }
  void setViewport(unsigned int view, sRect const& rect) { mViews[view].mViewport = rect; }
  sRect getProjection(unsigned int view) const { return mViews[view].mProjection; }
  void setProjection(unsigned int view, sRect const& rect) { mViews[view].mProjection = rect; }
  View& getView(unsigned int view) { return mViews[view]; }

  // The black grid over a projection: a vertical line every 32 units from the left edge and a
  // horizontal one every 32 from the top, inside the rectangle, on the context's current
  // state. Lines are two vertices each, in as many vertex requests as they need.
  static void drawGrid(DrawContext* context, sRect const& projection);
  // The grid's line counts, computed without overflow for any rectangle.
  static unsigned int getGridColumnNum(sRect const& projection);
  static unsigned int getGridRowNum(sRect const& projection);

 private:
  ViewSystem(const ViewSystem&) = delete;
  ViewSystem& operator=(const ViewSystem&) = delete;

  View mViews[kViewNum];

  static ViewSystem* mpInstance;
};
