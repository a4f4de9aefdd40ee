/*
 * Builds the animation editor's window around the panes inherited from the sequence editor and
 * answers the type queries that select its player and track classes. The constructor takes the
 * inherited splitter out of its place and nests it below a new pair of panes. Layout then has to
 * size only the frame bar and the outer splitter.
 */
#include "animation/animtool.h"

#include "animation/animation.h"
#include "animation/animsequencer.h"
#include "sequencer/sequencer.h"
#include "ui/uisplitter.h"

ObjectBase* AnimToolAccess::getSelectedTrackObject() const {
  Sequencer* player = getPreviewPlayer();
  const int index = getSelectedTrackIndex();
  // The sign is tested before the cast, as -1 would turn into a huge unsigned index.
  if (!player || index < 0 || static_cast<u32>(index) >= player->getTrackNum()) return nullptr;
  return player->getTrackArray()[index].object;
}

UniqueTypeInfo<AnimTool> AnimTool::mTypeInfo("AnimTool", "SequencerTool");

AnimTool::AnimTool(AnimResource* resource)
    : SequencerTool(resource),
      mpAnimationForm(nullptr),
      mpTextureForm(nullptr),
      mpOuterSplitter(nullptr),
      mpInnerSplitter(nullptr) {
  setManagedResource<SequencerTool, SequencerResourceIntermediate>(
      "Animation Resource", AnimResource::getStaticTypeInfo(), this, &SequencerTool::getResource,
      &SequencerTool::setResource);
  // The sequence editor's panes move into the lower half of the outer splitter.
  UISplitter* sequence = getSplitter();
  // The splitter has to leave its present parent before the outer splitter below takes it as its
  // second pane.
  sequence->remove();
  mpAnimationForm = new AnimationForm(this);
  mpTextureForm = new TextureForm(this);
  mpInnerSplitter =
      new UISplitter(mpAnimationForm, mpTextureForm, UISplitter::eSplitDirectionSideBySide,
                     kTextureSplitSize, UISplitter::eSplitBaseSecond);
  mpInnerSplitter->setPosition(sPoint(0, 0));
  mpOuterSplitter = new UISplitter(mpInnerSplitter, sequence, UISplitter::eSplitDirectionStacked,
                                   kSequenceSplitSize, UISplitter::eSplitBaseSecond);
  mpOuterSplitter->setPosition(sPoint(0, 0));
  addClient(mpOuterSplitter);
  setTitle("Animation Tool");
  setSize(sSize(512, 512));
  setMinimumSize(sSize(256, 160));
}

AnimTool::~AnimTool() {}

const TypeInfo* AnimTool::getSequencerTypeInfo() const {
  return AnimSequencer::getStaticTypeInfo();
}

const TypeInfo* AnimTool::getRootTypeInfo() const { return AnimPrimitive::getStaticTypeInfo(); }

void AnimTool::updateLayout() {
  const sRect client = getClientRegion();
  UIForm* frameBar = getFrameBar();
  frameBar->setPosition(sPoint(0, 0));
  frameBar->setSize(sSize(client.getWidth(), kFrameBarHeight));
  frameBar->setClientRegion(sRect(frameBar->getSize()));
  const int top = static_cast<int>(kFrameBarHeight);
  mpOuterSplitter->setPosition(sPoint(0, top));
  // A window shorter than the frame bar gives height 0; a negative difference cast to unsigned
  // would become an enormous height.
  const int height = client.getHeight() > top ? static_cast<int>(client.getHeight()) - top : 0;
  mpOuterSplitter->setSize(sSize(client.getWidth(), static_cast<unsigned int>(height)));
}
