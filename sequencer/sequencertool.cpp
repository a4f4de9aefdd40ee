/*
 * An editor window for one sequence resource: menu commands, shortcuts and form fields become
 * edits of the resource, and a player owned by the tool previews the result. Edits are addressed
 * by the names and frames of the current selection, and the track rows are added or rebuilt to
 * match the tree. The selection is a set of raw pointers into that tree, so an edit that deletes
 * what they point to must be followed by clearing them. The control form shows editors made from
 * the player's controls; a build count tells when the player has built anew, and the form is then
 * set up again. eventCreate makes the player, and setResource rebinds resource, rows, player and
 * form in one go.
 */
#include "sequencer/sequencertool.h"

#include <cstdio>
#include <cstring>

#include "editors/uiobjectdialog.h"
#include "editors/uitextcontrol.h"
#include "engine/resourceproperty.h"
#include "foundation/debug.h"
#include "foundation/functor.h"
#include "foundation/utils.h"
#include "object/control.h"
#include "object/property.h"
#include "object/typeinfo.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencerkey.h"
#include "sequencer/sequencerresourceintermediate.h"
#include "sequencer/sequencertrack.h"
#include "ui/uidialog.h"
#include "ui/uimenu.h"
#include "ui/uisplitter.h"
#include "ui/uisystem.h"

namespace {

typedef SequencerResource SR;

const unsigned int kKeyF5 = 132;
const unsigned int kKeyHome = 166;
const unsigned int kKeyEnd = 167;
const unsigned int kKeyLeft = 160;
const unsigned int kKeyRight = 162;
const unsigned int kControl = 4;

const unsigned int kFrameLimit = 4095;
// The frame bar offers a narrower rate than the resource keeps, 15 to 120 against 1 to 240, so a
// loaded sequence can have a rate outside these two.
const unsigned int kMinimumFPS = 15;
const unsigned int kMaximumFPS = 120;

// The key type whose keys hold a resource. addKeyAt gives such keys trigger interpolation, and
// initializeKeyParameter fills them through the resource property rather than by plain value.
const unsigned int kResourceKeyType = 23;

const char* const kNoResourceText =
    "No resource.Open one with File, Open or make one with ResourceManager, File, New.";
const char* const kNoTrackText = "Select a track first.";
const char* const kNothingToKeyFormat =
    "%s has nothing to key. Pick a class with properties, such as AnimCell.";

typedef Functor<SequencerTool, void, void> Command;

void addCommand(UIMenu* menu, const char* name, SequencerTool* tool,
                void (SequencerTool::*member)()) {
  // The command keeps the plain tool pointer, so the menu must not be used after the tool is gone.
  menu->addItem(name, new Command(tool, member));
}

void addSeparator(UIMenu* menu) {
  menu->addItem(nullptr, nullptr, nullptr, UIMenu::eItemAttributeSeparator);
}

// "<prefix><n>" for the first n from the counter on that is not taken; the counter goes past it.
template <typename Taken>
AutoString newName(const char* prefix, u32& counter, Taken taken) {
  // Room for the longest result: "Marker" with an 11 character number and the closing null takes
  // 18 bytes.
  char name[32];
  std::snprintf(name, sizeof name, "%s%d", prefix, static_cast<int>(counter));
  // With the counter at 0 and "Track0" and "Track1" taken, the loop stops at "Track2" and the
  // counter is left at 3.
  while (taken(AutoString(name))) {
    ++counter;
    std::snprintf(name, sizeof name, "%s%d", prefix, static_cast<int>(counter));
  }
  ++counter;
  return AutoString(name);
}

// The value of a property at index 0 into the key, when the key holds that type.
template <typename T>
void readValue(PropertyBase* property, SequencerKey* key) {
  // setParameter gets only an address, so the size test is what stops a value of one width from
  // being read as another. On a mismatch the key keeps the value it had.
  if (key->getParameterSize() != sizeof(T)) return;
  const T value = property->getByType<T>(0);
  key->setParameter(&value);
}

// True means that the property's type is one a key can take, not that a value was stored:
// readValue may have left the key alone because of its size. The caller copies the key to its
// record in both cases.
bool readPropertyValue(PropertyBase* property, SequencerKey* key) {
  switch (property->getType()) {
    case ePropertyBool:
      readValue<bool>(property, key);
      return true;
#define QUORVEL_READ_(Code, T)   \
  case Code:                     \
    readValue<T>(property, key); \
    return true;
      QUORVEL_SEQUENCER_PROPERTY_TYPES(QUORVEL_READ_)
#undef QUORVEL_READ_
    default:
      return false;
  }
}

// The controls that makeControlList puts in a list belong to the caller. They are deleted one by
// one, and the list is then emptied so that it holds no dead pointers.
void deleteControls(List<ControlBase>& controls) {
  for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) delete *it;
  controls.clear();
}

// Tests an object by building its full control list. The answer is taken before deleteControls,
// which empties the list, and the temporary controls are freed on the way out.
bool hasControls(ObjectBase* object) {
  List<ControlBase> controls;
  object->makeControlList(controls);
  const bool any = !controls.empty();
  deleteControls(controls);
  return any;
}

}  // namespace

// The table is shared by the tools of this class and is searched by findShortcut after the base
// class. The two marker seeks are called directly, without the notice that the event methods show
// when no resource is bound.
UIShortcut<SequencerTool> SequencerTool::mShortcutTable[5] = {
    UIShortcut<SequencerTool>(kKeyF5, 0, &SequencerTool::eventPlayStop),
    UIShortcut<SequencerTool>(kKeyHome, kControl, &SequencerTool::eventSeekStart),
    UIShortcut<SequencerTool>(kKeyEnd, kControl, &SequencerTool::eventSeekEnd),
    UIShortcut<SequencerTool>(kKeyLeft, kControl, &SequencerTool::seekPreviousTargetMarker),
    UIShortcut<SequencerTool>(kKeyRight, kControl, &SequencerTool::seekNextTargetMarker),
};

// Builds the menus, the frame bar and the two forms, but no player; that waits for eventCreate.
// resetTrack uses both forms without a null test, so setResource may run only after they have been
// made here.
SequencerTool::SequencerTool(SequencerResourceIntermediate* resource)
    : ToolBase(7, true, true, true, 0),
      mpResource(nullptr),
      mpFrameBar(nullptr),
      mpTrackForm(nullptr),
      mpControlForm(nullptr),
      mpSplitter(nullptr),
      mTrackNameCount(0),
      mMarkerNameCount(0),
      mpSequencer(nullptr),
      mpSelectMarker(nullptr),
      mpSelectTrack(nullptr),
      mpSelectLane(nullptr),
      mpSelectKey(nullptr),
      mMarkerTrackSelect(0),
      mFormBuildCount(0) {
  setManagedResource<SequencerTool, SequencerResourceIntermediate>("Sequencer Resource", this,
                                                                   &SequencerTool::getResource,
                                                                   &SequencerTool::setResource);
  // Rows are built only when setResource binds a resource.
  if (resource != nullptr) {
    // This reference is given back by the destructor, or by setResource when another resource
    // takes its place.
    resource->addRef();
    mpResource = resource;
  }
  setTitle("Sequencer Tool");
  setMinimumSize(sSize(256, 160));
  setSize(sSize(512, 512));

  UIMenu* file = new UIMenu;
  makeFileMenu(file);
  UIMenu* marker = new UIMenu;
  addCommand(marker, "Add Marker", this, &SequencerTool::eventAddMarker);
  addCommand(marker, "Remove Marker", this, &SequencerTool::eventRemoveMarker);
  addSeparator(marker);
  addCommand(marker, "Remove All Marker", this, &SequencerTool::eventRemoveAllMarker);
  addSeparator(marker);
  addCommand(marker, "Reset Marker Count", this, &SequencerTool::eventResetMarkerCount);
  UIMenu* track = new UIMenu;
  // Through the virtual slot: a derived tool's own "Add Track" runs.
  addCommand(track, "Add Track", this, &SequencerTool::eventAddTrack);
  addCommand(track, "Remove Track", this, &SequencerTool::eventRemoveTrack);
  addSeparator(track);
  addCommand(track, "Add Sequencer Track", this, &SequencerTool::eventAddSequencerTrack);
  UIMenu* lane = new UIMenu;
  addCommand(lane, "Add Lane", this, &SequencerTool::eventAddLane);
  addCommand(lane, "Remove Lane", this, &SequencerTool::eventRemoveLane);
  addSeparator(lane);
  addCommand(lane, "Add All Lane", this, &SequencerTool::eventAddAllLane);
  addCommand(lane, "Remove All Lane", this, &SequencerTool::eventRemoveAllLane);
  UIMenu* key = new UIMenu;
  addCommand(key, "Add Key", this, &SequencerTool::eventAddKey);
  addCommand(key, "Remove Key", this, &SequencerTool::eventRemoveKey);
  addSeparator(key);
  addCommand(key, "Add Key All Lane", this, &SequencerTool::eventAddKeyAllLane);
  UIMenu* transport = new UIMenu;
  addCommand(transport, "Play/Stop", this, &SequencerTool::eventPlayStop);
  addCommand(transport, "Seek Start", this, &SequencerTool::eventSeekStart);
  addCommand(transport, "Seek End", this, &SequencerTool::eventSeekEnd);
  UIMainMenu* bar = new UIMainMenu;
  bar->addItem("File", file);
  bar->addItem("Marker", marker);
  bar->addItem("Track", track);
  bar->addItem("Lane", lane);
  bar->addItem("Key", key);
  bar->addItem("Transport", transport);
  setMainMenu(bar);

  mpFrameBar = new UIForm(UIForm::eFormAttributeFlowLayout);
  // The width starts at 0 because updateLayout stretches the bar to the client area in each
  // update.
  mpFrameBar->setSize(sSize(0, kFrameBarHeight));
  addClient(mpFrameBar);
  // One row per field of the bar. Each becomes a property that reads and writes through the tool's
  // own methods, so the field holds no copy of the value: "Start", "End" and "FPS" reach the
  // resource, while "Current" reaches the player.
  struct sField {
    const char* name;
    unsigned int (SequencerTool::*getter)() const;
    void (SequencerTool::*setter)(unsigned int);
    unsigned int minimum;
    unsigned int maximum;
  };
  const sField fields[] = {
      {"Start", &SequencerTool::getStartFrame, &SequencerTool::setStartFrame, 0, kFrameLimit},
      {"End", &SequencerTool::getEndFrame, &SequencerTool::setEndFrame, 0, kFrameLimit},
      {"Current", &SequencerTool::getCurrentFrame, &SequencerTool::setCurrentFrame, 0, kFrameLimit},
      {"FPS", &SequencerTool::getFPS, &SequencerTool::setFPS, kMinimumFPS, kMaximumFPS},
  };
  for (const sField& field : fields) {
    PropertyBase* property =
        new IndirectProperty<unsigned int>(field.name, this, field.getter, field.setter, 0);
    mpFrameBar->addClient(new UIParameterControl(property, field.minimum, field.maximum, false,
                                                 UIControl::eModeDecimal, UIControl::kCurrentIndex,
                                                 0));
  }

  mpTrackForm = new TrackForm(this);
  mpControlForm = new ControlForm(this);
  mpSplitter = new UISplitter(mpTrackForm, mpControlForm, UISplitter::eSplitDirectionSideBySide,
                              kControlSplitSize, UISplitter::eSplitBaseSecond);
  mpSplitter->setPosition(sPoint(0, 0));
  addClient(mpSplitter);
}

// The player goes before the reference is released, since it still has the resource bound.
SequencerTool::~SequencerTool() {
  delete mpSequencer;
  mpSequencer = nullptr;
  if (mpResource != nullptr) mpResource->release();
  mpResource = nullptr;
}

// The class that eventCreate instantiates as the player and that eventAddSequencerTrack gives to
// new tracks. It must be Sequencer or derive from it, because eventCreate casts the new object to
// Sequencer.
const TypeInfo* SequencerTool::getSequencerTypeInfo() const {
  return Sequencer::getStaticTypeInfo();
}

// The upper bound for track classes: the object dialog is opened with it, and notifySelectObject
// turns down a class that is not derived from it.
const TypeInfo* SequencerTool::getRootTypeInfo() const { return &ObjectBase::mUniqueTypeInfo; }

// Makes the player and binds it to the resource that the constructor kept. Before this has run,
// and when newInstance gives null, mpSequencer is null: transport calls then do nothing and the
// current frame reads as 0.
void SequencerTool::eventCreate() {
  ToolBase::eventCreate();
  const TypeInfo* type = getSequencerTypeInfo();
  if (type == nullptr || !type->isDerivedFrom(Sequencer::getStaticTypeInfo()))
    dev_assert("TypeInfo is not derived from Sequencer.", __FILE__, __LINE__);
  mpSequencer = static_cast<Sequencer*>(type->newInstance());
  if (mpSequencer != nullptr) {
    mpSequencer->setResource(mpResource);
    // Taken after setResource, so a build caused by the binding does not count as a change at the
    // next followPlayerBuild.
    mFormBuildCount = mpSequencer->getBuildCount();
  }
}

// ---------------------------------------------------------------------------------------------
// Binding

void SequencerTool::setResource(SequencerResourceIntermediate* resource) {
  // The new reference first and the old one last: rows, selection and form never point into a
  // released resource, also when a failed Open binds none.
  if (resource != nullptr) resource->addRef();
  // Binding the resource that is already bound also works: the addRef above and the release below
  // cancel out, and rows, player and form are still refreshed.
  SequencerResourceIntermediate* old = mpResource;
  mpResource = resource;
  resetTrack();
  if (mpSequencer != nullptr) mpSequencer->setResource(mpResource);
  // Runs after mpResource has changed, so the start frame is that of the new resource, or 0 when
  // there is none. Its seek also lets the form follow a build of the player.
  seekStart();
  if (old != nullptr) old->release();
}

// Drops the whole selection and builds the rows again from the tree. Besides setResource, the
// commands that remove tracks or lanes call it, because the rows and the selection may point at
// what they deleted.
void SequencerTool::resetTrack() {
  // Numbering starts over, and newName skips what is still in use: with "Track0" and "Track2" left
  // in the tree, the next new track is "Track1".
  mTrackNameCount = 0;
  mMarkerNameCount = 0;
  mMarkerTrackSelect = 0;
  mpSelectMarker = nullptr;
  mpSelectTrack = nullptr;
  mpSelectLane = nullptr;
  mpSelectKey = nullptr;
  mpTrackForm->reset();
  mpControlForm->setupControlList(ControlForm::kNoTrack, nullptr);
  if (mpSequencer != nullptr) mFormBuildCount = mpSequencer->getBuildCount();
  // By now rows, selection and form are empty, which is the right state for a tool without a
  // resource.
  if (mpResource == nullptr) return;
  ObjectList& tracks = mpResource->getTrackList();
  for (LinkIterator<ObjectBase> it = tracks.begin(); it != tracks.end(); ++it) {
    SequencerTrack* track = static_cast<SequencerTrack*>(*it);
    mpTrackForm->addTrack(track);
    for (LinkIterator<ObjectBase> lane = track->lane_list.begin(); lane != track->lane_list.end();
         ++lane) {
      mpTrackForm->addLane(static_cast<SequencerLane*>(*lane), track);
    }
  }
}

// Null says that no resource is bound; a bound resource without tracks gives an empty list
// instead.
ObjectList* SequencerTool::getTrackList() const {
  return mpResource != nullptr ? &mpResource->getTrackList() : nullptr;
}

ObjectList* SequencerTool::getMarkerList() const {
  return mpResource != nullptr ? &mpResource->getMarkerList() : nullptr;
}

// The index is the track's place in the tree, but callers also use it on the player's track array.
// This holds only while both keep the tracks in the same order.
unsigned int SequencerTool::getSelectTrackIndex() const {
  if (mpResource == nullptr || mpSelectTrack == nullptr) return ControlForm::kNoTrack;
  return mpResource->getTrackIndex(mpSelectTrack);
}

ObjectBase* SequencerTool::getTrackObject(unsigned int trackIndex) const {
  if (mpResource == nullptr || mpSequencer == nullptr) return nullptr;
  // The bound is the player's own count, since it is the player's array that is read. A slot
  // within the range can still hold a null object, so callers must test the result.
  if (trackIndex >= mpSequencer->getTrackNum()) return nullptr;
  return mpSequencer->getTrackArray()[trackIndex].object;
}

// ---------------------------------------------------------------------------------------------
// Frames and transport

unsigned int SequencerTool::getStartFrame() const {
  // The frame bar works without a resource too: the getters then give 0 and the setters drop the
  // value.
  return mpResource != nullptr ? mpResource->getStartFrame() : 0;
}

void SequencerTool::setStartFrame(unsigned int frame) {
  if (mpResource != nullptr) mpResource->setStartFrame(frame);
}

unsigned int SequencerTool::getEndFrame() const {
  return mpResource != nullptr ? mpResource->getEndFrame() : 0;
}

void SequencerTool::setEndFrame(unsigned int frame) {
  if (mpResource != nullptr) mpResource->setEndFrame(frame);
}

unsigned int SequencerTool::getFPS() const {
  return mpResource != nullptr ? mpResource->getFPS() : 0;
}

void SequencerTool::setFPS(unsigned int fps) {
  if (mpResource != nullptr) mpResource->setFPS(fps);
}

unsigned int SequencerTool::getCurrentFrame() const {
  if (mpSequencer == nullptr) return 0;
  // The cast drops a fractional part, so 12.9 counts as frame 12. Edits such as adding a key or a
  // marker use this whole frame.
  return static_cast<unsigned int>(static_cast<int>(mpSequencer->getCurrentFrame()));
}

void SequencerTool::setCurrentFrame(unsigned int frame) {
  if (mpSequencer == nullptr) return;
  mpSequencer->seek(frame);
  // A seek may make the player build again. The form is refreshed at once, so it does not keep
  // editors for the controls of the earlier build until the next update.
  followPlayerBuild();
}

void SequencerTool::play() {
  if (mpResource != nullptr && mpSequencer != nullptr) mpSequencer->play();
}

void SequencerTool::stop() {
  if (mpResource != nullptr && mpSequencer != nullptr) mpSequencer->stop();
}

void SequencerTool::togglePlay() {
  // Without a player this falls through to play, which does nothing in that case.
  if (mpSequencer != nullptr && mpSequencer->isPlaying()) {
    stop();
  } else {
    play();
  }
}

// Stops first, so playback does not run on from the new position. It shows no notice without a
// resource, because setResource calls it also when none is bound; the menu goes through
// eventSeekStart, which does.
void SequencerTool::seekStart() {
  stop();
  setCurrentFrame(getStartFrame());
}

void SequencerTool::seekEnd() {
  stop();
  setCurrentFrame(getEndFrame());
}

void SequencerTool::eventPlayStop() {
  if (holdsResource()) togglePlay();
}

void SequencerTool::eventSeekStart() {
  if (holdsResource()) seekStart();
}

void SequencerTool::eventSeekEnd() {
  if (holdsResource()) seekEnd();
}

void SequencerTool::seekNextTargetMarker() { seekTargetMarker(true); }

void SequencerTool::seekPreviousTargetMarker() { seekTargetMarker(false); }

// Finds the nearest target marker strictly after or before the current frame. With targets at 10,
// 20 and 40 and the player at 20, after gives 40 and before gives 10; leaving out the current
// frame is what lets repeated presses move on.
void SequencerTool::seekTargetMarker(bool after) {
  if (mpResource == nullptr) return;
  const unsigned int current = getCurrentFrame();
  SequencerMarker* found = nullptr;
  ObjectList& markers = mpResource->getMarkerList();
  for (LinkIterator<ObjectBase> it = markers.begin(); it != markers.end(); ++it) {
    SequencerMarker* marker = static_cast<SequencerMarker*>(*it);
    if (marker->marker_type != SequencerMarker::eMarkerTarget) continue;
    if (after ? marker->frame <= current : marker->frame >= current) continue;
    // The whole list is compared, so the result does not depend on the markers being sorted by
    // frame.
    if (found == nullptr || (after ? marker->frame < found->frame : marker->frame > found->frame))
      found = marker;
  }
  if (found == nullptr) return;
  stop();
  setCurrentFrame(found->frame);
  setSelectMarker(found);
}

void SequencerTool::eventResetMarkerCount() {
  if (mpSequencer != nullptr) mpSequencer->resetMarkerCount();
}

// ---------------------------------------------------------------------------------------------
// Selection

void SequencerTool::setSelectTrack(SequencerTrack* track) {
  // Track and marker selection exclude each other, so choosing a track clears the marker, and the
  // lane and key that belonged to the former track.
  if (track == mpSelectTrack) return;
  mMarkerTrackSelect = 0;
  mpSelectMarker = nullptr;
  mpSelectTrack = track;
  mpSelectLane = nullptr;
  // Comes last because it sets up the form with the index of mpSelectTrack, which must already be
  // the new track.
  setSelectKey(nullptr);
}

// Selects a lane together with the track that owns it, which need not be the selected one: the
// selected track is tried first, then the tree is searched. A lane found in no track leaves the
// selected track and lane as they were.
void SequencerTool::setSelectLane(SequencerLane* lane) {
  if (mpResource == nullptr || lane == mpSelectLane) return;
  mMarkerTrackSelect = 0;
  mpSelectMarker = nullptr;
  if (mpSelectTrack != nullptr &&
      mpSelectTrack->lane_list.find(lane) != mpSelectTrack->lane_list.end()) {
    mpSelectLane = lane;
  } else {
    ObjectList& tracks = mpResource->getTrackList();
    for (LinkIterator<ObjectBase> it = tracks.begin(); it != tracks.end(); ++it) {
      SequencerTrack* track = static_cast<SequencerTrack*>(*it);
      if (track->lane_list.find(lane) != track->lane_list.end()) {
        mpSelectTrack = track;
        mpSelectLane = lane;
        break;
      }
    }
  }
  if (mpSelectTrack != nullptr && mpSelectLane != nullptr) {
    // The key follows the current frame. mpSelectTrack is the lane's owner by now, so the form
    // gets the matching track index.
    setSelectKey(mpSelectLane->findKeyBlock(getCurrentFrame()));
  } else {
    setSelectKey(nullptr);
  }
}

// There is no early return for an unchanged key, unlike for tracks, lanes and markers: callers
// pass null to have the form set up again after they have changed the rest of the selection.
void SequencerTool::setSelectKey(SequencerKey* key) {
  if (mpResource == nullptr) {
    mpSelectKey = nullptr;
    mpControlForm->setupControlList(ControlForm::kNoTrack, nullptr);
    return;
  }
  mpSelectKey = key;
  mpControlForm->setupControlList(getSelectTrackIndex(), key);
}

// Selects a marker in place of track, lane and key. Passing null while a marker is selected leaves
// the marker track itself selected, with no marker in it.
void SequencerTool::setSelectMarker(SequencerMarker* marker) {
  if (marker == mpSelectMarker) return;
  mMarkerTrackSelect = 1;
  mpSelectMarker = marker;
  mpSelectTrack = nullptr;
  mpSelectLane = nullptr;
  setSelectKey(nullptr);
  // Must follow setSelectKey, which has just set up the form for no track; in the other order the
  // marker's fields would be replaced at once.
  mpControlForm->setupControlList(mpResource != nullptr ? marker : nullptr);
}

// Selects the marker track as a whole and looks up a marker for the current frame. When it is
// already selected nothing happens, so a marker chosen before stays chosen.
void SequencerTool::selectMarkerTrack() {
  if (mMarkerTrackSelect != 0) return;
  mMarkerTrackSelect = 1;
  mpSelectMarker = mpResource != nullptr ? mpResource->findMarkerBlock(getCurrentFrame()) : nullptr;
  mpSelectTrack = nullptr;
  mpSelectLane = nullptr;
  setSelectKey(nullptr);
  mpControlForm->setupControlList(mpSelectMarker);
}

// Sets up the form again from the selection as it stands and notes the player's build count. That
// count marks which build the editors in the form belong to.
void SequencerTool::rebuildControlForm() {
  if (mMarkerTrackSelect != 0) {
    mpControlForm->setupControlList(mpSelectMarker);
  } else {
    mpControlForm->setupControlList(getSelectTrackIndex(), mpSelectKey);
  }
  if (mpSequencer != nullptr) mFormBuildCount = mpSequencer->getBuildCount();
}

// Equal counts mean that the form still matches the player's controls, so this costs one
// comparison and can run several times in an update.
void SequencerTool::followPlayerBuild() {
  if (mpSequencer == nullptr || mpSequencer->getBuildCount() == mFormBuildCount) return;
  rebuildControlForm();
}

// ---------------------------------------------------------------------------------------------
// Names

AutoString SequencerTool::getNewTrackName() {
  // Edits find a track by its name, so a new track needs one that no other track has; otherwise
  // later edits could reach the wrong one. Without a resource the name is empty.
  if (mpResource == nullptr) return AutoString();
  return newName("Track", mTrackNameCount,
                 [this](const AutoString& name) { return mpResource->findTrack(name) != nullptr; });
}

AutoString SequencerTool::getNewMarkerName() {
  if (mpResource == nullptr) return AutoString();
  return newName("Marker", mMarkerNameCount, [this](const AutoString& name) {
    return mpResource->findMarker(name) != nullptr;
  });
}

// ---------------------------------------------------------------------------------------------
// Commands

bool SequencerTool::holdsResource() const {
  if (mpResource != nullptr) return true;
  // A command chosen in a tool with nothing to edit says so rather than doing nothing.
  UINoticeDialog::show(kNoResourceText);
  return false;
}

// Gives the player's preview object of the selected track, or shows a notice and gives null. The
// object stays the player's: callers must not delete it, and should look it up again rather than
// keep it.
ObjectBase* SequencerTool::findKeyableTrackObject() const {
  if (mpSelectTrack == nullptr) {
    UINoticeDialog::show(kNoTrackText);
    return nullptr;
  }
  ObjectBase* object = getTrackObject(getSelectTrackIndex());
  if (object != nullptr && hasControls(object)) return object;
  // Without a preview object the player refused the class (a texture, a window, a system) or the
  // registry has no class of that id: such a track has nothing to key either.
  const TypeInfo* type = TypeInfo::find(mpSelectTrack->object_type_id);
  // The fixed words take 68 of the 159 characters that fit, so a class name of up to 91 shows
  // whole. With a longer one snprintf cuts the end of the text.
  char text[160];
  std::snprintf(text, sizeof text, kNothingToKeyFormat,
                type != nullptr ? type->getName() : "The track's class");
  UINoticeDialog::show(AutoString(text));
  return nullptr;
}

void SequencerTool::eventAddMarker() {
  if (!holdsResource()) return;
  const unsigned int frame = getCurrentFrame();
  // Tested before a name is made, so a frame that already has a marker does not use up a number.
  if (mpResource->findMarker(frame) != nullptr) return;
  mpResource->addMarker(getNewMarkerName(), frame);
  // addMarker returns nothing, so the new marker is found by its frame, which was free a moment
  // ago.
  setSelectMarker(mpResource->findMarker(frame));
}

void SequencerTool::eventRemoveMarker() {
  // holdsResource comes first in such tests, so the notice appears even when nothing is selected.
  if (!holdsResource() || mpSelectMarker == nullptr) return;
  mpResource->removeMarker(mpSelectMarker->marker_name);
  // mpSelectMarker may point at a deleted marker here. setSelectMarker only compares the pointer
  // before it replaces it, so the dead marker is not read.
  setSelectMarker(nullptr);
}

void SequencerTool::eventRemoveAllMarker() {
  if (!holdsResource()) return;
  mpResource->removeAllMarker();
  setSelectMarker(nullptr);
}

// Only opens the dialog; the track is added later in notifySelectObject, when the dialog reports
// back.
void SequencerTool::eventAddTrack() {
  if (!holdsResource()) return;
  UISystem::getInstance()->addWindow(new UIObjectDialog("Select Object", this,
                                                        &SequencerTool::notifySelectObject,
                                                        getRootTypeInfo(), this));
}

// The resource is tested again because time has passed since eventAddTrack opened the dialog, and
// another resource or none may be bound by now.
void SequencerTool::notifySelectObject(UIDialog* dialog) {
  if (mpResource == nullptr || dialog->getReturnValue() != UIDialog::eReturnOk) return;
  const TypeInfo* type = static_cast<UIObjectDialog*>(dialog)->getSelectedTypeInfo();
  // A typed name may be any class: only one the player can make, at or below the root, is a
  // track object.
  if (type == nullptr || type->getAttribute() != TypeInfo::eAttributeNone ||
      !type->isDerivedFrom(getRootTypeInfo())) {
    return;
  }
  addNamedTrack(type);
}

void SequencerTool::eventAddSequencerTrack() {
  if (!holdsResource()) return;
  addNamedTrack(getSequencerTypeInfo());
}

// Callers must have made sure that a resource is bound. The row is added only if the track is
// found afterwards, and without resetTrack, so the current selection stays.
void SequencerTool::addNamedTrack(const TypeInfo* type) {
  const AutoString name = getNewTrackName();
  mpResource->addTrack(type, name);
  if (SequencerTrack* track = mpResource->findTrack(name)) mpTrackForm->addTrack(track);
}

void SequencerTool::eventRemoveTrack() {
  if (!holdsResource() || mpSelectTrack == nullptr) return;
  mpResource->removeTrack(mpSelectTrack->track_name);
  // The removed track takes its lanes and keys with it, so rows and selection are rebuilt instead
  // of patched.
  resetTrack();
}

void SequencerTool::eventAddLane() {
  if (!holdsResource()) return;
  ObjectBase* object = findKeyableTrackObject();
  if (object == nullptr) return;
  UISystem::getInstance()->addWindow(new UIControlDialog("Select Control", this,
                                                         &SequencerTool::notifySelectControl,
                                                         object, this));
}

// Handles the answer to eventAddLane's dialog. Selection and preview object are looked up afresh,
// since both may have changed while the dialog was open.
void SequencerTool::notifySelectControl(UIDialog* dialog) {
  if (mpResource == nullptr || mpSelectTrack == nullptr) return;
  if (dialog->getReturnValue() != UIDialog::eReturnOk) return;
  ObjectBase* object = getTrackObject(getSelectTrackIndex());
  if (object == nullptr) return;
  UIControlDialog* picker = static_cast<UIControlDialog*>(dialog);
  const char* name = picker->getSelectedControlName();
  if (name == nullptr) return;
  const u32 hash = Utils::hash(name);
  const unsigned int kind = picker->getSelectedControlType();
  List<ControlBase> controls;
  object->makeControlList(controls);
  for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) {
    // The name alone is not enough, as a property and a trigger can share one; the kind must match
    // too.
    if ((*it)->getNameHash() == hash && static_cast<unsigned int>((*it)->getType()) == kind) {
      addLaneFor(mpSelectTrack, *it);
      break;
    }
  }
  // The controls end here, so nothing reached through addLaneFor may keep a pointer to one.
  deleteControls(controls);
}

void SequencerTool::addLaneFor(SequencerTrack* track, ControlBase* control) {
  if (control->getType() == ControlBase::eControlProperty) {
    PropertyBase* property = static_cast<PropertyControl*>(control)->getProperty();
    // A nonzero count marks an array property. It is only reported: the lane is still added, and
    // its keys take their value from index 0.
    if (property != nullptr && property->getCount() != 0)
      DEV_TRACE("Causion : Array property not support.\n");
  }
  const AutoString name(control->getName());
  // A track gets one lane per control name, which also makes "Add All Lane" repeatable: it adds
  // just the lanes that are not there yet.
  if (track->findLane(name) != nullptr) return;
  const AutoString trackName = track->track_name;
  mpResource->addLane(trackName, control);
  // Tracks of one name (a file may hold them) find the first one: no row for a lane not found.
  if (SequencerLane* lane = mpResource->findLane(trackName, name)) {
    if (track->lane_list.find(lane) != track->lane_list.end()) mpTrackForm->addLane(lane, track);
  }
}

void SequencerTool::eventAddAllLane() {
  if (!holdsResource()) return;
  ObjectBase* object = findKeyableTrackObject();
  if (object == nullptr) return;
  List<ControlBase> controls;
  object->makeControlList(controls);
  for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it)
    addLaneFor(mpSelectTrack, *it);
  deleteControls(controls);
}

// Removes the lane only while the player has an object for the track. The resetTrack at the end
// clears the whole selection, the track included.
void SequencerTool::eventRemoveLane() {
  if (!holdsResource() || mpSelectTrack == nullptr || mpSelectLane == nullptr) return;
  if (getTrackObject(getSelectTrackIndex()) == nullptr) return;
  mpResource->removeLane(mpSelectTrack->track_name, mpSelectLane->control_name);
  resetTrack();
}

void SequencerTool::eventRemoveAllLane() {
  if (!holdsResource() || mpSelectTrack == nullptr) return;
  if (getTrackObject(getSelectTrackIndex()) == nullptr) return;
  mpResource->removeAllLane(mpSelectTrack->track_name);
  resetTrack();
}

// Adds one key and gives it the value that the preview object has now. A key already at the frame
// keeps its value, and then nothing is selected either.
void SequencerTool::addKeyAt(SequencerTrack* track, SequencerLane* lane, unsigned int frame,
                             bool select) {
  if (lane->findKey(frame) != nullptr) return;
  // Triggers and resources have no values between two keys to blend, so their keys get trigger
  // interpolation and the others linear.
  const bool trigger =
      lane->control_type == ControlBase::eControlTrigger || lane->key_type == kResourceKeyType;
  mpResource->addKey(track->track_name, lane->control_name, frame,
                     trigger ? SR::eInterpolateTrigger : SR::eInterpolateLinear);
  // addKey returns nothing and may refuse the edit, so the key is looked up in this very lane and
  // null ends the work.
  SequencerKey* key = lane->findKey(frame);
  if (key == nullptr) return;
  initializeKeyParameter(track, lane, key);
  if (select) setSelectKey(key);
}

void SequencerTool::eventAddKey() {
  if (!holdsResource() || mpSelectTrack == nullptr || mpSelectLane == nullptr) return;
  addKeyAt(mpSelectTrack, mpSelectLane, getCurrentFrame(), true);
}

void SequencerTool::eventRemoveKey() {
  if (!holdsResource() || mpSelectTrack == nullptr || mpSelectLane == nullptr ||
      mpSelectKey == nullptr) {
    return;
  }
  mpResource->removeKey(mpSelectTrack->track_name, mpSelectLane->control_name,
                        mpSelectKey->getFrame());
  // The key was deleted by the removal above, so the pointer is dropped before anything can read
  // it.
  mpSelectKey = nullptr;
  setSelectKey(nullptr);
}

void SequencerTool::eventAddKeyAllLane() {
  if (!holdsResource() || mpSelectTrack == nullptr) return;
  // The frame is read once, so the lanes get their keys at the same frame. The selection does not
  // change.
  const unsigned int frame = getCurrentFrame();
  ObjectList& lanes = mpSelectTrack->lane_list;
  for (LinkIterator<ObjectBase> it = lanes.begin(); it != lanes.end(); ++it)
    addKeyAt(mpSelectTrack, static_cast<SequencerLane*>(*it), frame, false);
}

// ---------------------------------------------------------------------------------------------
// What the control form calls

void SequencerTool::moveSelectKey(unsigned int frame) {
  if (mpResource == nullptr || mpSelectTrack == nullptr || mpSelectLane == nullptr ||
      mpSelectKey == nullptr) {
    return;
  }
  // The key is addressed by the frame it has now. Moving it to a frame that another key of the
  // lane holds changes nothing.
  mpResource->moveKey(mpSelectTrack->track_name, mpSelectLane->control_name,
                      mpSelectKey->getFrame(), frame);
}

// Finds the playable record behind the selected key, or null when the selection is not complete.
// Edits may rearrange the records, so the pointer is for immediate use only.
void* SequencerTool::findSelectNativeKey() const {
  if (mpResource == nullptr || mpSelectTrack == nullptr || mpSelectLane == nullptr ||
      mpSelectKey == nullptr) {
    return nullptr;
  }
  return mpResource->findNativeKey(mpSelectTrack->track_name, mpSelectLane->control_name,
                                   mpSelectKey->getFrame());
}

void SequencerTool::copySelectKeyInterpolateTypeToNative() {
  void* native = findSelectNativeKey();
  if (native == nullptr) return;
  const u32 header = SR::readWord(native);
  // Bits 12 to 15 of the header word hold the interpolation type and the rest must survive. A
  // header of 0x201E with type 1 is cleared to 0x001E and becomes 0x101E.
  SR::writeWord(native, (header & ~0xF000u) | ((mpSelectKey->getInterpolateType() & 0xFu) << 12));
  // The record was written directly, past the resource's own edit methods, so the change has to be
  // marked here.
  mpResource->setModify();
}

// For a key whose value has already been changed in the tree: this brings its record into line,
// laid out for the key type of the lane.
void SequencerTool::copySelectKeyParameterToNative() {
  void* native = findSelectNativeKey();
  if (native == nullptr) return;
  mpResource->copyKeyParameter(native, mpSelectKey, mpSelectLane->key_type);
  mpResource->setModify();
}

// This and the marker setters below act on the selected marker through its name, and do nothing
// without a resource or a selected marker.
void SequencerTool::setSelectMarkerType(unsigned int type) {
  if (mpResource != nullptr && mpSelectMarker != nullptr)
    mpResource->setMarkerType(mpSelectMarker->marker_name, type);
}

void SequencerTool::setSelectMarkerCount(unsigned int count) {
  if (mpResource != nullptr && mpSelectMarker != nullptr)
    mpResource->setMarkerCount(mpSelectMarker->marker_name, count);
}

void SequencerTool::moveSelectMarker(unsigned int frame) {
  if (mpResource != nullptr && mpSelectMarker != nullptr)
    mpResource->moveMarker(mpSelectMarker->marker_name, frame);
}

void SequencerTool::setSelectMarkerTargetFrame(unsigned int frame) {
  if (mpResource != nullptr && mpSelectMarker != nullptr)
    mpResource->setMarkerTargetFrame(mpSelectMarker->marker_name, frame);
}

void SequencerTool::setSelectMarkerReset(bool reset) {
  if (mpResource != nullptr && mpSelectMarker != nullptr)
    mpResource->setMarkerReset(mpSelectMarker->marker_name, reset);
}

// The old name is passed by value, so it stays whole while the resource gives the marker its new
// one.
void SequencerTool::setSelectMarkerName(AutoString name) {
  if (mpResource != nullptr && mpSelectMarker != nullptr)
    mpResource->setMarkerName(mpSelectMarker->marker_name, name);
}

void SequencerTool::setSelectMarkerTargetName(AutoString name) {
  if (mpResource != nullptr && mpSelectMarker != nullptr)
    mpResource->setMarkerTargetName(mpSelectMarker->marker_name, name);
}

void SequencerTool::setControlList(UIBase* parent, unsigned int trackIndex) {
  // This test covers the lines below as well: a non-null object means that there is a player and
  // that the index lies within its track array.
  if (getTrackObject(trackIndex) == nullptr) return;
  const Sequencer::sTrackData& track = mpSequencer->getTrackArray()[trackIndex];
  for (u32 l = 0; l < track.laneCount; ++l) {
    ControlBase* control = track.lanes[l].control;
    if (control == nullptr) continue;
    // The editors are made from the player's own controls, not from temporary ones, which is why
    // the form must be set up again when the player builds anew. A control without an editor is
    // left out.
    if (UIBase* editor = Utils::makeUIFromControl(control)) parent->add(editor);
  }
}

// Gives a new key its first value: finds the player's control for the lane, reads the current
// value into the key and copies it to the key's record. Each early return leaves the key with the
// value it was created with.
void SequencerTool::initializeKeyParameter(SequencerTrack* track, SequencerLane* lane,
                                           SequencerKey* key) {
  if (mpResource == nullptr || track == nullptr || lane == nullptr || key == nullptr) return;
  const unsigned int index = mpResource->getTrackIndex(track);
  if (getTrackObject(index) == nullptr) return;
  const Sequencer::sTrackData& data = mpSequencer->getTrackArray()[index];
  const u32 hash = lane->control_name.hash();
  ControlBase* control = nullptr;
  // The loop ends at the first match, since its condition asks for control to be still null.
  for (u32 l = 0; l < data.laneCount && control == nullptr; ++l) {
    ControlBase* candidate = data.lanes[l].control;
    // Idle lanes have no control; a property and a trigger of one name are different lanes.
    if (candidate != nullptr && candidate->getType() == lane->control_type &&
        candidate->getNameHash() == hash) {
      control = candidate;
    }
  }
  if (control == nullptr) return;
  void* native = mpResource->findNativeKey(track->track_name, lane->control_name, key->getFrame());
  if (native == nullptr) return;
  // A control of another type than the lane's keys would write a value of the wrong size.
  if (sequencerKeyType(control) != lane->key_type) return;
  if (control->getType() == ControlBase::eControlTrigger) {
    key->setTriggerOnly(true);
    u8 zero[ControlForm::kValueBytes] = {};
    // A trigger has no value to read, so its key is filled with zeros. A key larger than the
    // buffer is left alone, because setParameter would read past the end of it.
    if (key->getParameterSize() <= sizeof zero) key->setParameter(zero);
    mpResource->copyKeyParameter(native, key, lane->key_type);
    return;
  }
  PropertyBase* property = static_cast<PropertyControl*>(control)->getProperty();
  if (property == nullptr) return;
  // The key type test above has shown that this control is keyed as a resource, which the cast to
  // ResourcePropertyIntermediate below relies on.
  if (lane->key_type == kResourceKeyType) {
    // The cast needs exactly this key class, so a key of another type is left untouched.
    if (key->getTypeInfo() != SequencerUniqueKey<ResourceBase>::getStaticTypeInfo()) return;
    SequencerUniqueKey<ResourceBase>* resourceKey =
        static_cast<SequencerUniqueKey<ResourceBase>*>(key);
    resourceKey->setResource(static_cast<ResourcePropertyIntermediate*>(property)->get(0));
    const TypeInfo* accepted = static_cast<PropertyControl*>(control)->getObjectTypeInfo();
    // The id 0xFFFFFFFF is stored when the control names no accepted type.
    resourceKey->setResourceTypeID(accepted != nullptr ? accepted->getID() : 0xFFFFFFFFu);
    // A path longer than the record's field is stored as no resource.
    mpResource->copyKeyParameter(native, key, lane->key_type);
    return;
  }
  // The record is written only for property types that a key can take; for others, key and record
  // stay as addKey made them.
  if (readPropertyValue(property, key)) mpResource->copyKeyParameter(native, key, lane->key_type);
}

// ---------------------------------------------------------------------------------------------
// Frame

void SequencerTool::update(float delta) {
  // Runs before the form is updated, so the editors are not run on controls from an earlier build
  // of the player.
  followPlayerBuild();
  UIForm::update(delta);
  if (mpSequencer != nullptr) mpSequencer->update(delta);
  // An edit can change what the form shows without a new build of the player, so an updated
  // resource sets it up again in any case. Otherwise the player's own update may have caused a
  // build, and the count decides.
  if (mpResource != nullptr && mpResource->isUpdated()) {
    rebuildControlForm();
  } else {
    followPlayerBuild();
  }
  updateLayout();
}

void SequencerTool::updateLayout() {
  const sRect client = getClientRegion();
  mpFrameBar->setPosition(sPoint(0, 0));
  mpFrameBar->setSize(sSize(client.getWidth(), kFrameBarHeight));
  mpFrameBar->setClientRegion(sRect(mpFrameBar->getSize()));
  const int top = static_cast<int>(kFrameBarHeight);
  mpSplitter->setPosition(sPoint(0, top));
  // A client area shorter than the bar gives the splitter height 0. Without the test the negative
  // difference would turn into a huge unsigned height.
  const int height = client.getHeight() > top ? client.getHeight() - top : 0;
  mpSplitter->setSize(sSize(client.getWidth(), static_cast<unsigned int>(height)));
}

UIShortcutBase* SequencerTool::findShortcut(unsigned int keyCode,
                                            unsigned int combinationKey) const {
  // The base class is asked first, so one of its shortcuts wins over an entry of this table with
  // the same keys.
  if (UIShortcutBase* found = ToolBase::findShortcut(keyCode, combinationKey)) return found;
  return UIShortcut<SequencerTool>::find(mShortcutTable, keyCode, combinationKey);
}
