/*
 * Stores a sequence in its native form and rebuilds the flat arrays from it. writeNative and
 * readNative go through the same order: header, type-dependent data, markers, then each track with
 * its lanes and their key blocks, so a change to one needs the same change in the other. load
 * empties the object, lets readNative fill it and releases whatever a refused file left behind.
 * For that, readNative raises a count only once the array behind it exists, and releaseRecords
 * depends on this.
 */
#include "sequencer/sequencerresource.h"

#include <cstring>

#include "foundation/autostring.h"
#include "foundation/debug.h"
#include "object/stream.h"
#include "sequencer/sequencerresourceintermediate.h"

namespace {

// The file's numbers are little-endian; so is every build (see the header).
void putU32(u8* out, u32 value) { std::memcpy(out, &value, 4); }
// The bytes are copied because a position inside a u8 buffer need not be aligned for a wider
// integer.
void putU16(u8* out, u16 value) { std::memcpy(out, &value, 2); }
u32 takeU32(const u8* in) {
  u32 value;
  std::memcpy(&value, in, 4);
  return value;
}
u16 takeU16(const u8* in) {
  u16 value;
  std::memcpy(&value, in, 2);
  return value;
}

// A size of 0 succeeds without touching the stream, so the null pointer of an empty lane or of
// absent data is never handed to it. A short write counts as failure.
bool writeAll(BinaryStreamAccessor* out, const void* data, u32 size) {
  return size == 0 || out->write(data, size) == size;
}

// Reads through the binary accessor and keeps count of the bytes the file still holds, so every
// count of the file is measured against them before anything is allocated for it.
class NativeInput {
 public:
  NativeInput(Stream& stream, BinaryStreamAccessor* in) : mpIn(in), mLeft(0) {
    const u32 length = stream.getLength();
    const u32 position = stream.getPosition();
    // A position at or past the end gives 0; the bare unsigned subtraction would wrap to a huge
    // count.
    mLeft = length > position ? length - position : 0;
  }
  // Whether count items of size bytes each are still in the file.
  bool holds(u64 count, u64 size) const { return count * size <= mLeft; }
  bool read(void* buffer, u32 size) {
    if (size > mLeft) return false;
    if (size != 0 && mpIn->read(buffer, size) != size) return false;
    mLeft -= size;
    return true;
  }

 private:
  BinaryStreamAccessor* mpIn;
  // 64 bits wide like the product in holds, so 0xFFFFFFFF items of 12 bytes are compared at their
  // true size and not wrapped to a small one.
  u64 mLeft;
};

}  // namespace

// A new sequence runs from frame 0 to 120 at 60 frames per second, which is two seconds. removeAll
// leaves the end frame at 0 instead.
SequencerResource::SequencerResource()
    : mSequenceType(eSequenceNormal),
      mTrackNum(0),
      mMarkerNum(0),
      mStartFrame(0),
      mEndFrame(120),
      mFPS(60),
      mTypeDependentDataSize(0),
      mpTypeDependentData(nullptr),
      mpTrackArray(nullptr),
      mpMarkerArray(nullptr) {
  setAttribute(eAttributeNative);
}

// The qualified name rules out virtual dispatch: a derived part is already destroyed here, so what
// it owns must be released by its own destructor.
SequencerResource::~SequencerResource() { SequencerResource::removeAll(); }

const char* SequencerResource::getExtension() const { return "seq"; }

const TypeInfo* SequencerResource::getIntermediateType() const {
  return SequencerResourceIntermediate::getStaticTypeInfo();
}

const TypeInfo* SequencerResource::getExtraIntermediateType(unsigned int index) const {
  // The animation sequence registers in a later layer; by name, it is there once it is built.
  return index == 0 ? TypeInfo::find("AnimResource") : nullptr;
}

const char* SequencerResource::getFilter() const { return "seq|Sequence"; }

void SequencerResource::releaseRecords() {
  // Goes from the inside out, since the pointers to the keys lie in the lanes and those to the
  // lanes in the tracks. A lane without keys passes its null pointer on to deallocate.
  for (u32 t = 0; t < mTrackNum && mpTrackArray != nullptr; ++t) {
    sTrackRecord& track = mpTrackArray[t];
    for (u32 l = 0; l < track.laneCount && track.lanes != nullptr; ++l) {
      deallocate(track.lanes[l].keys);
    }
    deallocate(track.lanes);
  }
  deallocate(mpTypeDependentData);
  deallocate(mpTrackArray);
  deallocate(mpMarkerArray);
  // Cleared so that a second call finds nothing to release, as when the destructor runs after a
  // failed load.
  mpTypeDependentData = nullptr;
  mpTrackArray = nullptr;
  mpMarkerArray = nullptr;
  mTrackNum = 0;
  mMarkerNum = 0;
  mTypeDependentDataSize = 0;
}

void SequencerResource::removeAll() {
  releaseRecords();
  mStartFrame = 0;
  mEndFrame = 0;
  mFPS = 60;
  // Players that hold pointers into the released arrays see the change by the generation.
  advanceEditGeneration();
}

// Each accepted code gives the same address, 4 bytes into the record, because the template uses T
// for nothing. The one- and two-byte types, such as 1 or 130, get null since their value lies at
// byte 2, inside the header word.
void* SequencerResource::getKeyParameter(void* keyRecord, u32 keyType) const {
  switch (keyType) {
    case 4:
    case 8:
    case 10:
    case 18:
    case 133:
    case 137:
    case 139:
    case 141:
      return getKeyParameter<u32>(keyRecord);
    case 5:
    case 9:
    case 11:
    case 134:
    case 138:
    case 140:
      return getKeyParameter<u64>(keyRecord);
    // These values differ in size, from 4 bytes for sColor to 16 for sRect; sRect in the call does
    // not mean that 16 bytes may be read.
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 19:
      return getKeyParameter<sRect>(keyRecord);
    default:
      return nullptr;
  }
}

bool SequencerResource::writeNative(BinaryStreamAccessor* out) const {
  u8 header[kNativeHeaderSize];
  // Nine words make up the 36 bytes of kNativeHeaderSize. Their order fixes the offsets in
  // readNative: mTrackNum is the seventh and is read at 24. The second word must be 0 or the
  // reader refuses the file.
  const u32 fields[9] = {kNativeMagic, 0,         mSequenceType, mStartFrame,           mEndFrame,
                         mFPS,         mTrackNum, mMarkerNum,    mTypeDependentDataSize};
  for (u32 i = 0; i < 9; ++i) putU32(header + 4 * i, fields[i]);
  bool ok = writeAll(out, header, sizeof header);
  ok = ok && writeAll(out, mpTypeDependentData, mTypeDependentDataSize);
  for (u32 m = 0; ok && m < mMarkerNum; ++m) {
    const sMarkerRecord& marker = mpMarkerArray[m];
    u8 record[8];
    putU16(record, static_cast<u16>(getMarkerFrame(marker)));
    putU16(record + 2, static_cast<u16>(getMarkerTargetFrame(marker)));
    putU16(record + 4, static_cast<u16>(getMarkerTargetIndex(marker)));
    // Type and reset flag share a byte: type 2 with reset is stored as 0x82. The other fields fit
    // their places whole, as frames have 12 bits, the target index 16 and the count 8.
    record[6] = static_cast<u8>(getMarkerType(marker) | (getMarkerReset(marker) ? 0x80 : 0));
    record[7] = static_cast<u8>(getMarkerCount(marker));
    ok = writeAll(out, record, sizeof record);
  }
  for (u32 t = 0; ok && t < mTrackNum; ++t) {
    const sTrackRecord& track = mpTrackArray[t];
    u8 trackHeader[8];
    putU32(trackHeader, track.typeId);
    putU32(trackHeader + 4, track.laneCount);
    ok = writeAll(out, trackHeader, sizeof trackHeader);
    for (u32 l = 0; ok && l < track.laneCount; ++l) {
      const sLaneRecord& lane = track.lanes[l];
      u8 laneHeader[12];
      putU32(laneHeader, lane.control & 0xFu);
      putU32(laneHeader + 4, lane.nameHash);
      putU16(laneHeader + 8, lane.keyCount);
      laneHeader[10] = lane.keyStride;
      laneHeader[11] = static_cast<u8>(lane.interpolateNum & 0xFu);
      ok = writeAll(out, laneHeader, sizeof laneHeader);
      // The keys go out as one block exactly as they lie in memory. The largest block, 65535 keys
      // of 255 bytes, still fits in 32 bits.
      ok = ok && writeAll(out, lane.keys, static_cast<u32>(lane.keyCount) * lane.keyStride);
    }
  }
  return ok;
}

bool SequencerResource::save(Stream& stream) {
  BinaryStreamAccessor* out = stream.getBinaryAccessor();
  if (out == nullptr) return false;
  if (!writeNative(out)) {
    stream.discard();
    return false;
  }
  // The stream replaces the previous file only when all of it arrived.
  return stream.close();
}

bool SequencerResource::load(Stream& stream) {
  // The old content goes first, so a failed load leaves an empty sequence and not the previous
  // one.
  removeAll();
  if (!readNative(stream)) {
    // A stream that did not open said why already.
    if (!stream.eof()) FailReason::note("not a readable %s file", getExtension());
    // readNative may have stopped after setting the range or some of the arrays. The edit
    // generation was already advanced by removeAll above, so clearing the fields is enough here.
    releaseRecords();
    mStartFrame = 0;
    mEndFrame = 0;
    mFPS = 60;
    return false;
  }
  if (const char* path = stream.getPath()) setPath(AutoString(path));
  return true;
}

// Expects the arrays to be empty, as load makes them, because it overwrites the pointers without
// releasing them. On false the parts read so far stay in the members for the caller to release.
bool SequencerResource::readNative(Stream& stream) {
  BinaryStreamAccessor* accessor = stream.getBinaryAccessor();
  if (accessor == nullptr) return false;
  NativeInput in(stream, accessor);
  u8 header[kNativeHeaderSize];
  if (!in.read(header, sizeof header)) return false;
  if (takeU32(header) != kNativeMagic || takeU32(header + 4) != 0) return false;
  mSequenceType = takeU32(header + 8);
  // Frames beyond 12 bits and rates outside 1 to 240 would let a step reach kNoFrame.
  mStartFrame = clampFrame(takeU32(header + 12));
  mEndFrame = clampFrame(takeU32(header + 16));
  mFPS = clampFPS(takeU32(header + 20));
  // The counts stay local until their arrays exist, so releaseRecords never walks an array by a
  // number taken straight from the file.
  const u32 trackNum = takeU32(header + 24);
  const u32 markerNum = takeU32(header + 28);
  const u32 dataSize = takeU32(header + 32);

  // Each part is checked against the bytes left before its memory is taken.
  if (!in.holds(dataSize, 1)) return false;
  if (dataSize != 0) {
    mpTypeDependentData = allocate(dataSize);
    mTypeDependentDataSize = dataSize;
    if (!in.read(mpTypeDependentData, dataSize)) return false;
  }
  if (!in.holds(markerNum, 8)) return false;
  if (markerNum != 0) {
    mpMarkerArray = static_cast<sMarkerRecord*>(allocate(markerNum * sizeof(sMarkerRecord)));
    mMarkerNum = markerNum;
    for (u32 m = 0; m < markerNum; ++m) {
      u8 record[8];
      if (!in.read(record, sizeof record)) return false;
      sMarkerRecord& marker = mpMarkerArray[m];
      // The setters keep the other bits of a word, so both words have to start from 0.
      marker.word0 = 0;
      marker.word1 = 0;
      setMarkerType(marker, record[6] & 0x3u);
      // The setter keeps the low 12 bits: 4100 becomes 4. The order test below compares these
      // stored frames.
      setMarkerFrame(marker, takeU16(record));
      setMarkerCount(marker, record[7]);
      setMarkerReset(marker, (record[6] & 0x80u) != 0);
      setMarkerTargetFrame(marker, takeU16(record + 2));
      setMarkerTargetIndex(marker, takeU16(record + 4));
      // The player walks the markers in frame order, as the XML reader sorts them: out of
      // order, a jump back could reach the same marker for ever.
      if (m > 0 && getMarkerFrame(marker) < getMarkerFrame(mpMarkerArray[m - 1])) {
        // Markers on the same frame pass; frame 30 after frame 40 is refused.
        DEV_TRACE("SequencerMarker out of order.\n");
        return false;
      }
    }
  }
  // A track takes at least its 8-byte header, so 40 bytes left allow at most 5 tracks.
  if (!in.holds(trackNum, 8)) return false;
  if (trackNum == 0) return true;
  mpTrackArray = static_cast<sTrackRecord*>(allocate(trackNum * sizeof(sTrackRecord)));
  // Cleared first, so that what a refused file leaves is released whole.
  for (u32 t = 0; t < trackNum; ++t) mpTrackArray[t] = sTrackRecord{0, nullptr, 0};
  mTrackNum = trackNum;
  for (u32 t = 0; t < trackNum; ++t) {
    u8 trackHeader[8];
    if (!in.read(trackHeader, sizeof trackHeader)) return false;
    sTrackRecord& track = mpTrackArray[t];
    track.typeId = takeU32(trackHeader);
    // The track's type id has to be registered by now, or the whole file is refused.
    if (TypeInfo::find(track.typeId) == nullptr) {
      DEV_TRACE("Object not found.\n");
      return false;
    }
    const u32 laneNum = takeU32(trackHeader + 4);
    if (!in.holds(laneNum, 12)) return false;
    if (laneNum == 0) continue;
    // The file's lane header is 12 bytes, but the record in memory also holds a pointer, so its
    // size is taken from sizeof.
    track.lanes = static_cast<sLaneRecord*>(allocate(laneNum * sizeof(sLaneRecord)));
    // Null keys in every lane let a refusal halfway through the lanes be released like a complete
    // track.
    for (u32 l = 0; l < laneNum; ++l) track.lanes[l] = sLaneRecord{0, 0, nullptr, 0, 0, 0};
    track.laneCount = laneNum;
    for (u32 l = 0; l < laneNum; ++l) {
      u8 laneHeader[12];
      if (!in.read(laneHeader, sizeof laneHeader)) return false;
      sLaneRecord& lane = track.lanes[l];
      lane.control = takeU32(laneHeader) & 0xFu;
      lane.nameHash = takeU32(laneHeader + 4);
      const u16 keyNum = takeU16(laneHeader + 8);
      lane.keyStride = laneHeader[10];
      lane.interpolateNum = static_cast<u8>(laneHeader[11] & 0xFu);
      // An empty lane keeps its stride but has null keys and a count of 0, and its stride is not
      // checked.
      if (keyNum == 0) continue;
      // Every key record starts with its 4-byte header.
      if (lane.keyStride < 4) return false;
      if (!in.holds(keyNum, lane.keyStride)) return false;
      const u32 blockSize = static_cast<u32>(keyNum) * lane.keyStride;
      lane.keys = static_cast<u8*>(allocate(blockSize));
      // Set after the allocation, so a lane with a count above 0 has a key block.
      lane.keyCount = keyNum;
      if (!in.read(lane.keys, blockSize)) return false;
    }
  }
  return true;
}
