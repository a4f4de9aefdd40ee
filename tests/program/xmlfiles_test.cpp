// Every kind of XML file the program writes, in the running program: each save is well-formed
// XML 1.0 to a conforming parser, and the program reads it back into objects that save the
// same bytes again. The committed files are well-formed too.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "animation/animationlist.h"
#include "animation/animsequencer.h"
#include "engine/resourcesystem.h"
#include "object/stream.h"
#include "object/xmlreader.h"
#include "object/xmlwriter.h"
#include "sequencer/sequencerresourceintermediate.h"
#include "tests/program/programtesting.h"
#include "tests/support/conformingxml.h"
#include "tests/support/testfolder.h"

namespace {

using testing_program::committedContent;

class XmlFiles : public testing_program::SampleProgram {
 protected:
  std::string path(const char* name) const { return mFolder.path(name); }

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

// The traces but those of resources loaded on the way (the list's sequences).
std::string withoutLoads(const std::string& traces) {
  std::string kept;
  std::size_t start = 0;
  while (start < traces.size()) {
    std::size_t end = traces.find('\n', start);
    end = end == std::string::npos ? traces.size() : end + 1;
    const std::string line = traces.substr(start, end - start);
    if (line.find(" loading success.") == std::string::npos) kept += line;
    start = end;
  }
  return kept;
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
  auto save = [this](const char* name) {
    const std::string file = path(name);
    {
      TextFileStream stream(file.c_str(), FileStream::eModeWrite);
      XmlWriter writer(mpApplication->getTypeInfo()->getName());
      mpApplication->serialize(&writer, true, 0);
      EXPECT_TRUE(writer.write(&stream));
    }
    return TestFolder::readFile(file);
  };
  const std::string first = save("test.xml");
  EXPECT_EQ(testing_xml::wellFormedError(first), "");
  {
    TextFileStream stream(path("test.xml").c_str(), FileStream::eModeRead);
    XmlReader reader;
    ASSERT_TRUE(reader.parse(&stream));
    testing::internal::CaptureStderr();
    reader.read(mpApplication, mpApplication->getTypeInfo()->getName());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  EXPECT_EQ(save("again.xml"), first);
}

TEST(CommittedXmlFiles, AreWellFormed) {
  for (const char* file : {"sample.seq.xml", "sample.asq.xml", "sample.aml.xml", "test.xml"})
    EXPECT_EQ(testing_xml::wellFormedError(TestFolder::readFile(committedContent(file))), "")
        << file;
}

}  // namespace
