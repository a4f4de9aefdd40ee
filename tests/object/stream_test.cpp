#include "object/stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/debug.h"
#include "platform/filesystem.h"
#include "platform/resources.h"
#include "tests/support/filetesting.h"

namespace {

TEST(StreamTest, MissingFileIsAnEndedStreamThatTouchesNothing) {
  TestFolder folder;
  const std::string path = folder.path("test.xml");

  testing::internal::CaptureStderr();
  {
    TextFileStream text(path.c_str(), 0);
    EXPECT_TRUE(text.eof());
    EXPECT_EQ(text.getChar(), -1);
    char buffer[1024];
    EXPECT_EQ(text.read(buffer, 0), 0u);
    EXPECT_EQ(text.read(buffer, 10), 0u);
    EXPECT_EQ(text.write("abc", 0), 0u);
    text.putChar('x');
    text.putCR();
    text.putTab(3);
    text.backforward();
    EXPECT_EQ(text.seek(4, 0), 0);
    EXPECT_EQ(text.getLength(), 0u);
    EXPECT_EQ(text.getPosition(), 0u);
    EXPECT_EQ(text.getFullPath(), path.c_str());
    EXPECT_STREQ(text.getFileName(), "test.xml");
    EXPECT_EQ(text.getPath(), nullptr);  // not under the resources folder
    EXPECT_FALSE(text.close());
  }
  {
    BinaryFileStream binary(path.c_str(), 0);
    EXPECT_TRUE(binary.eof());
    char buffer[8];
    EXPECT_EQ(binary.read(buffer, 8), 0u);
    EXPECT_EQ(binary.write("abc", 3), 0u);
  }
  const std::string trace = testing::internal::GetCapturedStderr();
  // Each names the file on a line of its own; a read that fails is no failed save.
  EXPECT_EQ(trace, "File open error.\nNo such file or directory\n" + path + "\n" +
                       "File open error.\nNo such file or directory\n" + path + "\n");
  EXPECT_TRUE(folder.list().empty());
}

TEST(StreamTest, OpenErrorsOfWritesAreTracedToo) {
  TestFolder folder;
  const std::string path = folder.path("missing/out.xml");
  testing::internal::CaptureStderr();
  TextFileStream stream(path.c_str(), 1);
  EXPECT_TRUE(stream.eof());
  EXPECT_EQ(stream.write("abc", 0), 0u);
  EXPECT_FALSE(stream.close());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "File open error.\nNo such file or directory\n" + path + "\n" + "Save failed: " + path +
                "\nNo such file or directory\n");
  EXPECT_TRUE(folder.list().empty());
}

TEST(StreamTest, AccessorsFitTheKindOfStream) {
  TestFolder folder;
  const std::string path = folder.path("a.bin");
  TestFolder::writeFile(path, "x");
  TextFileStream text(path.c_str(), 0);
  BinaryFileStream binary(path.c_str(), 0);
  EXPECT_EQ(text.getType(), 5u);
  EXPECT_EQ(binary.getType(), 6u);
  EXPECT_EQ(text.getBinaryAccessor(), nullptr);
  EXPECT_EQ(binary.getTextAccessor(), nullptr);
  // The accessor is the stream itself seen through its second base.
  EXPECT_EQ(static_cast<void*>(text.getTextAccessor()),
            static_cast<void*>(static_cast<TextStreamAccessor*>(&text)));
  EXPECT_EQ(static_cast<void*>(binary.getBinaryAccessor()),
            static_cast<void*>(static_cast<BinaryStreamAccessor*>(&binary)));
  // Readers of binary content test the bit of value 2.
  EXPECT_EQ(text.getType() & 2u, 0u);
  EXPECT_NE(binary.getType() & 2u, 0u);
}

TEST(StreamTest, GetCharGivesSignedBytesAndEndsAtByte255) {
  TestFolder folder;
  const std::string path = folder.path("t.txt");
  TestFolder::writeFile(path, std::string("a\x80\x7F"
                                          "b\xFF"
                                          "cd",
                                          7));
  TextFileStream stream(path.c_str(), 0);
  EXPECT_EQ(stream.getChar(), 'a');
  EXPECT_EQ(stream.getChar(), -128);  // signed whatever the compiler's char
  EXPECT_EQ(stream.getChar(), 127);
  EXPECT_EQ(stream.getChar(), 'b');
  EXPECT_FALSE(stream.eof());
  EXPECT_EQ(stream.getChar(), -1);
  EXPECT_TRUE(stream.eof());
  EXPECT_EQ(stream.getChar(), -1);  // the state is never cleared
  char buffer[8];
  EXPECT_EQ(stream.read(buffer, 2), 0u);
}

TEST(StreamTest, LineReadsCutLongLinesAndEndTheStream) {
  TestFolder folder;
  const std::string path = folder.path("lines.txt");
  const std::string line(2000, 'q');
  TestFolder::writeFile(path, line + "\nend");
  TextFileStream stream(path.c_str(), 0);
  char buffer[1024];
  EXPECT_EQ(stream.read(buffer, 0), 1022u);
  EXPECT_EQ(std::string(buffer), line.substr(0, 1022));
  EXPECT_EQ(stream.read(buffer, 0), 979u);  // the rest and its line feed
  EXPECT_EQ(std::string(buffer), line.substr(1022) + "\n");
  EXPECT_EQ(stream.read(buffer, 0), 3u);
  EXPECT_STREQ(buffer, "end");
  EXPECT_FALSE(stream.eof());
  EXPECT_EQ(stream.read(buffer, 0), 0u);
  EXPECT_TRUE(stream.eof());
  EXPECT_EQ(stream.getChar(), -1);
}

TEST(StreamTest, BackforwardRereadsTheLastCharacterAcrossBlocks) {
  TestFolder folder;
  const std::string path = folder.path("long.txt");
  // Longer than the read-ahead, so steps back also land at the start of a block.
  std::string text;
  for (int i = 0; i < 40000; ++i) text += static_cast<char>('a' + i % 26);
  TestFolder::writeFile(path, text);
  TextFileStream stream(path.c_str(), 0);
  for (size_t i = 0; i < text.size(); ++i) {
    ASSERT_EQ(stream.getChar(), text[i]) << i;
    if (i % 997 == 0 || i % 16384 == 0 || i % 16384 == 16383) {
      stream.backforward();
      ASSERT_EQ(stream.getChar(), text[i]) << i;
    }
  }
  // Two steps back read the last two again, as two seeks of -1 would.
  stream.backforward();
  stream.backforward();
  EXPECT_EQ(stream.getPosition(), text.size() - 2);
  EXPECT_EQ(stream.getChar(), text[text.size() - 2]);
  EXPECT_EQ(stream.getChar(), text[text.size() - 1]);
  EXPECT_EQ(stream.getChar(), -1);
}

TEST(StreamTest, LengthAndSeekKeepTheReadPosition) {
  TestFolder folder;
  const std::string path = folder.path("s.txt");
  TestFolder::writeFile(path, "0123456789");
  TextFileStream stream(path.c_str(), 0);
  EXPECT_EQ(stream.getChar(), '0');
  EXPECT_EQ(stream.getChar(), '1');
  EXPECT_EQ(stream.getLength(), 10u);
  EXPECT_EQ(stream.getPosition(), 2u);
  EXPECT_EQ(stream.getChar(), '2');
  EXPECT_EQ(stream.seek(2, 1), 0);
  EXPECT_EQ(stream.getChar(), '5');
  EXPECT_EQ(stream.seek(-1, 2), 0);
  EXPECT_EQ(stream.getChar(), '9');
  EXPECT_EQ(stream.seek(1, 0), 0);
  char buffer[4] = {};
  EXPECT_EQ(stream.read(buffer, 3), 3u);
  EXPECT_STREQ(buffer, "123");
  EXPECT_EQ(stream.seek(0, 3), 0);  // another origin moves nothing
  EXPECT_EQ(stream.getChar(), '4');
}

TEST(StreamTest, TextWritesGiveSingleLineFeedsAndTabs) {
  TestFolder folder;
  const std::string path = folder.path("w.txt");
  {
    TextFileStream stream(path.c_str(), 1);
    EXPECT_FALSE(stream.eof());
    EXPECT_EQ(stream.write("ab", 0), 2u);
    EXPECT_EQ(stream.write("cdef", 2), 2u);
    stream.putCR();
    stream.putTab(20);
    stream.putChar('z');
  }
  EXPECT_EQ(TestFolder::readFile(path), "abcd\n" + std::string(20, '\t') + "z");
}

TEST(StreamTest, BinaryTransfersAndShortReads) {
  TestFolder folder;
  const std::string path = folder.path("b.bin");
  {
    BinaryFileStream stream(path.c_str(), 1);
    const unsigned char bytes[5] = {0, 1, 255, 10, 13};
    EXPECT_EQ(stream.write(bytes, 5), 5u);
    EXPECT_TRUE(stream.close());
  }
  BinaryFileStream stream(path.c_str(), 0);
  unsigned char in[8] = {};
  EXPECT_EQ(stream.read(in, 8), 5u);
  EXPECT_EQ(in[2], 255);
  EXPECT_FALSE(stream.eof());  // a short binary read keeps the state
  EXPECT_EQ(stream.read(in, 8), 0u);
}

TEST(StreamTest, ModeTwoStartsEmptyAndReadsBackWhatItWrote) {
  TestFolder folder;
  const std::string path = folder.path("rw.txt");
  TestFolder::writeFile(path, "old content");
  {
    TextFileStream stream(path.c_str(), 2);
    EXPECT_EQ(stream.getLength(), 0u);
    EXPECT_EQ(stream.getChar(), -1);
  }
  EXPECT_EQ(TestFolder::readFile(path), "");
  {
    BinaryFileStream stream(path.c_str(), 2);
    EXPECT_EQ(stream.write("hello", 5), 5u);
    EXPECT_EQ(stream.seek(1, 0), 0);
    char in[3] = {};
    EXPECT_EQ(stream.read(in, 2), 2u);
    EXPECT_STREQ(in, "el");
    EXPECT_EQ(stream.write("!", 1), 1u);
    EXPECT_TRUE(stream.close());
  }
  EXPECT_EQ(TestFolder::readFile(path), "hel!o");
}

TEST(StreamTest, TextReadsAndWritesTakeTurnsInModeTwo) {
  TestFolder folder;
  const std::string path = folder.path("turns.txt");
  {
    TextFileStream stream(path.c_str(), 2);
    EXPECT_EQ(stream.write("abcdef", 0), 6u);
    EXPECT_EQ(stream.seek(0, 0), 0);
    EXPECT_EQ(stream.getChar(), 'a');
    // A write goes where the characters handed out end, not behind what was read ahead.
    stream.putChar('X');
    EXPECT_EQ(stream.getChar(), 'c');
    stream.backforward();
    stream.putChar('Y');
    EXPECT_EQ(stream.getPosition(), 3u);
    char line[1024];
    EXPECT_EQ(stream.read(line, 0), 3u);
    EXPECT_STREQ(line, "def");
    EXPECT_EQ(stream.getLength(), 6u);
  }
  EXPECT_EQ(TestFolder::readFile(path), "aXYdef");
}

TEST(StreamTest, PathsRelativeToTheResourcesFolder) {
  TestFolder folder;
  platform::setResourcesFolderForTesting(folder.path("res").c_str());
  struct Case {
    std::string path;
    const char* relative;  // null: not under the resources folder
  };
  const Case kCases[] = {
      {folder.path("res/intermediate/ui/test.xml"), "intermediate/ui/test.xml"},
      {folder.path("res/native/a.tex"), "native/a.tex"},
      {folder.path("res/other/a.tex"), nullptr},
      {folder.path("elsewhere/intermediate/a.tex"), nullptr},
  };
  testing::internal::CaptureStderr();
  for (const Case& c : kCases) {
    // The path is kept even though the file cannot be opened.
    BinaryFileStream stream(c.path.c_str(), 0);
    EXPECT_EQ(stream.getFullPath(), c.path.c_str());
    if (c.relative == nullptr) {
      EXPECT_EQ(stream.getPath(), nullptr) << c.path;
    } else {
      EXPECT_STREQ(stream.getPath(), c.relative) << c.path;
    }
    EXPECT_STREQ(stream.getFileName(), c.path.substr(c.path.rfind('/') + 1).c_str());
  }
  testing::internal::GetCapturedStderr();
  platform::setResourcesFolderForTesting(nullptr);
}

TEST(StreamTest, SaveReplacesTheTargetOnlyWhenComplete) {
  TestFolder folder;
  const std::string path = folder.path("save.xml");
  TestFolder::writeFile(path, "previous");
  {
    TextFileStream stream(path.c_str(), 1);
    stream.write("new text", 0);
    // Until the file is complete the target keeps what it held.
    EXPECT_EQ(TestFolder::readFile(path), "previous");
    EXPECT_TRUE(stream.close());
    EXPECT_TRUE(stream.close());  // later calls give the first result
  }
  EXPECT_EQ(TestFolder::readFile(path), "new text");
  EXPECT_EQ(folder.list(), std::vector<std::string>{"save.xml"});

  {
    TextFileStream stream(path.c_str(), 1);
    stream.write("half", 0);
    stream.discard();
    EXPECT_FALSE(stream.close());
    EXPECT_EQ(stream.write("more", 0), 0u);
  }
  EXPECT_EQ(TestFolder::readFile(path), "new text");

  testing::internal::CaptureStderr();
  {
    // A positioning that fails marks the file incomplete.
    BinaryFileStream stream(path.c_str(), 1);
    stream.write("data", 4);
    EXPECT_NE(stream.seek(-100, 0), 0);
    EXPECT_FALSE(stream.close());
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Save failed: " + path + "\nInvalid argument\n");
  EXPECT_EQ(TestFolder::readFile(path), "new text");
  // No temporary file is left behind.
  EXPECT_EQ(folder.list(), std::vector<std::string>{"save.xml"});
}

TEST(StreamTest, DestructionCommitsAWriteThatWentThrough) {
  TestFolder folder;
  const std::string path = folder.path("d.txt");
  { TextFileStream(path.c_str(), 1).write("kept", 0); }
  EXPECT_EQ(TestFolder::readFile(path), "kept");
}

TEST(StreamTest, AFolderCannotBeOpenedForWriting) {
  TestFolder folder;
  const std::string path = folder.path("sub");
  std::filesystem::create_directory(path);
  testing::internal::CaptureStderr();
  TextFileStream stream(path.c_str(), 1);
  EXPECT_TRUE(stream.eof());
  EXPECT_FALSE(stream.close());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "File open error.\nIs a directory\n" + path +
                                                        "\n" + "Save failed: " + path +
                                                        "\nIs a directory\n");
  EXPECT_EQ(folder.list(), std::vector<std::string>{"sub"});
}

// A folder opened for reading is refused at once, as a missing file: nothing is read from it
// and no length is made up for it. The reason is kept for the user's notice.
TEST(StreamTest, AFolderCannotBeOpenedForReading) {
  TestFolder folder;
  const std::string path = folder.path("sub.seq.xml");
  std::filesystem::create_directory(path);
  testing::internal::CaptureStderr();
  for (unsigned int binary = 0; binary < 2; ++binary) {
    FailReason::clear();
    std::unique_ptr<FileStream> stream;
    if (binary) {
      stream.reset(new BinaryFileStream(path.c_str(), 0));
    } else {
      stream.reset(new TextFileStream(path.c_str(), 0));
    }
    EXPECT_TRUE(stream->eof());
    EXPECT_EQ(stream->getLength(), 0u);
    EXPECT_STREQ(FailReason::get(), "Is a directory");
  }
  const std::string trace = "File open error.\nIs a directory\n" + path + "\n";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), trace + trace);
}

// Every step of a save that can fail: the caller sees false, the trace names the target and
// the reason, the target keeps what it held and no temporary file stays; the next save works.
TEST(StreamTest, FailedSavesReportAndKeepThePreviousFile) {
  struct Case {
    const char* name;
    platform::eSaveStep step;
    int error;
    unsigned int passing;
    bool openTrace;  // the open itself failed
  };
  const Case kCases[] = {
      {"open", platform::eSaveOpen, EACCES, 0, true},
      {"first write", platform::eSaveWrite, ENOSPC, 0, false},
      {"later write", platform::eSaveWrite, ENOSPC, 3, false},
      {"flush", platform::eSaveFlush, EIO, 0, false},
      {"rename", platform::eSaveRename, EXDEV, 0, false},
  };
  for (const Case& c : kCases) {
    for (unsigned int binary = 0; binary < 2; ++binary) {
      TestFolder folder;
      const std::string path = folder.path("save.xml");
      TestFolder::writeFile(path, "previous");
      platform::setSaveFailureForTesting(c.step, c.error, c.passing);
      testing::internal::CaptureStderr();
      FailReason::clear();
      bool closed;
      {
        std::unique_ptr<FileStream> stream;
        if (binary) {
          BinaryFileStream* file = new BinaryFileStream(path.c_str(), 1);
          stream.reset(file);
          for (int i = 0; i < 8; ++i) file->write("0123456789", 10);
        } else {
          TextFileStream* file = new TextFileStream(path.c_str(), 1);
          stream.reset(file);
          for (int i = 0; i < 8; ++i) file->write("0123456789", 0);
        }
        closed = stream->close();
      }
      const std::string trace = testing::internal::GetCapturedStderr();
      platform::clearSaveFailuresForTesting();
      const std::string reason = std::strerror(c.error);
      const std::string expected =
          (c.openTrace ? "File open error.\n" + reason + "\n" + path + "\n" : "") +
          "Save failed: " + path + "\n" + reason + "\n";
      EXPECT_FALSE(closed) << c.name;
      EXPECT_EQ(trace, expected) << c.name;
      // What the user's notice shows.
      EXPECT_EQ(FailReason::get(), reason) << c.name;
      EXPECT_EQ(TestFolder::readFile(path), "previous") << c.name;
      EXPECT_EQ(folder.list(), std::vector<std::string>{"save.xml"}) << c.name;

      testing::internal::CaptureStderr();
      {
        TextFileStream stream(path.c_str(), 1);
        stream.write("whole", 0);
        EXPECT_TRUE(stream.close()) << c.name;
      }
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
      EXPECT_EQ(TestFolder::readFile(path), "whole") << c.name;
      EXPECT_EQ(folder.list(), std::vector<std::string>{"save.xml"}) << c.name;
    }
  }
}

// Saves given up by their caller are the caller's to report; a read is never a save.
TEST(StreamTest, DiscardedSavesAndReadsTraceNothing) {
  TestFolder folder;
  const std::string path = folder.path("save.xml");
  TestFolder::writeFile(path, "previous");
  testing::internal::CaptureStderr();
  {
    BinaryFileStream stream(path.c_str(), 1);
    stream.write("half", 4);
    stream.discard();
    EXPECT_FALSE(stream.close());
  }
  {
    TextFileStream stream(path.c_str(), 0);
    EXPECT_TRUE(stream.close());
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(TestFolder::readFile(path), "previous");
  EXPECT_EQ(folder.list(), std::vector<std::string>{"save.xml"});
}

int deadProcessId() {
  // Process ids stay below the system's limit, so the limit itself names no process.
  int limit = 0;
  std::ifstream("/proc/sys/kernel/pid_max") >> limit;
  return limit > 0 ? limit : 0x7FFFFFFF;
}

// Interrupted saves leave their temporary files: by this program under an id it has again
// (in a fresh container every start has the same one), by programs that ended, and from
// before the temporary names carried the process id. None of them stops a save, and the
// next good save of the same target removes them; those of other targets and of programs
// still running stay.
TEST(StreamTest, StaleTemporaryFilesNeverStopASaveAndGoAtTheNextOne) {
  TestFolder folder;
  const std::string path = folder.path("save.xml");
  TestFolder::writeFile(path, "previous");
  const std::string self = std::to_string(platform::currentProcessId());
  const std::string dead = std::to_string(deadProcessId());
  ASSERT_FALSE(platform::isProcessRunning(deadProcessId()));
  ASSERT_TRUE(platform::isProcessRunning(1));
  for (int i = 1; i <= 60; ++i)
    TestFolder::writeFile(path + "." + self + "." + std::to_string(i) + ".tmp", "x");
  for (int i = 1; i <= 30; ++i)
    TestFolder::writeFile(path + "." + dead + "." + std::to_string(i) + ".tmp", "x");
  for (int i = 1; i <= 10; ++i) TestFolder::writeFile(path + "." + std::to_string(i) + ".tmp", "x");
  const std::vector<std::string> kept = {"other.xml." + dead + ".1.tmp", "save.xml.1.1.tmp",
                                         "save.xml.old.tmp"};
  for (const std::string& name : kept) TestFolder::writeFile(folder.path(name.c_str()), "x");
  ASSERT_EQ(folder.list().size(), 104u);

  testing::internal::CaptureStderr();
  {
    TextFileStream stream(path.c_str(), 1);
    stream.write("whole", 0);
    EXPECT_TRUE(stream.close());
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(TestFolder::readFile(path), "whole");
  std::vector<std::string> expected = kept;
  expected.push_back("save.xml");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.list(), expected);
}

// A save in progress keeps its temporary file while another save of the same target ends.
TEST(StreamTest, OverlappingSavesOfOneTargetBothComplete) {
  TestFolder folder;
  const std::string path = folder.path("save.xml");
  TextFileStream first(path.c_str(), 1);
  first.write("first", 0);
  {
    TextFileStream second(path.c_str(), 1);
    second.write("second", 0);
    EXPECT_TRUE(second.close());
  }
  EXPECT_EQ(TestFolder::readFile(path), "second");
  EXPECT_TRUE(first.close());
  EXPECT_EQ(TestFolder::readFile(path), "first");
  EXPECT_EQ(folder.list(), std::vector<std::string>{"save.xml"});
}

}  // namespace
