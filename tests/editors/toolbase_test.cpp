// The tool window base over a temporary resources folder: the File menu's flows, the question
// before unsaved changes are lost, the files they write and the references they hold, and the
// UI system's refusal of a second tool on one resource. Everything runs through whole frames.
#include "editors/toolbase.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editors/resourceviewerwindow.h"
#include "editors/uitextcontrol.h"
#include "engine/resourceproperty.h"
#include "engine/resourcesystem.h"
#include "engine/upcalls.h"
#include "platform/eventloop.h"
#include "platform/filesystem.h"
#include "platform/resources.h"
#include "tests/editors/editortyping.h"
#include "tests/support/resourcetesting.h"
#include "tests/support/testfolder.h"
#include "tests/ui/uiinputtesting.h"
#include "ui/uifiledialog.h"
#include "ui/uimenu.h"

// A tool over intermediate notes; its setter holds the tool's one reference.
class NoteTool : public ToolBase {
  QUORVEL_TYPEINFO(NoteTool, "ToolBase")

 public:
  NoteTool() : mpNote(nullptr) {
    setManagedResource<NoteTool, NoteTextResource>("Note", this, &NoteTool::getNote,
                                                   &NoteTool::setNote);
    mpFileMenu = new UIMenu();
    makeFileMenu(mpFileMenu);
    UIMainMenu* bar = new UIMainMenu();
    bar->addItem("File", mpFileMenu);
    setMainMenu(bar);
    setSize(sSize(200, 150));
    ++sAlive;
  }
  ~NoteTool() override {
    if (mpNote) mpNote->release();
    --sAlive;
  }
  NoteTextResource* getNote() const { return mpNote; }
  void setNote(NoteTextResource* note) {
    if (note) note->addRef();
    if (mpNote) mpNote->release();
    mpNote = note;
  }

  UIMenu* mpFileMenu;
  static inline int sAlive = 0;

 private:
  NoteTextResource* mpNote;
};

namespace {

using namespace testing_ui;

class ToolBaseTest : public UIInputFixture {
 protected:
  ToolBaseTest() {
    mRoot = mFolder.path("resources");
    std::filesystem::create_directories(mRoot + "/intermediate");
    std::filesystem::create_directories(mRoot + "/native");
    platform::setResourcesFolderForTesting(mRoot.c_str());
  }
  ~ToolBaseTest() override { platform::setResourcesFolderForTesting(nullptr); }

  void SetUp() override {
    UIInputFixture::SetUp();
    testing::internal::CaptureStderr();
    mpResources = ResourceSystem::create();
    testing::internal::GetCapturedStderr();
    NoteTextResource::sSaveFails = false;
    writeNote("a", 1);
    writeNote("b", 2);
  }
  void TearDown() override {
    platform::clearSaveFailuresForTesting();
    NoteTextResource::sSaveFails = false;
    // The tools release their resources before the resource system reports what is alive.
    testing::internal::CaptureStderr();
    if (UISystem::getInstance()) UISystem::getInstance()->destroy();
    mpResources->destroy();
    mTearDownTrace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(NoteTextResource::sAlive, 0) << mTearDownTrace;
    EXPECT_EQ(NoteTool::sAlive, 0);
    UIInputFixture::TearDown();
  }

  std::string notePath(const std::string& name) const {
    return mRoot + "/intermediate/" + name + ".note.txt";
  }
  void writeNote(const std::string& name, int value) const {
    TestFolder::writeFile(notePath(name), std::to_string(value) + "\n");
  }
  std::string readNote(const std::string& name) const {
    if (!std::filesystem::exists(notePath(name))) return "(none)";
    return TestFolder::readFile(notePath(name));
  }

  // A tool on the note of that name, shown.
  NoteTool* openTool(const char* name) {
    NoteTool* tool = new NoteTool();
    if (name) {
      NoteTextResource* note = mpResources->createResource<NoteTextResource>(name);
      tool->setManagedResource(note);
      note->release();
    }
    mpUI->addWindow(tool);
    frame();
    return tool;
  }
  void edit(NoteTool* tool, int value) {
    tool->getNote()->mValue = value;
    tool->getNote()->setModify();
  }
  // The front window when it is a dialog with the title, else null.
  UIDialog* front(const char* title) const {
    if (mpUI->getWindowList().empty()) return nullptr;
    UIWindow* window = *mpUI->getWindowList().begin();
    if (std::string(window->getTitle().c_str() ? window->getTitle().c_str() : "") != title)
      return nullptr;
    return static_cast<UIDialog*>(window);
  }
  UIFileDialog* fileDialog(const char* title) const {
    return static_cast<UIFileDialog*>(front(title));
  }
  bool isShown(UIWindow* window) const {
    for (UIWindow* w : mpUI->getWindowList())
      if (w == window) return true;
    return false;
  }
  // Types the name into the dialog's field and presses Ok.
  void okWith(UIFileDialog* dialog, const char* name) {
    UITextControl* field = static_cast<UITextControl*>(dialog->getNameField());
    ASSERT_NE(field, nullptr);
    testing_editors::typeFocused(mpUI, field, name);
    dialog->eventOk();
    frame();
  }
  // One of the question's answers: "Yes", "No", "Cancel", "Close" (its close box), "Enter".
  void answer(UIDialog* question, const std::string& what) {
    ASSERT_NE(question, nullptr);
    if (what == "Yes") question->eventYes();
    if (what == "No") question->eventNo();
    if (what == "Cancel") question->eventCancel();
    if (what == "Close") question->close();
    if (what == "Enter") question->eventKeyDown(13, 0);
    frame();
  }

  // The text of the notice in front, or "(none)".
  std::string noticeText() const {
    UIDialog* notice = front("Causion");
    if (!notice || !notice->getOkButton() || notice->getYesButton()) return "(none)";
    const char* text = static_cast<UIMessageDialog*>(notice)->getText();
    return text ? text : "";
  }

  static int clientCount(UIWindow* window) {
    UIBase* holder = window->getClientHolder();
    int count = 0;
    for (LinkIterator<UIBase> it = holder->getChildrenBegin(); it != holder->getChildrenEnd(); ++it)
      ++count;
    return count;
  }

  TestFolder mFolder;
  std::string mRoot;
  ResourceSystem* mpResources = nullptr;
  std::string mTearDownTrace;
};

TEST_F(ToolBaseTest, ClosingAsksOnlyAboutAModifiedResource) {
  struct sCase {
    bool modified;
    const char* answer;  // null: no question expected
    bool closed;
  };
  const sCase cases[] = {
      {false, nullptr, true}, {true, "No", true},     {true, "Cancel", false},
      {true, "Close", false}, {true, "Enter", false},
  };
  for (const sCase& c : cases) {
    NoteTool* tool = openTool("a");
    if (c.modified) edit(tool, 5);
    tool->close();
    frame();
    UIDialog* question = front("Causion");
    if (c.answer) {
      ASSERT_NE(question, nullptr) << c.answer;
      EXPECT_STREQ(static_cast<UIMessageDialog*>(question)->getText(),
                   "Resource is modified.Do you save it?");
      EXPECT_TRUE(isShown(tool));
      answer(question, c.answer);
    } else {
      EXPECT_EQ(question, nullptr);
    }
    EXPECT_EQ(!isShown(tool), c.closed) << (c.answer ? c.answer : "unmodified");
    // Nothing was written.
    EXPECT_EQ(readNote("a"), "1\n");
    if (!c.closed) {
      tool->getNote()->clearModify();
      tool->close();
      frame();
    }
    EXPECT_TRUE(mpUI->getWindowList().empty());
  }
}

TEST_F(ToolBaseTest, ClosingThroughYesAndTheSaveDialogWritesAndRemovesBothInOneFrame) {
  NoteTool* tool = openTool("a");
  edit(tool, 7);
  tool->close();
  frame();
  answer(front("Causion"), "Yes");
  UIFileDialog* save = fileDialog("Save");
  ASSERT_NE(save, nullptr);
  EXPECT_TRUE(save->isSaveMode());
  EXPECT_EQ(save->getOwnerWindow(), tool);
  ASSERT_EQ(save->getFilters().size(), 1u);
  EXPECT_EQ(std::string(save->getFilters()[0]->label.c_str()), "Note");
  // A cancelled dialog keeps the tool and its changes.
  save->eventCancel();
  frame();
  EXPECT_TRUE(isShown(tool));
  EXPECT_TRUE(tool->getNote()->isModified());
  tool->close();
  frame();
  answer(front("Causion"), "Yes");
  okWith(fileDialog("Save"), "c");
  // The tool and its dialog went in the same frame.
  EXPECT_TRUE(mpUI->getWindowList().empty());
  EXPECT_EQ(NoteTool::sAlive, 0);
  EXPECT_EQ(readNote("c"), "7\n");
  EXPECT_EQ(readNote("a"), "1\n");
}

TEST_F(ToolBaseTest, AFailedClosingSaveKeepsTheToolOpenAndTheOldFile) {
  writeNote("c", 3);
  struct sCase {
    const char* how;
  };
  for (const char* how : {"write", "save"}) {
    NoteTool* tool = openTool("a");
    edit(tool, 9);
    tool->close();
    frame();
    answer(front("Causion"), "Yes");
    if (std::string(how) == "write")
      platform::setSaveFailureForTesting(platform::eSaveWrite, 28, 0);
    else
      NoteTextResource::sSaveFails = true;
    testing::internal::CaptureStderr();
    okWith(fileDialog("Save"), "c.note.txt");
    answer(front("Causion"), "Yes");  // the file exists: overwrite
    const std::string trace = testing::internal::GetCapturedStderr();
    platform::clearSaveFailuresForTesting();
    NoteTextResource::sSaveFails = false;
    EXPECT_NE(trace.find("saving fail"), std::string::npos) << how << trace;
    EXPECT_TRUE(isShown(tool)) << how;
    EXPECT_TRUE(tool->getNote()->isModified());
    EXPECT_EQ(readNote("c"), "3\n") << how;
    tool->getNote()->clearModify();
    tool->close();
    frame();
  }
}

TEST_F(ToolBaseTest, OpenAsksAboutAModifiedResourceBeforeTheLoadDialog) {
  struct sCase {
    bool modified;
    const char* answer;
    const char* saveDialog;  // null: none; else "Ok" or "Cancel"
    bool loadDialog;
  };
  const sCase cases[] = {
      {false, nullptr, nullptr, true},  {true, "No", nullptr, true},
      {true, "Cancel", nullptr, false}, {true, "Yes", "Cancel", false},
      {true, "Yes", "Ok", true},
  };
  for (const sCase& c : cases) {
    NoteTool* tool = openTool("a");
    if (c.modified) edit(tool, 4);
    tool->eventLoad();
    frame();
    if (c.answer) answer(front("Causion"), c.answer);
    if (c.saveDialog) {
      UIFileDialog* save = fileDialog("Save");
      ASSERT_NE(save, nullptr);
      if (std::string(c.saveDialog) == "Ok") {
        okWith(save, "d");
      } else {
        save->eventCancel();
        frame();
      }
    }
    UIFileDialog* load = fileDialog("Load");
    EXPECT_EQ(load != nullptr, c.loadDialog) << (c.answer ? c.answer : "unmodified");
    if (load) {
      EXPECT_FALSE(load->isSaveMode());
      EXPECT_EQ(load->getFilters().size(), 1u);
      okWith(load, "b");
      ASSERT_NE(tool->getNote(), nullptr);
      EXPECT_EQ(tool->getNote()->mValue, 2);
      EXPECT_EQ(std::string(tool->getNote()->getPath().c_str()), "intermediate/b.note.txt");
      // The tool's setter holds the only reference.
      EXPECT_EQ(tool->getNote()->getRef(), 1);
    }
    if (c.saveDialog && std::string(c.saveDialog) == "Ok") {
      EXPECT_EQ(readNote("d"), "4\n");
    }
    if (tool->getNote()) tool->getNote()->clearModify();
    tool->close();
    frame();
    EXPECT_TRUE(mpUI->getWindowList().empty());
    // Every note the tool let go of is gone.
    EXPECT_EQ(NoteTextResource::sAlive, 0);
  }
}

TEST_F(ToolBaseTest, AFailedSaveBeforeOpeningStopsTheFlow) {
  NoteTool* tool = openTool("a");
  edit(tool, 4);
  tool->eventLoad();
  frame();
  answer(front("Causion"), "Yes");
  NoteTextResource::sSaveFails = true;
  testing::internal::CaptureStderr();
  okWith(fileDialog("Save"), "d");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(fileDialog("Load"), nullptr);
  EXPECT_EQ(readNote("d"), "(none)");
  EXPECT_TRUE(tool->getNote()->isModified());
  EXPECT_EQ(tool->getNote()->mValue, 4);
  tool->getNote()->clearModify();
}

TEST_F(ToolBaseTest, LoadingNothingOrAMissingFile) {
  NoteTool* tool = openTool("a");
  NoteTextResource* a = tool->getNote();
  // An empty name cancels the dialog: the resource stays.
  tool->eventLoad();
  frame();
  okWith(fileDialog("Load"), "");
  EXPECT_EQ(tool->getNote(), a);
  // A file that cannot be loaded is shown as a failure, and the tool keeps what it had.
  edit(tool, 5);
  tool->eventLoad();
  frame();
  answer(front("Causion"), "No");
  testing::internal::CaptureStderr();
  okWith(fileDialog("Load"), "missing");
  const std::string trace = testing::internal::GetCapturedStderr();
  EXPECT_EQ(tool->getNote(), a);
  EXPECT_EQ(a->mValue, 5);
  EXPECT_TRUE(a->isModified());
  EXPECT_NE(trace.find("loading fail"), std::string::npos) << trace;
  EXPECT_EQ(noticeText(),
            "Resource intermediate/missing.note.txt loading fail.(No such file or directory)");
  answer(front("Causion"), "Enter");
  a->clearModify();
  tool->close();
  frame();
  // A tool without a resource offers Open filtered by a fresh instance's extension, and its
  // Save and Save as do nothing.
  tool = openTool(nullptr);
  tool->eventSave();
  tool->eventSaveAs();
  frame();
  EXPECT_EQ(mpUI->getWindowList().size(), 1u);
  tool->eventLoad();
  frame();
  UIFileDialog* load = fileDialog("Load");
  ASSERT_NE(load, nullptr);
  ASSERT_EQ(load->getFilters().size(), 1u);
  EXPECT_EQ(std::string(load->getFilters()[0]->extension.c_str()), "note.txt");
  load->eventCancel();
  frame();
}

TEST_F(ToolBaseTest, SaveWritesTheOwnFileAndClearsTheMarkOnlyAfterWriting) {
  NoteTool* tool = openTool("a");
  tool->eventSave();  // not modified: nothing
  frame();
  EXPECT_EQ(readNote("a"), "1\n");
  edit(tool, 6);
  platform::setSaveFailureForTesting(platform::eSaveWrite, 28, 0);
  testing::internal::CaptureStderr();
  tool->eventSave();
  const std::string trace = testing::internal::GetCapturedStderr();
  platform::clearSaveFailuresForTesting();
  EXPECT_NE(trace.find("Save failed"), std::string::npos) << trace;
  EXPECT_TRUE(tool->getNote()->isModified());
  EXPECT_EQ(readNote("a"), "1\n");
  frame();
  EXPECT_EQ(noticeText(), "Resource intermediate/a.note.txt saving fail.(No space left on device)");
  answer(front("Causion"), "Enter");
  tool->eventSave();
  EXPECT_FALSE(tool->getNote()->isModified());
  EXPECT_EQ(readNote("a"), "6\n");
  // No dialog was needed.
  frame();
  EXPECT_EQ(mpUI->getWindowList().size(), 1u);
}

TEST_F(ToolBaseTest, SaveAsOntoItsOwnFileKeepsTheResourceAndOntoANewOneRebinds) {
  NoteTool* tool = openTool("a");
  NoteTextResource* a = tool->getNote();
  edit(tool, 8);
  tool->eventSaveAs();
  frame();
  okWith(fileDialog("Save"), "a");
  answer(front("Causion"), "Yes");
  EXPECT_EQ(tool->getNote(), a);
  // Its changes are in its own file, as after Save.
  EXPECT_FALSE(a->isModified());
  EXPECT_EQ(a->getRef(), 1);
  EXPECT_EQ(readNote("a"), "8\n");

  edit(tool, 11);
  tool->eventSaveAs();
  frame();
  okWith(fileDialog("Save"), "e");
  ASSERT_NE(tool->getNote(), nullptr);
  EXPECT_NE(tool->getNote(), a);  // a is gone with the tool's reference
  EXPECT_EQ(NoteTextResource::sAlive, 1);
  EXPECT_EQ(tool->getNote()->mValue, 11);
  EXPECT_EQ(std::string(tool->getNote()->getPath().c_str()), "intermediate/e.note.txt");
  EXPECT_FALSE(tool->getNote()->isModified());
  EXPECT_EQ(tool->getNote()->getRef(), 1);
  EXPECT_EQ(readNote("e"), "11\n");
  EXPECT_EQ(readNote("a"), "8\n");
}

// Written under a chosen name through Save as, the close question's Yes or the open question's
// Yes, a new resource that something else still holds (the resource manager's row or selection)
// has nothing unsaved left for the end to report; one that another open tool edits stays
// marked, and that tool still asks.
TEST_F(ToolBaseTest, AResourceSavedUnderAChosenNameIsNotLeftUnsavedWhereItLivesOn) {
  enum eFlow { eSaveAs, eCloseYes, eOpenYes };
  struct sCase {
    const char* name;
    eFlow flow;
    bool otherTool;  // else a plain reference holds the old resource
  };
  const sCase cases[] = {
      {"Save as", eSaveAs, false},
      {"close, Yes", eCloseYes, false},
      {"open, Yes", eOpenYes, false},
      {"Save as, another tool", eSaveAs, true},
      {"close, Yes, another tool", eCloseYes, true},
  };
  const auto unsaved = [&] {
    std::vector<std::string> paths;
    mpResources->walkResources([&](ResourceBase* resource) {
      if (resource->isModified()) paths.push_back(resource->getPath().c_str());
    });
    return paths;
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(notePath("kept"));
    // Another tool shares a loaded note through its own Open; a new one has no file to open.
    NoteTool* other = c.otherTool ? openTool(nullptr) : nullptr;
    NoteTool* tool = openTool(c.otherTool ? "a" : nullptr);
    NoteTextResource* old = tool->getNote();
    if (other) {
      other->load("a");
      ASSERT_EQ(other->getNote(), old);
    } else {
      old = mpResources->createResource<NoteTextResource>(nullptr);
      ASSERT_STREQ(old->getPath().c_str(), "intermediate/newfile.note.txt");
      tool->setManagedResource(old);
    }
    edit(tool, 12);
    switch (c.flow) {
      case eSaveAs:
        tool->eventSaveAs();
        frame();
        break;
      case eCloseYes:
        tool->close();
        frame();
        answer(front("Causion"), "Yes");
        break;
      case eOpenYes:
        tool->eventLoad();
        frame();
        answer(front("Causion"), "Yes");
        break;
    }
    okWith(fileDialog("Save"), "kept");
    if (c.flow == eOpenYes) okWith(fileDialog("Load"), "b");
    EXPECT_EQ(readNote("kept"), "12\n");
    EXPECT_EQ(old->mValue, 12);
    EXPECT_EQ(isShown(tool), c.flow != eCloseYes);
    if (c.flow == eSaveAs) {
      EXPECT_STREQ(tool->getNote()->getPath().c_str(), "intermediate/kept.note.txt");
      EXPECT_EQ(tool->getNote()->mValue, 12);
    }
    if (other) {
      EXPECT_EQ(unsaved(), std::vector<std::string>{"intermediate/a.note.txt"});
      other->close();
      frame();
      EXPECT_NE(front("Causion"), nullptr) << "the other tool did not ask";
      answer(front("Causion"), "No");
      EXPECT_FALSE(isShown(other));
    } else {
      EXPECT_EQ(unsaved(), std::vector<std::string>{});
      old->release();
    }
    if (isShown(tool)) {
      tool->close();
      frame();
    }
    EXPECT_TRUE(mpUI->getWindowList().empty());
    EXPECT_EQ(NoteTextResource::sAlive, 0);
  }
}

TEST_F(ToolBaseTest, BindingChecksTheResourceType) {
  NoteTool* tool = openTool(nullptr);
  EXPECT_EQ(tool->getResourceTypeInfo(), NoteTextResource::getStaticTypeInfo());
  EXPECT_STREQ(tool->getLabel(), "Note");
  EXPECT_EQ(tool->getManagedResource(), nullptr);
  NoteResource* native = new NoteResource();
  tool->setManagedResource(native);
  EXPECT_EQ(tool->getManagedResource(), nullptr);
  native->release();
  tool->setManagedResource(nullptr);
  EXPECT_EQ(tool->getManagedResource(), nullptr);
  // The File menu.
  const char* items[] = {"Open", "Save", "Save as", nullptr, "Exit"};
  ASSERT_EQ(tool->mpFileMenu->getItemNum(), 5u);
  for (unsigned int i = 0; i < 5; ++i) {
    const char* name = tool->mpFileMenu->getItem(i)->getName();
    if (items[i])
      EXPECT_STREQ(name, items[i]);
    else
      EXPECT_EQ(tool->mpFileMenu->getItem(i)->getAttribute(), UIMenu::eItemAttributeSeparator);
  }
  tool->mpFileMenu->getItem(4)->occurEvent();  // Exit
  frame();
  EXPECT_FALSE(isShown(tool));
}

TEST_F(ToolBaseTest, ASecondToolOnOneResourceIsRefused) {
  NoteTool* first = openTool("a");
  NoteTool* second = new NoteTool();
  second->setManagedResource(first->getNote());
  EXPECT_EQ(first->getNote()->getRef(), 2);
  mpUI->addWindow(second);  // deleted at once
  EXPECT_EQ(NoteTool::sAlive, 1);
  EXPECT_EQ(first->getNote()->getRef(), 1);
  frame();
  EXPECT_EQ(mpUI->getWindowList().size(), 1u);
  // Tools without a resource, or on another one, are shown.
  openTool(nullptr);
  openTool("b");
  EXPECT_EQ(mpUI->getWindowList().size(), 3u);
  // Two queued in one frame are both added.
  NoteTextResource* c = mpResources->createResource<NoteTextResource>("b");
  c->release();
  NoteTool* x = new NoteTool();
  NoteTool* y = new NoteTool();
  writeNote("c", 3);
  NoteTextResource* note = mpResources->createResource<NoteTextResource>("c");
  x->setManagedResource(note);
  y->setManagedResource(note);
  note->release();
  mpUI->addWindow(x);
  mpUI->addWindow(y);
  frame();
  EXPECT_EQ(mpUI->getWindowList().size(), 5u);
}

// ---------------------------------------------------------------------------------------------
// The resource viewer

TEST_F(ToolBaseTest, TheViewerShowsTheFileNameAndTheResourcesEditors) {
  ResourceViewerWindow* viewer = new ResourceViewerWindow();
  EXPECT_EQ(std::string(viewer->getTitle().c_str()), "ResourceViewer");
  EXPECT_EQ(viewer->getResourceTypeInfo(), ResourceBase::getStaticTypeInfo());
  NoteTextResource* note = mpResources->createResource<NoteTextResource>("a");
  viewer->setManagedResource(note);
  EXPECT_EQ(note->getRef(), 2);
  EXPECT_EQ(std::string(viewer->getTitle().c_str()), "a.note.txt");
  EXPECT_NE(clientCount(viewer), 0);
  PropertyList properties;
  viewer->makePropertyList(properties);
  // A plain value over the viewed resource.
  PropertyBase* shown = properties.find("Resource", 23);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getCount(), 0u);
  EXPECT_EQ(static_cast<ResourcePropertyIntermediate*>(shown)->get(~0u), note);
  // The same resource again keeps it alive.
  viewer->setResource(note);
  EXPECT_EQ(note->getRef(), 2);
  viewer->setResource(nullptr);
  EXPECT_EQ(std::string(viewer->getTitle().c_str()), "ResourceViewer");
  EXPECT_EQ(clientCount(viewer), 0);
  EXPECT_EQ(note->getRef(), 1);
  PropertyList none;
  viewer->makePropertyList(none);
  EXPECT_TRUE(none.empty());
  viewer->setResource(note);
  note->release();
  mpUI->addWindow(viewer);
  frame();
}

TEST_F(ToolBaseTest, TheViewerLoadsAnyFileWithTheClassItsExtensionNames) {
  TestFolder::writeFile(mRoot + "/intermediate/z.unknown", "x");
  ResourceViewerWindow* viewer = new ResourceViewerWindow();
  mpUI->addWindow(viewer);
  frame();
  struct sCase {
    const char* file;
    bool loads;
  };
  for (const sCase& c : {sCase{"z.unknown", false}, sCase{"b.note.txt", true}}) {
    viewer->eventLoad();
    frame();
    UIFileDialog* load = fileDialog("Load");
    ASSERT_NE(load, nullptr);
    // Without a class to ask, every file is listed.
    EXPECT_TRUE(load->getFilters().empty());
    EXPECT_EQ(load->getRows().size(), 3u);
    okWith(load, c.file);
    EXPECT_EQ(viewer->getResource() != nullptr, c.loads) << c.file;
  }
  ASSERT_NE(viewer->getResource(), nullptr);
  EXPECT_EQ(viewer->getResource()->getTypeInfo(), NoteTextResource::getStaticTypeInfo());
  EXPECT_EQ(std::string(viewer->getTitle().c_str()), "b.note.txt");
  // With a note bound, the dialog is filtered by its extension and the next note loads too.
  viewer->eventLoad();
  frame();
  UIFileDialog* load = fileDialog("Load");
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->getFilters().size(), 1u);
  okWith(load, "a");
  ASSERT_NE(viewer->getResource(), nullptr);
  EXPECT_EQ(std::string(viewer->getTitle().c_str()), "a.note.txt");
  EXPECT_EQ(viewer->getResource()->getRef(), 1);
}

// Whether the program was asked to end: a loop that was asked ends before its first tick.
bool quitWasRequested() {
  int ticks = 0;
  platform::Timer* timer = platform::installTimer(
      0.0, 0.0001,
      [](void* data) {
        if (++*static_cast<int*>(data) == 3) platform::quitEventLoop();
      },
      &ticks);
  platform::runEventLoop();
  platform::removeTimer(timer);
  return ticks == 0;
}

TEST_F(ToolBaseTest, ClosingTheProgramAsksEachToolWithUnsavedWorkInTurn) {
  NoteTool* clean = openTool(nullptr);
  NoteTool* a = openTool("a");
  NoteTool* b = openTool("b");
  edit(a, 5);
  edit(b, 6);
  EXPECT_FALSE(QuitQuestions::ask());
  frame();
  // The front tool asks first; a second close while it asks changes nothing.
  EXPECT_FALSE(QuitQuestions::ask());
  frame();
  UIDialog* question = front("Causion");
  ASSERT_NE(question, nullptr);
  answer(question, "No");
  EXPECT_FALSE(isShown(b));
  EXPECT_TRUE(isShown(a));
  question = front("Causion");
  ASSERT_NE(question, nullptr);
  EXPECT_FALSE(quitWasRequested());
  answer(question, "Yes");
  okWith(fileDialog("Save"), "c");
  EXPECT_EQ(readNote("c"), "5\n");
  EXPECT_EQ(readNote("b"), "2\n");
  // The last answer ends the program; the clean tool closes with it.
  EXPECT_TRUE(quitWasRequested());
  EXPECT_TRUE(isShown(clean));
  EXPECT_TRUE(QuitQuestions::ask());
}

TEST_F(ToolBaseTest, CancellingAQuitQuestionKeepsTheProgramRunning) {
  for (const char* how : {"Cancel", "save cancelled"}) {
    NoteTool* tool = openTool("a");
    edit(tool, 5);
    EXPECT_FALSE(QuitQuestions::ask());
    frame();
    if (std::string(how) == "Cancel") {
      answer(front("Causion"), "Cancel");
    } else {
      answer(front("Causion"), "Yes");
      fileDialog("Save")->eventCancel();
      frame();
    }
    EXPECT_TRUE(isShown(tool)) << how;
    EXPECT_FALSE(quitWasRequested()) << how;
    // Asked again, it asks again.
    EXPECT_FALSE(QuitQuestions::ask());
    frame();
    answer(front("Causion"), "Cancel");
    tool->getNote()->clearModify();
    tool->close();
    frame();
  }
}

// A save that fails, through Save as and through the quit question's Yes: a name that cannot
// be used is refused in the file dialog; a folder that refuses the file (EACCES at its open)
// and a full disk (ENOSPC at a write) are shown in a notice with the path and the reason. The
// resource stays modified with its edit, the old file as it was, and the program does not end.
TEST_F(ToolBaseTest, AFailedSaveIsShownAndKeepsTheResourceModified) {
  struct sCase {
    const char* how;
    const char* name;
    platform::eSaveStep step;
    int error;
    const char* notice;
  };
  const sCase cases[] = {
      {"a.b", "a.b", platform::eSaveStepCount, 0,
       "File name intermediate/a.b.note.txt cannot be used."},
      {"read-only folder", "c", platform::eSaveOpen, EACCES,
       "Resource intermediate/c.note.txt saving fail."},
      {"full disk", "c", platform::eSaveWrite, ENOSPC,
       "Resource intermediate/c.note.txt saving fail."},
  };
  for (bool quitting : {false, true}) {
    for (const sCase& c : cases) {
      const std::string what = std::string(c.how) + (quitting ? " (quitting)" : "");
      NoteTool* tool = openTool("a");
      NoteTextResource* a = tool->getNote();
      edit(tool, 7);
      if (quitting) {
        EXPECT_FALSE(QuitQuestions::ask());
        frame();
        answer(front("Causion"), "Yes");
      } else {
        tool->eventSaveAs();
        frame();
      }
      UIFileDialog* save = fileDialog("Save");
      ASSERT_NE(save, nullptr) << what;
      if (c.error != 0) platform::setSaveFailureForTesting(c.step, c.error, 0);
      testing::internal::CaptureStderr();
      okWith(save, c.name);
      const std::string trace = testing::internal::GetCapturedStderr();
      platform::clearSaveFailuresForTesting();
      const std::string notice = c.notice;
      const std::string reason =
          c.error != 0 ? std::string("(") + std::strerror(c.error) + ")" : "";
      EXPECT_EQ(noticeText(), notice + reason) << what << trace;
      // The trace names the full path.
      const std::string ending = notice.substr(notice.find(".note.txt") + 9);
      EXPECT_NE(trace.find(std::string("/intermediate/") + c.name + ".note.txt" + ending + "\n"),
                std::string::npos)
          << trace;
      answer(front("Causion"), "Enter");
      EXPECT_EQ(noticeText(), "(none)") << what;
      EXPECT_EQ(tool->getNote(), a) << what;
      EXPECT_TRUE(a->isModified()) << what;
      EXPECT_EQ(a->mValue, 7) << what;
      EXPECT_EQ(readNote("a"), "1\n") << what;
      EXPECT_EQ(readNote("c"), "(none)") << what;
      EXPECT_EQ(readNote("a.b"), "(none)") << what;
      EXPECT_TRUE(isShown(tool)) << what;
      // A refused name leaves the dialog open; a failed write closed it.
      if (UIFileDialog* open = fileDialog("Save")) {
        EXPECT_EQ(c.error, 0) << what;
        open->eventCancel();
        frame();
      }
      EXPECT_FALSE(quitWasRequested()) << what;
      a->clearModify();
      tool->close();
      frame();
      EXPECT_TRUE(mpUI->getWindowList().empty()) << what;
    }
  }
}

}  // namespace
