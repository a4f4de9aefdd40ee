/*
 * Sorts the tracks of an animation by kind and counts them, nested animations included, so that a
 * drawing unit can size its trees beforehand. Binding a resource creates the texture it names and
 * then runs the count, which must be run again, innermost player first, once a nested player has
 * changed. The editable resource supplies the other half: choosing a texture stores its path in
 * the data block that binding reads.
 */
#include "animation/animsequencer.h"

#include <cstring>

#include "animation/animation.h"
#include "engine/resourceproperty.h"
#include "engine/resourcesystem.h"
#include "engine/textureresource.h"
#include "foundation/debug.h"
#include "foundation/list.h"
#include "foundation/utils.h"
#include "object/control.h"
#include "object/property.h"
#include "object/propertylist.h"

UniqueTypeInfo<AnimSequencer> AnimSequencer::mTypeInfo("AnimSequencer", "Sequencer");
UniqueTypeInfo<AnimResource> AnimResource::mTypeInfo("AnimResource",
                                                     "SequencerResourceIntermediate");

// ---------------------------------------------------------------------------------------------
// AnimSequencer

AnimSequencer::AnimSequencer(AllocatorBase* allocator)
    : Sequencer(allocator),
      mPosition(0, 0),
      mColor(sColor::White),
      mOrientation(sFixed::Zero),
      mpTexture(nullptr),
      mpTrackKinds(nullptr),
      mKindNum(0),
      mCountedBuild(0),
      mSequencerNum(0),
      mCellNum(0),
      mCollisionNum(0),
      mGeneratorNum(0) {}

AnimSequencer::~AnimSequencer() {
  if (mpTexture != nullptr) mpTexture->release();
  mpTexture = nullptr;
  freeKinds();
}

void AnimSequencer::makePropertyList(PropertyList& list) {
  list.add(new IndirectResourceProperty("Resource", this, &AnimSequencer::getResource,
                                        &AnimSequencer::setResource, 0));
  list.add(new ReferenceProperty<sPoint>("Position", &mPosition, 0));
  list.add(new ReferenceProperty<sFixed>("Orientation", &mOrientation, 0));
  list.add(new ReferenceProperty<sColor>("Color", &mColor, 0));
}

void AnimSequencer::makeControlList(List<ControlBase>& list) {
  list.addLast(new PropertyControl(new IndirectResourceProperty("Resource", this,
                                                                &AnimSequencer::getResource,
                                                                &AnimSequencer::setResource, 0),
                                   AnimResource::getStaticTypeInfo()));
  list.addLast(new TriggerControl<unsigned int>("Seek", this, &Sequencer::seek));
  list.addLast(new TriggerControl<void>("Play", this, &Sequencer::play));
  list.addLast(new TriggerControl<void>("Stop", this, &Sequencer::stop));
  list.addLast(new PropertyControl(new ReferenceProperty<sPoint>("Position", &mPosition, 0)));
  list.addLast(new PropertyControl(new ReferenceProperty<sFixed>("Orientation", &mOrientation, 0)));
  list.addLast(new PropertyControl(new ReferenceProperty<sColor>("Color", &mColor, 0)));
}

// Generators get the time step here and go no further; other objects are left to the base class,
// and a track without an object does nothing.
void AnimSequencer::applyObjectDependedTask(sTrackData* track, sFixed delta) {
  if (track->object == nullptr) return;
  if (track->object->getTypeInfo() == AnimGenerator::getStaticTypeInfo()) {
    static_cast<AnimGenerator*>(track->object)->update(delta);
    return;
  }
  Sequencer::applyObjectDependedTask(track, delta);
}

// The counts go with the kinds, so until the next recount every track reads as eTrackOther and the
// totals are 0.
void AnimSequencer::freeKinds() {
  deallocate(mpTrackKinds);
  mpTrackKinds = nullptr;
  mKindNum = 0;
  mSequencerNum = 0;
  mCellNum = 0;
  mCollisionNum = 0;
  mGeneratorNum = 0;
}

void AnimSequencer::setResource(SequencerResource* resource) {
  // A null resource or one of another sequence type is ignored as a whole: the old binding,
  // texture and counts stay. So this call cannot unbind a player.
  if (resource == nullptr || resource->getSequenceType() != SequencerResource::eSequenceAnimation)
    return;
  if (mpTexture != nullptr) mpTexture->release();
  mpTexture = nullptr;
  // The kinds describe the old tracks by index, so they go before the base class takes the new
  // resource.
  freeKinds();
  Sequencer::setResource(resource);
  if (ResourceSystem* system = ResourceSystem::getInstance()) {
    // The data names a texture only when it ends with a NUL inside its block.
    const char* name = nullptr;
    const u32 size = resource->getTypeDependentDataSize();
    const char* data = static_cast<const char*>(resource->getTypeDependentData());
    // A path of 10 characters is stored as 11 bytes, so the zero is looked for at data[10].
    // Without it, reading the name would run past the block.
    if (data != nullptr && size != 0 && data[size - 1] == '\0') name = data;
    mpTexture = system->createResource<TextureResource>(name);
  }
  recount();
}

// Tracks are taken in order, so when a limit is reached the earlier ones keep their place. Nested
// players must have been counted before, as their totals are read here and not worked out.
void AnimSequencer::recount() {
  freeKinds();
  mCountedBuild = getBuildCount();
  if (mTrackNum == 0 || mpTrackArray == nullptr) return;
  mpTrackKinds = static_cast<u8*>(allocate(mTrackNum));
  mKindNum = mTrackNum;
  u32 cells = 0, collisions = 0, generators = 0, sequencers = 0;
  u32 directCells = 0, directCollisions = 0, directGenerators = 0;
  // A track past a limit is traced and counts as any other track, so no count wraps. A direct
  // primitive is held to 255 of its kind and to the 8-bit total; the lower generator total
  // bounds only what nested animations add.
  auto countPrimitive = [](u32& direct, u32& total, const char* name, u8 counted) -> u8 {
    // With 250 cells already brought in by nested animations, five direct ones still fit and the
    // sixth becomes eTrackOther. Such a track gets no record in the unit's trees.
    if (direct >= kMaxDirectCount || total >= kMaxDirectCount) {
      DEV_TRACE("Too many %s.\n", name);
      return eTrackOther;
    }
    ++direct;
    ++total;
    return counted;
  };
  for (u32 t = 0; t < mTrackNum; ++t) {
    u8 kind = eTrackOther;
    const ObjectBase* object = mpTrackArray[t].object;
    const TypeInfo* type = object != nullptr ? object->getTypeInfo() : nullptr;
    if (type == nullptr) {
    } else if (type == AnimCell::getStaticTypeInfo()) {
      kind = countPrimitive(directCells, cells, "cell", eTrackCell);
    } else if (type == AnimCollision::getStaticTypeInfo()) {
      kind = countPrimitive(directCollisions, collisions, "collision", eTrackCollision);
    } else if (type == AnimGenerator::getStaticTypeInfo()) {
      kind = countPrimitive(directGenerators, generators, "generator", eTrackGenerator);
    } else if (type == AnimSequencer::getStaticTypeInfo()) {
      const AnimSequencer* nested = static_cast<const AnimSequencer*>(object);
      // A nested player adds itself and those below it: with 2 counted so far and a nested one
      // that holds 3, the sum is 6. All four sums are tested before one is stored, so a nested
      // animation is taken whole or leaves the totals as they were.
      const u32 s = sequencers + 1 + nested->getAnimSequencerNum();
      const u32 c = cells + nested->getAnimCellNum();
      const u32 k = collisions + nested->getAnimCollisionNum();
      const u32 g = generators + nested->getAnimGeneratorNum();
      if (s > kMaxTotalSequencer) {
        DEV_TRACE("Too many sequencer.\n");
      } else if (c > kMaxTotalCell) {
        DEV_TRACE("Too many cell.\n");
      } else if (k > kMaxTotalCollision) {
        DEV_TRACE("Too many collision.\n");
      } else if (g > kMaxTotalGenerator) {
        DEV_TRACE("Too many generator.\n");
      } else {
        sequencers = s;
        cells = c;
        collisions = k;
        generators = g;
        kind = eTrackSequencer;
      }
    }
    mpTrackKinds[t] = kind;
  }
  // The narrowing rests on the limits above: a total of 256 would be stored as 0.
  mSequencerNum = static_cast<u8>(sequencers);
  mCellNum = static_cast<u8>(cells);
  mCollisionNum = static_cast<u8>(collisions);
  mGeneratorNum = static_cast<u8>(generators);
}

// The index is checked against both numbers, because the track count can change after the kinds
// were made. Past either, the track reads as eTrackOther, which buildTrees skips.
unsigned int AnimSequencer::getTrackType(unsigned int index) const {
  if (index >= mTrackNum || index >= mKindNum || mpTrackKinds == nullptr) return eTrackOther;
  return mpTrackKinds[index];
}

// ---------------------------------------------------------------------------------------------
// AnimResource

AnimResource::AnimResource() : mpTexture(nullptr) { setSequenceType(eSequenceAnimation); }

AnimResource::~AnimResource() {
  if (mpTexture != nullptr) mpTexture->release();
  mpTexture = nullptr;
}

void AnimResource::makePropertyList(PropertyList& list) {
  SequencerResourceIntermediate::makePropertyList(list);
  list.add(new IndirectResourceProperty("texture", this, &AnimResource::getTexture,
                                        &AnimResource::setTexture, 0));
}

bool AnimResource::load(Stream& stream) {
  // A reload starts empty: a file without a texture must not keep the one held before.
  if (mpTexture != nullptr) mpTexture->release();
  mpTexture = nullptr;
  const bool loaded = SequencerResourceIntermediate::load(stream);
  // setTexture marks the resource modified, so the flags are cleared after the load, whether it
  // succeeded or not.
  clearModify();
  clearUpdate();
  return loaded;
}

const char* AnimResource::getExtension() const { return "asq.xml"; }

const char* AnimResource::getFilter() const { return "asq.xml|Animation Sequence"; }

// Keeps the held texture and its stored path in step; the stored bytes are what
// AnimSequencer::setResource looks for. Null leaves neither, with a data size of 0.
void AnimResource::setTexture(TextureResource* texture) {
  // The new reference first: the texture held may be the one set again.
  if (texture != nullptr) texture->addRef();
  if (mpTexture != nullptr) mpTexture->release();
  mpTexture = nullptr;
  mTypeDependentDataSize = 0;
  deallocate(mpTypeDependentData);
  mpTypeDependentData = nullptr;
  mpTexture = texture;
  if (texture != nullptr) {
    const AutoString path = Utils::getResourcePath(texture->getPath().c_str());
    // strlen needs a real string, so a null path is stored as a single zero byte.
    const char* text = path.c_str() != nullptr ? path.c_str() : "";
    const u32 length = static_cast<u32>(std::strlen(text));
    char* data = static_cast<char*>(allocate(length + 1));
    std::memcpy(data, text, length + 1);
    mpTypeDependentData = data;
    mTypeDependentDataSize = length + 1;
  }
  setModify();
}
