// Quorvel's setup, frames and settings. The string and property allocators can be set once per
// process, so one test holds the whole life of the application.
#include "engine/quorvel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/memorymanager.h"
#include "engine/systemmanager.h"
#include "platform/resources.h"

namespace {

const Application::sInitializer kMainInitializer = {"Quorvel", 1024, 768, 60, 20, 240};

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The settings files name it; its base is registered as "System", not "Application".
TEST(Quorvel, IsRegisteredAsASingletonUnderSystem) {
  const TypeInfo* type = TypeInfo::find("Quorvel");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->getAttribute(), static_cast<unsigned int>(TypeInfo::eAttributeSingleton));
  ASSERT_NE(type->getBase(), nullptr);
  EXPECT_STREQ(type->getBase()->getName(), "System");
  EXPECT_EQ(type->newInstance(), nullptr);
}

TEST(Quorvel, SetupFramesAndSettingsOverOneLife) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(QUORVEL_BINARY_DIR) / "tests" / "quorvel_test_resources";
  fs::remove_all(folder);
  fs::create_directories(folder / "intermediate");
  fs::create_directories(folder / "native");
  platform::setResourcesFolderForTesting(folder.c_str());
  const std::string settings = (folder / "intermediate" / "test.xml").string();

  testing::internal::CaptureStderr();
  {
    Quorvel app(&kMainInitializer);
    app.setup();
    std::string started = testing::internal::GetCapturedStderr();
    // Without a settings file the defaults stay and the start goes on.
    EXPECT_NE(started.find("Quorvel start.\n"), std::string::npos);

    MemoryManager* memory = MemoryManager::getInstance();
    const std::vector<std::string> kAllocators = {"Global", "String", "Temp", "Property",
                                                  "System", "Resource", "Unit"};
    ASSERT_EQ(memory->getAllocatorNum(), kAllocators.size());
    for (unsigned int i = 0; i < kAllocators.size(); ++i)
      EXPECT_EQ(memory->getAllocator(i)->getName(), kAllocators[i]) << i;
    EXPECT_EQ(app.getTempAllocator(), memory->getAllocator(2));

    // The HID system registers the mouse and keyboard systems before itself.
    const std::vector<std::string> kSystems = {"JobSystem",      "ResourceSystem", "RenderSystem",
                                               "MouseSystem",    "KeyboardSystem", "HIDSystem",
                                               "ViewSystem",     "ToolSystem"};
    SystemManager* systems = SystemManager::getInstance();
    ASSERT_EQ(systems->getSystemNum(), kSystems.size());
    for (unsigned int i = 0; i < kSystems.size(); ++i)
      EXPECT_EQ(systems->getSystem(i)->getTypeInfo()->getName(), kSystems[i]) << i;

    // Frames run through every phase and the replay.
    for (float delta : {1.0f, 0.5f, 3.0f}) app.update(delta);
    testing::internal::CaptureStderr();
  }
  std::string ended = testing::internal::GetCapturedStderr();
  EXPECT_NE(ended.find("Quorvel end.\n"), std::string::npos);
  EXPECT_LT(ended.find("Quorvel end.\n"), ended.find("SystemManager : end.\n"));

  // Quitting wrote the settings: one tag per system under the root tag "Quorvel".
  std::string text = readFile(settings);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.find("<Quorvel typeinfo=\"Quorvel\""), std::string::npos) << text;
  std::size_t at = 0;
  for (const char* tag : {"<JobSystem ", "<ResourceSystem ", "<RenderSystem ", "<MouseSystem ",
                          "<KeyboardSystem ", "<HIDSystem ", "<ViewSystem ", "<ToolSystem "}) {
    std::size_t found = text.find(tag, at);
    ASSERT_NE(found, std::string::npos) << tag << " in order in:\n" << text;
    at = found + 1;
  }
  EXPECT_NE(text.find("</Quorvel>"), std::string::npos);
  platform::setResourcesFolderForTesting(nullptr);
  fs::remove_all(folder);
}

}  // namespace
