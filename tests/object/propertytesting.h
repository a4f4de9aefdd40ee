// The "String" allocator that string properties and string values need, set for the whole test
// program; its leak check at the end shows that every string, and so every string property,
// went.
#pragma once

#include <gtest/gtest.h>

#include "foundation/allocator.h"
#include "foundation/autostring.h"

class StringAllocatorEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    AutoString::setAllocator(new GPAllocator(1u << 20, "String", nullptr, 32, true));
  }
  void TearDown() override { AutoString::deleteAllocator(); }
};
inline testing::Environment* const kStringAllocatorEnvironment =
    testing::AddGlobalTestEnvironment(new StringAllocatorEnvironment);
