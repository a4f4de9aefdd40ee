// Holds every engine system in registration order, resolves from their phase flags and declared
// dependencies one order for each phase (preprocess, update, postprocess, destroy), and drives
// them through setup, the frame phases and destruction. Its property list, one object property
// per system, is the content of the settings file.
#pragma once

#include "engine/system.h"
#include "foundation/list.h"
#include "foundation/vector.h"
#include "object/objectbase.h"

class SystemManager : public ObjectBase {
  QUORVEL_TYPEINFO_SINGLETON(SystemManager, "ObjectBase")

 public:
  // Made by the Application constructor; create() makes the one manager when none exists.
  static SystemManager* create();
  static SystemManager* getInstance() { return mpInstance; }
  // Each system's destroy() in the destroy order, then the manager deletes itself.
  static void destroy();

  // A second manager while one exists is fatal.
  SystemManager();
  ~SystemManager() override;

  // No check for duplicates or null.
  void addSystem(System* system) { mSystems.addLast(system); }
  unsigned int getSystemNum() const { return mSystems.size(); }
  System* getSystem(unsigned int index) const { return mSystems[index]; }

  const List<System>& getPreprocessOrder() const { return mPreprocessOrder; }
  const List<System>& getUpdateOrder() const { return mUpdateOrder; }
  const List<System>& getPostprocessOrder() const { return mPostprocessOrder; }
  const List<System>& getDestroyOrder() const { return mDestroyOrder; }

  // setup() of every system in registration order (they declare their dependencies there).
  void setup();
  // Resolves the four orders anew; a system registered later takes part only from then on.
  void order();
  // The phase of every system in that phase's order; the flags decided membership in order().
  void preprocess();
  void update();
  void postprocess();

  // One stable object property per system, named after its type, element count 1.
  void makePropertyList(PropertyList& list) override;
  void makeUIList(List<UIBase>& list) override;

 private:
  typedef bool (System::*EnableFunction)() const;
  typedef const List<System>& (System::*DependencyFunction)() const;

  void resolvePreprocessDependency();
  void resolveUpdateDependency();
  void resolvePostprocessDependency();
  void resolveDestroyDependency();
  void resolveDependency(List<System>& order, EnableFunction isEnable,
                         DependencyFunction getDependency);

  Vector<System> mSystems;
  List<System> mPreprocessOrder;
  List<System> mUpdateOrder;
  List<System> mPostprocessOrder;
  List<System> mDestroyOrder;

  static SystemManager* mpInstance;
};
