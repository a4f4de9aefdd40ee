// The unit manager over a real unit system: filters, the selection held by the units, New and
// Delete from its menu, the viewer on decide, and the unit viewer letting go of a killed unit.
#include "animation/unitinfowindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/unitsystem.h"
#include "editors/uiobjectdialog.h"
#include "editors/uitextcontrol.h"
#include "foundation/utils.h"
#include "object/control.h"
#include "object/property.h"
#include "object/upcalls.h"
#include "tests/animation/unittesting.h"
#include "tests/ui/uiinputtesting.h"
#include "ui/uidesktop.h"
#include "ui/uimenu.h"
#include "ui/upcalls.h"

namespace {

using testing_units::RecordingUnit;

// Puts a real unit system beside the UI of the input fixture. It is created after the UI and
// destroyed before it, so the UI is there for the whole life of the units.
class UnitManager : public testing_ui::UIInputFixture {
 protected:
  void SetUp() override {
    UIInputFixture::SetUp();
    testing::internal::CaptureStderr();
    mpUnits = UnitSystem::create();
    testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    testing::internal::CaptureStderr();
    mpUnits->destroy();
    testing::internal::GetCapturedStderr();
    UIInputFixture::TearDown();
  }

  // The unit is only queued here and joins the live list at the next preprocess. The unit system
  // deletes it, so the pointer a test keeps is good until the frame in which a killed unit is
  // freed.
  RecordingUnit* addUnit(unsigned int category, u32 group = 0xFFFFFFFFu) {
    RecordingUnit* unit = new RecordingUnit;
    unit->setCategory(category);
    unit->setPriorityGroup(group);
    mpUnits->addUnit(unit);
    return unit;
  }
  // One frame of the unit system's merges and deletions around the UI's frame.
  void unitFrame() {
    // The order matters: queued units are merged before the windows update and can be listed in
    // the same frame, while killed ones are taken out only after the windows have run.
    mpUnits->preprocess();
    frame();
    mpUnits->postprocess();
  }
  // Copies the window's linked list into a vector, so one comparison checks both the units and
  // their order.
  static std::vector<const ObjectBase*> shown(const UnitInfoWindow& window) {
    std::vector<const ObjectBase*> out;
    for (LinkIterator<ObjectBase> it = window.getShownUnits().begin();
         it != window.getShownUnits().end(); ++it)
      out.push_back(*it);
    return out;
  }
  // The UI keeps the window, so tests do not delete it. The frame lays it out and fills its list
  // before a test looks at rows or positions.
  UnitInfoWindow* openManager() {
    UnitInfoWindow* window = new UnitInfoWindow;
    mpUI->addWindow(window);
    unitFrame();
    return window;
  }
  // Gives the first object dialog in the UI's window order, or null when none is open, which is
  // also how a test sees that the dialog has closed.
  UIObjectDialog* frontPicker() const {
    for (LinkIterator<UIWindow> it = mpUI->getWindowList().begin();
         it != mpUI->getWindowList().end(); ++it)
      if (UIObjectDialog* picker = dynamic_cast<UIObjectDialog*>(*it)) return picker;
    return nullptr;
  }

  UnitSystem* mpUnits = nullptr;
};

TEST_F(UnitManager, TheWindowIsBuiltAsTheDesktopOpensIt) {
  // Goes through the hook the desktop uses, so this also checks that a maker is installed there.
  UIWindow* made = DesktopWindows::makeUnitManager();
  ASSERT_NE(made, nullptr);
  UnitInfoWindow* window = made->cast<UnitInfoWindow>();
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(window->getTitle().c_str(), "UnitInformation");
  EXPECT_EQ(window->getSize().width, 512u);
  EXPECT_EQ(window->getSize().height, 256u);
  UIMainMenu* bar = window->getMainMenu();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->getItemNum(), 1u);
  EXPECT_STREQ(bar->getItem(0)->getName(), "Edit");
  UIMenu* edit = bar->getItem(0)->getSubMenu();
  ASSERT_EQ(edit->getItemNum(), 2u);
  EXPECT_STREQ(edit->getItem(0)->getName(), "New");
  EXPECT_STREQ(edit->getItem(1)->getName(), "Delete");
  UIList* list = window->getUnitList();
  ASSERT_EQ(list->getColumnCount(), 3u);
  EXPECT_STREQ(list->getColumn(0)->getName(), "TypeName");
  EXPECT_STREQ(list->getColumn(2)->getName(), "PriorityGroup");
  EXPECT_TRUE(list->isMultiSelect());
  // Filter 0 means no filtering, so a new window lists every unit.
  EXPECT_EQ(window->getCategoryFilter(), 0u);
  EXPECT_EQ(window->getPriorityFilter(), 0u);
  // This window was never handed to the UI, so the test has to delete it.
  delete window;
}

// Stands in for the enumeration editor the factory makes: keeps the table it was handed.
struct sMadeField {
  std::string property;
  std::vector<std::string> names;
  std::vector<unsigned int> values;
};
// The factory takes a plain function, which cannot capture a test's locals, so the records go
// through this shared vector. It outlives a test and must be cleared before use.
std::vector<sMadeField>& madeFields() {
  static std::vector<sMadeField> fields;
  return fields;
}
// The names are copied into strings, so the checks do not depend on how long the control's table
// lives. The returned field stands in for the editor and asks for a height of 20, which the layout
// check relies on.
UIBase* recordEnumField(ControlBase* control) {
  const PropertyControl* descriptor = static_cast<const PropertyControl*>(control);
  sMadeField made;
  made.property = descriptor->getProperty()->getName();
  for (unsigned int i = 0; i < descriptor->getArrayNum(); ++i) {
    made.names.push_back(descriptor->getEnumInfo()[i].mpName);
    made.values.push_back(descriptor->getEnumInfo()[i].mValue);
  }
  madeFields().push_back(made);
  UIBase* field = new UIBase(0);
  field->setMinimumSize(sSize(10, 20));
  return field;
}

TEST_F(UnitManager, TheFiltersAreEnumerationFieldsOfAllAndTheSixteenNames) {
  // Names are set before the window is constructed, because the tables are handed to the maker
  // during construction.
  mpUnits->setCategoryName(2, "Enemy");
  mpUnits->setPriorityGroupName(0, "Front");
  madeFields().clear();
  EditorFactory::setEnumMaker(recordEnumField);
  UnitInfoWindow window;
  EditorFactory::setEnumMaker(nullptr);
  ASSERT_EQ(madeFields().size(), 2u);
  const sMadeField& category = madeFields()[0];
  EXPECT_EQ(category.property, "Category");
  ASSERT_EQ(category.names.size(), 17u);
  EXPECT_EQ(category.names[0], "All");
  // "All" takes entry 0 and shifts the names by one: category 2 is entry 3, and the sixteenth name
  // is entry 16.
  EXPECT_EQ(category.names[3], "Enemy");
  EXPECT_EQ(category.values[0], 0u);
  EXPECT_EQ(category.values[16], 16u);
  const sMadeField& priority = madeFields()[1];
  EXPECT_EQ(priority.property, "Priority");
  EXPECT_EQ(priority.names[1], "Front");
  // Side by side, 96 wide and as high as they need; the list 8 pixels below.
  ASSERT_NE(window.getCategoryField(), nullptr);
  EXPECT_EQ(testing_ui::rectText(window.getCategoryField()->getRelRegion()), "0,0,96,20");
  // The second field starts at 96 + 8 = 104 and ends at 104 + 96 = 200. The list starts at 20 + 8
  // = 28.
  EXPECT_EQ(testing_ui::rectText(window.getPriorityField()->getRelRegion()), "104,0,200,20");
  EXPECT_EQ(testing_ui::rectText(window.getUnitList()->getRelRegion()), "0,28,384,284");
}

TEST_F(UnitManager, FiltersPassTheCategoryAndThePriorityGroupOfTheirIndex) {
  mpUnits->setPriorityGroupName(0, "Front");
  mpUnits->setPriorityGroupName(1, "Back");
  // A unit stores the hash of its group's name, not the index of the group.
  const u32 front = Utils::hash("Front");
  RecordingUnit* a = addUnit(0, front);
  RecordingUnit* b = addUnit(2);
  RecordingUnit* c = addUnit(2, front);
  RecordingUnit* d = addUnit(5);
  UnitInfoWindow* window = openManager();
  struct Case {
    unsigned int category;
    unsigned int priority;
    std::vector<const ObjectBase*> units;
  };
  // An index n above 0 selects category or group n - 1. Index 17 would be category 16, past the
  // sixteen that exist, and matches nobody. Priority 3 is group 2, which has no name here and so
  // matches units left at the default value.
  const Case cases[] = {
      {0, 0, {a, b, c, d}}, {3, 0, {b, c}},  // the third name: category 2
      {0, 1, {a, c}},                        // "Front"
      {0, 2, {}},                            // "Back": nobody
      {0, 3, {b, d}},                        // an unnamed group lists the default group's units
      {3, 3, {b}},          {17, 0, {}},
  };
  // One window serves all the cases, so each of them also shows that the previous filter leaves
  // nothing behind.
  for (const Case& k : cases) {
    window->setCategoryFilter(k.category);
    window->setPriorityFilter(k.priority);
    // A filter takes effect when the window next updates, not when it is set.
    unitFrame();
    EXPECT_EQ(shown(*window), k.units) << k.category << " " << k.priority;
    EXPECT_EQ(window->getUnitList()->getRowCount(), k.units.size());
  }
}

TEST_F(UnitManager, TheSelectionLivesInTheUnitsAndFollowsClicks) {
  RecordingUnit* a = addUnit(0);
  RecordingUnit* b = addUnit(0);
  UnitInfoWindow* window = openManager();
  UIList* list = window->getUnitList();
  // The unit is selected behind the window's back, so the list has to pick the state up in its
  // next frame.
  b->setSelect(true);
  unitFrame();
  EXPECT_FALSE(list->isSelected(0));
  EXPECT_TRUE(list->isSelected(1));

  // A click on the first row: the list selects it alone, and the units follow.
  const sPoint origin = list->getAbsPosition();
  // The list starts with its header, so the click goes 4 pixels below that to land in the first
  // row.
  click(origin.x + 20, origin.y + UIList::kHeaderHeight + 4);
  EXPECT_TRUE(a->isSelected());
  EXPECT_FALSE(b->isSelected());
  unitFrame();
  EXPECT_TRUE(list->isSelected(0));
  EXPECT_FALSE(list->isSelected(1));
  // The rows keep no properties of the units.
  EXPECT_EQ(list->getRow(0)->size(), 0u);
}

TEST_F(UnitManager, DeleteKillsTheSelectedUnitsAndEmptiesTheirViewers) {
  RecordingUnit* a = addUnit(0);
  RecordingUnit* b = addUnit(0);
  RecordingUnit* c = addUnit(0);
  UnitInfoWindow* window = openManager();
  UnitViewerWindow* viewer = new UnitViewerWindow(c);
  mpUI->addWindow(viewer);
  unitFrame();
  EXPECT_EQ(viewer->getUnit(), c);
  // The viewer needs contents first, or the later check that it was emptied would prove nothing.
  EXPECT_NE(viewer->getClientHolder()->getChildCount(), 0u);

  a->setSelect(true);
  c->setSelect(true);
  // Calls the menu's handler directly. It only marks the units, so they are disabled at once but
  // still exist, and reading them on the next lines is valid.
  window->eventDelete();
  EXPECT_FALSE(a->isEnable());
  EXPECT_TRUE(b->isEnable());
  EXPECT_FALSE(c->isEnable());
  // The counter is shared by all tests in the program, so only the difference from this point has
  // meaning.
  const unsigned int deleted = testing_units::gDeleted.load();
  // The unit system takes them out in this frame's postprocess; the list drops them at the next
  // update, and the viewer has let go before they are freed a frame later.
  unitFrame();
  // The viewer must have dropped its pointer by now, because the next frame frees the unit.
  EXPECT_EQ(viewer->getUnit(), nullptr);
  EXPECT_EQ(viewer->getClientHolder()->getChildCount(), 0u);
  unitFrame();
  EXPECT_EQ(shown(*window), (std::vector<const ObjectBase*>{b}));
  // Two units were freed and the unselected one was kept. From here on a and c must not be
  // touched.
  EXPECT_EQ(testing_units::gDeleted.load(), deleted + 2);
}

TEST_F(UnitManager, NewAddsAUnitOnlyForAConcreteUnitClassChosenWithOk) {
  UnitInfoWindow* window = openManager();
  struct Case {
    const char* name;
    bool ok;
    size_t listed;
  };
  // The cases run in one window, so the listed counts accumulate: the three refusals leave 0 and
  // the last one gives 1.
  const Case cases[] = {
      {"RecordingUnit", false, 0},  // Cancel
      {"UnitBase", true, 0},        // abstract
      {"ObjectList", true, 0},      // no unit: never made
      {"RecordingUnit", true, 1},
  };
  for (const Case& k : cases) {
    window->eventNew();
    unitFrame();
    UIObjectDialog* picker = frontPicker();
    ASSERT_NE(picker, nullptr) << k.name;
    EXPECT_STREQ(picker->getTitle().c_str(), "Unit");
    EXPECT_EQ(picker->getRootType(), UnitBase::getStaticTypeInfo());
    // The name is written straight into the field, so a class outside the dialog's root type can
    // be entered, and the window itself has to refuse it.
    picker->getNameField()->getProperty()->setByType<AutoString>(AutoString(k.name), ~0u);
    if (k.ok) {
      picker->eventOk();
    } else {
      picker->eventCancel();
    }
    // Added during the frame: listed from the frame after the merge.
    unitFrame();
    unitFrame();
    EXPECT_EQ(window->getShownUnits().size(), k.listed) << k.name;
    // The dialog closes after OK even when the chosen class is refused.
    EXPECT_EQ(frontPicker(), nullptr);
  }
  ASSERT_EQ(mpUnits->getUnitList().size(), 1u);
  EXPECT_NE((*mpUnits->getUnitList().begin())->cast<RecordingUnit>(), nullptr);
}

TEST_F(UnitManager, DecideOpensAViewerExceptOnAUnitBeingRemoved) {
  RecordingUnit* a = addUnit(0);
  RecordingUnit* b = addUnit(0);
  UnitInfoWindow* window = openManager();
  // Taken as a baseline, so the checks count only the viewers opened below.
  const unsigned int windows = mpUI->getWindowList().size();
  window->notifyDecideList(0);
  // There are two rows, so row 7 is past the end and must be ignored; one more window is expected,
  // not two.
  window->notifyDecideList(7);
  unitFrame();
  ASSERT_EQ(mpUI->getWindowList().size(), windows + 1);
  UnitViewerWindow* viewer = nullptr;
  for (LinkIterator<UIWindow> it = mpUI->getWindowList().begin(); it != mpUI->getWindowList().end();
       ++it)
    if ((*it)->cast<UnitViewerWindow>()) viewer = (*it)->cast<UnitViewerWindow>();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->getUnit(), a);
  EXPECT_STREQ(viewer->getTitle().c_str(), "RecordingUnit");

  // No frame runs between the kill and the decide, so row 1 still shows the unit. The window has
  // to check the unit's state and not rely on the list.
  b->kill();
  window->notifyDecideList(1);
  unitFrame();
  // Two frames cover the removal and the freeing of the unit, and would also bring up a viewer had
  // one been queued.
  unitFrame();
  EXPECT_EQ(mpUI->getWindowList().size(), windows + 1);
}

TEST_F(UnitManager, AViewerWithoutAUnitIsEmptyAndNamedUnitViewer) {
  UnitViewerWindow viewer(nullptr);
  EXPECT_STREQ(viewer.getTitle().c_str(), "UnitViewer");
  EXPECT_EQ(viewer.getClientHolder()->getChildCount(), 0u);
  EXPECT_EQ(viewer.getManagedResource(), nullptr);
  PropertyList properties;
  viewer.makePropertyList(properties);
  ASSERT_EQ(properties.size(), 1u);
  // The property is published even when it holds no unit, so one can still be set through it.
  EXPECT_NE(properties.find("Unit", ePropertyObject), nullptr);
  // Creation by type passes no unit, so the viewer has to start valid without one. The test owns
  // the result and deletes it.
  ObjectBase* made = UnitViewerWindow::getStaticTypeInfo()->newInstance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->cast<UnitViewerWindow>()->getUnit(), nullptr);
  delete made;
}

}  // namespace
