/*
 * Checks a buffered reader over a binary stream: block reads, typed values, alignment and
 * zero-terminated strings, compared with files of known bytes. A test lays a reader with a chosen
 * buffer size over a stream opened with mode 0; the stream is declared first, so it is still there
 * when the reader is destroyed. Buffers of 3, 5 and 16 bytes make strings, values and blocks span
 * several fills. The order of calls matters, because reads, strings and alignment all move one
 * shared position.
 */
#include "object/datareader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "object/stream.h"
#include "tests/support/filetesting.h"

namespace {

// Counts the fills of the reader's buffer.
class CountingStream : public BinaryFileStream {
 public:
  explicit CountingStream(const char* path) : BinaryFileStream(path, 0) {}
  // The count goes up before the file is asked, so a fill that delivers nothing is counted too.
  unsigned int read(void* buffer, unsigned int n) override {
    ++mReads;
    return BinaryFileStream::read(buffer, n);
  }
  unsigned int mReads = 0;
};

// Byte i is i * 7 + 1 cut to eight bits: 1, 8, 15 and so on. As 7 is odd, 256 bytes in a row all
// differ, so a lost or doubled byte shows in the comparison.
std::string bytesOf(unsigned int size) {
  std::string bytes;
  for (unsigned int i = 0; i < size; ++i) bytes += static_cast<char>(i * 7 + 1);
  return bytes;
}

TEST(DataReaderTest, FillsAroundTheBufferSize) {
  struct Case {
    unsigned int fileSize;
    unsigned int fillsAtStart;  // fills made by the constructor
    bool endAtStart;            // the first fill was short
  };
  // Against a buffer of 1,024 bytes, 1,000 leave the first fill short, 1,024 fill it exactly, and
  // 1,025 leave one byte for a second fill. An empty file gives a short first fill of 0 bytes.
  const Case kCases[] = {{1000, 1, true}, {1024, 1, false}, {1025, 1, false}, {0, 1, true}};
  TestFolder folder;
  for (const Case& c : kCases) {
    const std::string path = folder.path("data.bin");
    const std::string bytes = bytesOf(c.fileSize);
    TestFolder::writeFile(path, bytes);
    CountingStream stream(path.c_str());
    DataReader reader(&stream, 1024);
    // Checked before the first read, because the constructor itself makes the first fill.
    EXPECT_EQ(stream.mReads, c.fillsAtStart) << c.fileSize;
    // Ten bytes more than the file holds, since the read past the end below asks for 10 even when
    // the file is empty.
    std::string in(c.fileSize + 10, '\0');
    EXPECT_EQ(reader.read(&in[0], c.fileSize), c.fileSize) << c.fileSize;
    EXPECT_EQ(in.substr(0, c.fileSize), bytes) << c.fileSize;
    EXPECT_TRUE(reader.eof()) << c.fileSize;
    // A file of 1,024 bytes needs a second fill that delivers nothing; a short first fill
    // already said that the data ended.
    unsigned int fills = stream.mReads;
    EXPECT_EQ(reader.read(&in[0], 10), 0u) << c.fileSize;
    EXPECT_EQ(stream.mReads, fills) << c.fileSize;
    EXPECT_EQ(fills, c.endAtStart ? 1u : 2u) << c.fileSize;
    // The count covers bytes delivered, not bytes asked for, so the read of 10 at the end adds
    // nothing.
    EXPECT_EQ(reader.getConsumedCount(), c.fileSize) << c.fileSize;
  }
}

TEST(DataReaderTest, ReadsCrossTheBufferInPieces) {
  TestFolder folder;
  const std::string path = folder.path("pieces.bin");
  const std::string bytes = bytesOf(1025);
  TestFolder::writeFile(path, bytes);
  BinaryFileStream stream(path.c_str(), 0);
  DataReader reader(&stream, 16);
  std::string in;
  // With a buffer of 16, the steps 1 and 15 end exactly on its edge, 16 takes a whole buffer, and
  // 17 and 100 cross edges. That makes 149 bytes, so the step of 3,000 gets the remaining 876.
  const unsigned int kSteps[] = {1, 15, 16, 17, 100, 3000};
  for (unsigned int step : kSteps) {
    std::string piece(step, '\0');
    unsigned int got = reader.read(&piece[0], step);
    in += piece.substr(0, got);
  }
  EXPECT_EQ(in, bytes);
  EXPECT_TRUE(reader.eof());
}

TEST(DataReaderTest, ValuesAndAlignment) {
  TestFolder folder;
  const std::string path = folder.path("values.bin");
  // The layout is a at 0, "xyz" at 4, one padding byte at 7, b at 8 and two loose bytes at 12, 14
  // in all. The buffer of 5 ends at 5 and 10, inside "xyz" and inside b.
  std::string bytes;
  const u32 a = 0xA1B2C3D4u;
  const u32 b = 42;
  bytes.append(reinterpret_cast<const char*>(&a), 4);
  bytes += "xyz";
  bytes += '\xCC';
  bytes.append(reinterpret_cast<const char*>(&b), 4);
  bytes += "\x01\x02";  // a value cut by the end of the data
  TestFolder::writeFile(path, bytes);
  BinaryFileStream stream(path.c_str(), 0);
  DataReader reader(&stream, 5);
  EXPECT_EQ(reader.read<unsigned int>(), a);
  char text[4] = {};
  EXPECT_EQ(reader.read(text, 3), 3u);
  // Seven bytes are consumed, so this skips one to reach 8; the second call finds a multiple of 4
  // and must not move.
  reader.align(4);
  EXPECT_EQ(reader.getConsumedCount(), 8u);
  reader.align(4);
  EXPECT_EQ(reader.getConsumedCount(), 8u);
  EXPECT_EQ(reader.read<unsigned int>(), b);
  // The bytes 01 02 land in the low half of the value, which holds for a little-endian machine.
  EXPECT_EQ(reader.read<unsigned int>(), 0x0201u);  // missing bytes read as 0
  EXPECT_TRUE(reader.eof());
  reader.align(16);  // stops at the end
  EXPECT_EQ(reader.read<unsigned int>(), 0u);
}

TEST(DataReaderTest, ReadStringCases) {
  struct Case {
    const char* name;
    unsigned int bufferSize;  // of the reader
    unsigned int size;        // given to readString
    const char* expected;
    unsigned int result;
  };
  // The data: "abcdefghij\0" "XY\0" "abc" (cut by the end of the data).
  const std::string data = std::string("abcdefghij\0XY\0abc", 17);
  // The result counts the bytes taken from the data into the buffer, at most size - 1, and
  // includes the zero if it was among them. Size 100 gives ten letters and the zero, 11; size 11
  // has room for ten bytes of data, so the terminator is added and not counted.
  const Case kCases[] = {
      {"longer than the buffer is cut, the rest skipped", 1024, 8, "abcdefg", 7},
      {"room for all and the zero", 1024, 100, "abcdefghij", 11},
      {"room for the letters only", 1024, 11, "abcdefghij", 10},
      {"a one-byte buffer holds the terminator", 1024, 1, "", 0},
      {"small reader buffer", 3, 8, "abcdefg", 7},
  };
  TestFolder folder;
  const std::string path = folder.path("strings.bin");
  TestFolder::writeFile(path, data);
  for (const Case& c : kCases) {
    BinaryFileStream stream(path.c_str(), 0);
    DataReader reader(&stream, c.bufferSize);
    char buffer[128];
    // The '#' filling makes sure that the terminator found by the comparison was stored by
    // readString.
    std::memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(reader.readString(buffer, c.size), c.result) << c.name;
    EXPECT_STREQ(buffer, c.expected) << c.name;
    // The next string starts behind the terminator of the first.
    EXPECT_EQ(reader.readString(buffer, sizeof(buffer)), 3u) << c.name;
    EXPECT_STREQ(buffer, "XY") << c.name;
    // Again 3, but for three letters whose zero is lacking in the data; "XY" gave 3 for two
    // letters and its zero.
    EXPECT_EQ(reader.readString(buffer, sizeof(buffer)), 3u) << c.name;
    EXPECT_STREQ(buffer, "abc") << c.name;
    EXPECT_TRUE(reader.eof()) << c.name;
    EXPECT_EQ(reader.readString(buffer, sizeof(buffer)), 0u) << c.name;
    EXPECT_STREQ(buffer, "") << c.name;
  }
}

TEST(DataReaderTest, ReadStringWithoutRoomStoresNothing) {
  TestFolder folder;
  const std::string path = folder.path("zero.bin");
  TestFolder::writeFile(path, std::string("ab\0cd\0", 6));
  BinaryFileStream stream(path.c_str(), 0);
  DataReader reader(&stream, 1024);
  char buffer[4] = {'#', '#', '#', '#'};
  // Size 0 leaves the buffer untouched, yet "ab" is consumed with its zero: the next call returns
  // "cd".
  EXPECT_EQ(reader.readString(buffer, 0), 0u);
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(reader.readString(buffer, 4), 3u);
  EXPECT_STREQ(buffer, "cd");
  EXPECT_EQ(reader.readString(buffer, 0), 0u);
  EXPECT_TRUE(reader.eof());
}

TEST(DataReaderTest, AMissingFileIsAtItsEndAtOnce) {
  TestFolder folder;
  // Keeps what the failed open writes to stderr out of the test output.
  testing::internal::CaptureStderr();
  BinaryFileStream stream(folder.path("missing.tex").c_str(), 0);
  testing::internal::GetCapturedStderr();
  DataReader reader(&stream, 1024);
  EXPECT_TRUE(reader.eof());
  char buffer[8] = {'#'};
  EXPECT_EQ(reader.read(buffer, 8), 0u);
  // Even at the end a terminator is stored when there is room, so the '#' gives way to an empty
  // text.
  EXPECT_EQ(reader.readString(buffer, 8), 0u);
  EXPECT_STREQ(buffer, "");
}

// EXPECT_DEATH runs its block in a child process and matches the message as a regular expression,
// hence the escaped full stops.
TEST(DataReaderDeathTest, MisuseIsFatal) {
  TestFolder folder;
  const std::string path = folder.path("t.txt");
  TestFolder::writeFile(path, "text");
  EXPECT_DEATH(
      {
        TextFileStream stream(path.c_str(), 0);
        DataReader reader(&stream, 16);
      },
      "Stream don't have binary accessor\\.");
  EXPECT_DEATH(
      {
        BinaryFileStream stream(path.c_str(), 0);
        DataReader reader(&stream, 16);
        reader.align(0);
      },
      "Invalid alignment\\.");
}

}  // namespace
