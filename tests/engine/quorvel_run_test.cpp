// Starts the built program headless or under a virtual X display, lets it run frames and ends
// it with SIGTERM or by ending the display. The program reads no environment and takes its
// resources folder from beside itself, so each run uses a copy of the program next to a copy
// of the repository's resources in a temporary folder: the real settings file is never touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/xvfbtesting.h"
#include "tests/support/testfolder.h"

namespace fs = std::filesystem;

namespace {

// What one run left behind.
struct sRun {
  std::string status;  // the exit status, followed by a line feed
  std::string trace;   // standard error
};

class QuorvelRun : public testing::Test {
 protected:
  void SetUp() override {
    mFolder = mTemporary.root();
    const fs::path program = fs::path(QUORVEL_BINARY_DIR) / "quorvel";
    ASSERT_TRUE(fs::exists(program)) << "no program at " << program;
    fs::copy_file(program, mFolder / "quorvel");
    fs::permissions(mFolder / "quorvel", fs::perms::owner_all, fs::perm_options::add);
    fs::copy(fs::path(QUORVEL_SOURCE_DIR) / "resources", mFolder / "resources",
             fs::copy_options::recursive);
  }

  fs::path settingsPath() const { return mFolder / "resources" / "intermediate" / "test.xml"; }

  // Waits for the event loop to start, lets the timer run frames for half a second, sends
  // SIGTERM and records the exit status; a program that does not end is killed after 20 s.
  sRun run() {
    const std::string dir = mFolder.string();
    const std::string log = dir + "/run.log";
    const std::string status = dir + "/run.status";
    fs::remove(log);
    fs::remove(status);
    const std::string script =
        "cd '" + dir + "' || exit 1; SDL_VIDEODRIVER=offscreen ./quorvel > /dev/null 2> '" + log +
        "' & pid=$!; "
        "for i in $(seq 600); do grep -q 'Application : execute' '" +
        log +
        "' && break; "
        "kill -0 $pid 2>/dev/null || break; sleep 0.05; done; sleep 0.5; kill -TERM $pid; "
        "for i in $(seq 400); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done; "
        "kill -KILL $pid 2>/dev/null; wait $pid; echo $? > '" +
        status + "'";
    TestFolder::writeFile(mFolder / "run.sh", script + "\n");
    EXPECT_EQ(std::system(("bash '" + dir + "/run.sh'").c_str()), 0);
    return sRun{TestFolder::readFile(status), TestFolder::readFile(log)};
  }

  // Starts the program on the display (SDL's offscreen driver when there is none) and returns
  // once it runs, with its standard error in run.log and a "zenity" first on the path that
  // notes in box.log any alert box the program shows.
  int start(const std::string& display) {
    const std::string dir = mFolder.string();
    const fs::path box = mFolder / "bin" / "zenity";
    fs::create_directories(box.parent_path());
    TestFolder::writeFile(box, "#!/bin/sh\necho \"$*\" >> '" + dir + "/box.log'\n");
    fs::permissions(box, fs::perms::owner_all);
    fs::remove(mFolder / "run.log");
    // Under X, SDL's D-Bus connection stays open until the process ends (the program never
    // shuts SDL's video down); the leak checker of a sanitizer build must not count it.
    const fs::path suppressions = mFolder / "lsan.supp";
    TestFolder::writeFile(suppressions, "leak:libdbus-1.so\n");
    return startProgram(dir, "./quorvel", display, (mFolder / "bin").string(),
                        suppressions.string());
  }

  std::string runLog() const { return TestFolder::readFile(mFolder / "run.log"); }
  bool showedBox() const { return fs::exists(mFolder / "box.log"); }

  // The files the run left in the intermediate tree besides the images and the sample content
  // that the repository holds there.
  std::vector<std::string> intermediateFiles() const {
    const fs::path repository = fs::path(QUORVEL_SOURCE_DIR) / "resources" / "intermediate";
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(mFolder / "resources" / "intermediate")) {
      const std::string name = entry.path().filename().string();
      const bool sample = name.compare(0, 7, "sample.") == 0 && fs::exists(repository / name);
      if (entry.path().extension() != ".tga" && entry.path().extension() != ".bmp" &&
          name != ".gitkeep" && !sample)
        files.push_back(name);
    }
    return files;
  }

  TestFolder mTemporary;
  fs::path mFolder;
};

// The lifecycle lines of a trace: every start and end, and the start of the event loop.
std::vector<std::string> lifecycle(const std::string& trace) {
  std::vector<std::string> lines;
  std::istringstream in(trace);
  const auto endsWith = [](const std::string& line, const std::string& end) {
    return line.size() >= end.size() &&
           line.compare(line.size() - end.size(), end.size(), end) == 0;
  };
  for (std::string line; std::getline(in, line);) {
    if (endsWith(line, " : start.") || endsWith(line, " : end.") || line == "Quorvel start." ||
        line == "Quorvel end." || line == "Application : execute.")
      lines.push_back(line);
  }
  return lines;
}

// Starts in registration order (the HID system makes the mouse and keyboard systems before
// its own start ends), ends in the resolved destroy order; then the managers and the shell.
const std::vector<std::string> kLifecycle = {"Application : start.",   "MemoryManager : start.",
                                             "SystemManager : start.", "Quorvel start.",
                                             "JobSystem : start.",     "ResourceSystem : start.",
                                             "RenderSystem : start.",  "UnitSystem : start.",
                                             "MouseSystem : start.",   "KeyboardSystem : start.",
                                             "HIDSystem : start.",     "ViewSystem : start.",
                                             "UISystem : start.",      "ToolSystem : start.",
                                             "Application : execute.", "Quorvel end.",
                                             "JobSystem : end.",       "UnitSystem : end.",
                                             "ViewSystem : end.",      "UISystem : end.",
                                             "ToolSystem : end.",      "RenderSystem : end.",
                                             "KeyboardSystem : end.",  "ResourceSystem : end.",
                                             "MouseSystem : end.",     "HIDSystem : end.",
                                             "SystemManager : end.",   "MemoryManager : end.",
                                             "Application : end."};

TEST_F(QuorvelRun, FirstRunWithoutSettingsEndsOnTerminateAndWritesThem) {
  const std::string committed = TestFolder::readFile(settingsPath());
  ASSERT_FALSE(committed.empty());
  fs::remove(settingsPath());
  const sRun first = run();
  EXPECT_EQ(first.status, "0\n") << first.trace;
  EXPECT_EQ(lifecycle(first.trace), kLifecycle) << first.trace;
  // The missing file is the stream's open error, and the defaults stay.
  const std::size_t missing = first.trace.find("File open error.\nNo such file or directory\n");
  EXPECT_NE(missing, std::string::npos) << first.trace;
  EXPECT_LT(missing, first.trace.find("Application : execute.\n"));
  EXPECT_EQ(first.trace.find("leak"), std::string::npos) << first.trace;
  EXPECT_EQ(first.trace.find("not found"), std::string::npos) << first.trace;
  // What the program writes is the repository's settings file.
  EXPECT_EQ(TestFolder::readFile(settingsPath()), committed);
  EXPECT_EQ(intermediateFiles(), std::vector<std::string>{"test.xml"});
  const std::string kLast = "Application : end.\n";
  ASSERT_GE(first.trace.size(), kLast.size());
  EXPECT_EQ(first.trace.substr(first.trace.size() - kLast.size()), kLast) << first.trace;

  // A second start reads them back and writes the same file again.
  const sRun second = run();
  EXPECT_EQ(second.status, "0\n") << second.trace;
  EXPECT_EQ(lifecycle(second.trace), kLifecycle) << second.trace;
  EXPECT_EQ(second.trace.find("File open error."), std::string::npos) << second.trace;
  EXPECT_EQ(second.trace.find("not found"), std::string::npos) << second.trace;
  EXPECT_EQ(TestFolder::readFile(settingsPath()), committed);
}

// The file is read into the systems: a system's missing tag is traced and written again.
TEST_F(QuorvelRun, SettingsAreReadIntoTheSystemsAndRewrittenWhole) {
  const std::string committed = TestFolder::readFile(settingsPath());
  const std::string tool =
      "\t<ToolSystem type=\"Object\" count=\"1\" index=\"0\" typeinfo=\"ToolSystem\" id=\"11\" stable=\"true\" />\n";
  std::string settings = committed;
  const std::size_t at = settings.find(tool);
  ASSERT_NE(at, std::string::npos) << settings;
  TestFolder::writeFile(settingsPath(), settings.erase(at, tool.size()));
  const sRun started = run();
  EXPECT_EQ(started.status, "0\n") << started.trace;
  const std::size_t noted = started.trace.find("Property ToolSystem not found.\n");
  EXPECT_NE(noted, std::string::npos) << started.trace;
  EXPECT_LT(noted, started.trace.find("Application : execute.\n"));
  EXPECT_EQ(TestFolder::readFile(settingsPath()), committed);
  EXPECT_EQ(intermediateFiles(), std::vector<std::string>{"test.xml"});
}

// The same text with CRLF line ends.
std::string withCRLF(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Settings files a user can break, or that another system saved: none stops the program. A
// refused one is kept beside as "test.xml.broken" and the program starts with the defaults and
// writes a fresh file at exit; the ones within the grammar read as their LF twins do.
TEST_F(QuorvelRun, BrokenSettingsFilesNeverStopTheProgram) {
  const std::string committed = TestFolder::readFile(settingsPath());
  const std::string declaration = "<?xml version=\"1.0\"?>\n";
  ASSERT_EQ(committed.compare(0, declaration.size(), declaration), 0) << committed;
  const std::string tool = "typeinfo=\"ToolSystem\" id=\"11\" stable=\"true\"";
  ASSERT_NE(committed.find(tool), std::string::npos) << committed;

  std::string commented = committed;
  commented.insert(declaration.size(), "<!-- edited by hand: <Quorvel/> -->\n");
  commented.insert(commented.find("\t<ToolSystem"), "\t<!-- the overlay -->\n");
  // Line ends of another system, also between the attributes of a tag.
  std::string crlf = withCRLF(committed);
  crlf.replace(crlf.find(tool), tool.size(),
               "typeinfo=\"ToolSystem\"\r\n\t\tid=\"11\"\r\n\t\tstable=\"true\"");
  std::string doctype = committed;
  doctype.insert(declaration.size(), "<!DOCTYPE Quorvel>\n");
  const std::string truncated = committed.substr(0, committed.size() / 2);
  const std::string garbage =
      std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR<\x01\x02\x03\x04", 21) + "<Quorvel>";

  // Text the reader takes that is not the settings all the same: binary bytes without markup,
  // the user's own text, a document of something else.
  const char kBytes[] = {0x7f, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, -1, -2, 0x10, -128};
  const std::string bytes(kBytes, sizeof(kBytes));
  const std::string plain = "volume = 11\nfullscreen = yes\n";
  std::string otherRoot = committed;
  otherRoot.replace(otherRoot.find("<Quorvel "), 9, "<Settings ");
  otherRoot.replace(otherRoot.rfind("</Quorvel>"), 10, "</Settings>");

  // eRefused and eNotSettings are both kept aside; only the reader's refusal says where.
  enum eKind { eRefused, eNotSettings, eRead, eFolder, eReadOnlyFolder };
  struct Case {
    const char* name;
    std::string text;
    eKind kind;
  };
  const Case kCases[] = {
      {"truncated", truncated, eRefused},
      {"binary garbage", garbage, eRefused},
      {"binary bytes without markup", bytes, eNotSettings},
      {"plain text", plain, eNotSettings},
      {"another root element", otherRoot, eNotSettings},
      {"an empty file", "", eRead},
      {"a comment", commented, eRead},
      {"CRLF ends", crlf, eRead},
      {"a DOCTYPE", doctype, eRefused},
      {"a directory in its place", "", eFolder},
      {"a read-only folder", truncated, eReadOnlyFolder},
  };
  const fs::path intermediate = mFolder / "resources" / "intermediate";
  const std::string path = settingsPath().string();
  const std::string kept = path + ".broken";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(settingsPath());
    fs::remove_all(kept);
    if (c.kind == eFolder) {
      fs::create_directory(settingsPath());
    } else {
      TestFolder::writeFile(settingsPath(), c.text);
    }
    bool folderWritable = true;
    if (c.kind == eReadOnlyFolder) {
      fs::permissions(intermediate,
                      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
      // The superuser writes into it all the same.
      const fs::path probe = intermediate / "probe";
      folderWritable = static_cast<bool>(std::ofstream(probe));
      fs::remove(probe);
    }
    const sRun started = run();
    if (c.kind == eReadOnlyFolder)
      fs::permissions(intermediate, fs::perms::owner_all, fs::perm_options::add);

    EXPECT_EQ(started.status, "0\n") << started.trace;
    EXPECT_EQ(lifecycle(started.trace), kLifecycle) << started.trace;
    EXPECT_EQ(started.trace.find("not found"), std::string::npos) << started.trace;
    EXPECT_EQ(started.trace.find("missmatch"), std::string::npos) << started.trace;
    switch (c.kind) {
      case eRead:
        EXPECT_EQ(started.trace.find(path), std::string::npos) << started.trace;
        EXPECT_EQ(TestFolder::readFile(settingsPath()), committed);
        EXPECT_EQ(intermediateFiles(), std::vector<std::string>{"test.xml"});
        break;
      case eRefused:
      case eNotSettings: {
        EXPECT_EQ(started.trace.find(path + "(") != std::string::npos, c.kind == eRefused)
            << started.trace;
        EXPECT_NE(started.trace.find("Settings file refused.\n" + path + "\nkept as\n" + kept +
                                     "\n"),
                  std::string::npos)
            << started.trace;
        EXPECT_EQ(TestFolder::readFile(kept), c.text);
        EXPECT_EQ(TestFolder::readFile(settingsPath()), committed);
        std::vector<std::string> files = intermediateFiles();
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"test.xml", "test.xml.broken"}));
        break;
      }
      case eFolder:
        // Read as empty; the save at exit cannot replace it.
        EXPECT_NE(started.trace.find("Is a directory"), std::string::npos) << started.trace;
        EXPECT_TRUE(fs::is_directory(settingsPath()));
        break;
      case eReadOnlyFolder:
        EXPECT_NE(started.trace.find(path + "("), std::string::npos) << started.trace;
        if (folderWritable) {
          EXPECT_EQ(TestFolder::readFile(kept), c.text);
        } else {
          EXPECT_NE(started.trace.find("Settings file refused.\n" + path + "\ncannot be kept as\n" +
                                       kept + "\n"),
                    std::string::npos)
              << started.trace;
          EXPECT_EQ(TestFolder::readFile(settingsPath()), c.text);
        }
        break;
    }
  }
}

// The user interface's theme and wallpaper come from the file and go back into it unchanged.
TEST_F(QuorvelRun, TheThemeAndTheWallpaperAreReadAndWrittenBack) {
  std::string settings = TestFolder::readFile(settingsPath());
  const std::string font = "<FontColor type=\"color\" count=\"0\" index=\"0\" red=\"255\"";
  const std::string wallpaper = "<Wallpaper type=\"Resource\" count=\"0\" index=\"0\" />";
  std::size_t at = settings.find(font);
  ASSERT_NE(at, std::string::npos) << settings;
  settings.replace(at, font.size(), "<FontColor type=\"color\" count=\"0\" index=\"0\" red=\"12\"");
  at = settings.find(wallpaper);
  ASSERT_NE(at, std::string::npos) << settings;
  settings.replace(
      at, wallpaper.size(),
      "<Wallpaper type=\"Resource\" count=\"0\" index=\"0\" typeinfo=\"TextureResource\" "
      "path=\"gradient\" />");
  TestFolder::writeFile(settingsPath(), settings);
  const sRun started = run();
  EXPECT_EQ(started.status, "0\n") << started.trace;
  EXPECT_NE(started.trace.find("intermediate/gradient.tga loading success.\n"), std::string::npos)
      << started.trace;
  EXPECT_EQ(started.trace.find("not found"), std::string::npos) << started.trace;
  EXPECT_EQ(TestFolder::readFile(settingsPath()), settings);
}

// The X server ends while the program runs (a virtual display stopped by Ctrl-C): the program
// ends at once with its trace and status 1, saves nothing, reports no leak and shows no box.
TEST_F(QuorvelRun, ALostDisplayEndsTheProgramWithoutSavingOrLeakReport) {
  if (VirtualDisplay::findServer().empty()) GTEST_SKIP() << "Xvfb is not installed";
  VirtualDisplay display;
  ASSERT_FALSE(display.getName().empty()) << "Xvfb did not start";
  const std::string committed = TestFolder::readFile(settingsPath());
  const int program = start(display.getName());
  const bool running =
      waitFor([&] { return runLog().find("Application : execute.\n") != std::string::npos; },
              30000);
  if (running) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  display.stop();
  const int status = waitForProgramEnd(program);
  const std::string trace = runLog();
  ASSERT_TRUE(running) << trace;
  EXPECT_EQ(status, 1) << trace;
  const std::string kLost = "Display connection lost.\n";
  ASSERT_GE(trace.size(), kLost.size()) << trace;
  EXPECT_EQ(trace.substr(trace.size() - kLost.size()), kLost) << trace;
  EXPECT_EQ(trace.find("leak"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("Quorvel end."), std::string::npos) << trace;
  EXPECT_FALSE(showedBox()) << TestFolder::readFile(mFolder / "box.log");
  EXPECT_EQ(TestFolder::readFile(settingsPath()), committed);
  EXPECT_EQ(intermediateFiles(), std::vector<std::string>{"test.xml"});
}

// The window destroyed from outside (a window manager's kill; here xdotool windowclose) while
// the connection stands: never an abort. The program either ends as after a close, settings
// written and status 0, or as a lost display does.
TEST_F(QuorvelRun, AWindowDestroyedFromOutsideEndsTheProgramWithoutAnAbort) {
  if (VirtualDisplay::findServer().empty()) GTEST_SKIP() << "Xvfb is not installed";
  if (findOnPath("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  VirtualDisplay display;
  ASSERT_FALSE(display.getName().empty()) << "Xvfb did not start";
  const std::string committed = TestFolder::readFile(settingsPath());
  fs::remove(settingsPath());
  const int program = start(display.getName());
  const bool running =
      waitFor([&] { return runLog().find("Application : execute.\n") != std::string::npos; },
              30000);
  if (running) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string close =
      "DISPLAY='" + display.getName() + "' xdotool search --sync --name '^Quorvel$' windowclose";
  EXPECT_EQ(std::system(close.c_str()), 0);
  const int status = waitForProgramEnd(program);
  const std::string trace = runLog();
  ASSERT_TRUE(running) << trace;
  EXPECT_EQ(trace.find("leak"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("X Error"), std::string::npos) << trace;
  EXPECT_FALSE(showedBox()) << TestFolder::readFile(mFolder / "box.log");
  if (status == 0) {
    EXPECT_EQ(lifecycle(trace), kLifecycle) << trace;
    EXPECT_EQ(TestFolder::readFile(settingsPath()), committed);
  } else {
    EXPECT_EQ(status, 1) << trace;
    const std::string kLost = "Display connection lost.\n";
    ASSERT_GE(trace.size(), kLost.size()) << trace;
    EXPECT_EQ(trace.substr(trace.size() - kLost.size()), kLost) << trace;
  }
}

// SIGTERM 10 ms after the start, during the start-up (opening the window and the systems):
// the start-up goes on, its event loop ends at once and the program ends normally, settings
// written. The 10 ms are counted from main: loading the shared libraries before it takes
// longer than that on a busy machine, and no code of the program runs then.
TEST_F(QuorvelRun, TerminateDuringStartUpEndsTheProgramNormally) {
  if (VirtualDisplay::findServer().empty()) GTEST_SKIP() << "Xvfb is not installed";
  VirtualDisplay display;
  ASSERT_FALSE(display.getName().empty()) << "Xvfb did not start";
  const std::string committed = TestFolder::readFile(settingsPath());
  fs::remove(settingsPath());
  const int program = start(display.getName());
  EXPECT_TRUE(waitFor([&] { return !runLog().empty(); }, 10000));
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::string before = runLog();
  terminateProgram(program);
  const int status = waitForProgramEnd(program);
  const std::string trace = runLog();
  EXPECT_EQ(status, 0) << trace;
  EXPECT_EQ(lifecycle(trace), kLifecycle) << trace;
  EXPECT_EQ(trace.find("leak"), std::string::npos) << trace;
  EXPECT_EQ(TestFolder::readFile(settingsPath()), committed);
  EXPECT_FALSE(showedBox());
  // The signal came during the start-up.
  EXPECT_EQ(before.find("Application : execute."), std::string::npos) << before;
}

}  // namespace
