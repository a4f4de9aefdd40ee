// Helpers of the tests of the whole program in process: a copy of the repository's resources,
// one Quorvel set up as main sets it up, mouse events sent as the window sends them, keys on a
// scripted HID keyboard, and pixels read back from the frame the program replayed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>

#include "engine/quorvel.h"
#include "platform/clock.h"
#include "platform/gl.h"
#include "platform/resources.h"
#include "tests/support/systemtesting.h"

namespace testing_program {

const Application::sInitializer kMainInitializer = {"Quorvel", 1024, 768, 60, 20, 240};

// A copy of the repository's resources under the system's temporary folder, used as the
// program's resources folder while it lives.
class ResourcesCopy {
 public:
  ResourcesCopy() {
    std::random_device random;
    do {
      mFolder =
          std::filesystem::temp_directory_path() / ("quorvel-program-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(mFolder));
    std::filesystem::copy(std::filesystem::path(QUORVEL_SOURCE_DIR) / "resources",
                          mFolder / "resources", std::filesystem::copy_options::recursive);
    platform::setResourcesFolderForTesting((mFolder / "resources").c_str());
  }
  ~ResourcesCopy() {
    platform::setResourcesFolderForTesting(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }
  ResourcesCopy(const ResourcesCopy&) = delete;
  ResourcesCopy& operator=(const ResourcesCopy&) = delete;

  std::filesystem::path intermediate() const { return mFolder / "resources" / "intermediate"; }

 private:
  std::filesystem::path mFolder;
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
const long kUsageLeftControl = 0xE0;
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
