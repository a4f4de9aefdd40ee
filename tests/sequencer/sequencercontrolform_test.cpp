// The sequence editor's control form: what it shows, and how the end of an edit of a key or a
// marker reaches the model and its playable records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editors/uitextcontrol.h"
#include "tests/sequencer/sequencertooltesting.h"
#include "ui/uibutton.h"
#include "ui/uidialog.h"

namespace {

using testing_sequencer::ToolFixture;
// Plays the part of an editor: the fixture's tool binds a sequence, a test selects a key or a
// marker, changes that object directly and then sends the form the message that ends an edit. The
// form has to carry the change into the model, and the checks read it back from the key and marker
// objects as well as from the packed records. Selection comes before the edit, since the form
// works on what the tool has selected. The first test looks at the form's groups without an edit,
// and the last goes through a track's name property and the question asked on closing.
typedef SequencerResource SR;

class ControlFormTest : public ToolFixture {
 protected:
  std::vector<std::string> groupTitles(SequencerTool::ControlForm* form) const {
    std::vector<std::string> titles;
    UIBase* holder = form->getClientHolder();
    // The cast is unchecked, so the holder's direct children have to be UIGroup objects.
    for (LinkIterator<UIBase> it = holder->getChildrenBegin(); it != holder->getChildrenEnd(); ++it)
      titles.push_back(static_cast<UIGroup*>(*it)->getTitle());
    return titles;
  }
  SequencerTool::ControlForm* form() const { return mpTool->getControlForm(); }
  // The message goes straight to the form with no sender, so a test can change the key or marker
  // itself between begin and end.
  void beginEdit() { form()->sendMessage(UIBeginEditMessage(), nullptr); }
  void endEdit() { form()->sendMessage(UIEndEditMessage(), nullptr); }
  // A key of the lane selected in the tool.
  SequencerKey* selectKey(const char* laneName, u32 frame) {
    // The lane is selected first so that the key selected next belongs to it. The key must exist
    // already: findKey gives null for a frame without one, and that would select nothing.
    mpTool->setSelectLane(lane("R", laneName));
    SequencerKey* key = lane("R", laneName)->findKey(frame);
    mpTool->setSelectKey(key);
    return key;
  }
  std::string recordBytes(const char* laneName, u32 frame) const {
    SR::sLaneRecord* record = mpSequence->findNativeLane("R", laneName);
    const u8* key = nativeKey("R", laneName, frame);
    // Copies the whole record, zero bytes included, so the string stays a snapshot while a later
    // edit rewrites the record. A missing key gives an empty string.
    return key != nullptr ? std::string(reinterpret_cast<const char*>(key), record->keyStride) : "";
  }
};

TEST_F(ControlFormTest, TheGroupsShownBeforeAndAfterTheFirstRebuild) {
  // Built directly and never rebuilt, so it shows what the constructor alone sets up, with
  // 0xFFFFFFFF standing for no track.
  SequencerTool::ControlForm fresh(mpTool);
  EXPECT_EQ(groupTitles(&fresh), (std::vector<std::string>{"Control", "Key"}));
  EXPECT_EQ(fresh.getTrackIndex(), 0xFFFFFFFFu);
  // The tool rebuilt its own form when it bound the sequence: nothing is selected.
  EXPECT_EQ(groupTitles(form()), (std::vector<std::string>{"Track", "Key"}));
  mpSequence->addMarker("M", 0);
  // No marker is selected by hand here: choosing the marker track is enough for the form to show
  // M.
  mpTool->selectMarkerTrack();
  EXPECT_EQ(groupTitles(form()), (std::vector<std::string>{"Marker"}));
  EXPECT_EQ(form()->getMarker(), mpSequence->findMarker(AutoString("M")));
  EXPECT_EQ(form()->getTrackIndex(), 0xFFFFFFFFu);
  EXPECT_EQ(form()->getKey(), nullptr);
}

TEST_F(ControlFormTest, ATypedFrameMovesTheKeyThroughTheModel) {
  addTrack("R", Rig::getStaticTypeInfo(), {"Speed"});
  mpSequence->addKey("R", "Speed", 30, SR::eInterpolateLinear);
  mpSequence->addKey("R", "Speed", 40, SR::eInterpolateLinear);
  SequencerKey* key = selectKey("Speed", 30);
  beginEdit();
  // The end message has to turn this into a move past the neighbour at 40, keeping the same key
  // object, so pointers to it stay good.
  key->setFrame(45);
  endEdit();
  EXPECT_EQ(key->getFrame(), 45);
  EXPECT_EQ(lane("R", "Speed")->findKey(45), key);
  EXPECT_EQ(lane("R", "Speed")->findKey(30), nullptr);
  // The records moved with it, in frame order.
  SR::sLaneRecord* record = mpSequence->findNativeLane("R", "Speed");
  EXPECT_EQ(SR::getKeyFrame(record->keys), 40u);
  EXPECT_EQ(SR::getKeyFrame(record->keys + record->keyStride), 45u);
  // A frame another key has leaves both where they are.
  beginEdit();
  // Frame 40 is taken, so the end of the edit puts the key back to 45, the frame it had at the
  // begin message.
  key->setFrame(40);
  endEdit();
  EXPECT_EQ(key->getFrame(), 45);
}

TEST_F(ControlFormTest, AnInterpolationChangeRewritesOnlyItsBits) {
  addTrack("R", Rig::getStaticTypeInfo(), {"Speed"});
  mpSequence->addKey("R", "Speed", 30, SR::eInterpolateLinear);
  const float value = 1.5f;
  mpSequence->setKeyParameter("R", "Speed", 30, &value);
  SequencerKey* key = selectKey("Speed", 30);
  const std::string before = recordBytes("Speed", 30);
  beginEdit();
  key->setInterpolateType(SR::eInterpolateHermite);
  endEdit();
  std::string expected = before;
  // The upper four bits of byte 1 hold the interpolation type, the lower four the top bits of the
  // frame. Hermite is 2, so 0x10 becomes 0x20, while frame 30 and the value 1.5 stay as they were.
  expected[1] = static_cast<char>((before[1] & 0x0F) | 0x20);
  EXPECT_EQ(recordBytes("Speed", 30), expected);
  EXPECT_TRUE(mpSequence->isModified());
}

TEST_F(ControlFormTest, AValueReachesTheRecordOnlyWhenItChanged) {
  addTrack("R", Rig::getStaticTypeInfo(), {"Speed"});
  mpSequence->addKey("R", "Speed", 30, SR::eInterpolateLinear);
  const float one = 1.0f;
  mpSequence->setKeyParameter("R", "Speed", 30, &one);
  SequencerKey* key = selectKey("Speed", 30);
  // Adding the key and its value are edits too, so the mark is cleared to let the checks below see
  // the form's work alone.
  mpSequence->clearModify();
  const std::string before = recordBytes("Speed", 30);
  beginEdit();
  key->setParameter(&one);
  endEdit();
  EXPECT_FALSE(mpSequence->isModified());
  EXPECT_EQ(recordBytes("Speed", 30), before);
  const float three = 3.0f;
  beginEdit();
  key->setParameter(&three);
  endEdit();
  EXPECT_TRUE(mpSequence->isModified());
  float stored;
  // A float follows the four-byte head of the record. memcpy takes it from there without relying
  // on alignment.
  std::memcpy(&stored, nativeKey("R", "Speed", 30) + 4, sizeof stored);
  EXPECT_EQ(stored, 3.0f);
}

TEST_F(ControlFormTest, AFlagEditThatOnlyEndsStillReachesTheRecord) {
  addTrack("R", Rig::getStaticTypeInfo(), {"Visible"});
  mpSequence->addKey("R", "Visible", 0, SR::eInterpolateConstant);
  SequencerKey* key = selectKey("Visible", 0);
  const bool on = true;
  key->setParameter(&on);
  endEdit();
  // A bool fits in the head itself, at byte 2. The frame check after it matters because no begin
  // message came: the end must not move the key to some other frame.
  EXPECT_EQ(nativeKey("R", "Visible", 0)[2], 1);
  EXPECT_EQ(key->getFrame(), 0);
  // The marker's "reset" likewise.
  mpSequence->addMarker("M", 5);
  mpTool->setSelectMarker(mpSequence->findMarker(AutoString("M")));
  mpSequence->findMarker(AutoString("M"))->reset = true;
  endEdit();
  EXPECT_TRUE(SR::getMarkerReset(mpSequence->getMarkerArray()[0]));
  EXPECT_EQ(SR::getMarkerFrame(mpSequence->getMarkerArray()[0]), 5u);
}

TEST_F(ControlFormTest, ARenamedAndMovedMarkerIsFoundByItsOldNameUntilTheNameGoes) {
  mpSequence->addMarker("A", 10);
  mpSequence->addMarker("C", 30);
  SequencerMarker* marker = mpSequence->findMarker(AutoString("A"));
  mpTool->setSelectMarker(marker);
  beginEdit();
  // Name and frame change within one edit, so at the end message the object already says B at 50
  // while the model still has to be asked for A.
  marker->marker_name = "B";
  marker->frame = 50;
  marker->marker_type = SR::eMarkerJumpFrame;
  marker->target_frame = 7;
  endEdit();
  EXPECT_EQ(mpSequence->findMarker(AutoString("A")), nullptr);
  ASSERT_EQ(mpSequence->findMarker(AutoString("B")), marker);
  EXPECT_EQ(marker->frame, 50);
  // Sorted by frame: C first, then B, with its fields in the record.
  ASSERT_EQ(mpSequence->getMarkerNum(), 2u);
  const SR::sMarkerRecord& record = mpSequence->getMarkerArray()[1];
  EXPECT_EQ(SR::getMarkerFrame(record), 50u);
  EXPECT_EQ(SR::getMarkerType(record), 2u);
  EXPECT_EQ(SR::getMarkerTargetFrame(record), 7u);
  EXPECT_EQ(SR::getMarkerFrame(mpSequence->getMarkerArray()[0]), 30u);
}

TEST_F(ControlFormTest, AChangedResourceKeyIsStoredAndTheModelMarked) {
  addTrack("R", Rig::getStaticTypeInfo(), {"Skin"});
  mpSequence->addKey("R", "Skin", 0, SR::eInterpolateTrigger);
  NoteResource* first = new NoteResource;
  first->setPath("native/notes/first.note");
  NoteResource* second = new NoteResource;
  second->setPath("native/notes/second.note");
  auto* key = static_cast<SequencerUniqueKey<ResourceBase>*>(selectKey("Skin", 0));
  key->setResource(first);
  mpSequence->clearModify();
  // The resource editor announces its change.
  beginEdit();
  key->setResource(second);
  endEdit();
  EXPECT_TRUE(mpSequence->isModified());
  EXPECT_STREQ(reinterpret_cast<char*>(nativeKey("R", "Skin", 0) + SR::kResourcePathOffset),
               "notes/second");
  // "Empty": no resource.
  beginEdit();
  key->setResource(nullptr);
  endEdit();
  EXPECT_EQ(SR::readWord(nativeKey("R", "Skin", 0) + 4), 0xFFFFFFFFu);
  // While a resource key shows, the form holds one reference on its resource; none after.
  key->setResource(first);
  // Deselecting and selecting again makes the form take up the resource just set without a
  // message. The three references are the test's own from new, the key's and the form's.
  mpTool->setSelectKey(nullptr);
  mpTool->setSelectKey(key);
  EXPECT_EQ(first->getRef(), 3);
  mpTool->setSelectKey(nullptr);
  EXPECT_EQ(first->getRef(), 2);
  EXPECT_EQ(second->getRef(), 1);
  // Gives back the reference from new. The key keeps its own on first, while for second this is
  // the last one.
  first->release();
  second->release();
}

TEST_F(ControlFormTest, TrackNamesRefuseEmptyAndTakenOnesAndARenameAsksOnClose) {
  addTrack("R", Rig::getStaticTypeInfo(), {});
  addTrack("S", Rig::getStaticTypeInfo(), {});
  UIBase* row = mpTool->getTrackForm()->getHeaderForm()->getClientHolder()->findKey(track("R"));
  ASSERT_NE(row, nullptr);
  auto* info = static_cast<SequencerTool::TrackInfo*>(row);
  PropertyBase* name = info->getNameEditor()->getProperty();
  mpSequence->clearModify();
  // The second name belongs to the other track, so it would make two tracks share a name.
  const char* const refused[] = {"", "S"};
  for (const char* text : refused) {
    name->setByType<AutoString>(AutoString(text), ~0u);
    EXPECT_STREQ(track("R")->track_name.c_str(), "R") << text;
  }
  EXPECT_FALSE(mpSequence->isModified());
  name->setByType<AutoString>(AutoString("Renamed"), ~0u);
  EXPECT_STREQ(info->getTrackName().c_str(), "Renamed");
  EXPECT_TRUE(mpSequence->isModified());
  // Closing asks before the rename is lost.
  mpTool->eventClose();
  // The question is looked for in the window list after this call, and postprocess follows once it
  // has been cancelled.
  mpUI->preprocess();
  ASSERT_FALSE(mpUI->getWindowList().empty());
  UIWindow* question = *mpUI->getWindowList().begin();
  EXPECT_STREQ(question->getTitle().c_str(), "Causion");
  static_cast<UIDialog*>(question)->eventCancel();
  mpUI->postprocess();
}

}  // namespace
