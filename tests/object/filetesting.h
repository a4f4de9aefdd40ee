// Files for the tests of the streams and the file forms: a fresh folder per test, removed with
// everything in it afterwards, and whole-file reads and writes that bypass the streams.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/allocator.h"
#include "foundation/autostring.h"
#include "object/stream.h"
#include "object/workmemory.h"

// The allocators of a running application that the file forms use: "String" for every string
// and "Temp" for the work memory. Their leak checks at the end show that every block of work
// memory went back.
class FileFormsEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    AutoString::setAllocator(new GPAllocator(2u << 20, "String", nullptr, 32, true));
    mpTemp = new GPAllocator(16u << 20, "Temp", nullptr, 32, true);
    WorkMemory::setAllocator(mpTemp);
  }
  void TearDown() override {
    WorkMemory::setAllocator(nullptr);
    delete mpTemp;
    AutoString::deleteAllocator();
  }
  static GPAllocator* getTemp() { return mpTemp; }

 private:
  static inline GPAllocator* mpTemp = nullptr;
};
inline testing::Environment* const kFileFormsEnvironment =
    testing::AddGlobalTestEnvironment(new FileFormsEnvironment);

class TestFolder {
 public:
  TestFolder() {
    std::random_device random;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("quorvel_") + (test != nullptr ? test->name() : "files") + "_" +
                       std::to_string(random());
    mPath = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(mPath);
  }
  ~TestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  std::string path(const char* name) const { return (mPath / name).string(); }

  // The names of the entries, sorted.
  std::vector<std::string> list() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mPath)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }
  static void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  static bool exists(const std::string& path) { return std::filesystem::exists(path); }

 private:
  std::filesystem::path mPath;
};

// A stream opened for writing that takes only so many bytes, as a full disk would; past its
// budget every write transfers nothing.
template <typename FileStreamType, typename Data>
class ShortStream : public FileStreamType {
 public:
  ShortStream(const char* path, unsigned int budget) : FileStreamType(path, 1), mBudget(budget) {}
  unsigned int write(Data data, unsigned int n) override {
    ++mWrites;
    unsigned int take = n < mBudget ? n : mBudget;
    // A text write of 0 bytes would take the data as NUL-terminated text.
    if (take == 0) return 0;
    mBudget -= take;
    return FileStreamType::write(data, take);
  }
  // The writes asked of the stream so far.
  unsigned int getWrites() const { return mWrites; }

 private:
  unsigned int mBudget;
  unsigned int mWrites = 0;
};
using ShortBinaryStream = ShortStream<BinaryFileStream, const void*>;
using ShortTextStream = ShortStream<TextFileStream, const char*>;
