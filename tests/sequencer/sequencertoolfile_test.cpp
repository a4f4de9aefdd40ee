// The sequence editor over real files: a seq.xml opened through the resource system, edited with
// the pickers and commands, previewed, saved through the File menu's Save and read again.
#include <gtest/gtest.h>

#include <string>

#include "editors/uiobjectdialog.h"
#include "editors/uitextcontrol.h"
#include "tests/sequencer/sequencertooltesting.h"
#include "tests/support/testfolder.h"
#include "ui/uidialog.h"
#include "ui/uisystem.h"

namespace {

typedef SequencerResource SR;

class ToolFileTest : public ResourceFixture {
 protected:
  void SetUp() override {
    ResourceFixture::SetUp();
    testing::internal::CaptureStderr();
    mpUI = UISystem::create();
    testing::internal::GetCapturedStderr();
    // The sequence on disk: 0 to 300 at 60 frames per second, no tracks.
    makeParent(intermediatePath("seq/edit"));
    SequencerResourceIntermediate blank;
    blank.setEndFrame(300);
    TextFileStream out(intermediatePath("seq/edit.seq.xml").c_str(), FileStream::eModeWrite);
    ASSERT_TRUE(blank.save(out));
  }
  void TearDown() override {
    delete mpTool;
    mpTool = nullptr;
    testing::internal::CaptureStderr();
    mpUI->destroy();
    testing::internal::GetCapturedStderr();
    ResourceFixture::TearDown();
  }

  // Opens the file in a new tool: the tool holds the only reference.
  SequencerResourceIntermediate* open() {
    SequencerResourceIntermediate* sequence =
        mpSystem->createResource<SequencerResourceIntermediate>("seq/edit");
    mpTool = new SequencerTool(nullptr);
    mpTool->sendMessage(UICreateMessage(), nullptr);
    mpTool->setManagedResource(sequence);
    if (sequence != nullptr) sequence->release();
    return mpTool->getResource();
  }
  template <class Dialog>
  Dialog* picker() {
    mpUI->preprocess();
    return mpUI->getWindowList().empty() ? nullptr
                                         : dynamic_cast<Dialog*>(*mpUI->getWindowList().begin());
  }
  void frame() {
    mpTool->update(1.0f);
    mpUI->postprocess();
  }
  Rig* rig() const {
    Sequencer* player = mpTool->getSequencer();
    return player->getTrackNum() > 0 ? static_cast<Rig*>(player->getTrackArray()[0].object)
                                     : nullptr;
  }

  UISystem* mpUI = nullptr;
  SequencerTool* mpTool = nullptr;
};

TEST_F(ToolFileTest, KeysAddedInTheEditorAreInTheFileAfterSave) {
  SequencerResourceIntermediate* sequence = open();
  ASSERT_NE(sequence, nullptr);
  EXPECT_EQ(mpTool->getResourceTypeInfo(), SequencerResourceIntermediate::getStaticTypeInfo());
  EXPECT_EQ(mpTool->getManagedResource(), sequence);

  mpTool->eventAddTrack();
  UIObjectDialog* objects = picker<UIObjectDialog>();
  ASSERT_NE(objects, nullptr);
  objects->getNameField()->getProperty()->setByType<AutoString>(AutoString("Rig"), ~0u);
  objects->eventOk();
  frame();
  SequencerTrack* track = sequence->findTrack("Track0");
  ASSERT_NE(track, nullptr);
  mpTool->setSelectTrack(track);
  mpTool->eventAddLane();
  UIControlDialog* controls = picker<UIControlDialog>();
  ASSERT_NE(controls, nullptr);
  controls->notifyObjectSelect(0);
  controls->eventOk();
  frame();
  SequencerLane* lane = sequence->findLane("Track0", "Speed");
  ASSERT_NE(lane, nullptr);
  mpTool->setSelectLane(lane);

  ASSERT_NE(rig(), nullptr);
  // A seek applies the sequence to the preview: the value is set after it.
  mpTool->setCurrentFrame(10);
  rig()->mSpeed = 1.0f;
  mpTool->eventAddKey();
  mpTool->setCurrentFrame(20);
  rig()->mSpeed = 5.0f;
  mpTool->eventAddKey();
  EXPECT_EQ(lane->key_list.size(), 2u);

  // F5 plays the preview from the start.
  mpTool->seekStart();
  mpTool->findShortcut(132, 0)->shortcut(mpTool);
  for (int i = 0; i < 15; ++i) frame();
  EXPECT_TRUE(mpTool->getSequencer()->isPlaying());
  EXPECT_GE(mpTool->getCurrentFrame(), 14u);
  EXPECT_GT(rig()->mSpeed, 1.0f);
  EXPECT_LT(rig()->mSpeed, 5.0f);
  mpTool->findShortcut(132, 0)->shortcut(mpTool);

  ASSERT_TRUE(sequence->isModified());
  mpTool->eventSave();
  EXPECT_FALSE(sequence->isModified());

  SequencerResourceIntermediate reopened;
  TextFileStream in(intermediatePath("seq/edit.seq.xml").c_str(), FileStream::eModeRead);
  ASSERT_TRUE(reopened.load(in));
  SequencerLane* saved = reopened.findLane("Track0", "Speed");
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(saved->key_list.size(), 2u);
  EXPECT_EQ(*static_cast<float*>(saved->findKey(10)->getParameter()), 1.0f);
  EXPECT_EQ(*static_cast<float*>(saved->findKey(20)->getParameter()), 5.0f);
  EXPECT_EQ(reopened.findTrack("Track0")->object_type_id, Rig::getStaticTypeInfo()->getID());
}

TEST_F(ToolFileTest, AMarkerAddedAndRenamedIsInTheFileAfterSave) {
  SequencerResourceIntermediate* sequence = open();
  ASSERT_NE(sequence, nullptr);
  mpTool->setCurrentFrame(40);
  mpTool->eventAddMarker();
  SequencerMarker* marker = mpTool->getSelectMarker();
  ASSERT_NE(marker, nullptr);
  SequencerTool::ControlForm* form = mpTool->getControlForm();
  form->sendMessage(UIBeginEditMessage(), nullptr);
  marker->marker_name = "Loop";
  marker->frame = 60;
  form->sendMessage(UIEndEditMessage(), nullptr);
  mpTool->eventSave();
  SequencerResourceIntermediate reopened;
  TextFileStream in(intermediatePath("seq/edit.seq.xml").c_str(), FileStream::eModeRead);
  ASSERT_TRUE(reopened.load(in));
  SequencerMarker* saved = reopened.findMarker(AutoString("Loop"));
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->frame, 60);
}

TEST_F(ToolFileTest, APlayerTrackNamingTheEditedSequencePreviewsWithoutEnd) {
  SequencerResourceIntermediate* sequence = open();
  ASSERT_NE(sequence, nullptr);
  mpTool->eventAddSequencerTrack();
  frame();
  SequencerTrack* track = sequence->findTrack("Track0");
  ASSERT_NE(track, nullptr);
  mpTool->setSelectTrack(track);
  mpTool->eventAddAllLane();
  SequencerLane* lane = sequence->findLane("Track0", "Resource");
  ASSERT_NE(lane, nullptr);
  frame();
  // The preview's nested player holds the edited sequence: the new key names it.
  Sequencer* nested = static_cast<Sequencer*>(mpTool->getSequencer()->getTrackArray()[0].object);
  ASSERT_NE(nested, nullptr);
  nested->setResource(sequence);
  mpTool->setSelectLane(lane);
  mpTool->eventAddKey();
  u8* key = static_cast<u8*>(sequence->findNativeKey("Track0", "Resource", 0));
  ASSERT_NE(key, nullptr);
  EXPECT_STREQ(reinterpret_cast<char*>(key + SR::kResourcePathOffset), "seq/edit");
  // Playing it asks for itself inside itself: the nesting stops it, and the preview goes on.
  testing::internal::CaptureStderr();
  mpTool->play();
  for (int i = 0; i < 10; ++i) frame();
  mpTool->seekStart();
  frame();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(mpTool->getCurrentFrame(), 0u);
  mpTool->play();
  frame();
  EXPECT_GT(mpTool->getCurrentFrame(), 0u);
  // The key holds a reference on its own sequence: removing it lets the sequence go.
  mpTool->stop();
  mpTool->setCurrentFrame(0);
  mpTool->setSelectKey(lane->findKey(0));
  mpTool->eventRemoveKey();
  frame();
}

// An open that fails is shown with the path and why, and the tool keeps its sequence, rows and
// selection: a missing file, an empty one, garbage and a sequence of another class.
TEST_F(ToolFileTest, AFailedOpenKeepsTheSequenceAndSaysSo) {
  SequencerResourceIntermediate* sequence = open();
  ASSERT_NE(sequence, nullptr);
  sequence->addTrack(Rig::getStaticTypeInfo(), "R");
  mpTool->setResource(sequence);
  mpTool->setSelectTrack(sequence->findTrack("R"));
  const int references = sequence->getRef();
  const std::string other = "<?xml version=\"1.0\"?>\n<AnimResource typeinfo=\"AnimResource\" />\n";
  // Name, content (none: no file), and why the notice says it failed. The text ends at the
  // byte 255, so the garbage holds no tag.
  const char* cases[][3] = {{"missing", nullptr, "No such file or directory"},
                            {"empty", "", "the file is empty"},
                            {"garbage", "\x01\xff<<<>", "no SequencerResourceIntermediate in it"},
                            {"other", other.c_str(), "no SequencerResourceIntermediate in it"}};
  for (const auto& c : cases) {
    const std::string name = std::string("seq/") + c[0];
    if (c[1]) TestFolder::writeFile(intermediatePath(name + ".seq.xml"), c[1]);
    testing::internal::CaptureStderr();
    mpTool->load(name.c_str());
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_NE(trace.find("loading fail"), std::string::npos) << c[0] << trace;
    EXPECT_EQ(mpTool->getResource(), sequence) << c[0];
    EXPECT_EQ(sequence->getRef(), references) << c[0];
    ASSERT_NE(mpTool->getSelectTrack(), nullptr) << c[0];
    EXPECT_EQ(mpTool->getSelectTrack()->track_name, "R");
    EXPECT_EQ(mpTool->getTrackForm()->getHeaderForm()->getClientHolder()->getChildCount(), 2u);
    UIMessageDialog* notice = picker<UIMessageDialog>();
    ASSERT_NE(notice, nullptr) << c[0];
    EXPECT_EQ(std::string(notice->getText()), "Resource " + name + " loading fail.(" + c[2] + ")")
        << c[0];
    notice->eventOk();
    frame();
  }
  sequence->clearModify();
}

// A command that needs a sequence, in a tool without one, says how to get one.
TEST_F(ToolFileTest, ACommandWithoutASequenceSaysSo) {
  mpTool = new SequencerTool(nullptr);
  mpTool->sendMessage(UICreateMessage(), nullptr);
  typedef void (*Command)(SequencerTool*);
  const Command commands[] = {
      [](SequencerTool* t) { t->eventAddMarker(); },
      [](SequencerTool* t) { t->eventRemoveMarker(); },
      [](SequencerTool* t) { t->eventRemoveAllMarker(); },
      [](SequencerTool* t) { t->eventAddTrack(); },
      [](SequencerTool* t) { t->eventAddSequencerTrack(); },
      [](SequencerTool* t) { t->eventRemoveTrack(); },
      [](SequencerTool* t) { t->eventAddLane(); },
      [](SequencerTool* t) { t->eventAddAllLane(); },
      [](SequencerTool* t) { t->eventRemoveLane(); },
      [](SequencerTool* t) { t->eventRemoveAllLane(); },
      [](SequencerTool* t) { t->eventAddKey(); },
      [](SequencerTool* t) { t->eventRemoveKey(); },
      [](SequencerTool* t) { t->eventAddKeyAllLane(); },
      [](SequencerTool* t) { t->eventPlayStop(); },
      [](SequencerTool* t) { t->eventSeekStart(); },
      [](SequencerTool* t) { t->eventSeekEnd(); },
  };
  for (auto command : commands) {
    command(mpTool);
    UIMessageDialog* notice = picker<UIMessageDialog>();
    ASSERT_NE(notice, nullptr);
    EXPECT_STREQ(notice->getText(),
                 "No resource.Open one with File, Open or make one with ResourceManager, File, "
                 "New.");
    EXPECT_EQ(notice->getYesButton(), nullptr);
    notice->eventOk();
    frame();
    EXPECT_TRUE(mpUI->getWindowList().empty());
  }
}

}  // namespace
