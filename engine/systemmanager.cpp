/*
 * Drives registered systems through four lists that order() computes and the phase methods merely
 * walk. One routine, resolveDependency(), builds all four, told apart by the member function
 * pointers it receives. setup(), makePropertyList() and makeUIList() go by registration order
 * instead, so they work before any order exists. The calls need a sequence: register, setup(),
 * order(), then the frame phases and at last destroy().
 */
#include "engine/systemmanager.h"

#include "foundation/debug.h"
#include "foundation/singleton.h"
#include "object/objectproperty.h"
#include "object/propertylist.h"

SystemManager* SystemManager::mpInstance = nullptr;

QUORVEL_SINGLETON_CREATE(SystemManager)

void SystemManager::destroy() {
  // The instance pointer stays set while the systems are destroyed, so they can still reach the
  // manager through getInstance(); it is null by the time the manager's own destructor runs.
  SystemManager* manager = mpInstance;
  if (!manager) return;
  for (LinkIterator<System> it = manager->mDestroyOrder.begin(); it != manager->mDestroyOrder.end();
       ++it)
    (*it)->destroy();
  mpInstance = nullptr;
  delete manager;
}

SystemManager::SystemManager()
    : mSystems(0), mPreprocessOrder(0), mUpdateOrder(0), mPostprocessOrder(0), mDestroyOrder(0) {
  QUORVEL_SINGLETON_CLAIM(SystemManager);
  DEV_TRACE("SystemManager : start.\n");
  mSystems.reserve(16);
}

SystemManager::~SystemManager() { DEV_TRACE("SystemManager : end.\n"); }

void SystemManager::setup() {
  for (unsigned int i = 0; i < mSystems.size(); ++i) mSystems[i]->setup();
}

// Flags and dependencies are read only here, so later changes wait for the next call. destroy()
// also walks a list built here: before the first call that list is empty and no system's destroy()
// runs.
void SystemManager::order() {
  resolvePreprocessDependency();
  resolveUpdateDependency();
  resolvePostprocessDependency();
  resolveDestroyDependency();
}

void SystemManager::preprocess() {
  for (LinkIterator<System> it = mPreprocessOrder.begin(); it != mPreprocessOrder.end(); ++it)
    (*it)->preprocess();
}

void SystemManager::update() {
  for (LinkIterator<System> it = mUpdateOrder.begin(); it != mUpdateOrder.end(); ++it)
    (*it)->update();
}

void SystemManager::postprocess() {
  for (LinkIterator<System> it = mPostprocessOrder.begin(); it != mPostprocessOrder.end(); ++it)
    (*it)->postprocess();
}

void SystemManager::makePropertyList(PropertyList& list) {
  // Embedded and stable: reading the settings file fills each system in place.
  for (unsigned int i = 0; i < mSystems.size(); ++i) {
    System* system = mSystems[i];
    // Two systems of one type would get properties of the same name.
    list.add(new ObjectProperty(system->getTypeInfo()->getName(), system, 1));
  }
}

void SystemManager::makeUIList(List<UIBase>& list) {
  for (unsigned int i = 0; i < mSystems.size(); ++i) mSystems[i]->makeUIList(list);
}

void SystemManager::resolvePreprocessDependency() {
  resolveDependency(mPreprocessOrder, &System::isPreprocessEnable,
                    &System::getPreprocessDependency);
}

void SystemManager::resolveUpdateDependency() {
  resolveDependency(mUpdateOrder, &System::isUpdateEnable, &System::getUpdateDependency);
}

void SystemManager::resolvePostprocessDependency() {
  resolveDependency(mPostprocessOrder, &System::isPostprocessEnable,
                    &System::getPostprocessDependency);
}

// A system named as a dependency here is destroyed before the one that names it.
void SystemManager::resolveDestroyDependency() {
  // Destruction has no flag: every system takes part.
  resolveDependency(mDestroyOrder, nullptr, &System::getDestroyDependency);
}

void SystemManager::resolveDependency(List<System>& order, EnableFunction isEnable,
                                      DependencyFunction getDependency) {
  // Rebuilds rather than appends, so order() must not be called from inside a phase, whose loop is
  // walking this list.
  order.clear();
  List<System> waiting(mSystems.size());
  for (unsigned int i = 0; i < mSystems.size(); ++i) {
    System* system = mSystems[i];
    if (isEnable && !(system->*isEnable)()) continue;
    if ((system->*getDependency)().empty()) {
      // Systems without dependencies go ahead of all others: with A needing B and registered
      // first, the order is still B, A.
      order.addLast(system);
    } else {
      waiting.addLast(system);
    }
  }

  // A dependency that is not waiting counts as met: already placed, out of the phase, never
  // registered, or null.
  while (!waiting.empty()) {
    bool placed = false;
    LinkIterator<System> it = waiting.begin();
    while (it != waiting.end()) {
      System* system = *it;
      const List<System>& dependency = (system->*getDependency)();
      unsigned int met = 0;
      for (LinkIterator<System> d = dependency.begin(); d != dependency.end(); ++d) {
        // With one dependency placed and one still waiting, met is 1 of 2 and the system stays. A
        // system that names itself is never met.
        if (waiting.find(*d) == waiting.end()) ++met;
      }
      if (met == dependency.size()) {
        order.addLast(system);
        it = waiting.remove(it);
        placed = true;
        // After placing a system the pass skips the next waiting one; the resolved orders
        // depend on it.
        ++it;
      } else {
        ++it;
      }
    }
    // A pass that places nothing leaves the list as it was, so every later pass would too.
    DEV_CHECK(placed, "System dependency cycle detected.");
  }
}
