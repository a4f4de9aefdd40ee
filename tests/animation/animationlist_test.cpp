// Animation lists: the binary form written and read field for field, its faulty records traced
// and skipped, cut and oversized files read in bounds, and the editable form's XML.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "animation/animationlist.h"
#include "animation/animsequencer.h"
#include "object/stream.h"
#include "platform/filesystem.h"
#include "sequencer/sequencerresource.h"
#include "tests/support/resourcetesting.h"

namespace {

// Takes the bytes as they lie in memory, so the expected data has the byte order of the machine
// running the test.
std::string u32Bytes(u32 value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

// The tag, a zero word and the record count take four bytes each, so the first record starts at
// offset 12.
std::string header(u32 count) { return std::string("ANML") + u32Bytes(0) + u32Bytes(count); }

// A record is a four-byte index and a name closed by a zero byte, with no length field, so "ab"
// takes 7 bytes.
std::string record(u32 index, const std::string& name) {
  return u32Bytes(index) + name + std::string(1, '\0');
}

class AnimationLists : public ResourceFixture {
 protected:
  void SetUp() override {
    ResourceFixture::SetUp();
    // Each test gets these three sequences on disk, since a list stores only names and loading a
    // record needs the file behind it.
    for (const char* name : {"ab", "cd", "ef"}) {
      SequencerResource sequence;
      BinaryFileStream stream(nativePath(std::string(name) + ".seq").c_str(),
                              FileStream::eModeWrite);
      ASSERT_TRUE(sequence.save(stream));
    }
  }
  // A list read from the bytes, with the traces of the read.
  AnimationList* readList(const std::string& bytes, std::string* traces = nullptr) {
    const std::string file = nativePath("in.aml");
    TestFolder::writeFile(file, bytes);
    // The caller owns the returned list and gives it back with release().
    AnimationList* list = new AnimationList;
    // The capture brackets only the load, so the text compared later holds that read's traces and
    // nothing else.
    testing::internal::CaptureStderr();
    {
      BinaryFileStream stream(file.c_str(), FileStream::eModeRead);
      EXPECT_TRUE(list->load(stream));
    }
    const std::string captured = testing::internal::GetCapturedStderr();
    if (traces != nullptr) *traces = captured;
    return list;
  }
  // The inner block closes the stream before the file is read back; otherwise buffered bytes might
  // not have arrived yet.
  std::string savedBytes(AnimationList* list) {
    const std::string file = nativePath("out.aml");
    {
      BinaryFileStream stream(file.c_str(), FileStream::eModeWrite);
      EXPECT_TRUE(list->save(stream));
    }
    return TestFolder::readFile(file);
  }
  static std::string slotPath(AnimationList* list, u32 index) {
    SequencerResource* sequence = list->getAnimation(index);
    // The dash stands for an empty slot, so tables can state a path and an empty slot in the same
    // string column.
    if (sequence == nullptr) return "-";
    return sequence->getPath().c_str();
  }
};

TEST_F(AnimationLists, EmptyListIsTheTwelveByteHeader) {
  AnimationList* empty = new AnimationList;
  const std::string bytes = savedBytes(empty);
  EXPECT_EQ(bytes, header(0));
  empty->release();
  AnimationList* list = readList(bytes);
  for (u32 i = 0; i < AnimationList::kSlotNum; ++i) EXPECT_EQ(list->getAnimation(i), nullptr) << i;
  // 64 is one past the last slot, and asking for it yields null instead of reading beyond the
  // slots.
  EXPECT_EQ(list->getAnimation(64), nullptr);
  list->release();
}

TEST_F(AnimationLists, FirstAndLastSlotsRoundTripInSlotOrder) {
  const std::string bytes = header(2) + record(0, "ab") + record(63, "cd");
  // 12 bytes of header and two records of 7 make 26.
  ASSERT_EQ(bytes.size(), 26u);
  AnimationList* list = readList(bytes);
  EXPECT_EQ(slotPath(list, 0), "native/ab.seq");
  EXPECT_EQ(slotPath(list, 63), "native/cd.seq");
  for (u32 i = 1; i < 63; ++i) EXPECT_EQ(list->getAnimation(i), nullptr) << i;
  // Saving gives the same bytes back, so the count written covers the two filled slots and not all
  // 64.
  EXPECT_EQ(savedBytes(list), bytes);
  list->release();
}

TEST_F(AnimationLists, FaultyRecordsAreTracedAndSkipped) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* traces;
    const char* slot1;
  };
  // A rejected record must still have its name consumed, or the next index would be read from the
  // middle of it. Null traces means the text is not compared, while an empty string demands
  // silence; 256 is the first name length over the limit.
  const Case cases[] = {
      {"index 70 then 1", header(2) + record(70, "ab") + record(1, "cd"), "Invalid index(70).\n",
       "native/cd.seq"},
      {"the later duplicate wins", header(2) + record(1, "ab") + record(1, "cd"),
       "Reduplicated index found(1).\n", "native/cd.seq"},
      {"a missing sequence leaves the slot empty", header(1) + record(1, "none"), nullptr, "-"},
      {"a name over 255 bytes", header(2) + record(1, std::string(256, 'x')) + record(2, "ab"), "",
       "-"},
  };
  for (const Case& c : cases) {
    std::string traces;
    AnimationList* list = readList(c.bytes, &traces);
    if (c.traces != nullptr) {
      EXPECT_EQ(traces, c.traces) << c.what;
    }
    EXPECT_EQ(slotPath(list, 1), c.slot1) << c.what;
    // 70 % 64 is 6, the slot that would be filled if a bad index were wrapped round instead of
    // refused.
    for (u32 i : {0u, 70u % 64u}) EXPECT_EQ(list->getAnimation(i), nullptr) << c.what;
    list->release();
  }
  // The record after a long name is read as usual.
  AnimationList* list = readList(header(2) + record(1, std::string(300, 'x')) + record(2, "ab"));
  // All 300 bytes and the closing zero have to be skipped for the second index to be read from the
  // right place.
  EXPECT_EQ(slotPath(list, 2), "native/ab.seq");
  list->release();
}

TEST_F(AnimationLists, CutAndOversizedFilesReadWhatIsThere) {
  const std::string full = header(3) + record(0, "ab") + record(5, "cd") + record(9, "ef");
  // Tries each length from an empty file to the full 33 bytes, and readList() expects load() to
  // succeed every time. Records end at 19, 26 and 33, so at 18 the name "ab" is there but its
  // closing zero is not, and the slot stays empty.
  for (size_t cut = 0; cut <= full.size(); ++cut) {
    AnimationList* list = readList(full.substr(0, cut));
    EXPECT_EQ(slotPath(list, 0), cut >= 19 ? "native/ab.seq" : "-") << cut;
    EXPECT_EQ(slotPath(list, 5), cut >= 26 ? "native/cd.seq" : "-") << cut;
    EXPECT_EQ(slotPath(list, 9), cut >= 33 ? "native/ef.seq" : "-") << cut;
    list->release();
  }
  // A count far beyond the records, and records beyond the count.
  AnimationList* list = readList(header(0xFFFFFFFFu) + record(3, "ab"));
  // The end of the file stops the read, not the count, and the record read before it is kept.
  EXPECT_EQ(slotPath(list, 3), "native/ab.seq");
  list->release();
  list = readList(header(1) + record(3, "ab") + record(4, "cd"));
  // A count of 1 ends the read after slot 3, although another whole record follows.
  EXPECT_EQ(slotPath(list, 4), "-");
  list->release();
}

TEST_F(AnimationLists, LoadingReleasesWhatTheListHeld) {
  AnimationList* list = readList(header(2) + record(7, "ab") + record(8, "cd"));
  SequencerResource* held = list->getAnimation(8);
  ASSERT_NE(held, nullptr);
  // This extra reference keeps the sequence alive after the list lets go, so that its count can
  // still be read.
  held->addRef();
  const int before = held->getRef();
  {
    TestFolder::writeFile(nativePath("again.aml"), header(1) + record(7, "ab"));
    BinaryFileStream stream(nativePath("again.aml").c_str(), FileStream::eModeRead);
    EXPECT_TRUE(list->load(stream));
  }
  // Exactly one reference less is the list's own; the one taken above is still there.
  EXPECT_EQ(held->getRef(), before - 1);
  EXPECT_EQ(list->getAnimation(8), nullptr);
  EXPECT_EQ(slotPath(list, 7), "native/ab.seq");
  list->removeAll();
  EXPECT_EQ(list->getAnimation(7), nullptr);
  EXPECT_TRUE(list->isModified());
  held->release();
  list->release();
}

TEST_F(AnimationLists, EditableListNamesItsAnimationsInXml) {
  {
    // The sequence has to exist on disk before createResource() can find it by name.
    AnimResource animation;
    TextFileStream stream(intermediatePath("walk.asq.xml").c_str(), FileStream::eModeWrite);
    ASSERT_TRUE(animation.save(stream));
  }
  AnimResource* walk = mpSystem->createResource<AnimResource>("walk");
  ASSERT_NE(walk, nullptr);
  AnimationListIntermediate* list = new AnimationListIntermediate;
  list->setAnimation(2, walk);
  list->setAnimation(2, walk);
  // One reference is the test's and one the slot's. Setting the same resource twice must not add
  // another, or the sequence would never be freed.
  EXPECT_EQ(walk->getRef(), 2);
  {
    TextFileStream stream(intermediatePath("set.aml.xml").c_str(), FileStream::eModeWrite);
    ASSERT_TRUE(list->save(stream));
  }
  list->release();
  AnimationListIntermediate* read = mpSystem->createResource<AnimationListIntermediate>("set");
  ASSERT_NE(read, nullptr);
  // The test still holds walk while the list is read, and the list must share that object instead
  // of loading a second copy.
  EXPECT_EQ(read->getAnimation(2), walk);
  EXPECT_EQ(read->getAnimation(0), nullptr);
  // Filling slots during a load must not count as an edit, or a list that was merely opened would
  // ask to be saved.
  EXPECT_FALSE(read->isModified());
  EXPECT_FALSE(read->isUpdated());
  EXPECT_EQ(read->getPath(), "intermediate/set.aml.xml");
  read->release();
  walk->release();

  // A refused text loads nothing.
  TestFolder::writeFile(intermediatePath("bad.aml.xml"), "<AnimationListIntermediate><");
  AnimationListIntermediate bad;
  testing::internal::CaptureStderr();
  {
    TextFileStream stream(intermediatePath("bad.aml.xml").c_str(), FileStream::eModeRead);
    EXPECT_FALSE(bad.load(stream));
  }
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(bad.getAnimation(0), nullptr);
}

// A list whose writes do not all reach the file answers false, and the file keeps what it held:
// the first write (the header) and a later one (a record's name) fail on a full disk.
TEST_F(AnimationLists, ASaveWhoseWritesFailAnswersFalse) {
  AnimationList* list = readList(header(2) + record(0, "ab") + record(63, "cd"));
  const std::string file = nativePath("out.aml");
  TestFolder::writeFile(file, "old");
  // The number is how many writes succeed before one fails, so 0 fails at once and 4 fails with
  // part of the list already written.
  for (unsigned int passing : {0u, 4u}) {
    platform::setSaveFailureForTesting(platform::eSaveWrite, ENOSPC, passing);
    testing::internal::CaptureStderr();
    bool saved;
    bool closed;
    {
      BinaryFileStream stream(file.c_str(), FileStream::eModeWrite);
      saved = list->save(stream);
      // The explicit close gives its result, which a destructor could not report. The file must
      // hold its old text even after the stream is gone.
      closed = stream.close();
    }
    testing::internal::GetCapturedStderr();
    // The failure setting is global, so it is cleared before the checks and does not reach later
    // saves.
    platform::clearSaveFailuresForTesting();
    EXPECT_FALSE(saved) << passing;
    EXPECT_FALSE(closed) << passing;
    EXPECT_EQ(TestFolder::readFile(file), "old") << passing;
  }
  list->release();
}

// An editable list or animation sequence whose file is empty, or holds an object of another
// class, is refused rather than read as an empty one.
TEST_F(AnimationLists, EmptyOrForeignXmlFilesAreRefused) {
  // This text is well-formed XML, so the refusal has to come from the class it names and not from
  // the parser.
  const std::string foreign = "<?xml version=\"1.0\"?>\n<Other typeinfo=\"Other\" />\n";
  for (const std::string& text : {std::string(), foreign}) {
    TestFolder::writeFile(intermediatePath("x.aml.xml"), text);
    TestFolder::writeFile(intermediatePath("x.asq.xml"), text);
    AnimationListIntermediate list;
    AnimResource animation;
    // One capture spans both loads, so each message is searched for in the joined text instead of
    // being compared whole.
    testing::internal::CaptureStderr();
    {
      TextFileStream stream(intermediatePath("x.aml.xml").c_str(), FileStream::eModeRead);
      EXPECT_FALSE(list.load(stream)) << text;
    }
    {
      TextFileStream stream(intermediatePath("x.asq.xml").c_str(), FileStream::eModeRead);
      EXPECT_FALSE(animation.load(stream)) << text;
    }
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_NE(trace.find("x.aml.xml refused: no AnimationListIntermediate in it.\n"),
              std::string::npos)
        << trace;
    EXPECT_NE(trace.find("x.asq.xml refused: no AnimResource in it.\n"), std::string::npos)
        << trace;
  }
}

}  // namespace
