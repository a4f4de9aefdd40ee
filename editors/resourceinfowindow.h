// The resource manager: every resource the resource system holds, with its class, reference
// count and path, listed again on every update of the window. A selected row keeps following
// its resource while others come and go. While shown, each resource has one reference more,
// held by its row, and the selected one a second, held by the window.
#pragma once

#include "foundation/autostring.h"
#include "object/objectlist.h"
#include "ui/uilist.h"
#include "ui/uiwindow.h"

class PropertyList;
class ResourceBase;
class ResourceSystem;
class UIDialog;
class UIParameterControl;

class ResourceInfoWindow : public UIWindow {
  QUORVEL_TYPEINFO(ResourceInfoWindow, "UIWindow")

 public:
  // One row, holding one reference on its resource.
  class ResourceInfo : public ObjectBase {
   public:
    ResourceInfo() : mpResource(nullptr) {}
    ~ResourceInfo() override;

    // Takes a reference on the new resource and releases the old one.
    void setResource(ResourceBase* resource);
    ResourceBase* getResource() const { return mpResource; }
    unsigned int getRefCtr() const;
    void setRefCtr(unsigned int) {}
    AutoString getPath() const;
    void setPath(AutoString) {}

    // "TypeName" (the row object itself), "RefCtr" (u32), "Path" (string).
    void makePropertyList(PropertyList& list) override;

   private:
    ResourceInfo(const ResourceInfo&) = delete;
    ResourceInfo& operator=(const ResourceInfo&) = delete;

    ResourceBase* mpResource;
  };

  // Column 0 shows the class of the row's resource.
  class ResourceList : public UIList {
   public:
    explicit ResourceList(ResourceInfoWindow* window);
    void drawColumn(UIPainter* painter, PropertyBase* property, sRect const& rect,
                    unsigned int alignment, unsigned int row, unsigned int column,
                    sColor color) override;
  };

  ResourceInfoWindow();
  // Releases the selected resource and every row's.
  ~ResourceInfoWindow() override;

  // The form's update, the list stretched down to the client region's bottom, then the rows.
  void update(float delta) override;
  // The resources registered now; dying ones included.
  unsigned int getResourceNum() const;
  void setResourceNum(unsigned int) {}

  // The menu's "New": the picker of the classes that can be made new.
  void eventNew();
  // The menu's "Open": a file dialog over the content folders.
  void eventOpen();
  void notifySelect(UIDialog* dialog);
  void notifyOpen(UIDialog* dialog);
  // A click on a row selects its resource; a double click or Return also opens it in a tool.
  void notifySelectList(unsigned int row);
  void notifyDecideList(unsigned int row);
  // The creatable classes: instantiable resources stored as XML.
  bool enumCallback(const TypeInfo* type);

  ResourceList* getList() const { return mpList; }
  UIParameterControl* getNumberField() const { return mpNumberField; }
  ResourceBase* getSelectedResource() const { return mpSelectedResource; }
  // The rows of the last update.
  const ObjectList& getRows() const { return mRows; }

 private:
  void updateResourceList();
  // Under the resource system's lock: true when a walk would make the same rows again; then
  // selected is the row of the selected resource, if shown.
  bool isRowListCurrent(ResourceSystem* resources, unsigned int* selected);
  void selectResource(unsigned int row);

  ResourceList* mpList;               // a client
  UIParameterControl* mpNumberField;  // a client
  ObjectList mRows;                   // stable: the rows live in the storage
  ResourceInfo* mpRowStorage;         // owned
  unsigned int mRowStorageNum;
  ResourceBase* mpSelectedResource;  // one reference
};
