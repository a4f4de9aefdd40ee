/*
 * Checks the singleton macros on two classes that differ in their destroy macro: one clears the
 * instance pointer before the destructor runs, the other keeps it until the destructor is done.
 * Each destructor records in a static flag whether mpInstance still pointed to its object, and the
 * test reads the flag after destroy().
 */
#include "foundation/singleton.h"

#include <gtest/gtest.h>

namespace {

// Each records whether it could find itself while its destructor ran.
class Hidden {
 public:
  static Hidden* create();
  static Hidden* getInstance() { return mpInstance; }
  static void destroy();
  Hidden() { QUORVEL_SINGLETON_CLAIM(Hidden); }
  ~Hidden() { sFoundWhileEnding = mpInstance == this; }
  static Hidden* mpInstance;
  static bool sFoundWhileEnding;
};
Hidden* Hidden::mpInstance = nullptr;
// Starts as the opposite of the expected result, as does the flag in Findable, so a destructor
// that never ran fails the test.
bool Hidden::sFoundWhileEnding = true;
QUORVEL_SINGLETON_CREATE(Hidden)
QUORVEL_SINGLETON_DESTROY(Hidden)

class Findable {
 public:
  static Findable* create();
  static void destroy();
  Findable() { QUORVEL_SINGLETON_CLAIM(Findable); }
  ~Findable() { sFoundWhileEnding = mpInstance == this; }
  static Findable* mpInstance;
  static bool sFoundWhileEnding;
};
Findable* Findable::mpInstance = nullptr;
bool Findable::sFoundWhileEnding = false;
QUORVEL_SINGLETON_CREATE(Findable)
QUORVEL_SINGLETON_DESTROY_FINDABLE(Findable)

TEST(Singleton, CreateMakesOneInstanceAndDestroyClearsIt) {
  Hidden* first = Hidden::create();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Hidden::create(), first);
  EXPECT_EQ(Hidden::getInstance(), first);
  Hidden::destroy();
  EXPECT_EQ(Hidden::getInstance(), nullptr);
  EXPECT_FALSE(Hidden::sFoundWhileEnding);
  // Destroying without an instance does nothing.
  Hidden::destroy();

  Findable* findable = Findable::create();
  EXPECT_EQ(Findable::create(), findable);
  Findable::destroy();
  EXPECT_EQ(Findable::mpInstance, nullptr);
  EXPECT_TRUE(Findable::sFoundWhileEnding);
}

TEST(Singleton, ASecondConstructionStopsWithTheClassesText) {
  Hidden::create();
  // Needs the instance made above, since the claim fails when one exists already. The stop happens
  // in a child process, so this process must still destroy its own instance afterwards.
  EXPECT_DEATH(new Hidden(), "Hidden already instanced\\.");
  Hidden::destroy();
}

}  // namespace
