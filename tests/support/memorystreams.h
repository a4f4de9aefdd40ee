// Streams over bytes in memory, read and written as a file of that content would be: the fuzz
// targets read their inputs through them, and tests and tools that need a file's behaviour
// without a file use them too.
#pragma once

#include <cstddef>
#include <string>

#include "foundation/types.h"
#include "object/stream.h"

namespace testing_streams {

// A text stream over bytes, read as a file of that content would be, or writing into a string.
class TextMemoryStream : public Stream, public TextStreamAccessor {
 public:
  // Reads the bytes, which outlive the stream.
  TextMemoryStream(const u8* data, std::size_t size);
  // Writes into output.
  explicit TextMemoryStream(std::string* output);

  int seek(int offset, unsigned int origin) override;
  unsigned int getLength() const override;
  TextStreamAccessor* getTextAccessor() override { return this; }
  BinaryStreamAccessor* getBinaryAccessor() override { return nullptr; }
  unsigned int getPosition() const override { return static_cast<unsigned int>(mPosition); }
  bool close() override { return true; }
  void discard() override {}

  unsigned int read(char* buffer, unsigned int n) override;
  unsigned int write(char const* text, unsigned int n) override;
  int getChar() override;
  void putChar(char c) override;
  void putCR() override;
  void putTab(unsigned int n) override;
  void backforward() override;

 private:
  const u8* mpData;
  std::size_t mSize;
  std::size_t mPosition;
  std::string* mpOutput;
};

// A binary stream that reads bytes.
class BinaryMemoryStream : public Stream, public BinaryStreamAccessor {
 public:
  BinaryMemoryStream(const u8* data, std::size_t size);

  int seek(int offset, unsigned int origin) override;
  unsigned int getLength() const override { return static_cast<unsigned int>(mSize); }
  TextStreamAccessor* getTextAccessor() override { return nullptr; }
  BinaryStreamAccessor* getBinaryAccessor() override { return this; }
  unsigned int getPosition() const override { return static_cast<unsigned int>(mPosition); }
  bool close() override { return true; }
  void discard() override {}

  unsigned int read(void* buffer, unsigned int n) override;
  unsigned int write(void const*, unsigned int) override { return 0; }

 private:
  const u8* mpData;
  std::size_t mSize;
  std::size_t mPosition;
};

}  // namespace testing_streams
