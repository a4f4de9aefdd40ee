/*
 * Checks the base class of units through RecordingUnit, since the base itself cannot be
 * instantiated: its defaults and flags, the properties and controls it publishes, and its aligned
 * allocation. The unit system is then driven into its fatal errors, in child processes so that the
 * broken state ends with them. Last comes the inspector list of passes, whose cells read the pass
 * fields directly and which therefore goes before the system does.
 */
#include "animation/unitbase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "animation/unitsystem.h"
#include "foundation/allocator.h"
#include "object/control.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "tests/animation/unittesting.h"
#include "ui/uilist.h"

namespace {

using testing_units::RecordingUnit;

TEST(UnitBase, IsRegisteredAbstractUnderObjectBase) {
  // An abstract class can still be found by name and yields the same type object, but asking it
  // for an instance gives null.
  const TypeInfo* type = TypeInfo::find("UnitBase");
  ASSERT_EQ(type, UnitBase::getStaticTypeInfo());
  EXPECT_EQ(type->getAttribute(), 1u);
  EXPECT_STREQ(type->getBase()->getName(), "ObjectBase");
  EXPECT_EQ(type->newInstance(), nullptr);
}

TEST(UnitBase, StartsUpdatedAndDrawnInTheFirstGameViewWithoutAGroup) {
  RecordingUnit unit;
  EXPECT_EQ(unit.getSystemStatus(), 0u);
  // Bit 0 is update and bit 1 is draw, so both on give 3. Turning update off leaves 2; turning
  // draw off and update back on leaves 1.
  EXPECT_EQ(unit.getStatus(), 3u);
  EXPECT_EQ(unit.getCategory(), 0xFFFFFFFFu);
  // All bits set stands for no group, which leaves 0 free as an ordinary group index.
  EXPECT_EQ(unit.getPriorityGroup(), 0xFFFFFFFFu);
  EXPECT_EQ(unit.getUpdatePass(), 1u);
  // The value is a mask, not an index: 2 is bit 1, the bit of the first game view.
  EXPECT_EQ(unit.getView(), 2u);
  EXPECT_TRUE(unit.isEnable());
  EXPECT_STREQ(unit.getTypeName(), "RecordingUnit");
  unit.setUpdate(false);
  EXPECT_EQ(unit.getStatus(), 2u);
  unit.setDraw(false);
  unit.setUpdate(true);
  EXPECT_EQ(unit.getStatus(), 1u);
  unit.setSelect(true);
  EXPECT_TRUE(unit.isSelected());
  // Selection is bit 16 of the system status, a separate word from the status that holds update
  // and draw.
  EXPECT_EQ(unit.getSystemStatus(), 0x10000u);
  unit.setSelect(false);
  EXPECT_EQ(unit.getSystemStatus(), 0u);
}

TEST(UnitBase, PublishesTypeNameAndFourFieldsAndAViewFlagControl) {
  RecordingUnit unit;
  unit.setCategory(5);
  PropertyList properties;
  unit.makePropertyList(properties);
  struct Case {
    const char* name;
    unsigned int type;
  };
  const Case kCases[] = {
      {"TypeName", 21}, {"Status", 8}, {"Category", 8}, {"PriorityGroup", 8}, {"View", 8}};
  // Stops the test before the loop, which would otherwise index past the table if more properties
  // were published.
  ASSERT_EQ(properties.size(), 5u);
  unsigned int i = 0;
  for (PropertyBase* property : properties) {
    EXPECT_STREQ(property->getName(), kCases[i].name);
    EXPECT_EQ(property->getType(), kCases[i].type) << kCases[i].name;
    ++i;
  }
  EXPECT_STREQ(properties[0]->getByType<const char*>(~0u), "RecordingUnit");
  // The type name is read-only: the write is accepted without an error and has no effect on the
  // unit.
  properties[0]->setByType<const char*>("Other", ~0u);
  EXPECT_STREQ(unit.getTypeName(), "RecordingUnit");
  EXPECT_EQ(properties[2]->getByType<unsigned int>(~0u), 5u);
  // The property refers to the unit's own field, so a write through it is seen by the getter at
  // once.
  properties[4]->setByType<unsigned int>(8u, ~0u);
  EXPECT_EQ(unit.getView(), 8u);

  List<ControlBase> controls;
  unit.makeControlList(controls);
  // Controls come in the order of the properties, which is why one table of names serves for both.
  ASSERT_EQ(controls.size(), 5u);
  i = 0;
  for (ControlBase* control : controls) {
    EXPECT_STREQ(control->getName(), kCases[i++].name);
  }
  // The cast is unchecked and relies on the fifth control being the property control for View.
  const PropertyControl* view = static_cast<const PropertyControl*>(controls[4]);
  ASSERT_NE(view->getMaskInfo(), nullptr);
  ASSERT_EQ(view->getArrayNum(), 4u);
  for (unsigned int row = 0; row < 4; ++row) {
    EXPECT_EQ(std::string(view->getMaskInfo()[row].mpName), "View" + std::to_string(row));
    // Rows 0 to 3 carry the masks 2, 4, 8 and 16. Bit 0 has no row, so the default value 2 shows
    // as View0.
    EXPECT_EQ(view->getMaskInfo()[row].mMask, 2u << row);
  }
  // The list does not delete its controls here; the caller does.
  for (ControlBase* control : controls) delete control;
}

TEST(UnitBase, UnitsAndTheirBuffersAreSixteenByteAligned) {
  // Eight units are alive together, so they have different addresses and one lucky allocation
  // cannot pass the test.
  std::vector<RecordingUnit*> units;
  for (int i = 0; i < 8; ++i) units.push_back(new RecordingUnit);
  for (RecordingUnit* unit : units) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(unit) % 16, 0u);
    delete unit;
  }
  // None of these sizes is a multiple of 16, so the alignment has to come from the allocator and
  // not from the size.
  for (unsigned int size : {1u, 7u, 24u, 100u}) {
    void* block = UnitBase::allocate(size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u) << size;
    UnitBase::deallocate(block);
  }
}

TEST(UnitBaseDeathTest, ASecondAllocatorIsFatal) {
  // The statement runs in a child process, so the allocator it sets does not carry over to other
  // tests.
  EXPECT_DEATH(
      {
        UnitBase::setAllocator(AllocatorBase::getGlobalAllocator());
        UnitBase::setAllocator(AllocatorBase::getGlobalAllocator());
      },
      "\\) : Allocator already set\\.");
}

// What the unit system refuses: units it already knows, clashing group names, a second
// instance and a cycle of group dependencies.
TEST(UnitSystemDeathTest, KnownUnitsClashingGroupsAndCyclesAreFatal) {
  // The lambdas capture nothing, so they convert to plain function pointers. Each case builds its
  // own unit system and frees nothing, because its process is expected to die.
  struct Case {
    const char* what;
    void (*run)();
    const char* message;
  };
  const Case kCases[] = {
      {"added twice",
       [] {
         // Without a preprocess the first unit is still pending, so the second add meets it in the
         // list of additions.
         UnitSystem* units = UnitSystem::create();
         RecordingUnit* unit = new RecordingUnit;
         units->addUnit(unit);
         units->addUnit(unit);
       },
       "Unit already exists in mAddUnitList\\."},
      {"added when live",
       [] {
         UnitSystem* units = UnitSystem::create();
         RecordingUnit* unit = new RecordingUnit;
         units->addUnit(unit);
         // The merge moves the unit from the pending list to the live one, so a different check
         // has to catch the repeat.
         units->preprocess();
         units->addUnit(unit);
       },
       "Unit already exists in mUnitList\\."},
      {"added while waiting for deletion",
       [] {
         UnitSystem* units = UnitSystem::create();
         RecordingUnit* unit = new RecordingUnit;
         units->addUnit(unit);
         units->preprocess();
         unit->kill();
         // A killed unit is moved to the removal list here but not yet freed, so the pointer is
         // still valid for the call that follows.
         units->postprocess();
         units->addUnit(unit);
       },
       "Unit already exists in mRemoveUnitList\\."},
      {"removed while waiting for deletion",
       [] {
         UnitSystem* units = UnitSystem::create();
         RecordingUnit* unit = new RecordingUnit;
         units->addUnit(unit);
         units->preprocess();
         unit->kill();
         units->postprocess();
         // A second kill must be refused while the unit waits, or it would be queued for deletion
         // twice.
         unit->kill();
       },
       "Unit already exists in mRemoveUnitList\\."},
      {"a name twice",
       [] {
         UnitSystem* units = UnitSystem::create();
         units->setPriorityGroupName(0, "Enemy");
         // Groups are identified by the hash of their name, so one name at two indices is as
         // ambiguous as two names with one hash.
         units->setPriorityGroupName(1, "Enemy");
       },
       "PriorityGroup already exist or hash conflict\\."},
      {"a second instance",
       [] {
         UnitSystem::create();
         // The constructor is called directly, so the check has to hold for it as well as for
         // create.
         new UnitSystem;
       },
       "UnitSystem already instanced\\."},
      {"a cycle",
       [] {
         UnitSystem* units = UnitSystem::create();
         units->setPriorityGroupName(0, "Egg");
         units->setPriorityGroupName(1, "Hen");
         // Either dependency alone is valid. Together they make each group wait for the other,
         // which leaves no order to run them in.
         units->addPriorityGroupDependency("Egg", "Hen");
         units->addPriorityGroupDependency("Hen", "Egg");
         units->preprocess();
       },
       "PriorityGroup dependency is cyclic\\."},
  };
  for (const Case& c : kCases) EXPECT_DEATH(c.run(), c.message) << c.what;
}

// The inspector's list of the passes: one row per pass, four centred columns on the passes' own
// fields, 306 x 146.
TEST(UnitSystemList, ThePassListShowsTheEightPasses) {
  // Whatever creation writes to stderr is caught and dropped to keep the test output readable.
  testing::internal::CaptureStderr();
  UnitSystem* units = UnitSystem::create();
  testing::internal::GetCapturedStderr();
  List<UIBase> made;
  units->makeUIList(made);
  ASSERT_EQ(made.size(), 1u);
  UIList* list = static_cast<UIList*>(made[0]);
  EXPECT_EQ(list->getSize().width, 306u);
  EXPECT_EQ(list->getSize().height, 146u);
  const unsigned int passes = UnitSystem::kPassNum;
  ASSERT_EQ(list->getRowCount(), passes);
  // The widths add up to 304, two less than the 306 of the list.
  const struct {
    const char* name;
    unsigned int type, width;
  } kColumns[] = {{"Name", ePropertyConstString, 96},
                  {"Enable", ePropertyBool, 64},
                  {"Parallel", ePropertyBool, 64},
                  {"Callback", ePropertyBool, 80}};
  ASSERT_EQ(list->getColumnCount(), 4u);
  for (unsigned int i = 0; i < 4; ++i) {
    EXPECT_STREQ(list->getColumn(i)->getName(), kColumns[i].name);
    EXPECT_EQ(list->getColumn(i)->getType(), kColumns[i].type);
    EXPECT_EQ(list->getColumn(i)->getWidth(), kColumns[i].width);
    EXPECT_EQ(list->getColumn(i)->getAlignment(),
              static_cast<unsigned int>(UIList::eColumnAlignmentCenter));
  }
  char buffer[PropertyBase::StringBufferSize];
  for (unsigned int row = 0; row < passes; ++row) {
    PropertyBase* name = list->getRow(row)->find("Name", ePropertyConstString);
    ASSERT_NE(name, nullptr);
    // One buffer serves all the rows, so the text is compared as a string before the next row can
    // overwrite it.
    EXPECT_EQ(std::string(name->getString(buffer, ~0u)), "Pass" + std::to_string(row));
  }
  // The cells are the passes' own fields.
  units->setPassEnable(3, true);
  // The property is fetched once and read twice. It turns false after the second call without the
  // list being rebuilt, so the cell holds no copy.
  PropertyBase* enable = list->getRow(3)->find("Enable", ePropertyBool);
  ASSERT_NE(enable, nullptr);
  EXPECT_TRUE(enable->getByType<bool>(~0u));
  units->setPassEnable(3, false);
  EXPECT_FALSE(enable->getByType<bool>(~0u));
  // The cells point into the unit system's passes, so the list is deleted while the system still
  // exists.
  delete list;
  testing::internal::CaptureStderr();
  units->destroy();
  testing::internal::GetCapturedStderr();
}

}  // namespace
