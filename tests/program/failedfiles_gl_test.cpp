// Saves and opens that fail, through the whole program driven by mouse events and keys: each
// one is shown in a notice with the path, the editor keeps its sequence as it was (still
// modified), and the program keeps running. A full disk and a folder that refuses the file are
// the stream's injected failures. (One program per run: its allocators are made once.)
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "editors/uiobjectdialog.h"
#include "engine/resourcesystem.h"
#include "engine/upcalls.h"
#include "foundation/debug.h"
#include "platform/filesystem.h"
#include "sequencer/sequencerresourceintermediate.h"
#include "sequencer/sequencertool.h"
#include "tests/program/programdriver.h"
#include "tests/support/memorystreams.h"
#include "tests/support/testfolder.h"
#include "ui/uidialog.h"
#include "ui/uifiledialog.h"

namespace {

using namespace testing_program;

class FailedFiles : public ProgramDriver {
 protected:
  void TearDown() override {
    platform::clearSaveFailuresForTesting();
    ProgramDriver::TearDown();
  }
  // The notice in front: its text, after which its Ok button is clicked; "(none)" without one.
  std::string takeNotice() {
    UINoticeDialog* notice = findWindow<UINoticeDialog>();
    if (!notice) return "(none)";
    const std::string text = notice->getText();
    click(notice->getOkButton());
    frame();
    return text;
  }
  // A sequence file of that many tracks of cells, written as the editor writes one track.
  void writeTracks(const char* name, unsigned int count) {
    if (mOneTrack.empty()) {
      SequencerResourceIntermediate* one = new SequencerResourceIntermediate;
      one->addTrack(TypeInfo::find("AnimCell"), "Track0");
      std::string file;
      testing_streams::TextMemoryStream stream(&file);
      const bool saved = one->save(stream);
      one->release();
      ASSERT_TRUE(saved);
      mOneTrack = file;
    }
    std::string text = mOneTrack;
    const std::size_t begin = text.find("\t\t<element0");
    const std::size_t end = text.find("</element0>") + std::string("</element0>\n").size();
    ASSERT_NE(begin, std::string::npos);
    const std::string track = text.substr(begin, end - begin);
    std::string tracks;
    for (unsigned int i = 0; i < count; ++i) {
      std::string copy = track;
      const std::string n = std::to_string(i);
      for (const char* from : {"element0 ", "element0>", "Track0\""}) {
        const std::string pattern(from);
        copy.replace(copy.find(pattern), pattern.size(),
                     pattern.substr(0, pattern.size() - 2) + n +
                         pattern.substr(pattern.size() - 1));
      }
      // Every object keeps an id of its own.
      for (std::size_t at = copy.find(" id=\""); at != std::string::npos;
           at = copy.find(" id=\"", at + 1)) {
        const std::size_t digits = at + 5;
        const std::size_t close = copy.find('"', digits);
        const unsigned long id = std::stoul(copy.substr(digits, close - digits)) + 1000ul * i;
        copy.replace(digits, close - digits, std::to_string(id));
      }
      tracks += copy;
    }
    text.replace(begin, end - begin, tracks);
    const std::string count1 = "list_count=\"1\"";
    text.replace(text.find(count1), count1.size(), "list_count=\"" + std::to_string(count) + "\"");
    TestFolder::writeFile(intermediate(name).string(), text);
  }
  // Save as with the name typed; the file dialog stays open when it refused the name.
  void saveAs(const std::string& name) {
    chooseFromBar("File", "Save as");
    answerDialog<UIFileDialog>(name);
  }

  // The file of one track that writeTracks copies, made on its first call.
  std::string mOneTrack;
};

TEST_F(FailedFiles, FailedSavesAndOpensAreShownAndTheSequenceStaysAsItWas) {
  // A picked editor holds nothing: its commands say so.
  openToolFromPicker("SequencerTool");
  SequencerTool* tool = findWindow<SequencerTool>();
  ASSERT_NE(tool, nullptr);
  chooseFromBar("Track", "Add Track");
  EXPECT_EQ(takeNotice(),
            "No resource.Open one with File, Open or make one with ResourceManager, File, New.");
  EXPECT_EQ(findWindow<UIObjectDialog>(), nullptr);
  chooseFromBar("File", "Exit");

  makeNewResource("SequencerResourceIntermediate");
  tool = findWindow<SequencerTool>();
  ASSERT_NE(tool, nullptr);
  SequencerResourceIntermediate* sequence = tool->getResource();
  ASSERT_NE(sequence, nullptr);
  chooseFromBar("Track", "Add Track");
  answerDialog<UIObjectDialog>("AnimCell");
  ASSERT_EQ(tool->getTrackList()->size(), 1u);
  ASSERT_TRUE(sequence->isModified());

  // A name that cannot be used is refused in the file dialog, which stays open.
  saveAs("a.b");
  EXPECT_EQ(takeNotice(), "File name intermediate/a.b.seq.xml cannot be used.");
  UIFileDialog* files = findWindow<UIFileDialog>();
  ASSERT_NE(files, nullptr);
  click(files->getCancelButton());
  // A folder that refuses the file, and a full disk.
  // The notice says why.
  struct sFailure {
    platform::eSaveStep step;
    int error;
  };
  for (const sFailure& failure :
       {sFailure{platform::eSaveOpen, EACCES}, sFailure{platform::eSaveWrite, ENOSPC}}) {
    platform::setSaveFailureForTesting(failure.step, failure.error, 0);
    saveAs("c");
    platform::clearSaveFailuresForTesting();
    EXPECT_EQ(takeNotice(), std::string("Resource intermediate/c.seq.xml saving fail.(") +
                                std::strerror(failure.error) + ")");
  }
  EXPECT_FALSE(std::filesystem::exists(intermediate("c.seq.xml")));
  EXPECT_FALSE(std::filesystem::exists(intermediate("a.b.seq.xml")));
  EXPECT_EQ(tool->getResource(), sequence);
  EXPECT_TRUE(sequence->isModified());

  // Garbage, an empty file, a file of another kind, one of 30,000 tracks and a folder are
  // refused, each notice with why; the editor keeps its sequence (the question before the open
  // is answered No).
  TestFolder::writeFile(intermediate("garbage.seq.xml").string(), "\x01\x02<<not xml");
  TestFolder::writeFile(intermediate("empty.seq.xml").string(), "");
  TestFolder::writeFile(intermediate("other.seq.xml").string(),
                        "<?xml version=\"1.0\"?>\n<AnimResource typeinfo=\"AnimResource\" />\n");
  writeTracks("big.seq.xml", 30000);
  std::filesystem::create_directory(intermediate("folder.seq.xml"));
  struct sRefused {
    const char* name;
    const char* reason;
  };
  const sRefused kRefused[] = {
      {"garbage", "line 1, column 4: Invalid tag."},
      {"empty", "the file is empty"},
      {"other", "no SequencerResourceIntermediate in it"},
      {"big", "larger than 1048576 bytes"},
      {"folder", "Is a directory"},
  };
  for (const sRefused& refused : kRefused) {
    const char* name = refused.name;
    chooseFromBar("File", "Open");
    UIMessageDialog* question = findWindow<UIMessageDialog>();
    ASSERT_NE(question, nullptr) << name;
    click(question->getNoButton());
    answerDialog<UIFileDialog>(name);
    EXPECT_EQ(takeNotice(), std::string("Resource intermediate/") + name +
                                ".seq.xml loading fail.(" + refused.reason + ")");
    EXPECT_EQ(tool->getResource(), sequence) << name;
    EXPECT_EQ(tool->getTrackList()->size(), 1u) << name;
    EXPECT_TRUE(sequence->isModified()) << name;
  }
  // A folder where an animation sequence or animation list file should be is refused as a
  // folder too, before any size is asked of it.
  for (const char* kind : {"AnimResource", "AnimationListIntermediate"}) {
    const TypeInfo* type = TypeInfo::find(kind);
    ASSERT_NE(type, nullptr) << kind;
    ResourceBase* made = static_cast<ResourceBase*>(type->newInstance());
    const std::string file = std::string("folder.") + made->getExtension();
    made->release();
    std::filesystem::create_directory(intermediate(file.c_str()));
    FailReason::clear();
    EXPECT_EQ(ResourceSystem::getInstance()->createResource("folder", type), nullptr) << kind;
    EXPECT_STREQ(FailReason::get(), "Is a directory") << kind;
  }
  // A file just within the size that is read opens; the program goes on drawing it.
  writeTracks("near.seq.xml", 3000);
  ASSERT_LE(std::filesystem::file_size(intermediate("near.seq.xml")),
            SequencerResourceIntermediate::kMaxFileSize);
  chooseFromBar("File", "Open");
  click(findWindow<UIMessageDialog>()->getNoButton());
  answerDialog<UIFileDialog>("near");
  EXPECT_EQ(takeNotice(), "(none)");
  ASSERT_NE(tool->getResource(), nullptr);
  EXPECT_EQ(tool->getResource()->getTrackList().size(), 3000u);
  frames(3);
  // Sequences held elsewhere fill the heaps: a file that would not fit beside them is refused
  // before it is read, in the editor too.
  std::vector<SequencerResourceIntermediate*> held;
  std::string full;
  for (int i = 0; i < 8 && full.empty(); ++i) {
    const std::string name = "held" + std::to_string(i);
    writeTracks((name + ".seq.xml").c_str(), 3000);
    SequencerResourceIntermediate* more =
        ResourceSystem::getInstance()->createResource<SequencerResourceIntermediate>(name.c_str());
    if (more) {
      held.push_back(more);
    } else {
      full = name;
    }
  }
  ASSERT_FALSE(full.empty());
  EXPECT_FALSE(held.empty());
  chooseFromBar("File", "Open");
  answerDialog<UIFileDialog>(full);
  const std::string notice = takeNotice();
  EXPECT_EQ(notice.substr(0, notice.find('(')),
            "Resource intermediate/" + full + ".seq.xml loading fail.");
  EXPECT_NE(notice.find("(no room for it in the "), std::string::npos) << notice;
  EXPECT_EQ(tool->getResource()->getTrackList().size(), 3000u);
  for (SequencerResourceIntermediate* h : held) h->release();
  frames(2);

  // Closing the program: Yes saves, the full disk fails the save, and the program stays with
  // the editor and its modified sequence.
  chooseFromBar("Track", "Add Track");
  answerDialog<UIObjectDialog>("AnimCell");
  sequence = tool->getResource();
  ASSERT_TRUE(sequence->isModified());
  EXPECT_FALSE(QuitQuestions::ask());
  frame();
  UIMessageDialog* question = findWindow<UIMessageDialog>();
  ASSERT_NE(question, nullptr);
  click(question->getYesButton());
  platform::setSaveFailureForTesting(platform::eSaveWrite, ENOSPC, 0);
  answerDialog<UIFileDialog>("d");
  platform::clearSaveFailuresForTesting();
  EXPECT_EQ(takeNotice(), "Resource intermediate/d.seq.xml saving fail.(No space left on device)");
  EXPECT_EQ(findWindow<SequencerTool>(), tool);
  EXPECT_TRUE(sequence->isModified());
  EXPECT_FALSE(std::filesystem::exists(intermediate("d.seq.xml")));
  // Asked again, it asks again.
  EXPECT_FALSE(QuitQuestions::ask());
  frame();
  question = findWindow<UIMessageDialog>();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(std::string(question->getText()), "Resource is modified.Do you save it?");
  click(question->getCancelButton());
  sequence->clearModify();
}

}  // namespace
