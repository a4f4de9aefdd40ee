// The unit system as the program sets it up: the "Unit" allocator serves every unit, the
// system sits between the render and HID systems, and a unit added to it plays in the frames
// of the application and is gone with it.
#include <gtest/gtest.h>

#include <string>

#include "animation/unitbase.h"
#include "animation/unitsystem.h"
#include "engine/memorymanager.h"
#include "engine/quorvel.h"
#include "engine/systemmanager.h"
#include "tests/program/programtesting.h"

namespace {

using testing_program::kMainInitializer;

class CountingUnit : public UnitBase {
  QUORVEL_TYPEINFO_NAMED(CountingUnit, "CountingUnit", "UnitBase", TypeInfo::eAttributeNone)

 public:
  void update(float) override { ++mUpdated; }
  unsigned int mUpdated = 0;
};

TEST(ProgramUnits, UnitsLiveInTheUnitAllocatorAndPlayInTheFrames) {
  testing_program::EmptyResources resources;
  testing::internal::CaptureStderr();
  {
    Quorvel application(&kMainInitializer);
    application.setup();
    AllocatorBase* allocator = UnitBase::getAllocator();
    ASSERT_NE(allocator, nullptr);
    EXPECT_STREQ(allocator->getName(), "Unit");
    EXPECT_EQ(allocator, MemoryManager::getInstance()->getAllocator(6));
    SystemManager* systems = SystemManager::getInstance();
    ASSERT_GE(systems->getSystemNum(), 4u);
    EXPECT_EQ(systems->getSystem(3), UnitSystem::getInstance());

    const unsigned int before = allocator->getUsedSize();
    CountingUnit* unit = new CountingUnit;
    EXPECT_GT(allocator->getUsedSize(), before);
    UnitSystem::getInstance()->addUnit(unit);
    application.update(1.0f);
    application.update(1.0f);
    EXPECT_EQ(unit->mUpdated, 2u);
    // Left to the unit system: its destruction deletes the unit before the leak check.
  }
  const std::string trace = testing::internal::GetCapturedStderr();
  EXPECT_EQ(trace.find("leak"), std::string::npos) << trace;
}

}  // namespace
