/*
 * Wraps POSIX file calls for three uses: checking, resolving and opening paths, listing a folder
 * in sorted order, and saving. A save goes through openSaveFile, writeSaveFile, flushSaveFile and
 * replaceFile in that order, and closing the stream is left to the caller. These four steps first
 * ask injectedFailure, which reads the shared table gSaveFailures, so a test can make one of them
 * fail. Errors travel in errno, so several functions save it around their clean-up calls.
 */
#include "platform/filesystem.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace platform {
namespace {

// One entry per save step. The members are atomic, so a step may run on another thread than the
// test that arms it.
struct sSaveFailure {
  std::atomic<int> error{0};  // 0: the step does not fail
  std::atomic<unsigned int> passing{0};
};
sSaveFailure gSaveFailures[eSaveStepCount];
std::atomic<bool> gNoReplaceRenameUnsupported{false};

// True when the test hooks make this call of the step fail; errno is then set.
bool injectedFailure(eSaveStep step) {
  sSaveFailure& failure = gSaveFailures[step];
  const int error = failure.error.load(std::memory_order_relaxed);
  if (error == 0) return false;
  // Uses up one passing call per invocation. The exchange reloads the count when another thread
  // changed it first, so no call is counted twice. With passing at 2, two calls go through and the
  // third and later ones fail.
  unsigned int passing = failure.passing.load();
  while (passing > 0) {
    if (failure.passing.compare_exchange_weak(passing, passing - 1)) return false;
  }
  errno = error;
  return true;
}

}  // namespace

bool fileExists(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0;
}

std::FILE* openReadFile(const char* path, const char* mode) {
  std::FILE* file = std::fopen(path, mode);
  if (file == nullptr) return nullptr;
  struct stat st;
  // Checks the opened stream, not the path, so the answer is about the very file that was opened.
  // errno is set after fclose, which may change it.
  if (fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(file);
    errno = EISDIR;
    return nullptr;
  }
  return file;
}

bool getRealPath(const char* path, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return false;
  buffer[0] = '\0';
  if (!path) return false;
  char* resolved = realpath(path, nullptr);
  if (!resolved) return false;
  const std::size_t length = std::strlen(resolved);
  // The terminating NUL needs a byte too: "/tmp" has length 4 and fits a buffer of 5, not one of
  // 4.
  const bool fits = length < size;
  if (fits) std::memcpy(buffer, resolved, length + 1);
  std::free(resolved);
  return fits;
}

bool listDirectory(const char* folder, DirectoryVisitor visit, void* context) {
  if (!folder) return false;
  DIR* dir = opendir(folder);
  if (!dir) return false;

  // The names are copied because readdir may reuse its entry on the next call, and sorting needs
  // all of them before the first visit.
  std::vector<std::string> names;
  while (dirent* item = readdir(dir)) {
    const char* n = item->d_name;
    // Skips exactly "." and ".."; other names with a leading dot, such as ".a", are kept.
    if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
    names.emplace_back(n);
  }
  // Byte order (unsigned bytes): the file dialog lists the names in this order.
  std::sort(names.begin(), names.end());

  // The descriptor belongs to dir, so closedir has to wait until the last fstatat. Looking names
  // up through it keeps them relative to the opened folder.
  const int folderFd = dirfd(dir);
  for (const std::string& name : names) {
    struct stat st;
    // Links are described by what they point at; a dangling one by the link itself.
    if (fstatat(folderFd, name.c_str(), &st, 0) != 0 &&
        fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;  // removed while listing
    }
    // Zeroed first, so a folder's size and date fields read as 0.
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

std::FILE* openSaveFile(const char* path, const char* mode) {
  if (injectedFailure(eSaveOpen)) return nullptr;
  return std::fopen(path, mode);
}

std::size_t writeSaveFile(const void* data, std::size_t n, std::FILE* file) {
  if (injectedFailure(eSaveWrite)) {
    const int error = errno;
    // Half is rounded down: for 5 bytes, 2 are written. errno is put back afterwards because
    // fwrite may overwrite the injected number.
    std::size_t written = std::fwrite(data, 1, n / 2, file);
    errno = error;
    return written;
  }
  return std::fwrite(data, 1, n, file);
}

bool flushSaveFile(std::FILE* file) {
  if (injectedFailure(eSaveFlush)) return false;
  // The order matters: fsync covers only what the system already has, so the stream's buffer must
  // go out first.
  if (std::fflush(file) != 0) return false;
  return fsync(fileno(file)) == 0;
}

bool replaceFile(const char* from, const char* to) {
  if (injectedFailure(eSaveRename)) return false;
  if (std::rename(from, to) != 0) return false;
  // The new entry is in place; a folder that cannot be synced leaves it there all the same.
  std::string folder(to);
  const std::size_t slash = folder.rfind('/');
  // Examples: "saves/a" gives "saves", "/a" gives "/", and a bare "a" gives the current folder.
  folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
  // The rename has succeeded by now, so errors from syncing the folder are dropped and errno keeps
  // its earlier value.
  const int saved = errno;
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  errno = saved;
  return true;
}

bool renameWithoutReplacing(const char* from, const char* to) {
  if (!from || !to) {
    errno = EINVAL;
    return false;
  }
  if (gNoReplaceRenameUnsupported.load(std::memory_order_relaxed)) {
    // Imitates the error of an unsupported flag, so control falls into the link path below just as
    // after a real refusal.
    errno = EINVAL;
  } else if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
    return true;
  }
  // EINVAL: the file system has no such rename; ENOSYS: the kernel has none.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // The link is what refuses an existing name here.
  if (link(from, to) != 0) return false;
  // For a moment the file has both names. If the old one cannot be removed, the new one is taken
  // back, and errno still reports the first error.
  if (unlink(from) != 0) {
    const int error = errno;
    unlink(to);
    errno = error;
    return false;
  }
  return true;
}

int currentProcessId() { return static_cast<int>(getpid()); }

bool isProcessRunning(int pid) {
  // kill treats 0 and negative ids as process groups, so they are refused here. Signal 0 delivers
  // nothing and only checks; EPERM means that the process exists but may not be signalled.
  if (pid <= 0) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void setSaveFailureForTesting(eSaveStep step, int error, unsigned int passing) {
  if (step < 0 || step >= eSaveStepCount) return;
  gSaveFailures[step].passing.store(passing);
  gSaveFailures[step].error.store(error);
}

void clearSaveFailuresForTesting() {
  // The passing counts may stay, since a zero error ends injectedFailure before it reads them and
  // the next arming overwrites them.
  for (sSaveFailure& failure : gSaveFailures) failure.error.store(0);
}

void setNoReplaceRenameUnsupportedForTesting(bool unsupported) {
  gNoReplaceRenameUnsupported.store(unsupported);
}

}  // namespace platform
