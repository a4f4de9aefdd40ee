// The sequence editor: a tool window bound to one editable sequence, with a preview player that
// plays the sequence live while it is edited, a frame bar, the track view (a time line of the
// markers, tracks and lanes) and the control form (editors of the selected track's preview
// object, of the selected key or marker). The window holds the selection; the panes read and
// change it only through the window. Every change of the sequence goes through the edit
// operations of SequencerResourceIntermediate, on the main thread.
#pragma once

#include "editors/toolbase.h"
#include "foundation/autostring.h"
#include "foundation/types.h"
#include "sequencer/sequencerresource.h"
#include "ui/uiform.h"
#include "ui/uiwindow.h"

class ObjectList;
class ResourceBase;
class Sequencer;
class SequencerKey;
class SequencerLane;
class SequencerMarker;
class SequencerResourceIntermediate;
class SequencerTool;
class SequencerTrack;
class UIDialog;
class UIPainter;
class UIScrollBar;
class UISplitter;
class UITextControl;

template <>
inline ObjectBase* makeTypeInstance<SequencerTool>();

class SequencerTool : public ToolBase {
  QUORVEL_TYPEINFO(SequencerTool, "ToolBase")

 public:
  class TrackForm;
  class HeaderForm;
  class SequenceForm;
  class UITrack;
  class TrackInfo;
  class TrackSequence;
  class UILane;
  class LaneInfo;
  class LaneSequence;
  class UIMarker;
  class MarkerInfo;
  class MarkerSequence;
  class ControlForm;

  // Width of the control form's split: the pane plus the splitter's bar.
  static const unsigned int kControlSplitSize = 128;
  static const unsigned int kFrameBarHeight = 32;

  explicit SequencerTool(SequencerResourceIntermediate* resource);
  ~SequencerTool() override;

  // After the operations of the window, in this order.
  virtual const TypeInfo* getSequencerTypeInfo() const;
  virtual const TypeInfo* getRootTypeInfo() const;
  virtual void eventAddTrack();
  virtual void updateLayout();

  void update(float delta) override;
  UIShortcutBase* findShortcut(unsigned int keyCode, unsigned int combinationKey) const override;
  void eventCreate() override;

  // Binding. The setter keeps the tool's one reference.
  SequencerResourceIntermediate* getResource() const { return mpResource; }
  void setResource(SequencerResourceIntermediate* resource);
  void resetTrack();

  // What the panes and derived tools use.
  Sequencer* getSequencer() const { return mpSequencer; }
  ObjectList* getTrackList() const;
  ObjectList* getMarkerList() const;
  SequencerTrack* getSelectTrack() const { return mpSelectTrack; }
  SequencerLane* getSelectLane() const { return mpSelectLane; }
  SequencerKey* getSelectKey() const { return mpSelectKey; }
  SequencerMarker* getSelectMarker() const { return mpSelectMarker; }
  bool isMarkerTrackSelect() const { return mMarkerTrackSelect != 0; }
  // -1 without resource or selected track.
  unsigned int getSelectTrackIndex() const;
  TrackForm* getTrackForm() const { return mpTrackForm; }
  ControlForm* getControlForm() const { return mpControlForm; }
  UIForm* getFrameBar() const { return mpFrameBar; }
  UISplitter* getSplitter() const { return mpSplitter; }

  // The frame bar's fields; 0 or nothing without resource or player.
  unsigned int getStartFrame() const;
  void setStartFrame(unsigned int frame);
  unsigned int getEndFrame() const;
  void setEndFrame(unsigned int frame);
  unsigned int getCurrentFrame() const;
  void setCurrentFrame(unsigned int frame);
  unsigned int getFPS() const;
  void setFPS(unsigned int fps);

  // Transport.
  void play();
  void stop();
  void togglePlay();
  void seekStart();
  void seekEnd();
  void seekNextTargetMarker();
  void seekPreviousTargetMarker();

  // Selection.
  void setSelectTrack(SequencerTrack* track);
  void setSelectLane(SequencerLane* lane);
  void setSelectKey(SequencerKey* key);
  void setSelectMarker(SequencerMarker* marker);
  void selectMarkerTrack();

  // Commands of the menus.
  void eventAddMarker();
  void eventRemoveMarker();
  void eventRemoveAllMarker();
  void eventResetMarkerCount();
  void eventAddSequencerTrack();
  void eventRemoveTrack();
  void eventAddLane();
  void eventAddAllLane();
  void eventRemoveLane();
  void eventRemoveAllLane();
  void eventAddKey();
  void eventRemoveKey();
  void eventAddKeyAllLane();
  // The Transport menu and its shortcuts: as togglePlay, seekStart and seekEnd, with a notice
  // in a tool without a sequence.
  void eventPlayStop();
  void eventSeekStart();
  void eventSeekEnd();

  // The pickers' callbacks.
  void notifySelectObject(UIDialog* dialog);
  void notifySelectControl(UIDialog* dialog);

  // What the control form calls when an edit ends.
  void moveSelectKey(unsigned int frame);
  void copySelectKeyInterpolateTypeToNative();
  void copySelectKeyParameterToNative();
  void setSelectMarkerType(unsigned int type);
  void setSelectMarkerCount(unsigned int count);
  void moveSelectMarker(unsigned int frame);
  void setSelectMarkerTargetFrame(unsigned int frame);
  void setSelectMarkerReset(bool reset);
  void setSelectMarkerName(AutoString name);
  void setSelectMarkerTargetName(AutoString name);
  // One editor per lane of the player's track, on the player's object of that track.
  void setControlList(UIBase* parent, unsigned int trackIndex);

  // A new key takes the value that the preview object holds now.
  void initializeKeyParameter(SequencerTrack* track, SequencerLane* lane, SequencerKey* key);

  // Names not yet in the resource: "Track%d", "Marker%d".
  AutoString getNewTrackName();
  AutoString getNewMarkerName();

  static UIShortcut<SequencerTool> mShortcutTable[5];

 protected:
  // The control form for the current selection.
  void rebuildControlForm();
  // Stops on the nearest target marker after (or before) the current frame, selected; nothing
  // happens when there is none.
  void seekTargetMarker(bool after);
  // After anything that may have made the player rebuild its objects: the form's "Track"
  // editors would otherwise edit deleted preview objects.
  void followPlayerBuild();
  // The player's object of the track at that index, null when there is none.
  ObjectBase* getTrackObject(unsigned int trackIndex) const;
  // Adds a lane for the descriptor unless the track has one of its name; false when not added.
  void addLaneFor(SequencerTrack* track, ControlBase* control);
  void addKeyAt(SequencerTrack* track, SequencerLane* lane, unsigned int frame, bool select);
  // A track of the class under a new name, with its row in the track form.
  void addNamedTrack(const TypeInfo* type);
  // The native record of the selected key; null without a whole selection or record.
  void* findSelectNativeKey() const;

 private:
  // True with a resource; without one a notice says how to get one.
  bool holdsResource() const;
  // The preview object of the selected track when it has a control a lane can key; else null,
  // and a notice says why (no track selected, or the track's class has nothing to key).
  ObjectBase* findKeyableTrackObject() const;

  SequencerResourceIntermediate* mpResource;
  UIForm* mpFrameBar;
  TrackForm* mpTrackForm;
  ControlForm* mpControlForm;
  UISplitter* mpSplitter;
  u32 mTrackNameCount;
  u32 mMarkerNameCount;
  Sequencer* mpSequencer;
  SequencerMarker* mpSelectMarker;
  SequencerTrack* mpSelectTrack;
  SequencerLane* mpSelectLane;
  SequencerKey* mpSelectKey;
  u8 mMarkerTrackSelect;
  // The player's build count that the control form was made for.
  u32 mFormBuildCount;
};

template <>
inline ObjectBase* makeTypeInstance<SequencerTool>() {
  return new SequencerTool(nullptr);
}

// The left pane: a column of names and a column of frames side by side, sharing one vertical
// scroll position, with the marker row first and a row per track that unfolds into its lanes.
class SequencerTool::TrackForm : public UIBase {
 public:
  static const unsigned int kNameSplitSize = 96;
  // Rows start this far below a column's top, under the ruler.
  static const int kRulerHeight = 32;

  explicit TrackForm(SequencerTool* tool);

  void reset();
  void addMarkerTrack();
  void addTrack(SequencerTrack* track);
  void addLane(SequencerLane* lane, SequencerTrack* track);

  SequencerTool* getTool() const { return mpTool; }
  sPoint getScrollBarPosition() const;
  void setScrollBarPosition(sPoint const& position);
  UISplitter* getSplitter() const { return mpSplitter; }
  UIScrollBar* getHorizontalBar() const { return mpHorizontalBar; }
  UIScrollBar* getVerticalBar() const { return mpVerticalBar; }
  HeaderForm* getHeaderForm() const { return mpHeaderForm; }
  SequenceForm* getSequenceForm() const { return mpSequenceForm; }

  void update(float delta) override;
  void eventKeyDown(unsigned int keyCode, unsigned int combinationKey) override;

 private:
  void makeColumns(unsigned int splitSize);

  UISplitter* mpSplitter;  // children
  UIScrollBar* mpHorizontalBar;
  UIScrollBar* mpVerticalBar;
  HeaderForm* mpHeaderForm;  // inside the splitter
  SequenceForm* mpSequenceForm;
  SequencerTool* mpTool;
};

// The column of names.
class SequencerTool::HeaderForm : public UIForm {
 public:
  explicit HeaderForm(TrackForm* trackForm);

  void update(float delta) override;
  void eventPaint(UIPainter* painter) override;
  void eventMouseWheel(sPoint const& amount) override;
  void eventKeyDown(unsigned int keyCode, unsigned int combinationKey) override;

 private:
  TrackForm* mpTrackForm;
};

// The column of frames, with the ruler and the play head.
class SequencerTool::SequenceForm : public UIForm {
 public:
  // Beyond an edge the play head moves this much per update, or the fast step beyond the
  // fast distance.
  static const int kEdgeFastDistance = 32;
  static const int kEdgeFastStep = 5;

  explicit SequenceForm(TrackForm* trackForm);

  bool isDragging() const { return mDragging; }
  int getDragX() const { return mDragX; }

  void update(float delta) override;
  void eventPaint(UIPainter* painter) override;
  void eventMouseMove(sPoint const& position) override;
  void eventMouseDown(sPoint const& position, unsigned int button) override;
  void eventMouseUp(sPoint const& position, unsigned int button) override;
  void eventMouseWheel(sPoint const& amount) override;
  void eventKeyDown(unsigned int keyCode, unsigned int combinationKey) override;

 private:
  TrackForm* mpTrackForm;
  bool mDragging;
  s32 mDragX;
};

class SequencerTool::UITrack : public UIBase {
 public:
  static const unsigned int kFoldedHeight = 24;
  static const unsigned int kLaneHeight = 32;

  UITrack(SequencerTrack* track, TrackForm* trackForm);

  SequencerTrack* getTrack() const { return mpTrack; }
  TrackForm* getTrackForm() const { return mpTrackForm; }
  // The row's height for the fold state.
  unsigned int getRowHeight(bool unfolded) const;

  void eventSize() override;
  void eventFocus() override;
  void eventKeyDown(unsigned int keyCode, unsigned int combinationKey) override;

 protected:
  // The height for the fold state, and every child but the fixed one sized as a lane row.
  void sizeRows(bool unfolded);
  // Places a lane row as the n-th below the track's own line.
  void placeLane(UIBase* lane, unsigned int n);

  SequencerTrack* mpTrack;
  TrackForm* mpTrackForm;
  UIBase* mpFixedChild;  // the name editor of a TrackInfo
};

class SequencerTool::TrackInfo : public UITrack {
 public:
  TrackInfo(SequencerTrack* track, TrackForm* trackForm);

  AutoString getTrackName() const;
  void setTrackName(AutoString name);
  bool isExtractedLane() const { return mUnfolded; }
  void addLaneInfo(LaneInfo* lane);
  UITextControl* getNameEditor() const { return mpNameEditor; }

  void eventSize() override;
  void eventPaint(UIPainter* painter) override;
  void eventMouseDown(sPoint const& position, unsigned int button) override;

 private:
  UITextControl* mpNameEditor;
  bool mUnfolded;
};

class SequencerTool::TrackSequence : public UITrack {
 public:
  TrackSequence(SequencerTrack* track, TrackInfo* trackInfo);

  TrackInfo* getTrackInfo() const { return mpTrackInfo; }
  void addLaneSequence(LaneSequence* lane);

  void eventSize() override;
  void eventPaint(UIPainter* painter) override;

 private:
  TrackInfo* mpTrackInfo;
};

class SequencerTool::UILane : public UIBase {
 public:
  UILane(SequencerLane* lane, UITrack* trackRow);

  SequencerLane* getLane() const { return mpLane; }
  UITrack* getTrackRow() const { return mpTrackRow; }
  SequencerTool* getTool() const;

  void eventFocus() override;
  void eventKeyDown(unsigned int keyCode, unsigned int combinationKey) override;

 protected:
  SequencerLane* mpLane;
  UITrack* mpTrackRow;
};

class SequencerTool::LaneInfo : public UILane {
 public:
  LaneInfo(SequencerLane* lane, UITrack* trackRow) : UILane(lane, trackRow) {}
  void eventPaint(UIPainter* painter) override;
};

class SequencerTool::LaneSequence : public UILane {
 public:
  LaneSequence(SequencerLane* lane, UITrack* trackRow);

  sRect const& getBand() const { return mBand; }

  void eventPaint(UIPainter* painter) override;
  void eventMouseMove(sPoint const& position) override;
  void eventMouseDown(sPoint const& position, unsigned int button) override;
  void eventMouseUp(sPoint const& position, unsigned int button) override;

 private:
  sRect mBand;
};

class SequencerTool::UIMarker : public UIBase {
 public:
  explicit UIMarker(TrackForm* trackForm);

  TrackForm* getTrackForm() const { return mpTrackForm; }

  void eventFocus() override;
  void eventKeyDown(unsigned int keyCode, unsigned int combinationKey) override;

 protected:
  TrackForm* mpTrackForm;
};

class SequencerTool::MarkerInfo : public UIMarker {
 public:
  explicit MarkerInfo(TrackForm* trackForm) : UIMarker(trackForm) {}
  void eventPaint(UIPainter* painter) override;
};

class SequencerTool::MarkerSequence : public UIMarker {
 public:
  explicit MarkerSequence(TrackForm* trackForm);

  sRect const& getBand() const { return mBand; }

  void eventPaint(UIPainter* painter) override;
  void eventMouseMove(sPoint const& position) override;
  void eventMouseDown(sPoint const& position, unsigned int button) override;
  void eventMouseUp(sPoint const& position, unsigned int button) override;

 private:
  sRect mBand;
};

// The right pane: the "Track" group of live editors on the preview object of the selected
// track, and the "Key" group of the selected key, or the "Marker" group of the selected
// marker. Key and marker editors write into the editable object; the form snapshots it and,
// when an edit ends, sends each changed field through the tool, which applies it through the
// edit operations.
class SequencerTool::ControlForm : public UIForm {
 public:
  static const unsigned int kNoTrack = 0xFFFFFFFFu;
  static const u16 kNoFrame = 0xFFFF;
  static const u8 kNoType = 0xFF;
  static const unsigned int kValueBytes = 16;

  explicit ControlForm(SequencerTool* tool);
  ~ControlForm() override;

  void setupControlList(unsigned int trackIndex, SequencerKey* key);
  void setupControlList(SequencerMarker* marker);
  void makeTrackGroup();
  void makeKeyGroup();
  void makeMarkerGroup();

  SequencerMarker* getMarker() const { return mpMarker; }
  SequencerKey* getKey() const { return mpKey; }
  unsigned int getTrackIndex() const { return mTrackIndex; }

  void eventBeginEdit() override;
  void eventEndEdit() override;

 private:
  struct sKeySnapshot {
    u16 frame;
    u8 interpolateType;
    ResourceBase* resource;  // one reference held while set
    u8 value[kValueBytes];
  };
  struct sMarkerSnapshot {
    u8 markerType;
    u8 initialCount;
    u16 frame;
    u16 targetFrame;
    u8 reset;
    AutoString markerName;
    AutoString targetMarkerName;
  };

  void takeKeySnapshot();
  void takeMarkerSnapshot();
  void releaseSavedResource();
  void endKeyEdit();
  void endMarkerEdit();

  SequencerTool* mpTool;
  SequencerMarker* mpMarker;
  SequencerKey* mpKey;
  u32 mTrackIndex;
  sKeySnapshot mKeySnapshot;
  sMarkerSnapshot mMarkerSnapshot;
};
