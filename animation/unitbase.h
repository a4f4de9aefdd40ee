// Base of every game object. A unit carries its bookkeeping (status bits, category, priority
// group, update passes, views) and is updated and drawn by the UnitSystem, which owns it once
// added: update(delta) runs in the unit system's passes, draw(context) when a game view draws,
// both possibly on job threads, each unit on one thread at a time.
#pragma once

#include <cstddef>

#include "foundation/allocator.h"
#include "foundation/types.h"
#include "object/objectbase.h"

class DrawContext;
class PropertyList;
class ControlBase;

class UnitBase : public ObjectBase {
  QUORVEL_TYPEINFO_ABSTRACT(UnitBase, "ObjectBase")

 public:
  // System status bits: the unit system's, and the unit manager's selection.
  enum eSystemStatus {
    eSystemStatusPendingAdd = 0x1,
    eSystemStatusRemoving = 0x2,
    eSystemStatusSelected = 0x10000,
  };
  // Status bits: Update puts the unit in the order list, Draw has it drawn.
  enum eStatus { eStatusUpdate = 0x1, eStatusDraw = 0x2 };

  UnitBase();
  ~UnitBase() override;

  // "TypeName" (read only), "Status", "Category", "PriorityGroup", "View".
  void makePropertyList(PropertyList& list) override;
  // The same five; "View" is a flag control of the four game views.
  void makeControlList(List<ControlBase>& list) override;

  // After the operations of ObjectBase. Both do nothing here.
  virtual void update(float delta);
  virtual void draw(DrawContext* context) const;

  // Asks the unit system to remove this unit; it is deleted a frame after the removal is seen.
  void kill();

  u32 getSystemStatus() const { return mSystemStatus; }
  void setSystemStatus(u32 status) { mSystemStatus = status; }
  bool isSelected() const { return (mSystemStatus & eSystemStatusSelected) != 0; }
  void setSelect(bool select);
  // False once removal was asked for.
  bool isEnable() const { return (mSystemStatus & eSystemStatusRemoving) == 0; }

  u32 getStatus() const { return mStatus; }
  void setStatus(u32 status) { mStatus = status; }
  void setUpdate(bool update);
  void setDraw(bool draw);

  u32 getCategory() const { return mCategory; }
  void setCategory(u32 category) { mCategory = category; }
  // The hash of the group's name.
  u32 getPriorityGroup() const { return mPriorityGroup; }
  void setPriorityGroup(u32 hash) { mPriorityGroup = hash; }
  // Bit 1 << p: updated in pass p.
  u32 getUpdatePass() const { return mUpdatePass; }
  void setUpdatePass(u32 mask) { mUpdatePass = mask; }
  // Bit 1 << v: drawn in view v.
  u32 getView() const { return mView; }
  void setView(u32 mask) { mView = mask; }

  const char* getTypeName() const { return getTypeInfo()->getName(); }

  // Every unit and the units' own buffers come from here: the "Unit" allocator once set (a
  // second call is the fatal "Allocator already set."), the global heap until then. Blocks are
  // 16-byte aligned, so any member fits.
  static void setAllocator(AllocatorBase* allocator);
  static AllocatorBase* getAllocator() { return mpAllocator; }
  static void* allocate(unsigned int size);
  static void deallocate(void* pointer);

  static void* operator new(std::size_t size);
  static void operator delete(void* pointer);

  static const unsigned int kAllocationAlignment = 16;

 private:
  UnitBase(const UnitBase&) = delete;
  UnitBase& operator=(const UnitBase&) = delete;

  // "TypeName" reads the class's name; writing it changes nothing.
  const char* getTypeNameProperty() const { return getTypeName(); }
  void setTypeNameProperty(const char*) {}

  u32 mSystemStatus;
  u32 mStatus;
  u32 mCategory;
  u32 mPriorityGroup;
  u32 mUpdatePass;
  u32 mView;

  static AllocatorBase* mpAllocator;
};
