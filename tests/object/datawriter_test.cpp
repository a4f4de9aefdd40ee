/*
 * Checks a writer that puts values, strings, padding and tag placeholders into a binary stream.
 * writeTag reserves four bytes under an id, and setTag gives that id the count written so far,
 * which the placeholders hold in the finished file. The writer has to be destroyed before its
 * stream, and the stream closed or destroyed before the file is read back; the inner scopes
 * enforce that order.
 */
#include "object/datawriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "object/stream.h"
#include "tests/support/filetesting.h"

namespace {

// Copies the four bytes because an offset such as 10 need not be aligned for a u32. The caller
// must make sure that offset + 4 lies within the bytes, hence the size assertions before the
// calls.
u32 wordAt(const std::string& bytes, size_t offset) {
  u32 value = 0;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

TEST(DataWriterTest, TagsReceiveTheWrittenCountOfTheirSetTag) {
  TestFolder folder;
  const std::string path = folder.path("tags.bin");
  {
    BinaryFileStream stream(path.c_str(), 1);
    {
      DataWriter writer(&stream, 16);
      writer.writeTag(7);
      char data[100];
      std::memset(data, 'd', sizeof(data));
      EXPECT_EQ(writer.write(data, 100), 100u);
      // Four placeholder bytes and 100 of data are written by now, so tag 7 becomes 104.
      writer.setTag(7);
      writer.writeTag(9);  // never set
      // This placeholder stands at 108 but still receives 104, the value set before it was
      // written.
      writer.writeTag(7);  // starts with the value of the earlier tag 7
      writer.write<u32>(0x11223344u);
      // Placeholders count like data: 4 + 100 + 4 + 4 + 4 = 116.
      EXPECT_EQ(writer.getWrittenCount(), 116u);
    }
    EXPECT_TRUE(stream.close());
  }
  const std::string bytes = TestFolder::readFile(path);
  ASSERT_EQ(bytes.size(), 116u);
  EXPECT_EQ(wordAt(bytes, 0), 104u);
  // A placeholder whose id was not set keeps all its bits set.
  EXPECT_EQ(wordAt(bytes, 104), 0xFFFFFFFFu);
  EXPECT_EQ(wordAt(bytes, 108), 104u);
  EXPECT_EQ(wordAt(bytes, 112), 0x11223344u);
  EXPECT_EQ(bytes.substr(4, 100), std::string(100, 'd'));
}

TEST(DataWriterTest, ASetTagReachesEveryPlaceholderOfItsId) {
  TestFolder folder;
  const std::string path = folder.path("many.bin");
  {
    BinaryFileStream stream(path.c_str(), 1);
    DataWriter writer(&stream, 4);
    writer.writeTag(1);
    writer.writeTag(1);
    writer.writeString("abc");
    // Two placeholders and "abc" with its zero make 12, and both placeholders receive it.
    writer.setTag(1);
  }
  const std::string bytes = TestFolder::readFile(path);
  ASSERT_EQ(bytes.size(), 12u);
  EXPECT_EQ(wordAt(bytes, 0), 12u);
  EXPECT_EQ(wordAt(bytes, 4), 12u);
  EXPECT_EQ(bytes.substr(8), std::string("abc\0", 4));
}

TEST(DataWriterTest, PlaceholdersCountFromWhereTheWriterBegan) {
  TestFolder folder;
  const std::string path = folder.path("offset.bin");
  {
    BinaryFileStream stream(path.c_str(), 1);
    // These ten bytes go in before the writer exists, so its count starts at 0 behind them.
    stream.write("HEADER0123", 10);
    DataWriter writer(&stream, 2);
    writer.write<u32>(5);
    writer.writeTag(3);
    writer.write<u32>(6);
    // The value is 4 + 4 + 4 = 12, although the file already holds 22 bytes; a reader of the file
    // must add the 10 to find the place.
    writer.setTag(3);
  }
  const std::string bytes = TestFolder::readFile(path);
  ASSERT_EQ(bytes.size(), 22u);
  EXPECT_EQ(bytes.substr(0, 10), "HEADER0123");
  EXPECT_EQ(wordAt(bytes, 10), 5u);
  EXPECT_EQ(wordAt(bytes, 14), 12u);  // the placeholder, holding an offset within the output
  EXPECT_EQ(wordAt(bytes, 18), 6u);
}

TEST(DataWriterTest, AlignPadsWithCC) {
  struct Case {
    unsigned int before;
    unsigned int alignment;
    unsigned int padding;
  };
  // The count is raised to the next multiple of the alignment, and a count already on one stays: 6
  // becomes 8 and 1 becomes 16. The alignment need not be a power of two: with 3, a count of 4
  // becomes 6.
  const Case kCases[] = {{6, 4, 2}, {8, 4, 0}, {0, 16, 0}, {1, 16, 15},
                         {5, 1, 0}, {3, 3, 0}, {4, 3, 2}};
  TestFolder folder;
  for (const Case& c : kCases) {
    const std::string path = folder.path("align.bin");
    {
      BinaryFileStream stream(path.c_str(), 1);
      // No tag is written here, so a capacity of 0 is enough.
      DataWriter writer(&stream, 0);
      writer.write(std::string(c.before, 'x').data(), c.before);
      writer.align(c.alignment);
      EXPECT_EQ(writer.getWrittenCount(), c.before + c.padding) << c.before << " " << c.alignment;
    }
    EXPECT_EQ(TestFolder::readFile(path),
              std::string(c.before, 'x') + std::string(c.padding, '\xCC'))
        << c.before << " " << c.alignment;
  }
}

TEST(DataWriterTest, AStreamThatFailedToOpenTakesNothingAndAlignEnds) {
  TestFolder folder;
  testing::internal::CaptureStderr();
  // The parent folders do not exist, so the open fails.
  BinaryFileStream stream(folder.path("no/such/folder.bin").c_str(), 1);
  testing::internal::GetCapturedStderr();
  {
    DataWriter writer(&stream, 1);
    EXPECT_EQ(writer.write("abc", 3), 0u);
    writer.writeTag(1);
    writer.align(64);
    // The count follows what the stream took, so neither the text nor the placeholder raises it.
    EXPECT_EQ(writer.getWrittenCount(), 0u);
  }
  EXPECT_FALSE(stream.close());
}

TEST(DataWriterTest, AnInterruptedSaveKeepsThePreviousFile) {
  TestFolder folder;
  const std::string path = folder.path("texture.tex");
  TestFolder::writeFile(path, "previous texture");
  {
    // Of the budget of 50, the placeholder takes 4 and the first block 40, which leaves 6 for the
    // second block.
    ShortBinaryStream stream(path.c_str(), 50);
    {
      DataWriter writer(&stream, 4);
      writer.writeTag(1);
      char block[40] = {};
      EXPECT_EQ(writer.write(block, 40), 40u);
      EXPECT_EQ(writer.write(block, 40), 6u);  // the caller can compare what went through
      writer.setTag(1);
    }
    // A write that came up short makes close fail. The old content must then still be there, with
    // no other file left beside it.
    EXPECT_FALSE(stream.close());
  }
  EXPECT_EQ(TestFolder::readFile(path), "previous texture");
  EXPECT_EQ(folder.list(), std::vector<std::string>{"texture.tex"});
}

TEST(DataWriterDeathTest, MisuseIsFatal) {
  TestFolder folder;
  const std::string path = folder.path("death.bin");
  {
    // Sixteen tags fit a capacity of 16; the seventeenth is fatal.
    BinaryFileStream stream(path.c_str(), 1);
    DataWriter writer(&stream, 16);
    for (int i = 0; i < 16; ++i) writer.writeTag(i);
    // The fatal call happens in a child process, so the writer in this process keeps its sixteen
    // tags and is destroyed normally.
    EXPECT_DEATH(writer.writeTag(16), "Tag list overflow\\.");
  }
  EXPECT_DEATH(
      {
        TextFileStream stream(path.c_str(), 1);
        DataWriter writer(&stream, 1);
      },
      "Stream don't have binary accessor\\.");
  EXPECT_DEATH(
      {
        BinaryFileStream stream(path.c_str(), 1);
        DataWriter writer(&stream, 1);
        writer.align(0);
      },
      "Invalid alignment\\.");
}

}  // namespace
