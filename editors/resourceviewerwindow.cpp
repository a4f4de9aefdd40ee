/*
 * A tool window that can show a resource of any class: it asks the resource for its editors and
 * adopts them as its clients. The constructor binds getResource and setResource to ToolBase, so
 * the resources the File menu loads arrive through setResource, which rebuilds the clients and
 * title. A static object hands ToolWindows the functions that answer a tool's resource type and
 * managed resource and that make this viewer.
 */
#include "editors/resourceviewerwindow.h"

#include "engine/resourceproperty.h"
#include "engine/upcalls.h"
#include "foundation/list.h"
#include "foundation/utils.h"
#include "object/propertylist.h"
#include "ui/uimenu.h"

namespace {

const char* kTitle = "ResourceViewer";

}  // namespace

ResourceViewerWindow::ResourceViewerWindow()
    : ToolBase(eWindowAttributeTitleBar | eWindowAttributeMovable | eWindowAttributeSizable, true,
               true, true, 11),
      mpResource(nullptr) {
  setTitle(kTitle);
  setSize(sSize(256, 256));
  setClientRegion(sRect(0, 16, 256, 256));
  setManagedResource<ResourceViewerWindow, ResourceBase>("Resource", this,
                                                         &ResourceViewerWindow::getResource,
                                                         &ResourceViewerWindow::setResource);
  UIMenu* file = new UIMenu();
  makeFileMenu(file);
  UIMainMenu* bar = new UIMainMenu();
  bar->addItem("File", file);
  setMainMenu(bar);
}

ResourceViewerWindow::~ResourceViewerWindow() {
  // The editors read the resource: they go first.
  removeClient();
  if (mpResource) mpResource->release();
  mpResource = nullptr;
}

void ResourceViewerWindow::setResource(ResourceBase* resource) {
  // The new reference first: the old resource may be the same one.
  if (resource) resource->addRef();
  // The clients go while the old resource still has the window's reference, since the release
  // below may free what they read.
  removeClient();
  if (mpResource) mpResource->release();
  mpResource = resource;
  if (!resource) {
    setTitle(kTitle);
    return;
  }
  List<UIBase> editors;
  resource->makeUIList(editors);
  for (LinkIterator<UIBase> it = editors.begin(); it != editors.end(); ++it) addClient(*it);
  AutoString path = resource->getPath();
  // A resource without a path gets an empty title, not "ResourceViewer", which stands for no
  // resource.
  setTitle(path.empty() ? AutoString() : AutoString(Utils::getFileName(path.c_str())));
}

void ResourceViewerWindow::makePropertyList(PropertyList& list) {
  if (!mpResource) return;
  list.add(new ResourceProperty("Resource", mpResource->getTypeInfo(), &mpResource, 0));
}

namespace {

// The type test guards the static_cast: an object that is no ToolBase, like a null one, answers
// null.
const TypeInfo* resourceTypeOf(ObjectBase* tool) {
  if (!tool || !tool->getTypeInfo()->isDerivedFrom(ToolBase::getStaticTypeInfo())) return nullptr;
  return static_cast<ToolBase*>(tool)->getResourceTypeInfo();
}

ResourceBase* managedResourceOf(ObjectBase* tool) {
  if (!tool || !tool->getTypeInfo()->isDerivedFrom(ToolBase::getStaticTypeInfo())) return nullptr;
  return static_cast<ToolBase*>(tool)->getManagedResource();
}

ObjectBase* makeViewer() { return new ResourceViewerWindow(); }

struct sRegistration {
  sRegistration() {
    ToolWindows::set(resourceTypeOf, makeViewer);
    ToolWindows::setManagedResourceOf(managedResourceOf);
  }
};
// Its constructor registers the functions during static initialization, before main.
const sRegistration gRegistration;

}  // namespace
