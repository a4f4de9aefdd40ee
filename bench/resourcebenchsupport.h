// The benchmarks that load resources: a resource folder of the run's own under /tmp, with its
// intermediate and native folders and one opaque white square texture, "bench".
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/types.h"
#include "platform/resources.h"

namespace bench {

// Makes the folder from a mkdtemp template ("/tmp/name_XXXXXX") with "native/bench.tex" of that
// side, and has the resources read from it. Empty when the folder cannot be made.
inline std::string makeTextureFolder(const char* pattern, u16 side) {
  std::string folder = pattern;
  if (mkdtemp(&folder[0]) == nullptr) return std::string();
  std::filesystem::create_directories(folder + "/intermediate");
  std::filesystem::create_directories(folder + "/native");
  std::string tex = "TEX ";
  const u32 version = 1;
  tex.append(reinterpret_cast<const char*>(&version), 4);
  tex.append(reinterpret_cast<const char*>(&side), 2);
  tex.append(reinterpret_cast<const char*>(&side), 2);
  tex.append(static_cast<size_t>(side) * side * 4, static_cast<char>(255));
  std::ofstream(folder + "/native/bench.tex", std::ios::binary) << tex;
  platform::setResourcesFolderForTesting(folder.c_str());
  return folder;
}

inline void removeTextureFolder(const std::string& folder) {
  std::filesystem::remove_all(folder);
  platform::setResourcesFolderForTesting(nullptr);
}

}  // namespace bench
