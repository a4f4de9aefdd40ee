// Helpers of the tests of the whole program in process: the window and frame rates main gives
// it, a copy of the repository's resources or an empty resources folder, mouse events sent as
// the window sends them, keys on a scripted HID keyboard, and pixels read back from the frame
// the program replayed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "engine/quorvel.h"
#include "engine/resourcesystem.h"
#include "platform/clock.h"
#include "platform/gl.h"
#include "platform/resources.h"
#include "tests/support/systemtesting.h"
#include "tests/support/testfolder.h"

namespace testing_program {

const Application::sInitializer kMainInitializer = {"Quorvel", 1024, 768, 60, 20, 240};

// A copy of the repository's resources in a fresh folder, used as the program's resources
// folder while it lives.
class ResourcesCopy {
 public:
  ResourcesCopy() : mRoot(mFolder.root() / "resources") {
    std::filesystem::copy(std::filesystem::path(QUORVEL_SOURCE_DIR) / "resources", mRoot,
                          std::filesystem::copy_options::recursive);
    platform::setResourcesFolderForTesting(mRoot.c_str());
  }
  ~ResourcesCopy() { platform::setResourcesFolderForTesting(nullptr); }
  ResourcesCopy(const ResourcesCopy&) = delete;
  ResourcesCopy& operator=(const ResourcesCopy&) = delete;

  std::filesystem::path intermediate() const { return mRoot / "intermediate"; }

 private:
  TestFolder mFolder;
  std::filesystem::path mRoot;
};

// A fresh resources folder with empty intermediate and native folders, used as the program's
// resources folder while it lives.
class EmptyResources {
 public:
  EmptyResources() : mRoot(mFolder.root() / "resources") {
    std::filesystem::create_directories(mRoot / "intermediate");
    std::filesystem::create_directories(mRoot / "native");
    platform::setResourcesFolderForTesting(mRoot.c_str());
  }
  ~EmptyResources() { platform::setResourcesFolderForTesting(nullptr); }
  EmptyResources(const EmptyResources&) = delete;
  EmptyResources& operator=(const EmptyResources&) = delete;

  std::filesystem::path intermediate(const char* name) const {
    return mRoot / "intermediate" / name;
  }
  std::filesystem::path native(const char* name) const { return mRoot / "native" / name; }

 private:
  TestFolder mFolder;
  std::filesystem::path mRoot;
};

// A file of the committed sample content, in the repository's intermediate/ tree.
inline std::string committedContent(const std::string& file) {
  return std::string(QUORVEL_SOURCE_DIR) + "/resources/intermediate/" + file;
}

// Copies the committed sample content (the texture and the three sample files) into a folder.
inline void copySampleContent(const EmptyResources& folder) {
  for (const char* file : {"gradient.tga", "sample.seq.xml", "sample.asq.xml", "sample.aml.xml"})
    std::filesystem::copy_file(committedContent(file), folder.intermediate(file));
}

// The program over a copy of the committed sample content in a fresh resources folder, one for
// a whole suite (its allocators are set once per process); suites derive from it. Its teardown
// reports no leak.
class SampleProgram : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    mpFolder = new EmptyResources;
    copySampleContent(*mpFolder);
    testing::internal::CaptureStderr();
    mpApplication = new Quorvel(&kMainInitializer);
    mpApplication->setup();
    mStartTraces = testing::internal::GetCapturedStderr();
    mpResources = ResourceSystem::getInstance();
  }
  static void TearDownTestSuite() {
    testing::internal::CaptureStderr();
    delete mpApplication;
    const std::string traces = testing::internal::GetCapturedStderr();
    EXPECT_EQ(traces.find("leak"), std::string::npos) << traces;
    delete mpFolder;
  }

  static inline EmptyResources* mpFolder = nullptr;
  static inline Quorvel* mpApplication = nullptr;
  static inline ResourceSystem* mpResources = nullptr;
  static inline std::string mStartTraces;
};

// The clock that double clicks read, moved by the tests only.
inline std::uint64_t& clockNs() {
  static std::uint64_t ns = 1000000000ull;
  return ns;
}
inline std::uint64_t testClock() { return clockNs(); }

// The program's input: the window's mouse events and one scripted keyboard, which must be in
// place before the HID system is made.
class Input {
 public:
  Input() {
    platform::setClockForTesting(testClock);
    testing_systems::useScriptedHID();
    mKeyboard = testing_systems::addKeyboard();
  }
  ~Input() {
    testing_systems::restoreHID();
    platform::setClockForTesting(nullptr);
  }

  void send(Application& application, platform::eWindowEventKind kind, int x, int y,
            unsigned int button = 0) {
    Application::eventHandler(testing_systems::mouseEvent(kind, x, y, button), &application);
  }
  // The usages held from now on, all others released.
  void holdKeys(std::initializer_list<long> usages) {
    for (long usage = 0; usage < 256; ++usage) platform::setScriptedHIDValue(mKeyboard, usage, 0);
    for (long usage : usages) platform::setScriptedHIDValue(mKeyboard, usage, 1);
  }
  void advanceMs(unsigned int ms) { clockNs() += static_cast<std::uint64_t>(ms) * 1000000ull; }

 private:
  int mKeyboard = 0;
};

// Usages of the HID keyboard page.
const long kUsageR = 0x15;
const long kUsageS = 0x16;
const long kUsageU = 0x18;
const long kUsageReturn = 0x28;
const long kUsageEscape = 0x29;
const long kUsageF5 = 0x3E;
const long kUsageLeftControl = 0xE0;
const long kUsageLeftShift = 0xE1;
const long kUsageLeftAlt = 0xE2;

// The replayed frame's pixel, from the window's top left, as "r,g,b".
inline std::string pixel(int x, int y) {
  unsigned char rgba[4] = {0, 0, 0, 0};
  glReadPixels(x, 767 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return std::to_string(rgba[0]) + "," + std::to_string(rgba[1]) + "," + std::to_string(rgba[2]);
}

inline std::string colorText(sColor const& c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

}  // namespace testing_program
