/*
 * Checks text hashing, path splitting, resource lookup and directory listing, mostly through
 * tables that pair an input with its expected result. A global environment installs the AutoString
 * allocator before the first test, because resource paths come back as AutoString values. File
 * name, extension and root lookups are compared by address, so their results must point into the
 * text passed in. The root tests swap the resources folder around each test. The file tests work
 * in a temporary folder and delete the entries that listings add to their list.
 */
#include "foundation/utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "foundation/allocator.h"
#include "foundation/autostring.h"
#include "foundation/vector.h"
#include "platform/resources.h"
#include "tests/support/testfolder.h"

namespace fs = std::filesystem;

namespace {

// Bit-by-bit CRC-32/MPEG-2, independent of the table.
u32 referenceCrc(const std::string& bytes) {
  // The register starts with all bits set and gets no final inversion, so empty text gives
  // 0xFFFFFFFF.
  u32 r = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    // The cast comes before the shift: a byte of 0x80 or more would be promoted to signed int and
    // shifted into its sign bit.
    r ^= static_cast<u32>(b) << 24;
    for (int i = 0; i < 8; ++i) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
  }
  return r;
}

// Resource paths are strings, and strings need their class allocator.
class StringAllocatorEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    AutoString::setAllocator(new GPAllocator(1u << 20, "String", nullptr, 256, true));
  }
  void TearDown() override { AutoString::deleteAllocator(); }
};
// The initialiser registers the environment during static initialisation, before main can start
// the tests. Google Test takes ownership of the object, so nothing here deletes it.
testing::Environment* const kStringAllocator =
    testing::AddGlobalTestEnvironment(new StringAllocatorEnvironment);

}  // namespace

// ---- hash ----

TEST(UtilsHash, GivesTheCrc32Mpeg2OfTheText) {
  struct Case {
    const char* text;
    u32 id;
  };
  // The single-byte rows can be worked by hand. For 0xFE the table index is 0xFF ^ 0xFE = 1, and
  // the result is 0xFFFFFF00 ^ 0x04C11DB7 = 0xFB3EE2B7. Null and empty text both give the start
  // value.
  const Case kCases[] = {
      {"123456789", 0x0376E6E7u},  // the standard check value
      {"", 0xFFFFFFFFu},          {nullptr, 0xFFFFFFFFu},
      {"a", 0xE66C6494u},         {"A", 0x7E4FD274u},  // case-sensitive
      {"\xFE", 0xFB3EE2B7u},                           // table entry 1
      {"\xFF", 0xFFFFFF00u},                           // table entry 0
      {"\x80", 0x27045F5Au},                           // bytes above 127 are unsigned
      {"Property", 0xC6E466B6u},  {"intermediate/anim/walk.asq.xml", 0xA3CAE42Du},
  };
  for (const Case& c : kCases) EXPECT_EQ(Utils::hash(c.text), c.id) << (c.text ? c.text : "(null)");
}

TEST(UtilsHash, MatchesABitwiseCrcOnRandomBytes) {
  // The fixed seed repeats the same texts on each run, so a failing index can be reproduced.
  std::mt19937 random(12345);
  for (int i = 0; i < 500; ++i) {
    // Lengths run from 0 to 39, so empty text can occur too.
    std::string text(random() % 40, ' ');
    // The hash reads a C string and stops at the first NUL, while the reference covers the whole
    // std::string. A zero byte would make them work on different lengths.
    for (char& ch : text) ch = static_cast<char>(1 + random() % 255);  // no NUL inside
    ASSERT_EQ(Utils::hash(text.c_str()), referenceCrc(text)) << i;
  }
}

// ---- path parts ----

TEST(UtilsPath, FileNameAndExtensionPointIntoThePath) {
  struct Case {
    const char* path;
    int name;
    int extension;
  };  // offsets, -1 for null
  // The extension runs from the first dot to the end, so "x.tar.gz" gives "tar.gz" and
  // "dir.d/file" gives "d/file". A trailing slash or dot yields a pointer to the terminator, an
  // empty string rather than null.
  const Case kCases[] = {
      {"a/b/c.txt", 4, 6},
      {"c.txt", 0, 2},
      {"dir/file", 4, -1},
      {"x.tar.gz", 0, 2},
      {"intermediate/a.seq.xml", 13, 15},
      {"dir.d/file", 6, 4},  // the first dot of the whole text, folders included
      {"a/", 2, -1},
      {"x.", 0, 2},
      {"", 0, -1},
  };
  for (const Case& c : kCases) {
    // Both sides are plain char pointers, so EXPECT_EQ compares addresses, and an equal copy of
    // the text would fail.
    EXPECT_EQ(Utils::getFileName(c.path), c.path + c.name) << c.path;
    const char* expected = c.extension < 0 ? nullptr : c.path + c.extension;
    EXPECT_EQ(Utils::getFileExtension(c.path), expected) << c.path;
  }
  EXPECT_EQ(Utils::getFileName(nullptr), nullptr);
  EXPECT_EQ(Utils::getFileExtension(nullptr), nullptr);
}

TEST(UtilsPath, ResourcePathDropsFolderNameAndExtension) {
  struct Case {
    const char* path;
    const char* resource;
  };  // null for AutoString::Null
  // A dot in a folder name does not cut the path here: "native/anim.d/walk" keeps "anim.d/walk",
  // unlike getFileExtension. If nothing remains once folder and extension are dropped, as with
  // "native/.x", the result is empty, but "native/a/.b" still leaves "a/".
  const Case kCases[] = {
      {"intermediate/anim/walk.asq.xml", "anim/walk"},
      {"native/anim/walk.asq", "anim/walk"},
      {"native/anim.d/walk", "anim.d/walk"},
      {"native/x", "x"},
      {"native/x.tex", "x"},
      {"intermediate/x.tga", "x"},
      {"native/a/.b", "a/"},
      {"x.y", "x"},
      {"native/.x", nullptr},
      {".hidden", nullptr},
      {nullptr, nullptr},
  };
  for (const Case& c : kCases) {
    AutoString resource = Utils::getResourcePath(c.path);
    const char* label = c.path ? c.path : "(null)";
    if (!c.resource) {
      EXPECT_TRUE(resource.empty()) << label;
    } else {
      // Stops the test before c_str() is compared when a path was expected but none came back.
      ASSERT_FALSE(resource.empty()) << label;
      EXPECT_STREQ(resource.c_str(), c.resource) << label;
    }
  }
}

class UtilsRootPath : public testing::Test {
 protected:
  // The folder is given without a trailing slash. It has 18 characters, so with the separator a
  // path directly behind it starts at offset 19, the base for the offsets in the table.
  void SetUp() override { platform::setResourcesFolderForTesting("/games/q/resources"); }
  void TearDown() override { platform::setResourcesFolderForTesting(nullptr); }
};

TEST_F(UtilsRootPath, GetPathStartsAtTheFolderNameBehindTheRoot) {
  struct Case {
    const char* path;
    int offset;
  };  // -1 for null
  // In the third row "native/" begins at 19 and is 7 characters long, so "intermediate/" begins at
  // 26 and wins although it comes later. "sub/" and "/mnt" each shift the result by 4, to 23.
  const Case kCases[] = {
      {"/games/q/resources/native/x.tex", 19},
      {"/games/q/resources/intermediate/a/b.tga", 19},
      {"/games/q/resources/native/intermediate/x", 26},  // "intermediate/" is preferred
      {"/games/q/resources/sub/native/x", 23},
      {"/mnt/games/q/resources/native/x", 23},  // the root may occur anywhere
      {"/games/q/resources/other/x", -1},
      {"/games/q/resourcesnative/x", -1},  // the root ends with "/"
      {"/elsewhere/native/x.tex", -1},
      {"native/x.tex", -1},
  };
  for (const Case& c : kCases) {
    const char* expected = c.offset < 0 ? nullptr : c.path + c.offset;
    EXPECT_EQ(Utils::getPath(c.path), expected) << c.path;
  }
  EXPECT_EQ(Utils::getPath(nullptr), nullptr);
}

// ---- files ----

class UtilsFiles : public testing::Test {
 protected:
  void SetUp() override { mFolder = mTemporary.root(); }
  void TearDown() override {
    // The list holds plain pointers to heap entries, so they are deleted one by one before the
    // list is emptied.
    for (unsigned int i = 0; i < mList.size(); ++i) delete mList[i];
    mList.clear();
  }
  void writeFile(const std::string& name, std::size_t size) {
    // The temporary stream is closed at the end of the statement, so the full size is on disk
    // before a listing reads it.
    std::ofstream(mFolder / name, std::ios::binary) << std::string(size, 'x');
  }
  std::string path(const std::string& name) const { return (mFolder / name).string(); }

  TestFolder mTemporary;
  fs::path mFolder;
  Vector<Utils::FileInfo> mList;
};

TEST_F(UtilsFiles, FileExistsForFilesAndFolders) {
  writeFile("file.txt", 3);
  fs::create_directory(mFolder / "sub");
  EXPECT_TRUE(Utils::isFileExist(path("file.txt").c_str()));
  EXPECT_TRUE(Utils::isFileExist(path("sub").c_str()));
  EXPECT_TRUE(Utils::isFileExist(mFolder.string().c_str()));
  EXPECT_FALSE(Utils::isFileExist(path("missing").c_str()));
  // Uses a regular file as if it were a folder, which must count as missing.
  EXPECT_FALSE(Utils::isFileExist(path("file.txt/inner").c_str()));
  EXPECT_FALSE(Utils::isFileExist(""));
  EXPECT_FALSE(Utils::isFileExist(nullptr));
}

TEST_F(UtilsFiles, ListingGivesEveryEntryInByteOrderAppendedToTheList) {
  writeFile("b.txt", 1234);
  writeFile("B", 0);
  writeFile(".hidden", 5);
  writeFile("\xC3\xA9t\xC3\xA9", 7);
  fs::create_directory(mFolder / "a");
  fs::create_directory(mFolder / "Z");

  // Allocated with new because TearDown deletes each list entry. Its name would sort after
  // "b.txt", so finding it first shows that sorting leaves earlier entries in place.
  Utils::FileInfo* earlier = new Utils::FileInfo();
  std::strcpy(earlier->name, "earlier");
  mList.addLast(earlier);
  Utils::getFileList(mList, mFolder.string().c_str());

  struct Case {
    const char* name;
    u8 isDirectory;
    u64 dataSize;
  };
  // Byte order puts '.' (0x2E) before 'B' (0x42), 'Z' (0x5A), 'a' (0x61) and the UTF-8 lead byte
  // 0xC3. Files and folders are mixed, not grouped.
  const Case kExpected[] = {
      {"earlier", 0, 0},  // not cleared first
      {".hidden", 0, 5},  // hidden entries included; "." and ".." are not
      {"B", 0, 0},       {"Z", 1, 0}, {"a", 1, 0}, {"b.txt", 0, 1234}, {"\xC3\xA9t\xC3\xA9", 0, 7},
  };
  // Equal sizes are required before the loop, which indexes both lists together.
  ASSERT_EQ(mList.size(), sizeof(kExpected) / sizeof(kExpected[0]));
  for (unsigned int i = 0; i < mList.size(); ++i) {
    EXPECT_STREQ(mList[i]->name, kExpected[i].name) << i;
    EXPECT_EQ(mList[i]->isDirectory, kExpected[i].isDirectory) << kExpected[i].name;
    EXPECT_EQ(mList[i]->dataSize, kExpected[i].dataSize) << kExpected[i].name;
  }
  // A folder has only its name and flag.
  EXPECT_EQ(mList[3]->year, 0u);
}

TEST_F(UtilsFiles, ListingGivesTheModificationTimeInTheLocalZone) {
  // A zone far from UTC, so a UTC date could not pass.
  const char* oldZone = std::getenv("TZ");
  // Copied because setenv may invalidate the text getenv returned. Afterwards oldZone only tells
  // whether the variable was set.
  std::string savedZone = oldZone ? oldZone : "";
  // POSIX zone offsets count westward, so -5 means five hours ahead of UTC. The tzset call makes
  // the C library adopt the zone.
  setenv("TZ", "QQQ-5", 1);
  tzset();

  writeFile("dated.bin", 10);
  const std::time_t written = std::time(nullptr);
  Utils::getFileList(mList, mFolder.string().c_str());
  ASSERT_EQ(mList.size(), 1u);
  const Utils::FileInfo& info = *mList[0];
  std::tm local = {};
  // std::tm counts years from 1900 and months from 0, while the entry holds the calendar numbers.
  local.tm_year = info.year - 1900;
  local.tm_mon = info.month - 1;
  local.tm_mday = info.day;
  local.tm_hour = info.hour;
  local.tm_min = info.minute;
  local.tm_sec = info.second;
  // A negative value makes mktime work out daylight saving itself.
  local.tm_isdst = -1;
  const std::time_t listed = std::mktime(&local);  // read back in the same zone
  // An unset variable is not the same as an empty one, so it is removed again if it was not there
  // before.
  if (oldZone)
    setenv("TZ", savedZone.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();

  EXPECT_EQ(info.isDirectory, 0u);
  EXPECT_EQ(info.dataSize, 10u);
  // Two seconds allow for the gap between writing and reading the clock. A UTC date read back as
  // local time would be 18000 seconds off.
  EXPECT_LE(std::abs(static_cast<long>(listed - written)), 2L)
      << info.year << "-" << int(info.month) << "-" << int(info.day) << " " << int(info.hour) << ":"
      << int(info.minute) << ":" << int(info.second);
}

TEST_F(UtilsFiles, NamesThatDoNotConvertAreListedEmpty) {
  const std::string longest(254, 'n');
  const std::string tooLong(255, 'm');  // the longest Linux name; the field keeps 254 bytes
  writeFile(longest, 1);
  writeFile(tooLong, 2);
  writeFile("\xFF\xFE", 3);  // not UTF-8
  Utils::getFileList(mList, mFolder.string().c_str());

  // Entries that fail to convert are still added. Their places follow the raw names on disk, since
  // sorting by the stored names would put both empty ones first.
  ASSERT_EQ(mList.size(), 3u);
  EXPECT_EQ(std::string(mList[0]->name), "");  // the too long "mmm..." sorts before "nnn..."
  EXPECT_EQ(mList[0]->dataSize, 0u) << "fields of an unconverted entry stay unfilled";
  EXPECT_EQ(std::string(mList[1]->name), longest);
  EXPECT_EQ(mList[1]->dataSize, 1u);
  EXPECT_STREQ(mList[2]->name, "");
  EXPECT_EQ(mList[2]->dataSize, 0u);
}

// The file exists, so its listing fails only for not being a folder.
TEST_F(UtilsFiles, ListingAMissingOrNonFolderPathChangesNothing) {
  writeFile("plain.txt", 1);
  Utils::getFileList(mList, path("missing").c_str());
  Utils::getFileList(mList, path("plain.txt").c_str());
  Utils::getFileList(mList, nullptr);
  EXPECT_EQ(mList.size(), 0u);
}
