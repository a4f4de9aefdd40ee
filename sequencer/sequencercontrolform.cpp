// The control form of the sequence editor: the key and marker editors write straight into the
// editable object, and the form sends what changed through the tool's edit operations when an
// edit ends.
#include <cstring>

#include "engine/resourcebase.h"
#include "sequencer/sequencerkey.h"
#include "sequencer/sequencertool.h"
#include "sequencer/sequencertrack.h"
#include "ui/uibutton.h"

namespace {

// Shows editors for one key with its track, or for one marker, and turns finished edits into calls
// on the tool. Showing an object stores a snapshot of its values, and the start of an edit
// refreshes it. The end of an edit compares the object with the snapshot, sends each difference
// through the tool and then takes a new snapshot. That order matters, because a snapshot taken
// before the comparison would hide the change. For a resource key the snapshot also owns a
// reference, which must be released whenever it is replaced or dropped.
const unsigned int kFormAttributes = UIForm::eFormAttributeScrollBar |
                                     UIForm::eFormAttributeFlowLayout |
                                     UIForm::eFormAttributeFollowSize;

// Matches the exact type only, and guards the unchecked cast in resourceOf, which must not be
// called for other keys.
bool isResourceKey(SequencerKey* key) {
  return key->getTypeInfo() == SequencerUniqueKey<ResourceBase>::getStaticTypeInfo();
}

ResourceBase* resourceOf(SequencerKey* key) {
  return static_cast<SequencerUniqueKey<ResourceBase>*>(key)->getResource();
}

UIGroup* makeGroup(const char* title) { return new UIGroup(title); }

// Takes any ObjectBase, so keys and markers share it; the local list only carries the editors from
// the object to the group.
void addUIList(UIGroup* group, ObjectBase* object) {
  List<UIBase> editors;
  object->makeUIList(editors);
  for (LinkIterator<UIBase> it = editors.begin(); it != editors.end(); ++it) group->add(*it);
}

}  // namespace

SequencerTool::ControlForm::ControlForm(SequencerTool* tool)
    : UIForm(kFormAttributes),
      mpTool(tool),
      mpMarker(nullptr),
      mpKey(nullptr),
      mTrackIndex(kNoTrack),
      mKeySnapshot(),
      mMarkerSnapshot() {
  // kNoFrame marks the snapshot as empty, and endKeyEdit sends nothing while it stands.
  mKeySnapshot.frame = kNoFrame;
  mKeySnapshot.interpolateType = kNoType;
  mKeySnapshot.resource = nullptr;
  UIGroup* control = makeGroup("Control");
  control->setAttribute(eAttributeLayout);
  addClient(control);
  UIGroup* key = makeGroup("Key");
  key->setAttribute(eAttributeLayout);
  addClient(key);
}

SequencerTool::ControlForm::~ControlForm() { releaseSavedResource(); }

// Clears the pointer after the release, so a repeated call does nothing and the reference is given
// back only once.
void SequencerTool::ControlForm::releaseSavedResource() {
  if (mKeySnapshot.resource != nullptr) mKeySnapshot.resource->release();
  mKeySnapshot.resource = nullptr;
}

void SequencerTool::ControlForm::setupControlList(unsigned int trackIndex, SequencerKey* key) {
  removeClient();
  // The resource of a key no longer shown is not kept alive by the form.
  releaseSavedResource();
  mpMarker = nullptr;
  mTrackIndex = trackIndex;
  mpKey = key;
  // With a null key takeKeySnapshot returns at once, so these cleared values are what remains.
  mKeySnapshot.frame = kNoFrame;
  mKeySnapshot.interpolateType = kNoType;
  makeTrackGroup();
  makeKeyGroup();
  // Taken whenever a key shows: an edit that sends only its end (a flag) still finds what the
  // model holds.
  takeKeySnapshot();
}

void SequencerTool::ControlForm::setupControlList(SequencerMarker* marker) {
  removeClient();
  releaseSavedResource();
  mpMarker = marker;
  mTrackIndex = kNoTrack;
  // The edit events test the key before the marker, so a key left here would take the marker's
  // edits.
  mpKey = nullptr;
  makeMarkerGroup();
  takeMarkerSnapshot();
}

void SequencerTool::ControlForm::makeTrackGroup() {
  UIGroup* group = makeGroup("Track");
  group->setAttribute(eAttributeLayout);
  addClient(group);
  mpTool->setControlList(group, mTrackIndex);
}

void SequencerTool::ControlForm::makeKeyGroup() {
  UIGroup* group = makeGroup("Key");
  group->setAttribute(eAttributeLayout);
  addClient(group);
  if (mpKey != nullptr) addUIList(group, mpKey);
}

void SequencerTool::ControlForm::makeMarkerGroup() {
  UIGroup* group = makeGroup("Marker");
  group->setAttribute(eAttributeLayout);
  addClient(group);
  if (mpMarker != nullptr) addUIList(group, mpMarker);
}

// Copies what endKeyEdit later compares: frame, interpolation type, and either a counted resource
// pointer or the raw parameter bytes.
void SequencerTool::ControlForm::takeKeySnapshot() {
  if (mpKey == nullptr) return;
  mKeySnapshot.frame = mpKey->getFrame();
  mKeySnapshot.interpolateType = mpKey->getInterpolateType();
  if (isResourceKey(mpKey)) {
    ResourceBase* resource = resourceOf(mpKey);
    // The new reference is taken before the old one is dropped: when both are the same resource,
    // its count cannot reach zero in between.
    if (resource != nullptr) resource->addRef();
    releaseSavedResource();
    mKeySnapshot.resource = resource;
  } else if (mpKey->getParameterSize() != 0 && mpKey->getParameterSize() <= kValueBytes) {
    mpKey->copyParameter(mKeySnapshot.value);
  }
}

void SequencerTool::ControlForm::takeMarkerSnapshot() {
  if (mpMarker == nullptr) return;
  mMarkerSnapshot.markerType = mpMarker->marker_type;
  mMarkerSnapshot.initialCount = mpMarker->initial_count;
  mMarkerSnapshot.frame = mpMarker->frame;
  mMarkerSnapshot.targetFrame = mpMarker->target_frame;
  // Stored as 0 or 1; endMarkerEdit converts the live flag the same way before comparing.
  mMarkerSnapshot.reset = mpMarker->reset ? 1 : 0;
  mMarkerSnapshot.markerName = mpMarker->marker_name;
  mMarkerSnapshot.targetMarkerName = mpMarker->target_marker_name;
}

// Replaces the snapshot taken when the object was shown, so the end of the edit is measured from
// here. Without a resource in the tool only delegate() runs.
void SequencerTool::ControlForm::eventBeginEdit() {
  if (mpTool->getResource() != nullptr) {
    if (mpKey != nullptr) {
      takeKeySnapshot();
    } else if (mpMarker != nullptr) {
      takeMarkerSnapshot();
    }
  }
  delegate();
}

void SequencerTool::ControlForm::eventEndEdit() {
  if (mpTool->getResource() != nullptr) {
    if (mpKey != nullptr) {
      endKeyEdit();
      // A further end without a new begin is then compared with the state after this edit, and
      // does not send the same change again.
      takeKeySnapshot();
    } else if (mpMarker != nullptr) {
      endMarkerEdit();
      takeMarkerSnapshot();
    }
  }
  delegate();
}

void SequencerTool::ControlForm::endKeyEdit() {
  // The cleared snapshot holds nothing of this key: it is neither written back nor used to find
  // the key.
  if (mKeySnapshot.frame == kNoFrame) return;
  // For example, a key dragged from frame 10 to 25 is set back to 10, then moveSelectKey(25) is
  // called.
  if (mpKey->getFrame() != mKeySnapshot.frame) {
    const unsigned int frame = mpKey->getFrame();
    // The model knows the key by its old frame until the move.
    mpKey->setFrame(mKeySnapshot.frame);
    mpTool->moveSelectKey(frame);
  }
  // Unlike the frame, the new type stays in the key, and the call carries no value.
  if (mKeySnapshot.interpolateType != kNoType &&
      mpKey->getInterpolateType() != mKeySnapshot.interpolateType) {
    mpTool->copySelectKeyInterpolateTypeToNative();
  }
  if (isResourceKey(mpKey)) {
    // Comparing pointers is enough: the snapshot's reference keeps the old resource alive, so its
    // address cannot be reused by another one.
    if (resourceOf(mpKey) != mKeySnapshot.resource) mpTool->copySelectKeyParameterToNative();
    releaseSavedResource();
    return;
  }
  const unsigned int size = mpKey->getParameterSize();
  // The same size limits as in takeKeySnapshot: outside them no bytes were saved, so there is
  // nothing to compare with.
  if (size == 0 || size > kValueBytes) return;
  u8 value[kValueBytes];
  mpKey->copyParameter(value);
  // Compares only the bytes copied for this key; the rest of the local buffer is uninitialised.
  if (std::memcmp(value, mKeySnapshot.value, size) != 0) mpTool->copySelectKeyParameterToNative();
}

void SequencerTool::ControlForm::endMarkerEdit() {
  SequencerMarker* marker = mpMarker;
  sMarkerSnapshot& saved = mMarkerSnapshot;
  // Each changed field goes back to its old value and then through the edit operation, which
  // finds the marker by the name the model knows; the name goes last.
  if (marker->marker_type != saved.markerType) {
    const unsigned int value = marker->marker_type;
    marker->marker_type = saved.markerType;
    mpTool->setSelectMarkerType(value);
  }
  // For example, a count edited from 3 to 5 goes back to 3 before setSelectMarkerCount(5) is
  // called.
  if (marker->initial_count != saved.initialCount) {
    const unsigned int value = marker->initial_count;
    marker->initial_count = saved.initialCount;
    mpTool->setSelectMarkerCount(value);
  }
  if (marker->frame != saved.frame) {
    const unsigned int value = marker->frame;
    marker->frame = saved.frame;
    mpTool->moveSelectMarker(value);
  }
  if (marker->target_frame != saved.targetFrame) {
    const unsigned int value = marker->target_frame;
    marker->target_frame = saved.targetFrame;
    mpTool->setSelectMarkerTargetFrame(value);
  }
  if ((marker->reset ? 1 : 0) != saved.reset) {
    const bool value = marker->reset;
    marker->reset = saved.reset != 0;
    mpTool->setSelectMarkerReset(value);
  }
  if (!(marker->marker_name == saved.markerName)) {
    // A copy, not a reference: the next line overwrites the field, and the edited name would be
    // lost.
    const AutoString value = marker->marker_name;
    marker->marker_name = saved.markerName;
    mpTool->setSelectMarkerName(value);
  }
  if (!(marker->target_marker_name == saved.targetMarkerName)) {
    const AutoString value = marker->target_marker_name;
    marker->target_marker_name = saved.targetMarkerName;
    mpTool->setSelectMarkerTargetName(value);
  }
}
