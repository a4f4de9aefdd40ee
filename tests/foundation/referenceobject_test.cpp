/*
 * Follows the reference count from construction to the last release, once with an end() that just
 * counts and once with the default end(), which deletes the object.
 */
#include "foundation/referenceobject.h"

#include <gtest/gtest.h>

namespace {

// Counts its ends and stays alive, so a release after the last one can be observed.
class Counted : public ReferenceObject {
 public:
  void end() override { ++mEnds; }
  int mEnds = 0;
};

class Deleted : public ReferenceObject {
 public:
  explicit Deleted(bool* gone) : mpGone(gone) {}
  ~Deleted() override { *mpGone = true; }

 private:
  // Points to a flag in the test, because the object cannot be asked anything once it is deleted.
  bool* mpGone;
};

}  // namespace

TEST(ReferenceObject, CountStartsAtOneAndFollowsAddRefAndRelease) {
  Counted object;
  EXPECT_EQ(object.getRef(), 1);
  object.addRef();
  object.addRef();
  EXPECT_EQ(object.getRef(), 3);
  object.release();
  object.release();
  EXPECT_EQ(object.getRef(), 1);
  EXPECT_EQ(object.mEnds, 0);
  object.release();
  EXPECT_EQ(object.getRef(), 0);
  EXPECT_EQ(object.mEnds, 1);
}

TEST(ReferenceObject, DefaultEndDeletesOnTheLastRelease) {
  bool gone = false;
  Deleted* object = new Deleted(&gone);
  object->addRef();
  object->release();
  EXPECT_FALSE(gone);
  object->release();
  EXPECT_TRUE(gone);
}

TEST(ReferenceObjectDeathTest, ReleaseAfterTheLastIsUnderflow) {
  Counted object;
  object.release();
  EXPECT_DEATH(object.release(),
               "^foundation/referenceobject\\.cpp\\([0-9]+\\) : Reference counter underflow\\.\n$");
  // The fatal release happened in the death test's child process, so this process still sees the
  // single end from the first release.
  EXPECT_EQ(object.mEnds, 1);
}
