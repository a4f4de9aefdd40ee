// Calls that the engine makes into the layers above it, one registration point each. Each
// point says who fills it and when; a point nobody filled does nothing, so the engine runs
// and is tested alone. Everything here is used on the main thread only.
#pragma once

#include "foundation/types.h"

class DrawContext;
class ObjectBase;
class ResourceBase;
class TypeInfo;
class UIBase;
class ViewSystem;
template <typename T>
class List;

// The window's content size changed. The application's window handler calls every listener,
// in the order they joined, after it stored the new size (a move without a change of size
// calls none). The systems join when they are constructed and leave when they are destroyed,
// so the application creates them in the order their reactions must run:
//   RenderSystem  clears the window at its new size (reset);
//   ViewSystem    sets views 0, 5 and 6 (the views over the whole window) to the new size;
//   UISystem      leaves no window active and clears the focus and the mouse capture
//                 (resetLayout).
class WindowSizeListeners {
 public:
  typedef void (*Listener)(void* target, sSize const& size);

  static const unsigned int kListenerNum = 8;

  // A target joins once; more than kListenerNum is the fatal "Too many window size listeners.".
  static void join(Listener listener, void* target);
  // Leaving without having joined does nothing.
  static void leave(void* target);
  static void notify(sSize const& size);
};

// What a game view draws besides its grid. ViewSystem::View::draw sets the context to the
// view, then calls the drawer of each slot in this order, with the grid between the game-view
// controls and the overlay:
//   eSlotUnits             UnitSystem::draw: the units visible in the view;
//   eSlotGameViewControls  UISystem::draw(DrawContext*): the handle controls of the view;
//   (the grid, when the view has it set)
//   eSlotOverlay           ToolSystem::draw: the overlay's deferred records for the view.
// A system sets its slot when it is constructed and clears it when it is destroyed; an empty
// slot draws nothing.
class ViewDrawers {
 public:
  enum eSlot { eSlotUnits = 0, eSlotGameViewControls = 1, eSlotOverlay = 2, eSlotNum = 3 };

  typedef void (*Drawer)(void* target, DrawContext* context);

  // A null drawer empties the slot.
  static void set(eSlot slot, Drawer drawer, void* target);
  // Empties the slot only while target still fills it.
  static void clear(eSlot slot, void* target);
  static void draw(eSlot slot, DrawContext* context);
};

// Tool windows for ToolSystem::createTool and for the UI system, which refuses a second tool
// window on one resource. The overlay finds the tool classes (derived from "ToolBase") through
// the type registry; what it cannot know of them comes from here. editors/ sets all three from
// a static initialiser; unset, no tool matches, there is no viewer and no tool manages a
// resource.
class ToolWindows {
 public:
  // The resource type that a new instance of a tool class edits (ToolBase::getResourceTypeInfo).
  typedef const TypeInfo* (*ResourceTypeOf)(ObjectBase* tool);
  // A new generic viewer (ResourceViewerWindow), for a resource type no tool edits.
  typedef ObjectBase* (*ViewerMaker)();
  // The resource a tool window manages (ToolBase::getManagedResource), or null.
  typedef ResourceBase* (*ManagedResourceOf)(ObjectBase* tool);

  static void set(ResourceTypeOf resourceTypeOf, ViewerMaker viewerMaker);
  static void setManagedResourceOf(ManagedResourceOf managedResourceOf);
  static const TypeInfo* getResourceType(ObjectBase* tool);
  static ObjectBase* makeViewer();
  // Null for a window that is no tool.
  static ResourceBase* getManagedResource(ObjectBase* tool);
};

// The view system's inspector: the list of the game views and the dialog that edits one view,
// both made of UI classes. The UI layer sets the list maker and the editors the dialog opener,
// each from a static initialiser; unset, the inspector shows no list and choosing a row opens
// nothing.
class ViewEditors {
 public:
  // Appends to the inspector list one UIList over views 1 to 4 (ViewSystem::getView), bound to
  // the system's eventSelectList and eventDecideList, with the columns "Name", "Enable",
  // "Grid", "Viewport" and "Projection".
  typedef void (*ListMaker)(ViewSystem* views, List<UIBase>& list);
  // Opens the dialog of one view with the title, bound to the system's eventViewEditEnd, and
  // hands it to the UI system (UISystem::addWindow).
  typedef void (*DialogOpener)(ViewSystem* views, unsigned int view, const char* title);

  static void set(ListMaker listMaker, DialogOpener dialogOpener);
  static void setListMaker(ListMaker listMaker);
  static void setDialogOpener(DialogOpener dialogOpener);
  static void makeList(ViewSystem* views, List<UIBase>& list);
  static void openDialog(ViewSystem* views, unsigned int view, const char* title);
};

// What closing the program's window does with unsaved work. The tool windows (editors/) set the
// asker from a static initialiser: it answers true when the program may end now, else it asks
// about each unsaved resource and ends the program itself (Application::quit) once the answers
// allow it. Unset, closing the window ends the program.
class QuitQuestions {
 public:
  typedef bool (*Asker)();

  static void set(Asker asker);
  static bool ask();
};
