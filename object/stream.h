// File streams: every file the system reads or writes goes through one. A stream is a short-
// lived object on the caller's stack, opened by its constructor and closed by its destructor;
// a failed open leaves it at its end (test eof() first) and every operation on it harmless.
// Files opened for writing are written to a temporary file beside the target, which replaces
// the target only when everything reached it and the disk holds it, so a failed save keeps
// the previous file. Every failed save traces "Save failed: <path>" with the reason.
#pragma once

#include <cstdio>

#include "foundation/autostring.h"
#include "foundation/types.h"

class TextStreamAccessor;
class BinaryStreamAccessor;

class Stream {
 public:
  enum { eTypeNone = 0, eTypeText = 5, eTypeBinary = 6 };

  virtual ~Stream();

  // origin 0 from the start, 1 from the current position, 2 from the end; the C library's
  // result (0 on success); 0 without a file or with another origin.
  virtual int seek(int offset, unsigned int origin) = 0;
  // Length in bytes; the position is kept.
  virtual unsigned int getLength() const = 0;
  // The accessor that fits the kind of stream, null for the other.
  virtual TextStreamAccessor* getTextAccessor() = 0;
  virtual BinaryStreamAccessor* getBinaryAccessor() = 0;
  // Current position in bytes from the start; 0 without a file.
  virtual unsigned int getPosition() const = 0;
  // Ends the file. For a file opened for writing: true when every byte reached the file and
  // it replaced the target; false otherwise, and the target keeps what it held. A stream
  // that failed to open gives false. Later calls give the first result.
  virtual bool close() = 0;
  // Gives up a file being written (a save that went wrong part-way): it is closed and the
  // target keeps what it held; close() then gives false. A file being read is just closed.
  virtual void discard() = 0;

  bool eof() const { return mState == 1; }
  u32 getType() const { return mType; }
  AutoString const& getFullPath() const { return mPath; }
  // The part from "intermediate/" or "native/" on, behind the root folder; null when the
  // path is not under the root.
  char const* getPath() const;
  // The part behind the last '/'.
  char const* getFileName() const;

 protected:
  explicit Stream(char const* path);

  u8 mState;  // 0 usable, 1 end of data reached or not opened; never cleared
  u32 mType;
  AutoString mPath;
};

// The text interface of a stream; the reads set the stream's end state.
class TextStreamAccessor {
 public:
  virtual ~TextStreamAccessor() {}
  // n > 0: up to n bytes; n = 0: one line into a buffer of at least 1023 bytes (at most 1022
  // characters, the line feed included when it fits, then NUL). Returns the count read.
  virtual unsigned int read(char* buffer, unsigned int n) = 0;
  // n = 0 writes the NUL-terminated text; returns the count written.
  virtual unsigned int write(char const* text, unsigned int n) = 0;
  // The next byte as a signed 8-bit value widened to int; -1 at the end (also for a byte 255).
  virtual int getChar() = 0;
  virtual void putChar(char c) = 0;
  // One line feed; no carriage return.
  virtual void putCR() = 0;
  virtual void putTab(unsigned int n) = 0;
  // Steps back one byte so the next getChar reads the last one again.
  virtual void backforward() = 0;
};

// The binary interface of a stream; both return the number of bytes transferred.
class BinaryStreamAccessor {
 public:
  virtual ~BinaryStreamAccessor() {}
  virtual unsigned int read(void* buffer, unsigned int n) = 0;
  virtual unsigned int write(void const* data, unsigned int n) = 0;
};

// A stream over one C library file.
class FileStream : public Stream {
 public:
  enum { eModeRead = 0, eModeWrite = 1, eModeReadWrite = 2 };

  ~FileStream() override;

  int seek(int offset, unsigned int origin) override;
  unsigned int getLength() const override;
  unsigned int getPosition() const override;
  bool close() override;
  void discard() override;

 protected:
  explicit FileStream(char const* path);

  // mode 0 reads, 1 writes, 2 reads and writes (both start the file empty); qualifier 't'
  // or 'b'.
  void open(unsigned int mode, char qualifier);

  // Transfers that keep the read-ahead of getChar and the failure record straight.
  unsigned int readBytes(void* buffer, unsigned int n);
  unsigned int writeBytes(void const* data, unsigned int n);
  int readChar();
  void unreadChar();
  // Moves the file back over what getChar fetched ahead and prepares the next direction.
  void syncForRead() const;
  void syncForWrite() const;

  std::FILE* mpFile;

 private:
  void discardReadAhead() const;
  void releaseFile();
  void openSaveFile(unsigned int mode, char qualifier);
  // Marks the save failed with the C library's error of the step that went wrong.
  void failSave();
  bool commitSave();

  AutoString mSavePath;  // the temporary file written in place of the target
  bool mWriting;         // opened with mode 1 or 2
  bool mFailed;          // the save went wrong or was given up
  int mSaveError;        // the C library's error of the first failed step of a save, else 0
  bool mClosed;
  bool mCloseResult;
  mutable bool mLastWrite;  // the last transfer wrote; the next read needs a seek first
  // Read-ahead of getChar: bytes taken from the file but not handed out yet.
  mutable char* mpReadAhead;
  mutable unsigned int mReadPos;
  mutable unsigned int mReadEnd;
};

class TextFileStream : public FileStream, public TextStreamAccessor {
 public:
  TextFileStream(char const* path, unsigned int mode);

  TextStreamAccessor* getTextAccessor() override { return this; }
  BinaryStreamAccessor* getBinaryAccessor() override { return nullptr; }

  unsigned int read(char* buffer, unsigned int n) override;
  unsigned int write(char const* text, unsigned int n) override;
  int getChar() override;
  void putChar(char c) override;
  void putCR() override;
  void putTab(unsigned int n) override;
  void backforward() override;
};

class BinaryFileStream : public FileStream, public BinaryStreamAccessor {
 public:
  BinaryFileStream(char const* path, unsigned int mode);

  TextStreamAccessor* getTextAccessor() override { return nullptr; }
  BinaryStreamAccessor* getBinaryAccessor() override { return this; }

  // A short read does not change the stream's state.
  unsigned int read(void* buffer, unsigned int n) override;
  unsigned int write(void const* data, unsigned int n) override;
};
