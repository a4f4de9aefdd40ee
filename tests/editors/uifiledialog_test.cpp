// The file dialog over a temporary resources folder, driven through whole frames. It lives with
// the editors' tests because its name field is an editor of the editor factory.
#include "ui/uifiledialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "editors/uicontrol.h"
#include "editors/uitextcontrol.h"
#include "engine/application.h"
#include "object/control.h"
#include "object/propertylist.h"
#include "object/upcalls.h"
#include "platform/resources.h"
#include "tests/editors/editortyping.h"
#include "tests/support/testfolder.h"
#include "tests/ui/uiinputtesting.h"
#include "ui/uibutton.h"
#include "ui/uimessage.h"
#include "ui/uisystem.h"

namespace {

using namespace testing_ui;

// Drives a file dialog over a folder tree made for each test and checks what it lists, which names
// it accepts and what it reports on closing. The fixture points the resources folder at that tree,
// opens dialogs and turns pixel positions into clicks; Opener receives the close callback and
// keeps the results as plain strings. Tests act through mouse and keys, or call the dialog's
// notify and event methods directly, and then compare rows, folder, window list and recorded
// calls. The folder has to be redirected before a dialog is opened. Tests that open several
// dialogs clear the recorded calls first.
const long kUsageReturn = 0x28;

// Records each close: the return value and the three result forms.
class Opener {
 public:
  // The callback is declared for UIDialog, so the cast relies on it being registered with file
  // dialogs alone. The results are copied into strings at once, so the checks can run after the
  // dialog has closed.
  void closed(UIDialog* dialog) {
    UIFileDialog* files = static_cast<UIFileDialog*>(dialog);
    sCall call;
    call.value = dialog->getReturnValue();
    call.full = text(files->getFullPath());
    call.resource = text(files->getResourcePath());
    call.extension = text(files->getExtension());
    mCalls.push_back(call);
  }
  // A string without a buffer gives a null c_str, from which std::string must not be built; it
  // becomes "" here, so unset and empty compare equal.
  static std::string text(AutoString const& s) { return s.c_str() ? s.c_str() : ""; }

  struct sCall {
    unsigned int value;
    std::string full;
    std::string resource;
    std::string extension;
  };
  // One entry per callback, so the size also tells whether a dialog reported twice or not at all.
  std::vector<sCall> mCalls;
};

// Each entry is "extension|label", or an extension alone, and a null ends the list. The order
// matters: tests use the positions 0 to 2 as filter numbers, 3 for all filters together, and the
// first entry's extension is the one added to a bare name.
const char* kFilters[] = {"tex|Texture", "seq.xml|Sequence", "bmp", nullptr};

class FileDialogTest : public UIInputFixture {
 protected:
  // Runs before the base fixture's SetUp, so the UI comes up with the resources folder already
  // redirected. Each file holds the five bytes "12345", which is the size checked later. notes.txt
  // and a.seq are there to be filtered out: neither has an extension of kFilters.
  FileDialogTest() {
    mRoot = mFolder.path("resources");
    for (const char* folder : {"intermediate/seq", "intermediate/art/deep", "native/seq"})
      std::filesystem::create_directories(mRoot + "/" + folder);
    for (const char* file :
         {"intermediate/x.tex", "intermediate/b.bmp", "intermediate/notes.txt",
          "intermediate/seq/a.seq.xml", "intermediate/seq/a.seq", "native/n.tex"})
      TestFolder::writeFile(mRoot + "/" + file, "12345");
    platform::setResourcesFolderForTesting(mRoot.c_str());
  }
  // The redirection is process-wide, so it is taken back before the temporary folder goes away
  // with the members.
  ~FileDialogTest() override { platform::setResourcesFolderForTesting(nullptr); }

  // Runs one frame after adding the window, so the dialog has been through a full pass before a
  // test clicks at positions in it. The pointer is returned for use while the dialog is open.
  UIFileDialog* open(const char** filters, bool saveMode) {
    UIFileDialog* dialog =
        new UIFileDialog("Load", &mOpener, &Opener::closed, "All", filters, saveMode, nullptr);
    mpUI->addWindow(dialog);
    frame();
    return dialog;
  }
  // The dialog's own point on the screen.
  sPoint at(UIFileDialog* dialog, int x, int y) const {
    return sPoint(dialog->getPosition().x + x, dialog->getPosition().y + y);
  }
  void clickAt(sPoint const& p) { click(p.x, p.y); }
  void clickButton(UIFileDialog* dialog, int x, int y) { clickAt(at(dialog, x, y)); }
  // The middle of a row of the file list.
  sPoint rowPoint(UIFileDialog* dialog, unsigned int row) const {
    // Aims 8 pixels into a 16-pixel row, which is its middle: row 3 gives 8 + 48 = 56 pixels below
    // the header. This holds only while the list is not scrolled.
    return at(dialog, 16 + 40, 64 + UIList::kHeaderHeight + 8 + 16 * static_cast<int>(row));
  }
  // The ASSERT leaves only this helper, not the calling test, which goes on after the failure is
  // recorded.
  void typeName(UIFileDialog* dialog, const char* name) {
    UITextControl* field = static_cast<UITextControl*>(dialog->getNameField());
    ASSERT_NE(field, nullptr);
    testing_editors::typeFocused(mpUI, field, name);
  }
  // Gives "name date size" with the date cut to five characters: exactly "<dir>" for a folder, and
  // the year and its slash for a file, so the time of day stays out of the comparison.
  std::vector<std::string> rows(UIFileDialog* dialog) const {
    std::vector<std::string> out;
    const ObjectList& list = dialog->getRows();
    for (unsigned int i = 0; i < list.size(); ++i) {
      const UIFileDialog::FileInfo* row = static_cast<const UIFileDialog::FileInfo*>(list[i]);
      out.push_back(Opener::text(row->getName()) + " " + Opener::text(row->getDate()).substr(0, 5) +
                    " " + std::to_string(row->getSize()));
    }
    return out;
  }
  // Cuts the root and its slash, so "<root>/intermediate/" gives "intermediate/". The path must
  // lie below mRoot; a shorter one would make substr throw.
  std::string folder(UIFileDialog* dialog) const {
    std::string path = Opener::text(dialog->getDirectory());
    return path.substr(mRoot.size() + 1);
  }
  // Compares addresses and never looks into the window, so it can be asked about a dialog that has
  // already closed.
  bool isShown(UIWindow* window) const {
    for (UIWindow* w : mpUI->getWindowList())
      if (w == window) return true;
    return false;
  }

  TestFolder mFolder;
  std::string mRoot;
  // Dialogs are handed its address, so it is a member that lasts for the whole test, not a local
  // of open.
  Opener mOpener;
};

// Checks the state straight after opening: folder, filters, row order, and the properties that
// rows and the name field publish.
TEST_F(FileDialogTest, OpensOnTheIntermediateFolderWithFoldersFirstAndEveryFilter) {
  UIFileDialog* dialog = open(kFilters, false);
  EXPECT_EQ(folder(dialog), "intermediate/");
  ASSERT_EQ(dialog->getFilters().size(), 3u);
  // One past the last filter stands for all of them together; with three filters that is 3.
  EXPECT_EQ(dialog->getSelectFilter(), 3u);
  // The third filter, "bmp", has no label of its own and shows as "All".
  const char* labels[] = {"Texture(*.tex)", "Sequence(*.seq.xml)", "All"};
  const char* extensions[] = {"tex", "seq.xml", "bmp"};
  for (unsigned int i = 0; i < 3; ++i) {
    EXPECT_EQ(Opener::text(dialog->getFilters()[i]->label), labels[i]);
    EXPECT_EQ(Opener::text(dialog->getFilters()[i]->extension), extensions[i]);
  }
  // Folders first with "<dir>" and 0; notes.txt matches no filter.
  const std::vector<std::string> expected = {"art <dir> 0", "seq <dir> 0", "b.bmp 20", "x.tex 20"};
  // The year depends on when the test runs, so a file row is cut back to its name and " 20":
  // "x.tex 2031/ 5" becomes "x.tex 20". Folder rows are compared whole.
  std::vector<std::string> shown = rows(dialog);
  for (std::string& row : shown)
    if (row.find("<dir>") == std::string::npos) row = row.substr(0, row.find(' ')) + " 20";
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(dialog->getFileList()->getRowCount(), 4u);
  // The date is plain numbers: year/month/day hour:minute:second.
  const auto* file = static_cast<const UIFileDialog::FileInfo*>(dialog->getRows()[3]);
  EXPECT_EQ(file->getSize(), 5u);
  int y, mo, d, h, mi, s;
  // sscanf returns the number of fields it converted, so 6 means that the date and the time were
  // both complete.
  EXPECT_EQ(std::sscanf(file->getDate().c_str(), "%d/%d/%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s), 6);
  EXPECT_GE(y, 2000);
  // A row publishes plain values, as does the name field's property.
  PropertyList published;
  // makePropertyList is not const while the row was reached through a const pointer, hence the
  // cast.
  const_cast<UIFileDialog::FileInfo*>(file)->makePropertyList(published);
  const struct {
    const char* name;
    unsigned int type;
  } columns[] = {{"Name", ePropertyString}, {"Date", ePropertyString}, {"Size", ePropertyU32}};
  for (const auto& column : columns) {
    PropertyBase* property = published.find(column.name, column.type);
    ASSERT_NE(property, nullptr) << column.name;
    // A count of 0 marks a plain value as opposed to an array; such a value is read with the index
    // ~0u, as below.
    EXPECT_EQ(property->getCount(), 0u) << column.name;
  }
  EXPECT_EQ(published.find("Size", ePropertyU32)->getNumeric(~0u), 5);
  UIControl* name = static_cast<UIControl*>(dialog->getNameField());
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->getProperty()->getCount(), 0u);
  EXPECT_EQ(name->getProperty()->getName(), nullptr);
}

TEST_F(FileDialogTest, FilterChoiceClearsTheNameAndListsItsExtensionOnly) {
  UIFileDialog* dialog = open(kFilters, false);
  // Row 3 is x.tex: the two folders come first, then b.bmp.
  clickAt(rowPoint(dialog, 3));
  EXPECT_EQ(Opener::text(dialog->getFileName()), "x.tex");
  dialog->notifyFilterSelect(2);
  EXPECT_EQ(Opener::text(dialog->getFileName()), "");
  // Folders are not filtered, so "bmp" leaves art, seq and b.bmp.
  EXPECT_EQ(rows(dialog).size(), 3u);
  EXPECT_EQ(rows(dialog)[2].substr(0, 5), "b.bmp");
  dialog->notifyFilterSelect(3);
  EXPECT_EQ(rows(dialog).size(), 4u);
}

// Through the real pull-down: every choice clears the name and relists, also a choice of the
// filter already shown, and also a typed name.
TEST_F(FileDialogTest, EveryChoiceInThePullDownRelistsAlsoOfTheSameFilter) {
  UIFileDialog* dialog = open(kFilters, false);
  ASSERT_NE(dialog->getFilterField(), nullptr);
  // The list opens under the 16-pixel field, one 16-pixel row per entry from 1 down.
  auto choose = [&](unsigned int entry) {
    clickButton(dialog, 40, 214 + 8);
    clickButton(dialog, 40, 214 + 16 + 1 + 16 * static_cast<int>(entry) + 8);
    frame();
  };
  struct sCase {
    unsigned int entry;
    unsigned int filter;
    size_t rowCount;
  };
  // Starting from 3, the first two and the fourth choice repeat the filter already shown. Four
  // rows are both folders and two files; filter 0 leaves the folders and x.tex.
  const sCase cases[] = {{3, 3, 4}, {3, 3, 4}, {0, 0, 3}, {0, 0, 3}, {3, 3, 4}};
  for (unsigned int i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    sCase const& c = cases[i];
    // The second pass starts from a typed name instead of a clicked row, so clearing is checked
    // for both sources of a name.
    if (i == 1) {
      typeName(dialog, "typed.tex");
      ASSERT_EQ(Opener::text(dialog->getFileName()), "typed.tex");
    } else {
      // x.tex is the last row under either filter used here: row 3 of 4, or row 2 of 3.
      const unsigned int fileRow = static_cast<unsigned int>(rows(dialog).size()) - 1;
      clickAt(rowPoint(dialog, fileRow));
      ASSERT_EQ(dialog->getFileList()->getSelectRow(), fileRow) << i;
      ASSERT_EQ(Opener::text(dialog->getFileName()), "x.tex") << i;
    }
    choose(c.entry);
    EXPECT_EQ(dialog->getSelectFilter(), c.filter) << i;
    EXPECT_EQ(Opener::text(dialog->getFileName()), "") << i;
    EXPECT_EQ(rows(dialog).size(), c.rowCount) << i;
    // The row numbers mean other files after a relist, so a selection must not survive it.
    EXPECT_EQ(dialog->getFileList()->getSelectRow(), UIList::kNoRow) << i;
  }
  // Typing a name alone ends an edit too, but of the name field: the name stays.
  typeName(dialog, "kept.tex");
  frame();
  EXPECT_EQ(Opener::text(dialog->getFileName()), "kept.tex");
}

TEST_F(FileDialogTest, WithoutFiltersEveryFileIsListedAndTheExtensionIsTheNames) {
  UIFileDialog* dialog = open(nullptr, false);
  EXPECT_EQ(dialog->getFilterField(), nullptr);
  // The number for all filters equals the filter count, which is 0 here.
  EXPECT_EQ(dialog->getSelectFilter(), 0u);
  // Two folders and three files; notes.txt now appears as well.
  EXPECT_EQ(rows(dialog).size(), 5u);
  typeName(dialog, "notes.txt");
  EXPECT_EQ(Opener::text(dialog->getExtension()), "txt");
  EXPECT_EQ(Opener::text(dialog->getResourcePath()), "notes");
}

TEST_F(FileDialogTest, UpStaysAtTheRootsAndClimbsOneLevelBelowThem) {
  UIFileDialog* dialog = open(kFilters, false);
  // A point inside the Up button, 20 pixels in from its left edge at 188 and 8 down from its top
  // at 40.
  const int upX = 188 + 20, upY = 40 + 8;
  clickButton(dialog, upX, upY);
  EXPECT_EQ(folder(dialog), "intermediate/");
  dialog->setCurrentDirectory(UIFileDialog::eRootIntermediate, "art/deep/");
  clickButton(dialog, upX, upY);
  EXPECT_EQ(folder(dialog), "intermediate/art/");
  clickButton(dialog, upX, upY);
  EXPECT_EQ(folder(dialog), "intermediate/");
  clickButton(dialog, 104 + 20, 48);  // Native
  EXPECT_EQ(folder(dialog), "native/");
  clickButton(dialog, upX, upY);
  EXPECT_EQ(folder(dialog), "native/");
  // The folder seq and the file n.tex.
  EXPECT_EQ(rows(dialog).size(), 2u);
  clickButton(dialog, 16 + 20, 48);  // Intermediate
  EXPECT_EQ(folder(dialog), "intermediate/");
}

TEST_F(FileDialogTest, DecidingAFolderEntersItAndAFileGivesItsResourcePath) {
  UIFileDialog* dialog = open(kFilters, false);
  // Row 1 is the folder seq. Deciding it enters the folder, reports nothing to the opener and
  // leaves no row selected.
  dialog->notifyFileDecide(1);
  EXPECT_EQ(folder(dialog), "intermediate/seq/");
  EXPECT_EQ(dialog->getFileList()->getSelectRow(), UIList::kNoRow);
  ASSERT_EQ(rows(dialog).size(), 1u);  // a.seq has no filter's extension
  dialog->notifyFileDecide(7);         // outside the rows
  EXPECT_TRUE(mOpener.mCalls.empty());
  dialog->notifyFileDecide(0);
  ASSERT_EQ(mOpener.mCalls.size(), 1u);
  EXPECT_EQ(mOpener.mCalls[0].value, 0u);
  EXPECT_EQ(mOpener.mCalls[0].full, mRoot + "/intermediate/seq/a.seq.xml");
  // The resource path starts below the tree's root and drops the whole extension: "seq/a.seq.xml"
  // gives "seq/a". Cutting at the last dot alone would leave "seq/a.seq".
  EXPECT_EQ(mOpener.mCalls[0].resource, "seq/a");
  EXPECT_EQ(mOpener.mCalls[0].extension, "seq.xml");
}

// Value 0 reports a file and 3 reports none. "b" gets "tex", the first filter's extension,
// although all filters are selected; "b.bmp" already ends in a filter's extension and stays as
// typed.
TEST_F(FileDialogTest, OkNamesTheFileWithTheFirstFiltersExtensionOrCancelsWhenEmpty) {
  struct sCase {
    const char* typed;
    unsigned int value;
    const char* full;  // below the intermediate folder; "" for none
  };
  const sCase cases[] = {
      {"", 3, ""},
      {"b", 0, "b.tex"},
      {"b.bmp", 0, "b.bmp"},
  };
  for (const sCase& c : cases) {
    mOpener.mCalls.clear();
    UIFileDialog* dialog = open(kFilters, false);
    typeName(dialog, c.typed);
    dialog->eventOk();
    frame();
    ASSERT_EQ(mOpener.mCalls.size(), 1u) << c.typed;
    EXPECT_EQ(mOpener.mCalls[0].value, c.value) << c.typed;
    const std::string full = *c.full ? mRoot + "/intermediate/" + c.full : "";
    EXPECT_EQ(mOpener.mCalls[0].full, full) << c.typed;
    EXPECT_FALSE(isShown(dialog));
  }
}

// A name whose file no filter or resource name would take back is refused in the dialog, in
// both modes: a notice names the file, and the dialog stays open with the name as typed.
TEST_F(FileDialogTest, ANameThatCannotBeUsedIsRefusedInTheDialog) {
  struct sCase {
    const char* typed;
    const char* file;  // the refused file, below the intermediate folder
  };
  const sCase cases[] = {
      // b.txt.tex and a.b.tex have extensions no filter has.
      {"b.txt", "b.txt.tex"},
      {"a.b", "a.b.tex"},
      // A name that begins with "." has no resource name; "." and ".." name folders.
      {"..x", "..x.tex"},
      {".tex", ".tex"},
      {".", "..tex"},
      {"..", "...tex"},
  };
  // In save mode too the refusal must come in place of the overwrite question, which the notice's
  // text confirms.
  for (bool saveMode : {false, true}) {
    for (const sCase& c : cases) {
      mOpener.mCalls.clear();
      UIFileDialog* dialog = open(kFilters, saveMode);
      typeName(dialog, c.typed);
      // The refusal is also written to stderr. It is captured to check that text, which names the
      // full path, whereas the notice shows the path from "intermediate/" on.
      testing::internal::CaptureStderr();
      dialog->eventOk();
      const std::string trace = testing::internal::GetCapturedStderr();
      frame();
      EXPECT_TRUE(mOpener.mCalls.empty()) << c.typed;
      EXPECT_TRUE(isShown(dialog)) << c.typed;
      const std::string refused = std::string("File name ") + "intermediate/" + c.file;
      EXPECT_NE(trace.find("File name " + mRoot + "/intermediate/" + c.file + " cannot be used.\n"),
                std::string::npos)
          << trace;
      // The newest window is at the front of the list. The pointer check that follows makes sure
      // it is not the file dialog before any member of UIMessageDialog is used through the cast.
      UIMessageDialog* notice = static_cast<UIMessageDialog*>(*mpUI->getWindowList().begin());
      ASSERT_NE(static_cast<UIWindow*>(notice), static_cast<UIWindow*>(dialog)) << c.typed;
      EXPECT_STREQ(notice->getTitle().c_str(), "Causion");
      EXPECT_EQ(std::string(notice->getText()), refused + " cannot be used.") << c.typed;
      ASSERT_NE(notice->getOkButton(), nullptr);
      notice->eventOk();
      frame();
      // The name as typed is still there: Ok with it refuses it again.
      testing::internal::CaptureStderr();
      dialog->eventOk();
      testing::internal::GetCapturedStderr();
      frame();
      EXPECT_TRUE(mOpener.mCalls.empty()) << c.typed;
      // Closes the second notice and then the dialog, so the next case starts without windows.
      // Whatever the cancel reports is dropped by the clear at the top of the loop.
      static_cast<UIDialog*>(*mpUI->getWindowList().begin())->eventOk();
      dialog->eventCancel();
      frame();
      EXPECT_TRUE(mpUI->getWindowList().empty()) << c.typed;
    }
  }
}

// Yes reports the file, No closes the dialog with value 3, and Cancel closes only the question.
// "y" names no existing file, so no question is expected.
TEST_F(FileDialogTest, SaveModeAsksAboutTheFileOkWouldReturn) {
  struct sCase {
    const char* typed;
    const char* answer;  // the question's button, or null when no question is expected
    int calls;           // callbacks of the file dialog
    unsigned int value;
    const char* full;
  };
  const sCase cases[] = {
      {"x.tex", "Yes", 1, 0, "x.tex"},
      {"x.tex", "No", 1, 3, ""},
      {"x.tex", "Cancel", 0, 0, ""},
      // A bare name asks about the file with the extension added.
      {"x", "Yes", 1, 0, "x.tex"},
      {"x", "No", 1, 3, ""},
      {"x", "Cancel", 0, 0, ""},
      {"y", nullptr, 1, 0, "y.tex"},
  };
  for (const sCase& c : cases) {
    mOpener.mCalls.clear();
    UIFileDialog* dialog = open(kFilters, true);
    typeName(dialog, c.typed);
    dialog->eventOk();
    frame();
    UIDialog* question = nullptr;
    // Only the file dialog and at most one question can be open here, so a window other than the
    // dialog is the question.
    for (UIWindow* w : mpUI->getWindowList())
      if (w != dialog) question = static_cast<UIDialog*>(w);
    if (!c.answer) {
      EXPECT_EQ(question, nullptr) << c.typed;
    } else {
      ASSERT_NE(question, nullptr) << c.typed;
      EXPECT_EQ(Opener::text(question->getTitle()), "Causion");
      EXPECT_STREQ(static_cast<UIMessageDialog*>(question)->getText(),
                   "File already exists.Are you sure to overwrite?");
      // A second Ok while the question is open asks nothing more.
      dialog->eventOk();
      frame();
      EXPECT_EQ(mpUI->getWindowList().size(), 2u);
      UIButton* button = std::string(c.answer) == "Yes"  ? question->getYesButton()
                         : std::string(c.answer) == "No" ? question->getNoButton()
                                                         : question->getCancelButton();
      // The answer is given by a real click in the middle of the button, so the button's place and
      // its handling are tested together.
      const sRect r = button->getAbsRegion();
      click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      frame();
    }
    ASSERT_EQ(static_cast<int>(mOpener.mCalls.size()), c.calls) << c.typed << " " << c.answer;
    if (c.calls == 0) {
      EXPECT_TRUE(isShown(dialog));
      // Also holds for the typed "x": once the question has been asked, the dialog's name carries
      // the added extension.
      EXPECT_EQ(Opener::text(dialog->getFileName()), "x.tex");
      dialog->eventCancel();
      frame();
      continue;
    }
    EXPECT_EQ(mOpener.mCalls[0].value, c.value) << c.typed;
    const std::string full = *c.full ? mRoot + "/intermediate/" + c.full : "";
    // The path is compared only when a file was accepted; after No, the value alone tells the
    // result.
    if (c.value == 0) {
      EXPECT_EQ(mOpener.mCalls[0].full, full) << c.typed;
    }
    EXPECT_FALSE(isShown(dialog));
    EXPECT_EQ(mpUI->getWindowList().size(), 0u);
  }
}

TEST_F(FileDialogTest, FoldersAreEnteredOnlyInsideTheirTree) {
  // "out" points to the folder that contains the resources folder, "inner" to a folder inside the
  // tree. Both exist before the dialog opens, so they appear in its first listing.
  std::filesystem::create_directory_symlink(mFolder.root(), mRoot + "/intermediate/out");
  std::filesystem::create_directory_symlink(mRoot + "/intermediate/art",
                                            mRoot + "/intermediate/inner");
  UIFileDialog* dialog = open(kFilters, false);
  const std::vector<std::string> names = {"art <dir> 0", "inner <dir> 0", "out <dir> 0",
                                          "seq <dir> 0"};
  std::vector<std::string> shown = rows(dialog);
  // Keeps the four folders and drops the files b.bmp and x.tex that follow them.
  shown.resize(4);
  ASSERT_EQ(shown, names);
  dialog->notifyFileDecide(2);  // out: leads above the root
  EXPECT_EQ(folder(dialog), "intermediate/");
  dialog->notifyFileDecide(1);  // inner: a link that stays in the tree
  // The path keeps the link's own name, while the rows are those of its target art, which holds
  // only deep.
  EXPECT_EQ(folder(dialog), "intermediate/inner/");
  EXPECT_EQ(rows(dialog), std::vector<std::string>{"deep <dir> 0"});
}

TEST_F(FileDialogTest, AnUnreadableFolderListsEmpty) {
  UIFileDialog* dialog = open(kFilters, false);
  // No test folder "native/missing" exists, so the listing fails; the dialog must then show no
  // rows rather than those of the folder before.
  dialog->setCurrentDirectory(UIFileDialog::eRootNative, "missing/");
  EXPECT_TRUE(rows(dialog).empty());
  EXPECT_EQ(dialog->getFileList()->getRowCount(), 0u);
}

TEST_F(FileDialogTest, EnterAndADoubleClickInOneFrameCallBackOnce) {
  for (bool saveMode : {false, true}) {
    mOpener.mCalls.clear();
    UIFileDialog* dialog = open(kFilters, saveMode);
    const sPoint row = rowPoint(dialog, 3);  // x.tex
    clickAt(row);
    // The short gap makes the next press the second half of a double click. Return is held in the
    // same frame, so two ways of deciding the row meet there.
    advanceMs(50);
    press(row.x, row.y);
    holdKeys({kUsageReturn});
    frame();
    release(row.x, row.y);
    holdKeys({});
    frame();
    if (saveMode) {
      // One question, not two.
      ASSERT_EQ(mpUI->getWindowList().size(), 2u);
      // The question opened last and so is at the front of the list.
      UIDialog* question = static_cast<UIDialog*>(*mpUI->getWindowList().begin());
      question->eventYes();
      frame();
    }
    ASSERT_EQ(mOpener.mCalls.size(), 1u) << saveMode;
    EXPECT_EQ(mOpener.mCalls[0].value, 0u);
    EXPECT_EQ(mOpener.mCalls[0].full, mRoot + "/intermediate/x.tex");
    EXPECT_EQ(mpUI->getWindowList().size(), 0u);
  }
}

// A stand-in for the enumeration editor: it keeps the property and the table it was made with,
// and a choice writes the value and ends the edit, as the editor does.
class ChoiceField : public UIBase {
 public:
  // Takes its own reference to the property, given back in the destructor, so the property stays
  // valid for as long as the field exists. The entries are copied as "label=value" text for
  // comparison.
  explicit ChoiceField(PropertyControl* control) : UIBase(0), mpProperty(control->getProperty()) {
    mpProperty->addRef();
    for (unsigned int i = 0; i < control->getArrayNum(); ++i) {
      const PropertyControl::sEnumInfo& entry = control->getEnumInfo()[i];
      mEntries.push_back(std::string(entry.mpName) + "=" + std::to_string(entry.mValue));
    }
    sLast = this;
  }
  ~ChoiceField() override { mpProperty->release(); }
  // The value is written before the end message goes out, so a receiver of that message already
  // finds the new choice.
  void choose(unsigned int value) {
    sendMessage(UIBeginEditMessage(), this);
    mpProperty->setNumeric(value, ~0u);
    sendMessage(UIEndEditMessage(), this);
  }
  static UIBase* make(ControlBase* control) {
    return new ChoiceField(static_cast<PropertyControl*>(control));
  }

  PropertyBase* mpProperty;
  std::vector<std::string> mEntries;
  // The field made last, which is how a test reaches an object created inside the dialog. It is
  // not cleared on destruction, so it may be used only while that dialog is open.
  static inline ChoiceField* sLast = nullptr;
};

TEST_F(FileDialogTest, TheFilterPullDownOffersEveryFilterThenAllAndListsTheChoice) {
  EditorFactory::setEnumMaker(&ChoiceField::make);
  UIFileDialog* dialog = open(kFilters, false);
  EditorFactory::setEnumMaker(nullptr);
  ChoiceField* field = ChoiceField::sLast;
  ASSERT_EQ(dialog->getFilterField(), field);
  EXPECT_EQ(field->getPosition().x, 16);
  EXPECT_EQ(field->getPosition().y, 214);
  // Two entries read "All": value 2 is the unlabelled "bmp" filter, value 3 all filters together.
  // Only the value tells them apart.
  const std::vector<std::string> entries = {"Texture(*.tex)=0", "Sequence(*.seq.xml)=1", "All=2",
                                            "All=3"};
  EXPECT_EQ(field->mEntries, entries);
  EXPECT_EQ(field->mpProperty->getNumeric(~0u), 3);
  EXPECT_EQ(field->mpProperty->getCount(), 0u);
  EXPECT_EQ(field->mpProperty->getType(), static_cast<unsigned int>(ePropertyU32));
  dialog->notifyFileSelect(3);
  EXPECT_EQ(Opener::text(dialog->getFileName()), "x.tex");
  // No frame runs between the choice and the checks, so the dialog has to clear the name and
  // relist while the messages are being sent.
  field->choose(0);
  EXPECT_EQ(dialog->getSelectFilter(), 0u);
  EXPECT_EQ(Opener::text(dialog->getFileName()), "");
  ASSERT_EQ(rows(dialog).size(), 3u);
  EXPECT_EQ(rows(dialog)[2].substr(0, 5), "x.tex");
  field->choose(3);
  EXPECT_EQ(rows(dialog).size(), 4u);
}

}  // namespace
