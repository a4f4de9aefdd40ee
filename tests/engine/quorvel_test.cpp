// Quorvel's setup, frame and settings in one process. The string and property allocators can be
// set once per process, so the suite shares one application from its first test to its last,
// which destroys it; the save that crashes runs in a death test's process of its own.
#include "engine/quorvel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/font.h"
#include "engine/memorymanager.h"
#include "engine/rendersystem.h"
#include "engine/resourcebase.h"
#include "engine/system.h"
#include "engine/systemmanager.h"
#include "engine/toolsystem.h"
#include "foundation/autostring.h"
#include "foundation/debug.h"
#include "object/property.h"
#include "object/workmemory.h"
#include "platform/filesystem.h"
#include "platform/resources.h"
#include "tests/support/systemtesting.h"
#include "tests/support/testfolder.h"

namespace fs = std::filesystem;

namespace {

const Application::sInitializer kMainInitializer = {"Quorvel", 1024, 768, 60, 20, 240};

// What the program writes at exit with the systems that exist: the committed settings file.
std::string committedSettings() {
  return TestFolder::readFile(fs::path(QUORVEL_SOURCE_DIR) / "resources" / "intermediate" /
                              "test.xml");
}

// A fresh resources folder under the system's temporary directory.
fs::path makeResourcesFolder(const char* prefix) {
  std::random_device random;
  for (;;) {
    fs::path folder = fs::temp_directory_path() / (prefix + std::to_string(random()));
    if (fs::create_directory(folder)) {
      fs::create_directory(folder / "intermediate");
      fs::create_directory(folder / "native");
      return folder;
    }
  }
}

std::vector<std::string> typeNames(const List<System>& order) {
  return testing_systems::names(order);
}

// One text line of the overlay as the font quads draw it.
struct sOverlayLine {
  int x;
  std::string text;
};

// Reads the text back from the frame's sorted commands: every quad of the font texture in view
// 6, its character from its glyph cell, lines keyed by their top.
std::map<int, sOverlayLine> overlayLines() {
  std::map<std::pair<int, int>, char> cells;
  for (int code = 32; code < 127; ++code)
    cells[{font::getCellU(static_cast<unsigned char>(code)),
           font::getCellV(static_cast<unsigned char>(code))}] = static_cast<char>(code);
  std::map<int, std::map<int, char>> quads;  // top -> left -> character
  RenderSystem* render = RenderSystem::getInstance();
  RenderSystem::sCommand** sorted = render->getSortedCommand();
  for (unsigned int i = 0; sorted[i]->type != RenderSystem::eCommandEnd; ++i) {
    if (sorted[i]->type != RenderSystem::eCommandDraw || (sorted[i]->key >> 28) != 6) continue;
    const RenderSystem::sDrawCommand* draw =
        static_cast<const RenderSystem::sDrawCommand*>(sorted[i]);
    if (draw->texture != ToolSystem::getInstance()->getFontTexture()) continue;
    const unsigned int count =
        (draw->flags >> RenderSystem::kVertexCountShift) & RenderSystem::kVertexCountMask;
    const RenderSystem::sGLTexturedVertex* v =
        static_cast<const RenderSystem::sGLTexturedVertex*>(draw->vertices);
    for (unsigned int q = 0; q + 4 <= count; q += 4) {
      auto cell = cells.find({v[q].s, v[q].t});
      quads[static_cast<int>(v[q].y)][static_cast<int>(v[q].x)] =
          cell != cells.end() ? cell->second : '?';
    }
  }
  std::map<int, sOverlayLine> lines;
  for (const auto& row : quads) {
    sOverlayLine line{row.second.begin()->first, ""};
    int next = line.x;
    for (const auto& quad : row.second) {
      // Size 6: the cells follow each other 6 pixels apart, without gaps.
      EXPECT_EQ(quad.first, next) << "gap in the line at y " << row.first;
      next = quad.first + 6;
      line.text += quad.second;
    }
    lines[row.first] = line;
  }
  return lines;
}

// The settings the suite starts with: a first root of another name, which is not read, and the
// root "Quorvel" without the view system's tag.
std::string startSettings() {
  std::string settings = committedSettings();
  const std::string view =
      "\t<ViewSystem type=\"Object\" count=\"1\" index=\"0\" typeinfo=\"ViewSystem\" id=\"9\" stable=\"true\" />\n";
  const std::size_t at = settings.find(view);
  EXPECT_NE(at, std::string::npos) << settings;
  if (at != std::string::npos) settings.erase(at, view.size());
  std::string other = "<Other typeinfo=\"Quorvel\" id=\"1\" stable=\"true\" >\n</Other>\n";
  return other + settings;
}

class QuorvelLife : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    sFolder = makeResourcesFolder("quorvel-test-");
    TestFolder::writeFile(sFolder / "intermediate" / "test.xml", startSettings());
    platform::setResourcesFolderForTesting(sFolder.c_str());
    testing::internal::CaptureStderr();
    spApp = new Quorvel(&kMainInitializer);
    spApp->setup();
    sStartTrace = testing::internal::GetCapturedStderr();
  }
  static void TearDownTestSuite() {
    endLife();
    platform::setResourcesFolderForTesting(nullptr);
    fs::remove_all(sFolder);
  }
  static void endLife() {
    if (spApp == nullptr) return;
    testing::internal::CaptureStderr();
    delete spApp;
    spApp = nullptr;
    sEndTrace = testing::internal::GetCapturedStderr();
  }

  static inline Quorvel* spApp = nullptr;
  static inline fs::path sFolder;
  static inline std::string sStartTrace;
  static inline std::string sEndTrace;
};

// The settings files name it; its base is registered as "System", not "Application".
TEST(Quorvel, IsRegisteredAsASingletonUnderSystem) {
  const TypeInfo* type = TypeInfo::find("Quorvel");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->getAttribute(), static_cast<unsigned int>(TypeInfo::eAttributeSingleton));
  ASSERT_NE(type->getBase(), nullptr);
  EXPECT_STREQ(type->getBase()->getName(), "System");
  EXPECT_EQ(type->newInstance(), nullptr);
}

TEST_F(QuorvelLife, SetupCreatesTheNamedAllocatorsAndHandsThemToTheirUsers) {
  struct Case {
    const char* name;
    unsigned int heapSize;
  };
  const Case kCases[] = {
      {"Global", 134217728}, {"String", 2097152},
      {"Temp", 16777216},    {"Property", PropertyBase::AllocatorBlockSize * 65536},
      {"System", 16777216},  {"Resource", 33554432},
      {"Unit", 16777216},
  };
  MemoryManager* memory = MemoryManager::getInstance();
  ASSERT_EQ(memory->getAllocatorNum(), sizeof(kCases) / sizeof(kCases[0]));
  for (unsigned int i = 0; i < memory->getAllocatorNum(); ++i) {
    EXPECT_STREQ(memory->getAllocator(i)->getName(), kCases[i].name) << i;
    EXPECT_EQ(memory->getAllocator(i)->getHeapSize(), kCases[i].heapSize) << kCases[i].name;
  }
  EXPECT_EQ(AutoString::getAllocator(), memory->getAllocator(1));
  EXPECT_EQ(spApp->getTempAllocator(), memory->getAllocator(2));
  EXPECT_EQ(WorkMemory::getAllocator(), memory->getAllocator(2));
  EXPECT_EQ(PropertyBase::getAllocator(), memory->getAllocator(3));
  EXPECT_EQ(System::getAllocator(), memory->getAllocator(4));
  EXPECT_EQ(ResourceBase::getAllocator(), memory->getAllocator(5));
}

// The program's systems, all of them.
TEST_F(QuorvelLife, SetupRegistersTheSystemsAndResolvesTheirPhaseOrders) {
  SystemManager* systems = SystemManager::getInstance();
  std::vector<std::string> registered;
  for (unsigned int i = 0; i < systems->getSystemNum(); ++i)
    registered.push_back(systems->getSystem(i)->getTypeInfo()->getName());
  // The HID system registers the mouse and keyboard systems before itself.
  EXPECT_EQ(registered,
            (std::vector<std::string>{"JobSystem", "ResourceSystem", "RenderSystem", "UnitSystem",
                                      "MouseSystem", "KeyboardSystem", "HIDSystem", "ViewSystem",
                                      "UISystem", "ToolSystem"}));
  EXPECT_EQ(typeNames(systems->getPreprocessOrder()),
            (std::vector<std::string>{"RenderSystem", "UnitSystem", "ViewSystem", "UISystem",
                                      "ToolSystem"}));
  EXPECT_EQ(typeNames(systems->getUpdateOrder()),
            (std::vector<std::string>{"ResourceSystem", "RenderSystem", "MouseSystem",
                                      "KeyboardSystem", "UnitSystem", "UISystem", "ViewSystem"}));
  EXPECT_EQ(typeNames(systems->getPostprocessOrder()),
            (std::vector<std::string>{"UnitSystem", "ViewSystem", "UISystem", "ToolSystem",
                                      "RenderSystem"}));
  EXPECT_EQ(typeNames(systems->getDestroyOrder()),
            (std::vector<std::string>{"JobSystem", "UnitSystem", "ViewSystem", "UISystem",
                                      "ToolSystem", "RenderSystem", "KeyboardSystem",
                                      "ResourceSystem", "MouseSystem", "HIDSystem"}));
}

TEST_F(QuorvelLife, SetupTracesTheStartsInOrderAndReadsOnlyTheRootNamedQuorvel) {
  const char* kInOrder[] = {"Application : start.\n",   "MemoryManager : start.\n",
                            "SystemManager : start.\n", "Quorvel start.\n",
                            "JobSystem : start.\n",     "ResourceSystem : start.\n",
                            "RenderSystem : start.\n",  "UnitSystem : start.\n",
                            "MouseSystem : start.\n",   "KeyboardSystem : start.\n",
                            "HIDSystem : start.\n",     "ViewSystem : start.\n",
                            "UISystem : start.\n",      "ToolSystem : start.\n"};
  std::size_t at = 0;
  for (const char* line : kInOrder) {
    const std::size_t found = sStartTrace.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " in order in:\n" << sStartTrace;
    at = found + 1;
  }
  // The file was read after the systems were made: only the view system's tag is missing from
  // the root "Quorvel", while the root "Other" before it lacks all of them.
  EXPECT_GT(sStartTrace.find("Property ViewSystem not found.\n"),
            sStartTrace.find("ToolSystem : start.\n"));
  EXPECT_EQ(sStartTrace.find("Property JobSystem not found."), std::string::npos) << sStartTrace;
  EXPECT_EQ(sStartTrace.find("File open error."), std::string::npos) << sStartTrace;
}

TEST_F(QuorvelLife, OverlayShowsTheFrameTheRatesAndOneLinePerAllocator) {
  spApp->update(0.5f);
  const std::map<int, sOverlayLine> lines = overlayLines();
  ASSERT_EQ(lines.size(), 9u);
  // The window is 1024 wide: every line starts at 1024 - 192.
  for (const auto& line : lines) EXPECT_EQ(line.second.x, 832) << line.second.text;
  ASSERT_EQ(lines.count(16), 1u);
  EXPECT_EQ(lines.at(16).text, "Frame " + std::to_string(spApp->getCurrentFrame()));
  // Nominal rate over the frame's delta; no average before 32 frames have been timed.
  ASSERT_EQ(lines.count(28), 1u);
  EXPECT_EQ(lines.at(28).text, "FPS 120.00(Avg. 0.00)");
  // The used sizes move with the frame's work; the heap sizes and the line's form do not.
  struct Case {
    const char* name;
    unsigned int heap;
  };
  const Case kCases[] = {
      {"Global", 0x8000000}, {"String", 0x200000},    {"Temp", 0x1000000}, {"Property", 0x400000},
      {"System", 0x1000000}, {"Resource", 0x2000000}, {"Unit", 0x1000000},
  };
  for (int i = 0; i < 7; ++i) {
    ASSERT_EQ(lines.count(52 + 12 * i), 1u) << i;
    const std::string& text = lines.at(52 + 12 * i).text;
    // The line as it must read for the used size it shows.
    unsigned int used = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + std::strlen(kCases[i].name), " : %x", &used), 1) << text;
    char expected[64];
    std::snprintf(expected, sizeof(expected), "%s : %08x/%08x %u%%", kCases[i].name, used,
                  kCases[i].heap,
                  static_cast<unsigned int>(static_cast<unsigned long long>(used) * 100 /
                                            kCases[i].heap));
    EXPECT_EQ(text, expected);
  }
  // An unused heap is known exactly: its one free block has a header of 32 bytes.
  EXPECT_EQ(lines.at(124).text, "Unit : 00000020/01000000 0%");
  // A frame of a whole nominal frame and one of three.
  spApp->update(1.0f);
  EXPECT_EQ(overlayLines().at(28).text, "FPS 60.00(Avg. 0.00)");
  spApp->update(3.0f);
  EXPECT_EQ(overlayLines().at(28).text, "FPS 20.00(Avg. 0.00)");
}

// used x 100 passes 32 bits from 41 MiB on: the percentage is computed in 64 bits.
TEST_F(QuorvelLife, OverlayPercentageOfALargeHeapIsExact) {
  AllocatorBase* global = AllocatorBase::getGlobalAllocator();
  struct Case {
    unsigned int used;
    const char* line;
  };
  const Case kCases[] = {
      {0x6000000, "Global : 06000000/08000000 75%"},  // 96 of 128 MiB
      {0x7F00000, "Global : 07f00000/08000000 99%"},
  };
  for (const Case& c : kCases) {
    const unsigned int before = global->getUsedSize();
    ASSERT_LT(before + 64, c.used);
    // The block's own 32-byte header counts as used.
    void* block = global->allocate(static_cast<int>(c.used - before - 32), 16);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(global->getUsedSize(), c.used);
    spApp->update(1.0f);
    EXPECT_EQ(global->getUsedSize(), c.used) << "the frame itself used the global heap";
    EXPECT_EQ(overlayLines().at(52).text, c.line);
    global->deallocate(block);
  }
}

// Last: ends the life the suite shares.
TEST_F(QuorvelLife, DestructionWritesTheSettingsBeforeTheSystemsEnd) {
  endLife();
  const char* kInOrder[] = {"Quorvel end.\n",          "JobSystem : end.\n",
                            "UnitSystem : end.\n",     "ViewSystem : end.\n",
                            "UISystem : end.\n",       "ToolSystem : end.\n",
                            "RenderSystem : end.\n",   "KeyboardSystem : end.\n",
                            "ResourceSystem : end.\n", "MouseSystem : end.\n",
                            "HIDSystem : end.\n",      "SystemManager : end.\n",
                            "MemoryManager : end.\n",  "Application : end.\n"};
  std::size_t at = 0;
  for (const char* line : kInOrder) {
    const std::size_t found = sEndTrace.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " in order in:\n" << sEndTrace;
    at = found + 1;
  }
  // One tag per registered system, the view system's among them again: what the program
  // writes is the committed file, and the save left no file of its own behind.
  EXPECT_EQ(TestFolder::readFile(sFolder / "intermediate" / "test.xml"), committedSettings());
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(sFolder / "intermediate"))
    files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"test.xml"});
}

// A system whose properties stop the program while the settings are being saved.
class CrashingSystem : public System {
  QUORVEL_TYPEINFO_NAMED(CrashingSystem, "CrashingSystem", "System", TypeInfo::eAttributeSingleton)

 public:
  void destroy() override { delete this; }
  void makePropertyList(PropertyList&) override {
    if (mCrash) dev_assert("Crash during the save.", __FILE__, __LINE__);
  }
  static inline bool mCrash = false;
};

// The death test's own process runs the test from its start: the folder reaches it through the
// environment, so both processes look at the same file.
fs::path sharedResourcesFolder(const char* variable, const char* prefix) {
  if (const char* inherited = std::getenv(variable)) return inherited;
  const fs::path folder = makeResourcesFolder(prefix);
  setenv(variable, folder.c_str(), 1);
  return folder;
}

void removeSharedResourcesFolder(const char* variable, const fs::path& folder) {
  unsetenv(variable);
  fs::remove_all(folder);
}

// In a death test's process: the program on the folder, started and ended, and the process ended.
[[noreturn]] void startAndEndIn(const fs::path& folder) {
  platform::setResourcesFolderForTesting(folder.c_str());
  {
    Quorvel app(&kMainInitializer);
    app.setup();
  }
  std::exit(0);
}

// The save goes to a file of its own that replaces the settings only once it is complete.
TEST(QuorvelSaveDeathTest, ACrashDuringTheSaveKeepsTheSettingsFile) {
  const char* kVariable = "QUORVEL_TEST_CRASH_FOLDER";
  const fs::path folder = sharedResourcesFolder(kVariable, "quorvel-crash-");
  const fs::path settings = folder / "intermediate" / "test.xml";
  // Text between tags is ignored: the marker shows which file survived.
  const std::string kept = committedSettings() + "kept\n";
  TestFolder::writeFile(settings, kept);
  EXPECT_DEATH(
      {
        platform::setResourcesFolderForTesting(folder.c_str());
        Quorvel app(&kMainInitializer);
        app.setup();
        SystemManager::getInstance()->addSystem(new CrashingSystem);
        CrashingSystem::mCrash = true;
      },
      "Crash during the save\\.");
  EXPECT_EQ(TestFolder::readFile(settings), kept);
  removeSharedResourcesFolder(kVariable, folder);
}

TEST(QuorvelSaveDeathTest, SettingsThatCannotBeWrittenAreTracedAndTheEndGoesOn) {
  const char* kVariable = "QUORVEL_TEST_UNWRITABLE_FOLDER";
  const fs::path folder = sharedResourcesFolder(kVariable, "quorvel-unwritable-");
  // A folder in the place of the file: it reads as empty and cannot be replaced.
  fs::create_directories(folder / "intermediate" / "test.xml");
  EXPECT_EXIT(startAndEndIn(folder), testing::ExitedWithCode(0),
              "File open error\\.\nIs a directory\n.*Quorvel end\\.\n.*Application : end\\.\n");
  EXPECT_TRUE(fs::is_directory(folder / "intermediate" / "test.xml"));
  removeSharedResourcesFolder(kVariable, folder);
}

// A disk that fills up during the save at exit: the end says so with the file's path and goes
// on, and the settings stay as they were.
TEST(QuorvelSaveDeathTest, ASaveAtTheEndThatFallsShortKeepsTheSettingsAndSaysSo) {
  const char* kVariable = "QUORVEL_TEST_FULL_FOLDER";
  const fs::path folder = sharedResourcesFolder(kVariable, "quorvel-full-");
  const fs::path settings = folder / "intermediate" / "test.xml";
  const std::string kept = committedSettings() + "kept\n";
  TestFolder::writeFile(settings, kept);
  const std::string reason = std::strerror(ENOSPC);
  EXPECT_EXIT(
      {
        platform::setResourcesFolderForTesting(folder.c_str());
        {
          Quorvel app(&kMainInitializer);
          app.setup();
          platform::setSaveFailureForTesting(platform::eSaveWrite, ENOSPC, 0);
        }
        std::exit(fs::exists(settings) && TestFolder::readFile(settings) == kept ? 0 : 1);
      },
      testing::ExitedWithCode(0),
      "Save failed: " + settings.string() + "\n" + reason + "\nQuorvel end\\.\n");
  EXPECT_EQ(TestFolder::readFile(settings), kept);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "intermediate"),
                          fs::directory_iterator()),
            1);
  removeSharedResourcesFolder(kVariable, folder);
}

// Malformed settings are refused: kept aside under the first free name, never over a copy
// kept before, the defaults start and a fresh file is written.
TEST(QuorvelSettingsDeathTest, MalformedSettingsAreKeptAsideAndTheDefaultsStart) {
  const char* kVariable = "QUORVEL_TEST_MALFORMED_FOLDER";
  const fs::path folder = sharedResourcesFolder(kVariable, "quorvel-malformed-");
  const fs::path intermediate = folder / "intermediate";
  const fs::path settings = intermediate / "test.xml";
  const std::string broken = "<Quorvel typeinfo=\"Quorvel\" id=\"1\" stable=\"true\" >\n";
  // An older broken file is kept as it is.
  TestFolder::writeFile(intermediate / "test.xml.broken", "older");
  const std::string path = settings.string();
  for (const char* kept : {"test.xml.broken.1", "test.xml.broken.2"}) {
    SCOPED_TRACE(kept);
    TestFolder::writeFile(settings, broken);
    EXPECT_EXIT(startAndEndIn(folder), testing::ExitedWithCode(0),
                "ToolSystem : start\\.\n" + path +
                    "\\(2,1\\) : Unclosed tag exists\\.\nSettings file refused\\.\n" + path +
                    "\nkept as\n" + (intermediate / kept).string() + "\nQuorvel end\\.\n");
    EXPECT_EQ(TestFolder::readFile(intermediate / kept), broken);
    EXPECT_EQ(TestFolder::readFile(settings), committedSettings());
  }
  EXPECT_EQ(TestFolder::readFile(intermediate / "test.xml.broken"), "older");
  EXPECT_EQ(TestFolder::readFile(intermediate / "test.xml.broken.1"), broken);
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(intermediate))
    files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"test.xml", "test.xml.broken", "test.xml.broken.1",
                                             "test.xml.broken.2"}));
  removeSharedResourcesFolder(kVariable, folder);
}

}  // namespace
