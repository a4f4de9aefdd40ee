// Starts the built program headless, lets it run frames and ends it with SIGTERM. The program
// reads no environment and takes its resources folder from beside itself, so each run uses a
// copy of the program next to a copy of the repository's resources in a temporary folder: the
// real settings file is never touched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// What one run left behind.
struct sRun {
  std::string status;  // the exit status, followed by a line feed
  std::string trace;   // standard error
};

class QuorvelRun : public testing::Test {
protected:
  void SetUp() override {
    std::random_device random;
    do {
      mFolder = fs::temp_directory_path() / ("quorvel-run-" + std::to_string(random()));
    } while (!fs::create_directory(mFolder));
    const fs::path program = fs::path(QUORVEL_BINARY_DIR) / "quorvel";
    ASSERT_TRUE(fs::exists(program)) << "no program at " << program;
    fs::copy_file(program, mFolder / "quorvel");
    fs::permissions(mFolder / "quorvel", fs::perms::owner_all, fs::perm_options::add);
    fs::copy(fs::path(QUORVEL_SOURCE_DIR) / "resources", mFolder / "resources",
             fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(mFolder); }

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
        "for i in $(seq 600); do grep -q 'Application : execute' '" + log + "' && break; "
        "kill -0 $pid 2>/dev/null || break; sleep 0.05; done; sleep 0.5; kill -TERM $pid; "
        "for i in $(seq 400); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done; "
        "kill -KILL $pid 2>/dev/null; wait $pid; echo $? > '" + status + "'";
    writeFile(mFolder / "run.sh", script + "\n");
    EXPECT_EQ(std::system(("bash '" + dir + "/run.sh'").c_str()), 0);
    return sRun{readFile(status), readFile(log)};
  }

  // The files the run left in the intermediate tree besides the images.
  std::vector<std::string> intermediateFiles() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(mFolder / "resources" / "intermediate")) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".tga" && entry.path().extension() != ".bmp" && name != ".gitkeep")
        files.push_back(name);
    }
    return files;
  }

  fs::path mFolder;
};

// The lifecycle lines of a trace: every start and end, and the start of the event loop.
std::vector<std::string> lifecycle(const std::string& trace) {
  std::vector<std::string> lines;
  std::istringstream in(trace);
  const auto endsWith = [](const std::string& line, const std::string& end) {
    return line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0;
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
const std::vector<std::string> kLifecycle = {
    "Application : start.", "MemoryManager : start.", "SystemManager : start.", "Quorvel start.",
    "JobSystem : start.", "ResourceSystem : start.", "RenderSystem : start.", "UnitSystem : start.",
    "MouseSystem : start.", "KeyboardSystem : start.", "HIDSystem : start.", "ViewSystem : start.",
    "ToolSystem : start.", "Application : execute.", "Quorvel end.", "JobSystem : end.",
    "UnitSystem : end.", "ViewSystem : end.", "ToolSystem : end.", "RenderSystem : end.",
    "KeyboardSystem : end.", "ResourceSystem : end.", "MouseSystem : end.", "HIDSystem : end.",
    "SystemManager : end.", "MemoryManager : end.", "Application : end."};

TEST_F(QuorvelRun, FirstRunWithoutSettingsEndsOnTerminateAndWritesThem) {
  const std::string committed = readFile(settingsPath());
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
  EXPECT_EQ(readFile(settingsPath()), committed);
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
  EXPECT_EQ(readFile(settingsPath()), committed);
}

// The file is read into the systems: a system's missing tag is traced and written again.
TEST_F(QuorvelRun, SettingsAreReadIntoTheSystemsAndRewrittenWhole) {
  const std::string committed = readFile(settingsPath());
  const std::string tool =
      "\t<ToolSystem type=\"Object\" count=\"1\" index=\"0\" typeinfo=\"ToolSystem\" id=\"10\" stable=\"true\" />\n";
  std::string settings = committed;
  const std::size_t at = settings.find(tool);
  ASSERT_NE(at, std::string::npos) << settings;
  writeFile(settingsPath(), settings.erase(at, tool.size()));
  const sRun started = run();
  EXPECT_EQ(started.status, "0\n") << started.trace;
  const std::size_t noted = started.trace.find("Property ToolSystem not found.\n");
  EXPECT_NE(noted, std::string::npos) << started.trace;
  EXPECT_LT(noted, started.trace.find("Application : execute.\n"));
  EXPECT_EQ(readFile(settingsPath()), committed);
  EXPECT_EQ(intermediateFiles(), std::vector<std::string>{"test.xml"});
}

}  // namespace
