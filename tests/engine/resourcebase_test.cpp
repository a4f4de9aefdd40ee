/*
 * Checks the behaviour that resources inherit from their base: marks, edit generation, path and
 * hash, reference count, default operations and the shared allocator. Most cases use a
 * SketchResource on the stack, with no resource system behind it. Cases that end in a fatal stop
 * run inside EXPECT_DEATH, whose child process keeps their changes to static state away from the
 * other tests.
 */
#include "engine/resourcebase.h"

#include <gtest/gtest.h>

#include "tests/support/inspectortesting.h"
#include "tests/support/resourcetesting.h"

namespace {

TEST(ResourceBaseTest, NewResourceHasNoPathFlagsOrAttribute) {
  SketchResource resource;
  EXPECT_TRUE(resource.getPath().empty());
  EXPECT_EQ(resource.getHash(), 0u);
  EXPECT_FALSE(resource.isModified());
  EXPECT_FALSE(resource.isUpdated());
  EXPECT_EQ(resource.getRef(), 1);
  EXPECT_STREQ(ResourceBase::getStaticTypeInfo()->getName(), "ResourceBase");
  EXPECT_STREQ(ResourceBase::getStaticTypeInfo()->getBase()->getName(), "ObjectBase");
  EXPECT_EQ(ResourceBase::getStaticTypeInfo()->getAttribute(),
            static_cast<unsigned int>(TypeInfo::eAttributeAbstract));
  EXPECT_EQ(resource.cast<ResourceBase>(), &resource);
  // 0x10009 is bit 16 plus 9; the high bit is dropped and 9 comes back.
  resource.setAttribute(0x10009);  // kept in 16 bits
  EXPECT_EQ(resource.getAttribute(), 9u);
}

TEST(ResourceBaseTest, TheInspectorShowsThePathReadOnly) {
  testing_inspector::InspectorRecorder recorder;
  SketchResource resource;
  resource.setPath(AutoString("native/a.sketch"));
  List<UIBase> widgets;
  resource.makeUIList(widgets);
  EXPECT_EQ(widgets.size(), 1u);
  EXPECT_EQ(recorder.lines(),
            std::vector<std::string>{"parameter Path code 20 count 0 value native/a.sketch "
                                     "read-only mode 0 index current attribute 1"});
}

TEST(ResourceBaseTest, ModifiedAndUpdatedMarksAreSeparate) {
  SketchResource resource;
  // setModify raises both marks, while each clear drops only its own. The second setModify is
  // needed because clearUpdate has already dropped the updated mark.
  resource.setModify();
  EXPECT_TRUE(resource.isModified());
  EXPECT_TRUE(resource.isUpdated());
  resource.clearUpdate();
  EXPECT_TRUE(resource.isModified());
  EXPECT_FALSE(resource.isUpdated());
  resource.setModify();
  resource.clearModify();
  EXPECT_FALSE(resource.isModified());
  EXPECT_TRUE(resource.isUpdated());
}

TEST(ResourceBaseTest, EveryEditAdvancesTheGenerationWhateverTheMarks) {
  SketchResource resource;
  const u32 first = resource.getEditGeneration();
  resource.setModify();
  const u32 second = resource.getEditGeneration();
  EXPECT_NE(second, first);
  resource.clearModify();
  resource.clearUpdate();
  // Clearing the marks leaves the generation alone, so code that remembered an earlier number can
  // still tell that an edit happened. Only inequality is tested, not the size of the step.
  EXPECT_EQ(resource.getEditGeneration(), second);
  resource.setModify();
  EXPECT_NE(resource.getEditGeneration(), second);
}

TEST(ResourceBaseTest, PathIsSetOnceWithItsHash) {
  struct Case {
    const char* path;
  };
  const Case kCases[] = {{"native/hero.note"},
                         {"native/hero.sketch"},
                         {"intermediate/hero.note.txt"}};
  std::vector<unsigned int> hashes;
  for (const Case& c : kCases) {
    SketchResource resource;
    resource.setPath(AutoString(c.path));
    EXPECT_TRUE(resource.getPath() == c.path);
    // The hash is taken over the whole path string, tree and extension included.
    EXPECT_EQ(resource.getHash(), Utils::hash(c.path));
    hashes.push_back(resource.getHash());
  }
  // One name with other extensions or trees is another resource.
  EXPECT_NE(hashes[0], hashes[1]);
  EXPECT_NE(hashes[0], hashes[2]);
  EXPECT_DEATH(
      {
        SketchResource resource;
        resource.setPath(AutoString("native/a.sketch"));
        resource.setPath(AutoString("native/b.sketch"));
      },
      "Path is already set\\.");
}

TEST(ResourceBaseTest, DefaultsOfTheVirtualOperations) {
  // Plain overrides nothing, so the calls below reach the base class's own bodies: the stream
  // operations report failure and the names are null.
  struct Plain : ResourceBase {
  } resource;
  TestFolder folder;
  BinaryFileStream stream(folder.path("x").c_str(), FileStream::eModeWrite);
  EXPECT_FALSE(resource.load(stream));
  EXPECT_FALSE(resource.save(stream));
  EXPECT_FALSE(resource.convert(stream));
  stream.discard();
  EXPECT_EQ(resource.getExtension(), nullptr);
  EXPECT_EQ(resource.getIntermediateType(), nullptr);
  EXPECT_EQ(resource.getExtraIntermediateType(0), nullptr);
  EXPECT_EQ(resource.getNativeType(), nullptr);
  EXPECT_EQ(resource.getFilter(), nullptr);
}

TEST(ResourceBaseTest, ResourcesComeFromTheClassAllocator) {
  EXPECT_DEATH(
      {
        GPAllocator* allocator = new GPAllocator(1u << 20, "Resource", nullptr, 32, true);
        ResourceBase::setAllocator(allocator);
        ResourceBase* resource = new SketchResource;
        void* pixels = ResourceBase::allocate(100);
        if (allocator->getUsedSize() == 0 ||
            reinterpret_cast<std::uintptr_t>(pixels) % ResourceBase::kAllocationAlignment != 0)
          std::abort();
        ResourceBase::deallocate(pixels);
        resource->release();
        ResourceBase::setAllocator(allocator);
      },
      "Allocator already set\\.");
}

TEST(ResourceBaseTest, ResourceWithoutASystemIsFreedWithoutOne) {
  ResourceBase* resource = new SketchResource;
  resource->setPath(AutoString("native/a.sketch"));
  // The count goes 1, 2, 1, and the last release takes it to 0. The path gives the resource a
  // hash, yet freeing it must work with no system to consult.
  resource->addRef();
  resource->release();
  EXPECT_EQ(resource->getRef(), 1);
  resource->release();
}

}  // namespace
