// Animation units: the slots they play, the boxes of the cells, collisions and generators of
// the played animation placed through the unit and the nesting, and trees that follow a
// nested animation rebound while it plays.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "animation/animation.h"
#include "animation/animationlist.h"
#include "animation/animationunit.h"
#include "animation/animsequencer.h"
#include "object/control.h"
#include "tests/animation/tracktesting.h"
#include "tests/support/resourcetesting.h"

// Points compare by their raw words and print as numbers.
inline bool operator==(sVector const& a, sVector const& b) {
  // The comparison is exact, so it suits results without rounding; turned boxes are compared with
  // a tolerance instead.
  return a.x.mValue == b.x.mValue && a.y.mValue == b.y.mValue;
}
// This and the operator stand outside the unnamed namespace because the test library and
// std::vector find them by argument-dependent lookup, in the namespace of sVector.
inline void PrintTo(sVector const& p, std::ostream* out) {
  *out << "(" << float(p.x) << ", " << float(p.y) << ")";
}

namespace {

typedef SequencerResource SR;
using testing_tracks::addTracks;

sVector v(float x, float y) { return sVector(sFixed(x), sFixed(y)); }

// The four corners in the order the unit records a quad's vertices.
std::vector<sVector> corners(sOBB const& box) {
  // A box centred on (110, 50) with halves (10, 5) and upright axes gives (100, 45), (120, 45),
  // (100, 55), (120, 55). A flip reverses the step along one axis, which swaps corners and leaves
  // the outline alone.
  const sVector a0 = box.axis0 * box.half.x;
  const sVector a1 = box.axis1 * box.half.y;
  return {box.center - a0 - a1, box.center + a0 - a1, box.center - a0 + a1, box.center + a0 + a1};
}

// Each test fills the slots of mpList, hands the list to mpUnit and starts a slot. The tests then
// change the live track objects, update the unit and look at the elements in its trees.
class AnimationUnits : public ResourceFixture {
 protected:
  void SetUp() override {
    ResourceFixture::SetUp();
    mpList = new AnimationListIntermediate;
    mpUnit = new AnimationUnit;
  }
  void TearDown() override {
    delete mpUnit;
    mpList->release();
    ResourceFixture::TearDown();
  }
  // An animation in slot 0 with a cell track, a collision track and a generator track.
  AnimResource* addAnimation(u32 slot) {
    AnimResource* animation = new AnimResource;
    animation->setFPS(60);
    animation->setEndFrame(100);
    // The order of these calls fixes the track numbers that the tests pass to object(): 0 for the
    // cell, 1 for the collision, 2 for the generator.
    animation->addTrack(AnimCell::getStaticTypeInfo(), "cell");
    animation->addTrack(AnimCollision::getStaticTypeInfo(), "box");
    animation->addTrack(AnimGenerator::getStaticTypeInfo(), "gen");
    mpList->setAnimation(slot, animation);
    // The list keeps its own reference, so the returned pointer is borrowed and is valid while the
    // slot holds the animation.
    animation->release();
    return animation;
  }
  // Meant for use once a slot is playing, since it looks up the player by the current slot.
  AnimSequencer* current() const { return mpUnit->getSequencer(mpUnit->getCurrentAnimation()); }
  template <class T>
  T* object(u32 track) const {
    // This is the object the player itself holds, so a change to it shows after the unit's next
    // update.
    return current()->getTrackArray()[track].object->cast<T>();
  }
  const sBBTreeElement* element(const sBBTreeNode& node, u32 index) const {
    const sBBTreeElement* e = node.firstElement;
    // Elements are linked, not indexed; the walk ends with null if there are fewer than index + 1.
    for (u32 i = 0; e != nullptr && i < index; ++i) e = e->next;
    return e;
  }
  // A track "N" of animation players whose "Resource" lane names an animation at a frame.
  static void addNestedKey(AnimResource* sequence, u32 frame, const char* path) {
    // The track and its lane are made on the first call only; later calls just add a key.
    if (!sequence->isExistTrack("N")) {
      sequence->addTrack(AnimSequencer::getStaticTypeInfo(), "N");
      // A temporary player supplies the control that describes the lane. The controls belong to
      // this function, which deletes them after the lane is added.
      AnimSequencer player(nullptr);
      List<ControlBase> controls;
      player.makeControlList(controls);
      sequence->addLane("N", *controls.begin());
      for (LinkIterator<ControlBase> it = controls.begin(); it != controls.end(); ++it) delete *it;
    }
    sequence->addKey("N", "Resource", frame, SR::eInterpolateTrigger);
    u8* key = static_cast<u8*>(sequence->findNativeKey("N", "Resource", frame));
    ASSERT_NE(key, nullptr);
    // The key is filled in by hand: the resource's type id, its path and the hash of that path.
    // The path area is cleared first so that no old bytes follow the terminator, and the path with
    // its terminator must fit in kResourcePathSize.
    SR::writeWord(key + 4, AnimResource::getStaticTypeInfo()->getID());
    std::memset(key + SR::kResourcePathOffset, 0, SR::kResourcePathSize);
    std::memcpy(key + SR::kResourcePathOffset, path, std::strlen(path) + 1);
    SR::writeWord(key + SR::kResourceHashOffset, AutoString(path).hash());
  }
  void saveCells(const char* name, int cells) {
    AnimResource animation;
    animation.setEndFrame(100);
    addTracks(&animation, AnimCell::getStaticTypeInfo(), "", cells);
    // A nested key finds this file by the bare name, without folder or extension.
    TextFileStream stream(intermediatePath(std::string(name) + ".asq.xml").c_str(),
                          FileStream::eModeWrite);
    ASSERT_TRUE(animation.save(stream));
  }

  AnimationListIntermediate* mpList = nullptr;
  AnimationUnit* mpUnit = nullptr;
};

TEST_F(AnimationUnits, OnlyAnOccupiedOtherSlotStartsAnAnimation) {
  // All bits set means that no animation is current, and the frame then reads 65535.
  EXPECT_EQ(mpUnit->getCurrentAnimation(), 0xFFFFFFFFu);
  EXPECT_EQ(mpUnit->getCurrentFrame(), 65535u);
  // Without a list there is nothing to start, so the call has no effect.
  mpUnit->setCurrentAnimation(0);
  EXPECT_EQ(mpUnit->getCurrentAnimation(), 0xFFFFFFFFu);
  addAnimation(0);
  addAnimation(3);
  mpUnit->setAnimationList(mpList);
  EXPECT_EQ(mpUnit->getCurrentAnimation(), 0xFFFFFFFFu);
  // Slot 1 is empty, 64 is one past the last slot, and the last value is far out of range; each
  // leaves the unit without an animation.
  for (u32 slot : {1u, 64u, 0xFFFFFFFEu}) {
    mpUnit->setCurrentAnimation(slot);
    EXPECT_EQ(mpUnit->getCurrentAnimation(), 0xFFFFFFFFu) << slot;
  }
  mpUnit->setCurrentAnimation(3);
  EXPECT_EQ(mpUnit->getCurrentAnimation(), 3u);
  // At 60 FPS an update of 4.0 moves the play head four frames.
  mpUnit->update(4.0f);
  EXPECT_EQ(mpUnit->getCurrentFrame(), 4u);
  // The playing animation does not restart.
  mpUnit->setCurrentAnimation(3);
  EXPECT_EQ(mpUnit->getCurrentFrame(), 4u);
  // Changing slots starts the new animation at frame 0 and stops the player of the old one.
  mpUnit->setCurrentAnimation(0);
  EXPECT_EQ(mpUnit->getCurrentFrame(), 0u);
  EXPECT_FALSE(mpUnit->getSequencer(3)->isPlaying());
  mpUnit->setCurrentFrame(7);
  EXPECT_EQ(mpUnit->getCurrentFrame(), 7u);
  // Setting the held list again keeps it alive and ends the animation.
  mpUnit->setAnimationList(mpUnit->getAnimationList());
  EXPECT_EQ(mpUnit->getAnimationList(), mpList);
  EXPECT_EQ(mpUnit->getCurrentAnimation(), 0xFFFFFFFFu);
  mpUnit->setAnimationList(nullptr);
  EXPECT_EQ(mpUnit->getSequencer(0), nullptr);
}

TEST_F(AnimationUnits, CellQuadsFollowTheUnitAndTheFlips) {
  addAnimation(0);
  mpUnit->setAnimationList(mpList);
  mpUnit->setCurrentAnimation(0);
  mpUnit->setPosition(v(100, 50));
  AnimCell* cell = object<AnimCell>(0);
  cell->setPosition(sPoint(10, 0));
  cell->setSize(sSize{20, 10});
  struct Case {
    unsigned int attribute;
    std::vector<sVector> quad;
  };
  const Case cases[] = {
      {0, {v(100, 45), v(120, 45), v(100, 55), v(120, 55)}},
      {AnimCell::eAttributeHFlip, {v(120, 45), v(100, 45), v(120, 55), v(100, 55)}},
      {AnimCell::eAttributeVFlip, {v(100, 55), v(120, 55), v(100, 45), v(120, 45)}},
      {AnimCell::eAttributeHFlip | AnimCell::eAttributeVFlip,
       {v(120, 55), v(100, 55), v(120, 45), v(100, 45)}},
  };
  for (const Case& c : cases) {
    // The flips are tested one by one with the visible bit added.
    cell->setAttribute(c.attribute | AnimCell::eAttributeVisible);
    mpUnit->update(0.0f);
    const sBBTreeElement* e = element(mpUnit->getCellTree(), 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, 1u);
    EXPECT_EQ(corners(e->orientedBox), c.quad) << c.attribute;
    // A flip mirrors the cell about its own centre, so the upright bounds are the same in each
    // case.
    EXPECT_EQ(e->box.min, v(100, 45));
    EXPECT_EQ(e->box.max, v(120, 55));
  }
  // Turned by a quarter and doubled, about the unit's position.
  mpUnit->setScale(v(2, 2));
  mpUnit->setOrientation(sFixed(90.0f));
  cell->setAttribute(AnimCell::eAttributeVisible);
  mpUnit->update(0.0f);
  const sBBTreeElement* e = element(mpUnit->getCellTree(), 0);
  // Before the turn the cell spans x 0 to 20 and y -5 to 5 about the unit, doubled to 0 to 40 and
  // -10 to 10. The quarter turn swaps the axes, giving x 100 - 10 to 100 + 10 and y 50 to 50 + 40.
  EXPECT_NEAR(float(e->box.min.x), 90.0f, 0.01f);
  EXPECT_NEAR(float(e->box.max.x), 110.0f, 0.01f);
  EXPECT_NEAR(float(e->box.min.y), 50.0f, 0.01f);
  EXPECT_NEAR(float(e->box.max.y), 90.0f, 0.01f);
}

TEST_F(AnimationUnits, CollisionBoxesAreNormalised) {
  addAnimation(0);
  mpUnit->setAnimationList(mpList);
  mpUnit->setCurrentAnimation(0);
  mpUnit->setScale(v(3, 1));
  AnimCollision* box = object<AnimCollision>(1);
  box->setPosition(sPoint(4, 0));
  box->setSize(sSize{10, 6});
  mpUnit->update(0.0f);
  const sBBTreeElement* e = element(mpUnit->getCollisionTree(), 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->kind, 2u);
  // The unit's scale goes into the half sizes and the axes keep length 1: half the width is 10 / 2
  // * 3 = 15. The centre is scaled too, to 4 * 3 = 12, so x runs from 12 - 15 = -3 to 12 + 15 =
  // 27.
  EXPECT_NEAR(float(e->orientedBox.axis0.x), 1.0f, 0.001f);
  EXPECT_NEAR(float(e->orientedBox.half.x), 15.0f, 0.01f);
  EXPECT_NEAR(float(e->orientedBox.half.y), 3.0f, 0.01f);
  EXPECT_EQ(e->box.min, v(-3, -3));
  EXPECT_EQ(e->box.max, v(27, 3));
}

TEST_F(AnimationUnits, GeneratorBoundsMoveWithItsPositionUnderRotation) {
  addAnimation(0);
  mpUnit->setAnimationList(mpList);
  mpUnit->setCurrentAnimation(0);
  mpUnit->setPosition(v(50, 50));
  mpUnit->setOrientation(sFixed(90.0f));
  AnimGenerator* generator = object<AnimGenerator>(2);
  generator->setPosition(sPoint(20, 0));
  // One particle with no radius, speed or scale variation stays at the generator's position, so
  // the bounds can be predicted. Its life of 1000 far outlasts the single step below.
  generator->setMaxParticleNum(1);
  generator->setOuterRadius(0);
  generator->setInnerRadius(0);
  generator->setSpeed(0.0f);
  generator->setSpeedRange(0.0f);
  generator->setScaleRange(0.0f);
  generator->setScale(1.0f);
  generator->setLifeDuration(1000);
  generator->generate(1);
  generator->update(sFixed::One);
  const sSize size = generator->getParticle(0).size;
  mpUnit->update(0.0f);
  // The generator shares the drawing tree with the cell, which is element 0; the collision track
  // goes into the other tree.
  const sBBTreeElement* e = element(mpUnit->getCellTree(), 1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->kind, 3u);
  // The generator's (20, 0) turned by a quarter lies 20 along the view's y from the unit.
  const sAABB bounds = generator->getBoundingBox();
  const sMatrix turn(v(1, 1), sFixed(90.0f), v(50, 50));
  // The bounds are relative to the generator, so its position is added before the turn. Adding it
  // afterwards would put the centre near (70, 50) instead of 20 along y.
  const sVector expected = turn.transform(v(20, 0) + bounds.getCenter());
  EXPECT_NEAR(float(e->orientedBox.center.x), float(expected.x), 0.01f);
  EXPECT_NEAR(float(e->orientedBox.center.y), float(expected.y), 0.01f);
  EXPECT_NEAR(float(e->orientedBox.center.x), 50.0f, 0.01f);
  EXPECT_NEAR(std::abs(float(e->orientedBox.center.y) - 50.0f), 20.0f, 0.01f);
  // The turn is carried by the box's axes, so the half sizes remain those of the unturned bounds.
  // Half the width equals one full particle width.
  EXPECT_EQ(e->orientedBox.half, bounds.getExtent());
  EXPECT_EQ(float(bounds.getExtent().x), float(size.width));
}

TEST_F(AnimationUnits, ANestedAnimationReboundWhilePlayingGetsNewRecords) {
  saveCells("one", 1);
  saveCells("three", 3);
  AnimResource* outer = new AnimResource;
  outer->setFPS(60);
  outer->setEndFrame(100);
  outer->addTrack(AnimCell::getStaticTypeInfo(), "own");
  // The nested player is bound to the one-cell animation at frame 0 and to the three-cell one at
  // frame 5.
  addNestedKey(outer, 0, "one");
  addNestedKey(outer, 5, "three");
  mpList->setAnimation(0, outer);
  outer->release();
  testing::internal::CaptureStderr();
  mpUnit->setAnimationList(mpList);
  mpUnit->setCurrentAnimation(0);
  mpUnit->update(1.0f);
  // Gathers the payloads of the first child node, where the nested animation's elements are kept
  // apart from the unit's own. Without a child the result is empty.
  auto nestedCells = [this]() {
    const sBBTreeNode* child = mpUnit->getCellTree().firstChild;
    std::vector<const void*> payloads;
    for (const sBBTreeElement* e = child != nullptr ? child->firstElement : nullptr; e; e = e->next)
      payloads.push_back(e->payload);
    return payloads;
  };
  EXPECT_EQ(nestedCells().size(), 1u);
  // The play head goes from frame 1 to 7 and passes the key at 5 within one step, so the tree has
  // to be renewed in that same update.
  mpUnit->update(6.0f);
  testing::internal::GetCapturedStderr();
  AnimSequencer* nested = current()->getTrackArray()[1].object->cast<AnimSequencer>();
  ASSERT_NE(nested, nullptr);
  ASSERT_EQ(nested->getTrackNum(), 3u);
  std::vector<const void*> live;
  // Comparing addresses, not just counts, shows that the elements refer to the track objects of
  // the new binding and not to those of the old one.
  for (u32 t = 0; t < 3; ++t) live.push_back(nested->getTrackArray()[t].object);
  EXPECT_EQ(nestedCells(), live);
  // One cell of the outer animation and three nested ones.
  EXPECT_EQ(current()->getAnimCellNum(), 4u);
  EXPECT_EQ(element(mpUnit->getCellTree(), 0)->payload, current()->getTrackArray()[0].object);
}

// More than 127 generators as direct tracks are all counted, so all are in the drawing tree.
TEST_F(AnimationUnits, EveryDirectGeneratorIsInTheDrawingTree) {
  AnimResource* animation = new AnimResource;
  animation->setEndFrame(100);
  // 130 is above the total of 127 that limits nested generators but below the 255 allowed for
  // direct tracks.
  addTracks(animation, AnimGenerator::getStaticTypeInfo(), "g", 130);
  mpList->setAnimation(0, animation);
  animation->release();
  testing::internal::CaptureStderr();
  mpUnit->setAnimationList(mpList);
  mpUnit->setCurrentAnimation(0);
  mpUnit->update(1.0f);
  const std::string traces = testing::internal::GetCapturedStderr();
  EXPECT_EQ(traces.find("Too many generator."), std::string::npos) << traces;
  std::vector<const void*> drawn;
  for (const sBBTreeElement* e = mpUnit->getCellTree().firstElement; e != nullptr; e = e->next) {
    EXPECT_EQ(e->kind, 3u);
    drawn.push_back(e->payload);
  }
  std::vector<const void*> generators;
  for (u32 t = 0; t < current()->getTrackNum(); ++t)
    generators.push_back(current()->getTrackArray()[t].object);
  // The count is checked separately, because two equally short lists would also compare equal. The
  // comparison below then requires each generator once and in track order.
  EXPECT_EQ(drawn.size(), 130u);
  EXPECT_EQ(drawn, generators);
}

}  // namespace
