// The resource, texture, object and trigger editors: type checks, layout, the "Empty" menu with
// the reference it releases, triggers fired with a typed argument, and the factory's choice,
// driven through injected mouse and key input where a user would.
#include "editors/uiresourcecontrol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editors/uitextcontrol.h"
#include "editors/uitriggercontrol.h"
#include "engine/renderobject.h"
#include "engine/resourceproperty.h"
#include "engine/resourcesystem.h"
#include "engine/textureresource.h"
#include "foundation/utils.h"
#include "object/control.h"
#include "object/objectproperty.h"
#include "object/upcalls.h"
#include "tests/editors/resourceuitesting.h"
#include "tests/support/resourcetesting.h"
#include "tests/ui/uiinputtesting.h"
#include "ui/uibutton.h"
#include "ui/uimenu.h"
#include "ui/uiwindow.h"

namespace {

using testing_ui::Log;
using testing_ui::SpyElement;

// The edit messages among what a spy logged.
Log edits(const Log& log) {
  // A line is kept when "edit" occurs anywhere in it, so "holder beginedit" and "holder endedit"
  // stay, in their order, while mouse and focus messages drop out.
  Log out;
  for (const std::string& line : log)
    if (line.find("edit") != std::string::npos) out.push_back(line);
  return out;
}

// An object an object property can point to or embed.
class Held : public ObjectBase {
  QUORVEL_TYPEINFO(Held, "ObjectBase")
};

// The UI with input, and the resource system over a fresh resources folder.
class ResourceControlTest : public testing_editors::ResourceInputFixture {
 protected:
  // Writes a native note, the four letters "NOTE" followed by the raw bytes of the int, and loads
  // it by its name without folder or extension. The caller gets a reference and must release it or
  // leave it to a slot.
  NoteResource* loadNote(const char* name, int value) {
    std::string content = "NOTE";
    content.append(reinterpret_cast<const char*>(&value), sizeof(value));
    const std::string file = mRoot + "/native/" + name + ".note";
    // The name may hold a folder: "folder/tune" becomes native/folder/tune.note, so the parent of
    // the file is created and not just native.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    TestFolder::writeFile(file, content);
    // What the loading writes to stderr is caught and dropped, which keeps it out of the test
    // output.
    testing::internal::CaptureStderr();
    NoteResource* note = mpResources->createResource<NoteResource>(name);
    testing::internal::GetCapturedStderr();
    return note;
  }

  // A window at (100, 100) holding the element as its only client, after one frame.
  UIWindow* showInWindow(UIBase* element) {
    // The tests never delete the window or the element: both stay with the UI until the tear-down.
    // Whatever the element refers to after the test body has ended must therefore live in the
    // fixture.
    UIWindow* window = new UIWindow(UIWindow::eStyleConvex, 7, true, true, true, 0, nullptr);
    window->setPosition(sPoint(100, 100));
    window->setSize(sSize(400, 300));
    element->setPosition(sPoint(10, 10));
    window->addClient(element);
    mpUI->addWindow(window);
    frame();
    return window;
  }
  // Press and release get a frame each, so the UI sees the button go down and come up as two
  // separate states.
  void rightClick(int x, int y) {
    press(x, y, platform::eMouseButtonSecondary);
    frame();
    release(x, y, platform::eMouseButtonSecondary);
    frame();
  }
  // A press and release of the key on the scripted keyboard.
  void tap(long usage) {
    // holdKeys takes the whole set of keys that are down, so the empty set below is what lets the
    // key go.
    holdKeys({usage});
    frame();
    holdKeys({});
    frame();
  }

  Log mLog;  // outlives the windows, which go in the tear-down
};

// ---------------------------------------------------------------------------------------------
// Construction

TEST_F(ResourceControlTest, EditorsRefusePropertiesOfOtherTypes) {
  // Each editor is given properties of a kind it can't edit and must stop the process in its
  // constructor. The thumbnail takes an object property, so for it the resource property is the
  // wrong one.
  int number = 0;
  ObjectBase* object = nullptr;
  ResourceBase* resource = nullptr;
  PropertyBase* numeric = new ReferenceProperty<int>("Number", &number, 0);
  PropertyBase* objects = new ObjectProperty("Object", &object, false, 0);
  PropertyBase* resources =
      new ResourceProperty("Resource", ResourceBase::getStaticTypeInfo(), &resource, 0);
  // A death statement runs in a child process, so no editor in this process ever takes a
  // reference. The test holds one itself and gives it back at the end, which lets the properties
  // go.
  for (PropertyBase* property : {numeric, objects, resources}) property->addRef();
  EXPECT_DEATH(UIResourceControl(numeric, false, ~0u), "Property type missmatch.");
  EXPECT_DEATH(UIResourceControl(objects, false, ~0u), "Property type missmatch.");
  EXPECT_DEATH(UITextureResourceControl(objects, false, ~0u), "Property type missmatch.");
  EXPECT_DEATH(UITextureControl(resources, ~0u), "Property type missmatch.");
  EXPECT_DEATH(UIObjectControl(resources, false, ~0u), "Property type missmatch.");
  // The one case with an element index: the type is checked there just as it is with ~0u.
  EXPECT_DEATH(UIObjectControl(numeric, false, 0), "Property type missmatch.");
  for (PropertyBase* property : {numeric, objects, resources}) property->release();
}

// The first half paints editors whose property has no name, the second half editors whose value is
// of the wrong class.
TEST_F(ResourceControlTest, PaintingNeedsANamedPropertyAndTheRightKindOfValue) {
  ObjectBase* object = nullptr;
  ResourceBase* resource = nullptr;
  PropertyBase* namelessObject = new ObjectProperty(nullptr, &object, false, 0);
  PropertyBase* namelessResource =
      new ResourceProperty(nullptr, ResourceBase::getStaticTypeInfo(), &resource, 0);
  for (PropertyBase* property : {namelessObject, namelessResource}) property->addRef();
  // The null argument is never a valid paint target. A crash on it would also be a death, but
  // without the expected text, so the match proves that the name is checked first.
  EXPECT_DEATH(UIResourceControl(namelessResource, false, ~0u).eventPaint(nullptr),
               "Nameless property.");
  EXPECT_DEATH(UITextureResourceControl(namelessResource, false, ~0u).eventPaint(nullptr),
               "Nameless property.");
  EXPECT_DEATH(UITextureControl(namelessObject, ~0u).eventPaint(nullptr), "Nameless property.");
  EXPECT_DEATH(UIObjectControl(namelessObject, false, ~0u).eventPaint(nullptr),
               "Nameless property.");
  for (PropertyBase* property : {namelessObject, namelessResource}) property->release();

  // A note in a texture field, and a note (no texture) in a thumbnail.
  ResourceBase* note = loadNote("n", 1);
  // An ObjectBase** can't be made from a ResourceBase**, so the thumbnail's property needs a slot
  // variable of its own for the same note.
  ObjectBase* noteObject = note;
  // The property is declared for the resource base, so a note is a legal value and nothing is
  // wrong until the field is painted. It has a name, which gets it past the name check.
  UITextureResourceControl field(new ResourceProperty("Wall", ResourceBase::getStaticTypeInfo(),
                                                      &note, 0),
                                 false, ~0u);
  EXPECT_DEATH(field.eventPaint(nullptr), "Not TextureResource.");
  UITextureControl thumbnail(new ObjectProperty("Texture", &noteObject, false, 0), ~0u);
  EXPECT_DEATH(thumbnail.eventPaint(nullptr), "Not Texture.");
  note->release();
}

// Runs a table of editors through size, button and menu, then checks three more for read-only
// state and for the button's place after a resize.
TEST_F(ResourceControlTest, LayoutOnTheCurrentIndexAndOnAnElement) {
  ResourceBase* resources[3] = {};
  ObjectBase* objects[3] = {};
  // The last argument is the number of elements, 3 here; the single-value properties in these
  // tests pass 0.
  PropertyBase* resource =
      new ResourceProperty("Wallpaper", ResourceBase::getStaticTypeInfo(), resources, 3);
  PropertyBase* longName = new ResourceProperty("AVeryLongResourceName",
                                                ResourceBase::getStaticTypeInfo(), resources, 0);
  PropertyBase* object = new ObjectProperty("Held", objects, false, 3);
  // Kept past the table's editors for the ones below.
  resource->addRef();
  object->addRef();
  struct sCase {
    const char* what;
    UIControl* editor;
    const char* size;
    const char* button;  // position, or null for none
  };
  // The button is 16x16 and sits in the lower right corner: 96x32 gives 96 - 16 = 80 and 32 - 16 =
  // 16. An editor on an element is 64 wider and 16 lower than the same one with ~0u, as in 96x32
  // against 160x16. The long name widens the field from 96 to 138 and moves the button along to
  // 122.
  const sCase cases[] = {
      {"resource", new UIResourceControl(resource, false, ~0u), "96x32", "80,16"},
      {"resource element", new UIResourceControl(resource, false, 2), "160x16", "144,0"},
      {"resource long name", new UIResourceControl(longName, false, ~0u), "138x32", "122,16"},
      {"texture resource", new UITextureResourceControl(resource, false, ~0u), "80x96", "64,80"},
      {"texture resource element", new UITextureResourceControl(resource, false, 1), "144x80",
       "128,64"},
      {"texture", new UITextureControl(object, ~0u), "64x80", nullptr},
      {"object", new UIObjectControl(object, false, ~0u), "80x32", nullptr},
      {"object element", new UIObjectControl(object, false, 0), "144x16", nullptr},
  };
  auto text = [](sSize s) { return std::to_string(s.width) + "x" + std::to_string(s.height); };
  for (const sCase& c : cases) {
    EXPECT_EQ(c.size, text(c.editor->getSize())) << c.what;
    // The cast also succeeds for the texture field, which derives from the resource field. It
    // gives null for the thumbnail and the object editor, whose rows name no button, so null is an
    // error just in the rows that do.
    UIResourceControl* field = dynamic_cast<UIResourceControl*>(c.editor);
    if (c.button) {
      ASSERT_NE(nullptr, field) << c.what;
      const sPoint p = field->getButton()->getPosition();
      EXPECT_EQ(c.button, std::to_string(p.x) + "," + std::to_string(p.y)) << c.what;
      EXPECT_EQ("16x16", text(field->getButton()->getSize())) << c.what;
      EXPECT_STREQ("..", field->getButton()->getCaption()) << c.what;
      EXPECT_NE(nullptr, field->getButton()->getClickFunctor()) << c.what;  // opens the dialog
    }
    // An editor with a menu must offer "Empty" as its single item; one without a menu must be the
    // thumbnail.
    if (UIMenu* menu = c.editor->getMenu()) {
      ASSERT_EQ(1u, menu->getItemNum()) << c.what;
      EXPECT_STREQ("Empty", menu->getItem(0)->getName()) << c.what;
      EXPECT_TRUE(menu->getItem(0)->isEnabled()) << c.what;
    } else {
      EXPECT_NE(nullptr, dynamic_cast<UITextureControl*>(c.editor)) << c.what;
    }
    // Several rows share the same property, which outlives this delete through the extra reference
    // taken above. The long name has no such reference and is used by one row alone.
    delete c.editor;
  }
  // The thumbnail is always read-only; the others as asked.
  UITextureControl thumbnail(object, 0);
  EXPECT_FALSE(thumbnail.isEnabled());
  UIResourceControl readOnly(resource, true, 0);
  EXPECT_FALSE(readOnly.isEnabled());
  // The button follows the editor's width every frame.
  UIResourceControl wide(resource, false, ~0u);
  // The new width reaches the button in update: 200 - 16 = 184.
  wide.setSize(sSize(200, 32));
  wide.update(0.0f);
  EXPECT_EQ(184, wide.getButton()->getPosition().x);
  // The three editors on the stack still use these properties and go after this point, so this
  // gives up the test's own references and no more.
  resource->release();
  object->release();
}

// ---------------------------------------------------------------------------------------------
// "Empty"

TEST_F(ResourceControlTest, EmptyFromTheContextMenuReleasesTheResourceAsAnEdit) {
  // Follows "Empty" from the right click to the release of the note, and records what a parent of
  // the field can see at the start and at the end of the edit.
  ResourceBase* slot = nullptr;
  PropertyBase* property =
      new ResourceProperty("Note", NoteResource::getStaticTypeInfo(), &slot, 0);
  NoteResource* note = loadNote("folder/tune", 7);
  // The property takes its own reference. After the test releases the one from loadNote the count
  // is 1, so the slot is the sole holder and emptying it must destroy the note.
  static_cast<ResourcePropertyIntermediate*>(property)->set(note, ~0u);
  note->release();
  ASSERT_EQ(1, note->getRef());
  ASSERT_EQ(1, NoteResource::sAlive);

  Log& log = mLog;
  SpyElement* holder = new SpyElement("holder", &log);
  holder->delegateOn("beginedit");
  holder->delegateOn("endedit");
  holder->setSize(sSize(200, 40));
  UIResourceControl* field = new UIResourceControl(property, false, ~0u);
  // The field becomes a child of the spy, because the edit messages climb from an editor to its
  // parents.
  holder->add(field);
  // What the holder sees of the property and the editor at each message.
  std::vector<std::string> seen;
  // The spy runs mDuring at the handler named in mDuringHandler, one name at a time. A snapshot
  // pairs the state of the slot with the editing flag of the field.
  holder->mDuring = [&](SpyElement*) {
    seen.push_back(std::string(slot ? "held" : "empty") + (field->isEditing() ? " editing" : ""));
  };
  holder->mDuringHandler = "beginedit";
  showInWindow(holder);

  // Absolute regions are read after the frame that showInWindow runs. A point 24 below the top
  // lies in the lower of the two 16-high rows, left of the button.
  const sRect region = field->getAbsRegion();
  const sPoint at(region.left + 20, region.top + 24);
  rightClick(at.x, at.y);
  UIMenu* menu = field->getMenu();
  // Opening the menu is no edit: the popup is the field's own menu and nothing has been announced
  // yet.
  ASSERT_EQ(menu, mpUI->getPopupMenu());
  EXPECT_TRUE(edits(log).empty());
  // Takes the place of the first callback and also switches the handler name after each snapshot,
  // from "beginedit" to "endedit" and back, so that one click is caught at both messages.
  holder->mDuring = [&](SpyElement* spy) {
    seen.push_back(std::string(slot ? "held" : "empty") + (field->isEditing() ? " editing" : ""));
    spy->mDuringHandler = spy->mDuringHandler == "beginedit" ? "endedit" : "beginedit";
  };
  // Counts on the menu opening with its corner at the pointer: past the top margin and half an
  // item further down is the middle of the first item.
  click(at.x + 10, at.y + UIMenu::kItemTop + UIMenu::kItemHeight / 2);

  EXPECT_EQ(nullptr, slot);
  EXPECT_EQ(0, NoteResource::sAlive);
  EXPECT_EQ(nullptr, mpUI->getPopupMenu());
  EXPECT_EQ((Log{"holder beginedit", "holder endedit"}), edits(log));
  // At the start the note is still in the slot and the field counts as editing; at the end the
  // slot is empty and the editing is over. A handler of the first message can thus still read the
  // old value.
  EXPECT_EQ((std::vector<std::string>{"held editing", "empty"}), seen);
  // The callback refers to locals of this test, while the spy lives on until the tear-down, so it
  // is taken off before they go.
  holder->mDuring = nullptr;
}

// Two loaded notes fill the slots, and each slot owns the reference that loadNote returned.
TEST_F(ResourceControlTest, EmptyClearsOnlyTheEditorsElement) {
  ResourceBase* slots[2] = {loadNote("a", 1), loadNote("b", 2)};
  PropertyBase* property =
      new ResourceProperty("Notes", NoteResource::getStaticTypeInfo(), slots, 2);
  UIResourceControl second(property, false, 1);
  // Drops the one reference of the second note, which destroys it and takes the live count from 2
  // to 1. This editor has no parent, so its edit messages reach nobody.
  second.setEmpty();
  EXPECT_NE(nullptr, slots[0]);
  EXPECT_EQ(nullptr, slots[1]);
  EXPECT_EQ(1, NoteResource::sAlive);
  // Already empty: nothing to release, the edit is still announced.
  Log log;
  // Declared after the log it writes to, so it is destroyed before the log is.
  SpyElement holder("holder", &log);
  UIResourceControl* again = new UIResourceControl(property, false, 1);
  holder.add(again);
  again->setEmpty();
  EXPECT_EQ((Log{"holder beginedit", "holder endedit"}), log);
  slots[0]->release();
}

// Covers three kinds of object property: a pointer that may change, a pointer marked as stable by
// the true argument, and an object embedded by address. Only the first can be emptied.
TEST_F(ResourceControlTest, ObjectEmptyClearsAPointerButNoHeldObject) {
  Held* pointed = new Held();
  Held* stable = new Held();
  ObjectBase* slot = pointed;
  ObjectBase* stableSlot = stable;
  Held embedded;
  Log log;
  SpyElement holder("holder", &log);
  UIObjectControl* pointer =
      new UIObjectControl(new ObjectProperty("P", &slot, false, 0), false, ~0u);
  UIObjectControl* held =
      new UIObjectControl(new ObjectProperty("S", &stableSlot, true, 0), false, ~0u);
  UIObjectControl* inside = new UIObjectControl(new ObjectProperty("E", &embedded, 0), false, ~0u);
  // The spy would log an edit from each of the three. None comes, not even from the pointer that
  // is cleared, unlike the resource field, which announces an edit even when it was empty already.
  for (UIObjectControl* editor : {pointer, held, inside}) {
    holder.add(editor);
    editor->setEmpty();
  }
  EXPECT_EQ(nullptr, slot);
  EXPECT_EQ(stable, stableSlot);
  EXPECT_TRUE(log.empty());
  // Clearing the slot doesn't delete the object, so both objects are still the test's to delete.
  delete pointed;
  delete stable;
}

// ---------------------------------------------------------------------------------------------
// Triggers

// Records every call with its argument.
class Target {
 public:
  void none() { mCalls.push_back("none"); }
  void flag(bool value) { mCalls.push_back(std::string("bool ") + (value ? "1" : "0")); }
  // std::to_string has no overload for character types and promotes the value to int, so 255 is
  // recorded as "u8 255" and not as a character.
  void u8(unsigned char v) { mCalls.push_back("u8 " + std::to_string(v)); }
  void u16(unsigned short v) { mCalls.push_back("u16 " + std::to_string(v)); }
  void u32(unsigned int v) { mCalls.push_back("u32 " + std::to_string(v)); }
  void u64(unsigned long long v) { mCalls.push_back("u64 " + std::to_string(v)); }
  // unsigned long is a type of its own in C++ even where it has the width of one of its
  // neighbours, so it needs its own method and its own row in the tables; the same goes for long.
  void ulong(unsigned long v) { mCalls.push_back("ulong " + std::to_string(v)); }
  void s8(signed char v) { mCalls.push_back("s8 " + std::to_string(v)); }
  void s16(short v) { mCalls.push_back("s16 " + std::to_string(v)); }
  void s32(int v) { mCalls.push_back("s32 " + std::to_string(v)); }
  void s64(long long v) { mCalls.push_back("s64 " + std::to_string(v)); }
  void slong(long v) { mCalls.push_back("long " + std::to_string(v)); }
  // std::to_string prints six decimals, so 2.5 is recorded as "f32 2.500000".
  void f32(float v) { mCalls.push_back("f32 " + std::to_string(v)); }
  void f64(double v) { mCalls.push_back("f64 " + std::to_string(v)); }
  void fixed(sFixed v) { mCalls.push_back("fixed " + std::to_string(static_cast<float>(v))); }

  std::vector<std::string> mCalls;
};

// Types the text into the trigger's field as keys, leaves it, and fires.
void typeAndFire(UITriggerControl& editor, const char* text) {
  // Works for triggers with a numeric argument; those with no argument or a bool have no field,
  // and getField gives null.
  UINumericControl* field = editor.getField();
  field->eventFocus();
  for (const char* p = text; *p; ++p) field->eventKeyDown(static_cast<unsigned int>(*p), 0);
  // The field is left before the trigger fires, the order a user causes by clicking from the field
  // to the button.
  field->eventDefocus();
  editor.apply(editor.getButton());
}

// The argument type decides the parts: none gives a button, a number gives a button and a field,
// and a bool gives neither, though the editor still has a size.
TEST_F(ResourceControlTest, TriggerLayoutFollowsTheArgumentType) {
  Target target;
  struct sCase {
    TriggerControlBase* trigger;
    bool button;
    bool field;
    const char* size;
  };
  // The width is the button plus a field of 64: "Fire" needs a button of 40, so 40 + 64 = 104, and
  // the shorter "Go" needs 28, so 28 + 64 = 92.
  const sCase cases[] = {
      {new TriggerControl<void>("Fire", &target, &Target::none), true, false, "40x16"},
      {new TriggerControl<int>("Fire", &target, &Target::s32), true, true, "104x16"},
      {new TriggerControl<unsigned char>("Go", &target, &Target::u8), true, true, "92x16"},
      {new TriggerControl<sFixed>("Fire", &target, &Target::fixed), true, true, "104x16"},
      {new TriggerControl<bool>("Fire", &target, &Target::flag), false, false, "96x16"},
  };
  for (const sCase& c : cases) {
    // Read before the trigger is deleted, to label the failures below.
    const unsigned int code = c.trigger->getArgumentType();
    UITriggerControl editor(c.trigger, false, UIControl::eModeDecimal);
    delete c.trigger;
    const sSize size = editor.getSize();
    EXPECT_EQ(c.size, std::to_string(size.width) + "x" + std::to_string(size.height)) << code;
    EXPECT_EQ(size.width, editor.getMinimumSize().width) << code;
    EXPECT_EQ(c.button, editor.getButton() != nullptr) << code;
    EXPECT_EQ(c.field, editor.getField() != nullptr) << code;
    // Without a button the editor holds no trigger either, which is why the bool row can't fire.
    EXPECT_EQ(c.button, editor.getControl() != nullptr) << code;
    EXPECT_EQ((c.button ? 1u : 0u) + (c.field ? 1u : 0u), editor.getChildCount()) << code;
    if (c.button) {
      EXPECT_STREQ(editor.getControl()->getName(), editor.getButton()->getCaption()) << code;
      EXPECT_EQ(0, editor.getButton()->getPosition().x) << code;
    }
    if (c.field) {
      const unsigned int button = editor.getButton()->getSize().width;
      // The field starts where the button ends, at 40 for "Fire" and at 28 for "Go".
      EXPECT_EQ(static_cast<int>(button), editor.getField()->getPosition().x) << code;
      EXPECT_EQ(64u, editor.getField()->getSize().width) << code;
    }
    // The sender may be null. The calls of all rows gather in the one target, in table order.
    editor.apply(nullptr);
  }
  // Each fires with the argument 0 before anything is typed; the empty editor fires nothing.
  EXPECT_EQ((std::vector<std::string>{"none", "s32 0", "u8 0", "fixed 0.000000"}), target.mCalls);
}

TEST_F(ResourceControlTest, ATypedArgumentReachesTheTriggerInItsType) {
  Target target;
  struct sCase {
    TriggerControlBase* trigger;
    const char* typed;
    const char* call;
  };
  // Too large a number is clamped: 300 arrives as 255, where a plain conversion to unsigned char
  // would give 44. 4000000000 is above the range of a signed 32-bit int and -9000000000 below it.
  // 18446744073709551615 is 2^64 - 1, which a double can't hold exactly, so it must get through
  // without becoming one.
  const sCase cases[] = {
      {new TriggerControl<unsigned char>("A", &target, &Target::u8), "300", "u8 255"},
      {new TriggerControl<unsigned short>("A", &target, &Target::u16), "65535", "u16 65535"},
      {new TriggerControl<unsigned int>("A", &target, &Target::u32), "4000000000",
       "u32 4000000000"},
      {new TriggerControl<unsigned long long>("A", &target, &Target::u64), "18446744073709551615",
       "u64 18446744073709551615"},
      {new TriggerControl<unsigned long>("A", &target, &Target::ulong), "12", "ulong 12"},
      {new TriggerControl<signed char>("A", &target, &Target::s8), "-5", "s8 -5"},
      {new TriggerControl<short>("A", &target, &Target::s16), "-300", "s16 -300"},
      {new TriggerControl<int>("A", &target, &Target::s32), "5", "s32 5"},
      {new TriggerControl<long long>("A", &target, &Target::s64), "-9000000000", "s64 -9000000000"},
      {new TriggerControl<long>("A", &target, &Target::slong), "-7", "long -7"},
      {new TriggerControl<float>("A", &target, &Target::f32), "2.5", "f32 2.500000"},
      {new TriggerControl<double>("A", &target, &Target::f64), "-0.25", "f64 -0.250000"},
      {new TriggerControl<sFixed>("A", &target, &Target::fixed), "1.5", "fixed 1.500000"},
  };
  for (const sCase& c : cases) {
    // The editor keeps its own copy: the descriptor may go at once.
    UITriggerControl editor(c.trigger, false, UIControl::eModeDecimal);
    delete c.trigger;
    // The target is shared by the rows, so the count of two calls below holds for this row alone.
    target.mCalls.clear();
    editor.apply(editor.getButton());
    typeAndFire(editor, c.typed);
    EXPECT_EQ(2u, target.mCalls.size()) << c.call;
    // EXPECT_EQ goes on after a failure, so this guard keeps the subscripts in range and lets the
    // remaining rows run.
    if (target.mCalls.size() == 2) {
      // Before anything was typed the argument is 0.
      const std::string kind = std::string(c.call).substr(0, std::string(c.call).find(' '));
      // Just the kind and the first digit are compared, since the zero is printed differently: "u8
      // 0" but "f32 0.000000". For "f32" that is the first 3 + 2 = 5 characters.
      EXPECT_EQ(kind + " 0", target.mCalls[0].substr(0, kind.size() + 2)) << c.call;
      EXPECT_EQ(c.call, target.mCalls[1]);
    }
  }
}

TEST_F(ResourceControlTest, ClickingTheButtonFiresWithTheNumberTyped) {
  Target target;
  // A local that is gone before its editor, which stays in the window until the tear-down; the
  // editor works on its own copy.
  TriggerControl<int> trigger("Jump", &target, &Target::s32);
  UITriggerControl* editor = new UITriggerControl(&trigger, false, UIControl::eModeDecimal);
  showInWindow(editor);
  const sRect field = editor->getField()->getAbsRegion();
  const sRect button = editor->getButton()->getAbsRegion();
  click(field.left + 4, field.top + 4);
  EXPECT_TRUE(editor->getField()->isEditing());
  tap(0x22);  // the 5 key
  // The first click takes the focus from the field and fires with the 5. The second fires with 5
  // again, so the number stays in place after a call.
  click(button.left + 4, button.top + 4);
  click(button.left + 4, button.top + 4);
  EXPECT_EQ((std::vector<std::string>{"s32 5", "s32 5"}), target.mCalls);
  EXPECT_FALSE(editor->getField()->isEditing());
}

// ---------------------------------------------------------------------------------------------
// Factory

TEST_F(ResourceControlTest, FactoryMakesResourceAndTriggerEditors) {
  Target target;
  ResourceBase* resource = nullptr;
  ObjectBase* object = nullptr;
  // Made ahead of the table because it must be invalidated before the factory sees it.
  TriggerControlBase* invalidated = new TriggerControl<void>("Gone", &target, &Target::none);
  invalidated->invalidate();
  struct sCase {
    const char* what;
    ControlBase* control;
    const char* editor;  // "resource", "trigger" or null
  };
  // A resource property makes the same editor whether or not the control also names a type. Null
  // stands for none of the editors tested below, so it fits another kind of editor as well as no
  // editor.
  const sCase cases[] = {
      {"resource",
       new PropertyControl(
           new ResourceProperty("R", NoteResource::getStaticTypeInfo(), &resource, 0)),
       "resource"},
      {"resource with a type",
       new PropertyControl(new ResourceProperty("R", NoteResource::getStaticTypeInfo(), &resource,
                                                0),
                           NoteResource::getStaticTypeInfo()),
       "resource"},
      {"object", new PropertyControl(new ObjectProperty("O", &object, false, 0)), nullptr},
      {"trigger", new TriggerControl<void>("Fire", &target, &Target::none), "trigger"},
      {"trigger with a number", new TriggerControl<int>("Fire", &target, &Target::s32), "trigger"},
      {"trigger with a bool", new TriggerControl<bool>("Fire", &target, &Target::flag), "trigger"},
      {"invalidated trigger", invalidated, nullptr},
  };
  for (const sCase& c : cases) {
    UIBase* editor = Utils::makeUIFromControl(c.control);
    const char* made = nullptr;
    // A later match overwrites an earlier one. A texture field is also a resource field, so it
    // would end up as "texture resource" and fail the rows that expect the plain one.
    if (dynamic_cast<UIResourceControl*>(editor)) made = "resource";
    if (dynamic_cast<UITextureResourceControl*>(editor)) made = "texture resource";
    if (dynamic_cast<UITriggerControl*>(editor)) made = "trigger";
    EXPECT_STREQ(c.editor, made) << c.what;
    if (UIControl* control = dynamic_cast<UIControl*>(editor)) {
      EXPECT_TRUE(control->isEnabled()) << c.what;
      EXPECT_EQ(~0u, control->getIndex()) << c.what;
    }
    // The control goes before the editor, so whatever the editor needs from it must be its own by
    // now.
    delete c.control;
    // A trigger editor still fires after its descriptor is gone.
    if (UITriggerControl* trigger = dynamic_cast<UITriggerControl*>(editor))
      trigger->apply(trigger->getButton());
    delete editor;
  }
  // Two calls from four trigger rows: the bool editor has nothing to fire, and the invalidated
  // trigger got no trigger editor at all.
  EXPECT_EQ((std::vector<std::string>{"none", "s32 0"}), target.mCalls);
}

TEST_F(ResourceControlTest, TheInspectorsTextureEditorIsAReadOnlyThumbnail) {
  List<UIBase> list;
  // The 3 is the element index, which the thumbnail reports below.
  const InspectorWidgets::sOptions options = {false, 0, 3, 0, 0, 0};
  ObjectBase* slot = nullptr;
  InspectorWidgets::add(list, InspectorWidgets::eEditorTexture,
                        new ObjectProperty("Texture", &slot, false, 0), options);
  ASSERT_EQ(1u, list.size());
  UITextureControl* thumbnail = dynamic_cast<UITextureControl*>(*list.begin());
  ASSERT_NE(nullptr, thumbnail);
  EXPECT_FALSE(thumbnail->isEnabled());
  EXPECT_EQ(3u, thumbnail->getIndex());
  // The editor is the sole holder of the property, so the test has nothing to release itself.
  EXPECT_EQ(1u, thumbnail->getProperty()->getReferenceCount());
  UIBase* widget = *list.begin();
  // The widget leaves the list before it is deleted, so the list never holds a pointer to a
  // deleted widget.
  list.remove(widget);
  delete widget;
}

}  // namespace
