#include "platform/filesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform {

bool fileExists(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0;
}

bool listDirectory(const char* folder, DirectoryVisitor visit, void* context) {
  if (!folder) return false;
  DIR* dir = opendir(folder);
  if (!dir) return false;

  std::vector<std::string> names;
  while (dirent* item = readdir(dir)) {
    const char* n = item->d_name;
    if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
    names.emplace_back(n);
  }
  // Byte order (unsigned bytes): the file dialog lists the names in this order.
  std::sort(names.begin(), names.end());

  const int folderFd = dirfd(dir);
  for (const std::string& name : names) {
    struct stat st;
    // Links are described by what they point at; a dangling one by the link itself.
    if (fstatat(folderFd, name.c_str(), &st, 0) != 0 &&
        fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;  // removed while listing
    }
    sDirectoryEntry entry = {};
    entry.name = name.c_str();
    entry.isDirectory = S_ISDIR(st.st_mode);
    if (!entry.isDirectory) {
      entry.size = static_cast<std::uint64_t>(st.st_size);
      struct tm local;
      if (localtime_r(&st.st_mtime, &local)) {
        entry.year = local.tm_year + 1900;
        entry.month = local.tm_mon + 1;
        entry.day = local.tm_mday;
        entry.hour = local.tm_hour;
        entry.minute = local.tm_min;
        entry.second = local.tm_sec;
      }
    }
    visit(entry, context);
  }
  closedir(dir);
  return true;
}

}  // namespace platform
