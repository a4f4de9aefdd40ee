// Every kind of XML file the program writes, in the running program: each save is well-formed
// XML 1.0 to a conforming parser, and the program reads it back into objects that save the
// same bytes again. The committed files are well-formed too.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "animation/animation.h"
#include "animation/animationlist.h"
#include "animation/animsequencer.h"
#include "engine/resourceproperty.h"
#include "engine/resourcesystem.h"
#include "engine/textureresource.h"
#include "object/propertylist.h"
#include "object/stream.h"
#include "object/xmlreader.h"
#include "object/xmlwriter.h"
#include "sequencer/sequencerresourceintermediate.h"
#include "sequencer/sequencertrack.h"
#include "tests/program/programtesting.h"
#include "tests/support/conformingxml.h"
#include "tests/support/testfolder.h"
#include "ui/uisystem.h"

namespace {

using testing_program::committedContent;

class XmlFiles : public testing_program::SampleProgram {
 protected:
  std::string path(const char* name) const { return mFolder.path(name); }

  // The settings in a file, saved as the program saves them at its end, and their text.
  std::string savedSettings(const char* name) const {
    const std::string file = path(name);
    {
      TextFileStream stream(file.c_str(), FileStream::eModeWrite);
      XmlWriter writer(mpApplication->getTypeInfo()->getName());
      mpApplication->serialize(&writer, true, 0);
      EXPECT_TRUE(writer.write(&stream));
    }
    return TestFolder::readFile(file);
  }

  TestFolder mFolder;
};

// The resource's XML form in a file, and its text.
std::string saved(ResourceBase* resource, const std::string& file) {
  {
    TextFileStream stream(file.c_str(), FileStream::eModeWrite);
    EXPECT_TRUE(resource->save(stream)) << file;
  }
  return TestFolder::readFile(file);
}

// The traces but those of resources loaded on the way (the list's sequences), whatever their
// paths hold (a line feed too).
std::string withoutLoads(std::string traces) {
  const std::string kLoaded = " loading success.\n";
  for (std::size_t end = traces.find(kLoaded); end != std::string::npos;
       end = traces.find(kLoaded, end)) {
    const std::size_t start = traces.rfind("Resource ", end);
    if (start == std::string::npos) break;
    traces.erase(start, end + kLoaded.size() - start);
    end = start;
  }
  return traces;
}

// Texts that need every escape of an attribute value.
const char kAwkwardName[] = " <a> & \"b\" 'c' ";

TEST_F(XmlFiles, EverySavedKindIsWellFormedAndReadsBackAsWritten) {
  struct Case {
    const char* kind;
    // Gives the resource to save; the caller releases it.
    std::function<ResourceBase*()> make;
    // A fresh, empty resource of the kind.
    std::function<ResourceBase*()> fresh;
  };
  const Case kCases[] = {
      {"seq.xml",
       [] {
         SequencerResourceIntermediate* sequence =
             mpResources->createResource<SequencerResourceIntermediate>("sample");
         sequence->addTrack(SequencerResourceIntermediate::getStaticTypeInfo(), kAwkwardName);
         sequence->addMarker(kAwkwardName, 7);
         return sequence;
       },
       [] { return new SequencerResourceIntermediate; }},
      {"asq.xml", [] { return mpResources->createResource<AnimResource>("sample"); },
       [] { return new AnimResource; }},
      {"aml.xml", [] { return mpResources->createResource<AnimationListIntermediate>("sample"); },
       [] { return new AnimationListIntermediate; }},
  };
  for (const Case& c : kCases) {
    ResourceBase* resource = c.make();
    ASSERT_NE(resource, nullptr) << c.kind;
    const std::string firstFile = path((std::string("first.") + c.kind).c_str());
    const std::string first = saved(resource, firstFile);
    resource->release();
    EXPECT_EQ(testing_xml::wellFormedError(first), "") << c.kind;

    ResourceBase* back = c.fresh();
    {
      TextFileStream stream(firstFile.c_str(), FileStream::eModeRead);
      testing::internal::CaptureStderr();
      EXPECT_TRUE(back->load(stream)) << c.kind;
      EXPECT_EQ(withoutLoads(testing::internal::GetCapturedStderr()), "") << c.kind;
    }
    EXPECT_EQ(saved(back, path((std::string("second.") + c.kind).c_str())), first) << c.kind;
    back->release();
  }
}

// A conforming parser reads the escaped texts as they were given.
TEST_F(XmlFiles, ConformingParsersReadTheEscapedTexts) {
  SequencerResourceIntermediate* sequence =
      mpResources->createResource<SequencerResourceIntermediate>("sample");
  ASSERT_NE(sequence, nullptr);
  sequence->addMarker(kAwkwardName, 7);
  const std::string text = saved(sequence, path("marker.seq.xml"));
  sequence->release();
  ASSERT_EQ(testing_xml::wellFormedError(text), "");
  EXPECT_EQ(testing_xml::firstAttribute(text.substr(text.find("<marker_list")), "value"),
            kAwkwardName);
  EXPECT_EQ(testing_xml::firstAttribute(text.substr(text.find("<element0 typeinfo=\"Sequencer")),
                                        "typeinfo"),
            "SequencerTrack");
  EXPECT_NE(text.find("typeinfo=\"SequencerUniqueKey&lt;sPoint&gt;\""), std::string::npos);
}

// The settings, saved as the program saves them at its end and read as it reads them at its
// start.
TEST_F(XmlFiles, SettingsAreWellFormedAndReadBackAsWritten) {
  const std::string first = savedSettings("test.xml");
  EXPECT_EQ(testing_xml::wellFormedError(first), "");
  {
    TextFileStream stream(path("test.xml").c_str(), FileStream::eModeRead);
    XmlReader reader;
    ASSERT_TRUE(reader.parse(&stream));
    testing::internal::CaptureStderr();
    reader.read(mpApplication, mpApplication->getTypeInfo()->getName());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  EXPECT_EQ(savedSettings("again.xml"), first);
}

// Values no XML file can hold raw (TAB, LF and CR a parser reads as spaces, controls, bytes of
// no UTF-8 character, as a file name from the file dialog may hold them), valid UTF-8, which
// goes out as it is, and a value of spaces only.
const char* const kAwkwardValues[] = {
    "tab\there",
    "line\nfeed",
    "carriage\rreturn",
    "one\x01"
    "byte",
    "del\x7F",
    "\xFF\xFE\xC3(",
    "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
    "   ",
};

// The awkward values in a track and a marker name and in an animation list's path: each file
// is well-formed, reads back to the same bytes and saves the same bytes again.
TEST_F(XmlFiles, AwkwardValuesReadBackByteForByte) {
  struct Case {
    const char* kind;
    // Gives the resource holding the value to save; the caller releases it.
    std::function<ResourceBase*(const std::string&)> make;
    // A fresh, empty resource of the kind.
    std::function<ResourceBase*()> fresh;
    // Checks that the resource read back holds the value.
    std::function<void(ResourceBase*, const std::string&)> expectHolds;
  };
  auto named = [](SequencerResourceIntermediate* sequence, const TypeInfo* type,
                  const std::string& value) {
    sequence->addTrack(type, value.c_str());
    sequence->addMarker(value.c_str(), 7);
    return sequence;
  };
  auto expectNamed = [](ResourceBase* resource, const std::string& value) {
    SequencerResourceIntermediate* sequence = static_cast<SequencerResourceIntermediate*>(resource);
    ASSERT_EQ(sequence->getTrackList().size(), 1u);
    ASSERT_EQ(sequence->getMarkerList().size(), 1u);
    EXPECT_EQ(static_cast<SequencerTrack*>(sequence->getTrackList()[0])->track_name.c_str(), value);
    EXPECT_EQ(static_cast<SequencerMarker*>(sequence->getMarkerList()[0])->marker_name.c_str(),
              value);
  };
  const Case kCases[] = {
      {"seq.xml",
       [&](const std::string& value) {
         return named(new SequencerResourceIntermediate,
                      SequencerResourceIntermediate::getStaticTypeInfo(), value);
       },
       [] { return new SequencerResourceIntermediate; }, expectNamed},
      {"asq.xml",
       [&](const std::string& value) {
         return named(new AnimResource, AnimCell::getStaticTypeInfo(), value);
       },
       [] { return new AnimResource; }, expectNamed},
      // The slot names the animation sequence by its path, from a file of that name.
      {"aml.xml",
       [](const std::string& value) {
         const std::string file = value + ".asq.xml";
         std::filesystem::copy_file(committedContent("sample.asq.xml"),
                                    mpFolder->intermediate(file.c_str()),
                                    std::filesystem::copy_options::overwrite_existing);
         AnimationListIntermediate* list = new AnimationListIntermediate;
         AnimResource* animation = mpResources->createResource<AnimResource>(value.c_str());
         EXPECT_NE(animation, nullptr) << value;
         if (animation != nullptr) {
           list->setAnimation(0, animation);
           animation->release();
         }
         return list;
       },
       [] { return new AnimationListIntermediate; },
       [](ResourceBase* resource, const std::string& value) {
         SequencerResource* animation = static_cast<AnimationList*>(resource)->getAnimation(0);
         ASSERT_NE(animation, nullptr);
         EXPECT_EQ(animation->getPath().c_str(), "intermediate/" + value + ".asq.xml");
       }},
  };
  for (const Case& c : kCases) {
    for (const char* value : kAwkwardValues) {
      testing::internal::CaptureStderr();
      ResourceBase* resource = c.make(value);
      testing::internal::GetCapturedStderr();
      const std::string firstFile = path((std::string("first.") + c.kind).c_str());
      const std::string first = saved(resource, firstFile);
      // Released first, so that the list's sequence is read again from the path in the file.
      resource->release();
      EXPECT_EQ(testing_xml::wellFormedError(first), "") << c.kind << ": " << first;

      ResourceBase* back = c.fresh();
      {
        TextFileStream stream(firstFile.c_str(), FileStream::eModeRead);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(back->load(stream)) << c.kind << ": " << value;
        EXPECT_EQ(withoutLoads(testing::internal::GetCapturedStderr()), "")
            << c.kind << ": " << value;
      }
      c.expectHolds(back, value);
      EXPECT_EQ(saved(back, path((std::string("second.") + c.kind).c_str())), first) << c.kind;
      back->release();
    }
  }
}

// The awkward values as the wallpaper's path in the settings.
TEST_F(XmlFiles, AwkwardWallpaperPathsReadBackByteForByte) {
  PropertyList list;
  UISystem::getInstance()->makePropertyList(list);
  ResourcePropertyIntermediate* wallpaper =
      static_cast<ResourcePropertyIntermediate*>(list.find("Wallpaper", ePropertyResource));
  ASSERT_NE(wallpaper, nullptr);
  for (const char* value : kAwkwardValues) {
    const std::string image = std::string(value) + ".tga";
    std::filesystem::copy_file(committedContent("gradient.tga"),
                               mpFolder->intermediate(image.c_str()),
                               std::filesystem::copy_options::overwrite_existing);
    testing::internal::CaptureStderr();
    TextureResource* texture = mpResources->createResource<TextureResource>(value);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(texture, nullptr) << value;
    wallpaper->set(texture, ~0u);
    texture->release();
    const std::string first = savedSettings("awkward.xml");
    // Without the texture, which reading the settings loads again from the path in the file.
    wallpaper->set(nullptr, ~0u);
    EXPECT_EQ(testing_xml::wellFormedError(first), "") << first;
    {
      TextFileStream stream(path("awkward.xml").c_str(), FileStream::eModeRead);
      XmlReader reader;
      ASSERT_TRUE(reader.parse(&stream));
      testing::internal::CaptureStderr();
      reader.read(mpApplication, mpApplication->getTypeInfo()->getName());
      EXPECT_EQ(withoutLoads(testing::internal::GetCapturedStderr()), "") << value;
    }
    ResourceBase* read = wallpaper->get(~0u);
    ASSERT_NE(read, nullptr) << value;
    EXPECT_EQ(read->getPath().c_str(), "native/" + std::string(value) + ".tex");
    EXPECT_EQ(savedSettings("again.xml"), first);
    wallpaper->set(nullptr, ~0u);
  }
}

TEST(CommittedXmlFiles, AreWellFormed) {
  for (const char* file : {"sample.seq.xml", "sample.asq.xml", "sample.aml.xml", "test.xml"})
    EXPECT_EQ(testing_xml::wellFormedError(TestFolder::readFile(committedContent(file))), "")
        << file;
}

}  // namespace
