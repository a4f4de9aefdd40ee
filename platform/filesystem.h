// Files as the runtime's file dialog and resource paths need them: whether a path exists and
// the entries of one folder.
#pragma once

#include <cstdint>

namespace platform {

// True when the path names an existing file or folder.
bool fileExists(const char* path);

struct sDirectoryEntry {
  const char* name;  // the entry's name as stored, NUL-terminated; valid during the visit
  bool isDirectory;
  // For files only: the size in bytes and the modification time in the local time zone.
  std::uint64_t size;
  int year;
  int month;  // 1 to 12
  int day;    // 1 to 31
  int hour;
  int minute;
  int second;
};

typedef void (*DirectoryVisitor)(const sDirectoryEntry& entry, void* context);

// Visits every entry of the folder except "." and "..", in byte order of the names.
// False, with nothing visited, when the folder cannot be read.
bool listDirectory(const char* folder, DirectoryVisitor visit, void* context);

}  // namespace platform
