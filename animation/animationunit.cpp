/*
 * Plays one animation of a list at a time and keeps two bounding box trees over it, one for
 * drawing and one for collisions. Setting a list makes a player per occupied slot; choosing a slot
 * builds the trees over that player's tracks. An update advances the player, rebuilds the trees if
 * the nesting changed, places the oriented boxes and then refits the trees; drawing only reads
 * what the last update left. The tree records point straight at the players' track objects, so
 * they must be dropped whenever those may be gone.
 */
#include "animation/animationunit.h"

#include <algorithm>
#include <new>

#include "animation/animation.h"
#include "animation/animationlist.h"
#include "animation/animsequencer.h"
#include "editors/uitextcontrol.h"
#include "engine/drawcontext.h"
#include "engine/resourceproperty.h"
#include "engine/textureresource.h"
#include "foundation/list.h"
#include "object/control.h"
#include "object/property.h"
#include "object/propertylist.h"

namespace {

typedef DrawContext::sTexturedVertex TexturedVertex;

// Values above 0x7FFFFFFF are clamped first, because the cast to int would otherwise turn them
// negative and give a box a negative half size.
sFixed pixels(unsigned int value) {
  return sFixed(static_cast<int>(std::min(value, 0x7FFFFFFFu)), 16);
}

sVector toVector(sPoint const& point) { return sVector(sFixed(point.x, 16), sFixed(point.y, 16)); }

// The transform of a player's content inside the animation above it.
sMatrix placement(sMatrix const& parent, const AnimSequencer* sequencer) {
  // The parent stands on the left, so a point goes through the player's own turn and shift first
  // and through everything above it afterwards. A player has no scale of its own, hence the ones.
  return parent * sMatrix(sVector(sFixed::One, sFixed::One), sequencer->getOrientation(),
                          toVector(sequencer->getPosition()));
}

void setBlendMode(DrawContext* context, unsigned int mode) {
  // 3 names no mode: the context keeps the mode it has.
  static const DrawContext::eBlendMode kModes[] = {DrawContext::eBlendModeAlpha,
                                                   DrawContext::eBlendModeAdd,
                                                   DrawContext::eBlendModeSubtract};
  if (mode < 3) context->setBlendMode(kModes[mode]);
}

void setVertex(TexturedVertex& vertex, sVector const& position, sColor colour, unsigned int u,
               unsigned int v) {
  vertex.x = position.x;
  vertex.y = position.y;
  vertex.color = colour;
  vertex.u = static_cast<u16>(u);
  vertex.v = static_cast<u16>(v);
}

}  // namespace

AnimationUnit::AnimationUnit()
    : mpList(nullptr),
      mCurrent(kNoAnimation),
      mColor(sColor::White),
      mDrawSubLevel(0),
      mpNodeBlock(nullptr),
      mpElementBlock(nullptr),
      mNodeNum(0),
      mElementNum(0),
      mSignature(0) {
  for (u32 i = 0; i < kSlotNum; ++i) mpSequencers[i] = nullptr;
  mCellTree.payload = nullptr;
  mCellTree.clear();
  mCollisionTree.payload = nullptr;
  mCollisionTree.clear();
}

AnimationUnit::~AnimationUnit() {
  if (mpList != nullptr) mpList->release();
  mpList = nullptr;
  deleteSequencers();
  freeBlocks();
}

void AnimationUnit::makePropertyList(PropertyList& list) {
  CoordinateUnit::makePropertyList(list);
  list.add(new IndirectResourceProperty("AnimationList", this, &AnimationUnit::getAnimationList,
                                        &AnimationUnit::setAnimationList, 0));
  list.add(new ReferenceProperty<sColor>("Color", &mColor, 0));
  list.add(new IndirectProperty<unsigned int>("CurrentAnimation", this,
                                              &AnimationUnit::getCurrentAnimation,
                                              &AnimationUnit::setCurrentAnimation, 0));
}

void AnimationUnit::makeControlList(List<ControlBase>& list) {
  CoordinateUnit::makeControlList(list);
  list.addLast(
      new PropertyControl(new IndirectResourceProperty("AnimationList", this,
                                                       &AnimationUnit::getAnimationList,
                                                       &AnimationUnit::setAnimationList, 0),
                          AnimationList::getStaticTypeInfo()));
  list.addLast(new PropertyControl(new ReferenceProperty<sColor>("Color", &mColor, 0)));
  list.addLast(new PropertyControl(
      new IndirectProperty<unsigned int>("CurrentAnimation", this,
                                         &AnimationUnit::getCurrentAnimation,
                                         &AnimationUnit::setCurrentAnimation, 0)));
}

void AnimationUnit::makeUIList(List<UIBase>& list) {
  CoordinateUnit::makeUIList(list);
  list.addLast(new UIParameterControl(
      new IndirectProperty<unsigned int>("CurrentFrame", this, &AnimationUnit::getCurrentFrame,
                                         &AnimationUnit::setCurrentFrame, 0),
      0LL, 65535LL, false, UIControl::eModeDecimal, UIControl::kCurrentIndex, 0));
}

void AnimationUnit::registerCollisionTree(unsigned int) {}

// Slots are nulled because setAnimationList fills only the occupied ones: a slot empty in the new
// list must not keep a dead player.
void AnimationUnit::deleteSequencers() {
  for (u32 i = 0; i < kSlotNum; ++i) {
    delete mpSequencers[i];
    mpSequencers[i] = nullptr;
  }
}

// The records are dropped without destructor calls. Both trees are cleared in the same step,
// because the links of their roots run into the blocks.
void AnimationUnit::freeBlocks() {
  UnitBase::deallocate(mpNodeBlock);
  UnitBase::deallocate(mpElementBlock);
  mpNodeBlock = nullptr;
  mpElementBlock = nullptr;
  mNodeNum = 0;
  mElementNum = 0;
  mCellTree.clear();
  mCollisionTree.clear();
}

// Starts over with the new list. Passing the held list again is no shortcut: it makes new players
// and leaves no animation current. Null leaves the unit empty.
void AnimationUnit::setAnimationList(AnimationList* list) {
  // The new list is held before the old one goes, so passing the held list never frees it.
  if (list != nullptr) list->addRef();
  AnimationList* old = mpList;
  mpList = list;
  deleteSequencers();
  mCurrent = kNoAnimation;
  // No record may point into a player that is gone.
  freeBlocks();
  if (old != nullptr) old->release();
  if (list == nullptr) return;
  for (u32 i = 0; i < kSlotNum; ++i) {
    SequencerResource* animation = list->getAnimation(i);
    if (animation == nullptr) continue;
    mpSequencers[i] = new AnimSequencer(nullptr);
    mpSequencers[i]->setResource(animation);
  }
}

// The range test turns away kNoAnimation too, so only setAnimationList can leave the unit without
// a current animation. Choosing the current slot again does not rewind it.
void AnimationUnit::setCurrentAnimation(unsigned int slot) {
  if (slot == mCurrent || slot >= kSlotNum) return;
  if (mpList == nullptr || mpSequencers[slot] == nullptr) return;
  if (mCurrent != kNoAnimation && mpSequencers[mCurrent] != nullptr) mpSequencers[mCurrent]->stop();
  mCurrent = slot;
  rebuildTrees();
  mpSequencers[slot]->seek(0);
  mpSequencers[slot]->play();
}

// A current slot has a player: setCurrentAnimation accepts occupied slots only, and
// setAnimationList clears mCurrent when it replaces the players. So the pointer needs no test here
// or in setCurrentFrame.
unsigned int AnimationUnit::getCurrentFrame() const {
  if (mpList == nullptr || mCurrent == kNoAnimation) return kNoFrame;
  return static_cast<unsigned int>(static_cast<int>(mpSequencers[mCurrent]->getCurrentFrame()));
}

// Seeking is followed by play, so a stopped animation runs on from the given frame.
void AnimationUnit::setCurrentFrame(unsigned int frame) {
  if (mpList == nullptr || mCurrent == kNoAnimation) return;
  mpSequencers[mCurrent]->seek(frame);
  mpSequencers[mCurrent]->play();
}

// ---------------------------------------------------------------------------------------------
// Trees

u32 AnimationUnit::nestingSignature(const AnimSequencer* sequencer, u32 depth) {
  // Both factors are odd, so multiplying by them modulo 2^32 does not map two different words to
  // the same one. Mixing in t + 1 makes the word depend on which track a nested player sits in,
  // not only on its build count.
  u32 signature = sequencer->getBuildCount() * 0x9E3779B1u;
  if (depth >= Sequencer::kMaxNesting) return signature;
  for (u32 t = 0; t < sequencer->getTrackNum(); ++t) {
    const ObjectBase* object = sequencer->getTrackArray()[t].object;
    // The test is on the object's type and not on the track's kind, so a nested player that
    // recount refused is watched as well: a rebuild may make it fit.
    if (object == nullptr || object->getTypeInfo() != AnimSequencer::getStaticTypeInfo()) continue;
    signature = (signature ^
                 nestingSignature(static_cast<const AnimSequencer*>(object), depth + 1) ^ (t + 1)) *
                0x01000193u;
  }
  return signature;
}

// Works from the deepest player upwards, because recount adds up the totals its nested players
// already hold. If an inner animation went from 5 cells to 7, the outer one must read the 7.
void AnimationUnit::recountNesting(AnimSequencer* sequencer, u32 depth) {
  if (depth < Sequencer::kMaxNesting) {
    for (u32 t = 0; t < sequencer->getTrackNum(); ++t) {
      ObjectBase* object = sequencer->getTrackArray()[t].object;
      if (object == nullptr || object->getTypeInfo() != AnimSequencer::getStaticTypeInfo())
        continue;
      recountNesting(static_cast<AnimSequencer*>(object), depth + 1);
    }
  }
  sequencer->recount();
}

// Needs a current slot. freeBlocks comes first because it also zeroes the two sizes and clears the
// roots.
void AnimationUnit::rebuildTrees() {
  freeBlocks();
  AnimSequencer* current = mpSequencers[mCurrent];
  mSignature = nestingSignature(current, 0);
  // Two nodes per nested player, one element per primitive, over the whole nesting.
  mNodeNum = 2 * current->getAnimSequencerNum();
  // The player's totals already include its nested ones. With 3 nested players, 10 cells, 2
  // collisions and 1 generator there are 6 nodes and 13 elements. A nested player without
  // collisions leaves one of its two nodes unused.
  mElementNum =
      current->getAnimCellNum() + current->getAnimCollisionNum() + current->getAnimGeneratorNum();
  if (mNodeNum != 0) {
    mpNodeBlock = static_cast<sBBTreeNode*>(UnitBase::allocate(mNodeNum * sizeof(sBBTreeNode)));
  }
  if (mElementNum != 0) {
    mpElementBlock =
        static_cast<sBBTreeElement*>(UnitBase::allocate(mElementNum * sizeof(sBBTreeElement)));
  }
  mCellTree.payload = current;
  mCollisionTree.payload = current;
  sBuildCursor cursor = {0, 0};
  buildTrees(current, &mCellTree, &mCollisionTree, cursor, 0);
}

// Hands out the next record, or null once the block is used up; callers then leave the track out.
// The kind is kept because the payload is untyped and updateCellBoxes and drawSequencer choose
// their cast by it.
sBBTreeElement* AnimationUnit::takeElement(sBuildCursor& cursor, u32 kind, void* payload) {
  if (cursor.elements >= mElementNum) return nullptr;
  sBBTreeElement* element = new (&mpElementBlock[cursor.elements++]) sBBTreeElement;
  element->next = nullptr;
  element->box = sAABB::Zero;
  element->orientedBox = sOBB::Zero;
  element->kind = kind;
  element->payload = payload;
  return element;
}

sBBTreeNode* AnimationUnit::takeNode(sBuildCursor& cursor, AnimSequencer* payload) {
  if (cursor.nodes >= mNodeNum) return nullptr;
  sBBTreeNode* node = new (&mpNodeBlock[cursor.nodes++]) sBBTreeNode;
  node->payload = payload;
  node->clear();
  node->kind = AnimSequencer::eTrackSequencer;
  return node;
}

// Sorts one player's tracks into the two trees, then goes down into nested players. The one cursor
// serves both trees and all levels, so no record is given out twice. Kinds come from the last
// recount; a track of kind eTrackOther gets no record.
void AnimationUnit::buildTrees(AnimSequencer* sequencer, sBBTreeNode* cells,
                               sBBTreeNode* collisions, sBuildCursor& cursor, u32 depth) {
  for (u32 t = 0; t < sequencer->getTrackNum(); ++t) {
    ObjectBase* object = sequencer->getTrackArray()[t].object;
    const unsigned int kind = sequencer->getTrackType(t);
    if (kind == AnimSequencer::eTrackCell || kind == AnimSequencer::eTrackGenerator) {
      if (sBBTreeElement* element = takeElement(cursor, kind, object)) cells->addElement(element);
    } else if (kind == AnimSequencer::eTrackCollision) {
      if (sBBTreeElement* element = takeElement(cursor, kind, object))
        collisions->addElement(element);
    } else if (kind == AnimSequencer::eTrackSequencer && depth < Sequencer::kMaxNesting) {
      AnimSequencer* nested = static_cast<AnimSequencer*>(object);
      // Generators are drawn from the cell tree, so they too need the nested player's node.
      sBBTreeNode* nestedCells = nullptr;
      sBBTreeNode* nestedCollisions = nullptr;
      // These totals reach through the whole nesting below. A player that holds no cells itself
      // but nests one with 4 still gets a node, so the deeper node has a parent to hang from.
      if (nested->getAnimCellNum() != 0 || nested->getAnimGeneratorNum() != 0) {
        nestedCells = takeNode(cursor, nested);
        if (nestedCells != nullptr) cells->addNode(nestedCells);
      }
      if (nested->getAnimCollisionNum() != 0) {
        nestedCollisions = takeNode(cursor, nested);
        if (nestedCollisions != nullptr) collisions->addNode(nestedCollisions);
      }
      // A side without a node takes nothing: its records go to a scratch node left unlinked.
      sBBTreeNode scratchCells;
      sBBTreeNode scratchCollisions;
      scratchCells.payload = nested;
      scratchCells.clear();
      scratchCollisions.payload = nested;
      scratchCollisions.clear();
      buildTrees(nested, nestedCells != nullptr ? nestedCells : &scratchCells,
                 nestedCollisions != nullptr ? nestedCollisions : &scratchCollisions, cursor,
                 depth + 1);
    }
  }
}

// Walks nodes and players in step: a child's payload is the nested player whose content it holds,
// and this player's transform becomes the child's parent.
void AnimationUnit::updateCellBoxes(sBBTreeNode* node, const AnimSequencer* sequencer,
                                    sMatrix const& parent) {
  const sMatrix m = placement(parent, sequencer);
  // The axes are used as the transform gives them and are not normalized, since drawCell and
  // drawGenerator take the scale of their quads from them.
  const sVector right = m.transformNormal(sVector(sFixed::One, sFixed::Zero));
  const sVector down = m.transformNormal(sVector(sFixed::Zero, sFixed::One));
  for (sBBTreeElement* element = node->firstElement; element != nullptr; element = element->next) {
    if (element->kind == AnimSequencer::eTrackCell) {
      const AnimCell* cell = static_cast<const AnimCell*>(element->payload);
      const unsigned int attribute = cell->getAttribute();
      const sSize size = cell->getSize();
      // The position is the cell's centre. At (10, 20) with size 8 by 4 and no transform, the half
      // size is 4 by 2 and the box runs from (6, 18) to (14, 22). A flip negates an axis: the area
      // stays the same, but drawCell then mirrors the texture.
      element->orientedBox = sOBB(m.transform(toVector(cell->getPosition())),
                                  (attribute & AnimCell::eAttributeHFlip) ? -right : right,
                                  (attribute & AnimCell::eAttributeVFlip) ? -down : down,
                                  sVector(pixels(size.width / 2), pixels(size.height / 2)));
    } else if (element->kind == AnimSequencer::eTrackGenerator) {
      // Particles are relative to the generator's Position: the bounds move with it.
      const AnimGenerator* generator = static_cast<const AnimGenerator*>(element->payload);
      const sAABB bounds = generator->getBoundingBox();
      const sVector centre = toVector(generator->getPosition()) + bounds.getCenter();
      element->orientedBox = sOBB(m.transform(centre), right, down, bounds.getExtent());
    }
  }
  for (sBBTreeNode* child = node->firstChild; child != nullptr; child = child->next) {
    updateCellBoxes(child, static_cast<const AnimSequencer*>(child->payload), m);
  }
}

// No kind is tested, since buildTrees puts nothing but collisions into this tree. The box is
// normalized, unlike a cell's, and no quad is drawn from its axes.
void AnimationUnit::updateCollisionBoxes(sBBTreeNode* node, const AnimSequencer* sequencer,
                                         sMatrix const& parent) {
  const sMatrix m = placement(parent, sequencer);
  const sVector right = m.transformNormal(sVector(sFixed::One, sFixed::Zero));
  const sVector down = m.transformNormal(sVector(sFixed::Zero, sFixed::One));
  for (sBBTreeElement* element = node->firstElement; element != nullptr; element = element->next) {
    const AnimCollision* collision = static_cast<const AnimCollision*>(element->payload);
    const sSize size = collision->getSize();
    element->orientedBox = sOBB(m.transform(toVector(collision->getPosition())), right, down,
                                sVector(pixels(size.width / 2), pixels(size.height / 2)))
                               .normalize();
  }
  for (sBBTreeNode* child = node->firstChild; child != nullptr; child = child->next) {
    updateCollisionBoxes(child, static_cast<const AnimSequencer*>(child->payload), m);
  }
}

void AnimationUnit::update(float delta) {
  CoordinateUnit::update(delta);
  if (mCurrent == kNoAnimation) return;
  AnimSequencer* current = mpSequencers[mCurrent];
  current->update(delta);
  // A player of the nesting that rebuilt or was rebound leaves records over objects that may
  // be gone: counts, blocks and trees are made anew before any box is read.
  const u32 signature = nestingSignature(current, 0);
  // Counting must come before rebuilding, as the new blocks are sized from the totals.
  // rebuildTrees also stores the new signature, so the work is done once per change.
  if (signature != mSignature) {
    recountNesting(current, 0);
    rebuildTrees();
  }
  const sMatrix m(getScale(), getOrientation(), getPosition());
  updateCellBoxes(&mCellTree, current, m);
  updateCollisionBoxes(&mCollisionTree, current, m);
  // Culling reads the plain boxes, while the two passes above write only the oriented ones, so the
  // trees are refitted last.
  mCellTree.update();
  mCollisionTree.update();
}

// ---------------------------------------------------------------------------------------------
// Drawing

void AnimationUnit::draw(DrawContext* context) const {
  if (mCurrent == kNoAnimation) return;
  context->setDrawLevel(kDrawLevel, mDrawSubLevel);
  context->setTextureFiltering(DrawContext::eTextureFilteringLinear);
  context->setTextureCombineMode(DrawContext::eTextureCombineModulate);
  const sRect projection = context->getProjectionRect();
  const sAABB view(toVector(sPoint(projection.left, projection.top)),
                   toVector(sPoint(projection.right, projection.bottom)));
  if (!view.intersect(mCellTree.box)) return;
  drawSequencer(context, mpSequencers[mCurrent], &mCellTree, sColorF(mColor), view);
}

// A player's own elements are recorded before its nested players, because each nested call puts
// its own texture in the context and nothing sets the parent's again. Colours multiply down the
// nesting: an alpha of one half on the unit and on a player leaves a quarter.
void AnimationUnit::drawSequencer(DrawContext* context, const AnimSequencer* sequencer,
                                  const sBBTreeNode* node, sColorF const& parent,
                                  sAABB const& view) const {
  TextureResource* resource = sequencer->getTexture();
  Texture* texture = resource != nullptr ? resource->getTexture() : nullptr;
  context->setTexture(texture);
  const sColorF colour = sColorF(sequencer->getColor()) * parent;
  // Without a texture only the player's own elements are left out; nested players bring their own
  // and are still visited.
  if (texture != nullptr) {
    context->setVertexDecl(DrawContext::eVertexDeclTextured);
    for (const sBBTreeElement* element = node->firstElement; element != nullptr;
         element = element->next) {
      if (!view.intersect(element->box)) continue;
      if (element->kind == AnimSequencer::eTrackCell) {
        drawCell(context, static_cast<const AnimCell*>(element->payload), element->orientedBox,
                 colour);
      } else if (element->kind == AnimSequencer::eTrackGenerator) {
        drawGenerator(context, static_cast<const AnimGenerator*>(element->payload),
                      element->orientedBox, colour);
      }
    }
  }
  for (const sBBTreeNode* child = node->firstChild; child != nullptr; child = child->next) {
    if (!view.intersect(child->box)) continue;
    drawSequencer(context, static_cast<const AnimSequencer*>(child->payload), child, colour, view);
  }
}

void AnimationUnit::drawCell(DrawContext* context, const AnimCell* cell, sOBB const& box,
                             sColorF const& colour) {
  if ((cell->getAttribute() & AnimCell::eAttributeVisible) == 0) return;
  setBlendMode(context, cell->getBlendMode());
  const sVector a0 = box.axis0 * box.half.x;
  const sVector a1 = box.axis1 * box.half.y;
  const sColor vertexColour = sColorF(cell->getColor()) * colour;
  const sTexcoord uv = cell->getUV();
  const sSize size = cell->getSize();
  const unsigned int u1 = uv.x + size.width;
  const unsigned int v1 = uv.y + size.height;
  TexturedVertex* vertex =
      static_cast<TexturedVertex*>(context->allocateVertices(DrawContext::ePrimitiveQuads, 4));
  // The corners of an unturned cell go row by row: upper left, upper right, lower left, lower
  // right. With a horizontal flip a0 points left, so the first corner lies on the right but keeps
  // the left texture edge.
  setVertex(vertex[0], box.center - a0 - a1, vertexColour, uv.x, uv.y);
  setVertex(vertex[1], box.center + a0 - a1, vertexColour, u1, uv.y);
  setVertex(vertex[2], box.center - a0 + a1, vertexColour, uv.x, v1);
  setVertex(vertex[3], box.center + a0 + a1, vertexColour, u1, v1);
}

void AnimationUnit::drawGenerator(DrawContext* context, const AnimGenerator* generator,
                                  sOBB const& box, sColorF const& colour) {
  setBlendMode(context, generator->getBlendMode());
  // A particle at p is drawn at M (Position + p): the box's centre less the bounds' centre is
  // M's image of Position. The axes are M's as they are, so an empty box divides by nothing.
  const sVector ax = box.axis0;
  const sVector ay = box.axis1;
  const sVector centre = generator->getBoundingBox().getCenter();
  // With Position (10, 0), bounds centred on (3, 2) and no transform, the box's centre is (13, 2)
  // and the origin comes back as (10, 0); a corner at (1, 1) is then drawn at (11, 1).
  const sVector origin = box.center - ax * centre.x - ay * centre.y;
  const sColorF base = sColorF(generator->getColor()) * colour;
  for (unsigned int i = 0; i < generator->getMaxParticleNum(); ++i) {
    const AnimGenerator::sParticle& particle = generator->getParticle(i);
    if (!particle.isDrawn()) continue;
    sVector p0, p1;
    particle.getCorners(p0, p1);
    // The copy is made afresh for each particle, because scaling the shared colour would carry one
    // particle's fade on to the next.
    sColorF particleColour = base;
    particleColour.alpha *= particle.alpha;
    const sColor vertexColour = particleColour;
    const unsigned int u0 = particle.uv.x;
    const unsigned int v0 = particle.uv.y;
    const unsigned int u1 = u0 + particle.size.width;
    const unsigned int v1 = v0 + particle.size.height;
    TexturedVertex* vertex =
        static_cast<TexturedVertex*>(context->allocateVertices(DrawContext::ePrimitiveQuads, 4));
    setVertex(vertex[0], origin + ax * p0.x + ay * p0.y, vertexColour, u0, v0);
    setVertex(vertex[1], origin + ax * p1.x + ay * p0.y, vertexColour, u1, v0);
    setVertex(vertex[2], origin + ax * p0.x + ay * p1.y, vertexColour, u0, v1);
    setVertex(vertex[3], origin + ax * p1.x + ay * p1.y, vertexColour, u1, v1);
  }
}
