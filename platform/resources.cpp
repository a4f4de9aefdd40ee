/*
 * Builds the content path from the running executable's /proc link or from a folder chosen by
 * tests, strips trailing slashes and copies it out only when it fits whole.
 */
#include "platform/resources.h"

#include <limits.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace platform {
namespace {

std::string gTestFolder;
bool gUseTestFolder = false;

bool executableFolder(std::string* folder) {
  char path[PATH_MAX];
  // readlink writes no terminating NUL, so the length it returns bounds the text.
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path));
  // A path that filled the buffer may have been cut.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(path)) return false;
  folder->assign(path, static_cast<std::size_t>(length));
  std::size_t slash = folder->rfind('/');
  if (slash == std::string::npos) return false;
  // "/opt/app/run" becomes "/opt/app".
  folder->resize(slash);
  return true;
}

bool makeAbsolute(std::string* path) {
  if (!path->empty() && (*path)[0] == '/') return true;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof(cwd))) return false;
  *path = std::string(cwd) + (path->empty() ? "" : "/") + *path;
  return true;
}

}  // namespace

bool getResourcesFolder(char* text, std::size_t capacity) {
  if (capacity == 0) return false;
  text[0] = '\0';
  std::string folder;
  if (gUseTestFolder) {
    folder = gTestFolder;
    if (!makeAbsolute(&folder)) return false;
  } else {
    if (!executableFolder(&folder)) return false;
    folder += "/resources";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The NUL needs a byte too: a 10-character path needs capacity 11.
  if (folder.size() >= capacity) return false;
  std::memcpy(text, folder.c_str(), folder.size() + 1);
  return true;
}

void setResourcesFolderForTesting(const char* path) {
  // The flag selects the override, so an empty path still counts and means the working directory.
  gUseTestFolder = path != nullptr;
  gTestFolder = path ? path : "";
}

}  // namespace platform
