/*
 * Gives the editable keys their named properties and editors, and maps value type codes to key
 * classes and record layouts. A derived makePropertyList or makeUIList first runs the SequencerKey
 * version and then appends its own entries, so the common ones come first. To find the key class
 * for a control, sequencerKeyType turns the control into a code, findSequencerKeyRow turns the
 * code into a table row, and the row's keyType function returns the type info.
 */
#include "sequencer/sequencerkey.h"

#include "editors/uiresourcecontrol.h"
#include "editors/uitextcontrol.h"
#include "engine/resourceproperty.h"
#include "foundation/utils.h"
#include "object/control.h"
#include "object/property.h"
#include "object/propertylist.h"

SequencerKey::SequencerKey() : mFrame(0), mInterpolateType(0), mTriggerOnly(0), mLaneName() {}

SequencerKey::~SequencerKey() {}

void SequencerKey::makePropertyList(PropertyList& list) {
  list.add(new ReferenceProperty<unsigned short>("frame", &mFrame, 0));
  list.add(new ReferenceProperty<unsigned char>("interpolate_type", &mInterpolateType, 0));
  list.add(new ReferenceProperty<unsigned char>("trigger_only", &mTriggerOnly, 0));
}

void SequencerKey::makeUIList(List<UIBase>& list) {
  // The control below is given this table by pointer with its length, 4, passed apart, so a new
  // row needs that number raised as well. The codes are those of
  // SequencerResource::eInterpolateType.
  static const PropertyControl::sEnumInfo kInterpolateTypes[] = {{"CONSTANT", 0},
                                                                 {"LINEAR", 1},
                                                                 {"HERMITE", 2},
                                                                 {"TRIGGER", 3}};
  // The upper limit is the largest frame the 12-bit field of a playable key record can hold.
  // mFrame itself has 16 bits and setFrame stores its argument unchecked, so the limit is set here
  // at the editor.
  list.addLast(new UIParameterControl(new ReferenceProperty<unsigned short>("frame", &mFrame, 0),
                                      0LL, 4095LL, false, UIControl::eModeDecimal,
                                      UIControl::kCurrentIndex, 0));
  // The factory's choice over a value table is the editable enumeration editor.
  PropertyControl interpolation(new ReferenceProperty<unsigned char>("interpolate_type",
                                                                     &mInterpolateType, 0),
                                kInterpolateTypes, 4);
  // When the factory returns null the panel simply goes without this choice. The trigger-only flag
  // is read once, while the editor is built; a later setTriggerOnly does not reach an editor that
  // already exists.
  if (UIBase* editor = Utils::makeUIFromControl(&interpolation)) {
    if (isTriggerOnly()) editor->disable();
    list.addLast(editor);
  }
}

template <typename T>
void SequencerUniqueKey<T>::makePropertyList(PropertyList& list) {
  SequencerKey::makePropertyList(list);
  list.add(new ReferenceProperty<T>("parameter", &mParameter, 0));
}

template <typename T>
void SequencerUniqueKey<T>::makeUIList(List<UIBase>& list) {
  SequencerKey::makeUIList(list);
  // The name is the lane's text, not copied: the editor lives no longer than the key's panel.
  PropertyControl* control =
      new PropertyControl(new ReferenceProperty<T>(mLaneName.c_str(), &mParameter, 0));
  // The lane name is taken at this call, so setLaneName has to run before the panel is built. The
  // control is deleted whether or not an editor came back.
  if (UIBase* editor = Utils::makeUIFromControl(control)) list.addLast(editor);
  delete control;
}

// The registry's order of the keys is the order of these definitions.
UniqueTypeInfo<SequencerUniqueKey<void>> SequencerUniqueKey<void>::mTypeInfo(
    "SequencerUniqueKey<void>", "SequencerKey");
// The two template functions above are defined in this source file alone, so the explicit
// instantiation here is what the header's extern template declarations link against. The void and
// ResourceBase keys are full specialisations outside the type list and get their type info written
// out by hand.
#define QUORVEL_SEQUENCER_KEY_DEFINE_(T, Name)                                                  \
  template <>                                                                                   \
  UniqueTypeInfo<SequencerUniqueKey<T>> SequencerUniqueKey<T>::mTypeInfo(Name, "SequencerKey"); \
  template class SequencerUniqueKey<T>;
QUORVEL_SEQUENCER_KEY_TYPES(QUORVEL_SEQUENCER_KEY_DEFINE_)
#undef QUORVEL_SEQUENCER_KEY_DEFINE_
UniqueTypeInfo<SequencerUniqueKey<ResourceBase>> SequencerUniqueKey<ResourceBase>::mTypeInfo(
    "SequencerUniqueKey<ResourceBase>", "SequencerKey");

SequencerUniqueKey<ResourceBase>::SequencerUniqueKey()
    : mpResource(nullptr), mResourceTypeID(0xFFFFFFFFu) {
  // 3 is TRIGGER in the interpolation table, and the flag makes the base makeUIList disable that
  // choice.
  mInterpolateType = 3;
  mTriggerOnly = 1;
}

SequencerUniqueKey<ResourceBase>::~SequencerUniqueKey() {
  if (mpResource != nullptr) mpResource->release();
}

void SequencerUniqueKey<ResourceBase>::setResource(ResourceBase* resource) {
  // Null is accepted and just drops the held resource. If the held resource has one reference and
  // is passed again, its count goes 1, 2, 1 instead of touching 0.
  if (resource != nullptr) resource->addRef();
  if (mpResource != nullptr) mpResource->release();
  mpResource = resource;
}

void SequencerUniqueKey<ResourceBase>::makePropertyList(PropertyList& list) {
  SequencerKey::makePropertyList(list);
  list.add(new ResourceProperty("resource", ResourceBase::getStaticTypeInfo(), &mpResource, 0));
  list.add(new ReferenceProperty<unsigned int>("resource_typeid", &mResourceTypeID, 0));
}

void SequencerUniqueKey<ResourceBase>::makeUIList(List<UIBase>& list) {
  SequencerKey::makeUIList(list);
  list.addLast(
      new UIResourceControl(new ResourceProperty("resource", ResourceBase::getStaticTypeInfo(),
                                                 &mpResource, 0),
                            false, UIControl::kCurrentIndex));
}

namespace {

template <typename T>
const TypeInfo* keyTypeOf() {
  return SequencerUniqueKey<T>::getStaticTypeInfo();
}

// Stride and parts as the playable records lay them out; values of one or two bytes sit in the
// header word's high half.
const sSequencerKeyRow kKeyRows[] = {
    {0, 129, 4, 0, 4, 0, &keyTypeOf<void>},
    {1, 130, 4, 0, 2, 1, &keyTypeOf<bool>},
    {6, 131, 4, 1, 2, 1, &keyTypeOf<unsigned char>},
    {7, 132, 4, 1, 2, 2, &keyTypeOf<unsigned short>},
    {8, 133, 8, 1, 4, 4, &keyTypeOf<unsigned int>},
    {9, 134, 12, 1, 4, 8, &keyTypeOf<u64>},
    {2, 135, 4, 1, 2, 1, &keyTypeOf<signed char>},
    {3, 136, 4, 1, 2, 2, &keyTypeOf<short>},
    {4, 137, 8, 1, 4, 4, &keyTypeOf<int>},
    {5, 138, 12, 1, 4, 8, &keyTypeOf<s64>},
    {10, 139, 8, 1, 4, 4, &keyTypeOf<float>},
    {11, 140, 12, 1, 4, 8, &keyTypeOf<double>},
    {18, 141, 8, 1, 4, 4, &keyTypeOf<sFixed>},
    {12, 0, 12, 2, 4, 8, &keyTypeOf<sSize>},
    {13, 0, 12, 2, 4, 8, &keyTypeOf<sPoint>},
    {14, 0, 20, 4, 4, 16, &keyTypeOf<sRect>},
    {15, 0, 8, 4, 4, 4, &keyTypeOf<sColor>},
    {16, 0, 20, 4, 4, 16, &keyTypeOf<sColorF>},
    {17, 0, 8, 2, 4, 4, &keyTypeOf<sTexcoord>},
    {19, 0, 12, 2, 4, 8, &keyTypeOf<sVector>},
    {23, 0, 236, 0, 4, 0, &keyTypeOf<ResourceBase>},  // the resource key block
};

}  // namespace

const sSequencerKeyRow* findSequencerKeyRow(unsigned int keyType) {
  // Rows use 0 for a code they lack, so without this test a 0 from sequencerKeyType would match
  // the first row, the void key.
  if (keyType == 0) return nullptr;
  for (const sSequencerKeyRow& row : kKeyRows) {
    // Either code finds the row: 10 and 139 both give the float row, with a stride of 8 and the
    // value at byte 4.
    if (row.propertyType == keyType || row.triggerType == keyType) return &row;
  }
  return nullptr;
}

// The control must not be null. Its type is tested before each static_cast, which does no check of
// its own.
unsigned int sequencerKeyType(const ControlBase* control) {
  if (control->getType() == ControlBase::eControlProperty) {
    const PropertyBase* property = static_cast<const PropertyControl*>(control)->getProperty();
    return property != nullptr ? property->getType() : 0;
  }
  if (control->getType() == ControlBase::eControlTrigger) {
    return static_cast<const TriggerControlBase*>(control)->getArgumentType();
  }
  return 0;
}
