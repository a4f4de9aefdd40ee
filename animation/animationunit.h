// The unit that shows an animation in the game views. It holds an animation list, one player
// per occupied slot, and plays one slot at a time. Every frame it places the cells, collisions
// and particle generators of the played animation and of those nested in it through its
// position, scale and orientation, and keeps a drawing tree (cells and generators) and a
// collision tree over them; drawn, it culls by the drawing tree and records textured quads.
#pragma once

#include "animation/boundingbox.h"
#include "animation/coordinateunit.h"
#include "foundation/fixedmath.h"
#include "foundation/types.h"
#include "object/typeinfo.h"

class AnimationList;
class AnimCell;
class AnimGenerator;
class AnimSequencer;
class DrawContext;

class AnimationUnit : public CoordinateUnit {
  QUORVEL_TYPEINFO(AnimationUnit, "CoordinateUnit")

 public:
  static const u32 kSlotNum = 64;
  static const u32 kNoAnimation = 0xFFFFFFFFu;
  static const u32 kNoFrame = 65535;
  // Units sort at level 0 of their view, before everything drawn there at a higher level.
  static const u32 kDrawLevel = 8192;

  AnimationUnit();
  ~AnimationUnit() override;

  // Those of CoordinateUnit, then "AnimationList", "Color", "CurrentAnimation": a unit read
  // from a file gets its list before it starts the saved animation.
  void makePropertyList(PropertyList& list) override;
  void makeControlList(List<ControlBase>& list) override;
  // The editors of the controls, then "CurrentFrame", a frame from 0 to 65535.
  void makeUIList(List<UIBase>& list) override;

  void update(float delta) override;
  void draw(DrawContext* context) const override;
  // Nothing calls it; it does nothing.
  virtual void registerCollisionTree(unsigned int id);

  // One player per occupied slot; no animation is current afterwards. The caller keeps its
  // own reference.
  void setAnimationList(AnimationList* list);
  AnimationList* getAnimationList() const { return mpList; }
  // A slot that is current already, empty, or past the list is ignored; another restarts at
  // frame 0.
  void setCurrentAnimation(unsigned int slot);
  unsigned int getCurrentAnimation() const { return mCurrent; }
  // 65535 without a current animation.
  unsigned int getCurrentFrame() const;
  void setCurrentFrame(unsigned int frame);
  sColor getColor() const { return mColor; }
  void setColor(sColor color) { mColor = color; }

  // The trees of the current animation, in the unit's view coordinates after the last update.
  const sBBTreeNode& getCellTree() const { return mCellTree; }
  const sBBTreeNode& getCollisionTree() const { return mCollisionTree; }
  AnimSequencer* getSequencer(unsigned int slot) const {
    return slot < kSlotNum ? mpSequencers[slot] : nullptr;
  }

 private:
  struct sBuildCursor {
    u32 nodes;
    u32 elements;
  };

  void deleteSequencers();
  void freeBlocks();
  // Blocks sized from the current player's totals, then the trees, from the nesting as it is.
  void rebuildTrees();
  void buildTrees(AnimSequencer* sequencer, sBBTreeNode* cells, sBBTreeNode* collisions,
                  sBuildCursor& cursor, u32 depth);
  sBBTreeElement* takeElement(sBuildCursor& cursor, u32 kind, void* payload);
  sBBTreeNode* takeNode(sBuildCursor& cursor, AnimSequencer* payload);
  // The build counts of every player of the nesting in one word: a change shows a rebuild or
  // a rebinding below the current player.
  static u32 nestingSignature(const AnimSequencer* sequencer, u32 depth);
  // The kinds and counts of the nesting, deepest first.
  static void recountNesting(AnimSequencer* sequencer, u32 depth);
  static void updateCellBoxes(sBBTreeNode* node, const AnimSequencer* sequencer,
                              sMatrix const& parent);
  static void updateCollisionBoxes(sBBTreeNode* node, const AnimSequencer* sequencer,
                                   sMatrix const& parent);

  void drawSequencer(DrawContext* context, const AnimSequencer* sequencer, const sBBTreeNode* node,
                     sColorF const& parent, sAABB const& view) const;
  static void drawCell(DrawContext* context, const AnimCell* cell, sOBB const& box,
                       sColorF const& colour);
  static void drawGenerator(DrawContext* context, const AnimGenerator* generator, sOBB const& box,
                            sColorF const& colour);

  AnimationList* mpList;
  AnimSequencer* mpSequencers[kSlotNum];
  u32 mCurrent;
  sColor mColor;
  u32 mDrawSubLevel;
  sBBTreeNode mCellTree;
  sBBTreeNode mCollisionTree;
  sBBTreeNode* mpNodeBlock;
  sBBTreeElement* mpElementBlock;
  u32 mNodeNum;
  u32 mElementNum;
  u32 mSignature;
};
