// The system information window: the four phase orders the system manager resolved, and one
// group per registered system holding the editors of that system's inspector list, which show
// its live settings and statistics. Built once; nothing in it is rebuilt later.
#pragma once

#include "object/objectlist.h"
#include "ui/uiwindow.h"

class PropertyList;
class System;

class SystemInfoWindow : public UIWindow {
  QUORVEL_TYPEINFO(SystemInfoWindow, "UIWindow")

 public:
  // One row of a phase list: the name of a system of that phase's order.
  class SystemOrder : public ObjectBase {
   public:
    // A null system is fatal ("System is NULL.").
    SystemOrder(const char* phase, System* system);
    // One const string named after the phase, on the system's type name.
    void makePropertyList(PropertyList& list) override;
    const char* getPhase() const { return mpPhase; }
    const char* getSystemName() const { return mpSystemName; }

   private:
    const char* mpPhase;
    const char* mpSystemName;  // the registry's copy
  };

  static const unsigned int kPhaseNum = 4;

  SystemInfoWindow();
  // The lists go before the rows they show.
  ~SystemInfoWindow() override;

  const ObjectList& getOrderRows(unsigned int phase) const { return mOrders[phase]; }

 private:
  ObjectList mOrders[kPhaseNum];  // owning
};
