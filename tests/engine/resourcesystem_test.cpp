/*
 * Drives the shared map that turns a name and a class into one counted resource, filed under the
 * hash of a root-relative path such as "native/a.note". A request takes the native file if it
 * loads and otherwise converts the intermediate text file; the last release takes the entry out
 * again, so many tests end by checking that getResourceNum is 0. Later tests reach the same lookup
 * through queued requests, which the test pops and executes itself. Much of the checking reads
 * captured stderr, so each capture opens before the call it watches and closes before the next
 * begins. A test that changes process-wide state, such as sExtension or a save failure, puts it
 * back itself.
 */
#include "engine/resourcesystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/systemmanager.h"
#include "object/objectproperty.h"
#include "object/propertylist.h"
#include "platform/filesystem.h"
#include "tests/object/xmltesting.h"
#include "tests/support/resourcetesting.h"

namespace {

// Adds nothing to the fixture; it gives these tests a suite of their own, apart from the odd-root
// suite below, which builds the fixture with another root.
class ResourceSystemTest : public ResourceFixture {};

TEST_F(ResourceSystemTest, StartsWithItsTraceTypeListAndPhases) {
  EXPECT_NE(mStartTraces.find("ResourceSystem : start.\n"), std::string::npos) << mStartTraces;
  EXPECT_EQ(ResourceSystem::getInstance(), mpSystem);
  // Calling create() while a system runs hands back that system, whereas the bare constructor is
  // fatal, as the next test shows.
  EXPECT_EQ(ResourceSystem::create(), mpSystem);
  EXPECT_FALSE(mpSystem->isPreprocessEnable());
  EXPECT_TRUE(mpSystem->isUpdateEnable());
  EXPECT_FALSE(mpSystem->isPostprocessEnable());
  EXPECT_STREQ(mpSystem->getTypeInfo()->getName(), "ResourceSystem");
  EXPECT_STREQ(mpSystem->getTypeInfo()->getBase()->getName(), "System");

  std::vector<std::string> names;
  const Vector<const TypeInfo>& types = mpSystem->getTypeList();
  for (unsigned int i = 0; i < types.size(); ++i) names.push_back(types[i]->getName());
  // ResourceBase is listed although createResource refuses it, so being in this list is not enough
  // to be creatable. ResourceSystem is a System and not a resource, hence its absence.
  EXPECT_NE(std::find(names.begin(), names.end(), "ResourceBase"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "NoteResource"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "NoteTextResource"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "ResourceSystem"), names.end());

  // Destroyed after the render system, which does not run here.
  mpSystem->setup();
  // The missing system is recorded as a null entry and not skipped: the size is 1 and the one
  // element is null. Code that walks the dependencies has to expect that.
  ASSERT_EQ(mpSystem->getDestroyDependency().size(), 1u);
  EXPECT_EQ(*mpSystem->getDestroyDependency().begin(), nullptr);
  EXPECT_TRUE(mpSystem->getUpdateDependency().empty());
}

TEST_F(ResourceSystemTest, ASecondInstanceIsFatal) {
  // EXPECT_DEATH runs the statement in a child process, so the abort does not touch the system of
  // this one. The message is a regular expression, hence the escaped dot.
  EXPECT_DEATH(new ResourceSystem(), "ResourceSystem already instanced\\.");
}

TEST_F(ResourceSystemTest, ExtensionsNameTheirClasses) {
  const int alive = NoteResource::sAlive;
  // An extension is matched whole: "note.txt" has its own class, and its last part "txt" alone
  // names none.
  EXPECT_EQ(mpSystem->getTypeInfoByExtension("note"), NoteResource::getStaticTypeInfo());
  EXPECT_EQ(mpSystem->getTypeInfoByExtension("note.txt"), NoteTextResource::getStaticTypeInfo());
  EXPECT_EQ(mpSystem->getTypeInfoByExtension("sketch"), SketchResource::getStaticTypeInfo());
  EXPECT_EQ(mpSystem->getTypeInfoByExtension("txt"), nullptr);
  EXPECT_EQ(mpSystem->getTypeInfoByExtension(""), nullptr);
  EXPECT_EQ(mpSystem->getTypeInfoByExtension(nullptr), nullptr);
  // The temporary instances asked are gone.
  EXPECT_EQ(NoteResource::sAlive, alive);
}

// Each successful request adds one reference to the shared instance, whichever call loaded it, so
// every request here needs its own release.
TEST_F(ResourceSystemTest, OneNameGivesOneSharedInstance) {
  writeNative("a", 7);
  writeText("t", 3);
  const int alive = NoteResource::sAlive;
  NoteResource* first = note("a");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->mValue, 7);
  EXPECT_EQ(first->getRef(), 1);
  NoteResource* second = note("a");
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->getRef(), 2);
  // The second call's fresh instance is gone at once.
  EXPECT_EQ(NoteResource::sAlive, alive + 1);
  EXPECT_TRUE(first->getPath() == "native/a.note");
  // The key is the hash of folder, name and extension together, so the same name asked as a note
  // and as a text gives two separate entries.
  EXPECT_EQ(first->getHash(), Utils::hash("native/a.note"));
  EXPECT_EQ(mpSystem->findResource(first->getHash()), first);

  // The capture spans both requests but only one loading line is expected: the second is answered
  // from the map without loading the file again.
  testing::internal::CaptureStderr();
  NoteTextResource* text = noteText("t");
  NoteTextResource* again = noteText("t");
  const std::string traces = testing::internal::GetCapturedStderr();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(again, text);
  EXPECT_EQ(text->getRef(), 2);
  EXPECT_EQ(text->mValue, 3);
  EXPECT_TRUE(text->getPath() == "intermediate/t.note.txt");
  EXPECT_EQ(resourceLines(traces),
            "Resource " + intermediatePath("t.note.txt") + " loading success.\n");
  // Four requests, two entries: "native/a.note" and "intermediate/t.note.txt".
  EXPECT_EQ(mpSystem->getResourceNum(), 2u);

  // first and second are the same pointer, as are text and again; the four releases match the four
  // requests and bring both counts from 2 to 0.
  first->release();
  second->release();
  text->release();
  again->release();
  EXPECT_EQ(mpSystem->getResourceNum(), 0u);
  EXPECT_EQ(NoteResource::sAlive, alive);
}

// Without a name the candidates run newfile, newfile0, newfile1 and so on. The first note gets
// newfile, the file on disk blocks newfile0, and the second note gets newfile1. The text starts
// again at newfile, because its folder and extension make a different path.
TEST_F(ResourceSystemTest, NullNamesTakeTheFirstFreeNewfileName) {
  TestFolder::writeFile(nativePath("newfile0.note"), nativeContent(1));
  NoteResource* first = mpSystem->createResource<NoteResource>(nullptr);
  NoteResource* second = mpSystem->createResource<NoteResource>(nullptr);
  NoteTextResource* text = mpSystem->createResource<NoteTextResource>(nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(first->getPath() == "native/newfile.note");
  // newfile0 exists on disk.
  EXPECT_TRUE(second->getPath() == "native/newfile1.note");
  EXPECT_TRUE(text->getPath() == "intermediate/newfile.note.txt");
  EXPECT_EQ(first->getRef(), 1);
  EXPECT_FALSE(first->isModified());
  EXPECT_EQ(first->mValue, 0);  // not loaded
  // Nameless resources are filed under their generated path like any other, so they can be found
  // and must be released.
  EXPECT_EQ(mpSystem->findResource(Utils::hash("native/newfile1.note")), second);
  first->release();
  second->release();
  text->release();
  EXPECT_EQ(mpSystem->getResourceNum(), 0u);
}

// With no native file, the text file is loaded, its value 42 is carried into a note, and that note
// is saved as the native file and registered under the native path.
TEST_F(ResourceSystemTest, MissingNativeFileIsConvertedFromItsIntermediate) {
  writeText("sub_a", 42);
  const int texts = NoteTextResource::sAlive;
  testing::internal::CaptureStderr();
  NoteResource* converted = note("sub_a");
  const std::string traces = testing::internal::GetCapturedStderr();
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(converted->mValue, 42);
  // The result has to reach the disk as well as memory, or each later run would need the
  // intermediate again.
  EXPECT_EQ(TestFolder::readFile(nativePath("sub_a.note")), nativeContent(42));
  EXPECT_TRUE(converted->getPath() == "native/sub_a.note");
  // The intermediate was loaded for the conversion only and is gone again.
  EXPECT_EQ(NoteTextResource::sAlive, texts);
  EXPECT_EQ(mpSystem->findResource(Utils::hash("intermediate/sub_a.note.txt")), nullptr);
  EXPECT_EQ(mpSystem->getResourceNum(), 1u);
  // The missing native file leaves no line of its own here; only the load of the intermediate is
  // reported.
  EXPECT_EQ(resourceLines(traces),
            "Resource " + intermediatePath("sub_a.note.txt") + " loading success.\n");
  converted->release();
}

TEST_F(ResourceSystemTest, IntermediateHeldByAnEditorStaysAfterTheConversion) {
  writeText("held", 5);
  NoteTextResource* edited = noteText("held");
  ASSERT_NE(edited, nullptr);
  NoteResource* converted = note("held");
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(converted->mValue, 5);
  // The conversion must leave the editor's reference as it was. If it dropped one too many, the
  // count would reach 0 and the edited text would be freed under its holder.
  EXPECT_EQ(edited->getRef(), 1);
  EXPECT_EQ(mpSystem->findResource(edited->getHash()), edited);
  converted->release();
  edited->release();
}

TEST_F(ResourceSystemTest, NeitherFileGivesNullAndTracesTheIntermediatePath) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(note("nothing"), nullptr);
  const std::string traces = testing::internal::GetCapturedStderr();
  // The intermediate is the last place tried, so its path is the one reported as failed.
  EXPECT_EQ(resourceLines(traces),
            "Resource " + intermediatePath("nothing.note.txt") + " loading fail.\n");
  EXPECT_FALSE(TestFolder::exists(nativePath("nothing.note")));
  EXPECT_EQ(mpSystem->getResourceNum(), 0u);
}

// The text file holding -1 exists but gives no note. The request must then fail without a trace on
// disk, whether or not a native file was there before.
TEST_F(ResourceSystemTest, FailedConversionLeavesNoNativeFileAndKeepsAnExistingOne) {
  writeText("bad", -1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(note("bad"), nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(TestFolder::exists(nativePath("bad.note")));

  // A damaged native file is not truncated by a conversion that fails.
  TestFolder::writeFile(nativePath("bad.note"), "damaged");
  testing::internal::CaptureStderr();
  EXPECT_EQ(note("bad"), nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(TestFolder::readFile(nativePath("bad.note")), "damaged");
  EXPECT_EQ(mpSystem->getResourceNum(), 0u);
  // Listing the whole folder, and not just testing for one name, also catches a temporary or
  // half-written file left beside the damaged one.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(mRoot + "/native"))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"bad.note"});
}

// A conversion whose native file cannot be put in place (the folder refuses the rename) is
// a failed save: traced with the native path, no resource, the damaged file stays; once the
// folder lets it, the same request converts.
TEST_F(ResourceSystemTest, ConversionThatCannotBeSavedIsTracedAndGivesNoResource) {
  // The damaged native file fails to load, which sends the request to the conversion, and it gives
  // the failed save an existing file that must survive.
  TestFolder::writeFile(nativePath("locked.note"), "damaged");
  writeText("locked", 7);
  // Makes the rename step of a save fail with EACCES. The setting outlives the call, so it is
  // cleared below before the second request, which has to save for real.
  platform::setSaveFailureForTesting(platform::eSaveRename, EACCES, 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(note("locked"), nullptr);
  const std::string traces = testing::internal::GetCapturedStderr();
  platform::clearSaveFailuresForTesting();
  // The trace has two lines, the path and then the system's text for the error. It is searched for
  // within the output, which may hold other lines such as the load of the intermediate.
  EXPECT_NE(traces.find("Save failed: " + nativePath("locked.note") + "\n" + std::strerror(EACCES) +
                        "\n"),
            std::string::npos)
      << traces;
  EXPECT_EQ(TestFolder::readFile(nativePath("locked.note")), "damaged");
  EXPECT_EQ(mpSystem->getResourceNum(), 0u);

  // The failed request left nothing in the map, so this one starts afresh: native file, then
  // intermediate, then save.
  NoteResource* converted = note("locked");
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(converted->mValue, 7);
  converted->release();
  // Neither the failed save nor the good one may leave a second file in the folder.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(mRoot + "/native"))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"locked.note"});
}

// A native file that does not load is treated like a missing one: the text is converted and "NOT"
// is overwritten with the content for 11.
TEST_F(ResourceSystemTest, DamagedNativeFileIsMadeAgainFromItsIntermediate) {
  TestFolder::writeFile(nativePath("redo.note"), "NOT");
  writeText("redo", 11);
  NoteResource* converted = note("redo");
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(converted->mValue, 11);
  EXPECT_EQ(TestFolder::readFile(nativePath("redo.note")), nativeContent(11));
  // Only the converted note is registered; the attempt on the damaged file leaves no entry, so a
  // single release empties the map.
  EXPECT_EQ(mpSystem->getResourceNum(), 1u);
  converted->release();
  EXPECT_EQ(mpSystem->getResourceNum(), 0u);
}

TEST_F(ResourceSystemTest, NamesOutsideTheContentTreeAreRefused) {
  // Were "../outside" taken, the conversion would read and write beside the two trees.
  TestFolder::writeFile(mRoot + "/outside.note.txt", "9\n");
  std::filesystem::create_directories(mRoot + "/native/sub");
  writeNative("sub/in", 1);
  writeNative("a..b", 2);
  // A ".." that stands as a whole path part is refused wherever it comes, even in "sub/..", which
  // does not climb above the native folder. An absolute path is refused too. In "a..b" the dots
  // are just part of a file name, so that name is allowed below.
  const char* kRefused[] = {"../outside", "sub/../../outside", "/etc/passwd", "..", "sub/.."};
  for (const char* name : kRefused) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(note(name), nullptr) << name;
    const std::string traces = testing::internal::GetCapturedStderr();
    // The refusal has to be the entire output: a loading line beside it would mean that a file had
    // been tried before the name was checked.
    EXPECT_EQ(traces, std::string("Resource ") + name + " refused: outside the content folders.\n")
        << name;
  }
  // This is where "native/../outside.note" would land if the first name had been converted.
  EXPECT_FALSE(TestFolder::exists(mRoot + "/outside.note"));
  const char* kAllowed[] = {"sub/in", "a..b"};
  for (const char* name : kAllowed) {
    NoteResource* resource = note(name);
    ASSERT_NE(resource, nullptr) << name;
    resource->release();
  }
}

// The three cases are no class at all, the resource base itself, and a class that is not a
// resource.
TEST_F(ResourceSystemTest, OnlyInstantiableResourceClassesAreCreated) {
  struct Case {
    const TypeInfo* type;
    const char* trace;
  };
  const Case kCases[] = {
      {nullptr, "Resource class (null) refused.\n"},
      {ResourceBase::getStaticTypeInfo(), "Resource class ResourceBase refused.\n"},
      {SystemManager::getStaticTypeInfo(), "Resource class SystemManager refused.\n"},
  };
  for (const Case& c : kCases) {
    testing::internal::CaptureStderr();
    // The class is checked with a name and without one, so the same line is expected twice. The
    // call with a null name must not slip past the check by taking the newfile route.
    EXPECT_EQ(mpSystem->createResource("a", c.type), nullptr);
    EXPECT_EQ(mpSystem->createResource(nullptr, c.type), nullptr);
    const std::string traces = testing::internal::GetCapturedStderr();
    EXPECT_EQ(traces, std::string(c.trace) + c.trace);
  }
}

TEST_F(ResourceSystemTest, AnotherClassUnderTheSamePathIsNotHandedOut) {
  writeNative("same", 3);
  NoteResource* resource = note("same");
  ASSERT_NE(resource, nullptr);
  // Gives the sketch class the extension of notes, so both classes now ask for "native/same.note"
  // and get the same hash. Finding an entry is then not enough: its class must fit too, or the
  // caller would treat a note as a sketch.
  SketchResource::sExtension = "note";
  // Twice: the second lookup knows the class's files from the first.
  EXPECT_EQ(mpSystem->createResource("same", SketchResource::getStaticTypeInfo()), nullptr);
  EXPECT_EQ(mpSystem->createResource("same", SketchResource::getStaticTypeInfo()), nullptr);
  // sExtension is static, so it has to be restored before other tests look up "sketch" or "note".
  SketchResource::sExtension = "sketch";
  // The two refused lookups must not leave a reference behind, or the release below would not free
  // the note.
  EXPECT_EQ(resource->getRef(), 1);
  resource->release();
}

TEST_F(ResourceSystemTest, UpdateClearsTheUpdatedMarks) {
  writeNative("a", 1);
  writeNative("b", 2);
  NoteResource* a = note("a");
  NoteResource* b = note("b");
  a->setModify();
  b->setModify();
  // update() clears the updated mark but leaves the modified one: an edit that is not saved yet
  // must stay known after the update.
  mpSystem->update();
  EXPECT_FALSE(a->isUpdated());
  EXPECT_FALSE(b->isUpdated());
  EXPECT_TRUE(a->isModified());
  a->release();
  b->release();
}

TEST_F(ResourceSystemTest, UnsavedResourcesAreTracedInHashOrder) {
  const char* kNames[] = {"a", "b", "c"};
  std::vector<NoteResource*> kept;
  std::vector<std::pair<unsigned int, std::string>> expected;
  for (const char* name : kNames) {
    writeNative(name, 1);
    kept.push_back(note(name));
    std::string path = std::string("native/") + name + ".note";
    // The pair puts the hash first so that std::sort orders by hash; the path would only decide
    // between equal hashes.
    expected.emplace_back(Utils::hash(path.c_str()), path);
  }
  // "b" is saved (or never edited): not traced.
  kept[0]->setModify();
  kept[2]->setModify();
  // Index 1 is still "b" here because the entries are in name order. The erase therefore has to
  // come before the sort, which may move "b" anywhere.
  expected.erase(expected.begin() + 1);
  std::sort(expected.begin(), expected.end());
  std::string report;
  for (const auto& entry : expected) report += "Unsaved resource.(" + entry.second + ")\n";
  testing::internal::CaptureStderr();
  // The return value counts the traced resources: three are alive, two of them modified.
  EXPECT_EQ(mpSystem->traceUnsaved(), 2u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), report);
  for (NoteResource* resource : kept) resource->release();
}

TEST_F(ResourceSystemTest, DestroyingAResourceRemovesExactlyItsOwnEntry) {
  writeNative("a", 1);
  writeNative("b", 2);
  NoteResource* a = note("a");
  NoteResource* b = note("b");
  // Read before the release, because that release is the last one and frees the object.
  const unsigned int hashA = a->getHash();
  a->release();
  EXPECT_EQ(mpSystem->findResource(hashA), nullptr);
  EXPECT_EQ(mpSystem->findResource(b->getHash()), b);
  // removeResource takes out whatever is filed under the hash.
  mpSystem->removeResource(b->getHash());
  EXPECT_EQ(mpSystem->getResourceNum(), 0u);
  // b is still alive but no longer listed, so the same path loads a second instance with the same
  // hash. When b is freed, it must check that the entry is really its own; going by the hash alone
  // would take newB out of the map while it is in use.
  NoteResource* newB = note("b");
  EXPECT_NE(newB, b);
  b->release();  // leaves the new instance's entry alone
  EXPECT_EQ(mpSystem->findResource(newB->getHash()), newB);
  newB->release();
}

TEST_F(ResourceSystemTest, LeaksAreReportedInHashOrderAtTheEnd) {
  const char* kNames[] = {"a", "b", "c", "d"};
  std::vector<NoteResource*> kept;
  std::vector<std::pair<unsigned int, std::string>> expected;
  for (const char* name : kNames) {
    writeNative(name, 1);
    kept.push_back(note(name));
    std::string path = std::string("native/") + name + ".note";
    expected.emplace_back(Utils::hash(path.c_str()), path);
  }
  // Sorting by hash gives the report a fixed order that does not depend on the order of loading.
  std::sort(expected.begin(), expected.end());
  std::string report;
  for (const auto& entry : expected) report += "Resource leak.(" + entry.second + ")\n";
  testing::internal::CaptureStderr();
  mpSystem->destroy();
  const std::string traces = testing::internal::GetCapturedStderr();
  // The whole output is compared, so the leak lines must come before the end line and each kept
  // note must appear exactly once.
  EXPECT_EQ(traces, report + "ResourceSystem : end.\n");
  EXPECT_EQ(ResourceSystem::getInstance(), nullptr);
  // Still alive, and freed without a system to leave.
  for (NoteResource* resource : kept) resource->release();
}

TEST_F(ResourceSystemTest, PathFromTheStreamCannotRenameAResource) {
  // A loader names its resource after the stream; the system's path stays its key.
  writeNative("a", 1);
  NoteResource* resource = note("a");
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(resource->getHash(), Utils::hash(resource->getPath().c_str()));
  // Setting a path a second time is fatal. A changed path would no longer match the hash the
  // resource is filed under, and neither lookup nor removal would find it.
  EXPECT_DEATH(resource->setPath(AutoString("native/other.note")), "Path is already set\\.");
  resource->release();
}

// A root folder whose own path holds "native/", so that the stream's root-relative path of a
// native file is found in the wrong place.
class ResourceSystemOddRootTest : public ResourceFixture {
 protected:
  // With this root a native file lies at a path like ".../native/resources/native/odd.note". A
  // search for the first "native/" would give "native/resources/native/odd.note" in place of
  // "native/odd.note".
  ResourceSystemOddRootTest() : ResourceFixture("native/resources") {}
};

TEST_F(ResourceSystemOddRootTest, KeyAndHashAgreeWhateverTheRootHolds) {
  writeNative("odd", 4);
  NoteResource* resource = note("odd");
  ASSERT_NE(resource, nullptr);
  EXPECT_TRUE(resource->getPath() == "native/odd.note");
  // The second request finds the entry only if it was filed under the same path that lookups hash.
  // It also adds a reference, hence the two releases below.
  EXPECT_EQ(note("odd"), resource);
  resource->release();
  resource->release();
  EXPECT_EQ(mpSystem->getResourceNum(), 0u);
}

// ---- asynchronous requests -------------------------------------------------------------------

class Receiver {
 public:
  // Keeps results in the order of arrival, null for a failed load included. It takes no reference
  // of its own; the one that comes with a loaded resource is left for the test to release.
  void receive(ResourceBase* resource) { received.push_back(resource); }
  std::vector<ResourceBase*> received;
};

TEST_F(ResourceSystemTest, RequestsQueueCancelAndRunInOrder) {
  writeNative("a", 1);
  writeNative("b", 2);
  Receiver receiver;
  Functor<Receiver, ResourceBase*, void> callback(&receiver, &Receiver::receive);
  const TypeInfo* type = NoteResource::getStaticTypeInfo();
  // Two arrays with equal text at different addresses: a cancel that compared pointers would miss
  // at least one of them.
  char first[] = "a";
  char second[] = "a";
  mpSystem->createResourceAsync(first, type, &callback);
  mpSystem->createResourceAsync("b", type, &callback);
  mpSystem->createResourceAsync(second, type, &callback);
  // The same name with another class, which the cancel below must leave alone.
  mpSystem->createResourceAsync("a", NoteTextResource::getStaticTypeInfo(), &callback);
  EXPECT_EQ(mpSystem->getRequestNum(), 4u);
  // Compared as text: both requests of "a" as a note go, the one of another class stays.
  mpSystem->cancel("a", type);

  // Cancelling does not shorten the queue. A cancelled request keeps its place with a null name
  // and is still popped and executed, but reports to nobody. So four requests come out, in the
  // order they were queued, while the receiver hears of two.
  std::vector<const char*> names;
  while (ResourceSystem::sLoadRequest* request = mpSystem->pop()) {
    // The name is noted before executeRequest, since the request is not to be touched once it has
    // been executed.
    names.push_back(request->name);
    mpSystem->executeRequest(request);
  }
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], nullptr);
  EXPECT_STREQ(names[1], "b");
  EXPECT_EQ(names[2], nullptr);
  EXPECT_STREQ(names[3], "a");
  EXPECT_EQ(mpSystem->pop(), nullptr);
  // "b" loaded; the intermediate "a" does not exist and comes back null.
  ASSERT_EQ(receiver.received.size(), 2u);
  ASSERT_NE(receiver.received[0], nullptr);
  EXPECT_TRUE(receiver.received[0]->getPath() == "native/b.note");
  EXPECT_EQ(receiver.received[1], nullptr);
  // The reference made by the asynchronous load was passed on with the callback, so it is given
  // back here.
  receiver.received[0]->release();

  mpSystem->createResourceAsync("a", type, &callback);
  // cancelAll works like cancel, for whatever class or name is queued: the request still comes
  // out, with its name set to null.
  mpSystem->cancelAll();
  ResourceSystem::sLoadRequest* request = mpSystem->pop();
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->name, nullptr);
  mpSystem->executeRequest(request);
  // The count stays at 2 because executing a cancelled request does not call back, not even with
  // null.
  EXPECT_EQ(receiver.received.size(), 2u);
  // Requests still queued go back with the system.
  mpSystem->createResourceAsync("a", type, &callback);
}

TEST_F(ResourceSystemTest, EveryRequestBlockCanBeQueued) {
  // Filling the queue to exactly kRequestNum has to work; a ring that kept one slot free would
  // already fail on the last round. Nothing is executed, so the null callback is not put to use.
  for (unsigned int i = 0; i < ResourceSystem::kRequestNum; ++i)
    mpSystem->createResourceAsync("a", NoteResource::getStaticTypeInfo(), nullptr);
  EXPECT_EQ(mpSystem->getRequestNum(), ResourceSystem::kRequestNum);
  // The blocks go back with the system, which reports no leak of them.
}

TEST_F(ResourceSystemTest, MoreRequestsThanBlocksAreFatal) {
  // The loop uses <= and so queues one request more than kRequestNum; that last one is fatal,
  // where the test above stops just short of it.
  EXPECT_DEATH(
      {
        for (unsigned int i = 0; i <= ResourceSystem::kRequestNum; ++i)
          mpSystem->createResourceAsync("a", NoteResource::getStaticTypeInfo(), nullptr);
      },
      "Queue overflow\\.");
}

// ---- settings --------------------------------------------------------------------------------

// The settings document as the SystemManager publishes it: one stable object property of
// count 1 per system.
class SettingsRoot : public ObjectBase {
  QUORVEL_TYPEINFO(SettingsRoot, "ObjectBase")
  void makePropertyList(PropertyList& list) override {
    // The system must be running when the list is made, because its type info is read through this
    // pointer.
    System* system = ResourceSystem::getInstance();
    // The property takes the class name of the system, which becomes the tag name in the document.
    list.add(new ObjectProperty(system->getTypeInfo()->getName(), system, 1));
  }
};

TEST_F(ResourceSystemTest, SettingsTagOfTheSystemRoundTrips) {
  SettingsRoot root;
  XmlDocument document;
  const std::string text = document.write(&root);
  // The tag closes itself, so the system writes no properties of its own inside it.
  EXPECT_NE(text.find("\t<ResourceSystem type=\"Object\" count=\"1\" index=\"0\" "
                      "typeinfo=\"ResourceSystem\" id=\"2\" stable=\"true\" />\n"),
            std::string::npos)
      << text;
  // Reading the written document back into the same root must raise no trace at all.
  EXPECT_EQ(document.readTraces(&root), "");
}

}  // namespace
