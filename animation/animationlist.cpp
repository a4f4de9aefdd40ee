/*
 * Keeps a fixed array of animation resources by slot number and reads and writes it in two forms,
 * a compact binary list and an XML intermediate. Both classes work on the same slot array, in
 * which a filled slot holds one reference that releaseSlots() gives back. The binary form stores
 * only the filled slots, each as its index and resource path, and loading asks the resource system
 * for each path. The XML form leaves the slots to its property list.
 */
#include "animation/animationlist.h"

#include <cstring>

#include "animation/animsequencer.h"
#include "editors/uicontrol.h"
#include "editors/uiresourcecontrol.h"
#include "engine/resourceproperty.h"
#include "engine/resourcesystem.h"
#include "foundation/autostring.h"
#include "foundation/debug.h"
#include "foundation/utils.h"
#include "object/datareader.h"
#include "object/datawriter.h"
#include "object/propertylist.h"
#include "object/stream.h"
#include "object/xmlreader.h"
#include "object/xmlwriter.h"
#include "sequencer/sequencerresource.h"

UniqueTypeInfo<AnimationList> AnimationList::mTypeInfo("AnimationList", "ResourceBase");
UniqueTypeInfo<AnimationListIntermediate> AnimationListIntermediate::mTypeInfo(
    "AnimationListIntermediate", "AnimationList");

namespace {

const unsigned int kReadBufferSize = 1024;
// The smallest record: an index and an empty name's zero byte.
const unsigned int kMinRecordSize = 5;

}  // namespace

// ---------------------------------------------------------------------------------------------
// AnimationList

AnimationList::AnimationList() {
  setAttribute(eAttributeNative);
  // Must happen before anything else touches the slots, since releaseSlots() takes any non-null
  // pointer as a reference to give back.
  for (u32 i = 0; i < kSlotNum; ++i) mpAnimations[i] = nullptr;
}

AnimationList::~AnimationList() { releaseSlots(); }

const char* AnimationList::getExtension() const { return "aml"; }

const char* AnimationList::getFilter() const { return "aml|Animation List"; }

const TypeInfo* AnimationList::getIntermediateType() const {
  return AnimationListIntermediate::getStaticTypeInfo();
}

namespace {

// The playable list's slots as its editor shows them: no resource class is named, so none is
// taken; setting null empties the slot.
class SlotEmptyingProperty : public ResourceProperty {
 public:
  SlotEmptyingProperty(const char* name, ResourceBase** slots, unsigned int count)
      : ResourceProperty(name, ResourceBase::getStaticTypeInfo(), slots, count) {}

  void set(ResourceBase* value, unsigned int index) override {
    if (value == nullptr) ResourceProperty::set(nullptr, index);
  }
};
static_assert(sizeof(SlotEmptyingProperty) <= PropertyBase::AllocatorBlockSize,
              "a property takes one Property block");

}  // namespace

void AnimationList::makeUIList(List<UIBase>& list) {
  list.addLast(
      new UIResourceControl(new SlotEmptyingProperty("AnimationList", mpAnimations, kSlotNum),
                            false, UIControl::kCurrentIndex));
}

// An index out of range and an empty slot both give null. No reference is added for the caller,
// and the cast is unchecked, so it relies on the slot holding a SequencerResource, the type load()
// creates.
SequencerResource* AnimationList::getAnimation(unsigned int index) const {
  return index < kSlotNum ? static_cast<SequencerResource*>(mpAnimations[index]) : nullptr;
}

// Does not mark the list as modified, which lets loading and destruction use it; removeAll() is
// the variant that counts as an edit.
void AnimationList::releaseSlots() {
  for (u32 i = 0; i < kSlotNum; ++i) {
    if (mpAnimations[i] != nullptr) mpAnimations[i]->release();
    mpAnimations[i] = nullptr;
  }
}

void AnimationList::removeAll() {
  releaseSlots();
  setModify();
}

bool AnimationList::save(Stream& stream) {
  u32 count = 0;
  // The count precedes the records in the stream, so the filled slots are counted first. With
  // slots 0 and 5 filled, it is 2 and the records carry indices 0 and 5.
  for (u32 i = 0; i < kSlotNum; ++i) count += mpAnimations[i] != nullptr ? 1 : 0;
  DataWriter writer(&stream, 0);
  // Every write must reach the stream whole; a short one fails the save.
  bool written = writer.write(kMagic) == sizeof(kMagic);
  // The write stands before && so that it is still attempted after a failure, while the earlier
  // failure is kept.
  written = writer.write(u32(0)) == sizeof(u32) && written;
  written = writer.write(count) == sizeof(count) && written;
  for (u32 i = 0; i < kSlotNum && written; ++i) {
    if (mpAnimations[i] == nullptr) continue;
    // Plain assignment loses no failure here, because the loop goes on only while written is true.
    written = writer.write(i) == sizeof(i);
    const AutoString name = Utils::getResourcePath(mpAnimations[i]->getPath().c_str());
    const char* text = name.c_str() != nullptr ? name.c_str() : "";
    // The terminating zero is part of the record, hence the + 1; load() relies on it to tell a
    // whole name from a cut one.
    written = writer.writeString(text) == std::strlen(text) + 1 && written;
  }
  return written;
}

bool AnimationList::load(Stream& stream) {
  DataReader reader(&stream, kReadBufferSize);
  u8 header[kHeaderSize];
  const u32 headerBytes = reader.read(header, kHeaderSize);
  // The old slots are let go even if the header turns out short; such a stream gives an empty list
  // and still counts as loaded.
  releaseSlots();
  // A list loaded again keeps the path it has.
  if (!getPath() && stream.getPath() != nullptr) setPath(AutoString(stream.getPath()));
  if (headerBytes < kHeaderSize) return true;
  // The magic and the reserved word are not examined.
  u32 count;
  std::memcpy(&count, header + 8, sizeof count);
  // A count the rest of the file cannot hold is cut to the records that fit.
  const u32 length = stream.getLength();
  // Guards the unsigned subtraction: a length below the header size would otherwise wrap to a huge
  // remainder.
  const u32 left = length > kHeaderSize ? length - kHeaderSize : 0;
  // For example, 20 bytes after the header hold at most 4 records, so a stored count of 1000
  // becomes 4.
  if (count > left / kMinRecordSize) count = left / kMinRecordSize;
  ResourceSystem* system = ResourceSystem::getInstance();
  // One byte more than a name may hold, so that a longer one shows.
  char name[kMaxNameLength + 2];
  for (u32 r = 0; r < count && !reader.eof(); ++r) {
    u32 index;
    if (reader.read(&index, sizeof index) < sizeof index) break;
    const u32 copied = reader.readString(name, sizeof name);
    const u32 nameLength = static_cast<u32>(std::strlen(name));
    // A name without its zero byte is the end of a cut file.
    const bool terminated = copied == nameLength + 1;
    // An unterminated name that fills the buffer is merely too long and is dealt with below; a
    // shorter one means the data ran out, so reading stops.
    if (!terminated && nameLength <= kMaxNameLength) break;
    // Tested after the name has been read, so skipping this record leaves the reader past its
    // name.
    if (index >= kSlotNum) {
      DEV_TRACE("Invalid index(%d).\n", static_cast<int>(index));
      continue;
    }
    // The last record for a slot wins. The earlier animation is released first, so its reference
    // is not lost when the pointer is replaced.
    if (mpAnimations[index] != nullptr) {
      DEV_TRACE("Reduplicated index found(%d).\n", static_cast<int>(index));
      mpAnimations[index]->release();
      mpAnimations[index] = nullptr;
    }
    if (nameLength > kMaxNameLength) continue;
    if (system != nullptr) {
      // There is no addRef() here, unlike in setAnimation(): the slot takes over the reference
      // that comes with the created resource.
      mpAnimations[index] = system->createResource<SequencerResource>(name);
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// AnimationListIntermediate

AnimationListIntermediate::AnimationListIntermediate() {
  setAttribute(eAttributeIntermediate | eAttributeXml);
}

AnimationListIntermediate::~AnimationListIntermediate() {}

void AnimationListIntermediate::makePropertyList(PropertyList& list) {
  list.add(new ResourceProperty("AnimationList", AnimResource::getStaticTypeInfo(), mpAnimations,
                                kSlotNum));
}

void AnimationListIntermediate::makeUIList(List<UIBase>& list) {
  list.addLast(
      new UIControlArray(new ResourceProperty("AnimationList", AnimResource::getStaticTypeInfo(),
                                              mpAnimations, kSlotNum),
                         false, UIControl::eModeDecimal));
}

const char* AnimationListIntermediate::getExtension() const { return "aml.xml"; }

const char* AnimationListIntermediate::getFilter() const { return "aml.xml|Animation List"; }

const TypeInfo* AnimationListIntermediate::getNativeType() const {
  return AnimationList::getStaticTypeInfo();
}

// The new reference is taken before the old one is released, so putting the same animation back
// into its slot cannot destroy it in between. The index must be in range and the animation
// non-null; emptying a slot is not done here.
void AnimationListIntermediate::setAnimation(unsigned int index, AnimResource* animation) {
  DEV_CHECK(index < kSlotNum && animation != nullptr, "Invalid animation.");
  animation->addRef();
  if (mpAnimations[index] != nullptr) mpAnimations[index]->release();
  mpAnimations[index] = animation;
}

bool AnimationListIntermediate::load(Stream& stream) {
  // Slots and flags are cleared before any check, so a failed load leaves an empty, unmodified
  // list and returns false, where the binary form accepts a short stream.
  releaseSlots();
  clearModify();
  clearUpdate();
  const char* name = getTypeInfo()->getName();
  if (!isReadableSize(stream)) return false;
  XmlReader reader;
  if (!reader.parse(&stream)) return false;
  // The root tag must carry this type's name, the same name save() gives the writer; it is checked
  // before any property is read.
  if (!hasRootTag(reader, name, stream)) return false;
  reader.read(this, name);
  // A list loaded again keeps the path it has.
  if (!getPath() && stream.getPath() != nullptr) setPath(AutoString(stream.getPath()));
  // Cleared again so that whatever reading the properties and setting the path may have marked
  // does not make a freshly loaded list look edited.
  clearModify();
  clearUpdate();
  return true;
}

bool AnimationListIntermediate::save(Stream& stream) {
  XmlWriter writer(getTypeInfo()->getName());
  serialize(&writer, false, 0);
  return writer.write(&stream);
}
