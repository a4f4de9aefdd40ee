// The playable form of a sequence: a few header values and flat arrays of bit-packed track,
// lane, key and marker records that players read in place, with no object per key. It is the
// native resource of sequences ("seq"); the editable sequence derives from it and keeps the
// same arrays in step with its object tree on every edit.
#pragma once

#include "engine/resourcebase.h"
#include "foundation/types.h"

// Key records are byte layouts copied to and from files as they are.
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "Sequence key records are little-endian byte layouts"
#endif

class BinaryStreamAccessor;

class SequencerResource : public ResourceBase {
  QUORVEL_TYPEINFO(SequencerResource, "ResourceBase")

 public:
  enum eSequenceType { eSequenceNormal = 0, eSequenceAnimation = 1 };
  enum eInterpolateType {
    eInterpolateConstant = 0,
    eInterpolateLinear = 1,
    eInterpolateHermite = 2,
    eInterpolateTrigger = 3,
  };
  enum eMarkerType { eMarkerTarget = 0, eMarkerJumpTarget = 1, eMarkerJumpFrame = 2 };

  // One per lane of a track. Bits 0-3 of control hold the control type (0 property,
  // 1 trigger); bits 0-3 of interpolateNum the number of interpolated parts of a value.
  struct sLaneRecord {
    u32 control;
    u32 nameHash;
    u8* keys;
    u16 keyCount;
    u8 keyStride;
    u8 interpolateNum;
  };
  struct sTrackRecord {
    u32 typeId;
    sLaneRecord* lanes;
    u32 laneCount;
  };
  // Word 0: bits 0-1 type, 2-13 frame, 14-21 count, 22 reset. Word 1: bits 0-11 target
  // frame, 12-27 target marker index.
  struct sMarkerRecord {
    u32 word0;
    u32 word1;
  };

  // Frames are 12 bits; this lies beyond all of them and stands for "no next key or marker".
  static constexpr u32 kNoFrame = 8192;
  static constexpr u32 kMaxFrame = 4095;
  static constexpr u32 kMinFPS = 1;
  static constexpr u32 kMaxFPS = 240;
  static constexpr u32 kNoTarget = 0xFFFF;
  // The resource key: type id at 4, the NUL-terminated path in 224 bytes at 8, its hash at 232.
  static constexpr u32 kResourceKeyStride = 236;
  static constexpr u32 kResourcePathOffset = 8;
  static constexpr u32 kResourcePathSize = 224;
  static constexpr u32 kResourceHashOffset = 232;
  static constexpr u32 kNativeMagic = 0x20514553;  // "SEQ "
  static constexpr u32 kNativeHeaderSize = 36;

  SequencerResource();
  ~SequencerResource() override;

  bool load(Stream& stream) override;
  bool save(Stream& stream) override;
  const char* getExtension() const override;
  const TypeInfo* getIntermediateType() const override;
  const TypeInfo* getExtraIntermediateType(unsigned int index) const override;
  const char* getFilter() const override;
  // Releases every record and the type-dependent data; start and end frame 0, 60 frames per
  // second; the sequence type stays.
  virtual void removeAll();

  eSequenceType getSequenceType() const { return static_cast<eSequenceType>(mSequenceType); }
  void setSequenceType(eSequenceType type) { mSequenceType = type; }
  const void* getTypeDependentData() const { return mpTypeDependentData; }
  u32 getTypeDependentDataSize() const { return mTypeDependentDataSize; }
  u32 getFPS() const { return mFPS; }
  u32 getStartFrame() const { return mStartFrame; }
  u32 getEndFrame() const { return mEndFrame; }
  sTrackRecord* getTrackArray() const { return mpTrackArray; }
  u32 getTrackNum() const { return mTrackNum; }
  sMarkerRecord* getMarkerArray() const { return mpMarkerArray; }
  u32 getMarkerNum() const { return mMarkerNum; }

  // The value inside a key record for the key types whose value lies at offset 4 and is
  // copied whole; null for the others.
  void* getKeyParameter(void* keyRecord, u32 keyType) const;
  template <typename T>
  void* getKeyParameter(void* keyRecord) const {
    return static_cast<u8*>(keyRecord) + 4;
  }

  // Fields of records. Key headers may sit at any byte: they are read and written bytewise.
  static u32 readWord(const void* address) {
    u32 word;
    std::memcpy(&word, address, sizeof word);
    return word;
  }
  static void writeWord(void* address, u32 word) { std::memcpy(address, &word, sizeof word); }
  static u32 getKeyFrame(const void* key) { return readWord(key) & 0xFFFu; }
  static u32 getKeyInterpolateType(const void* key) { return (readWord(key) >> 12) & 0xFu; }

  static u32 getMarkerType(const sMarkerRecord& m) { return m.word0 & 0x3u; }
  static u32 getMarkerFrame(const sMarkerRecord& m) { return (m.word0 >> 2) & 0xFFFu; }
  static u32 getMarkerCount(const sMarkerRecord& m) { return (m.word0 >> 14) & 0xFFu; }
  static bool getMarkerReset(const sMarkerRecord& m) { return ((m.word0 >> 22) & 1u) != 0; }
  static u32 getMarkerTargetFrame(const sMarkerRecord& m) { return m.word1 & 0xFFFu; }
  static u32 getMarkerTargetIndex(const sMarkerRecord& m) { return (m.word1 >> 12) & 0xFFFFu; }
  static void setMarkerType(sMarkerRecord& m, u32 v) { m.word0 = (m.word0 & ~0x3u) | (v & 0x3u); }
  static void setMarkerFrame(sMarkerRecord& m, u32 v) {
    m.word0 = (m.word0 & ~(0xFFFu << 2)) | ((v & 0xFFFu) << 2);
  }
  static void setMarkerCount(sMarkerRecord& m, u32 v) {
    m.word0 = (m.word0 & ~(0xFFu << 14)) | ((v & 0xFFu) << 14);
  }
  static void setMarkerReset(sMarkerRecord& m, bool v) {
    m.word0 = (m.word0 & ~(1u << 22)) | (v ? 1u << 22 : 0u);
  }
  static void setMarkerTargetFrame(sMarkerRecord& m, u32 v) {
    m.word1 = (m.word1 & ~0xFFFu) | (v & 0xFFFu);
  }
  static void setMarkerTargetIndex(sMarkerRecord& m, u32 v) {
    m.word1 = (m.word1 & ~(0xFFFFu << 12)) | ((v & 0xFFFFu) << 12);
  }

  // Range limits that keep every step clear of kNoFrame.
  static u32 clampFrame(u32 frame) { return frame > kMaxFrame ? kMaxFrame : frame; }
  static u32 clampFPS(u32 fps) { return fps < kMinFPS ? kMinFPS : fps > kMaxFPS ? kMaxFPS : fps; }

 protected:
  // The native file's bytes from the records as they stand; false when a write fell short.
  bool writeNative(BinaryStreamAccessor* out) const;
  // Releases every array and the data; counts to 0, pointers null. The range is left alone.
  void releaseRecords();

  u32 mSequenceType;
  u32 mTrackNum;
  u32 mMarkerNum;
  u32 mStartFrame;
  u32 mEndFrame;
  u32 mFPS;
  u32 mTypeDependentDataSize;
  void* mpTypeDependentData;
  sTrackRecord* mpTrackArray;
  sMarkerRecord* mpMarkerArray;

 private:
  bool readNative(Stream& stream);
};

// The records hold pointers: their sizes follow the platform's.
static_assert(sizeof(SequencerResource::sMarkerRecord) == 8, "a marker record is two words");
static_assert(alignof(SequencerResource::sTrackRecord) <= ResourceBase::kAllocationAlignment &&
                  alignof(SequencerResource::sLaneRecord) <= ResourceBase::kAllocationAlignment,
              "records fit the resource allocator's alignment");
