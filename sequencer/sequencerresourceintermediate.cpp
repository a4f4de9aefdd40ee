/*
 * Holds an editable sequence in two forms that must agree: a tree of track, lane, key and marker
 * objects, and the flat record arrays inherited from SequencerResource. Loading reads XML into the
 * tree, cleans and sorts it, and then builds the records from it. An edit finds its object by name
 * or frame, changes the tree, patches the matching record and calls setModify(). The two sides are
 * tied by position alone: the place of an object in its list is the index of its record, so an
 * insertion, removal or move must be done alike on both.
 */
#include "sequencer/sequencerresourceintermediate.h"

#include <cstring>

#include "engine/resourcebase.h"
#include "foundation/debug.h"
#include "foundation/utils.h"
#include "object/control.h"
#include "object/objectproperty.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "object/stream.h"
#include "object/xmlreader.h"
#include "object/xmlwriter.h"
#include "sequencer/sequencerkey.h"
#include "sequencer/sequencertrack.h"

namespace {

// Arrays of records change by one record per edit: a fresh array one record longer or shorter
// is taken, the others are copied around the change and the old array is released. No array
// of length 0 is kept.
void* insertRecord(void* old, u32 count, u32 size, u32 index) {
  // The index may run from 0 to count, and count itself appends. With count 3, size 8 and index 1,
  // 32 bytes are taken, 8 are copied, bytes 8 to 15 are zeroed and the last 16 land at offset 16.
  u8* array = static_cast<u8*>(ResourceBase::allocate((count + 1) * size));
  const u8* from = static_cast<const u8*>(old);
  // Both copies are skipped when they would have no length, so the null pointer of an empty array
  // is not handed to memcpy.
  if (index > 0) std::memcpy(array, from, index * size);
  // The zeroes matter to callers: makeKey() keeps the upper half of the header word it finds, and
  // addMarker() fills in little more than the frame.
  std::memset(array + index * size, 0, size);
  if (index < count)
    std::memcpy(array + (index + 1) * size, from + index * size, (count - index) * size);
  ResourceBase::deallocate(old);
  return array;
}

// The counterpart of insertRecord(): it returns null once the last record goes. It frees the array
// alone, so whatever the erased record points to must be released by the caller beforehand.
void* eraseRecord(void* old, u32 count, u32 size, u32 index) {
  if (count <= 1) {
    ResourceBase::deallocate(old);
    return nullptr;
  }
  u8* array = static_cast<u8*>(ResourceBase::allocate((count - 1) * size));
  const u8* from = static_cast<const u8*>(old);
  if (index > 0) std::memcpy(array, from, index * size);
  if (index + 1 < count) {
    // With count 4 and index 1, records 2 and 3 are copied to places 1 and 2 of the new array.
    std::memcpy(array + index * size, from + (index + 1) * size, (count - index - 1) * size);
  }
  ResourceBase::deallocate(old);
  return array;
}

// Moves record from to place to, shifting those between one place towards from.
void shiftRecord(void* records, u32 size, u32 from, u32 to) {
  // Moving 1 to 3 in A B C D E saves B, slides C and D down one place and writes B at 3, which
  // gives A C D B E. The array keeps its address and its length.
  if (from == to) return;
  u8* base = static_cast<u8*>(records);
  // The stack buffer holds at least 64 bytes and at least one resource key, so the heap is needed
  // just for a record larger than both.
  u8 saved[SequencerResource::kResourceKeyStride > 64 ? SequencerResource::kResourceKeyStride : 64];
  u8* held = saved;
  u8* heap = nullptr;
  if (size > sizeof saved) {
    heap = static_cast<u8*>(ResourceBase::allocate(size));
    held = heap;
  }
  std::memcpy(held, base + from * size, size);
  if (from < to) {
    // Source and destination overlap by all but one record, which memmove allows and memcpy does
    // not.
    std::memmove(base + from * size, base + (from + 1) * size, (to - from) * size);
  } else {
    std::memmove(base + (to + 1) * size, base + to * size, (from - to) * size);
  }
  std::memcpy(base + to * size, held, size);
  if (heap != nullptr) ResourceBase::deallocate(heap);
}

// Control, name hash, stride and interpolation count are left alone, so a lane emptied this way
// can still take new keys.
void releaseLaneRecord(SequencerResource::sLaneRecord& lane) {
  ResourceBase::deallocate(lane.keys);
  lane.keys = nullptr;
  lane.keyCount = 0;
}

// The key blocks go first, because the pointers to them are stored in the lane array released
// after them. The type id stays, as the track itself may live on.
void releaseTrackRecord(SequencerResource::sTrackRecord& track) {
  for (u32 l = 0; l < track.laneCount; ++l) releaseLaneRecord(track.lanes[l]);
  ResourceBase::deallocate(track.lanes);
  track.lanes = nullptr;
  track.laneCount = 0;
}

// The cast is unchecked: a key list must hold nothing but SequencerKey objects or null.
SequencerKey* keyAt(LinkIterator<ObjectBase> it) { return static_cast<SequencerKey*>(*it); }

// The position before which a key of that frame goes: before the first later one.
u32 insertionIndex(ObjectList const& keys, u32 frame, LinkIterator<ObjectBase>& position) {
  // Expects keys sorted by frame, and returns the index while leaving position at the same place,
  // so one search serves both the record array and the list. For frames 10, 20, 30 and a new 25 it
  // gives 2; past the last key it gives the size and the end position.
  u32 k = 0;
  for (position = keys.begin(); position != keys.end(); ++position, ++k) {
    if (keyAt(position)->getFrame() > frame) break;
  }
  return k;
}

// Markers may share a frame, and a new one goes behind those already there: with frames 10, 20,
// 20, 30 a new 20 gets index 3.
u32 markerInsertionIndex(ObjectList const& markers, u32 frame, LinkIterator<ObjectBase>& position) {
  u32 m = 0;
  for (position = markers.begin(); position != markers.end(); ++position, ++m) {
    if (static_cast<SequencerMarker*>(*position)->frame > frame) break;
  }
  return m;
}

const char* const kRangeNames[] = {"start_frame", "end_frame", "fps"};

}  // namespace

SequencerResourceIntermediate::SequencerResourceIntermediate() {
  mTrackList.setContentStability(false);
  mTrackList.setMemberType(SequencerTrack::getStaticTypeInfo());
  setAttribute(eAttributeIntermediate | eAttributeXml);
}

SequencerResourceIntermediate::~SequencerResourceIntermediate() {
  // The tree objects are held by raw pointers, so they have to be deleted here. An override in a
  // derived class could not be reached from a destructor anyway, and the qualified call makes that
  // plain.
  SequencerResourceIntermediate::removeAll();
}

void SequencerResourceIntermediate::makePropertyList(PropertyList& list) {
  // The properties point at the members themselves, so reading and writing go straight to them.
  // After removeAll() the marker list is empty and has no property here, which is why load()
  // fetches the markers separately through readMarkers().
  list.add(new ReferenceProperty<unsigned int>(kRangeNames[0], &mStartFrame, 0));
  list.add(new ReferenceProperty<unsigned int>(kRangeNames[1], &mEndFrame, 0));
  list.add(new ReferenceProperty<unsigned int>(kRangeNames[2], &mFPS, 0));
  list.add(new ObjectProperty("track_list", &mTrackList, 0));
  // Only with markers, so that a sequence without them writes what it always wrote.
  if (!mMarkerList.empty()) list.add(new ObjectProperty("marker_list", &mMarkerList, 0));
}

const char* SequencerResourceIntermediate::getExtension() const { return "seq.xml"; }

const TypeInfo* SequencerResourceIntermediate::getNativeType() const {
  return SequencerResource::getStaticTypeInfo();
}

const char* SequencerResourceIntermediate::getFilter() const {
  return "seq.xml|Intermediate Sequence";
}

// Clearing a list unlinks its members without deleting them, so each marker is deleted first. The
// marker records are not touched; the caller has to deal with those.
void SequencerResourceIntermediate::deleteMarkers() {
  for (LinkIterator<ObjectBase> it = mMarkerList.begin(); it != mMarkerList.end(); ++it) {
    delete *it;
  }
  mMarkerList.clear();
}

// Deletes the objects of the tree here and leaves the remaining state to the base class.
void SequencerResourceIntermediate::removeAll() {
  deleteMarkers();
  for (LinkIterator<ObjectBase> it = mTrackList.begin(); it != mTrackList.end(); ++it) {
    delete *it;
  }
  mTrackList.clear();
  SequencerResource::removeAll();
}

// ---------------------------------------------------------------------------------------------
// Files

bool SequencerResourceIntermediate::save(Stream& stream) {
  // The type name becomes the root tag, the same name load() insists on when it reads the file
  // back.
  XmlWriter writer(getTypeInfo()->getName());
  serialize(&writer, false, 0);
  return writer.write(&stream);
}

bool SequencerResourceIntermediate::convert(Stream& stream) {
  // A stream without a binary accessor makes the conversion fail with nothing written.
  BinaryStreamAccessor* out = stream.getBinaryAccessor();
  return out != nullptr && writeNative(out);
}

bool SequencerResourceIntermediate::load(Stream& stream) {
  // The old content goes before the new file is looked at, so a failed load does not bring the
  // former sequence back.
  removeAll();
  clearModify();
  clearUpdate();
  const char* name = getTypeInfo()->getName();
  // The size is checked before parsing and the root tag after it; if either check or the parse
  // fails, the tree is not read at all.
  bool parsed = isReadableSize(stream);
  if (parsed) {
    XmlReader reader;
    parsed = reader.parse(&stream) && hasRootTag(reader, name, stream);
    if (parsed) {
      reader.read(this, name);
      readMarkers(reader);
    }
  }
  if (!parsed) {
    // A refused file loads nothing, as a missing one: the sequence stays empty.
    build();
    buildMarkers();
    return false;
  }
  if (const char* path = stream.getPath()) setPath(AutoString(path));
  // Must come before build() and buildMarkers(): they cast and dereference list members without
  // null checks, size key blocks by the lane's stride and copy the order of the lists as it
  // stands.
  cleanUp();
  // The range of a file is kept where every step stays clear of the "no frame" mark.
  mStartFrame = clampFrame(mStartFrame);
  mEndFrame = clampFrame(mEndFrame);
  mFPS = clampFPS(mFPS);
  build();
  buildMarkers();
  return true;
}

// Reads the marker list in a second pass over the parsed document, after the object itself has
// been read. A file without that tag is valid and simply leaves the sequence without markers.
void SequencerResourceIntermediate::readMarkers(XmlReader& reader) {
  const char* root = getTypeInfo()->getName();
  if (!reader.openTag(root)) return;
  if (reader.openTag("marker_list")) {
    // The markers are collected in a local list first, so that null entries can be left out before
    // anything reaches mMarkerList.
    ObjectList markers;
    markers.setContentStability(false);
    markers.setMemberType(SequencerMarker::getStaticTypeInfo());
    PropertyBase* property = new ObjectProperty("marker_list", &markers, 0);
    // The property is counted by references: the one taken here holds it through the read, and
    // release() gives it up while the local list it points to still exists.
    property->addRef();
    property->deserialize(&reader);
    property->release();
    for (LinkIterator<ObjectBase> it = markers.begin(); it != markers.end(); ++it) {
      if (*it == nullptr) {
        DEV_TRACE("Null SequencerMarker detected.\n");
        // Later loops over mMarkerList, beginning with cleanUpMarkers(), dereference every entry
        // unchecked, so no null may get in.
        continue;
      }
      mMarkerList.addLast(*it);
    }
    // The markers are this resource's now.
    markers.clear();
    // Each tag that was opened is closed again, so the reader is left where it stood.
    reader.closeTag();
  }
  reader.closeTag();
}

// Brings a tree read from a file into the state build() relies on: no null tracks or lanes, track
// types that are known, and lanes with sorted, matching keys.
void SequencerResourceIntermediate::cleanUp() {
  LinkIterator<ObjectBase> it = mTrackList.begin();
  while (it != mTrackList.end()) {
    SequencerTrack* track = static_cast<SequencerTrack*>(*it);
    if (track == nullptr) {
      DEV_TRACE("Null SequencerTrack detected.\n");
      // remove() returns the iterator to go on with, so the loop must not also advance; doing both
      // would skip the following track.
      it = mTrackList.remove(it);
      continue;
    }
    // A track stores its object type as an id, and one whose id belongs to no registered type is
    // dropped with a trace while the rest of the file still loads.
    if (TypeInfo::find(track->object_type_id) == nullptr) {
      DEV_TRACE("Invalid typeinfo detected.\n");
      delete track;
      it = mTrackList.remove(it);
      continue;
    }
    LinkIterator<ObjectBase> laneIt = track->lane_list.begin();
    while (laneIt != track->lane_list.end()) {
      SequencerLane* lane = static_cast<SequencerLane*>(*laneIt);
      if (lane == nullptr) {
        DEV_TRACE("Null SequencerLane detected.\n");
        laneIt = track->lane_list.remove(laneIt);
        continue;
      }
      cleanUpLane(lane);
      ++laneIt;
    }
    ++it;
  }
  cleanUpMarkers();
}

// Works in two passes: the first drops keys the lane cannot hold, the second sorts what is left
// and removes repeated frames.
void SequencerResourceIntermediate::cleanUpLane(SequencerLane* lane) {
  // The layout comes from the key type, never from the file: the records are sized by it.
  const sSequencerKeyRow* row = findSequencerKeyRow(lane->key_type);
  // A key type without a row gets stride 0 and type id 0. The loop below then drops all its keys,
  // and build() gives the lane no key block.
  lane->key_stride = row != nullptr ? row->keyStride : 0;
  lane->key_typeid = row != nullptr ? row->keyType()->getID() : 0;
  lane->key_interpolate_num = row != nullptr ? row->interpolateNum : 0;
  ObjectList& keys = lane->key_list;
  LinkIterator<ObjectBase> it = keys.begin();
  while (it != keys.end()) {
    SequencerKey* key = keyAt(it);
    if (key == nullptr) {
      DEV_TRACE("Null SequencerKey detected.\n");
      it = keys.remove(it);
      continue;
    }
    // Records of a lane share one stride and one value layout, so a key of another type cannot be
    // packed among them.
    if (row == nullptr || key->getTypeInfo()->getID() != lane->key_typeid) {
      DEV_TRACE("SequencerKey of another type dropped.\n");
      delete key;
      it = keys.remove(it);
      continue;
    }
    // The record header has just 12 bits for the frame: a frame of 4097 would be packed as 1.
    if (key->getFrame() > kMaxFrame) {
      DEV_TRACE("SequencerKey frame %u dropped.\n", key->getFrame());
      delete key;
      it = keys.remove(it);
      continue;
    }
    key->setLaneName(lane->control_name);
    ++it;
  }
  // Stable insertion sort by frame; of keys sharing a frame the first one stays.
  const u32 count = keys.size();
  // With fewer than two keys there is nothing to sort and no frame can repeat.
  if (count < 2) return;
  SequencerKey** sorted =
      static_cast<SequencerKey**>(ResourceBase::allocate(count * sizeof(SequencerKey*)));
  // The first n entries of sorted are always in rising order with distinct frames, and n cannot
  // exceed count, so the array is large enough.
  u32 n = 0;
  for (it = keys.begin(); it != keys.end(); ++it) {
    SequencerKey* key = keyAt(it);
    // The search runs from the back, which is quick for keys already in order. With 10, 20, 30
    // placed and another 20 arriving, at goes from 3 to 2, the entry before it is also 20, and the
    // new key is deleted.
    u32 at = n;
    while (at > 0 && sorted[at - 1]->getFrame() > key->getFrame()) --at;
    if (at > 0 && sorted[at - 1]->getFrame() == key->getFrame()) {
      DEV_TRACE("SequencerKey frame %u repeated.\n", key->getFrame());
      delete key;
      continue;
    }
    std::memmove(sorted + at + 1, sorted + at, (n - at) * sizeof(SequencerKey*));
    sorted[at] = key;
    ++n;
  }
  // The list still holds pointers to keys deleted as repeats, so it is emptied and refilled from
  // the sorted array before anyone follows them.
  keys.clear();
  for (u32 i = 0; i < n; ++i) keys.addLast(sorted[i]);
  ResourceBase::deallocate(sorted);
}

// Sorts markers by frame as lookups and insertions expect. Unlike keys, markers on the same frame
// are all kept, in the order they had in the file.
void SequencerResourceIntermediate::cleanUpMarkers() {
  const u32 count = mMarkerList.size();
  if (count == 0) return;
  SequencerMarker** sorted =
      static_cast<SequencerMarker**>(ResourceBase::allocate(count * sizeof(SequencerMarker*)));
  u32 n = 0;
  for (LinkIterator<ObjectBase> it = mMarkerList.begin(); it != mMarkerList.end(); ++it) {
    SequencerMarker* marker = static_cast<SequencerMarker*>(*it);
    // Either frame out of range drops the whole marker, even if its type makes no use of the
    // target frame.
    if (marker->frame > kMaxFrame || marker->target_frame > kMaxFrame) {
      DEV_TRACE("SequencerMarker frame %u dropped.\n", marker->frame);
      delete marker;
      continue;
    }
    // Stopping at an equal frame places the marker behind it, which keeps the sort stable.
    u32 at = n;
    while (at > 0 && sorted[at - 1]->frame > marker->frame) --at;
    std::memmove(sorted + at + 1, sorted + at, (n - at) * sizeof(SequencerMarker*));
    sorted[at] = marker;
    ++n;
  }
  // As with the keys, dropped markers are already deleted but still linked, so the list is emptied
  // before it is filled again.
  mMarkerList.clear();
  for (u32 i = 0; i < n; ++i) mMarkerList.addLast(sorted[i]);
  ResourceBase::deallocate(sorted);
}

// ---------------------------------------------------------------------------------------------
// Records from the tree

void SequencerResourceIntermediate::makeKey(void* keyRecord, SequencerKey* key) const {
  // The low 12 bits take the frame and the next 4 the interpolation type, while bits 16 and up are
  // kept. Frame 100 with type 2 gives 0x2064 in the low half.
  u32 header = readWord(keyRecord);
  header = (header & 0xFFFF0000u) | (key->getFrame() & 0xFFFu) |
           ((key->getInterpolateType() & 0xFu) << 12);
  writeWord(keyRecord, header);
}

void SequencerResourceIntermediate::copyKeyParameter(void* keyRecord, SequencerKey* key,
                                                     u32 keyType) const {
  // Writes a key's value into its record. Small values sit in bytes 2 and 3, beside the packed
  // frame; others go where getKeyParameter() points. The key type must be that of the lane, since
  // it decides how large the record is.
  u8* record = static_cast<u8*>(keyRecord);
  switch (keyType) {
    case 129:
      // This type stores no value, so the record is left with its header alone.
      return;
    case 1:
    case 130: {
      const void* value = key->getParameter();
      // The stored byte is strictly 0 or 1: a value of 5, or no value at all, is written as 0.
      record[2] = value != nullptr && *static_cast<const u8*>(value) == 1 ? 1 : 0;
      return;
    }
    case 2:
    case 6:
    case 131:
    case 135:
      // A key without a value leaves the byte as it was, which is 0 in a fresh record.
      if (const void* value = key->getParameter()) record[2] = *static_cast<const u8*>(value);
      return;
    case 3:
    case 7:
    case 132:
    case 136:
      // Exactly two bytes fit here before byte 4, so a value of any other size is not copied.
      if (key->getParameterSize() == 2) key->copyParameter(record + 2);
      return;
    case 23: {
      ResourceBase* resource = nullptr;
      // The types are compared exactly before the cast; a key of any other type is stored as
      // holding no resource.
      if (key->getTypeInfo() == SequencerUniqueKey<ResourceBase>::getStaticTypeInfo()) {
        resource = static_cast<SequencerUniqueKey<ResourceBase>*>(key)->getResource();
      }
      // All bits set in both words stands for no resource, and is what remains if there is none or
      // its path is not usable.
      u32 typeId = 0xFFFFFFFFu;
      u32 hash = 0xFFFFFFFFu;
      // The whole field is cleared first, so a shorter path leaves no tail of a longer one when
      // the key is changed.
      std::memset(record + kResourcePathOffset, 0, kResourcePathSize);
      if (resource != nullptr) {
        AutoString path = Utils::getResourcePath(resource->getPath().c_str());
        // A path that does not fit is stored as no resource: a cut one would name another file.
        if (path && path.size() < kResourcePathSize) {
          typeId = resource->getTypeInfo()->getID();
          // The size test leaves room for the closing zero: a path of kResourcePathSize - 1
          // characters fills the field exactly.
          std::memcpy(record + kResourcePathOffset, path.c_str(), path.size() + 1);
          hash = path.hash();
        }
      }
      writeWord(record + 4, typeId);
      writeWord(record + kResourceHashOffset, hash);
      return;
    }
    default: {
      void* destination = getKeyParameter(keyRecord, keyType);
      const sSequencerKeyRow* row = findSequencerKeyRow(keyType);
      // Only a value of the lane's own size: the record is no larger.
      if (destination != nullptr && row != nullptr && key->getParameterSize() == row->valueSize) {
        key->copyParameter(destination);
      }
      return;
    }
  }
}

void SequencerResourceIntermediate::build() {
  // Takes new arrays without releasing older ones, so it may run only when the records are already
  // gone, as after the removeAll() in load().
  mTrackNum = mTrackList.size();
  if (mTrackNum != 0) {
    mpTrackArray = static_cast<sTrackRecord*>(allocate(mTrackNum * sizeof(sTrackRecord)));
  }
  u32 t = 0;
  for (LinkIterator<ObjectBase> it = mTrackList.begin(); it != mTrackList.end(); ++it, ++t) {
    SequencerTrack* track = static_cast<SequencerTrack*>(*it);
    sTrackRecord& record = mpTrackArray[t];
    record.typeId = track->object_type_id;
    record.laneCount = track->lane_list.size();
    record.lanes = record.laneCount != 0
                       ? static_cast<sLaneRecord*>(allocate(record.laneCount * sizeof(sLaneRecord)))
                       : nullptr;
    u32 l = 0;
    for (LinkIterator<ObjectBase> laneIt = track->lane_list.begin();
         laneIt != track->lane_list.end(); ++laneIt, ++l) {
      SequencerLane* lane = static_cast<SequencerLane*>(*laneIt);
      sLaneRecord& laneRecord = record.lanes[l];
      laneRecord.control = lane->control_type & 0xFu;
      // Records carry just the hash of the lane's name, not its text; findNativeLane() matches on
      // it.
      laneRecord.nameHash = lane->control_name.hash();
      laneRecord.keyCount = static_cast<u16>(lane->key_list.size());
      laneRecord.keyStride = static_cast<u8>(lane->key_stride);
      laneRecord.interpolateNum = static_cast<u8>(lane->key_interpolate_num & 0xFu);
      // Five keys of stride 12 need 60 bytes. A lane without keys or with stride 0 gets no block,
      // and its key loop ends at once.
      const u32 blockSize = laneRecord.keyCount * laneRecord.keyStride;
      laneRecord.keys = blockSize != 0 ? static_cast<u8*>(allocate(blockSize)) : nullptr;
      // Needed because makeKey() keeps the upper header bits it finds and copyKeyParameter() may
      // leave bytes unwritten.
      if (laneRecord.keys != nullptr) std::memset(laneRecord.keys, 0, blockSize);
      u32 k = 0;
      for (LinkIterator<ObjectBase> keyIt = lane->key_list.begin();
           laneRecord.keys != nullptr && keyIt != lane->key_list.end(); ++keyIt, ++k) {
        u8* keyRecord = laneRecord.keys + k * laneRecord.keyStride;
        makeKey(keyRecord, keyAt(keyIt));
        copyKeyParameter(keyRecord, keyAt(keyIt), lane->key_type);
      }
    }
  }
}

void SequencerResourceIntermediate::buildMarkers() {
  // Like build(), this replaces the array pointer without releasing an older array.
  mMarkerNum = mMarkerList.size();
  mpMarkerArray = mMarkerNum != 0
                      ? static_cast<sMarkerRecord*>(allocate(mMarkerNum * sizeof(sMarkerRecord)))
                      : nullptr;
  u32 m = 0;
  for (LinkIterator<ObjectBase> it = mMarkerList.begin(); it != mMarkerList.end(); ++it, ++m) {
    SequencerMarker* marker = static_cast<SequencerMarker*>(*it);
    sMarkerRecord& record = mpMarkerArray[m];
    // The record is zeroed first, since the setters that follow each fill in one part of it.
    record = sMarkerRecord{0, 0};
    SequencerResource::setMarkerType(record, marker->marker_type);
    SequencerResource::setMarkerFrame(record, marker->frame);
    SequencerResource::setMarkerCount(record, marker->initial_count);
    SequencerResource::setMarkerReset(record, marker->reset);
    SequencerResource::setMarkerTargetFrame(record, marker->target_frame);
  }
  // Has to follow the loop, because resetting a record inside it would wipe an index already
  // stored there.
  resolveMarkerTargets();
}

// ---------------------------------------------------------------------------------------------
// Lookups

SequencerTrack* SequencerResourceIntermediate::findTrack(AutoString const& name) const {
  // A null name matches nothing, and of tracks with equal names the first in the list is found.
  if (!name) return nullptr;
  for (LinkIterator<ObjectBase> it = mTrackList.begin(); it != mTrackList.end(); ++it) {
    SequencerTrack* track = static_cast<SequencerTrack*>(*it);
    if (track != nullptr && track->track_name == name) return track;
  }
  return nullptr;
}

u32 SequencerResourceIntermediate::indexOf(ObjectList const& list, const ObjectBase* object) {
  // Null and absent objects both give 0xFFFFFFFF, which fails a test against a record count.
  // Callers use that single comparison to catch a failed search.
  if (object == nullptr) return 0xFFFFFFFFu;
  u32 i = 0;
  for (LinkIterator<ObjectBase> it = list.begin(); it != list.end(); ++it, ++i) {
    if (*it == object) return i;
  }
  return 0xFFFFFFFFu;
}

u32 SequencerResourceIntermediate::getTrackIndex(const SequencerTrack* track) const {
  return indexOf(mTrackList, track);
}

SequencerLane* SequencerResourceIntermediate::findLane(AutoString const& trackName,
                                                       AutoString const& laneName) const {
  SequencerTrack* track = findTrack(trackName);
  return track != nullptr ? track->findLane(laneName) : nullptr;
}

SequencerKey* SequencerResourceIntermediate::findKey(AutoString const& trackName,
                                                     AutoString const& laneName, u32 frame) const {
  SequencerLane* lane = findLane(trackName, laneName);
  return lane != nullptr ? lane->findKey(frame) : nullptr;
}

SequencerMarker* SequencerResourceIntermediate::findMarker(AutoString const& name) const {
  // Names are not forced to be unique when markers are added, so with equal names the one earliest
  // in frame order is found.
  if (!name) return nullptr;
  for (LinkIterator<ObjectBase> it = mMarkerList.begin(); it != mMarkerList.end(); ++it) {
    SequencerMarker* marker = static_cast<SequencerMarker*>(*it);
    if (marker->marker_name == name) return marker;
  }
  return nullptr;
}

// Returns the first of several markers on that frame, or null if none lies exactly on it.
SequencerMarker* SequencerResourceIntermediate::findMarker(u32 frame) const {
  for (LinkIterator<ObjectBase> it = mMarkerList.begin(); it != mMarkerList.end(); ++it) {
    SequencerMarker* marker = static_cast<SequencerMarker*>(*it);
    if (marker->frame == frame) return marker;
  }
  return nullptr;
}

SequencerMarker* SequencerResourceIntermediate::findMarkerBlock(u32 frame) const {
  // Finds the last marker at or before the frame, relying on the sorted list to stop early. With
  // markers at 0, 30 and 60, frame 45 gives the one at 30; a frame before the first marker gives
  // null.
  SequencerMarker* found = nullptr;
  for (LinkIterator<ObjectBase> it = mMarkerList.begin(); it != mMarkerList.end(); ++it) {
    SequencerMarker* marker = static_cast<SequencerMarker*>(*it);
    if (marker->frame > frame) break;
    found = marker;
  }
  return found;
}

u32 SequencerResourceIntermediate::findMarkerIndex(AutoString const& name) const {
  return indexOf(mMarkerList, findMarker(name));
}

SequencerResource::sTrackRecord* SequencerResourceIntermediate::findNativeTrack(
    AutoString const& trackName) const {
  // The list position is used directly as the array index. The pointer returned is good only until
  // the next track is added or removed, as both replace the array.
  const u32 t = indexOf(mTrackList, findTrack(trackName));
  return t < mTrackNum ? &mpTrackArray[t] : nullptr;
}

SequencerResource::sLaneRecord* SequencerResourceIntermediate::findNativeLane(
    AutoString const& trackName, AutoString const& laneName) const {
  sTrackRecord* track = findNativeTrack(trackName);
  if (track == nullptr) return nullptr;
  // Hashes are compared here, while the tree lookups compare the names themselves.
  const u32 hash = laneName.hash();
  for (u32 l = 0; l < track->laneCount; ++l) {
    if (track->lanes[l].nameHash == hash) return &track->lanes[l];
  }
  return nullptr;
}

void* SequencerResourceIntermediate::findNativeKey(AutoString const& trackName,
                                                   AutoString const& laneName, u32 frame) const {
  sLaneRecord* lane = findNativeLane(trackName, laneName);
  if (lane == nullptr) return nullptr;
  for (u32 k = 0; k < lane->keyCount; ++k) {
    // Records have no fixed type, so each is reached by stepping the lane's stride in bytes.
    // Adding or removing a key in the lane makes the returned address invalid.
    u8* key = lane->keys + k * lane->keyStride;
    if (getKeyFrame(key) == frame) return key;
  }
  return nullptr;
}

SequencerResource::sMarkerRecord* SequencerResourceIntermediate::findNativeMarker(
    AutoString const& markerName) const {
  const u32 m = findMarkerIndex(markerName);
  return m < mMarkerNum ? &mpMarkerArray[m] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Range

void SequencerResourceIntermediate::setStartFrame(u32 frame) {
  // Clamping comes before the comparison, so a request that ends up at the present value does not
  // mark the sequence as modified.
  frame = clampFrame(frame);
  if (frame == mStartFrame) return;
  mStartFrame = frame;
  setModify();
}

void SequencerResourceIntermediate::setEndFrame(u32 frame) {
  frame = clampFrame(frame);
  if (frame == mEndFrame) return;
  mEndFrame = frame;
  setModify();
}

void SequencerResourceIntermediate::setFPS(u32 fps) {
  fps = clampFPS(fps);
  if (fps == mFPS) return;
  mFPS = fps;
  setModify();
}

// ---------------------------------------------------------------------------------------------
// Tracks and lanes

void SequencerResourceIntermediate::addTrack(const TypeInfo* type, AutoString name) {
  // A name without text, null or empty, adds nothing.
  if (!name || name.size() == 0 || type == nullptr) return;
  SequencerTrack* track = new SequencerTrack;
  track->track_name = name;
  track->object_type_id = type->getID();
  mTrackList.addLast(track);
  // Passing the count as the index appends. The count is raised only afterwards, because
  // insertRecord() needs the old length to know how much to copy.
  mpTrackArray = static_cast<sTrackRecord*>(
      insertRecord(mpTrackArray, mTrackNum, sizeof(sTrackRecord), mTrackNum));
  mpTrackArray[mTrackNum] = sTrackRecord{type->getID(), nullptr, 0};
  ++mTrackNum;
  setModify();
}

void SequencerResourceIntermediate::removeTrack(AutoString name) {
  SequencerTrack* track = findTrack(name);
  if (track == nullptr) return;
  // The index must be taken while the track is still linked; after its removal the record could no
  // longer be found.
  const u32 t = indexOf(mTrackList, track);
  mTrackList.remove(track);
  delete track;
  // The lanes and keys owned by the record are released first, since eraseRecord() would drop the
  // pointers to them.
  releaseTrackRecord(mpTrackArray[t]);
  mpTrackArray =
      static_cast<sTrackRecord*>(eraseRecord(mpTrackArray, mTrackNum, sizeof(sTrackRecord), t));
  --mTrackNum;
  setModify();
}

// Moves one entry in a list and its record in step. The index must be that of a member of the
// list. The result is false when the entry is already at the end it should move to, and callers
// then leave the modify flag alone.
bool SequencerResourceIntermediate::moveInList(ObjectList& list, void* records, u32 count, u32 size,
                                               u32 index, eMove move) {
  const u32 last = list.size() - 1;
  u32 to = index;
  switch (move) {
    case eMoveForward:
      if (index == 0) return false;
      to = index - 1;
      break;
    case eMoveBackward:
      if (index >= last) return false;
      to = index + 1;
      break;
    case eMoveToFirst:
      if (index == 0) return false;
      to = 0;
      break;
    case eMoveToLast:
      if (index >= last) return false;
      to = last;
      break;
  }
  ObjectBase* object = list[index];
  list.remove(object);
  // The target is counted in the list without the object. For A B C D with index 1 and to 3, A C D
  // is left, three steps reach the end, and inserting before it gives A C D B, the order
  // shiftRecord() produces too.
  LinkIterator<ObjectBase> position = list.begin();
  for (u32 i = 0; i < to && position != list.end(); ++i) ++position;
  list.insertFront(position, object);
  if (index < count && to < count) shiftRecord(records, size, index, to);
  return true;
}

// The four public track moves end here, and an unknown name is ignored.
void SequencerResourceIntermediate::moveTrack(AutoString const& name, eMove move) {
  SequencerTrack* track = findTrack(name);
  if (track == nullptr) return;
  if (moveInList(mTrackList, mpTrackArray, mTrackNum, sizeof(sTrackRecord),
                 indexOf(mTrackList, track), move)) {
    setModify();
  }
}

void SequencerResourceIntermediate::moveTrackForward(AutoString name) {
  moveTrack(name, eMoveForward);
}
void SequencerResourceIntermediate::moveTrackBackward(AutoString name) {
  moveTrack(name, eMoveBackward);
}
void SequencerResourceIntermediate::moveTrackToFirst(AutoString name) {
  moveTrack(name, eMoveToFirst);
}
void SequencerResourceIntermediate::moveTrackToLast(AutoString name) {
  moveTrack(name, eMoveToLast);
}

void SequencerResourceIntermediate::addLane(AutoString trackName, ControlBase* control) {
  SequencerTrack* track = findTrack(trackName);
  if (track == nullptr || control == nullptr) return;
  u32 keyType = 0;
  // The control's kind decides both the cast and the source of the key type: a property gives its
  // own type, a trigger that of its argument. Controls of other kinds get no lane.
  if (control->getType() == ControlBase::eControlProperty) {
    PropertyBase* property = static_cast<PropertyControl*>(control)->getProperty();
    if (property == nullptr) return;
    keyType = property->getType();
  } else if (control->getType() == ControlBase::eControlTrigger) {
    keyType = static_cast<TriggerControlBase*>(control)->getArgumentType();
  } else {
    return;
  }
  AutoString name(control->getName());
  // Lane names are unique within a track, as lanes are addressed by name and their records by its
  // hash.
  if (track->findLane(name) != nullptr) return;
  SequencerLane* lane = new SequencerLane;
  lane->control_type = control->getType();
  lane->control_name = name;
  lane->key_type = keyType;
  // Types without a row (strings, objects) keep 0: such a lane takes no keys.
  if (const sSequencerKeyRow* row = findSequencerKeyRow(keyType)) {
    lane->key_stride = row->keyStride;
    lane->key_typeid = row->keyType()->getID();
    lane->key_interpolate_num = row->interpolateNum;
  }
  track->lane_list.addLast(lane);
  sTrackRecord& record = mpTrackArray[indexOf(mTrackList, track)];
  record.lanes = static_cast<sLaneRecord*>(
      insertRecord(record.lanes, record.laneCount, sizeof(sLaneRecord), record.laneCount));
  // The new lane starts with a null key block and a count of 0; addKey() takes the block when the
  // first key arrives.
  record.lanes[record.laneCount] = sLaneRecord{lane->control_type & 0xFu,
                                               name.hash(),
                                               nullptr,
                                               0,
                                               static_cast<u8>(lane->key_stride),
                                               static_cast<u8>(lane->key_interpolate_num)};
  ++record.laneCount;
  setModify();
}

void SequencerResourceIntermediate::removeLane(AutoString trackName, AutoString laneName) {
  SequencerTrack* track = findTrack(trackName);
  SequencerLane* lane = track != nullptr ? track->findLane(laneName) : nullptr;
  if (lane == nullptr) return;
  // Read before unlinking, as it also names the record to erase below.
  const u32 l = indexOf(track->lane_list, lane);
  track->lane_list.remove(lane);
  delete lane;
  sTrackRecord& record = mpTrackArray[indexOf(mTrackList, track)];
  releaseLaneRecord(record.lanes[l]);
  record.lanes = static_cast<sLaneRecord*>(
      eraseRecord(record.lanes, record.laneCount, sizeof(sLaneRecord), l));
  --record.laneCount;
  setModify();
}

void SequencerResourceIntermediate::removeAllLane(AutoString trackName) {
  SequencerTrack* track = findTrack(trackName);
  if (track == nullptr) return;
  for (LinkIterator<ObjectBase> it = track->lane_list.begin(); it != track->lane_list.end(); ++it) {
    delete *it;
  }
  track->lane_list.clear();
  // Releases lanes and keys but keeps the track's own record, matching the track object that stays
  // in the list.
  releaseTrackRecord(mpTrackArray[indexOf(mTrackList, track)]);
  setModify();
}

void SequencerResourceIntermediate::moveLane(AutoString const& trackName,
                                             AutoString const& laneName, eMove move) {
  SequencerTrack* track = findTrack(trackName);
  SequencerLane* lane = track != nullptr ? track->findLane(laneName) : nullptr;
  if (lane == nullptr) return;
  sTrackRecord& record = mpTrackArray[indexOf(mTrackList, track)];
  if (moveInList(track->lane_list, record.lanes, record.laneCount, sizeof(sLaneRecord),
                 indexOf(track->lane_list, lane), move)) {
    setModify();
  }
}

void SequencerResourceIntermediate::moveLaneForward(AutoString trackName, AutoString laneName) {
  moveLane(trackName, laneName, eMoveForward);
}
void SequencerResourceIntermediate::moveLaneBackward(AutoString trackName, AutoString laneName) {
  moveLane(trackName, laneName, eMoveBackward);
}
void SequencerResourceIntermediate::moveLaneToFirst(AutoString trackName, AutoString laneName) {
  moveLane(trackName, laneName, eMoveToFirst);
}
void SequencerResourceIntermediate::moveLaneToLast(AutoString trackName, AutoString laneName) {
  moveLane(trackName, laneName, eMoveToLast);
}

// ---------------------------------------------------------------------------------------------
// Keys

void SequencerResourceIntermediate::addKey(AutoString trackName, AutoString laneName, u32 frame,
                                           eInterpolateType type) {
  SequencerTrack* track = findTrack(trackName);
  SequencerLane* lane = track != nullptr ? track->findLane(laneName) : nullptr;
  // A frame is held in 16 bits, so the search uses the cut value: 65546 is looked up as 10. A
  // frame already taken leaves the existing key as it is.
  if (lane == nullptr || lane->findKey(frame & 0xFFFFu) != nullptr) return;
  // Lanes whose key type has no row carry id 0 and stride 0 and are turned away here. The stride
  // must be at least 4 because makeKey() writes a whole header word, and the derivation test makes
  // the cast below valid.
  const TypeInfo* keyType = TypeInfo::find(lane->key_typeid);
  if (keyType == nullptr || !keyType->isDerivedFrom(SequencerKey::getStaticTypeInfo()) ||
      lane->key_stride < 4) {
    return;
  }
  ObjectBase* object = keyType->newInstance();
  if (object == nullptr) return;
  SequencerKey* key = static_cast<SequencerKey*>(object);
  key->setFrame(static_cast<u16>(frame));
  // A resource key keeps its trigger-only flag; the type is the one asked for.
  key->setInterpolateType(static_cast<u8>(type));
  key->setLaneName(lane->control_name);
  LinkIterator<ObjectBase> position;
  // This one index places the key in the list and in the block, which keeps the two in the same
  // order.
  const u32 k = insertionIndex(lane->key_list, key->getFrame(), position);
  lane->key_list.insertFront(position, key);
  sLaneRecord& record =
      mpTrackArray[indexOf(mTrackList, track)].lanes[indexOf(track->lane_list, lane)];
  record.keys = static_cast<u8*>(insertRecord(record.keys, record.keyCount, record.keyStride, k));
  ++record.keyCount;
  // Computed after the insertion, since insertRecord() has moved the block to a new address.
  u8* keyRecord = record.keys + k * record.keyStride;
  makeKey(keyRecord, key);
  // Stores the value the new key starts with, so that record and object agree before any call to
  // setKeyParameter().
  copyKeyParameter(keyRecord, key, lane->key_type);
  setModify();
}

void SequencerResourceIntermediate::removeKey(AutoString trackName, AutoString laneName,
                                              u32 frame) {
  SequencerTrack* track = findTrack(trackName);
  SequencerLane* lane = track != nullptr ? track->findLane(laneName) : nullptr;
  SequencerKey* key = lane != nullptr ? lane->findKey(frame) : nullptr;
  if (key == nullptr) return;
  // Both the list and the block are indexed by this, so it is taken before the key is unlinked.
  const u32 k = indexOf(lane->key_list, key);
  lane->key_list.remove(key);
  delete key;
  sLaneRecord& record =
      mpTrackArray[indexOf(mTrackList, track)].lanes[indexOf(track->lane_list, lane)];
  record.keys = static_cast<u8*>(eraseRecord(record.keys, record.keyCount, record.keyStride, k));
  --record.keyCount;
  setModify();
}

void SequencerResourceIntermediate::removeAllKey(AutoString trackName, AutoString laneName) {
  SequencerTrack* track = findTrack(trackName);
  SequencerLane* lane = track != nullptr ? track->findLane(laneName) : nullptr;
  if (lane == nullptr) return;
  for (LinkIterator<ObjectBase> it = lane->key_list.begin(); it != lane->key_list.end(); ++it) {
    delete *it;
  }
  lane->key_list.clear();
  // The lane and its stride survive, so keys can be added again at once.
  releaseLaneRecord(
      mpTrackArray[indexOf(mTrackList, track)].lanes[indexOf(track->lane_list, lane)]);
  setModify();
}

void SequencerResourceIntermediate::moveKey(AutoString trackName, AutoString laneName, u32 frame,
                                            u32 newFrame) {
  SequencerTrack* track = findTrack(trackName);
  SequencerLane* lane = track != nullptr ? track->findLane(laneName) : nullptr;
  SequencerKey* key = lane != nullptr ? lane->findKey(frame) : nullptr;
  // The new frame is compared after the same cut to 16 bits that setFrame() gets, so a move onto
  // the key's own frame changes nothing.
  if (key == nullptr || key->getFrame() == static_cast<u16>(newFrame)) return;
  // Two keys of a lane may not share a frame, so a move onto an occupied one is refused.
  SequencerKey* other = lane->findKey(newFrame & 0xFFFFu);
  if (other != nullptr && other != key) return;
  const u32 k0 = indexOf(lane->key_list, key);
  // The key is unlinked before the new place is sought, so k1 is already its final index. Moving
  // 10 to 35 in 10, 20, 30, 40 gives k0 0 and k1 2, which ends as 20, 30, 35, 40.
  lane->key_list.remove(key);
  key->setFrame(static_cast<u16>(newFrame));
  LinkIterator<ObjectBase> position;
  const u32 k1 = insertionIndex(lane->key_list, key->getFrame(), position);
  lane->key_list.insertFront(position, key);
  sLaneRecord& record =
      mpTrackArray[indexOf(mTrackList, track)].lanes[indexOf(track->lane_list, lane)];
  u8* moved = record.keys + k0 * record.keyStride;
  // Replaces just the 12 frame bits; interpolation type and value travel with the record when it
  // is shifted.
  writeWord(moved, (readWord(moved) & ~0xFFFu) | (newFrame & 0xFFFu));
  shiftRecord(record.keys, record.keyStride, k0, k1);
  setModify();
}

void SequencerResourceIntermediate::setKeyParameter(AutoString trackName, AutoString laneName,
                                                    u32 frame, const void* value) {
  SequencerTrack* track = findTrack(trackName);
  SequencerLane* lane = track != nullptr ? track->findLane(laneName) : nullptr;
  SequencerKey* key = lane != nullptr ? lane->findKey(frame) : nullptr;
  if (key == nullptr || value == nullptr) return;
  // Compared bit for bit as the key holds it; a key without a value takes none.
  const void* held = key->getParameter();
  // The caller's buffer must hold at least as many bytes as the key's parameter size, as that many
  // are compared. An equal value does not mark the sequence as modified.
  if (held == nullptr || std::memcmp(held, value, key->getParameterSize()) == 0) return;
  key->setParameter(value);
  sLaneRecord& record =
      mpTrackArray[indexOf(mTrackList, track)].lanes[indexOf(track->lane_list, lane)];
  // Neither the order nor the block changes here, so the record is simply rewritten in place at
  // the key's list index.
  copyKeyParameter(record.keys + indexOf(lane->key_list, key) * record.keyStride, key,
                   lane->key_type);
  setModify();
}

void SequencerResourceIntermediate::setKeyInterpolateType(AutoString trackName, AutoString laneName,
                                                          u32 frame, eInterpolateType type) {
  SequencerTrack* track = findTrack(trackName);
  SequencerLane* lane = track != nullptr ? track->findLane(laneName) : nullptr;
  SequencerKey* key = lane != nullptr ? lane->findKey(frame) : nullptr;
  if (key == nullptr || key->getInterpolateType() == static_cast<u8>(type)) return;
  key->setInterpolateType(static_cast<u8>(type));
  sLaneRecord& record =
      mpTrackArray[indexOf(mTrackList, track)].lanes[indexOf(track->lane_list, lane)];
  u8* keyRecord = record.keys + indexOf(lane->key_list, key) * record.keyStride;
  // Changes bits 12 to 15 alone: type 3 becomes 0x3000, and the frame below and the bits above are
  // kept.
  writeWord(keyRecord, (readWord(keyRecord) & ~0xF000u) | ((type & 0xFu) << 12));
  setModify();
}

// ---------------------------------------------------------------------------------------------
// Markers

void SequencerResourceIntermediate::resolveMarkerTargets() {
  // Jumps are kept by name in the tree and by index in the records, and an index goes stale
  // whenever markers are inserted, removed or reordered. All of them are therefore looked up anew
  // after such an edit.
  u32 m = 0;
  for (LinkIterator<ObjectBase> it = mMarkerList.begin(); it != mMarkerList.end(); ++it, ++m) {
    SequencerMarker* marker = static_cast<SequencerMarker*>(*it);
    if (marker->marker_type != SequencerMarker::eMarkerJumpTarget || m >= mMarkerNum) continue;
    // An unknown name comes back as 0xFFFFFFFF, fails the test against mMarkerNum and is stored as
    // kNoTarget.
    const u32 target = findMarkerIndex(marker->target_marker_name);
    SequencerResource::setMarkerTargetIndex(mpMarkerArray[m],
                                            target < mMarkerNum ? target : kNoTarget);
  }
}

void SequencerResourceIntermediate::addMarker(AutoString name, u32 frame) {
  SequencerMarker* marker = new SequencerMarker;
  marker->marker_name = name;
  marker->frame = static_cast<u16>(frame);
  LinkIterator<ObjectBase> position;
  // Searched with the frame as stored in the marker, already cut to 16 bits, so the list stays
  // sorted by what it really holds.
  const u32 m = markerInsertionIndex(mMarkerList, marker->frame, position);
  mMarkerList.insertFront(position, marker);
  mpMarkerArray = static_cast<sMarkerRecord*>(
      insertRecord(mpMarkerArray, mMarkerNum, sizeof(sMarkerRecord), m));
  ++mMarkerNum;
  SequencerResource::setMarkerFrame(mpMarkerArray[m], frame);
  // Markers behind the new one have moved up an index, and its name may be one that an unresolved
  // jump was waiting for.
  resolveMarkerTargets();
  setModify();
}

void SequencerResourceIntermediate::removeMarker(AutoString name) {
  SequencerMarker* marker = findMarker(name);
  if (marker == nullptr) return;
  const u32 m = indexOf(mMarkerList, marker);
  mMarkerList.remove(marker);
  delete marker;
  mpMarkerArray =
      static_cast<sMarkerRecord*>(eraseRecord(mpMarkerArray, mMarkerNum, sizeof(sMarkerRecord), m));
  --mMarkerNum;
  // With markers A, B, C and a jump to C, removing A changes the stored index from 2 to 1. A jump
  // to the removed name itself becomes kNoTarget, unless another marker bears that name.
  resolveMarkerTargets();
  setModify();
}

void SequencerResourceIntermediate::removeAllMarker() {
  deleteMarkers();
  // No targets need resolving afterwards, since the jumping markers are gone as well.
  deallocate(mpMarkerArray);
  mpMarkerArray = nullptr;
  mMarkerNum = 0;
  setModify();
}

void SequencerResourceIntermediate::moveMarker(AutoString name, u32 frame) {
  SequencerMarker* marker = findMarker(name);
  if (marker == nullptr) return;
  const u32 m0 = indexOf(mMarkerList, marker);
  const u16 oldFrame = marker->frame;
  mMarkerList.remove(marker);
  marker->frame = static_cast<u16>(frame);
  LinkIterator<ObjectBase> position;
  // Counted without the marker itself, so it is the final index. If A and B both lie on 10, moving
  // A to 10 puts it behind B and changes its index from 0 to 1.
  const u32 m1 = markerInsertionIndex(mMarkerList, marker->frame, position);
  mMarkerList.insertFront(position, marker);
  // At its own frame a marker stays in place unless others after it share that frame.
  if (m1 == m0 && marker->frame == oldFrame) return;
  // The frame is written at the old index, and the shift then carries the whole record to the new
  // one.
  SequencerResource::setMarkerFrame(mpMarkerArray[m0], frame);
  shiftRecord(mpMarkerArray, sizeof(sMarkerRecord), m0, m1);
  resolveMarkerTargets();
  setModify();
}

void SequencerResourceIntermediate::setMarkerName(AutoString name, AutoString newName) {
  SequencerMarker* marker = findMarker(name);
  // A new name already in use is refused, which also covers renaming a marker to its present name.
  if (marker == nullptr || findMarker(newName) != nullptr) return;
  // Kept aside before the overwrite, because the loop below still has to recognise the jumps that
  // use it.
  const AutoString oldName = marker->marker_name;
  marker->marker_name = newName;
  for (LinkIterator<ObjectBase> it = mMarkerList.begin(); it != mMarkerList.end(); ++it) {
    SequencerMarker* other = static_cast<SequencerMarker*>(*it);
    // Jumps follow the renamed marker, so their targets stay the same. Markers of other types keep
    // the old target name.
    if (other->marker_type == SequencerMarker::eMarkerJumpTarget &&
        other->target_marker_name == oldName) {
      other->target_marker_name = newName;
    }
  }
  resolveMarkerTargets();
  setModify();
}

void SequencerResourceIntermediate::setMarkerType(AutoString name, u32 type) {
  SequencerMarker* marker = findMarker(name);
  if (marker == nullptr || marker->marker_type == static_cast<u8>(type)) return;
  // The type is stored in 8 bits and compared in that form, so a value that differs only above
  // them counts as unchanged.
  marker->marker_type = static_cast<u8>(type);
  SequencerResource::setMarkerType(mpMarkerArray[indexOf(mMarkerList, marker)], type);
  // A marker that has just become a jump gets its index here, from the target name it already
  // carried.
  resolveMarkerTargets();
  setModify();
}

void SequencerResourceIntermediate::setMarkerCount(AutoString name, u32 count) {
  SequencerMarker* marker = findMarker(name);
  // Compared after the cut to 8 bits: 256 counts as 0 and changes nothing on a marker whose count
  // is 0.
  if (marker == nullptr || marker->initial_count == static_cast<u8>(count)) return;
  marker->initial_count = static_cast<u8>(count);
  SequencerResource::setMarkerCount(mpMarkerArray[indexOf(mMarkerList, marker)], count);
  resolveMarkerTargets();
  setModify();
}

void SequencerResourceIntermediate::setMarkerReset(AutoString name, bool reset) {
  SequencerMarker* marker = findMarker(name);
  if (marker == nullptr || marker->reset == reset) return;
  marker->reset = reset;
  SequencerResource::setMarkerReset(mpMarkerArray[indexOf(mMarkerList, marker)], reset);
  resolveMarkerTargets();
  setModify();
}

void SequencerResourceIntermediate::setMarkerTargetFrame(AutoString name, u32 frame) {
  SequencerMarker* marker = findMarker(name);
  // The target frame is kept in 16 bits, so the comparison uses the cut value. It is stored apart
  // from the target name, and setting it leaves the name alone.
  if (marker == nullptr || marker->target_frame == static_cast<u16>(frame)) return;
  marker->target_frame = static_cast<u16>(frame);
  SequencerResource::setMarkerTargetFrame(mpMarkerArray[indexOf(mMarkerList, marker)], frame);
  resolveMarkerTargets();
  setModify();
}

void SequencerResourceIntermediate::setMarkerTargetName(AutoString name, AutoString targetName) {
  SequencerMarker* marker = findMarker(name);
  if (marker == nullptr) return;
  const u32 found = findMarkerIndex(targetName);
  // A target that does not exist yet is allowed: the name is kept, and a jump marker gets its
  // index once a marker of that name is added.
  const u32 target = found < mMarkerNum ? found : kNoTarget;
  sMarkerRecord& record = mpMarkerArray[indexOf(mMarkerList, marker)];
  // Only JUMP TARGET markers are kept resolved: on another marker the same name may still
  // bring a stale index up to date.
  if (marker->target_marker_name == targetName &&
      SequencerResource::getMarkerTargetIndex(record) == target) {
    return;
  }
  marker->target_marker_name = targetName;
  // Written directly because resolveMarkerTargets() passes over markers that are not jumps, and
  // their index would otherwise stay as it was.
  SequencerResource::setMarkerTargetIndex(record, target);
  resolveMarkerTargets();
  setModify();
}
