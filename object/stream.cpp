#include "object/stream.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "foundation/debug.h"
#include "foundation/utils.h"
#include "object/workmemory.h"

namespace {

// getChar reads the file in blocks and steps back inside the block, so the XML reader's
// one-character look-ahead costs no seek.
const unsigned int kReadAheadSize = 16 * 1024;

// The C library's line read is given this buffer size.
const int kLineBufferSize = 1023;

// Temporary files of saves in progress are told apart by a counter; opening them exclusively
// never overwrites a file that happens to carry the same name.
std::atomic<unsigned int> gSaveCounter{0};
const unsigned int kSaveNameTries = 64;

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
      mClosed(false),
      mCloseResult(false),
      mLastWrite(false),
      mpReadAhead(nullptr),
      mReadPos(0),
      mReadEnd(0) {}

FileStream::~FileStream() {
  close();
}

void FileStream::open(unsigned int mode, char qualifier) {
  DEV_CHECK(mpFile == nullptr, "Stream already open.");
  char const* path = mPath.c_str();
  if (path == nullptr) {
    errno = ENOENT;
  } else if (mode > eModeReadWrite) {
    errno = EINVAL;
  } else if (mode == eModeRead) {
    char fileMode[3] = {'r', qualifier, '\0'};
    mpFile = std::fopen(path, fileMode);
  } else {
    // An existing target that may not be written (or is a folder) fails as it would if it
    // were opened directly; "r+" looks without changing it.
    std::FILE* probe = std::fopen(path, "r+b");
    if (probe != nullptr) {
      std::fclose(probe);
    }
    if (probe != nullptr || errno == ENOENT) {
      char fileMode[5] = {'w', '\0', '\0', '\0', '\0'};
      unsigned int at = 1;
      if (mode != eModeWrite) fileMode[at++] = '+';
      fileMode[at++] = qualifier;
      fileMode[at] = 'x';
      size_t length = std::strlen(path);
      char* savePath = static_cast<char*>(WorkMemory::allocate(static_cast<unsigned int>(length) + 32));
      for (unsigned int i = 0; i < kSaveNameTries && mpFile == nullptr; ++i) {
        std::snprintf(savePath, length + 32, "%s.%u.tmp", path, gSaveCounter.fetch_add(1) + 1);
        mpFile = std::fopen(savePath, fileMode);
        if (mpFile == nullptr && errno != EEXIST) break;
      }
      if (mpFile != nullptr) {
        mSavePath = savePath;
        mWriting = true;
      }
      WorkMemory::deallocate(savePath);
    }
  }
  if (mpFile == nullptr) {
    mState = 1;
    DEV_TRACE("File open error.\n%s\n", std::strerror(errno));
  }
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
  size_t written = std::fwrite(data, 1, n, mpFile);
  if (written < n) mFailed = true;
  return static_cast<unsigned int>(written);
}

int FileStream::readChar() {
  if (mReadPos < mReadEnd) return static_cast<unsigned char>(mpReadAhead[mReadPos++]);
  if (mpReadAhead == nullptr) mpReadAhead = static_cast<char*>(WorkMemory::allocate(kReadAheadSize));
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
  if (result != 0 && mWriting) mFailed = true;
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
  if (mpFile == nullptr) {
    releaseFile();
    mCloseResult = false;
    return false;
  }
  if (!mWriting) {
    std::fclose(mpFile);
    releaseFile();
    mCloseResult = true;
    return true;
  }
  bool complete = !mFailed;
  if (std::fflush(mpFile) != 0 || std::ferror(mpFile) != 0) complete = false;
  if (std::fclose(mpFile) != 0) complete = false;
  releaseFile();
  // Only a complete file replaces the target; otherwise the target keeps what it held.
  if (complete && std::rename(mSavePath.c_str(), mPath.c_str()) != 0) complete = false;
  if (!complete) std::remove(mSavePath.c_str());
  mCloseResult = complete;
  return complete;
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

unsigned int BinaryFileStream::write(void const* data, unsigned int n) { return writeBytes(data, n); }
