// The pickers over a small tree of registered test classes, driven through injected mouse and
// key events: the rows each one lists, walking the tree, deciding rows, typed names and what
// the opener reads back in its close callback.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "editors/uiobjectdialog.h"
#include "editors/uitextcontrol.h"
#include "object/control.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "object/typeinfo.h"
#include "tests/ui/uiinputtesting.h"
#include "ui/uilist.h"

namespace {

// Registered in this order, so each class's derived list (newest first) is known:
//   PickRoot (abstract): PickStone (singleton), PickAnimal: PickDog, PickCat
TypeInfo gPickRoot("PickRoot", "ObjectBase", TypeInfo::eAttributeAbstract);
TypeInfo gPickAnimal("PickAnimal", "PickRoot");
TypeInfo gPickStone("PickStone", "PickRoot", TypeInfo::eAttributeSingleton);
TypeInfo gPickCat("PickCat", "PickAnimal");
TypeInfo gPickDog("PickDog", "PickAnimal");
TypeInfo gPickOutside("PickOutside", "ObjectBase");

// An object with two properties and a trigger; "Speed" is also the name of a trigger.
class Marionette : public ObjectBase {
 public:
  void makeControlList(List<ControlBase>& list) override {
    list.addLast(new PropertyControl(new ReferenceProperty<int>("Speed", &mSpeed, 0)));
    list.addLast(new TriggerControl<void>("Jump", this, &Marionette::jump));
    list.addLast(new TriggerControl<void>("Speed", this, &Marionette::jump));
    list.addLast(new PropertyControl(new ReferenceProperty<int>("Size", &mSize, 0)));
  }
  void jump() {}

 private:
  int mSpeed = 0;
  int mSize = 0;
};

// What the opener's close callback saw.
struct sClosed {
  unsigned int returnValue;
  std::string type;  // the picked class, "null" for none
  std::string controlName;
  unsigned int controlType;
};

class Opener {
 public:
  void objectClosed(UIDialog* dialog) {
    const TypeInfo* type = static_cast<UIObjectDialog*>(dialog)->getSelectedTypeInfo();
    mClosed.push_back({dialog->getReturnValue(), type ? type->getName() : "null", "", 0});
  }
  void planeClosed(UIDialog* dialog) {
    const TypeInfo* type = static_cast<UIPlaneObjectDialog*>(dialog)->getSelecteTypeInfo();
    mClosed.push_back({dialog->getReturnValue(), type ? type->getName() : "null", "", 0});
  }
  void controlClosed(UIDialog* dialog) {
    UIControlDialog* controls = static_cast<UIControlDialog*>(dialog);
    const char* name = controls->getSelectedControlName();
    mClosed.push_back(
        {dialog->getReturnValue(), "", name ? name : "null", controls->getSelectedControlType()});
  }
  bool notAnimal(const TypeInfo* type) { return type != &gPickAnimal; }

  std::vector<sClosed> mClosed;
};

std::vector<std::string> rowTexts(UIList* list, const char* column, unsigned int type) {
  std::vector<std::string> texts;
  for (unsigned int i = 0; i < list->getRowCount(); ++i) {
    PropertyBase* property = list->getRow(i)->find(column, type);
    char buffer[PropertyBase::StringBufferSize];
    texts.push_back(property ? property->getString(buffer, ~0u) : "?");
  }
  return texts;
}

std::vector<std::string> typeNames(UIList* list) {
  return rowTexts(list, "TypeName", ePropertyString);
}

typedef std::vector<std::string> Names;

// HID usages of the letters and of the Return key.
long letterUsage(char c) { return 0x04 + (std::toupper(static_cast<unsigned char>(c)) - 'A'); }
const long kUsageReturn = 0x28;

class PickerTest : public testing_ui::UIInputFixture {
 protected:
  // Adds the dialog and runs the frame that shows it.
  template <class D>
  D* open(D* dialog) {
    mpUI->addWindow(dialog);
    frame();
    return dialog;
  }
  // The centre of a row of the dialog's list, in window pixels.
  sPoint rowPoint(UIPickerDialog* dialog, unsigned int row) {
    const sRect r = dialog->getList()->getAbsRegion();
    return sPoint(r.left + 40, r.top + UIList::kHeaderHeight + 16 * static_cast<int>(row) + 8);
  }
  sPoint centre(UIBase* element) {
    const sRect r = element->getAbsRegion();
    return sPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void clickRow(UIPickerDialog* dialog, unsigned int row) {
    const sPoint p = rowPoint(dialog, row);
    click(p.x, p.y);
    advanceMs(1000);
  }
  void doubleClickRow(UIPickerDialog* dialog, unsigned int row) {
    const sPoint p = rowPoint(dialog, row);
    click(p.x, p.y);
    advanceMs(50);
    click(p.x, p.y);
    advanceMs(1000);
  }
  void clickOn(UIBase* element) {
    const sPoint p = centre(element);
    click(p.x, p.y);
    advanceMs(1000);
  }
  void key(long usage, bool shift = false) {
    if (shift)
      holdKeys({testing_ui::kUsageLeftShift, usage});
    else
      holdKeys({usage});
    frame();
    holdKeys({});
    frame();
  }
  // Clicks the name field and types the letters, Shift for the capitals.
  void typeName(UIPickerDialog* dialog, const char* text) {
    clickOn(dialog->getNameField());
    for (const char* c = text; *c; ++c)
      key(letterUsage(*c), std::isupper(static_cast<unsigned char>(*c)) != 0);
  }
  bool isShown(UIWindow* window) {
    for (LinkIterator<UIWindow> it = mpUI->getWindowList().begin();
         it != mpUI->getWindowList().end(); ++it)
      if (*it == window) return true;
    return false;
  }

  Opener mOpener;
};

TEST_F(PickerTest, ObjectDialogWalksTheTreeOneLevelAtATime) {
  UIObjectDialog* dialog = open(
      new UIObjectDialog("Select Object", &mOpener, &Opener::objectClosed, &gPickRoot, nullptr));
  EXPECT_EQ(dialog->getPosition().x, 512 - 160);
  EXPECT_EQ(dialog->getPosition().y, 384 - 120);
  EXPECT_EQ(dialog->getSize().width, 320u);
  EXPECT_EQ(dialog->getSize().height, 240u);
  EXPECT_EQ(typeNames(dialog->getList()), (Names{"PickRoot", "PickStone", "PickAnimal"}));
  EXPECT_EQ(rowTexts(dialog->getList(), "Attribute", ePropertyU32), (Names{"1", "2", "0"}));
  EXPECT_EQ(rowTexts(dialog->getList(), "Derivation", ePropertyBool),
            (Names{"true", "false", "true"}));

  // "Up" at the root does nothing.
  clickOn(dialog->getUpButton());
  EXPECT_EQ(dialog->getCurrentType(), &gPickRoot);

  // A click names the row; deciding a class with derived classes enters it and clears the name.
  clickRow(dialog, 2);
  EXPECT_EQ(std::string(dialog->getName().c_str()), "PickAnimal");
  doubleClickRow(dialog, 2);
  EXPECT_EQ(dialog->getCurrentType(), &gPickAnimal);
  EXPECT_TRUE(dialog->getName().empty());
  EXPECT_EQ(dialog->getList()->getSelectRow(), UIList::kNoRow);
  EXPECT_EQ(typeNames(dialog->getList()), (Names{"PickAnimal", "PickDog", "PickCat"}));

  // Up goes back to the root's rows and keeps the name.
  clickRow(dialog, 1);
  clickOn(dialog->getUpButton());
  EXPECT_EQ(dialog->getCurrentType(), &gPickRoot);
  EXPECT_EQ(typeNames(dialog->getList()), (Names{"PickRoot", "PickStone", "PickAnimal"}));
  EXPECT_EQ(std::string(dialog->getName().c_str()), "PickDog");
  EXPECT_TRUE(mOpener.mClosed.empty());

  // Row 0 of a class with derived classes enters it again: only the name is cleared.
  clickRow(dialog, 0);
  doubleClickRow(dialog, 0);
  EXPECT_EQ(dialog->getCurrentType(), &gPickRoot);
  EXPECT_TRUE(dialog->getName().empty());
  EXPECT_TRUE(isShown(dialog));

  // Deciding a class without derived classes closes with Ok and that class.
  doubleClickRow(dialog, 1);
  ASSERT_EQ(mOpener.mClosed.size(), 1u);
  EXPECT_EQ(mOpener.mClosed[0].returnValue, UIDialog::eReturnOk);
  EXPECT_EQ(mOpener.mClosed[0].type, "PickStone");
  EXPECT_FALSE(isShown(dialog));
}

TEST_F(PickerTest, ObjectDialogOnALeafRootShowsOneRowAndClosesWithIt) {
  UIObjectDialog* dialog =
      open(new UIObjectDialog("Unit", &mOpener, &Opener::objectClosed, &gPickCat, nullptr));
  EXPECT_EQ(typeNames(dialog->getList()), (Names{"PickCat"}));
  clickOn(dialog->getUpButton());
  EXPECT_EQ(dialog->getCurrentType(), &gPickCat);
  doubleClickRow(dialog, 0);
  ASSERT_EQ(mOpener.mClosed.size(), 1u);
  EXPECT_EQ(mOpener.mClosed[0].returnValue, UIDialog::eReturnOk);
  EXPECT_EQ(mOpener.mClosed[0].type, "PickCat");
}

TEST_F(PickerTest, ObjectDialogReturnsWhatTheNameHolds) {
  struct Case {
    const char* typed;  // null: Ok with the name left empty
    bool cancel;
    unsigned int returnValue;
    const char* type;
  };
  // A typed name may be any registered class, also one outside the root's tree.
  const Case kCases[] = {
      {"PickOutside", false, UIDialog::eReturnOk, "PickOutside"},
      {"Nothing", false, UIDialog::eReturnOk, "null"},
      {nullptr, false, UIDialog::eReturnOk, "null"},
      {"PickCat", true, UIDialog::eReturnCancel, "PickCat"},
  };
  for (const Case& c : kCases) {
    mOpener.mClosed.clear();
    UIObjectDialog* dialog = open(new UIObjectDialog("Select Object", &mOpener,
                                                     &Opener::objectClosed, &gPickAnimal, nullptr));
    if (c.typed) typeName(dialog, c.typed);
    clickOn(c.cancel ? dialog->getCancelButton() : dialog->getOkButton());
    ASSERT_EQ(mOpener.mClosed.size(), 1u) << (c.typed ? c.typed : "empty");
    EXPECT_EQ(mOpener.mClosed[0].returnValue, c.returnValue);
    EXPECT_EQ(mOpener.mClosed[0].type, c.type) << (c.typed ? c.typed : "empty");
  }
}

TEST_F(PickerTest, PlaneDialogListsTheTreeInPreOrder) {
  UIPlaneObjectDialog* dialog = open(
      new UIPlaneObjectDialog("Tool select", &mOpener, &Opener::planeClosed, &gPickRoot, nullptr));
  EXPECT_EQ(dialog->getUpButton(), nullptr);
  EXPECT_EQ(typeNames(dialog->getList()), (Names{"PickStone", "PickAnimal", "PickDog", "PickCat"}));
  doubleClickRow(dialog, 3);
  ASSERT_EQ(mOpener.mClosed.size(), 1u);
  EXPECT_EQ(mOpener.mClosed[0].returnValue, UIDialog::eReturnOk);
  EXPECT_EQ(mOpener.mClosed[0].type, "PickCat");
}

TEST_F(PickerTest, PlaneDialogFilterHidesAClassButNotItsDerivedClasses) {
  UIPlaneObjectDialog* dialog =
      open(new UIPlaneObjectDialog("Creatable resource", &mOpener, &Opener::planeClosed,
                                   &Opener::notAnimal, &gPickRoot, nullptr));
  EXPECT_EQ(typeNames(dialog->getList()), (Names{"PickStone", "PickDog", "PickCat"}));
  // Selecting with the keys names nothing; Return on the selected row decides it.
  clickRow(dialog, 0);
  key(0x51);  // down arrow
  EXPECT_EQ(dialog->getList()->getSelectRow(), 1u);
  EXPECT_EQ(std::string(dialog->getName().c_str()), "PickStone");
  key(kUsageReturn);
  ASSERT_EQ(mOpener.mClosed.size(), 1u);
  EXPECT_EQ(mOpener.mClosed[0].type, "PickDog");
}

TEST_F(PickerTest, PlaneDialogTypedNamesStayInsideTheRoot) {
  struct Case {
    const char* typed;
    const char* type;
  };
  // The filter does not apply to a typed name; the root itself may be typed.
  const Case kCases[] = {
      {"PickRoot", "PickRoot"}, {"PickAnimal", "PickAnimal"}, {"PickOutside", "null"},
      {"ObjectBase", "null"},   {"Nothing", "null"},
  };
  for (const Case& c : kCases) {
    mOpener.mClosed.clear();
    UIPlaneObjectDialog* dialog =
        open(new UIPlaneObjectDialog("Creatable resource", &mOpener, &Opener::planeClosed,
                                     &Opener::notAnimal, &gPickRoot, nullptr));
    typeName(dialog, c.typed);
    clickOn(dialog->getOkButton());
    ASSERT_EQ(mOpener.mClosed.size(), 1u) << c.typed;
    EXPECT_EQ(mOpener.mClosed[0].type, c.type) << c.typed;
  }
}

TEST_F(PickerTest, ControlDialogListsTheObjectsControls) {
  Marionette puppet;
  UIControlDialog* dialog = open(
      new UIControlDialog("Select Control", &mOpener, &Opener::controlClosed, &puppet, nullptr));
  EXPECT_STREQ(dialog->getHeader(), "ObjectBase");
  EXPECT_EQ(rowTexts(dialog->getList(), "Name", ePropertyString),
            (Names{"Speed", "Jump", "Speed", "Size"}));
  EXPECT_EQ(rowTexts(dialog->getList(), "Type", ePropertyU32), (Names{"0", "1", "1", "0"}));

  // The trigger row of a name shared with a property keeps its own type.
  clickRow(dialog, 2);
  clickOn(dialog->getOkButton());
  ASSERT_EQ(mOpener.mClosed.size(), 1u);
  EXPECT_EQ(mOpener.mClosed[0].controlName, "Speed");
  EXPECT_EQ(mOpener.mClosed[0].controlType, 1u);

  mOpener.mClosed.clear();
  dialog = open(
      new UIControlDialog("Select Control", &mOpener, &Opener::controlClosed, &puppet, nullptr));
  doubleClickRow(dialog, 1);
  ASSERT_EQ(mOpener.mClosed.size(), 1u);
  EXPECT_EQ(mOpener.mClosed[0].returnValue, UIDialog::eReturnOk);
  EXPECT_EQ(mOpener.mClosed[0].controlName, "Jump");
  EXPECT_EQ(mOpener.mClosed[0].controlType, 1u);
}

TEST_F(PickerTest, ControlDialogTypedNameTakesTheKindOfItsFirstRow) {
  struct Case {
    unsigned int selectFirst;  // a row clicked before typing, or none
    const char* typed;
    const char* name;
    unsigned int type;
  };
  const Case kCases[] = {
      {UIList::kNoRow, "Jump", "Jump", 1},
      {UIList::kNoRow, "Speed", "Speed", 0},  // the property row comes first
      {1, "Size", "Size", 0},                 // typed over the trigger "Jump"
      {UIList::kNoRow, "Fly", "Fly", 0},      // no such control: property
      {UIList::kNoRow, nullptr, "null", 0},
  };
  Marionette puppet;
  for (const Case& c : kCases) {
    mOpener.mClosed.clear();
    UIControlDialog* dialog = open(
        new UIControlDialog("Select Control", &mOpener, &Opener::controlClosed, &puppet, nullptr));
    if (c.selectFirst != UIList::kNoRow) clickRow(dialog, c.selectFirst);
    if (c.typed) {
      typeName(dialog, c.typed);
      // Return ends the edit; a second one closes the dialog with Ok.
      key(kUsageReturn);
      key(kUsageReturn);
    } else {
      clickOn(dialog->getOkButton());
    }
    ASSERT_EQ(mOpener.mClosed.size(), 1u) << c.name;
    EXPECT_EQ(mOpener.mClosed[0].returnValue, UIDialog::eReturnOk) << c.name;
    EXPECT_EQ(mOpener.mClosed[0].controlName, c.name);
    EXPECT_EQ(mOpener.mClosed[0].controlType, c.type) << c.name;
  }
}

TEST_F(PickerTest, ControlDialogWithoutObjectIsEmpty) {
  UIControlDialog* dialog = open(
      new UIControlDialog("Select Control", &mOpener, &Opener::controlClosed, nullptr, nullptr));
  EXPECT_EQ(dialog->getHeader(), nullptr);
  EXPECT_EQ(dialog->getList()->getRowCount(), 0u);
  clickRow(dialog, 0);
  key(0x29);  // escape
  ASSERT_EQ(mOpener.mClosed.size(), 1u);
  EXPECT_EQ(mOpener.mClosed[0].returnValue, UIDialog::eReturnCancel);
  EXPECT_EQ(mOpener.mClosed[0].controlName, "null");
}

}  // namespace
