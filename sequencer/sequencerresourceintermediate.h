// The editable sequence ("seq.xml"): a tree of tracks, lanes, keys and markers over the
// playable records of its base. Every edit changes the tree and patches the records in place,
// so a player bound to the resource plays the edit at once; every change marks the resource
// modified and updated. Edits address tracks, lanes, keys and markers by names and frames; an
// edit that finds nothing, or would duplicate a key frame or a lane, changes nothing.
#pragma once

#include "foundation/autostring.h"
#include "object/objectlist.h"
#include "sequencer/sequencerresource.h"

class ControlBase;
class SequencerKey;
class SequencerLane;
class SequencerMarker;
class SequencerTrack;
class XmlReader;

class SequencerResourceIntermediate : public SequencerResource {
  QUORVEL_TYPEINFO(SequencerResourceIntermediate, "SequencerResource")

 public:
  SequencerResourceIntermediate();
  ~SequencerResourceIntermediate() override;

  // "start_frame", "end_frame", "fps", "track_list", and "marker_list" when there are markers.
  void makePropertyList(PropertyList& list) override;
  // A file that is empty, holds no tag of this class, is refused by the XML reader or is
  // larger than kMaxFileSize loads nothing and gives false.
  bool load(Stream& stream) override;
  bool save(Stream& stream) override;
  // The native file of the records as they stand.
  bool convert(Stream& stream) override;
  const char* getExtension() const override;
  const TypeInfo* getNativeType() const override;
  const char* getFilter() const override;
  // Deletes the tree, then releases the records.
  void removeAll() override;

  // Lookups.
  SequencerTrack* findTrack(AutoString const& name) const;
  bool isExistTrack(AutoString const& name) const { return findTrack(name) != nullptr; }
  u32 getTrackIndex(const SequencerTrack* track) const;
  SequencerLane* findLane(AutoString const& trackName, AutoString const& laneName) const;
  SequencerKey* findKey(AutoString const& trackName, AutoString const& laneName, u32 frame) const;
  SequencerMarker* findMarker(AutoString const& name) const;
  SequencerMarker* findMarker(u32 frame) const;
  SequencerMarker* findMarkerBlock(u32 frame) const;
  sTrackRecord* findNativeTrack(AutoString const& trackName) const;
  sLaneRecord* findNativeLane(AutoString const& trackName, AutoString const& laneName) const;
  void* findNativeKey(AutoString const& trackName, AutoString const& laneName, u32 frame) const;
  sMarkerRecord* findNativeMarker(AutoString const& markerName) const;

  ObjectList& getTrackList() { return mTrackList; }
  ObjectList& getMarkerList() { return mMarkerList; }

  // Range: start and end are kept within 0 to 4095, the rate within 1 to 240.
  void setStartFrame(u32 frame);
  void setEndFrame(u32 frame);
  void setFPS(u32 fps);

  void addTrack(const TypeInfo* type, AutoString name);
  void removeTrack(AutoString name);
  void moveTrackForward(AutoString name);
  void moveTrackBackward(AutoString name);
  void moveTrackToFirst(AutoString name);
  void moveTrackToLast(AutoString name);

  void addLane(AutoString trackName, ControlBase* control);
  void removeLane(AutoString trackName, AutoString laneName);
  void removeAllLane(AutoString trackName);
  void moveLaneForward(AutoString trackName, AutoString laneName);
  void moveLaneBackward(AutoString trackName, AutoString laneName);
  void moveLaneToFirst(AutoString trackName, AutoString laneName);
  void moveLaneToLast(AutoString trackName, AutoString laneName);

  void addKey(AutoString trackName, AutoString laneName, u32 frame, eInterpolateType type);
  void removeKey(AutoString trackName, AutoString laneName, u32 frame);
  void removeAllKey(AutoString trackName, AutoString laneName);
  void moveKey(AutoString trackName, AutoString laneName, u32 frame, u32 newFrame);
  void setKeyParameter(AutoString trackName, AutoString laneName, u32 frame, const void* value);
  void setKeyInterpolateType(AutoString trackName, AutoString laneName, u32 frame,
                             eInterpolateType type);

  void addMarker(AutoString name, u32 frame);
  void removeMarker(AutoString name);
  void removeAllMarker();
  void moveMarker(AutoString name, u32 frame);
  void setMarkerName(AutoString name, AutoString newName);
  void setMarkerType(AutoString name, u32 type);
  void setMarkerCount(AutoString name, u32 count);
  void setMarkerReset(AutoString name, bool reset);
  void setMarkerTargetFrame(AutoString name, u32 frame);
  void setMarkerTargetName(AutoString name, AutoString targetName);

  // Track, lane and key records from the whole tree, on emptied arrays; markers are left.
  void build();
  // Header bits 0-15 of a key record from the key; the rest of the word stays.
  void makeKey(void* keyRecord, SequencerKey* key) const;
  // The key's value into its record, laid out for the key type.
  void copyKeyParameter(void* keyRecord, SequencerKey* key, u32 keyType) const;

 private:
  enum eMove { eMoveForward, eMoveBackward, eMoveToFirst, eMoveToLast };

  // Position of a list member, or 0xFFFFFFFF.
  static u32 indexOf(ObjectList const& list, const ObjectBase* object);
  // Moves the member at index within the list and the same record within the array of count
  // records of size bytes. False when the move does not act.
  static bool moveInList(ObjectList& list, void* records, u32 count, u32 size, u32 index,
                         eMove move);
  void moveTrack(AutoString const& name, eMove move);
  void moveLane(AutoString const& trackName, AutoString const& laneName, eMove move);

  void buildMarkers();
  // The record index of every JUMP TARGET marker, again from its target's name.
  void resolveMarkerTargets();
  u32 findMarkerIndex(AutoString const& name) const;
  // The markers of a document's "marker_list", when it has one.
  void readMarkers(XmlReader& reader);
  // Drops what a file may hold that the tree must not: null or unknown tracks, null lanes,
  // keys that do not fit their lane; sorts the rest.
  void cleanUp();
  void cleanUpLane(SequencerLane* lane);
  void cleanUpMarkers();
  void deleteMarkers();

  ObjectList mTrackList;
  ObjectList mMarkerList;
};
