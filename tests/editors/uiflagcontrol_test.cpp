/*
 * Drives a check box, a group of check boxes and an enumeration field, each bound to a variable
 * through a property, and checks what reaches that variable. Some tests hang an editor under a
 * logging parent and send it messages directly; others show it in a window and go through the
 * fixture's pointer, keys and focus. The property refers to a local variable, so a test reads the
 * result of an edit straight after the input. The parent's log shows when an edit begins and ends,
 * apart from whether a value was written. The last tests check which editor the factory picks for
 * a property and its table.
 */
#include "editors/uiflagcontrol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/utils.h"
#include "object/control.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "tests/support/everytype.h"
#include "tests/ui/uiinputtesting.h"
#include "ui/uibutton.h"
#include "ui/uiform.h"
#include "ui/uilist.h"
#include "ui/uiwindow.h"

namespace {

using testing_ui::kUsageLeftShift;
using testing_ui::Log;
using testing_ui::SpyElement;

// Codes as a UIKeyDownMessage carries them. The usages given to holdKeys are another numbering:
// Return is 13 here but 0x28 there.
const unsigned int kReturn = 13, kUp = 161, kDown = 163;
const unsigned int kShift = 1;

// Row index and value are equal in this table, so it cannot show a mix-up of the two; the test
// with the values 10, 20 and 30 does that.
const UIEnumControl::sEnumInfo kInterpolations[] = {{"CONSTANT", 0},
                                                    {"LINEAR", 1},
                                                    {"HERMITE", 2},
                                                    {"TRIGGER", 3}};

class FlagControlTest : public testing_ui::UIInputFixture {
 protected:
  // Takes x and y relative to the element. The absolute position is read at each call, so the
  // element must already be at its final place when this runs.
  void clickAt(UIBase* element, int x, int y) {
    const sPoint at = element->getAbsPosition();
    click(at.x + x, at.y + y);
  }
};

// A parent that logs the edit messages its child editor sends.
struct sEditLog {
  // Must stay declared before the root, which is given its address: members are destroyed in
  // reverse order, so the log outlives the element that writes to it.
  Log log;
  SpyElement root{"root", &log};
  void adopt(UIBase* editor) { root.add(editor); }
};

// The checked state is the one before any press; first and second are the values after the first
// and the second press.
template <typename T>
struct sToggleCase {
  T initial;
  unsigned int mask;
  T first;
  T second;
  bool checked;
};

// Presses the box twice with one release between and compares the value after each press. The
// unary plus in the messages makes the character types print as numbers.
template <typename T>
void expectToggles(const sToggleCase<T>& c) {
  T value = c.initial;
  sEditLog edits;
  // The last argument is the element index. ~0u edits the property itself, while the element tests
  // below pass 1 or 2 to pick an array entry.
  UIFlagControl* flag =
      new UIFlagControl(new ReferenceProperty<T>("Flag", &value, 0), c.mask, false, ~0u);
  edits.adopt(flag);
  EXPECT_EQ(c.checked, flag->isChecked()) << +c.initial;
  // The new value is expected before the button is released, so the press alone does the toggling.
  flag->sendMessage(UIMouseDownMessage(sPoint(3, 8), 1), nullptr);
  EXPECT_EQ(c.first, value) << +c.initial;
  flag->sendMessage(UIMouseUpMessage(sPoint(3, 8), 1), nullptr);
  flag->sendMessage(UIMouseDownMessage(sPoint(3, 8), 1), nullptr);
  EXPECT_EQ(c.second, value) << +c.initial;
  // Two presses give two entries, and the release between them adds none. The float case expects
  // the same log although nothing is written: the message reports the end of an edit, not a
  // change.
  EXPECT_EQ((Log{"root endedit", "root endedit"}), edits.log) << +c.initial;
}

TEST_F(FlagControlTest, AClickTogglesTheMasksBitsAndKeepsTheOthers) {
  // 5 is 101 in binary and the mask 4 is its top bit: the first press clears it and leaves 1, the
  // second sets it again and gives 5.
  expectToggles(sToggleCase<unsigned char>{5, 4, 1, 5, true});
  // The full mask is wider than the type, so setting all its bits leaves 255 in the byte.
  expectToggles(sToggleCase<unsigned char>{0, 0xFFFFFFFFu, 255, 0, false});
  // The mask is the sign bit: 0xFF without 0x80 is 0x7F, which is 127, and setting the bit again
  // gives -1.
  expectToggles(sToggleCase<signed char>{-1, 0x80, 127, -1, true});
  // True has only one of the mask's 32 bits, yet the box is checked and the press must clear them
  // all. Flipping each bit instead would give 0xFFFFFFFE, which is still true as a bool.
  expectToggles(sToggleCase<bool>{true, 0xFFFFFFFFu, false, true, true});
  expectToggles(sToggleCase<bool>{false, 1, true, false, false});
  // The bits above the mask's 32 stay, the upper word included.
  expectToggles(sToggleCase<long long>{(1ll << 32) + 1, 1, 1ll << 32, (1ll << 32) + 1, true});
  // The value is not zero, but its low word is, so the box starts unchecked. The second press
  // clears the low word only and brings the initial value back.
  expectToggles(sToggleCase<unsigned long long>{0xFFFFFFFF00000000ull, 0xFFFFFFFFu, ~0ull,
                                                0xFFFFFFFF00000000ull, false});
  // Clearing the low word of -1 leaves 0xFFFFFFFF00000000, which is -(1ll << 32). A mask widened
  // with zeros and then inverted keeps the upper word; one inverted as 32 bits would lose it.
  expectToggles(sToggleCase<long long>{-1, 0xFFFFFFFFu, -(1ll << 32), -1, true});
  // Without a numeric value the box is never checked and nothing is written.
  expectToggles(sToggleCase<float>{1.5f, 1, 1.5f, 1.5f, false});
  // A fixed-point property is treated like the float: the box stays unchecked and toggle leaves
  // the value alone, even with a mask of 3 << 16, made from the same two numbers as the value.
  sFixed fixed(3, 16);
  UIFlagControl fixedFlag(new ReferenceProperty<sFixed>("Fixed", &fixed, 0), 0x30000, false, ~0u);
  EXPECT_FALSE(fixedFlag.isChecked());
  fixedFlag.toggle();
  EXPECT_TRUE(fixed == sFixed(3, 16));
}

TEST_F(FlagControlTest, KeysWithoutModifierEndTheEditAndReturnTogglesFirst) {
  struct sCase {
    unsigned int key;
    unsigned int combination;
    bool after;
    bool ended;
  };
  // The value starts as true, so false in the third column means that the key toggled it. With any
  // modifier given here, neither the value nor the log may change.
  const sCase cases[] = {
      {kReturn, 0, false, true},
      {kReturn, kShift, true, false},
      {'A', 0, true, true},
      {'A', 4, true, false},
  };
  for (const sCase& c : cases) {
    bool value = true;
    sEditLog edits;
    UIFlagControl* flag =
        new UIFlagControl(new ReferenceProperty<bool>("Flag", &value, 0), ~0u, false, ~0u);
    edits.adopt(flag);
    flag->sendMessage(UIKeyDownMessage(c.key, c.combination), nullptr);
    EXPECT_EQ(c.after, value) << c.key << " " << c.combination;
    // An unmodified key other than Return still ends the edit, so the log can have an entry while
    // the value is unchanged.
    EXPECT_EQ(c.ended ? Log{"root endedit"} : Log{}, edits.log) << c.key << " " << c.combination;
  }
}

TEST_F(FlagControlTest, OnlyThePrimaryButtonAloneToggles) {
  unsigned int value = 0;
  sEditLog edits;
  UIFlagControl* flag =
      new UIFlagControl(new ReferenceProperty<unsigned int>("Flag", &value, 0), 2, false, ~0u);
  edits.adopt(flag);
  // The second argument is a set of buttons. 3 contains the primary button's 1, so the box has to
  // compare the whole number with 1; testing that bit alone would toggle here.
  flag->sendMessage(UIMouseDownMessage(sPoint(3, 8), 2), nullptr);
  flag->sendMessage(UIMouseDownMessage(sPoint(3, 8), 3), nullptr);
  EXPECT_EQ(0u, value);
  EXPECT_TRUE(edits.log.empty());
}

TEST_F(FlagControlTest, ReadOnlyEditorsRefuseMouseEdits) {
  unsigned int bits = 1;
  unsigned char type = 1;
  sEditLog edits;
  UIFlagControl* flag =
      new UIFlagControl(new ReferenceProperty<unsigned int>("Flag", &bits, 0), 1, true, ~0u);
  UIEnumControl* field = new UIEnumControl(new ReferenceProperty<unsigned char>("Type", &type, 0),
                                           kInterpolations, 4, true, ~0u);
  edits.adopt(flag);
  edits.adopt(field);
  EXPECT_FALSE(flag->isEnabled());
  EXPECT_FALSE(field->isEnabled());
  flag->sendMessage(UIMouseDownMessage(sPoint(3, 8), 1), nullptr);
  // y 20 lies in the field itself, below the 16 pixels of the label line.
  field->sendMessage(UIMouseDownMessage(sPoint(3, 20), 1), nullptr);
  // The pull-down handler is also called directly, since it can open the list without a mouse
  // message to the field; it has to refuse by itself.
  field->notifyPulldown(field->getButton());
  EXPECT_EQ(1u, bits);
  EXPECT_FALSE(field->getList()->isVisible());
  EXPECT_TRUE(edits.log.empty());
  // They still show the live value.
  EXPECT_TRUE(flag->isChecked());
}

TEST_F(FlagControlTest, AClickInAWindowTogglesTheBox) {
  bool value = false;
  UIFlagControl* flag =
      new UIFlagControl(new ReferenceProperty<bool>("Visible", &value, 0), ~0u, false, ~0u);
  // The default size, 64 by 16, puts both click points below, x 5 and x 40, inside the control.
  EXPECT_EQ(64u, flag->getSize().width);
  EXPECT_EQ(16u, flag->getSize().height);
  showInWindow(flag, sPoint(10, 10));
  clickAt(flag, 5, 8);
  EXPECT_TRUE(value);
  // Focused by the press, it takes Return from the keyboard.
  EXPECT_EQ(flag, mpUI->getFocus());
  flag->sendMessage(UIKeyDownMessage(kReturn, 0), nullptr);
  EXPECT_FALSE(value);
  // Past the double-click time, a press on the label toggles again.
  advanceMs(1000);
  clickAt(flag, 40, 8);
  EXPECT_TRUE(value);
}

TEST_F(FlagControlTest, UnsuitableTypesAndNamelessPropertiesAreFatal) {
  sPoint point(0, 0);
  AutoString text("a");
  const char* constText = "b";
  int number = 0;
  bool flag = false;
  static const UIFlagGroupControl::sMaskInfo kRows[] = {{"A", 1}};
  static const UIEnumControl::sEnumInfo kValues[] = {{"A", 1}};
  PropertyBase* properties[] = {new ReferenceProperty<sPoint>("P", &point, 0),
                                new ReferenceProperty<AutoString>("S", &text, 0),
                                new ReferenceProperty<const char*>("C", &constText, 0)};
  for (PropertyBase* property : properties) {
    // EXPECT_DEATH runs its statement in a child process, so no control made there takes over the
    // property in this one. The test holds its own reference and gives it back after the three
    // checks.
    property->addRef();
    EXPECT_DEATH(UIFlagControl(property, 1, false, ~0u), "Property type missmatch.");
    EXPECT_DEATH(UIFlagGroupControl(property, kRows, 1, false, ~0u), "Property type missmatch.");
    EXPECT_DEATH(UIEnumControl(property, kValues, 1, false, ~0u), "Property type missmatch.");
    property->release();
  }
  // The group refuses a bool, although the single box accepts one.
  PropertyBase* boolean = new ReferenceProperty<bool>("B", &flag, 0);
  boolean->addRef();
  EXPECT_DEATH(UIFlagGroupControl(boolean, kRows, 1, false, ~0u), "Property type missmatch.");
  boolean->release();
  PropertyBase* nameless = new ReferenceProperty<int>(&number, 0);
  nameless->addRef();
  // Construction without a name is accepted; the stop comes on painting, where the label is
  // needed. It must come before the painter is used, because a crash on the null pointer would not
  // print the expected message.
  EXPECT_DEATH(UIFlagControl(nameless, 1, false, ~0u).eventPaint(nullptr), "Nameless property.");
  EXPECT_DEATH(UIFlagGroupControl(nameless, kRows, 1, false, ~0u).eventPaint(nullptr),
               "Nameless property.");
  nameless->release();
}

// --- flag group --------------------------------------------------------------------------------

const UIFlagGroupControl::sMaskInfo kThreeFlags[] = {{"First", 1}, {"Second", 2}, {"Third", 4}};

// Returns the boxes in child order, which the tests use as the row order of the table. The cast is
// unchecked, so the form's client holder may contain nothing but flag controls.
std::vector<UIFlagControl*> boxesOf(const UIFlagGroupControl& group) {
  std::vector<UIFlagControl*> boxes;
  UIBase* holder = group.getForm()->getClientHolder();
  for (LinkIterator<UIBase> it = holder->getChildrenBegin(); it != holder->getChildrenEnd(); ++it)
    boxes.push_back(static_cast<UIFlagControl*>(*it));
  return boxes;
}

TEST_F(FlagControlTest, AGroupShowsOneBoxPerRowOverTheSameValue) {
  // 6 is 110 in binary, so the first box is clear and the other two are checked. Setting bit 1
  // gives 7, then clearing bit 4 gives 3: each box works on the current value, not on a copy made
  // at construction.
  unsigned int value = 6;
  UIFlagGroupControl* group =
      new UIFlagGroupControl(new ReferenceProperty<unsigned int>("Flags", &value, 0), kThreeFlags,
                             3, false, ~0u);
  const std::vector<UIFlagControl*> boxes = boxesOf(*group);
  ASSERT_EQ(3u, boxes.size());
  const char* const names[3] = {"First", "Second", "Third"};
  const bool checked[3] = {false, true, true};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(names[i], boxes[i]->getProperty()->getName());
    EXPECT_EQ(kThreeFlags[i].mMask, boxes[i]->getMask());
    EXPECT_EQ(checked[i], boxes[i]->isChecked()) << i;
  }
  EXPECT_EQ(UIBase::eAttributeLayout, group->getAttribute());
  showInWindow(group, sPoint(10, 10));
  clickAt(boxes[0], 5, 8);
  EXPECT_EQ(7u, value);
  clickAt(boxes[2], 5, 8);
  EXPECT_EQ(3u, value);
}

TEST_F(FlagControlTest, AGroupKeepsTheUpperWordOfA64BitValue) {
  struct sCase {
    unsigned long long initial;
    int box;
    unsigned long long written;
  };
  // The masks have 32 bits and the values use the upper word. In the last row the third box clears
  // bit 4 and the top bit has to survive.
  const sCase cases[] = {
      {0x100000006ull, 0, 0x100000007ull},
      {0xFFFFFFFFFFFFFFFEull, 0, ~0ull},
      {0x8000000000000004ull, 2, 0x8000000000000000ull},
  };
  for (const sCase& c : cases) {
    unsigned long long unsignedValue = c.initial;
    UIFlagGroupControl group(new ReferenceProperty<unsigned long long>("U", &unsignedValue, 0),
                             kThreeFlags, 3, false, ~0u);
    boxesOf(group)[c.box]->toggle();
    EXPECT_EQ(c.written, unsignedValue);
    // The same bit patterns again as signed numbers: 0xFFFFFFFFFFFFFFFE is -2 here and becomes -1.
    long long signedValue = static_cast<long long>(c.initial);
    UIFlagGroupControl signedGroup(new ReferenceProperty<long long>("S", &signedValue, 0),
                                   kThreeFlags, 3, false, ~0u);
    boxesOf(signedGroup)[c.box]->toggle();
    EXPECT_EQ(static_cast<long long>(c.written), signedValue);
  }
}

TEST_F(FlagControlTest, AGroupOnAnElementEditsThatElement) {
  short values[3] = {0, 0, -1};
  UIFlagGroupControl group(new ReferenceProperty<short>("Masks", values, 3), kThreeFlags, 3, false,
                           2);
  // An editor of one element is named by its index and not by the property's name.
  EXPECT_EQ(AutoString("[2]"), group.getName());
  // Only the low 16 bits are compared, so the check does not depend on how far the short's sign is
  // extended.
  EXPECT_EQ(0xFFFFu, group.getNumeric() & 0xFFFFu);
  boxesOf(group)[1]->toggle();
  // The second box has mask 2, and -1 without that bit is -3. The neighbouring element must stay
  // 0.
  EXPECT_EQ(-3, values[2]);
  EXPECT_EQ(0, values[1]);
}

TEST_F(FlagControlTest, AGroupsHeightFollowsItsBoxes) {
  unsigned int value = 0;
  UIFlagGroupControl group(new ReferenceProperty<unsigned int>("Flags", &value, 0), kThreeFlags, 3,
                           false, ~0u);
  struct sCase {
    unsigned int width;
    unsigned int height;  // rows of 16 with 2-pixel gaps, 16 above and 8 below
  };
  // Boxes are 64 wide with a gap of 2: three fit in one row of 210 pixels (form 194).
  const sCase cases[] = {{220, 16 + 24}, {150, 16 + 2 + 16 + 24}, {90, 3 * 16 + 2 * 2 + 24}};
  // With 8 pixels at each side the form is 204, 134 and 74 wide. Three boxes need 3 * 64 + 2 * 2 =
  // 196 and two need 130, so the widths give one, two and three rows.
  for (const sCase& c : cases) {
    // The height of 10 is not kept: the group takes the width and works out its own height from
    // the rows.
    group.setSize(sSize(c.width, 10));
    EXPECT_EQ(c.width, group.getSize().width);
    EXPECT_EQ(c.height, group.getSize().height) << c.width;
    EXPECT_EQ(8, group.getForm()->getPosition().x);
    EXPECT_EQ(16, group.getForm()->getPosition().y);
  }
}

TEST_F(FlagControlTest, AGroupsBoxesSendTheirEditsUpThroughTheGroup) {
  unsigned int value = 0;
  sEditLog edits;
  edits.root.delegateOn("endedit");
  UIFlagGroupControl* group =
      new UIFlagGroupControl(new ReferenceProperty<unsigned int>("Flags", &value, 0), kThreeFlags,
                             3, false, ~0u);
  edits.adopt(group);
  // Starts as true so that the last check also fails if the callback never runs.
  bool editing = true;
  // Runs while the root handles the end of the edit. By then the group must already have left its
  // editing state, so that a parent asking it gets the final answer.
  edits.root.mDuring = [&](SpyElement*) { editing = group->isEditing(); };
  edits.root.mDuringHandler = "endedit";
  boxesOf(*group)[1]->sendMessage(UIMouseDownMessage(sPoint(2, 8), 1), nullptr);
  EXPECT_EQ(2u, value);
  // One press gives one entry: the group passes the box's message on and adds none of its own.
  EXPECT_EQ(Log{"root endedit"}, edits.log);
  EXPECT_FALSE(editing);
}

// --- enumeration -------------------------------------------------------------------------------

class Chooser {
 public:
  explicit Chooser(const unsigned char* value) : mpValue(value) {}
  // Notes the row together with the variable's content at the moment of the call, which shows
  // whether the value was written before the listener was told.
  void choose(unsigned int row) { mCalls.push_back({row, *mpValue}); }
  struct sCall {
    unsigned int row;
    unsigned int valueSeen;
  };
  std::vector<sCall> mCalls;

 private:
  const unsigned char* mpValue;
};

TEST_F(FlagControlTest, AnEnumerationShowsAndOpensOnTheCurrentValue) {
  unsigned char value = 2;
  UIEnumControl* field = new UIEnumControl(new ReferenceProperty<unsigned char>("Type", &value, 0),
                                           kInterpolations, 4, false, ~0u);
  EXPECT_EQ(32u, field->getSize().height);
  EXPECT_FALSE(field->getList()->isVisible());
  sEditLog edits;
  edits.root.delegateOn("beginedit");
  edits.adopt(field);
  field->setSize(sSize(100, 32));
  // Called without a button, the handler opens the list all the same.
  field->notifyPulldown(nullptr);
  EXPECT_STREQ("HERMITE", field->getItemName().c_str());
  EXPECT_EQ(2u, field->getList()->getSelectItem());
  EXPECT_EQ(100u, field->getList()->getSize().width);
  // Four rows of 16 and a border of one pixel above and below: 4 * 16 + 2 = 66.
  EXPECT_EQ(66u, field->getList()->getSize().height);
  EXPECT_EQ(32, field->getList()->getPosition().y);
  EXPECT_TRUE(field->getList()->isVisible());
  // The list needs the focus, because losing it is what closes the list and ends the edit below.
  EXPECT_EQ(field->getList(), mpUI->getFocus());
  EXPECT_TRUE(field->isEditing());
  EXPECT_EQ(Log{"root beginedit"}, edits.log);
  // Leaving without a choice writes the highlighted row, the current one.
  mpUI->defocus();
  EXPECT_EQ(2, value);
  EXPECT_FALSE(field->isEditing());
  EXPECT_FALSE(field->getList()->isVisible());
  EXPECT_EQ((Log{"root beginedit", "root endedit"}), edits.log);
}

TEST_F(FlagControlTest, ClickingARowWritesItsValueAndTellsTheListenerItsIndex) {
  // Values that differ from their row indices, so writing the index or telling the listener the
  // value would show.
  static const UIEnumControl::sEnumInfo kSpaced[] = {{"Ten", 10}, {"Twenty", 20}, {"Thirty", 30}};
  unsigned char value = 10;
  Chooser chooser(&value);
  UIEnumControl* field = new UIEnumControl(new ReferenceProperty<unsigned char>("Pick", &value, 0),
                                           kSpaced, 3, &chooser, &Chooser::choose, false, ~0u);
  field->setSize(sSize(120, 32));
  showInWindow(field, sPoint(10, 10));
  // The press on the field opens the list below it.
  clickAt(field, 20, 24);
  ASSERT_TRUE(field->getList()->isVisible());
  EXPECT_EQ(field->getList(), mpUI->getFocus());
  // One pixel of border, one whole row of 16 and half a row more: the middle of the second row.
  clickAt(field->getList(), 20, 1 + 16 + 8);
  EXPECT_EQ(20, value);
  ASSERT_EQ(1u, chooser.mCalls.size());
  EXPECT_EQ(1u, chooser.mCalls[0].row);
  // The listener already sees 20, so the value is written before the call.
  EXPECT_EQ(20u, chooser.mCalls[0].valueSeen);
  EXPECT_FALSE(field->getList()->isVisible());
  EXPECT_FALSE(field->isEditing());
  // The pull-down button opens it too; arrows move the highlight and Return chooses.
  clickAt(field->getButton(), 4, 4);
  ASSERT_TRUE(field->getList()->isVisible());
  // The list opens on the current value, row 1, so a single Down reaches row 2 with the value 30.
  field->getList()->sendMessage(UIKeyDownMessage(kDown, 0), nullptr);
  field->getList()->sendMessage(UIKeyDownMessage(kReturn, 0), nullptr);
  EXPECT_EQ(30, value);
  ASSERT_EQ(2u, chooser.mCalls.size());
  EXPECT_EQ(2u, chooser.mCalls[1].row);
}

TEST_F(FlagControlTest, TheKeyboardOpensTheListAndChoosesARow) {
  const long kUsageReturn = 0x28, kUsageDown = 0x51;
  unsigned char value = 0;
  UIEnumControl* field = new UIEnumControl(new ReferenceProperty<unsigned char>("Type", &value, 0),
                                           kInterpolations, 4, false, ~0u);
  showInWindow(field, sPoint(10, 10));
  mpUI->focus(field);
  // A tap takes two frames, one with the key held and one with it released. Without the second,
  // the next tap of the same key would look like the key still being held.
  auto tap = [&](long usage) {
    holdKeys({usage});
    frame();
    holdKeys({});
    frame();
  };
  tap(kUsageReturn);
  ASSERT_TRUE(field->getList()->isVisible());
  EXPECT_EQ(field->getList(), mpUI->getFocus());
  tap(kUsageDown);
  tap(kUsageDown);
  // The arrows have moved the highlight to row 2, but the value changes only when Return chooses
  // the row.
  EXPECT_EQ(0, value);
  tap(kUsageReturn);
  EXPECT_EQ(2, value);
  EXPECT_FALSE(field->getList()->isVisible());
  EXPECT_FALSE(field->isEditing());
}

TEST_F(FlagControlTest, ReturnOpensTheListAndUpMovesTheHighlight) {
  unsigned char value = 3;
  UIEnumControl* field = new UIEnumControl(new ReferenceProperty<unsigned char>("Type", &value, 0),
                                           kInterpolations, 4, false, ~0u);
  showInWindow(field, sPoint(10, 10));
  // Return with a modifier must not open the list.
  field->sendMessage(UIKeyDownMessage(kReturn, kShift), nullptr);
  EXPECT_FALSE(field->getList()->isVisible());
  field->sendMessage(UIKeyDownMessage(kReturn, 0), nullptr);
  ASSERT_TRUE(field->getList()->isVisible());
  // The list opens on row 3, and two steps up leave the highlight on row 1.
  field->getList()->sendMessage(UIKeyDownMessage(kUp, 0), nullptr);
  field->getList()->sendMessage(UIKeyDownMessage(kUp, 0), nullptr);
  // A press outside ends the list with the highlight.
  click(900, 700);
  EXPECT_EQ(1, value);
}

TEST_F(FlagControlTest, AValueOfNoRowShowsNothingAndIsNotOverwritten) {
  struct sCase {
    const char* what;
    PropertyBase* property;
  };
  unsigned char unmatched = 9;
  // Zero is also the value of the row CONSTANT, so a field that took a missing number for 0 would
  // wrongly show that row.
  float real = 0.0f;
  sFixed fixed = sFixed::Zero;
  const sCase cases[] = {
      {"u8 9", new ReferenceProperty<unsigned char>("A", &unmatched, 0)},
      // No numeric value: 0 matches no row and nothing is written.
      {"f32", new ReferenceProperty<float>("B", &real, 0)},
      {"fixed", new ReferenceProperty<sFixed>("C", &fixed, 0)},
  };
  for (const sCase& c : cases) {
    sEditLog edits;
    UIEnumControl* field = new UIEnumControl(c.property, kInterpolations, 4, false, ~0u);
    edits.adopt(field);
    field->notifyPulldown(nullptr);
    EXPECT_EQ(UIPulldownList::kNoItem, field->getList()->getSelectItem()) << c.what;
    EXPECT_TRUE(field->getItemName().empty()) << c.what;
    // Return comes with no row highlighted and the loss of focus follows. Together they may log
    // only one end of the edit, and neither may write a value.
    field->getList()->sendMessage(UIKeyDownMessage(kReturn, 0), nullptr);
    mpUI->defocus();
    EXPECT_EQ((Log{"root beginedit", "root endedit"}), edits.log) << c.what;
  }
  EXPECT_EQ(9, unmatched);
  EXPECT_EQ(0.0f, real);
  // Chosen explicitly, a row of a float field still writes nothing.
  UIEnumControl floatField(new ReferenceProperty<float>("F", &real, 0), kInterpolations, 4, false,
                           ~0u);
  floatField.notifyPulldown(nullptr);
  floatField.getList()->selectItem(3);
  EXPECT_EQ(0.0f, real);
}

TEST_F(FlagControlTest, ANamelessEnumerationIsOneLineHigh) {
  unsigned int value = 0;
  UIEnumControl nameless(new ReferenceProperty<unsigned int>(&value, 0), kInterpolations, 4, false,
                         ~0u);
  EXPECT_EQ(16u, nameless.getSize().height);
  EXPECT_EQ(64u, nameless.getSize().width);
  nameless.setSize(sSize(100, 16));
  EXPECT_EQ(0, nameless.getButton()->getPosition().y);
  EXPECT_EQ(16u, nameless.getButton()->getSize().height);
  // 88 of 100 leaves the last 12 pixels of the width for the button.
  EXPECT_EQ(88, nameless.getButton()->getPosition().x);
  UIEnumControl named(new ReferenceProperty<unsigned int>("Interpolation", &value, 0),
                      kInterpolations, 4, false, ~0u);
  EXPECT_EQ(32u, named.getSize().height);
  // The name has 13 letters, so 6 * 15 = 90 is 6 pixels for each letter and for two more.
  EXPECT_EQ(6u * 15, named.getSize().width);
  named.setSize(sSize(100, 40));
  EXPECT_EQ(16, named.getButton()->getPosition().y);
  // The label line keeps its 16 pixels and the button gets the rest: 40 - 16 = 24.
  EXPECT_EQ(24u, named.getButton()->getSize().height);
}

TEST_F(FlagControlTest, AnElementEnumerationWritesItsElement) {
  unsigned char values[3] = {0, 0, 0};
  UIEnumControl field(new ReferenceProperty<unsigned char>("Types", values, 3), kInterpolations, 4,
                      false, 1);
  field.notifyPulldown(nullptr);
  // Selecting a row through the list counts as choosing it, so the value is written at once
  // without a key or click.
  field.getList()->selectItem(3);
  EXPECT_EQ(3, values[1]);
  EXPECT_EQ(0, values[0]);
  EXPECT_EQ(0, values[2]);
}

// --- factory -----------------------------------------------------------------------------------

TEST_F(FlagControlTest, TheFactoryMakesFlagsGroupsAndEnumerations) {
  bool flag = true;
  int number = 0;
  static const PropertyControl::sMaskInfo kMasks[] = {{"A", 1}, {"B", 2}};
  static const PropertyControl::sEnumInfo kValues[] = {{"X", 0}, {"Y", 5}};
  struct sCase {
    const char* what;
    PropertyControl* control;
    const char* editor;
  };
  const sCase cases[] = {
      {"bool", new PropertyControl(new ReferenceProperty<bool>("B", &flag, 0)), "flag"},
      {"s32 with flags",
       new PropertyControl(new ReferenceProperty<int>("I", &number, 0), kMasks, 2), "group"},
      {"s32 with values",
       new PropertyControl(new ReferenceProperty<int>("I", &number, 0), kValues, 2), "enum"},
      {"bool with values",
       new PropertyControl(new ReferenceProperty<bool>("B", &flag, 0), kValues, 2), "enum"},
      // The group takes no bool: no editor rather than a fatal stop.
      {"bool with flags",
       new PropertyControl(new ReferenceProperty<bool>("B", &flag, 0), kMasks, 2), nullptr},
  };
  // In the last case the editor is null: every dynamic_cast then gives null, the name stays null,
  // EXPECT_STREQ takes two nulls as equal, and deleting null does nothing.
  for (const sCase& c : cases) {
    UIBase* editor = Utils::makeUIFromControl(c.control);
    const char* made = nullptr;
    if (UIFlagControl* box = dynamic_cast<UIFlagControl*>(editor)) {
      made = "flag";
      // A bool without a table gets the full mask.
      EXPECT_EQ(0xFFFFFFFFu, box->getMask());
    }
    if (UIFlagGroupControl* group = dynamic_cast<UIFlagGroupControl*>(editor)) {
      made = "group";
      EXPECT_EQ(2u, boxesOf(*group).size());
    }
    if (UIEnumControl* field = dynamic_cast<UIEnumControl*>(editor)) {
      made = "enum";
      EXPECT_EQ(2u, field->getList()->getItemCount());
    }
    EXPECT_STREQ(c.editor, made) << c.what;
    if (UIControl* control = dynamic_cast<UIControl*>(editor)) {
      EXPECT_TRUE(control->isEnabled()) << c.what;
      EXPECT_EQ(~0u, control->getIndex()) << c.what;
    }
    delete editor;
    delete c.control;
  }
}

TEST_F(FlagControlTest, EveryTypeThatCarriesATableGetsItsEditor) {
  // Tables can be put on bool and the integers only, and each of these has its editor; a
  // flag table on a bool has none.
  static const PropertyControl::sMaskInfo kMasks[] = {{"A", 1}};
  static const PropertyControl::sEnumInfo kValues[] = {{"X", 0}};
  sEveryTypeValues values;
  PropertyList properties;
  values.addProperties(properties);
  unsigned int seen = 0;
  for (LinkIterator<PropertyBase> it = properties.begin(); it != properties.end(); ++it) {
    PropertyBase* property = *it;
    const unsigned int code = property->getType();
    // Relies on the order of the type codes: bool and the integers come first and the unsigned
    // 64-bit type is the last of them. A type added in between would be tested here and change the
    // count below.
    if (code > ePropertyU64) continue;
    ++seen;
    PropertyControl flags(property, kMasks, 1);
    UIBase* group = Utils::makeUIFromControl(&flags);
    // Bool is the one type in this range for which no group may be made.
    EXPECT_EQ(code != ePropertyBool, dynamic_cast<UIFlagGroupControl*>(group) != nullptr) << code;
    delete group;
    PropertyControl named(property, kValues, 1);
    UIBase* field = Utils::makeUIFromControl(&named);
    EXPECT_NE(dynamic_cast<UIEnumControl*>(field), nullptr) << code;
    delete field;
  }
  // Bool and the signed and unsigned integers of 8, 16, 32 and 64 bits make nine. The count keeps
  // the test from passing when the list is empty or the loop skips a type.
  EXPECT_EQ(9u, seen);
}

}  // namespace
