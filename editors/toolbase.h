// The window of every tool that edits or shows one resource: it knows which class of resource
// the tool edits, reaches the tool's own resource field through an accessor, and gives every
// tool the same File menu ("Open", "Save", "Save as", "Exit"), which never replaces or abandons
// a modified resource without asking "Resource is modified.Do you save it?". The tool registry
// picks tool classes by their resource type, and the UI system refuses a second tool on a
// resource that an open tool manages.
#pragma once

#include "engine/resourcebase.h"
#include "object/property.h"
#include "ui/uiwindow.h"

class UIDialog;
class UIMenu;

class ToolBase : public UIWindow {
  QUORVEL_TYPEINFO_ABSTRACT(ToolBase, "UIWindow")

 public:
  // Window attribute 7, all three boxes, form attribute 3 (scroll bars, flow layout).
  ToolBase();
  ToolBase(unsigned int windowAttribute, bool closeBox, bool minimizeBox, bool maximizeBox,
           unsigned int formAttribute);
  // Deletes the accessor; the resource is the derived tool's to release.
  ~ToolBase() override;

  // Binds the tool's own getter and setter of its resource; the setter holds the tool's
  // reference (adds one on the new resource, releases the old). The label is not copied.
  template <class Tool, class Res>
  void setManagedResource(const char* label, Tool* tool, Res* (Tool::*getter)() const,
                          void (Tool::*setter)(Res*)) {
    setManagedResource<Tool, Res>(label, Res::getStaticTypeInfo(), tool, getter, setter);
  }
  // The same with the accepted resource type given.
  template <class Tool, class Res>
  void setManagedResource(const char* label, const TypeInfo* type, Tool* tool,
                          Res* (Tool::*getter)() const, void (Tool::*setter)(Res*)) {
    delete mpAccessor;
    mpAccessor = new ProxyAccessor<Tool, Res*, ResourceBase*>(tool, getter, setter);
    mpLabel = label;
    mpResourceType = type;
  }
  // The tool's resource, or null without an accessor or a resource.
  ResourceBase* getManagedResource() const;
  // Hands the resource to the tool's setter when its type is the tool's resource type or
  // derives from it; null and other types change nothing.
  void setManagedResource(ResourceBase* resource);
  // The tool system's tool of the resource's type, managing the resource, in a window of the UI;
  // nothing without a tool system, a UI, or a tool of that type. A second tool on a resource an
  // open tool manages is deleted by the UI instead of shown.
  static void openFor(ResourceBase* resource);
  const TypeInfo* getResourceTypeInfo() const { return mpResourceType; }
  const char* getLabel() const { return mpLabel; }

  // Appends "Open", "Save", "Save as", a separator and "Exit" to the menu.
  void makeFileMenu(UIMenu* menu);

  // A modified resource asks first; otherwise the window closes.
  void eventClose() override;

  void eventLoad();
  void eventSave();
  void eventSaveAs();
  // Opens the "Load" dialog.
  void load();
  // The resource of that resource path becomes the tool's; one that cannot be loaded is shown
  // as a failure and the tool keeps what it had.
  void load(const char* path);
  // Traces the open of the file that failed and shows it in a notice.
  static void reportLoadingFail(const char* fullPath);
  // Notes, as the reason of a failed open, that no resource class reads the extension's files.
  static void noteNoResourceClass(const char* extension);
  void save();
  void saveAs();

  // Closing the program's window: each open tool with a modified resource asks its question
  // in turn, front window first; Yes saves and No discards before the next one asks, and once
  // none is left the program ends. Cancel, or a save that is cancelled or fails, keeps the
  // program running. True when no tool has unsaved work, so the program may end at once.
  static bool askBeforeQuit();

  void notifyLoadModifyWarning(UIDialog* dialog);
  void notifyCloseModifyWarning(UIDialog* dialog);
  void notifyLoading(UIDialog* dialog);
  void notifySaving(UIDialog* dialog);
  void notifyLoadSaving(UIDialog* dialog);
  void notifyCloseSaving(UIDialog* dialog);

 private:
  // Writes the resource to the full path through the stream its files are read with. A failed
  // write (no path, a file that cannot be written, a save that answers false) is traced, shown
  // in a notice and leaves the old file as it was.
  static bool writeResource(ResourceBase* resource, const char* fullPath);
  // After the resource was written under a name the user chose: its changes are saved, so its
  // mark goes, and a holder that outlives the tool's reference is not reported as unsaved at
  // the end. Another open tool that edits the same resource keeps it marked and still asks.
  void markSaved(ResourceBase* resource) const;
  void initializeTool();
  bool hasModifiedResource() const;
  void askModified(void (ToolBase::*callback)(UIDialog*));
  void openSaveDialog(void (ToolBase::*callback)(UIDialog*));
  // A resource that cannot be loaded is shown as a failure with the shown path, and the tool
  // keeps its resource.
  void loadAs(const char* path, const TypeInfo* type, const char* shownPath);
  // The window closes; while the program is quitting, the next tool with unsaved work asks.
  void closeTool();
  static ToolBase* findUnsavedTool();
  static void askNextBeforeQuit();

  const char* mpLabel;  // not owned
  const TypeInfo* mpResourceType;
  AccessorBase<ResourceBase*>* mpAccessor;  // owned
  bool mClosing;                            // closed, gone at the end of the frame

  static bool sQuitting;
};
