// A fresh folder per test under the system's temporary folder, removed with everything in it
// afterwards, and whole-file reads and writes that bypass the system's streams. Standard C++
// only: every layer's tests may use it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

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
  const std::filesystem::path& root() const { return mPath; }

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
