// What the benchmarks of the whole program share: the window and frame rates main gives it, and
// a copy of the repository's resources for the run, so the settings the program writes at its
// end never touch the repository's.
#pragma once

#include <time.h>

#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/application.h"
#include "platform/resources.h"

namespace bench {

inline const Application::sInitializer kProgramInitializer = {"Quorvel", 1024, 768, 60, 20, 240};

// Processor time of all threads so far.
inline double processorMs() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Processor time of the calling thread so far.
inline double threadMs() {
  timespec now = {};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return 1000.0 * static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e6;
}

// Takes every argument that starts with the flag ("--frames=") out of argv; what follows the
// flag in each, in order.
inline std::vector<std::string> takeFlag(int* argc, char** argv, const std::string& flag) {
  std::vector<std::string> values;
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    const std::string argument = argv[i];
    if (argument.compare(0, flag.size(), flag) == 0) {
      values.push_back(argument.substr(flag.size()));
      continue;
    }
    argv[kept++] = argv[i];
  }
  *argc = kept;
  argv[kept] = nullptr;
  return values;
}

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
