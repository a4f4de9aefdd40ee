// The track view of the sequence editor: one pixel per frame, the first visible frame being the
// horizontal bar's position.
#include <cstdio>

#include "editors/uitextcontrol.h"
#include "object/property.h"
#include "sequencer/sequencerkey.h"
#include "sequencer/sequencerresourceintermediate.h"
#include "sequencer/sequencertool.h"
#include "sequencer/sequencertrack.h"
#include "ui/uipainter.h"
#include "ui/uiscrollbar.h"
#include "ui/uisplitter.h"
#include "ui/uisystem.h"

namespace {

const unsigned int kButtonLeft = 1;
const unsigned int kKeyLeft = 160;
const unsigned int kKeyRight = 162;
const int kFrameLimit = 4095;
const int kNumberStep = 60;
const int kTickStep = 10;
const int kColumnWidth = 80;
const int kColumnHeight = 128;

const sColor kSelectFrameColor = sColor::Red;

// Converts between frames and pixels throughout the view: a frame is drawn at x = frame - first,
// and a pixel stands for frame first + x. With the bar at 100, frame 130 lies at x 30.
int firstVisibleFrame(SequencerTool::TrackForm* view) { return view->getScrollBarPosition().x; }

// The band spanned by the press point and the mouse, corners ordered.
sRect spannedBand(sPoint const& a, sPoint const& b) {
  // Dragging may go in either direction, so each axis is ordered by itself: a press at (50, 10)
  // with the mouse at (20, 30) gives left 20, top 10, right 50, bottom 30.
  return sRect(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.x < b.x ? b.x : a.x,
               a.y < b.y ? b.y : a.y);
}

bool isEmptyBand(sRect const& band) {
  // All four zeros mean that no band is being dragged; the mouse-up handlers of the lane and
  // marker rows store exactly this value.
  return band.left == 0 && band.top == 0 && band.right == 0 && band.bottom == 0;
}

// The first key of the list at or after the frame: keys are sorted by frame.
SequencerKey* firstKeyFrom(ObjectList const& keys, int frame) {
  // With keys at 5, 20 and 40, frame 10 returns the key at 20 and frame 41 returns null.
  for (LinkIterator<ObjectBase> it = keys.begin(); it != keys.end(); ++it) {
    SequencerKey* key = static_cast<SequencerKey*>(*it);
    if (static_cast<int>(key->getFrame()) >= frame) return key;
  }
  return nullptr;
}

// The playable record of a lane, in the same order as the tree; null when there is none.
const SequencerResource::sLaneRecord* laneRecordOf(SequencerResourceIntermediate* resource,
                                                   SequencerTrack* track, SequencerLane* lane) {
  if (resource == nullptr || track == nullptr || lane == nullptr) return nullptr;
  // The lane's position in the tree serves as its index in the record array, so both have to keep
  // the same order. The track index is checked against the track count before the array is read.
  const u32 t = resource->getTrackIndex(track);
  if (t >= resource->getTrackNum()) return nullptr;
  LinkIterator<ObjectBase> it = track->lane_list.find(lane);
  if (it == track->lane_list.end()) return nullptr;
  const u32 l = track->lane_list.getIndex(it);
  const SequencerResource::sTrackRecord& record = resource->getTrackArray()[t];
  // A lane whose position lies beyond the record's lane count gives null instead of a read past
  // the array.
  return l < record.laneCount ? &record.lanes[l] : nullptr;
}

// The index of the first key record at or after the frame.
u32 firstRecordFrom(const SequencerResource::sLaneRecord& lane, int frame) {
  // Records below low lie before the frame, and records from high on lie at or after it. With
  // frames 5, 10 and 20 and frame 10, the middle record 1 moves high to 1, record 0 moves low to
  // 1, and 1 is returned. When no record qualifies the result is keyCount, which ends the caller's
  // loop at once.
  u32 low = 0;
  u32 high = lane.keyCount;
  while (low < high) {
    const u32 middle = low + (high - low) / 2;
    // The record size belongs to the lane, so a record is reached by multiplying its index by that
    // lane's stride.
    if (static_cast<int>(SequencerResource::getKeyFrame(lane.keys + middle * lane.keyStride)) <
        frame) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

void drawBand(UIPainter* painter, sRect const& band) {
  if (isEmptyBand(band)) return;
  // Only the fill is blended; the outline is drawn with blending off so that it stays solid. The
  // painter is shared with whatever is drawn next, so its earlier mode is put back at the end.
  const UIPainter::eBlendMode saved = painter->getBlendMode();
  painter->setBlendMode(UIPainter::eBlendModeAlpha);
  painter->drawRect(band, sColor{0, 0, 0, 64});
  painter->setBlendMode(UIPainter::eBlendModeNone);
  painter->drawFrame(band, sColor::Black);
  painter->setBlendMode(saved);
}

void drawRowFrame(UIBase* row, UIPainter* painter, bool selected) {
  painter->drawFrame(sRect(row->getSize()), selected ? kSelectFrameColor : row->getBorderColor());
}

void makeColumn(UIForm* column) {
  column->setBorderStyle(UIBase::eBorderStyleConcave);
  column->setSize(sSize(kColumnWidth, kColumnHeight));
  // The rows start below the ruler's height in both columns, although only the sequence column
  // draws a ruler, so that a track's two rows begin at the same y.
  column->setClientRegion(
      sRect(0, SequencerTool::TrackForm::kRulerHeight, kColumnWidth, kColumnHeight));
  // The rows stand 2 pixels apart; both columns hold rows of the same heights, so their rows
  // stay side by side.
  column->setLineGap(UIForm::kFlowGap);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TrackForm

SequencerTool::TrackForm::TrackForm(SequencerTool* tool)
    : UIBase(0),
      mpSplitter(nullptr),
      mpHorizontalBar(nullptr),
      mpVerticalBar(nullptr),
      mpHeaderForm(nullptr),
      mpSequenceForm(nullptr),
      mpTool(tool) {
  // The columns are made before the bars exist. With no children yet, makeColumns takes its first
  // branch, which does not touch the bar pointers that are still null.
  makeColumns(kNameSplitSize);
  mpHorizontalBar = new UIScrollBar(UIScrollBar::eBarDirectionHorizontal);
  mpHorizontalBar->setMaximum(kFrameLimit);
  mpHorizontalBar->setSize(sSize(UIScrollBar::kMinimumLength, UIScrollBar::kThickness));
  mpVerticalBar = new UIScrollBar(UIScrollBar::eBarDirectionVertical);
  mpVerticalBar->setSize(sSize(UIScrollBar::kThickness, UIScrollBar::kMinimumLength));
  mpVerticalBar->disable();
  add(mpHorizontalBar);
  add(mpVerticalBar);
  // This needs both column forms, so it has to come after makeColumns. The marker rows are
  // therefore the first row of each column, above the tracks added later.
  addMarkerTrack();
}

void SequencerTool::TrackForm::makeColumns(unsigned int splitSize) {
  // Replaces both form pointers and the splitter pointer without deleting the old objects; reset
  // removes the old splitter before calling this.
  mpHeaderForm = new HeaderForm(this);
  mpSequenceForm = new SequenceForm(this);
  mpSplitter = new UISplitter(mpHeaderForm, mpSequenceForm, UISplitter::eSplitDirectionSideBySide,
                              splitSize, UISplitter::eSplitBaseFirst);
  mpSplitter->setPosition(sPoint(0, 0));
  // The splitter comes first so the bars are hit above it.
  if (getChildCount() == 0) {
    add(mpSplitter);
  } else {
    // After a reset: keep the order splitter, bars.
    UIBase* horizontal = mpHorizontalBar;
    UIBase* vertical = mpVerticalBar;
    horizontal->remove();
    vertical->remove();
    add(mpSplitter);
    add(horizontal);
    add(vertical);
  }
}

void SequencerTool::TrackForm::reset() {
  // The width is read before the splitter is deleted, so that the new one keeps the division the
  // user had set.
  const unsigned int splitSize = mpSplitter->getSplitSize();
  mpSplitter->remove();
  delete mpSplitter;
  makeColumns(splitSize);
  // The rebuilt columns hold just the marker rows; tracks and lanes have to be added again through
  // addTrack and addLane.
  addMarkerTrack();
  // Sent last, when the new splitter already holds both columns and their marker rows.
  mpSplitter->sendMessage(UICreateMessage(), nullptr);
}

void SequencerTool::TrackForm::addMarkerTrack() {
  mpHeaderForm->addClient(new MarkerInfo(this));
  mpSequenceForm->addClient(new MarkerSequence(this));
}

void SequencerTool::TrackForm::addTrack(SequencerTrack* track) {
  // The sequence row keeps a pointer to the info row and asks it whether the track is unfolded, so
  // the info row is made first and has to stay alive as long as the sequence row is used.
  TrackInfo* info = new TrackInfo(track, this);
  mpHeaderForm->addClient(info);
  mpSequenceForm->addClient(new TrackSequence(track, info));
}

void SequencerTool::TrackForm::addLane(SequencerLane* lane, SequencerTrack* track) {
  // UITrack registers its track as the find key, which is how the row is found here. The track
  // must have been added first: when the search gives null or the holder itself, there is no row
  // to cast to and this column gets no lane.
  UIBase* info = mpHeaderForm->getClientHolder()->findKey(track);
  if (info != nullptr && info != mpHeaderForm->getClientHolder()) {
    TrackInfo* row = static_cast<TrackInfo*>(info);
    row->addLaneInfo(new LaneInfo(lane, row));
  }
  // The second column is searched separately, because each column has its own row object under the
  // same track key.
  UIBase* sequence = mpSequenceForm->getClientHolder()->findKey(track);
  if (sequence != nullptr && sequence != mpSequenceForm->getClientHolder()) {
    TrackSequence* row = static_cast<TrackSequence*>(sequence);
    row->addLaneSequence(new LaneSequence(lane, row));
  }
}

sPoint SequencerTool::TrackForm::getScrollBarPosition() const {
  return sPoint(mpHorizontalBar->getBarPosition(), mpVerticalBar->getBarPosition());
}

void SequencerTool::TrackForm::setScrollBarPosition(sPoint const& position) {
  mpHorizontalBar->setBarPosition(position.x);
  mpVerticalBar->setBarPosition(position.y);
}

void SequencerTool::TrackForm::update(float delta) {
  // Sizes are turned into signed numbers before subtracting; an unsigned difference would wrap to
  // a huge size when the form is smaller than a bar. A width of 10 with a bar of 16 gives 0.
  const int w = static_cast<int>(getSize().width);
  const int h = static_cast<int>(getSize().height);
  const int barWidth = static_cast<int>(mpVerticalBar->getSize().width);
  const int barHeight = static_cast<int>(mpHorizontalBar->getSize().height);
  const int splitterWidth = w > barWidth ? w - barWidth : 0;
  const int splitterHeight = h > barHeight ? h - barHeight : 0;
  mpSplitter->setSize(sSize(splitterWidth, splitterHeight));

  // The horizontal bar stands under the second column only, so it starts at the split and takes
  // the width that remains.
  const int split = static_cast<int>(mpSplitter->getSplitSize());
  const int horizontalWidth = splitterWidth > split ? splitterWidth - split : 0;
  mpHorizontalBar->setSize(sSize(horizontalWidth, mpHorizontalBar->getSize().height));
  mpHorizontalBar->setPosition(
      sPoint(split, h - static_cast<int>(mpHorizontalBar->getSize().height)));
  // One pixel is one frame, so the bar's width in pixels is also the number of frames in view.
  mpHorizontalBar->setBarRange(mpHorizontalBar->getSize().width);

  const int top = mpHeaderForm->getClientRegion().top;
  mpVerticalBar->setPosition(sPoint(w - barWidth, top));
  const int verticalHeight = splitterHeight > top ? splitterHeight - top : 0;
  mpVerticalBar->setSize(sSize(mpVerticalBar->getSize().width, verticalHeight));
  // The rows are measured in the header column alone; this is enough because a track's two rows
  // have the same height.
  const int rows = mpHeaderForm->getClientHolder()->getChildrenRegion().bottom;
  const int visible = static_cast<int>(mpHeaderForm->getSize().height) - top;
  // The bar works only when the rows do not fit. With 300 pixels of rows and 200 visible, the
  // maximum is 300 and the range 200.
  if (rows > 0 && visible < rows) {
    mpVerticalBar->setMinimum(0);
    mpVerticalBar->setMaximum(rows);
    mpVerticalBar->setBarRange(static_cast<unsigned int>(visible > 0 ? visible : 0));
    mpVerticalBar->enable();
  } else {
    mpVerticalBar->setMaximum(0);
    mpVerticalBar->setBarRange(0);
    // Goes back to 0 when the rows fit, as after folding a track. Both columns take their offset
    // from this position and would otherwise stay shifted up with the bar disabled.
    mpVerticalBar->setBarPosition(0);
    mpVerticalBar->disable();
  }
  UIBase::update(delta);
}

void SequencerTool::TrackForm::eventKeyDown(unsigned int keyCode, unsigned int combinationKey) {
  if (combinationKey != 0 || (keyCode != kKeyLeft && keyCode != kKeyRight)) return;
  const bool right = keyCode == kKeyRight;
  SequencerResourceIntermediate* resource = mpTool->getResource();
  if (resource == nullptr) return;
  // A selected marker takes precedence over the selected lane, and the handler returns here even
  // when the marker is already the first or last one.
  if (SequencerMarker* marker = mpTool->getSelectMarker()) {
    ObjectList& markers = resource->getMarkerList();
    LinkIterator<ObjectBase> it = markers.find(marker);
    if (it == markers.end()) return;
    const unsigned int index = markers.getIndex(it);
    if (right && index + 1 < markers.size()) {
      mpTool->setSelectMarker(static_cast<SequencerMarker*>(markers[index + 1]));
    } else if (!right && index > 0) {
      mpTool->setSelectMarker(static_cast<SequencerMarker*>(markers[index - 1]));
    }
    return;
  }
  SequencerLane* lane = mpTool->getSelectLane();
  if (lane == nullptr || lane->key_list.empty()) return;
  ObjectList& keys = lane->key_list;
  SequencerKey* key = mpTool->getSelectKey();
  if (key == nullptr) {
    // Without a selected key, the right key starts at the lane's last key and the left key at its
    // first.
    mpTool->setSelectKey(static_cast<SequencerKey*>(right ? keys[keys.size() - 1] : keys[0]));
    return;
  }
  LinkIterator<ObjectBase> it = keys.find(key);
  // A selected key that is not in the selected lane leaves the selection unchanged.
  if (it == keys.end()) return;
  const unsigned int index = keys.getIndex(it);
  // The selection does not wrap: with three keys, right at index 2 and left at index 0 change
  // nothing.
  if (right && index + 1 < keys.size()) {
    mpTool->setSelectKey(static_cast<SequencerKey*>(keys[index + 1]));
  } else if (!right && index > 0) {
    mpTool->setSelectKey(static_cast<SequencerKey*>(keys[index - 1]));
  }
}

// ---------------------------------------------------------------------------------------------
// Columns

SequencerTool::HeaderForm::HeaderForm(TrackForm* trackForm)
    : UIForm(eFormAttributeFlowLayout | eFormAttributeFollowSize), mpTrackForm(trackForm) {
  makeColumn(this);
}

void SequencerTool::HeaderForm::update(float delta) {
  // A bar position of 40 places the rows at y -40. The sequence column uses the same value in its
  // own update, which keeps the two rows of each track level while scrolling.
  setClientPosition(sPoint(0, -mpTrackForm->getScrollBarPosition().y));
  UIForm::update(delta);
}

void SequencerTool::HeaderForm::eventPaint(UIPainter* painter) {
  painter->drawRect(sRect(getSize()), UISystem::getInstance()->ClientRegionColor);
  drawBorder(painter);
}

void SequencerTool::HeaderForm::eventMouseWheel(sPoint const& amount) {
  if (amount.y == 0) return;
  // The names do not move sideways, so the wheel's horizontal amount is ignored here and the bar's
  // x is passed back unchanged.
  const sPoint position = mpTrackForm->getScrollBarPosition();
  mpTrackForm->setScrollBarPosition(sPoint(position.x, position.y - amount.y));
}

void SequencerTool::HeaderForm::eventKeyDown(unsigned int, unsigned int) { delegate(); }

SequencerTool::SequenceForm::SequenceForm(TrackForm* trackForm)
    : UIForm(eFormAttributeFlowLayout | eFormAttributeFollowSize),
      mpTrackForm(trackForm),
      mDragging(false),
      mDragX(0) {
  makeColumn(this);
}

void SequencerTool::SequenceForm::update(float delta) {
  setClientPosition(sPoint(0, -mpTrackForm->getScrollBarPosition().y));
  UIForm::update(delta);
  // The drag is handled in update rather than on mouse moves, so holding the mouse still beyond an
  // edge keeps the frame moving.
  if (!mDragging) return;
  SequencerTool* tool = mpTrackForm->getTool();
  const sPoint position = mpTrackForm->getScrollBarPosition();
  // Signed all through: left of the column the frame may not pass below 0.
  const int w = static_cast<int>(getSize().width);
  const int current = static_cast<int>(tool->getCurrentFrame());
  int frame;
  // Beyond the left edge the frame counts down from the current one on each update, by 1 or, past
  // kEdgeFastDistance, by kEdgeFastStep. The view then scrolls so that this frame is the first
  // visible one.
  if (mDragX < 0) {
    frame = current - (mDragX < -kEdgeFastDistance ? kEdgeFastStep : 1);
    if (frame < 0) frame = 0;
    mpTrackForm->setScrollBarPosition(sPoint(frame, position.y));
  } else if (mDragX >= w) {
    // The right edge works the same way up to frame 4095, with the view placed one column width
    // behind the frame: frame 1000 in a column 300 wide sets the bar to 700.
    frame = current + (mDragX >= w + kEdgeFastDistance ? kEdgeFastStep : 1);
    if (frame > kFrameLimit) frame = kFrameLimit;
    mpTrackForm->setScrollBarPosition(sPoint(frame - w, position.y));
  } else {
    // Inside the column the frame follows the mouse directly: with the bar at 200 and the mouse at
    // x 35 it is frame 235.
    frame = position.x + mDragX;
  }
  tool->setCurrentFrame(static_cast<unsigned int>(frame < 0 ? 0 : frame));
}

void SequencerTool::SequenceForm::eventPaint(UIPainter* painter) {
  UISystem* ui = UISystem::getInstance();
  SequencerTool* tool = mpTrackForm->getTool();
  const sSize size = getSize();
  const int width = static_cast<int>(size.width);
  const int height = static_cast<int>(size.height);
  const int h = firstVisibleFrame(mpTrackForm);
  const int r = h + width;
  const int font = UIPainter::kFontHeight;
  const sColor black = sColor::Black;
  painter->drawRect(sRect(size), ui->ClientRegionColor);

  char text[16];
  // Numbers wholly left of the column are not drawn: they would show nothing.
  const int firstNumber = h > UIPainter::kFontWidth * 4 ? h - UIPainter::kFontWidth * 4 : 0;
  // Labels are centred on their frame, so one whose frame is already left of the view can still
  // show its right half. The loop therefore starts up to four characters before the view, rounded
  // down to a multiple of 60.
  for (int n = firstNumber - firstNumber % kNumberStep; n < r; n += kNumberStep) {
    const int length = std::snprintf(text, sizeof text, "%d", n);
    const int textWidth = length * UIPainter::kFontWidth;
    const int x = n - h - textWidth / 2;
    if (x + textWidth <= 0) continue;
    painter->drawString(sPoint(x, font + 8), text, black);
  }
  const int start = static_cast<int>(tool->getStartFrame());
  const int end = static_cast<int>(tool->getEndFrame());
  const int current = static_cast<int>(tool->getCurrentFrame());
  const int halfLetter = UIPainter::kFontWidth / 2;
  // Frames from h up to but not including r are visible. Half a letter is subtracted to centre the
  // mark on its frame.
  if (start >= h && start < r) painter->drawString(sPoint(start - h - halfLetter, 0), "S", black);
  if (end >= h && end < r) painter->drawString(sPoint(end - h - halfLetter, 0), "E", black);
  painter->drawLine(sPoint(0, font), sPoint(width, font), black);
  // Starting from a multiple of 60 keeps the ticks on multiples of ten wherever the view is
  // scrolled. With h at 135 the loop begins at 120, drawn at x -15, and the first tick inside the
  // view is 140 at x 5. Multiples of 60 get the longer tick, under their number.
  for (int n = h - h % kNumberStep; n < r; n += kTickStep) {
    const int bottom = n % kNumberStep == 0 ? font + 8 : font + 4;
    painter->drawLine(sPoint(n - h, font), sPoint(n - h, bottom), black);
  }
  const int lines[3] = {start, end, current};
  for (int frame : lines) {
    if (frame >= h && frame < r)
      painter->drawLine(sPoint(frame - h, height), sPoint(frame - h, font), black);
  }
  drawBorder(painter);
}

void SequencerTool::SequenceForm::eventMouseMove(sPoint const& position) {
  // Just stores the position; the next update turns it into a frame and scrolls if needed.
  if (mDragging) mDragX = position.x;
}

void SequencerTool::SequenceForm::eventMouseDown(sPoint const& position, unsigned int button) {
  // Only a left press on the ruler sets the current frame and starts the drag; the area below it
  // belongs to the rows.
  if (button != kButtonLeft || position.y > TrackForm::kRulerHeight - 1) return;
  mpTrackForm->getTool()->setCurrentFrame(
      static_cast<unsigned int>(firstVisibleFrame(mpTrackForm) + position.x));
  mDragging = true;
  mDragX = position.x;
}

void SequencerTool::SequenceForm::eventMouseUp(sPoint const&, unsigned int button) {
  if (button == kButtonLeft) mDragging = false;
}

void SequencerTool::SequenceForm::eventMouseWheel(sPoint const& amount) {
  sPoint position = mpTrackForm->getScrollBarPosition();
  if (amount.x != 0) position.x -= amount.x;
  if (amount.y != 0) position.y -= amount.y;
  mpTrackForm->setScrollBarPosition(position);
}

void SequencerTool::SequenceForm::eventKeyDown(unsigned int, unsigned int) { delegate(); }

// ---------------------------------------------------------------------------------------------
// Track rows

SequencerTool::UITrack::UITrack(SequencerTrack* track, TrackForm* trackForm)
    : UIBase(eAttributeLayout), mpTrack(track), mpTrackForm(trackForm), mpFixedChild(nullptr) {
  setBorderStyle(eBorderStyleFrame);
  setSize(sSize(64, kFoldedHeight));
  // The track pointer is the key under which addLane finds this row in either column.
  setFindKey(track);
}

unsigned int SequencerTool::UITrack::getRowHeight(bool unfolded) const {
  if (!unfolded || mpTrack == nullptr) return kFoldedHeight;
  // The last lane ends at kFoldedHeight + kLaneHeight * count, and the extra pixel leaves room for
  // the row's own bottom frame line. With two lanes the height is kFoldedHeight + 2 * kLaneHeight
  // + 1. Without a track the row keeps its folded height.
  return kLaneHeight * mpTrack->lane_list.size() + kFoldedHeight + 1;
}

void SequencerTool::UITrack::sizeRows(bool unfolded) {
  const unsigned int height = getRowHeight(unfolded);
  // Inside eventSize a setSize only stores.
  if (getSize().height != height) setSize(sSize(getSize().width, height));
  // Lanes start at x 1 and are 2 pixels narrower than the row, which leaves its frame visible on
  // both sides. The test keeps the unsigned width from wrapping when the row is 2 pixels wide or
  // less.
  const unsigned int width = getSize().width > 2 ? getSize().width - 2 : 0;
  for (LinkIterator<UIBase> it = getChildrenBegin(); it != getChildrenEnd(); ++it) {
    // The fixed child is the name editor of an info row, which keeps its own size. A sequence row
    // has none, so the pointer stays null there and all its children are sized as lanes.
    if (*it != mpFixedChild) (*it)->setSize(sSize(width, kLaneHeight));
  }
}

void SequencerTool::UITrack::placeLane(UIBase* lane, unsigned int n) {
  add(lane);
  // Lanes are stacked below the folded part, so lane 0 starts exactly at kFoldedHeight. In a
  // folded row they keep these positions, which lie beyond the row's height.
  lane->setPosition(sPoint(1, static_cast<int>(kFoldedHeight + kLaneHeight * n)));
  const unsigned int width = getSize().width > 2 ? getSize().width - 2 : 0;
  lane->setSize(sSize(width, kLaneHeight));
}

void SequencerTool::UITrack::eventSize() { UIBase::eventSize(); }

void SequencerTool::UITrack::eventFocus() { mpTrackForm->getTool()->setSelectTrack(mpTrack); }

void SequencerTool::UITrack::eventKeyDown(unsigned int, unsigned int) { delegate(); }

SequencerTool::TrackInfo::TrackInfo(SequencerTrack* track, TrackForm* trackForm)
    : UITrack(track, trackForm), mpNameEditor(nullptr), mUnfolded(false) {
  // The editor goes through the getter and setter instead of the field's address, so that a typed
  // name passes the checks in setTrackName.
  PropertyBase* name = new IndirectProperty<AutoString>("TrackName", this, &TrackInfo::getTrackName,
                                                        &TrackInfo::setTrackName, 0);
  mpNameEditor = new UITextControl(name, false, UIControl::eModeDecimal, UIControl::kCurrentIndex);
  mpNameEditor->setPosition(sPoint(12, 2));
  mpNameEditor->setSize(sSize(64, 16));
  add(mpNameEditor);
  // Without this, sizeRows would stretch the editor to the size of a lane.
  mpFixedChild = mpNameEditor;
}

AutoString SequencerTool::TrackInfo::getTrackName() const {
  // The null string: a text made here would be given back before the editor reads it.
  if (mpTrack == nullptr || mpTrackForm == nullptr) return AutoString();
  return mpTrack->track_name;
}

void SequencerTool::TrackInfo::setTrackName(AutoString name) {
  if (mpTrack == nullptr || mpTrackForm == nullptr) return;
  SequencerResourceIntermediate* resource = mpTrackForm->getTool()->getResource();
  if (resource == nullptr) return;
  // A track is addressed by its name: an empty one could not be found again, a taken one would
  // hide the other track.
  if (!name || name.size() == 0 || resource->isExistTrack(name)) return;
  mpTrack->track_name = name;
  // The name is written straight into the track: mark it, or Save and Close would lose it.
  resource->setModify();
}

void SequencerTool::TrackInfo::addLaneInfo(LaneInfo* lane) {
  // The name editor is a child too and must not be counted as a lane. With the editor and two
  // lanes there are three children, so the new lane gets number 2, the third place. The count is
  // taken before placeLane adds the lane.
  const unsigned int n = getChildCount() - (mpNameEditor != nullptr ? 1 : 0);
  placeLane(lane, n);
}

void SequencerTool::TrackInfo::eventSize() {
  sizeRows(mUnfolded);
  UITrack::eventSize();
}

void SequencerTool::TrackInfo::eventPaint(UIPainter* painter) {
  const sColor black = sColor::Black;
  // The fold button: a box with a horizontal stroke makes a minus while the track is unfolded, and
  // the added vertical stroke makes it a plus while folded.
  painter->drawFrame(sRect(0, 15, 10, 25), black);
  painter->drawLine(sPoint(2, 19), sPoint(7, 19), black);
  if (!mUnfolded) painter->drawLine(sPoint(4, 17), sPoint(4, 22), black);
  drawRowFrame(this, painter,
               mpTrack != nullptr && mpTrackForm->getTool()->getSelectTrack() == mpTrack);
}

void SequencerTool::TrackInfo::eventMouseDown(sPoint const& position, unsigned int button) {
  if (button != kButtonLeft) return;
  // Covers the 10 by 10 pixels of the box drawn in eventPaint, so the two have to change together.
  // Only the flag changes here; sizeRows turns it into a height in both this row and the matching
  // sequence row.
  if (position.x >= 0 && position.x <= 9 && position.y >= 15 && position.y <= 24)
    mUnfolded = !mUnfolded;
}

SequencerTool::TrackSequence::TrackSequence(SequencerTrack* track, TrackInfo* trackInfo)
    : UITrack(track, trackInfo->getTrackForm()), mpTrackInfo(trackInfo) {}

void SequencerTool::TrackSequence::addLaneSequence(LaneSequence* lane) {
  // This row has no name editor, so the child count is already the new lane's number. It matches
  // the number in the info row as long as lanes are added to both, as addLane does.
  placeLane(lane, getChildCount());
}

void SequencerTool::TrackSequence::eventSize() {
  // The fold state lives in the info row alone, so the two rows of a track cannot disagree about
  // their height.
  sizeRows(mpTrackInfo->isExtractedLane());
  UITrack::eventSize();
}

void SequencerTool::TrackSequence::eventPaint(UIPainter* painter) {
  drawRowFrame(this, painter,
               mpTrack != nullptr && mpTrackForm->getTool()->getSelectTrack() == mpTrack);
}

// ---------------------------------------------------------------------------------------------
// Lane rows

SequencerTool::UILane::UILane(SequencerLane* lane, UITrack* trackRow)
    : UIBase(0), mpLane(lane), mpTrackRow(trackRow) {
  setBorderStyle(eBorderStyleFrame);
  setSize(sSize(64, 48));
  setFindKey(lane);
}

SequencerTool* SequencerTool::UILane::getTool() const {
  return mpTrackRow->getTrackForm()->getTool();
}

void SequencerTool::UILane::eventFocus() { getTool()->setSelectLane(mpLane); }

void SequencerTool::UILane::eventKeyDown(unsigned int, unsigned int) { delegate(); }

void SequencerTool::LaneInfo::eventPaint(UIPainter* painter) {
  if (mpLane != nullptr)
    painter->drawString(sPoint(12, 8), mpLane->control_name,
                        UISystem::getInstance()->ClientFontColor);
  drawRowFrame(this, painter, mpLane != nullptr && getTool()->getSelectLane() == mpLane);
}

SequencerTool::LaneSequence::LaneSequence(SequencerLane* lane, UITrack* trackRow)
    : UILane(lane, trackRow), mBand(0, 0, 0, 0) {}

void SequencerTool::LaneSequence::eventPaint(UIPainter* painter) {
  SequencerTool* tool = getTool();
  const int width = static_cast<int>(getSize().width);
  const int height = static_cast<int>(getSize().height);
  const int h = firstVisibleFrame(mpTrackRow->getTrackForm());
  // The strokes come from the playable records, which hold the tree's keys in the same order
  // in one array: a lane may hold a key at every frame, and the first visible one is found by
  // bisection. Keys of a lane have one frame each, so the selected key is the one of its frame.
  const SequencerResource::sLaneRecord* record =
      laneRecordOf(tool->getResource(), mpTrackRow->getTrack(), mpLane);
  if (record != nullptr && record->keys != nullptr) {
    // The tool has one selected key, so it counts only in the selected lane; otherwise a key at
    // the same frame in another lane would turn green as well. With no selected key the frame is
    // -1, and the strokes stay black.
    SequencerKey* selected = tool->getSelectLane() == mpLane ? tool->getSelectKey() : nullptr;
    const int selectedFrame = selected != nullptr ? selected->getFrame() : -1;
    for (u32 k = firstRecordFrom(*record, h); k < record->keyCount; ++k) {
      const int frame =
          static_cast<int>(SequencerResource::getKeyFrame(record->keys + k * record->keyStride));
      const int x = frame - h;
      // Records are in frame order, so the first one past the right edge ends the loop. With h
      // 200, width 300 and keys at 150, 210 and 600, the bisection starts at 210, drawn at x 10,
      // and 600 stops the loop at x 400.
      if (x >= width) break;
      painter->drawLine(sPoint(x, 0), sPoint(x, height),
                        frame == selectedFrame ? sColor::Green : sColor::Black);
    }
  }
  // Drawn after the strokes, so the translucent band shades the keys it covers and they remain
  // visible through it.
  drawBand(painter, mBand);
  drawRowFrame(this, painter, mpLane != nullptr && tool->getSelectLane() == mpLane);
}

void SequencerTool::LaneSequence::eventMouseMove(sPoint const& position) {
  if (!isDragging() || getDragButton() != kButtonLeft || mpLane == nullptr) return;
  // The drag's start is given in absolute coordinates while the mouse position belongs to this
  // row, so the start is moved into the row's coordinates first.
  const sPoint begin = getDragBeginPosition() - getAbsPosition();
  mBand = spannedBand(begin, position);
  const int h = firstVisibleFrame(mpTrackRow->getTrackForm());
  // The right end of the band is not in the range.
  const int from = h + mBand.left;
  const int to = h + mBand.right;
  SequencerKey* found = firstKeyFrom(mpLane->key_list, from);
  // Checking this one key is enough: keys are in frame order, so if the first at or after the
  // start is already past the end, no later one can be inside. The earliest key in the band is
  // selected whichever way the mouse was dragged.
  if (found != nullptr && static_cast<int>(found->getFrame()) >= to) found = nullptr;
  getTool()->setSelectKey(found);
}

void SequencerTool::LaneSequence::eventMouseDown(sPoint const&, unsigned int button) {
  // A press clears the selection, so a plain click on a lane deselects its key; a drag then
  // selects one again.
  if (button == kButtonLeft) getTool()->setSelectKey(nullptr);
}

void SequencerTool::LaneSequence::eventMouseUp(sPoint const&, unsigned int button) {
  // Only the band goes away; the key found during the drag stays selected.
  if (button == kButtonLeft) mBand = sRect(0, 0, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Marker rows

SequencerTool::UIMarker::UIMarker(TrackForm* trackForm)
    : UIBase(eAttributeLayout), mpTrackForm(trackForm) {
  setBorderStyle(eBorderStyleFrame);
  setSize(sSize(64, 24));
}

// Focus on either marker row selects the marker track as a whole; a single marker is selected by
// dragging in the sequence row.
void SequencerTool::UIMarker::eventFocus() { mpTrackForm->getTool()->selectMarkerTrack(); }

void SequencerTool::UIMarker::eventKeyDown(unsigned int, unsigned int) { delegate(); }

void SequencerTool::MarkerInfo::eventPaint(UIPainter* painter) {
  painter->drawString(sRect(sPoint(12, 2), sSize(64, 16)), "Marker",
                      UISystem::getInstance()->ClientFontColor, UIPainter::eAlignmentLeftCenter);
  drawRowFrame(this, painter, mpTrackForm->getTool()->isMarkerTrackSelect());
}

SequencerTool::MarkerSequence::MarkerSequence(TrackForm* trackForm)
    : UIMarker(trackForm), mBand(0, 0, 0, 0) {}

void SequencerTool::MarkerSequence::eventPaint(UIPainter* painter) {
  SequencerTool* tool = mpTrackForm->getTool();
  const int width = static_cast<int>(getSize().width);
  const int height = static_cast<int>(getSize().height);
  const int h = firstVisibleFrame(mpTrackForm);
  // Without a marker list there are no strokes, but the band and the row's frame are still drawn.
  if (ObjectList* markers = tool->getMarkerList()) {
    SequencerMarker* selected = tool->getSelectMarker();
    for (LinkIterator<ObjectBase> it = markers->begin(); it != markers->end(); ++it) {
      SequencerMarker* marker = static_cast<SequencerMarker*>(*it);
      const int x = static_cast<int>(marker->frame) - h;
      // Markers left of the view are skipped one by one, while the first one past the right edge
      // ends the loop; this relies on the list being in frame order.
      if (x < 0) continue;
      if (x >= width) break;
      painter->drawLine(sPoint(x, 0), sPoint(x, height),
                        marker == selected ? sColor::Green : sColor::Black);
    }
  }
  drawBand(painter, mBand);
  drawRowFrame(this, painter, tool->isMarkerTrackSelect());
}

void SequencerTool::MarkerSequence::eventMouseMove(sPoint const& position) {
  if (!isDragging() || getDragButton() != kButtonLeft) return;
  SequencerTool* tool = mpTrackForm->getTool();
  const sPoint begin = getDragBeginPosition() - getAbsPosition();
  // The band works as in a lane row: its left end is in the range, its right end is not, and its
  // height plays no part in the search.
  mBand = spannedBand(begin, position);
  const int h = firstVisibleFrame(mpTrackForm);
  const int from = h + mBand.left;
  const int to = h + mBand.right;
  SequencerMarker* found = nullptr;
  if (ObjectList* markers = tool->getMarkerList()) {
    for (LinkIterator<ObjectBase> it = markers->begin(); it != markers->end(); ++it) {
      SequencerMarker* marker = static_cast<SequencerMarker*>(*it);
      // Takes the first marker in list order that lies in the range. Several markers may share a
      // frame, and then the earliest in the list is chosen.
      if (marker->frame >= from && marker->frame < to) {
        found = marker;
        break;
      }
    }
  }
  // Runs on each move with the left button held, so moving the band off a marker clears the
  // selection again.
  tool->setSelectMarker(found);
}

void SequencerTool::MarkerSequence::eventMouseDown(sPoint const&, unsigned int button) {
  // Clears the marker selection before a possible drag, as a press on a lane row does for keys.
  if (button == kButtonLeft) mpTrackForm->getTool()->setSelectMarker(nullptr);
}

void SequencerTool::MarkerSequence::eventMouseUp(sPoint const&, unsigned int button) {
  if (button == kButtonLeft) mBand = sRect(0, 0, 0, 0);
}
