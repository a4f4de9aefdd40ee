// The built program on a virtual X display, driven from outside as a user drives it: xdotool
// presses the buttons and keys over its window, the window's pixels are read back, the window
// is closed as a window manager closes it, and what the program saved is read back through the
// object model afterwards. Each run uses a copy of the program beside a copy of the
// repository's resources in a temporary folder. Skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/quorvel.h"
#include "engine/resourcesystem.h"
#include "platform/resources.h"
#include "sequencer/sequencerkey.h"
#include "sequencer/sequencerresourceintermediate.h"
#include "sequencer/sequencertrack.h"
#include "tests/program/programtesting.h"
#include "tests/support/testfolder.h"
// Last: Xlib's macros must not meet the project's headers.
#include "tests/platform/xdotesting.h"
#include "tests/platform/xvfbtesting.h"

namespace fs = std::filesystem;

namespace {

// The theme of the committed settings and the frame's clearing colour.
const sWindowPixel kDesktop = {76, 76, 76};
const sWindowPixel kMenu = {224, 224, 224};
const sWindowPixel kWindow = {0, 0, 255};
const sWindowPixel kActiveTitle = {0, 0, 128};
const sWindowPixel kWhite = {255, 255, 255};

using testing_program::kMainInitializer;

// Where the question's button is, and whether the program goes on after it.
struct sQuestionAnswer {
  int x;
  bool keepsRunning;
};

// Rows of the desktop's context menu, 14 pixels high below a 3-pixel margin.
enum eDesktopEntry {
  eEntrySystemManager = 0,
  eEntryResourceManager = 1,
  eEntryUnitManager = 2,
  eEntryTool = 5,
};
int menuRow(int top, int entry) { return top + 10 + 14 * entry; }

class ProgramUnderXvfb : public testing::Test {
 protected:
  void SetUp() override {
    if (VirtualDisplay::findServer().empty()) GTEST_SKIP() << "Xvfb is not installed";
    if (XWindowDriver::findXdotool().empty()) GTEST_SKIP() << "xdotool is not installed";
    mFolder = mTemporary.root();
    const fs::path program = fs::path(QUORVEL_BINARY_DIR) / "quorvel";
    ASSERT_TRUE(fs::exists(program)) << "no program at " << program;
    fs::copy_file(program, mFolder / "quorvel");
    fs::permissions(mFolder / "quorvel", fs::perms::owner_all, fs::perm_options::add);
    fs::copy(fs::path(QUORVEL_SOURCE_DIR) / "resources", mFolder / "resources",
             fs::copy_options::recursive);
    mpDisplay.reset(new VirtualDisplay);
    ASSERT_FALSE(mpDisplay->getName().empty()) << "Xvfb did not start";
    // Under X, SDL's D-Bus connection stays open until the process ends; a sanitizer build's
    // leak checker must not count it.
    TestFolder::writeFile((mFolder / "lsan.supp").string(), "leak:libdbus-1.so\n");
    mProgram = startProgram(mFolder.string(), "./quorvel", mpDisplay->getName(),
                            (mFolder / "bin").string(), (mFolder / "lsan.supp").string());
    ASSERT_GT(mProgram, 0);
    mpDriver.reset(new XWindowDriver(mpDisplay->getName()));
    ASSERT_TRUE(mpDriver->isConnected());
    ASSERT_TRUE(
        waitFor([&] { return runLog().find("Application : execute.\n") != std::string::npos; },
                30000))
        << runLog();
    ASSERT_TRUE(mpDriver->findWindow("Quorvel", 10000)) << runLog();
    // The first frames are drawn.
    ASSERT_FALSE(
        mpDriver
            ->waitForImage([](const WindowImage& image) { return image.at(500, 500) == kDesktop; },
                           10000)
            .empty());
  }

  void TearDown() override {
    if (mProgram > 0) {
      terminateProgram(mProgram);
      waitForProgramEnd(mProgram);
    }
    mpDriver.reset();
    mpDisplay.reset();
  }

  // The window closed as a window manager closes it; the exit status (-1 when it did not end).
  int closeWindowAndWait() {
    mpDriver->requestClose();
    const int status = waitForProgramEnd(mProgram);
    mProgram = -1;
    return status;
  }

  // Waits for a line of the trace; whether it came.
  bool waitForTrace(const std::string& line) const {
    return waitFor([&] { return runLog().find(line) != std::string::npos; }, 10000);
  }

  std::string runLog() const { return TestFolder::readFile((mFolder / "run.log").string()); }

  // The desktop's context menu at (x, y), its entry chosen.
  void chooseFromDesktopMenu(int x, int y, int entry) {
    mpDriver->click(x, y, 3);
    ASSERT_NO_FATAL_FAILURE(waitForMenu(x + 5, y + 5));
    mpDriver->click(x + 30, menuRow(y, entry));
  }

  // A dialog centred in the window (the pickers, the file dialogs) is shown and active.
  void expectCentredDialog(const char* what) {
    const WindowImage image = mpDriver->waitForImage(
        [](const WindowImage& image) {
          return image.at(400, 268) == kActiveTitle && image.at(360, 290) == kWindow;
        },
        5000);
    ASSERT_EQ(image.at(400, 268), kActiveTitle) << "no " << what << "\n" << runLog();
  }
  // An active title bar is shown at (x, y): the window or question named by what.
  void expectActiveTitle(int x, int y, const std::string& what) {
    const WindowImage image = mpDriver->waitForImage(
        [&](const WindowImage& image) { return image.at(x, y) == kActiveTitle; }, 5000);
    ASSERT_EQ(image.at(x, y), kActiveTitle) << "no " << what << "\n" << runLog();
  }
  // The dialog's name field filled and Ok pressed.
  void enterNameAndConfirm(const std::string& name) {
    mpDriver->click(480, 466);
    mpDriver->type(name);
    mpDriver->click(631, 466);
  }
  // A number typed over the frame bar's field at x, then Enter.
  void setFrameField(int x, const std::string& value) {
    mpDriver->click(x, 60);
    mpDriver->press("End");
    for (int i = 0; i < 4; ++i) mpDriver->press("BackSpace");
    mpDriver->type(value);
    mpDriver->press("Return");
  }
  // An entry of the active window's menu, the menu's title at x in the main menu bar.
  void chooseFromMenuBar(int x, int row) {
    mpDriver->click(x, 8);
    mpDriver->click(x + 10, 26 + 14 * row);
  }

  // The same steps with quick clicks: pressed and let go with no time between.
  void quickMenuBar(int x, int row) {
    mpDriver->quickClick(x, 8);
    waitForMenu(x + 10, 26 + 14 * row);
    mpDriver->quickClick(x + 10, 26 + 14 * row);
  }
  void quickDesktopMenu(int x, int y, int entry) {
    mpDriver->quickClick(x, y, 3);
    waitForMenu(x + 5, y + 5);
    mpDriver->quickClick(x + 30, menuRow(y, entry));
  }
  void quickNameAndConfirm(const std::string& name) {
    mpDriver->quickClick(480, 466);
    // The field takes the keys once the click has reached it; a key typed in the same frame
    // as the click is not the field's yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    mpDriver->type(name);
    mpDriver->quickClick(631, 466);
  }
  // The rows a click unfolds, and the selection it makes, are there from the next frames.
  static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(250)); }
  void waitForMenu(int x, int y) {
    const WindowImage menu =
        mpDriver->waitForImage([&](const WindowImage& image) { return image.at(x, y) == kMenu; },
                               5000);
    ASSERT_EQ(menu.at(x, y), kMenu) << "no menu at " << x << "," << y << "\n" << runLog();
  }
  // A notice of a failed action in front: its title bar reaches further right than the
  // question's (and the point lies left of its close box). Its Ok button is clicked; whether it
  // was there.
  bool dismissNotice(int x = 646) {
    const WindowImage image = mpDriver->waitForImage(
        [&](const WindowImage& image) { return image.at(x, 346) == kActiveTitle; }, 5000);
    if (!(image.at(x, 346) == kActiveTitle)) return false;
    mpDriver->click(512, 414);
    return true;
  }
  std::string resourcesFile(const char* name) const {
    return (mFolder / "resources/intermediate" / name).string();
  }

  TestFolder mTemporary;
  fs::path mFolder;
  std::unique_ptr<VirtualDisplay> mpDisplay;
  std::unique_ptr<XWindowDriver> mpDriver;
  int mProgram = -1;
};

// The right button on the desktop opens its context menu, whose entries open the manager
// windows; Alt+Ctrl+R opens the resource manager over them. Closing the window ends the program
// normally.
TEST_F(ProgramUnderXvfb, TheDesktopMenuAndShortcutsOpenTheManagerWindows) {
  chooseFromDesktopMenu(600, 400, eEntrySystemManager);
  // A new window opens at the top left, below the main menu bar, its title bar active.
  WindowImage image = mpDriver->waitForImage(
      [](const WindowImage& image) { return image.at(100, 20) == kActiveTitle; }, 5000);
  EXPECT_EQ(image.at(100, 20), kActiveTitle) << runLog();
  EXPECT_GT(image.count(16, 34, 272, 272, kWindow), 1000);
  EXPECT_EQ(image.at(600, 400), kDesktop) << "the menu stayed open";

  // The resource manager opens in the same place, its empty list over the system information's
  // blue client region.
  EXPECT_EQ(image.at(150, 200), kWindow);
  mpDriver->press("ctrl+alt+r");
  image =
      mpDriver->waitForImage([](const WindowImage& image) { return image.at(150, 200) == kWhite; },
                             5000);
  EXPECT_EQ(image.at(150, 200), kWhite) << runLog();
  EXPECT_EQ(closeWindowAndWait(), 0) << runLog();
  const std::string trace = runLog();
  EXPECT_NE(trace.find("Application : end.\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("leak"), std::string::npos) << trace;
}

// The sample sequence opened in a sequence editor picked from the desktop's "Tool" entry, its
// end frame typed, a key added on a lane at a typed frame and the sequence saved under a typed
// name through the file dialog, after which the editor edits the saved file. The saved file
// reads back with the edits and the value of the sequence at the new key's frame; the sample
// itself is untouched.
TEST_F(ProgramUnderXvfb, ASequenceEditedInTheSequenceEditorIsSavedThroughTheFileDialog) {
  chooseFromDesktopMenu(600, 400, eEntryTool);
  expectCentredDialog("tool picker");
  enterNameAndConfirm("SequencerTool");
  ASSERT_NO_FATAL_FAILURE(expectActiveTitle(300, 24, "sequence editor"));

  // File, Open: the file dialog lists the intermediate folder's sequences, the sample alone.
  chooseFromMenuBar(20, 0);
  expectCentredDialog("Load dialog");
  mpDriver->click(410, 353);
  mpDriver->click(631, 466);
  ASSERT_TRUE(waitForTrace("intermediate/sample.seq.xml loading success.\n")) << runLog();

  setFrameField(85, "150");
  setFrameField(140, "10");
  // The track "Cell" unfolded by its box, its lane "Position" selected, Key, Add Key.
  mpDriver->click(22, 143);
  mpDriver->click(60, 162);
  chooseFromMenuBar(195, 0);

  // File, Save as, the name typed without its extension.
  chooseFromMenuBar(20, 2);
  expectCentredDialog("Save dialog");
  enterNameAndConfirm("edited");
  ASSERT_TRUE(waitForTrace("intermediate/edited.seq.xml loading success.\n")) << runLog();

  // An edit after the save: closing the window asks, Cancel keeps the program running, and on
  // the second close No ends it without saving.
  setFrameField(190, "30");
  for (const sQuestionAnswer& answer : {sQuestionAnswer{568, true}, sQuestionAnswer{512, false}}) {
    mpDriver->requestClose();
    ASSERT_NO_FATAL_FAILURE(expectActiveTitle(600, 346, "question"));
    mpDriver->click(answer.x, 408);
    if (!answer.keepsRunning) break;
    const WindowImage image = mpDriver->waitForImage(
        [](const WindowImage& image) { return image.at(600, 346) == kDesktop; }, 5000);
    EXPECT_EQ(image.at(600, 346), kDesktop) << "the question stayed\n" << runLog();
    EXPECT_EQ(kill(mProgram, 0), 0);
  }
  EXPECT_EQ(waitForProgramEnd(mProgram), 0) << runLog();
  mProgram = -1;
  const std::string trace = runLog();
  EXPECT_EQ(trace.find("leak"), std::string::npos) << trace;
  EXPECT_EQ(TestFolder::readFile((mFolder / "resources/intermediate/sample.seq.xml").string()),
            TestFolder::readFile(std::string(QUORVEL_SOURCE_DIR) +
                                 "/resources/intermediate/sample.seq.xml"));

  // Read back through the program's own resource system.
  const std::string root = (mFolder / "resources").string();
  platform::setResourcesFolderForTesting(root.c_str());
  testing::internal::CaptureStderr();
  {
    Quorvel application(&kMainInitializer);
    application.setup();
    SequencerResourceIntermediate* sequence =
        ResourceSystem::getInstance()->createResource<SequencerResourceIntermediate>("edited");
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->getStartFrame(), 0u);
    EXPECT_EQ(sequence->getEndFrame(), 150u);
    EXPECT_EQ(sequence->getFPS(), 60u);
    SequencerTrack* track = sequence->findTrack("Cell");
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->lane_list.size(), 2u);
    SequencerLane* lane = track->findLane("Position");
    ASSERT_NE(lane, nullptr);
    // The sample's keys at 0, 40, 80 and 119 and the new one, LINEAR like every new key of a
    // numeric lane, with the value the sequence had there: a quarter of the way from (0, 0) to
    // (400, 200).
    std::vector<unsigned int> frames;
    for (LinkIterator<ObjectBase> it = lane->key_list.begin(); it != lane->key_list.end(); ++it)
      frames.push_back(static_cast<SequencerKey*>(*it)->getFrame());
    EXPECT_EQ(frames, (std::vector<unsigned int>{0, 10, 40, 80, 119}));
    SequencerKey* key = lane->findKey(10);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->getInterpolateType(), SequencerResource::eInterpolateLinear);
    sPoint value;
    ASSERT_EQ(key->getParameterSize(), sizeof(value));
    key->copyParameter(&value);
    EXPECT_EQ(value.x, 100);
    EXPECT_EQ(value.y, 50);
    sequence->release();
  }
  testing::internal::GetCapturedStderr();
  platform::setResourcesFolderForTesting(nullptr);
}

// A new user's first sequence as the README tells it, with quick clicks: the resource manager's
// File, New on SequencerResourceIntermediate opens the sequence editor on a new sequence; a track
// of cells, a lane on their position and a key at frame 0 are added from its menus, and File,
// Save as under a typed name writes the file, which reads back with them.
TEST_F(ProgramUnderXvfb, TheReadmesFirstSequenceIsSavedWithQuickClicks) {
  quickDesktopMenu(600, 400, eEntryResourceManager);
  ASSERT_NO_FATAL_FAILURE(expectActiveTitle(100, 20, "resource manager"));
  quickMenuBar(20, 0);
  expectCentredDialog("Creatable resource picker");
  quickNameAndConfirm("SequencerResourceIntermediate");
  ASSERT_NO_FATAL_FAILURE(expectActiveTitle(300, 24, "sequence editor"));

  // Track, Add Track: the cell class typed into the picker.
  quickMenuBar(115, 0);
  expectCentredDialog("object picker");
  quickNameAndConfirm("AnimCell");
  // The track selected beside its name, Lane, Add Lane on "Position".
  mpDriver->waitForImage(
      [](const WindowImage& image) { return !(image.at(400, 268) == kActiveTitle); }, 5000);
  mpDriver->quickClick(104, 136);
  quickMenuBar(158, 0);
  expectCentredDialog("control picker");
  quickNameAndConfirm("Position");
  mpDriver->waitForImage(
      [](const WindowImage& image) { return !(image.at(400, 268) == kActiveTitle); }, 5000);
  // Unfolded by its box, the lane row (there from the next frame) selected, Key, Add Key.
  mpDriver->quickClick(22, 143);
  settle();
  mpDriver->quickClick(60, 162);
  settle();
  quickMenuBar(195, 0);
  settle();
  // File, Save as under a typed name.
  quickMenuBar(20, 2);
  expectCentredDialog("Save dialog");
  quickNameAndConfirm("first");
  ASSERT_TRUE(waitForTrace("intermediate/first.seq.xml loading success.\n")) << runLog();
  // Saved: closing asks nothing, and the end names nothing unsaved (the new sequence it came
  // from was still listed in the resource manager).
  EXPECT_EQ(closeWindowAndWait(), 0) << runLog();
  EXPECT_EQ(runLog().find("Unsaved resource."), std::string::npos) << runLog();

  // Read as text: a process makes the program's allocators once, and the run above made them
  // for its own read-back.
  const std::string saved = TestFolder::readFile(resourcesFile("first.seq.xml"));
  const char* expected[] = {
      "<track_name type=\"string\" count=\"0\" index=\"0\" value=\"Track0\" />",
      // The type id of AnimCell, as in the sample.
      "<object_type_id type=\"u32\" count=\"0\" index=\"0\" value=\"-1640879128\" />",
      "<control_name type=\"string\" count=\"0\" index=\"0\" value=\"Position\" />",
      "typeinfo=\"SequencerUniqueKey&lt;sPoint&gt;\"",
      "<frame type=\"u16\" count=\"0\" index=\"0\" value=\"0\" />",
  };
  for (const char* text : expected) EXPECT_NE(saved.find(text), std::string::npos) << text << saved;
  EXPECT_EQ(saved.find("SequencerUniqueKey"), saved.rfind("SequencerUniqueKey")) << saved;
}

// Saves and opens that fail, on the running program: each shows a notice with the path, the
// editor keeps its sequence, still modified, and the program goes on; at the end the kept
// sequence is saved whole. A folder where the file should be is a write that fails for every
// user, root included (the stream's injected failures reach only the tests in process).
TEST_F(ProgramUnderXvfb, FailedSavesAndOpensAreShownAndTheSequenceIsKept) {
  fs::create_directories(mFolder / "resources/intermediate/taken.seq.xml");
  TestFolder::writeFile(resourcesFile("garbage.seq.xml"), "\x01\x02<<not xml");
  TestFolder::writeFile(resourcesFile("empty.seq.xml"), "");
  std::string big =
      "<?xml version=\"1.0\"?>\n\n<SequencerResourceIntermediate "
      "typeinfo=\"SequencerResourceIntermediate\" id=\"1\" stable=\"false\" >\n"
      "\t<track_list type=\"Object\" count=\"0\" index=\"0\" typeinfo=\"ObjectList\" "
      "id=\"2\" list_count=\"30000\" stable=\"true\" >\n";
  for (int i = 0; i < 30000; ++i) {
    const std::string n = std::to_string(i);
    big += "\t\t<element" + n + " typeinfo=\"SequencerTrack\" id=\"" + std::to_string(3 + 2 * i) +
           "\" stable=\"false\" >\n\t\t\t<track_name type=\"string\" count=\"0\" index=\"0\" "
           "value=\"Track" +
           n + "\" />\n\t\t</element" + n + ">\n";
  }
  big += "\t</track_list>\n</SequencerResourceIntermediate>\n";
  TestFolder::writeFile(resourcesFile("big.seq.xml"), big);
  ASSERT_GT(big.size(), 3000000u);

  chooseFromDesktopMenu(600, 400, eEntryResourceManager);
  mpDriver->waitForImage([](const WindowImage& image) { return image.at(100, 20) == kActiveTitle; },
                         5000);
  chooseFromMenuBar(20, 0);
  expectCentredDialog("Creatable resource picker");
  enterNameAndConfirm("SequencerResourceIntermediate");
  ASSERT_NO_FATAL_FAILURE(expectActiveTitle(300, 24, "sequence editor"));
  // A typed end frame: the sequence is modified.
  setFrameField(85, "150");

  // A name that cannot be used: refused in the file dialog, which stays open until Cancel.
  chooseFromMenuBar(20, 2);
  expectCentredDialog("Save dialog");
  enterNameAndConfirm("a.b");
  ASSERT_TRUE(waitForTrace("intermediate/a.b.seq.xml cannot be used.\n")) << runLog();
  ASSERT_TRUE(dismissNotice()) << "no notice\n" << runLog();
  expectCentredDialog("Save dialog kept");
  mpDriver->click(631, 486);
  // A file that cannot be written: the overwrite question, Yes, then the failure.
  chooseFromMenuBar(20, 2);
  expectCentredDialog("Save dialog");
  enterNameAndConfirm("taken");
  ASSERT_NO_FATAL_FAILURE(expectActiveTitle(600, 346, "question"));
  mpDriver->click(456, 414);
  ASSERT_TRUE(waitForTrace("intermediate/taken.seq.xml saving fail.\n")) << runLog();
  ASSERT_TRUE(dismissNotice()) << "no notice\n" << runLog();

  // Opens that are refused: the question (No keeps the changes for now), the file, the notice.
  // The folder is refused as a folder, not for a size.
  for (const char* name : {"garbage", "empty", "big", "taken"}) {
    chooseFromMenuBar(20, 0);
    ASSERT_NO_FATAL_FAILURE(expectActiveTitle(600, 346, std::string("question for ") + name));
    mpDriver->click(512, 414);
    expectCentredDialog("Load dialog");
    enterNameAndConfirm(name);
    ASSERT_TRUE(waitForTrace(std::string("intermediate/") + name + ".seq.xml loading fail.\n"))
        << runLog();
    ASSERT_TRUE(dismissNotice()) << "no notice for " << name << "\n" << runLog();
  }
  EXPECT_NE(runLog().find("big.seq.xml refused: larger than 1048576 bytes.\n"), std::string::npos);
  EXPECT_EQ(runLog().find("taken.seq.xml refused: larger"), std::string::npos);
  // Once for the save into it and once for the open.
  const std::string log = runLog();
  const std::string folderRefused = "File open error.\nIs a directory\n";
  const std::size_t first = log.find(folderRefused);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find(folderRefused, first + 1), std::string::npos) << log;
  EXPECT_EQ(kill(mProgram, 0), 0);

  // The sequence the editor kept is still modified: closing asks, and Yes saves it.
  mpDriver->requestClose();
  ASSERT_NO_FATAL_FAILURE(expectActiveTitle(600, 346, "question"));
  mpDriver->click(456, 414);
  expectCentredDialog("Save dialog");
  enterNameAndConfirm("kept");
  EXPECT_EQ(waitForProgramEnd(mProgram), 0) << runLog();
  mProgram = -1;
  const std::string kept = TestFolder::readFile(resourcesFile("kept.seq.xml"));
  EXPECT_NE(kept.find("<end_frame type=\"u32\" count=\"0\" index=\"0\" value=\"150\" />"),
            std::string::npos)
      << kept;
  EXPECT_EQ(runLog().find("leak"), std::string::npos) << runLog();
  // Saved under the typed name: the new sequence it came from, still listed in the open
  // resource manager, holds nothing unsaved.
  EXPECT_EQ(runLog().find("Unsaved resource."), std::string::npos) << runLog();
}

}  // namespace
