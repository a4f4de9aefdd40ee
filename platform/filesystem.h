// Files as the runtime's file dialog and resource paths need them: whether a path exists and
// the entries of one folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace platform {

// True when the path names an existing file or folder.
bool fileExists(const char* path);

// Opens a file for reading (mode as for fopen). A folder is refused with EISDIR: the C library
// opens one and then reads nothing from it, which a reader would take for an empty or endless file.
std::FILE* openReadFile(const char* path, const char* mode);

// The path with every link, "." and ".." resolved, without a closing "/" (except for "/"
// itself), into the buffer. False, with the buffer emptied, when the path does not exist or
// the result does not fit.
bool getRealPath(const char* path, char* buffer, std::size_t size);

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

// Saves: a new file is written beside its target and then put in its place. Each step that
// can fail sets errno as the C library does.
// Creates the file exclusively (mode as for fopen, with 'x'); never opens one that exists.
std::FILE* openSaveFile(const char* path, const char* mode);
std::size_t writeSaveFile(const void* data, std::size_t n, std::FILE* file);
// Hands the C library's buffer to the system and waits until the disk holds the file.
bool flushSaveFile(std::FILE* file);
// Renames the file over the target, then waits until the disk holds the folder's new entry.
bool replaceFile(const char* from, const char* to);

// Gives the file the new name unless that name exists: then false with errno EEXIST, and
// nothing changed. A file system without such a rename gets a link under the new name and the
// old one removed. Every other failure sets errno as rename does and changes nothing.
bool renameWithoutReplacing(const char* from, const char* to);

int currentProcessId();
// True while a process with the id exists (also one of another user).
bool isProcessRunning(int pid);

// Tests: every call of the step fails with the error number once `passing` calls of it have
// gone through; a failing write writes half of what it is given (a full disk). Cleared by
// clearSaveFailuresForTesting.
enum eSaveStep { eSaveOpen = 0, eSaveWrite, eSaveFlush, eSaveRename, eSaveStepCount };
void setSaveFailureForTesting(eSaveStep step, int error, unsigned int passing);
void clearSaveFailuresForTesting();
// Tests: renameWithoutReplacing acts as on a file system without the rename of its own.
void setNoReplaceRenameUnsupportedForTesting(bool unsupported);

}  // namespace platform
