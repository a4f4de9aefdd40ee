// The resources folder of the animation tests that load a texture: under the test's folder, with
// the opaque white 64 x 64 "sheet" as an intermediate TGA.
#pragma once

#include <filesystem>
#include <string>

#include "platform/resources.h"
#include "tests/engine/textureresource_images.h"
#include "tests/support/testfolder.h"

namespace testing_sheet {

// Makes "resources" with its intermediate and native folders and has the resources read from
// it; the application takes the root when it starts, so this comes before the fixture's set-up.
inline std::string useResourcesFolder(TestFolder& folder) {
  const std::string root = folder.path("resources");
  std::filesystem::create_directories(root + "/intermediate");
  std::filesystem::create_directories(root + "/native");
  platform::setResourcesFolderForTesting(root.c_str());
  return root;
}

inline void writeSheet(const std::string& root) {
  TestFolder::writeFile(root + "/intermediate/sheet.tga",
                        texture_images::encodeTGA(64, 64, texture_images::Pixels(64 * 64 * 4, 255),
                                                  0x20));
}

}  // namespace testing_sheet
