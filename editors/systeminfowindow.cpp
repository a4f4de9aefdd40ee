/*
 * Fills a window once, in its constructor, from the system manager. Each phase's order is copied
 * into SystemOrder rows in mOrders, and a list control shows those rows by pointer; after them
 * each system's own editors are put in a group of its own. Without a manager the four lists stay
 * empty and no system groups follow.
 */
#include "editors/systeminfowindow.h"

#include "engine/system.h"
#include "engine/systemmanager.h"
#include "foundation/debug.h"
#include "foundation/list.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "ui/uibutton.h"
#include "ui/uilist.h"
#include "ui/uimenu.h"

namespace {

// Indexed by phase, in step with the order array in the constructor: index 2 is "Postprocess" here
// and getPostprocessOrder there. Change both together, or a list shows another phase's systems.
const char* const kPhaseNames[SystemInfoWindow::kPhaseNum] = {"Preprocess", "Update", "Postprocess",
                                                              "Destroy"};
const unsigned int kOrderColumnWidth = 96;
const sSize kOrderListSize(98, 98);

}  // namespace

// The phase pointer is kept, not copied, so the text must outlive the row; the names in
// kPhaseNames are literals and do.
SystemInfoWindow::SystemOrder::SystemOrder(const char* phase, System* system)
    : mpPhase(phase), mpSystemName(nullptr) {
  DEV_CHECK(system != nullptr, "System is NULL.");
  mpSystemName = system->getTypeInfo()->getName();
}

void SystemInfoWindow::SystemOrder::makePropertyList(PropertyList& list) {
  // The property bears the same name as the column that the constructor adds for this phase.
  list.add(new ReferenceProperty<const char*>(mpPhase, &mpSystemName, 0));
}

SystemInfoWindow::SystemInfoWindow()
    : UIWindow(eStyleConvex,
               eWindowAttributeTitleBar | eWindowAttributeMovable | eWindowAttributeSizable, true,
               true, true, UIForm::eFormAttributeScrollBar | UIForm::eFormAttributeFlowLayout,
               nullptr) {
  setTitle("SystemInformation");
  setSize(sSize(256, 256));

  SystemManager* manager = SystemManager::getInstance();
  UIGroup* orderGroup = new UIGroup("System Order");
  orderGroup->setAttribute(eAttributeLayout);
  for (unsigned int phase = 0; phase < kPhaseNum; ++phase) {
    ObjectList& rows = mOrders[phase];
    rows.setContentStability(false);
    if (manager) {
      const List<System>* order[kPhaseNum] = {&manager->getPreprocessOrder(),
                                              &manager->getUpdateOrder(),
                                              &manager->getPostprocessOrder(),
                                              &manager->getDestroyOrder()};
      for (LinkIterator<System> it = order[phase]->begin(); it != order[phase]->end(); ++it)
        rows.addLast(new SystemOrder(kPhaseNames[phase], *it));
    }
    UIList* list = new UIList(false);
    list->addColumn(kPhaseNames[phase], ePropertyConstString, kOrderColumnWidth,
                    UIList::eColumnAlignmentLeft);
    // The control gets the address of a member of this window, so it must be gone before mOrders
    // is.
    list->setObjectList(&rows);
    list->setSize(kOrderListSize);
    orderGroup->add(list);
  }
  addClient(orderGroup);

  if (manager) {
    for (unsigned int i = 0; i < manager->getSystemNum(); ++i) {
      System* system = manager->getSystem(i);
      UIGroup* group = new UIGroup(system->getTypeInfo()->getName());
      group->setAttribute(eAttributeLayout);
      List<UIBase> elements;
      system->makeUIList(elements);
      for (LinkIterator<UIBase> it = elements.begin(); it != elements.end(); ++it) group->add(*it);
      addClient(group);
    }
  }

  // "Open" and "Close" have no action.
  UIMenu* file = new UIMenu();
  file->addItem("Open");
  file->addItem("Close");
  UIMainMenu* bar = new UIMainMenu();
  bar->addItem("File", file);
  setMainMenu(bar);
}

// Members are destroyed after this body but before the UIWindow base. Clients left to the base
// would for a while point at rows already deleted with mOrders.
SystemInfoWindow::~SystemInfoWindow() { removeClient(); }
