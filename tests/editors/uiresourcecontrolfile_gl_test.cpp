// The resource field's ways out: its ".." button picks a file through the file dialog, and a
// double click opens the resource in the tool that edits it. The tool registry needs the render
// system (its font texture), hence the GL context.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editors/resourceviewerwindow.h"
#include "editors/uiresourcecontrol.h"
#include "editors/uitextcontrol.h"
#include "engine/memorymanager.h"
#include "engine/rendersystem.h"
#include "engine/resourceproperty.h"
#include "engine/resourcesystem.h"
#include "engine/toolsystem.h"
#include "platform/resources.h"
#include "tests/editors/editortyping.h"
#include "tests/support/resourcetesting.h"
#include "tests/support/testfolder.h"
#include "tests/ui/uiinputtesting.h"
#include "ui/uibutton.h"
#include "ui/uifiledialog.h"
#include "ui/uimessage.h"

namespace {

using namespace testing_ui;

// Holds the field and logs the edits that climb out of it.
class EditLog : public UIBase {
 public:
  // Sits between the window and the field as the field's parent, where the edit messages arrive; a
  // completed edit leaves "begin" and then "end".
  EditLog() : UIBase(0) {}
  void eventBeginEdit() override { mLog.push_back("begin"); }
  void eventEndEdit() override { mLog.push_back("end"); }
  Log mLog;
};

// Sets up a resources folder with a native note, an intermediate note and a file of unknown
// extension, then starts the systems on it. The property of the field writes to mSlot, so a test
// reads the picked resource there, and the fixture releases what is left in it.
class ResourceFieldFileTest : public UIInputFixture {
 protected:
  void SetUp() override {
    mRoot = mFolder.path("resources");
    std::filesystem::create_directories(mRoot + "/native");
    std::filesystem::create_directories(mRoot + "/intermediate");
    TestFolder::writeFile(mRoot + "/intermediate/b.note.txt", "2\n");
    TestFolder::writeFile(mRoot + "/intermediate/z.unknown", "z");
    std::string content = "NOTE";
    const int value = 5;
    content.append(reinterpret_cast<const char*>(&value), sizeof(value));
    TestFolder::writeFile(mRoot + "/native/n.note", content);
    // Set before the systems start, so they look in the test's folder. mRoot is a member, so the
    // pointer handed over stays valid for the whole test.
    platform::setResourcesFolderForTesting(mRoot.c_str());
    UIInputFixture::SetUp();
    testing::internal::CaptureStderr();
    MemoryManager* memory = MemoryManager::getInstance();
    // 16777216 bytes are 16 MiB. The allocator is in place before the systems are created.
    mpApplication->setTempAllocator(memory->createAllocator(16777216, "Temp"));
    mpRender = RenderSystem::create();
    mpTools = ToolSystem::create();
    mpResources = ResourceSystem::create();
    testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    testing::internal::CaptureStderr();
    // The windows and their editors go before the resources they show.
    mpUI->destroy();
    // The reference in the slot belongs to the fixture. It goes while the resource system is still
    // there, and the count of live notes below depends on it.
    if (mSlot) mSlot->release();
    mSlot = nullptr;
    mpTools->destroy();
    mpRender->destroy();
    mpResources->destroy();
    // The caught output is shown only if a note is still alive, where it may help to find the
    // holder.
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(NoteResource::sAlive + NoteTextResource::sAlive, 0) << trace;
    UIInputFixture::TearDown();
    platform::setResourcesFolderForTesting(nullptr);
  }

  // A field over a resource property of the type, inside the edit log, in a window.
  UIResourceControl* showField(const TypeInfo* type) {
    // The type decides which files the dialog lists and which loaded resources the field accepts.
    PropertyBase* property = new ResourceProperty("Note", type, &mSlot, 0);
    UIResourceControl* field = new UIResourceControl(property, false, ~0u);
    // The window's content, not the fixture's to delete. Each call replaces the pointer, so a test
    // that shows several fields reads the log of the latest one.
    mpLog = new EditLog();
    mpLog->setSize(sSize(200, 100));
    mpLog->add(field);
    UIWindow* window = new UIWindow(UIWindow::eStyleConvex, 7, true, true, true, 0, nullptr);
    window->setPosition(sPoint(100, 100));
    window->setSize(sSize(400, 300));
    window->addClient(mpLog);
    mpUI->addWindow(window);
    frame();
    return field;
  }
  // The front window comes first in the list. The title is what justifies the cast: a window with
  // another title, or with none, gives null.
  UIFileDialog* frontDialog() const {
    if (mpUI->getWindowList().empty()) return nullptr;
    UIWindow* window = *mpUI->getWindowList().begin();
    const char* title = window->getTitle().c_str();
    return title && std::string(title) == "Resource open" ? static_cast<UIFileDialog*>(window)
                                                          : nullptr;
  }
  // The dialog must not be null, so the tests assert that first. The name is typed into its field,
  // and the frame after the OK lets the UI settle before the results are checked.
  void okWith(UIFileDialog* dialog, const char* name) {
    UITextControl* nameField = static_cast<UITextControl*>(dialog->getNameField());
    testing_editors::typeFocused(mpUI, nameField, name);
    testing::internal::CaptureStderr();
    dialog->eventOk();
    frame();
    testing::internal::GetCapturedStderr();
  }
  void doubleClick(UIBase* element) {
    const sRect r = element->getAbsRegion();
    // 20 below the top is in the lower 16-high row of the field, and the second click hits the
    // same point 50 ms after the first.
    const int x = r.left + 4, y = r.top + 20;
    click(x, y);
    advanceMs(50);
    click(x, y);
  }

  TestFolder mFolder;
  std::string mRoot;
  RenderSystem* mpRender = nullptr;
  ToolSystem* mpTools = nullptr;
  ResourceSystem* mpResources = nullptr;
  // Holds one counted reference, or null for an empty field.
  ResourceBase* mSlot = nullptr;
  EditLog* mpLog = nullptr;
};

TEST_F(ResourceFieldFileTest, TheButtonOpensTheDialogOnTheTypesFilters) {
  UIResourceControl* field = showField(NoteResource::getStaticTypeInfo());
  const sRect r = field->getButton()->getAbsRegion();
  click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  frame();
  UIFileDialog* dialog = frontDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->isSaveMode());
  // The note's own filter; its intermediate class names none.
  ASSERT_EQ(dialog->getFilters().size(), 1u);
  EXPECT_EQ(std::string(dialog->getFilters()[0]->label.c_str()), "Note(*.note)");
  // n.note lies in the native folder, so the dialog is switched there first. The tests that pick
  // b.note.txt do without, because that file is in the intermediate folder.
  dialog->eventNative(nullptr);
  okWith(dialog, "n.note");
  ASSERT_NE(mSlot, nullptr);
  EXPECT_EQ(static_cast<NoteResource*>(mSlot)->mValue, 5);
  // The slot is the one holder, so no reference from the loading is left behind.
  EXPECT_EQ(mSlot->getRef(), 1);
  EXPECT_EQ(mpLog->mLog, (Log{"begin", "end"}));
}

TEST_F(ResourceFieldFileTest, AFileKeepsTheClassItsExtensionNamesWhenThatIsThePropertys) {
  struct sCase {
    const TypeInfo* property;
    const char* file;
    bool kept;
  };
  const sCase cases[] = {
      // The abstract base makes no instance: every file is listed, none is fatal.
      {ResourceBase::getStaticTypeInfo(), "b.note.txt", true},
      {ResourceBase::getStaticTypeInfo(), "z.unknown", false},
      // An intermediate note is no native note: loaded and let go again.
      {NoteResource::getStaticTypeInfo(), "b.note.txt", false},
  };
  for (const sCase& c : cases) {
    UIResourceControl* field = showField(c.property);
    // Called directly, without the button, whose click is tested above.
    field->openFile(nullptr);
    frame();
    UIFileDialog* dialog = frontDialog();
    ASSERT_NE(dialog, nullptr);
    if (c.property == ResourceBase::getStaticTypeInfo()) {
      EXPECT_TRUE(dialog->getFilters().empty());
      // The two files of the intermediate folder, b.note.txt and z.unknown.
      EXPECT_EQ(dialog->getRows().size(), 2u);
    }
    okWith(dialog, c.file);
    EXPECT_EQ(mSlot != nullptr, c.kept) << c.file;
    // A refused file leaves the log empty: the edit is announced just for a resource that is kept.
    EXPECT_EQ(mpLog->mLog.size(), c.kept ? 2u : 0u) << c.file;
    if (mSlot) {
      EXPECT_EQ(mSlot->getTypeInfo(), NoteTextResource::getStaticTypeInfo());
      EXPECT_EQ(mSlot->getRef(), 1);
      // Emptied by hand so that the next row starts with no resource. Without the null the fixture
      // would release it a second time.
      mSlot->release();
      mSlot = nullptr;
    }
    // Holds for refused rows as well: the intermediate note loaded for a native property has been
    // let go again.
    EXPECT_EQ(NoteTextResource::sAlive, 0) << c.file;
  }
}

TEST_F(ResourceFieldFileTest, ACancelledDialogChangesNothing) {
  UIResourceControl* field = showField(NoteResource::getStaticTypeInfo());
  field->openFile(nullptr);
  frame();
  frontDialog()->eventCancel();
  frame();
  EXPECT_EQ(mSlot, nullptr);
  EXPECT_TRUE(mpLog->mLog.empty());
  // The dialog is gone and the window with the field remains.
  EXPECT_EQ(mpUI->getWindowList().size(), 1u);
}

TEST_F(ResourceFieldFileTest, ADoubleClickOpensOneToolOnTheResource) {
  // The slot takes over the reference that createResource returns, so the count starts at 1.
  mSlot = mpResources->createResource<NoteTextResource>("b");
  UIResourceControl* field = showField(ResourceBase::getStaticTypeInfo());
  doubleClick(field);
  frame();
  ASSERT_EQ(mpUI->getWindowList().size(), 2u);
  UIWindow* front = *mpUI->getWindowList().begin();
  // The exact type is asserted, which makes the cast in the next check valid.
  ASSERT_EQ(front->getTypeInfo(), ResourceViewerWindow::getStaticTypeInfo());
  EXPECT_EQ(static_cast<ResourceViewerWindow*>(front)->getResource(), mSlot);
  // One reference from the slot and one from the open tool.
  EXPECT_EQ(mSlot->getRef(), 2);
  // The resource is open already: no second tool.
  doubleClick(field);
  frame();
  EXPECT_EQ(mpUI->getWindowList().size(), 2u);
  EXPECT_EQ(mSlot->getRef(), 2);
  // An empty field opens nothing.
  front->close();
  frame();
  field->setEmpty();
  doubleClick(field);
  frame();
  EXPECT_EQ(mpUI->getWindowList().size(), 1u);
}

TEST_F(ResourceFieldFileTest, OnlyThePrimaryButtonAloneOpensATool) {
  mSlot = mpResources->createResource<NoteTextResource>("b");
  UIResourceControl* field = showField(ResourceBase::getStaticTypeInfo());
  // A bit mask of the buttons, where 1 is the primary one alone. 2 lacks it, while 3 = 1 + 2 and 5
  // = 1 + 4 have another button down too, so testing the lowest bit by itself would let those two
  // through.
  for (unsigned int mask : {2u, 3u, 5u}) {
    field->sendMessage(UIMouseDoubleClickMessage(sPoint(4, 20), mask), nullptr);
    frame();
    EXPECT_EQ(mpUI->getWindowList().size(), 1u) << mask;
  }
  // The same field and the same point with the mask 1 do open the tool, so it was the mask that
  // stopped the others.
  field->sendMessage(UIMouseDoubleClickMessage(sPoint(4, 20), 1), nullptr);
  frame();
  EXPECT_EQ(mpUI->getWindowList().size(), 2u);
}

}  // namespace
