// Helpers of the sequence editor tests: track objects with the controls the editor's commands
// meet (a float, a point and a colour, a resource, triggers without and with an s16 argument),
// and a created tool bound to a fresh sequence over the application and the UI system.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/resourcebase.h"
#include "engine/resourceproperty.h"
#include "object/control.h"
#include "object/objectbase.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencerkey.h"
#include "sequencer/sequencerresourceintermediate.h"
#include "sequencer/sequencertool.h"
#include "sequencer/sequencertrack.h"
#include "tests/support/resourcetesting.h"
#include "tests/ui/uitesting.h"
#include "ui/uimessage.h"

// A track object of the editor tests.
class Rig : public ObjectBase {
  QUORVEL_TYPEINFO(Rig, "ObjectBase")

 public:
  ~Rig() override {
    if (mpSkin != nullptr) mpSkin->release();
  }
  void makePropertyList(PropertyList& list) override {
    list.add(new ReferenceProperty<float>("Speed", &mSpeed, 0));
    list.add(new ReferenceProperty<sPoint>("Position", &mPosition, 0));
    list.add(new ReferenceProperty<bool>("Visible", &mVisible, 0));
    list.add(new ResourceProperty("Skin", NoteResource::getStaticTypeInfo(), &mpSkin, 0));
  }
  void makeControlList(List<ControlBase>& list) override {
    PropertyList properties;
    makePropertyList(properties);
    LinkIterator<PropertyBase> it = properties.begin();
    list.addLast(new PropertyControl(*it));
    ++it;
    list.addLast(new PropertyControl(*it));
    ++it;
    list.addLast(new PropertyControl(*it));
    ++it;
    list.addLast(new PropertyControl(*it, NoteResource::getStaticTypeInfo()));
    list.addLast(new TriggerControl<void>("Play", this, &Rig::play));
    list.addLast(new TriggerControl<short>("Kick", this, &Rig::kick));
  }
  void play() { log().push_back("Play"); }
  void kick(short n) { log().push_back("Kick " + std::to_string(n)); }
  static std::vector<std::string>& log() {
    static std::vector<std::string> calls;
    return calls;
  }

  float mSpeed = 0;
  sPoint mPosition{0, 0};
  bool mVisible = false;
  ResourceBase* mpSkin = nullptr;
};

// Controls "Position", "Color" and the trigger "Play", in this order.
class Trio : public ObjectBase {
  QUORVEL_TYPEINFO(Trio, "ObjectBase")

 public:
  void makePropertyList(PropertyList& list) override {
    list.add(new ReferenceProperty<sPoint>("Position", &mPosition, 0));
    list.add(new ReferenceProperty<sColor>("Color", &mColor, 0));
  }
  void makeControlList(List<ControlBase>& list) override {
    PropertyList properties;
    makePropertyList(properties);
    for (LinkIterator<PropertyBase> it = properties.begin(); it != properties.end(); ++it)
      list.addLast(new PropertyControl(*it));
    list.addLast(new TriggerControl<void>("Play", this, &Trio::play));
  }
  void play() {}

  sPoint mPosition{0, 0};
  sColor mColor{0, 0, 0, 0};
};

namespace testing_sequencer {

// A created tool (its player made) bound to a sequence of frames 0 to 300, both released at
// the end of the test.
class ToolFixture : public testing_ui::UIFixture {
 protected:
  void SetUp() override {
    UIFixture::SetUp();
    Rig::log().clear();
    mpSequence = new SequencerResourceIntermediate;
    mpSequence->setEndFrame(300);
    mpTool = new SequencerTool(nullptr);
    mpTool->sendMessage(UICreateMessage(), nullptr);
    mpTool->setResource(mpSequence);
  }
  void TearDown() override {
    delete mpTool;
    mpTool = nullptr;
    if (mpSequence != nullptr) mpSequence->release();
    mpSequence = nullptr;
    UIFixture::TearDown();
  }

  // A track of the class with a lane for each named control, rows rebuilt.
  void addTrack(const char* name, const TypeInfo* type, std::initializer_list<const char*> lanes) {
    mpSequence->addTrack(type, name);
    ObjectBase* object = type->newInstance();
    List<ControlBase> controls;
    object->makeControlList(controls);
    for (const char* lane : lanes) {
      for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it)
        if (std::string((*it)->getName()) == lane) mpSequence->addLane(name, *it);
    }
    for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) delete *it;
    delete object;
    mpTool->setResource(mpSequence);
  }
  SequencerTrack* track(const char* name) const { return mpSequence->findTrack(name); }
  SequencerLane* lane(const char* trackName, const char* laneName) const {
    return mpSequence->findLane(trackName, laneName);
  }
  // The player's object of a track.
  template <class T>
  T* object(unsigned int index = 0) const {
    Sequencer* player = mpTool->getSequencer();
    if (player == nullptr || index >= player->getTrackNum()) return nullptr;
    return static_cast<T*>(player->getTrackArray()[index].object);
  }
  u8* nativeKey(const char* trackName, const char* laneName, u32 frame) const {
    return static_cast<u8*>(mpSequence->findNativeKey(trackName, laneName, frame));
  }
  // The selection invariant of the tool, as text: empty when it holds.
  std::string selectionFault() const;

  SequencerResourceIntermediate* mpSequence = nullptr;
  SequencerTool* mpTool = nullptr;
};

inline std::string ToolFixture::selectionFault() const {
  SequencerTool* t = mpTool;
  if (t->isMarkerTrackSelect()) {
    if (t->getSelectTrack() || t->getSelectLane() || t->getSelectKey())
      return "marker track with a track, lane or key";
    if (t->getSelectMarker()) {
      ObjectList& markers = mpSequence->getMarkerList();
      if (markers.find(t->getSelectMarker()) == markers.end()) return "marker not in the sequence";
    }
    return "";
  }
  if (t->getSelectMarker()) return "marker without the marker track";
  if (t->getSelectTrack()) {
    ObjectList& tracks = mpSequence->getTrackList();
    if (tracks.find(t->getSelectTrack()) == tracks.end()) return "track not in the sequence";
  }
  if (t->getSelectLane()) {
    if (!t->getSelectTrack()) return "lane without track";
    ObjectList& lanes = t->getSelectTrack()->lane_list;
    if (lanes.find(t->getSelectLane()) == lanes.end()) return "lane not in the track";
  }
  if (t->getSelectKey()) {
    if (!t->getSelectLane()) return "key without lane";
    ObjectList& keys = t->getSelectLane()->key_list;
    if (keys.find(t->getSelectKey()) == keys.end()) return "key not in the lane";
  }
  return "";
}

}  // namespace testing_sequencer
