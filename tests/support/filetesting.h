// Files for the tests of the streams and the file forms: the allocators the forms use, the
// test folders of testfolder.h, and a stream that runs out of room as a full disk would.
#pragma once

#include <gtest/gtest.h>

#include "foundation/allocator.h"
#include "foundation/autostring.h"
#include "object/stream.h"
#include "object/workmemory.h"
#include "tests/support/testfolder.h"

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
