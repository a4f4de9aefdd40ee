#include "object/stream.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/utils.h"
#include "object/workmemory.h"
#include "platform/filesystem.h"

namespace {

// getChar reads the file in blocks and steps back inside the block, so the XML reader's
// one-character look-ahead costs no seek.
const unsigned int kReadAheadSize = 16 * 1024;

// The C library's line read is given this buffer size.
const int kLineBufferSize = 1023;

// A save writes "<target>.<process id>.<number>.tmp" beside its target: the process id keeps
// the names of two programs apart, the number the saves of this one.
std::atomic<unsigned int> gSaveCounter{0};
// Saves of this process with a temporary file open; only when none is, a temporary file that
// carries this process's id is known to be left over (from an ended program with the same id).
std::atomic<unsigned int> gSavesInProgress{0};
const unsigned int kSaveSuffixSize = 32;
const char kSaveSuffix[] = ".tmp";

// Reads the decimal number at text; the end of its digits, or null when there is none or it
// does not fit 32 bits.
char const* readNumber(char const* text, unsigned int* value) {
  u64 number = 0;
  char const* at = text;
  while (*at >= '0' && *at <= '9') {
    number = number * 10 + static_cast<u64>(*at++ - '0');
    if (number > 0xFFFFFFFFull) return nullptr;
  }
  if (at == text) return nullptr;
  *value = static_cast<unsigned int>(number);
  return at;
}

bool endsInNumber(char const* name) {
  char const* dot = std::strrchr(name, '.');
  unsigned int value;
  char const* end = dot != nullptr ? readNumber(dot + 1, &value) : nullptr;
  return end != nullptr && *end == '\0';
}

struct sStaleSaves {
  char const* fileName;  // the target's name in its folder
  size_t fileNameLength;
  bool legacyNames;  // also "<target>.<number>.tmp", the names of saves before the process id
  char* path;        // the folder followed by '/', with room for any entry's name
  size_t folderLength;
};

// A temporary file of the same target that no save is writing: its program has ended, or it
// carries this process's id while this process writes none.
bool isStaleSave(sStaleSaves const& stale, char const* name) {
  if (std::strncmp(name, stale.fileName, stale.fileNameLength) != 0) return false;
  char const* at = name + stale.fileNameLength;
  unsigned int first;
  if (*at++ != '.' || (at = readNumber(at, &first)) == nullptr) return false;
  if (std::strcmp(at, kSaveSuffix) == 0) return stale.legacyNames;
  unsigned int number;
  if (*at++ != '.' || (at = readNumber(at, &number)) == nullptr ||
      std::strcmp(at, kSaveSuffix) != 0)
    return false;
  const int pid = static_cast<int>(first);
  if (pid == platform::currentProcessId()) return gSavesInProgress.load() == 0;
  return !platform::isProcessRunning(pid);
}

void removeStaleSave(platform::sDirectoryEntry const& entry, void* context) {
  sStaleSaves& stale = *static_cast<sStaleSaves*>(context);
  if (entry.isDirectory || !isStaleSave(stale, entry.name)) return;
  size_t length = std::strlen(entry.name);
  if (length > stale.fileNameLength + kSaveSuffixSize) return;
  std::memcpy(stale.path + stale.folderLength, entry.name, length + 1);
  std::remove(stale.path);
}

// Interrupted saves (a crash, a kill, a lost disk) leave their temporary files; the next good
// save of the target takes them away.
void removeStaleSaves(char const* target) {
  char const* slash = std::strrchr(target, '/');
  sStaleSaves stale;
  stale.fileName = slash != nullptr ? slash + 1 : target;
  stale.fileNameLength = std::strlen(stale.fileName);
  stale.legacyNames = !endsInNumber(stale.fileName);
  stale.folderLength = slash != nullptr ? static_cast<size_t>(slash - target) + 1 : 0;
  stale.path = static_cast<char*>(WorkMemory::allocate(
      static_cast<unsigned int>(stale.folderLength + stale.fileNameLength + kSaveSuffixSize + 1)));
  std::memcpy(stale.path, target, stale.folderLength);
  stale.path[stale.folderLength] = '\0';
  platform::listDirectory(stale.folderLength > 0 ? stale.path : ".", removeStaleSave, &stale);
  WorkMemory::deallocate(stale.path);
}

enum { eDirectionNone = 0, eDirectionRead = 1, eDirectionWrite = 2 };

}  // namespace

Stream::Stream(char const* path) : mState(0), mType(eTypeNone), mPath(path) {}

Stream::~Stream() {}

char const* Stream::getPath() const { return Utils::getPath(mPath.c_str()); }

char const* Stream::getFileName() const { return Utils::getFileName(mPath.c_str()); }

FileStream::FileStream(char const* path)
    : Stream(path),
      mpFile(nullptr),
      mWriting(false),
      mFailed(false),
      mSaveError(0),
      mClosed(false),
      mCloseResult(false),
      mLastWrite(false),
      mpReadAhead(nullptr),
      mReadPos(0),
      mReadEnd(0) {}

FileStream::~FileStream() { close(); }

void FileStream::open(unsigned int mode, char qualifier) {
  DEV_CHECK(mpFile == nullptr, "Stream already open.");
  char const* path = mPath.c_str();
  mWriting = mode == eModeWrite || mode == eModeReadWrite;
  if (path == nullptr) {
    errno = ENOENT;
  } else if (mode > eModeReadWrite) {
    errno = EINVAL;
  } else if (mode == eModeRead) {
    char fileMode[3] = {'r', qualifier, '\0'};
    mpFile = platform::openReadFile(path, fileMode);
  } else {
    // An existing target that may not be written (or is a folder) fails as it would if it
    // were opened directly; "r+" looks without changing it.
    std::FILE* probe = std::fopen(path, "r+b");
    if (probe != nullptr) {
      std::fclose(probe);
    }
    if (probe != nullptr || errno == ENOENT) openSaveFile(mode, qualifier);
  }
  if (mpFile == nullptr) {
    const int error = errno;
    mState = 1;
    if (mWriting) mSaveError = error != 0 ? error : EIO;
    if (path != nullptr) {
      DEV_TRACE("File open error.\n%s\n%s\n", std::strerror(error), path);
    } else {
      DEV_TRACE("File open error.\n%s\n", std::strerror(error));
    }
    FailReason::note("%s", std::strerror(error));
  }
}

void FileStream::openSaveFile(unsigned int mode, char qualifier) {
  char fileMode[5] = {'w', '\0', '\0', '\0', '\0'};
  unsigned int at = 1;
  if (mode != eModeWrite) fileMode[at++] = '+';
  fileMode[at++] = qualifier;
  fileMode[at] = 'x';
  char const* path = mPath.c_str();
  size_t size = std::strlen(path) + kSaveSuffixSize;
  char* savePath = static_cast<char*>(WorkMemory::allocate(static_cast<unsigned int>(size)));
  std::snprintf(savePath, size, "%s.%d.%u%s", path, platform::currentProcessId(),
                gSaveCounter.fetch_add(1) + 1, kSaveSuffix);
  // Counted before the file exists, so no other save of this process takes it for stale.
  gSavesInProgress.fetch_add(1);
  // No save of this process had the name, so a file that carries it was left by an ended
  // program with the same id: it goes, and the name is taken once more.
  mpFile = platform::openSaveFile(savePath, fileMode);
  if (mpFile == nullptr && errno == EEXIST && std::remove(savePath) == 0) {
    mpFile = platform::openSaveFile(savePath, fileMode);
  }
  if (mpFile != nullptr) {
    mSavePath = savePath;
  } else {
    const int error = errno;
    gSavesInProgress.fetch_sub(1);
    errno = error;
  }
  WorkMemory::deallocate(savePath);
}

void FileStream::failSave() {
  mFailed = true;
  if (mSaveError == 0) mSaveError = errno != 0 ? errno : EIO;
}

void FileStream::discardReadAhead() const {
  if (mReadEnd > mReadPos) {
    std::fseek(mpFile, -static_cast<long>(mReadEnd - mReadPos), SEEK_CUR);
    mLastWrite = false;
  }
  mReadPos = 0;
  mReadEnd = 0;
}

void FileStream::syncForRead() const {
  discardReadAhead();
  // Input may not follow output without a positioning in between.
  if (mLastWrite) {
    std::fseek(mpFile, 0, SEEK_CUR);
    mLastWrite = false;
  }
}

void FileStream::syncForWrite() const {
  bool readAhead = mReadEnd > mReadPos;
  discardReadAhead();
  // Output may not follow input without a positioning in between.
  if (!mLastWrite && !readAhead) std::fseek(mpFile, 0, SEEK_CUR);
  mLastWrite = true;
}

unsigned int FileStream::readBytes(void* buffer, unsigned int n) {
  if (mpFile == nullptr || n == 0) return 0;
  syncForRead();
  return static_cast<unsigned int>(std::fread(buffer, 1, n, mpFile));
}

unsigned int FileStream::writeBytes(void const* data, unsigned int n) {
  if (mpFile == nullptr || n == 0 || data == nullptr) return 0;
  syncForWrite();
  size_t written = platform::writeSaveFile(data, n, mpFile);
  if (written < n && mWriting) failSave();
  return static_cast<unsigned int>(written);
}

int FileStream::readChar() {
  if (mReadPos < mReadEnd) return static_cast<unsigned char>(mpReadAhead[mReadPos++]);
  if (mpReadAhead == nullptr)
    mpReadAhead = static_cast<char*>(WorkMemory::allocate(kReadAheadSize));
  syncForRead();
  mReadEnd = static_cast<unsigned int>(std::fread(mpReadAhead, 1, kReadAheadSize, mpFile));
  if (mReadEnd == 0) return EOF;
  return static_cast<unsigned char>(mpReadAhead[mReadPos++]);
}

void FileStream::unreadChar() {
  if (mReadPos > 0) {
    --mReadPos;
    return;
  }
  discardReadAhead();
  std::fseek(mpFile, -1, SEEK_CUR);
  mLastWrite = false;
}

int FileStream::seek(int offset, unsigned int origin) {
  if (mpFile == nullptr || origin > 2) return 0;
  static const int kWhence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
  // A relative move starts from the position handed out, not from the read-ahead.
  discardReadAhead();
  int result = std::fseek(mpFile, offset, kWhence[origin]);
  mLastWrite = false;
  if (result != 0 && mWriting) failSave();
  return result;
}

unsigned int FileStream::getLength() const {
  if (mpFile == nullptr) return 0;
  discardReadAhead();
  long position = std::ftell(mpFile);
  std::fseek(mpFile, 0, SEEK_END);
  long length = std::ftell(mpFile);
  std::fseek(mpFile, position, SEEK_SET);
  mLastWrite = false;
  return length < 0 ? 0 : static_cast<unsigned int>(length);
}

unsigned int FileStream::getPosition() const {
  if (mpFile == nullptr) return 0;
  long position = std::ftell(mpFile);
  if (position < 0) return 0;
  return static_cast<unsigned int>(position) - (mReadEnd - mReadPos);
}

void FileStream::releaseFile() {
  WorkMemory::deallocate(mpReadAhead);
  mpReadAhead = nullptr;
  mReadPos = 0;
  mReadEnd = 0;
  mpFile = nullptr;
}

bool FileStream::close() {
  if (mClosed) return mCloseResult;
  mClosed = true;
  mCloseResult = mpFile != nullptr && (!mWriting || commitSave());
  if (mpFile != nullptr && !mWriting) std::fclose(mpFile);
  releaseFile();
  if (mSaveError != 0) {
    DEV_TRACE("Save failed: %s\n%s\n", mPath.c_str() != nullptr ? mPath.c_str() : "",
              std::strerror(mSaveError));
    FailReason::note("%s", std::strerror(mSaveError));
  }
  return mCloseResult;
}

bool FileStream::commitSave() {
  // What reached the file is on the disk before it takes the target's name, so a crash
  // afterwards never leaves the target empty or cut.
  if (!mFailed && !platform::flushSaveFile(mpFile)) failSave();
  if (std::fclose(mpFile) != 0 && !mFailed) failSave();
  mpFile = nullptr;
  // Only a complete file replaces the target; otherwise the target keeps what it held.
  if (!mFailed && !platform::replaceFile(mSavePath.c_str(), mPath.c_str())) failSave();
  if (mFailed) std::remove(mSavePath.c_str());
  gSavesInProgress.fetch_sub(1);
  if (!mFailed) removeStaleSaves(mPath.c_str());
  return !mFailed;
}

void FileStream::discard() {
  mFailed = true;
  close();
}

TextFileStream::TextFileStream(char const* path, unsigned int mode) : FileStream(path) {
  mType = eTypeText;
  open(mode, 't');
}

unsigned int TextFileStream::read(char* buffer, unsigned int n) {
  if (mState == 1 || mpFile == nullptr) return 0;
  unsigned int count = 0;
  if (n > 0) {
    count = readBytes(buffer, n);
  } else {
    syncForRead();
    if (std::fgets(buffer, kLineBufferSize, mpFile) != nullptr) {
      count = static_cast<unsigned int>(std::strlen(buffer));
    }
  }
  if (count == 0) mState = 1;
  return count;
}

unsigned int TextFileStream::write(char const* text, unsigned int n) {
  if (mpFile == nullptr || text == nullptr) return 0;
  if (n == 0) n = static_cast<unsigned int>(std::strlen(text));
  return writeBytes(text, n);
}

int TextFileStream::getChar() {
  if (mState == 1 || mpFile == nullptr) return -1;
  int c = readChar();
  // The byte as a signed 8-bit value whatever the compiler's char: 255 ends the text too.
  int value = c == EOF ? -1 : static_cast<int>(static_cast<s8>(static_cast<u8>(c)));
  if (value == -1) mState = 1;
  return value;
}

void TextFileStream::putChar(char c) {
  if (mpFile == nullptr) return;
  writeBytes(&c, 1);
}

void TextFileStream::putCR() { putChar('\n'); }

void TextFileStream::putTab(unsigned int n) {
  if (mpFile == nullptr) return;
  static const char kTabs[16] = {'\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t',
                                 '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t'};
  while (n > 0) {
    unsigned int step = n < sizeof(kTabs) ? n : static_cast<unsigned int>(sizeof(kTabs));
    if (writeBytes(kTabs, step) < step) return;
    n -= step;
  }
}

void TextFileStream::backforward() {
  if (mpFile == nullptr) return;
  unreadChar();
}

BinaryFileStream::BinaryFileStream(char const* path, unsigned int mode) : FileStream(path) {
  mType = eTypeBinary;
  open(mode, 'b');
}

unsigned int BinaryFileStream::read(void* buffer, unsigned int n) { return readBytes(buffer, n); }

unsigned int BinaryFileStream::write(void const* data, unsigned int n) {
  return writeBytes(data, n);
}
