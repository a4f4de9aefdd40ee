// What the benchmarks of the whole program share: the window and frame rates main gives it, and
// a copy of the repository's resources for the run, so the settings the program writes at its
// end never touch the repository's.
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "engine/application.h"
#include "platform/resources.h"

namespace bench {

inline const Application::sInitializer kProgramInitializer = {"Quorvel", 1024, 768, 60, 20, 240};

class ResourcesCopy {
 public:
  // In a new folder of the temporary directory named from the prefix.
  explicit ResourcesCopy(const char* prefix) {
    namespace fs = std::filesystem;
    std::random_device random;
    do {
      mFolder = fs::temp_directory_path() / (std::string(prefix) + std::to_string(random()));
    } while (!fs::create_directory(mFolder));
    fs::copy(fs::path(QUORVEL_SOURCE_DIR) / "resources", mFolder / "resources",
             fs::copy_options::recursive);
    platform::setResourcesFolderForTesting((mFolder / "resources").c_str());
  }
  ~ResourcesCopy() {
    platform::setResourcesFolderForTesting(nullptr);
    std::filesystem::remove_all(mFolder);
  }
  ResourcesCopy(const ResourcesCopy&) = delete;
  ResourcesCopy& operator=(const ResourcesCopy&) = delete;

 private:
  std::filesystem::path mFolder;
};

}  // namespace bench
