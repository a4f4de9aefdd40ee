// The sequence editor window without drawing: its commands, names, keys, shortcuts and selection.
#include "sequencer/sequencertool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editors/uicontrol.h"
#include "editors/uiobjectdialog.h"
#include "editors/uitextcontrol.h"
#include "engine/renderobject.h"
#include "tests/sequencer/sequencertooltesting.h"
#include "ui/uibutton.h"
#include "ui/uidialog.h"
#include "ui/uisplitter.h"

// A track object whose only control is an array property.
class Rack : public ObjectBase {
  // The macro takes the base class as a string, and the class gets the getStaticTypeInfo that
  // addTrack needs to make a track of it.
  QUORVEL_TYPEINFO(Rack, "ObjectBase")

 public:
  void makeControlList(List<ControlBase>& list) override {
    // The 3 matches the length of mSlots; OldRig below passes 0 there for its single short. The
    // control is made with new and handed over in the list, so whoever asked for the list has to
    // dispose of it.
    list.addLast(new PropertyControl(new ReferenceProperty<float>("Slots", mSlots, 3)));
  }
  float mSlots[3] = {0, 0, 0};
};

// A track object without controls: nothing of it can be keyed.
class Bare : public ObjectBase {
  // The class name given here is also what the user reads: the notice checked in
  // AddLaneSaysWhyTheTrackHasNothingToKey begins with "Bare".
  QUORVEL_TYPEINFO(Bare, "ObjectBase")
};

namespace {

using testing_sequencer::ToolFixture;
typedef SequencerResource SR;

class SequencerToolTest : public ToolFixture {
 protected:
  // The frame bar's fields in their order: Start, End, Current, FPS.
  std::vector<UIParameterControl*> frameFields() const {
    // The tests index the result by position, 0 for Start up to 3 for FPS, so a field added to or
    // moved in the bar shifts their tables. The cast is unchecked: a child that is not a
    // UIParameterControl must not be put into this holder.
    UIForm* bar = mpTool->getFrameBar();
    std::vector<UIParameterControl*> fields;
    for (LinkIterator<UIBase> it = bar->getClientHolder()->getChildrenBegin();
         it != bar->getClientHolder()->getChildrenEnd(); ++it)
      fields.push_back(static_cast<UIParameterControl*>(*it));
    return fields;
  }
};

// One pointer type for the whole table, so a command must be a SequencerTool member that takes no
// argument and returns nothing to be listed in it.
typedef void (SequencerTool::*Command)();

// Every command of the menus and shortcuts, for the tests that run them all.
const Command kCommands[] = {
    &SequencerTool::eventAddMarker,
    &SequencerTool::eventRemoveMarker,
    &SequencerTool::eventRemoveAllMarker,
    &SequencerTool::eventResetMarkerCount,
    &SequencerTool::eventAddTrack,
    &SequencerTool::eventRemoveTrack,
    &SequencerTool::eventAddSequencerTrack,
    &SequencerTool::eventAddLane,
    &SequencerTool::eventRemoveLane,
    &SequencerTool::eventAddAllLane,
    &SequencerTool::eventRemoveAllLane,
    &SequencerTool::eventAddKey,
    &SequencerTool::eventRemoveKey,
    &SequencerTool::eventAddKeyAllLane,
    &SequencerTool::eventPlayStop,
    &SequencerTool::eventSeekStart,
    &SequencerTool::eventSeekEnd,
    &SequencerTool::seekNextTargetMarker,
    &SequencerTool::seekPreviousTargetMarker,
};

// A tool made by class name instead of by the fixture has no sequence. It must take the commands
// and frame setters without effect: the frame set to 20 reads back as 0, and the getters answer
// with zeros, null lists and an empty name.
TEST_F(SequencerToolTest, ARegistryMadeToolEditsNothing) {
  const TypeInfo* type = TypeInfo::find("SequencerTool");
  ASSERT_NE(type, nullptr);
  EXPECT_STREQ(type->getBase()->getName(), "ToolBase");
  EXPECT_EQ(type->getAttribute(), 0u);
  SequencerTool* tool = static_cast<SequencerTool*>(type->newInstance());
  ASSERT_NE(tool, nullptr);
  // The create message goes first, as in the other tests that make their own tool. The player is
  // expected to exist after it even though no resource is bound.
  tool->sendMessage(UICreateMessage(), nullptr);
  ASSERT_NE(tool->getSequencer(), nullptr);
  for (Command command : kCommands) (tool->*command)();
  tool->setStartFrame(10);
  tool->setCurrentFrame(20);
  tool->update(1.0f);
  EXPECT_EQ(tool->getResource(), nullptr);
  EXPECT_EQ(tool->getStartFrame(), 0u);
  EXPECT_EQ(tool->getEndFrame(), 0u);
  EXPECT_EQ(tool->getFPS(), 0u);
  EXPECT_EQ(tool->getCurrentFrame(), 0u);
  // All bits set means that no track is selected; 0 could not say so, since it is the index of the
  // first track.
  EXPECT_EQ(tool->getSelectTrackIndex(), 0xFFFFFFFFu);
  EXPECT_EQ(tool->getTrackList(), nullptr);
  EXPECT_EQ(tool->getMarkerList(), nullptr);
  EXPECT_TRUE(tool->getNewTrackName().empty());
  EXPECT_FALSE(tool->getSequencer()->isPlaying());
  EXPECT_STREQ(tool->getTitle().c_str(), "Sequencer Tool");
  EXPECT_EQ(tool->getSize().width, 512u);
  EXPECT_EQ(tool->getMinimumSize().height, 160u);
  // The fixture knows nothing of this instance, so the test has to delete it itself.
  delete tool;
}

TEST_F(SequencerToolTest, APlayerClassOutsideTheSequencersIsFatal) {
  // Rig is no Sequencer, so the override names a class the tool cannot use as its player. A
  // virtual call made while the SequencerTool constructor runs would not reach this override,
  // which is why the class can only be checked later, when the create message is handled.
  class WrongTool : public SequencerTool {
   public:
    WrongTool() : SequencerTool(nullptr) {}
    const TypeInfo* getSequencerTypeInfo() const override { return Rig::getStaticTypeInfo(); }
  };
  // The block runs in a child process, so its abort does not end the test run. The text is matched
  // as a regular expression against what the child writes to stderr.
  EXPECT_DEATH(
      {
        WrongTool tool;
        tool.sendMessage(UICreateMessage(), nullptr);
      },
      "TypeInfo is not derived from Sequencer.");
}

// Names are searched from 0 upward. With Track0 and Track1 taken the first command gives Track2.
// Once Track0 is removed the next command fills that gap, and the one after it passes 0, 1 and 2
// and gives Track3.
TEST_F(SequencerToolTest, NewTrackNamesSkipTakenOnesAndRestartAfterARemove) {
  mpSequence->addTrack(Rig::getStaticTypeInfo(), "Track0");
  mpSequence->addTrack(Rig::getStaticTypeInfo(), "Track1");
  mpTool->setResource(mpSequence);
  mpTool->eventAddSequencerTrack();
  ASSERT_NE(track("Track2"), nullptr);
  // This command opens no picker: the class is fixed to Sequencer, so the track is there as soon
  // as the call returns.
  EXPECT_EQ(track("Track2")->object_type_id, Sequencer::getStaticTypeInfo()->getID());
  // The new track has its row in both columns.
  EXPECT_NE(mpTool->getTrackForm()->getHeaderForm()->getClientHolder()->findKey(track("Track2")),
            nullptr);
  mpTool->setSelectTrack(track("Track0"));
  mpTool->eventRemoveTrack();
  EXPECT_EQ(track("Track0"), nullptr);
  mpTool->eventAddSequencerTrack();
  EXPECT_NE(track("Track0"), nullptr);
  mpTool->eventAddSequencerTrack();
  EXPECT_NE(track("Track3"), nullptr);
}

// Marker0 is taken at frame 0, so the marker added at 40 becomes Marker1. Names and frames are
// checked separately: a free name does not allow a second marker on an occupied frame.
TEST_F(SequencerToolTest, AMarkerTakesTheNextFreeNameAndOneFramePerMarker) {
  mpSequence->addMarker("Marker0", 0);
  mpTool->setResource(mpSequence);
  mpTool->setCurrentFrame(40);
  mpTool->eventAddMarker();
  // The u suffix keeps this a lookup by frame; other tests call findMarker with an AutoString to
  // look up by name.
  SequencerMarker* added = mpSequence->findMarker(40u);
  ASSERT_NE(added, nullptr);
  EXPECT_STREQ(added->marker_name.c_str(), "Marker1");
  EXPECT_EQ(mpTool->getSelectMarker(), added);
  EXPECT_TRUE(mpTool->isMarkerTrackSelect());
  // Frame 40 has its marker by now, so the count stays at two: Marker0 and Marker1.
  mpTool->eventAddMarker();
  EXPECT_EQ(mpSequence->getMarkerList().size(), 2u);
  mpTool->eventRemoveMarker();
  EXPECT_EQ(mpSequence->findMarker(40u), nullptr);
  // The selected marker was the one removed, so the selection must become null and not keep
  // pointing at it.
  EXPECT_EQ(mpTool->getSelectMarker(), nullptr);
}

TEST_F(SequencerToolTest, AddKeyOnAFloatLaneKeepsThePreviewValueInALinearKey) {
  addTrack("R", Rig::getStaticTypeInfo(), {"Speed"});
  // The value is set before the seek to 30 and survives it, because the lane has no key yet whose
  // value could be applied to the object.
  object<Rig>()->mSpeed = 2.5f;
  mpTool->setSelectLane(lane("R", "Speed"));
  mpTool->setCurrentFrame(30);
  mpTool->eventAddKey();
  SequencerKey* key = lane("R", "Speed")->findKey(30);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(mpTool->getSelectKey(), key);
  EXPECT_EQ(key->getInterpolateType(), SR::eInterpolateLinear);
  EXPECT_EQ(*static_cast<float*>(key->getParameter()), 2.5f);
  u8* record = nativeKey("R", "Speed", 30);
  ASSERT_NE(record, nullptr);
  // The low half of a record's first word packs the frame into bits 0 to 11 and the interpolation
  // type above them. Frame 30 with type 1, linear, gives 30 + 4096 = 4126. The mask leaves out the
  // upper half, which this test does not check.
  EXPECT_EQ(SR::readWord(record) & 0xFFFFu, 30u | (1u << 12));
  float stored;
  // The float starts 4 bytes into the record, after the first word. It is copied out bytewise
  // because reading it through a float pointer would depend on the alignment of a byte buffer.
  std::memcpy(&stored, record + 4, sizeof stored);
  EXPECT_EQ(stored, 2.5f);
  // A second "Add Key" at that frame changes neither the lane nor the selection.
  object<Rig>()->mSpeed = 7.0f;
  // The object now holds 7.0, so a command that overwrote the key at frame 30 would show. The key
  // keeps 2.5, and it stays selected.
  mpTool->eventAddKey();
  EXPECT_EQ(lane("R", "Speed")->key_list.size(), 1u);
  EXPECT_EQ(mpTool->getSelectKey(), key);
  EXPECT_EQ(*static_cast<float*>(key->getParameter()), 2.5f);
}

TEST_F(SequencerToolTest, AddKeyOnAnS16TriggerMakesATriggerOnlyKeyOfValueZero) {
  addTrack("R", Rig::getStaticTypeInfo(), {"Kick"});
  mpTool->setSelectLane(lane("R", "Kick"));
  mpTool->setCurrentFrame(12);
  mpTool->eventAddKey();
  SequencerKey* key = lane("R", "Kick")->findKey(12);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->getInterpolateType(), SR::eInterpolateTrigger);
  EXPECT_TRUE(key->isTriggerOnly());
  EXPECT_EQ(*static_cast<short*>(key->getParameter()), 0);
  u8* record = nativeKey("R", "Kick", 12);
  ASSERT_NE(record, nullptr);
  // The whole word is compared here, because an s16 key keeps its value in the upper half. Frame
  // 12 with type 3, trigger, gives 12 + 3 * 4096 = 12300, and the value 0 adds nothing to it.
  EXPECT_EQ(SR::readWord(record), 12u | (3u << 12));
}

// The record names a resource by class id, path and hash. The path is stored without the leading
// "native/" and without the extension, so "native/notes/a.note" becomes "notes/a", and the hash is
// taken from that short form.
TEST_F(SequencerToolTest, AddKeyOnAResourceLaneHoldsTheObjectsResourceByPath) {
  addTrack("R", Rig::getStaticTypeInfo(), {"Skin"});
  NoteResource* note = new NoteResource;
  note->setPath("native/notes/a.note");
  object<Rig>()->mpSkin = note;
  mpTool->setSelectLane(lane("R", "Skin"));
  mpTool->eventAddKey();
  SequencerKey* key = lane("R", "Skin")->findKey(0);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->getInterpolateType(), SR::eInterpolateTrigger);
  // The cast is unchecked and holds only because "Skin" is a resource lane; the keys of the value
  // lanes are read through getParameter instead.
  auto* resourceKey = static_cast<SequencerUniqueKey<ResourceBase>*>(key);
  EXPECT_EQ(resourceKey->getResource(), note);
  EXPECT_EQ(resourceKey->getResourceTypeID(), NoteResource::getStaticTypeInfo()->getID());
  u8* record = nativeKey("R", "Skin", 0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(SR::readWord(record + 4), NoteResource::getStaticTypeInfo()->getID());
  EXPECT_STREQ(reinterpret_cast<char*>(record + SR::kResourcePathOffset), "notes/a");
  EXPECT_EQ(SR::readWord(record + SR::kResourceHashOffset), AutoString("notes/a").hash());

  // A path that the record cannot hold is stored as no resource.
  NoteResource* longNote = new NoteResource;
  // Without its folder and extension this path still has 224 characters, which is more than the
  // record's path field takes.
  longNote->setPath(AutoString(("native/" + std::string(224, 'x') + ".note").c_str()));
  object<Rig>()->mpSkin = longNote;
  // The test gives up its reference only after mpSkin points to the other resource, so the preview
  // object is not left with a pointer to one that may be gone.
  note->release();
  mpTool->setCurrentFrame(5);
  mpTool->eventAddKey();
  record = nativeKey("R", "Skin", 5);
  ASSERT_NE(record, nullptr);
  // "No resource" is written as all bits set in both the class id and the hash, with an empty
  // path, so a reader can tell it from an id or hash of 0.
  EXPECT_EQ(SR::readWord(record + 4), 0xFFFFFFFFu);
  EXPECT_EQ(record[SR::kResourcePathOffset], 0);
  EXPECT_EQ(SR::readWord(record + SR::kResourceHashOffset), 0xFFFFFFFFu);
}

// Lane and control are matched by name, but a value may be copied only when their types agree as
// well. Here the key is still made, with the value 0, and the float of the object is not written
// into the s16 key.
TEST_F(SequencerToolTest, AddKeyWritesNoValueOfAControlWhoseTypeIsNotTheLanes) {
  // A file's lane "Speed" of s16 keys, on a class whose "Speed" is now a float.
  class OldRig : public ObjectBase {
   public:
    void makeControlList(List<ControlBase>& list) override {
      list.addLast(new PropertyControl(new ReferenceProperty<short>("Speed", &mSpeed, 0)));
    }
    short mSpeed = 0;
  };
  mpSequence->addTrack(Rig::getStaticTypeInfo(), "R");
  OldRig old;
  List<ControlBase> controls;
  old.makeControlList(controls);
  // The lane takes its name and key type from OldRig's control. That control is deleted right
  // after, so the lane must not need it later.
  mpSequence->addLane("R", *controls.begin());
  delete *controls.begin();
  // Binding makes the preview object from the track's class, Rig, so the tool now has an s16 lane
  // beside a float property of the same name.
  mpTool->setResource(mpSequence);
  ASSERT_NE(object<Rig>(), nullptr);
  object<Rig>()->mSpeed = 2.5f;
  mpTool->setSelectLane(lane("R", "Speed"));
  mpTool->eventAddKey();
  SequencerKey* key = lane("R", "Speed")->findKey(0);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(*static_cast<short*>(key->getParameter()), 0);
  // The value of an s16 key sits in the upper 16 bits of the first word, above the frame and the
  // type.
  EXPECT_EQ(SR::readWord(nativeKey("R", "Speed", 0)) >> 16, 0u);
}

// "Color" has its lane before the command and must not get a second one. The two missing lanes are
// appended after it, "Position" before "Play".
TEST_F(SequencerToolTest, AddAllLaneAddsTheMissingControlsInTheObjectsOrder) {
  addTrack("T", Trio::getStaticTypeInfo(), {"Color"});
  mpTool->setSelectTrack(track("T"));
  mpTool->eventAddAllLane();
  std::vector<std::string> names;
  for (LinkIterator<ObjectBase> it = track("T")->lane_list.begin();
       it != track("T")->lane_list.end(); ++it)
    names.push_back(static_cast<SequencerLane*>(*it)->control_name.c_str());
  EXPECT_EQ(names, (std::vector<std::string>{"Color", "Position", "Play"}));
  // Each new lane has its rows.
  UIBase* holder = mpTool->getTrackForm()->getSequenceForm()->getClientHolder();
  // Rows are found by the lane's address, so a row must not outlive its lane.
  EXPECT_NE(holder->findKey(lane("T", "Position")), nullptr);
  EXPECT_NE(holder->findKey(lane("T", "Play")), nullptr);
}

TEST_F(SequencerToolTest, AddKeyAllLaneSkipsLanesWithAKeyAndSelectsNothing) {
  addTrack("R", Rig::getStaticTypeInfo(), {"Speed", "Position", "Play"});
  // This key is put straight into the sequence. Its constant type is read again after the command
  // to see that the key was left as it was.
  mpSequence->addKey("R", "Position", 10, SR::eInterpolateConstant);
  mpTool->setSelectTrack(track("R"));
  mpTool->setCurrentFrame(10);
  mpTool->eventAddKeyAllLane();
  EXPECT_NE(lane("R", "Speed")->findKey(10), nullptr);
  EXPECT_EQ(lane("R", "Position")->findKey(10)->getInterpolateType(), SR::eInterpolateConstant);
  EXPECT_EQ(lane("R", "Play")->findKey(10)->getInterpolateType(), SR::eInterpolateTrigger);
  // A single "Add Key" selects what it made. The command for all lanes makes several keys in
  // different lanes, so it leaves the key selection empty.
  EXPECT_EQ(mpTool->getSelectKey(), nullptr);
}

// The play head is followed through a range of 10 to 200 with markers at 50, 80 and 120, where 80
// is a jump target that the seeks leave out. The expected frames run 10, 200, 120, 50, then 120
// and back to 10.
TEST_F(SequencerToolTest, TheShortcutsDriveTheTransport) {
  mpSequence->setStartFrame(10);
  mpSequence->setEndFrame(200);
  mpSequence->addMarker("A", 50);
  mpSequence->addMarker("J", 80);
  mpSequence->setMarkerType("J", SR::eMarkerJumpTarget);
  mpSequence->addMarker("B", 120);
  mpTool->setResource(mpSequence);
  Sequencer* player = mpTool->getSequencer();
  // An ASSERT inside a lambda leaves only the lambda. A missing shortcut is reported with its key
  // code, and the test then goes on with the next line.
  auto press = [&](unsigned int key, unsigned int modifiers) {
    UIShortcutBase* shortcut = mpTool->findShortcut(key, modifiers);
    ASSERT_NE(shortcut, nullptr) << key;
    shortcut->shortcut(mpTool);
  };
  // Binding puts the play head on the start frame of the sequence, 10, and not on 0.
  EXPECT_EQ(mpTool->getCurrentFrame(), 10u);
  press(132, 0);
  EXPECT_TRUE(player->isPlaying());
  press(132, 0);
  EXPECT_FALSE(player->isPlaying());
  press(167, 4);
  EXPECT_EQ(mpTool->getCurrentFrame(), 200u);
  press(160, 4);
  // The JUMP TARGET marker at 80 is passed over.
  EXPECT_EQ(mpTool->getCurrentFrame(), 120u);
  // The seek selects the marker it lands on as well as moving the play head.
  EXPECT_EQ(mpTool->getSelectMarker(), mpSequence->findMarker(AutoString("B")));
  press(160, 4);
  EXPECT_EQ(mpTool->getCurrentFrame(), 50u);
  // Nothing before: nothing changes, and playback goes on.
  press(132, 0);
  press(160, 4);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(mpTool->getCurrentFrame(), 50u);
  // Playback is still running here. A seek that finds a marker stops it, unlike the one before,
  // which found none.
  press(162, 4);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(mpTool->getCurrentFrame(), 120u);
  press(166, 4);
  EXPECT_EQ(mpTool->getCurrentFrame(), 10u);
  // Exact modifiers only.
  EXPECT_EQ(mpTool->findShortcut(132, 4), nullptr);
  EXPECT_EQ(mpTool->findShortcut(166, 0), nullptr);
  EXPECT_EQ(mpTool->findShortcut(160, 5), nullptr);
  // The window's own close shortcut comes first.
  EXPECT_EQ(mpTool->findShortcut(131, 2), &UIWindow::mShortcutTable[0]);
}

// The steps work on one shared state and in this order: later ones rely on what earlier ones
// selected, added or removed. After each of them selectionFault must find nothing wrong, also
// where the command had nothing to work on.
TEST_F(SequencerToolTest, TheSelectionInvariantHoldsAfterEveryCommand) {
  addTrack("R", Rig::getStaticTypeInfo(), {"Speed", "Position", "Kick"});
  addTrack("S", Rig::getStaticTypeInfo(), {"Speed"});
  mpSequence->addKey("R", "Speed", 0, SR::eInterpolateLinear);
  mpSequence->addKey("R", "Speed", 20, SR::eInterpolateLinear);
  mpSequence->addMarker("M", 20);
  mpTool->setResource(mpSequence);
  struct sStep {
    const char* what;
    std::function<void()> run;
  };
  // The lambdas capture by reference and look up lanes, tracks and markers only when they run.
  // Pointers fetched while the table is built could be stale by the time an earlier step has
  // removed something.
  SequencerTool* t = mpTool;
  const sStep steps[] = {
      {"lane", [&] { t->setSelectLane(lane("R", "Position")); }},
      {"lane of another track", [&] { t->setSelectLane(lane("S", "Speed")); }},
      {"lane with a key", [&] { t->setSelectLane(lane("R", "Speed")); }},
      {"add key",
       [&] {
         // Frame 30 is free, as the lane has keys at 0 and 20 only, so this step really adds a
         // key.
         t->setCurrentFrame(30);
         t->eventAddKey();
       }},
      {"marker track", [&] { t->selectMarkerTrack(); }},
      {"add marker", [&] { t->eventAddMarker(); }},
      {"track", [&] { t->setSelectTrack(track("R")); }},
      {"add key without lane", [&] { t->eventAddKey(); }},
      {"remove key without key", [&] { t->eventRemoveKey(); }},
      {"lane again", [&] { t->setSelectLane(lane("R", "Speed")); }},
      {"remove key", [&] { t->eventRemoveKey(); }},
      {"remove lane",
       [&] {
         t->setSelectLane(lane("R", "Kick"));
         t->eventRemoveLane();
       }},
      {"marker", [&] { t->setSelectMarker(mpSequence->findMarker(AutoString("M"))); }},
      {"remove marker", [&] { t->eventRemoveMarker(); }},
      {"remove all marker",
       [&] {
         // Adding first makes sure that there is at least one marker to clear.
         t->eventAddMarker();
         t->eventRemoveAllMarker();
       }},
      {"remove all lane",
       [&] {
         t->setSelectTrack(track("S"));
         t->eventRemoveAllLane();
       }},
      {"remove track",
       [&] {
         // The track is removed while one of its lanes is selected, so the lane and key selection
         // have to go together with it.
         t->setSelectLane(lane("R", "Speed"));
         t->eventRemoveTrack();
       }},
      {"rebind",
       [&] {
         // Binding the same sequence again while a track is selected must also leave a consistent
         // selection.
         t->setSelectTrack(track("S"));
         t->setResource(mpSequence);
       }},
  };
  for (const sStep& step : steps) {
    step.run();
    // The step's text is added to the failure, since the line number is the same for all steps.
    EXPECT_EQ(selectionFault(), "") << step.what;
  }
  EXPECT_EQ(track("R"), nullptr);
}

TEST_F(SequencerToolTest, SelectingALaneSelectsItsTrackAndTheKeyAtOrBeforeThePlayHead) {
  addTrack("R", Rig::getStaticTypeInfo(), {"Speed"});
  addTrack("S", Rig::getStaticTypeInfo(), {"Speed"});
  mpSequence->addKey("S", "Speed", 10, SR::eInterpolateLinear);
  mpSequence->addKey("S", "Speed", 40, SR::eInterpolateLinear);
  mpTool->setSelectTrack(track("R"));
  // The keys are at 10 and 40. At frame 39 the later one is nearer but still ahead, so the key at
  // 10 is the one to be selected.
  mpTool->setCurrentFrame(39);
  mpTool->setSelectLane(lane("S", "Speed"));
  EXPECT_EQ(mpTool->getSelectTrack(), track("S"));
  EXPECT_EQ(mpTool->getSelectTrackIndex(), 1u);
  EXPECT_EQ(mpTool->getSelectKey(), lane("S", "Speed")->findKey(10));
  // The control form keeps its own key and track index, which must follow the tool's selection.
  EXPECT_EQ(mpTool->getControlForm()->getKey(), mpTool->getSelectKey());
  EXPECT_EQ(mpTool->getControlForm()->getTrackIndex(), 1u);
}

// The editors in the group write straight into the player's object for that track. Changing a
// value there is only a preview: the lane gets no key until "Add Key" is called.
TEST_F(SequencerToolTest, TheTrackGroupEditsThePreviewObjectOfTheTrack) {
  addTrack("R", Rig::getStaticTypeInfo(), {"Speed"});
  mpTool->setSelectTrack(track("R"));
  SequencerTool::ControlForm* form = mpTool->getControlForm();
  ASSERT_EQ(form->getClientHolder()->getChildCount(), 2u);
  UIBase* group = *form->getClientHolder()->getChildrenBegin();
  EXPECT_STREQ(static_cast<UIGroup*>(group)->getTitle(), "Track");
  // One editor per bound lane of the player's track.
  EXPECT_EQ(group->getChildCount(), 1u);
  auto* speed = static_cast<UIControl*>(*group->getChildrenBegin());
  ASSERT_NE(speed->getProperty(), nullptr);
  speed->getProperty()->setByType<float>(4.0f, ~0u);
  EXPECT_EQ(object<Rig>()->mSpeed, 4.0f);
  EXPECT_EQ(lane("R", "Speed")->key_list.size(), 0u);
}

TEST_F(SequencerToolTest, TheFormFollowsThePlayerWhenASeekRebuildsIt) {
  addTrack("R", Rig::getStaticTypeInfo(), {"Speed"});
  mpTool->setSelectLane(lane("R", "Speed"));
  // This pointer and the group below are kept for comparison only. The seek may destroy what they
  // point to, so they must not be dereferenced after it.
  ObjectBase* before = object<Rig>();
  UIBase* group = *mpTool->getControlForm()->getClientHolder()->getChildrenBegin();
  // An edit, then a seek in the same input step: the player makes new objects.
  mpTool->eventAddKey();
  mpTool->setCurrentFrame(7);
  ASSERT_NE(object<Rig>(), nullptr);
  UIBase* rebuilt = *mpTool->getControlForm()->getClientHolder()->getChildrenBegin();
  // A new object may be placed at the old address, so equal pointers prove nothing. Only when the
  // addresses differ must the group be another one too; the write below checks in both cases that
  // the editor reaches the current object.
  if (object<Rig>() != before) {
    EXPECT_NE(rebuilt, group);
  }
  auto* speed = static_cast<UIControl*>(*rebuilt->getChildrenBegin());
  speed->getProperty()->setByType<float>(9.0f, ~0u);
  EXPECT_EQ(object<Rig>()->mSpeed, 9.0f);
}

TEST_F(SequencerToolTest, BindingNoResourceAfterRowsEmptiesEverything) {
  addTrack("R", Rig::getStaticTypeInfo(), {"Speed", "Position"});
  mpSequence->addKey("R", "Speed", 0, SR::eInterpolateLinear);
  mpSequence->addMarker("M", 0);
  mpTool->setSelectLane(lane("R", "Speed"));
  // The view is scrolled off its origin, so unbinding also has to cope with a scroll position that
  // belonged to the old rows.
  mpTool->getTrackForm()->setScrollBarPosition(sPoint(5, 0));
  // The tool holds the last reference: the sequence goes with the binding.
  SequencerResourceIntermediate* sequence = mpSequence;
  mpSequence = nullptr;
  // The release comes before the unbinding on purpose. From here on the tool alone keeps the
  // sequence alive, so rows, forms or a player that still used its tracks after
  // setResource(nullptr) would touch freed memory.
  sequence->release();
  mpTool->setResource(nullptr);
  EXPECT_EQ(mpTool->getSelectTrack(), nullptr);
  EXPECT_EQ(mpTool->getSelectLane(), nullptr);
  EXPECT_EQ(mpTool->getSelectKey(), nullptr);
  EXPECT_EQ(mpTool->getControlForm()->getTrackIndex(), 0xFFFFFFFFu);
  EXPECT_EQ(mpTool->getSequencer()->getResource(), nullptr);
  // Only the marker rows are left.
  EXPECT_EQ(mpTool->getTrackForm()->getHeaderForm()->getClientHolder()->getChildCount(), 1u);
  // Through a local: GCC's vptr check of a member-pointer call on a fixture member misreads
  // the object it checks.
  SequencerTool* tool = mpTool;
  // The commands run a second time without a resource, now in a tool that had rows and a selection
  // before.
  for (Command command : kCommands) (tool->*command)();
  mpTool->getTrackForm()->eventKeyDown(162, 0);
  mpTool->update(1.0f);
  EXPECT_EQ(mpTool->getCurrentFrame(), 0u);
}

TEST_F(SequencerToolTest, FrameFieldsWriteThroughTheResource) {
  mpTool->setStartFrame(5);
  mpTool->setEndFrame(90);
  mpTool->setFPS(30);
  EXPECT_EQ(mpSequence->getStartFrame(), 5u);
  EXPECT_EQ(mpTool->getEndFrame(), 90u);
  EXPECT_EQ(mpTool->getFPS(), 30u);
  // The play head stays within the range.
  mpTool->setCurrentFrame(1000);
  EXPECT_EQ(mpTool->getCurrentFrame(), 90u);
  // The four fields of the bar, their ranges clamped by the numeric editors.
  UIForm* bar = mpTool->getFrameBar();
  ASSERT_EQ(bar->getClientHolder()->getChildCount(), 4u);
  std::vector<std::string> names;
  for (LinkIterator<UIBase> it = bar->getClientHolder()->getChildrenBegin();
       it != bar->getClientHolder()->getChildrenEnd(); ++it)
    names.push_back(static_cast<UIControl*>(*it)->getName().c_str());
  EXPECT_EQ(names, (std::vector<std::string>{"Start", "End", "Current", "FPS"}));
}

TEST_F(SequencerToolTest, TheFrameFieldsStepWithinTheirRanges) {
  const std::vector<UIParameterControl*> fields = frameFields();
  ASSERT_EQ(fields.size(), 4u);
  // The end is moved to 4095, so the highest frame can be tried and the range leaves room for the
  // step from 30 to 31.
  mpSequence->setEndFrame(4095);
  // Typed text is written as typed; the arrow steps stop at the field's range.
  struct sCase {
    unsigned int field;
    const char* text;
    unsigned int key;  // 161 up, 163 down
    // The result is read from the tool and not from the field's text, so a number that is shown
    // but not written does not pass.
    unsigned int (SequencerTool::*getter)() const;
    unsigned int value;
  };
  // The FPS steps stop at 15 and 120: a step up from 120 stays there, while 24 goes to 25. The
  // frame steps stop at 0 and 4095.
  const sCase cases[] = {
      {3, "120", 161, &SequencerTool::getFPS, 120},
      {3, "15", 163, &SequencerTool::getFPS, 15},
      {3, "24", 161, &SequencerTool::getFPS, 25},
      {1, "4095", 161, &SequencerTool::getEndFrame, 4095},
      {0, "0", 163, &SequencerTool::getStartFrame, 0},
      {2, "30", 161, &SequencerTool::getCurrentFrame, 31},
  };
  for (const sCase& c : cases) {
    UITextControl* field = fields[c.field]->getField();
    // Two rounds of focus: the first defocus commits the typed text, and the arrow key then steps
    // from that committed value.
    field->eventFocus();
    for (const char* t = c.text; *t; ++t) field->eventKeyDown(static_cast<unsigned int>(*t), 0);
    field->eventDefocus();
    field->eventFocus();
    field->eventKeyDown(c.key, 0);
    field->eventDefocus();
    EXPECT_EQ((mpTool->*c.getter)(), c.value) << c.text;
  }
}

// A typed number beyond what a field holds is its nearest end: "-5" is the lowest frame, not
// the highest. The frames stop at 0 and 4095, the resource's rate at 1 and 240.
TEST_F(SequencerToolTest, TypedFramesBeyondTheRangeTakeTheNearestEnd) {
  const std::vector<UIParameterControl*> fields = frameFields();
  ASSERT_EQ(fields.size(), 4u);
  typedef unsigned int (SequencerTool::*Getter)() const;
  // The getters stand in the same order as the bar's fields and the values of each case, because
  // one index runs through all three.
  const Getter getters[] = {&SequencerTool::getStartFrame, &SequencerTool::getEndFrame,
                            &SequencerTool::getCurrentFrame, &SequencerTool::getFPS};
  struct Case {
    const char* text;
    unsigned int values[4];  // Start, End, Current, FPS
  };
  // 4294967301 is 2^32 + 5, so a parser that wrapped at 32 bits would give 5 where 4095 is
  // expected. Text without a number counts as 0, which the rate raises to 1, and "1x" counts as
  // its leading 1.
  const Case kCases[] = {
      {"-5", {0, 0, 0, 1}},
      {"-0", {0, 0, 0, 1}},
      {"99999999999", {4095, 4095, 4095, 240}},
      {"4294967301", {4095, 4095, 4095, 240}},
      {"abc", {0, 0, 0, 1}},
      {"1x", {1, 1, 1, 1}},
  };
  for (const Case& c : kCases) {
    for (unsigned int f = 0; f < 4; ++f) {
      // Each entry starts from the same state. The range is set before the play head because an
      // earlier case may have left the end at 0, which would hold the play head there. The rate 60
      // and the frame 50 are not among the results expected of their fields, so an entry that was
      // ignored would show.
      mpTool->setStartFrame(0);
      mpTool->setEndFrame(4095);
      mpTool->setFPS(60);
      mpTool->setCurrentFrame(50);
      UITextControl* field = fields[f]->getField();
      field->eventFocus();
      for (const char* t = c.text; *t; ++t) {
        // Letters are sent with their upper-case code, so 'x' goes out as 'X', 88 instead of 120.
        // Digits and the minus sign are sent unchanged.
        const char key = *t >= 'a' && *t <= 'z' ? static_cast<char>(*t - 'a' + 'A') : *t;
        field->eventKeyDown(static_cast<unsigned int>(key), 0);
      }
      field->eventDefocus();
      EXPECT_EQ((mpTool->*getters[f])(), c.values[f]) << c.text << " in field " << f;
    }
  }
}

TEST_F(SequencerToolTest, LayoutPlacesTheFrameBarAboveTheSplitter) {
  // The layout is done by update, so sizes and positions are read only after it.
  mpTool->update(1.0f);
  const sRect client = mpTool->getClientRegion();
  EXPECT_EQ(mpTool->getFrameBar()->getSize().width, client.getWidth());
  EXPECT_EQ(mpTool->getFrameBar()->getSize().height, 32u);
  EXPECT_EQ(mpTool->getSplitter()->getPosition().y, 32);
  // The bar takes the top 32 pixels of the client region, and the splitter starts there and gets
  // all the height that remains.
  EXPECT_EQ(static_cast<int>(mpTool->getSplitter()->getSize().height), client.getHeight() - 32);
  mpTool->update(1.0f);
  // The control form keeps 124 pixels beside the 4-pixel bar.
  EXPECT_EQ(mpTool->getControlForm()->getSize().width, 124u);
  EXPECT_EQ(mpTool->getTrackForm()->getHeaderForm()->getSize().width, 92u);
}

TEST_F(SequencerToolTest, AnArrayPropertyLaneIsTracedAndAdded) {
  addTrack("R", Rack::getStaticTypeInfo(), {});
  mpTool->setSelectTrack(track("R"));
  // Only the one command runs while stderr is captured, so the trace found must come from it.
  testing::internal::CaptureStderr();
  mpTool->eventAddAllLane();
  const std::string traces = testing::internal::GetCapturedStderr();
  // The text has to match the traced one letter by letter, its spelling included.
  EXPECT_NE(traces.find("Causion : Array property not support.\n"), std::string::npos);
  // The message is a warning and no refusal: the lane is added all the same.
  EXPECT_NE(lane("R", "Slots"), nullptr);
}

// The picker the tool opened, once the UI system took it in.
template <class Dialog>
Dialog* openedPicker(UISystem* ui) {
  // A window the tool opens is not in the list until preprocess has run. Only the first window is
  // looked at, so a test has to finish one dialog before it opens the next. A window of another
  // class gives null.
  ui->preprocess();
  if (ui->getWindowList().empty()) return nullptr;
  return dynamic_cast<Dialog*>(*ui->getWindowList().begin());
}

// A derived tool whose tracks are players only.
class PlayerTracksTool : public SequencerTool {
 public:
  PlayerTracksTool() : SequencerTool(nullptr) {}
  // The root type limits the classes that may become tracks, and the picker is opened with it.
  const TypeInfo* getRootTypeInfo() const override { return Sequencer::getStaticTypeInfo(); }
};

// Only the last case adds a track. The others confirm a name that cannot be used or cancel a good
// one, and must leave the track count as it was.
TEST_F(SequencerToolTest, SelectObjectAddsATrackOnlyForAMakeableClassBelowTheRoot) {
  PlayerTracksTool* tool = new PlayerTracksTool;
  tool->sendMessage(UICreateMessage(), nullptr);
  tool->setResource(mpSequence);
  struct sCase {
    const char* name;
    bool ok;
    bool added;
  };
  const sCase cases[] = {
      {"Rig", true, false},           // outside the root
      {"SequencerKey", true, false},  // abstract
      {"NoSuchClass", true, false},  {"", true, false}, {"Sequencer", false, false},  // cancelled
      {"Sequencer", true, true},
  };
  for (const sCase& c : cases) {
    const unsigned int before = mpSequence->getTrackList().size();
    tool->eventAddTrack();
    UIObjectDialog* picker = openedPicker<UIObjectDialog>(mpUI);
    ASSERT_NE(picker, nullptr);
    EXPECT_STREQ(picker->getTitle().c_str(), "Select Object");
    EXPECT_EQ(picker->getRootType(), Sequencer::getStaticTypeInfo());
    // The name is written through the field's property, as an edit would do, so names that no list
    // would offer can be tried as well.
    picker->getNameField()->getProperty()->setByType<AutoString>(AutoString(c.name), ~0u);
    if (c.ok) {
      picker->eventOk();
    } else {
      picker->eventCancel();
    }
    // postprocess has to run in each round: it ends the closed picker, which would otherwise still
    // be first in the window list when the next one is looked up.
    mpUI->postprocess();
    EXPECT_EQ(mpSequence->getTrackList().size(), before + (c.added ? 1 : 0)) << c.name;
  }
  // The refused picks used up no name, so the one track that was added is Track0.
  EXPECT_NE(mpSequence->findTrack("Track0"), nullptr);
  delete tool;
}

// The first round adds the lane, the second confirms the same control again and the third cancels.
// The count is 1 after each of them, so a control that has its lane gets no second one.
TEST_F(SequencerToolTest, SelectControlAddsALaneOnceForThePickedControl) {
  addTrack("R", Rig::getStaticTypeInfo(), {});
  mpTool->setSelectTrack(track("R"));
  for (int round = 0; round < 3; ++round) {
    mpTool->eventAddLane();
    UIControlDialog* picker = openedPicker<UIControlDialog>(mpUI);
    ASSERT_NE(picker, nullptr);
    EXPECT_STREQ(picker->getTitle().c_str(), "Select Control");
    // Rows in the object's order: the trigger "Kick" is the sixth.
    picker->notifyObjectSelect(5);
    EXPECT_STREQ(picker->getSelectedControlName(), "Kick");
    if (round < 2) {
      picker->eventOk();
    } else {
      picker->eventCancel();
    }
    mpUI->postprocess();
    EXPECT_EQ(track("R")->lane_list.size(), 1u) << round;
  }
  ASSERT_NE(lane("R", "Kick"), nullptr);
  EXPECT_EQ(lane("R", "Kick")->control_type, 1u);
  EXPECT_NE(mpTool->getTrackForm()->getHeaderForm()->getClientHolder()->findKey(lane("R", "Kick")),
            nullptr);
}

// Add Lane and Add All Lane say why no lane can be added: no track is selected, the player makes
// no preview object of the track's class (a texture), or the object has no controls. With
// controls the picker opens, or every control gets its lane, without a notice.
TEST_F(SequencerToolTest, AddLaneSaysWhyTheTrackHasNothingToKey) {
  mpSequence->addTrack(Texture::getStaticTypeInfo(), "Tex");
  mpSequence->addTrack(Bare::getStaticTypeInfo(), "Bare");
  mpSequence->addTrack(Rig::getStaticTypeInfo(), "R");
  mpTool->setResource(mpSequence);
  // Why a texture track keys nothing: its class is one the player refuses to make.
  EXPECT_EQ(object<ObjectBase>(0), nullptr);
  // The index is the track's place in the sequence: Tex is 0, Bare is 1 and R is 2.
  ASSERT_NE(object<Bare>(1), nullptr);
  struct sCase {
    const char* track;
    const char* notice;  // null: the command goes on
  };
  const sCase cases[] = {
      {nullptr, "Select a track first."},
      {"Tex", "Texture has nothing to key. Pick a class with properties, such as AnimCell."},
      {"Bare", "Bare has nothing to key. Pick a class with properties, such as AnimCell."},
      {"R", nullptr},
  };
  SequencerTool* tool = mpTool;
  // "Add Lane" has to come first. Its picker for R is cancelled, so R still has no lanes when "Add
  // All Lane" is expected to make all six.
  for (Command command : {&SequencerTool::eventAddLane, &SequencerTool::eventAddAllLane}) {
    const bool all = command == &SequencerTool::eventAddAllLane;
    for (const sCase& c : cases) {
      const std::string what = std::string(all ? "all " : "one ") + (c.track ? c.track : "none");
      // A null track clears the selection, which gives the case without a track.
      tool->setSelectTrack(c.track != nullptr ? track(c.track) : nullptr);
      (tool->*command)();
      // The lookup uses the common window class because the result may be a notice, a picker or
      // nothing; the casts below tell them apart.
      UIWindow* opened = openedPicker<UIWindow>(mpUI);
      if (c.notice != nullptr) {
        UIMessageDialog* notice = dynamic_cast<UIMessageDialog*>(opened);
        ASSERT_NE(notice, nullptr) << what;
        EXPECT_STREQ(notice->getText(), c.notice) << what;
        // The notice asks nothing, so it has no cancel button and OK is the one way used to close
        // it.
        EXPECT_EQ(notice->getCancelButton(), nullptr) << what;
        notice->eventOk();
        if (c.track != nullptr) {
          EXPECT_EQ(track(c.track)->lane_list.size(), 0u) << what;
        }
      } else if (!all) {
        UIControlDialog* picker = dynamic_cast<UIControlDialog*>(opened);
        ASSERT_NE(picker, nullptr) << what;
        EXPECT_STREQ(picker->getHeader(), "Rig");
        // One row for each control of Rig, the same six that become lanes in the "all" pass.
        EXPECT_EQ(picker->getList()->getRowCount(), 6u);
        picker->eventCancel();
      } else {
        EXPECT_EQ(opened, nullptr) << what;
        EXPECT_EQ(track("R")->lane_list.size(), 6u);
      }
      mpUI->postprocess();
      // Nothing may be left open, or the next case would find this window in place of its own.
      EXPECT_TRUE(mpUI->getWindowList().empty()) << what;
    }
  }
}

}  // namespace
