/*
 * Tests PropertyControl, which describes how a property may be edited, and TriggerControl, which
 * binds a name to a member function call. Property controls are built over properties that refer
 * to one shared store, then checked for their kind, value range, table and type information. The
 * control holds a counted reference and destroys the property when the last one goes, so most
 * tests create properties with new and never delete them. Trigger controls are fired at small
 * receivers that record the call. Both sorts are duplicated, and the copy must work once the
 * original is deleted.
 */
#include "object/control.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "foundation/allocator.h"
#include "foundation/utils.h"
#include "object/objectbase.h"
#include "tests/object/propertytesting.h"
#include "tests/support/everytype.h"

namespace {

// Properties of every type code over one shared store; the descriptors take the references.
typedef sEveryTypeValues Store;

// Stands in for the object and resource kinds, which only the type code tells apart here.
class CodedProperty : public PropertyBase {
 public:
  explicit CodedProperty(unsigned int code) : PropertyBase(code, "Coded", 0) {}
};

int gDeletedProperties = 0;
// Counts destructor calls in a global, so a test can see when the property dies. The test must
// reset the counter first.
class CountedProperty : public ReferenceProperty<unsigned int> {
 public:
  using ReferenceProperty<unsigned int>::ReferenceProperty;
  ~CountedProperty() override { ++gDeletedProperties; }
};

// A flag table built in local storage, gone once the function returns.
PropertyControl* makeFlagControl(PropertyBase* property) {
  PropertyControl::sMaskInfo table[4] = {{"Visible", 1},
                                         {"Enabled", 2},
                                         {"Selected", 4},
                                         {"Locked", 8}};
  PropertyControl* control = new PropertyControl(property, table, 4);
  // Wipes the table while the control is alive. A control that had kept the pointer would now show
  // null names and zero masks. The names themselves are string literals and remain valid.
  std::memset(table, 0, sizeof(table));
  return control;
}

// The values skip 2, so the entry at index 2 holds 3 and a value cannot be mistaken for its index.
PropertyControl* makeEnumControl(PropertyBase* property) {
  PropertyControl::sEnumInfo table[3] = {{"None", 0}, {"Alpha", 1}, {"Add", 3}};
  PropertyControl* control = new PropertyControl(property, table, 3);
  std::memset(table, 0, sizeof(table));
  return control;
}

}  // namespace

TEST(PropertyControl, DefaultRangeByType) {
  Store store;
  struct Case {
    const char* label;
    PropertyBase* property;
    long long minimum;  // read from the member of the property's type
    long long maximum;
  };
  // The bounds are long long so that one table can hold both the negative minimums and 4294967295.
  const Case kIntegers[] = {
      {"s8", new ReferenceProperty<signed char>("S8", &store.mS8, 0), -128, 127},
      {"s16", new ReferenceProperty<short>("S16", &store.mS16, 0), -32768, 32767},
      {"s32", new ReferenceProperty<int>("S32", &store.mS32, 0), -2147483648ll, 2147483647},
      {"u8", new ReferenceProperty<unsigned char>("U8", &store.mU8, 0), 0, 255},
      {"u16", new ReferenceProperty<unsigned short>("U16", &store.mU16, 0), 0, 65535},
      {"u32", new ReferenceProperty<unsigned int>("U32", &store.mU32, 0), 0, 4294967295ll},
  };
  for (const Case& c : kIntegers) {
    // The control is destroyed at the end of each pass and its property with it, so c.property
    // must not be used after that.
    PropertyControl control(c.property);
    EXPECT_EQ(control.getKind(), PropertyControl::eKindRange) << c.label;
    EXPECT_EQ(control.getType(), ControlBase::eControlProperty) << c.label;
    const uNumeric& lo = control.getMinimum();
    const uNumeric& hi = control.getMaximum();
    // The bounds have to be read through the member matching the type code, because each width is
    // stored in its own member.
    switch (c.property->getType()) {
      case ePropertyS8:
        EXPECT_EQ(lo.mS8, c.minimum);
        EXPECT_EQ(hi.mS8, c.maximum);
        break;
      case ePropertyS16:
        EXPECT_EQ(lo.mS16, c.minimum);
        EXPECT_EQ(hi.mS16, c.maximum);
        break;
      case ePropertyS32:
        EXPECT_EQ(lo.mS32, c.minimum);
        EXPECT_EQ(hi.mS32, c.maximum);
        break;
      case ePropertyU8:
        EXPECT_EQ(lo.mU8, c.minimum);
        EXPECT_EQ(hi.mU8, c.maximum);
        break;
      case ePropertyU16:
        EXPECT_EQ(lo.mU16, c.minimum);
        EXPECT_EQ(hi.mU16, c.maximum);
        break;
      case ePropertyU32:
        EXPECT_EQ(lo.mU32, static_cast<unsigned int>(c.minimum));
        EXPECT_EQ(hi.mU32, static_cast<unsigned int>(c.maximum));
        break;
      // Makes a row whose type has no case above fail, instead of passing with nothing checked.
      default:
        ADD_FAILURE() << c.label;
    }
  }

  // Kept out of the table because 18446744073709551615 does not fit in a long long.
  PropertyControl u64(new ReferenceProperty<unsigned long long>("U64", &store.mU64, 0));
  EXPECT_EQ(u64.getMinimum().mU64, 0u);
  EXPECT_EQ(u64.getMaximum().mU64, 18446744073709551615ull);
  PropertyControl f32(new ReferenceProperty<float>("F32", &store.mF32, 0));
  // The lowest float is -FLT_MAX; FLT_MIN is the smallest positive normal value, not a lower
  // bound.
  EXPECT_EQ(f32.getMinimum().mF32, -FLT_MAX);
  EXPECT_EQ(f32.getMaximum().mF32, FLT_MAX);
  PropertyControl f64(new ReferenceProperty<double>("F64", &store.mF64, 0));
  EXPECT_EQ(f64.getMinimum().mF64, -DBL_MAX);
  EXPECT_EQ(f64.getMaximum().mF64, DBL_MAX);
  PropertyControl fixed(new ReferenceProperty<sFixed>("Fixed", &store.mFixed, 0));
  EXPECT_EQ(fixed.getMinimum().mFixed, sFixed::Min);
  EXPECT_EQ(fixed.getMaximum().mFixed, sFixed::Max);

  // Every other code takes the whole signed 64-bit range.
  PropertyBase* others[] = {
      new ReferenceProperty<bool>("Bool", &store.mBool, 0),
      new ReferenceProperty<long long>("S64", &store.mS64, 0),
      new ReferenceProperty<sSize>("Size", &store.mSize, 0),
      new ReferenceProperty<sPoint>("Point", &store.mPoint, 0),
      new ReferenceProperty<sRect>("Rect", &store.mRect, 0),
      new ReferenceProperty<sColor>("Color", &store.mColor, 0),
      new ReferenceProperty<sColorF>("ColorF", &store.mColorF, 0),
      new ReferenceProperty<sTexcoord>("Texcoord", &store.mTexcoord, 0),
      new ReferenceProperty<sVector>("Vector", &store.mVector, 0),
      new ReferenceProperty<AutoString>("String", &store.mString, 0),
      new ReferenceProperty<const char*>("ConstString", &store.mpConstString, 0),
      new CodedProperty(ePropertyObject),
      new CodedProperty(ePropertyResource),
  };
  for (PropertyBase* property : others) {
    PropertyControl control(property);
    // Written as a subtraction because 9223372036854775808 is too large for a signed literal that
    // could then be negated.
    EXPECT_EQ(control.getMinimum().mS64, -9223372036854775807ll - 1) << property->getType();
    EXPECT_EQ(control.getMaximum().mS64, 9223372036854775807ll) << property->getType();
    // A control built from a property alone carries no mask, enum or type information.
    EXPECT_EQ(control.getMaskInfo(), nullptr);
    EXPECT_EQ(control.getEnumInfo(), nullptr);
    EXPECT_EQ(control.getObjectTypeInfo(), nullptr);
  }
}

TEST(PropertyControl, GivenRangeGoesToTheMemberOfItsWidth) {
  Store store;
  PropertyControl s32(new ReferenceProperty<int>("S32", &store.mS32, 0), -5, 5);
  EXPECT_EQ(s32.getMinimum().mS32, -5);
  EXPECT_EQ(s32.getMaximum().mS32, 5);
  // The casts select the template type. Plain 1 and 16 would be deduced as int and stored in the
  // 32-bit member.
  PropertyControl u8(new ReferenceProperty<unsigned char>("U8", &store.mU8, 0),
                     static_cast<unsigned char>(1), static_cast<unsigned char>(16));
  EXPECT_EQ(u8.getMinimum().mU8, 1);
  EXPECT_EQ(u8.getMaximum().mU8, 16);
  // 1 << 40 needs more than 32 bits, so a bound narrowed on the way would show up in the next
  // check.
  PropertyControl s64(new ReferenceProperty<long long>("S64", &store.mS64, 0), -1ll, 1ll << 40);
  EXPECT_EQ(s64.getMaximum().mS64, 1ll << 40);
  // The bounds can also be passed ready-made, with the caller filling the member that fits the
  // property.
  uNumeric lo, hi;
  lo.mF32 = -1.0f;
  hi.mF32 = 2.0f;
  PropertyControl f32(new ReferenceProperty<float>("F32", &store.mF32, 0), lo, hi);
  EXPECT_EQ(f32.getMinimum().mF32, -1.0f);
  EXPECT_EQ(f32.getMaximum().mF32, 2.0f);
  PropertyControl fixed(new ReferenceProperty<sFixed>("Fixed", &store.mFixed, 0), sFixed::Zero,
                        sFixed::One);
  EXPECT_EQ(fixed.getMaximum().mFixed, sFixed::One);
  // The templates do not check T against the property's type.
  PropertyControl loose(new ReferenceProperty<bool>("Bool", &store.mBool, 0), 0, 1);
  // The arguments 0 and 1 are int, so the range lands in mS32 although the property is a bool.
  EXPECT_EQ(loose.getMaximum().mS32, 1);
}

TEST(PropertyControl, FlagTableIsCopied) {
  Store store;
  PropertyControl* control =
      makeFlagControl(new ReferenceProperty<unsigned int>("Flags", &store.mU32, 0));
  EXPECT_EQ(control->getKind(), PropertyControl::eKindMask);
  EXPECT_EQ(control->getArrayNum(), 4u);
  // Checked with ASSERT because the entries are dereferenced below.
  ASSERT_NE(control->getMaskInfo(), nullptr);
  EXPECT_EQ(control->getEnumInfo(), nullptr);
  EXPECT_EQ(control->getObjectTypeInfo(), nullptr);
  // The helper has already cleared its local table, so these names and masks can only come from
  // the control's own copy.
  EXPECT_STREQ(control->getMaskInfo()[0].mpName, "Visible");
  EXPECT_EQ(control->getMaskInfo()[3].mMask, 8u);
  // A flag control still has a range, here the full one of its unsigned int property.
  EXPECT_EQ(control->getMinimum().mU32, 0u);
  EXPECT_EQ(control->getMaximum().mU32, 4294967295u);
  // The control has no name of its own here: name and hash come from the property.
  EXPECT_STREQ(control->getName(), "Flags");
  EXPECT_EQ(control->getNameHash(), Utils::hash("Flags"));
  delete control;
}

TEST(PropertyControl, DuplicateHasItsOwnTable) {
  Store store;
  PropertyBase* property = new ReferenceProperty<unsigned char>("Blend", &store.mU8, 0);
  PropertyControl* original = makeEnumControl(property);
  // The control has taken the first reference. The property was created without one, which is why
  // the count is 1 and not 2.
  EXPECT_EQ(property->getReferenceCount(), 1u);
  ControlBase* copy = original->duplicate();
  // The copy shares the property and adds a second reference, while its table is separate.
  EXPECT_EQ(property->getReferenceCount(), 2u);
  // Kept only for comparing addresses, since the table is gone once the original is deleted.
  const PropertyControl::sEnumInfo* originalTable = original->getEnumInfo();
  delete original;
  // The property outlives the original because the copy still holds a reference.
  EXPECT_EQ(property->getReferenceCount(), 1u);

  ASSERT_EQ(copy->getType(), ControlBase::eControlProperty);
  PropertyControl* duplicate = static_cast<PropertyControl*>(copy);
  EXPECT_EQ(duplicate->getProperty(), property);
  EXPECT_EQ(duplicate->getKind(), PropertyControl::eKindEnum);
  EXPECT_EQ(duplicate->getArrayNum(), 3u);
  ASSERT_NE(duplicate->getEnumInfo(), nullptr);
  // The copy was made while the original's table still existed, so different addresses prove two
  // tables and cannot come from reused memory.
  EXPECT_NE(duplicate->getEnumInfo(), originalTable);
  EXPECT_STREQ(duplicate->getEnumInfo()[2].mpName, "Add");
  EXPECT_EQ(duplicate->getEnumInfo()[2].mValue, 3u);
  // The property is an unsigned char, yet the maximum read through mU32 is 4294967295. An enum
  // control does not narrow its range to 255.
  EXPECT_EQ(duplicate->getMaximum().mU32, 4294967295u);
  delete copy;
}

TEST(PropertyControl, DuplicateKeepsRangeAndType) {
  Store store;
  // As above, the casts make the template type short, so the bounds go to mS16.
  PropertyControl range(new ReferenceProperty<short>("S16", &store.mS16, 0), static_cast<short>(-3),
                        static_cast<short>(9));
  ControlBase* rangeCopy = range.duplicate();
  EXPECT_EQ(static_cast<PropertyControl*>(rangeCopy)->getMinimum().mS16, -3);
  EXPECT_EQ(static_cast<PropertyControl*>(rangeCopy)->getMaximum().mS16, 9);
  EXPECT_EQ(static_cast<PropertyControl*>(rangeCopy)->getKind(), PropertyControl::eKindRange);
  delete rangeCopy;

  const TypeInfo* type = &ObjectBase::mUniqueTypeInfo;
  PropertyControl typed(new CodedProperty(ePropertyObject), type);
  EXPECT_EQ(typed.getKind(), PropertyControl::eKindObjectType);
  // The control hands back the same pointer it was given, and so does its duplicate further down.
  // The type information is shared, not copied.
  EXPECT_EQ(typed.getObjectTypeInfo(), type);
  // An object property has no numeric range of its own, so it gets the whole signed 64-bit range.
  EXPECT_EQ(typed.getMinimum().mS64, -9223372036854775807ll - 1);
  ControlBase* typedCopy = typed.duplicate();
  EXPECT_EQ(static_cast<PropertyControl*>(typedCopy)->getObjectTypeInfo(), type);
  delete typedCopy;
  // Type information is accepted for the resource code as well as for the object code.
  PropertyControl resource(new CodedProperty(ePropertyResource), type);
  EXPECT_EQ(resource.getObjectTypeInfo(), type);
}

TEST(PropertyControl, HoldsTheOnlyReferenceOnItsProperty) {
  unsigned int value = 0;
  // Clears any count left by an earlier test, since the counter is global.
  gDeletedProperties = 0;
  PropertyControl* control = new PropertyControl(new CountedProperty("Counted", &value, 0));
  EXPECT_EQ(control->getProperty()->getReferenceCount(), 1u);
  EXPECT_EQ(gDeletedProperties, 0);
  delete control;
  // Exactly one destruction shows that dropping the last reference deletes the property, and does
  // so once.
  EXPECT_EQ(gDeletedProperties, 1);
}

TEST(PropertyControlDeathTest, TypeOutsideTheConstructorsSetStops) {
  Store store;
  // These properties live on the stack, unlike elsewhere, because no control may come to hold
  // them: each constructor must stop the process first. The statements run in child processes, so
  // the parent's objects stay untouched.
  ReferenceProperty<float> f32("F32", &store.mF32, 0);
  ReferenceProperty<AutoString> string("String", &store.mString, 0);
  ReferenceProperty<int> s32("S32", &store.mS32, 0);
  CodedProperty undefined(ePropertyUndefined);
  const PropertyControl::sMaskInfo masks[1] = {{"Bit", 1}};
  const PropertyControl::sEnumInfo values[1] = {{"Value", 1}};
  EXPECT_DEATH(PropertyControl(&f32, masks, 1), "Invalid property type\\.");
  EXPECT_DEATH(PropertyControl(&string, values, 1), "Invalid property type\\.");
  EXPECT_DEATH(PropertyControl(&s32, &ObjectBase::mUniqueTypeInfo), "Invalid property type\\.");
  // The variable needs a name. Written as PropertyControl(&undefined), the statement would declare
  // a reference called undefined and construct no control from the property.
  EXPECT_DEATH(PropertyControl control(&undefined), "Invalid property type\\.");
  // A string property accepts the default range, as tested earlier, but not one given explicitly.
  EXPECT_DEATH(PropertyControl(&string, 0, 1), "Invalid property type\\.");
  // An sFixed range on an int property stops, whereas an int range on a bool property was accepted
  // above.
  EXPECT_DEATH(PropertyControl(&s32, sFixed::Zero, sFixed::One), "Invalid property type\\.");
}

// ----------------------------------------------------------------------------------------------

namespace {

// Keeps the last argument and the number of calls, so a test can tell a lost call from a repeated
// one or a changed value.
template <typename T>
struct Receiver {
  void take(T value) {
    mLast = value;
    ++mCalls;
  }
  T mLast{};
  int mCalls = 0;
};

// One method adds 1 and the other adds its argument, so the total shows which was called and with
// what.
struct Emitter {
  void fire() { ++mFired; }
  void fireCount(unsigned int count) { mFired += static_cast<int>(count); }
  int mFired = 0;
};

template <typename T>
void expectTrigger(T argument, unsigned int code) {
  Receiver<T> receiver;
  // The control calls into the receiver, so the receiver is declared first and destroyed last.
  TriggerControl<T> control("Take", &receiver, &Receiver<T>::take);
  EXPECT_EQ(control.getArgumentType(), code);
  control.trigger(argument);
  EXPECT_EQ(receiver.mCalls, 1) << code;
  EXPECT_TRUE(receiver.mLast == argument) << code;
}

}  // namespace

TEST(TriggerControl, NameIsKeptAndHashed) {
  // A named array gives the text one known address for the pointer check below.
  static const char kName[] = "Emit";
  Emitter emitter;
  TriggerControl<void> control(kName, &emitter, &Emitter::fire);
  EXPECT_EQ(control.getType(), ControlBase::eControlTrigger);
  // Compares addresses: the control keeps the caller's pointer and makes no copy, so the text must
  // outlive the control.
  EXPECT_EQ(control.getName(), kName);
  EXPECT_EQ(control.getNameHash(), Utils::hash(kName));
  // A trigger without an argument has a code of its own, 129, directly below the 130 that stands
  // for bool.
  EXPECT_EQ(control.getArgumentType(), 129u);
  control.trigger();
  EXPECT_EQ(emitter.mFired, 1);

  TriggerControl<unsigned int> counted("EmitCount", &emitter, &Emitter::fireCount);
  EXPECT_EQ(counted.getArgumentType(), 133u);
  counted.trigger(5);
  // One call to fire and a count of 5 add up to 6.
  EXPECT_EQ(emitter.mFired, 6);
}

// The template argument is spelled out because most literals would otherwise be deduced as int.
// Many values fit only their own width or sign: 200 exceeds a signed char, 60000 a short and
// 4000000000 an int, so a wrong conversion on the way would change them.
TEST(TriggerControl, ArgumentTypeCodes) {
  expectTrigger<bool>(true, 130);
  expectTrigger<unsigned char>(200, 131);
  expectTrigger<unsigned short>(60000, 132);
  expectTrigger<unsigned int>(4000000000u, 133);
  expectTrigger<unsigned long long>(~0ull, 134);
  expectTrigger<signed char>(-100, 135);
  expectTrigger<short>(-30000, 136);
  expectTrigger<int>(-2000000000, 137);
  expectTrigger<long long>(-(1ll << 40), 138);
  expectTrigger<float>(1.5f, 139);
  expectTrigger<double>(-2.25, 140);
  expectTrigger<sFixed>(sFixed::Half, 141);
}

TEST(TriggerControl, DuplicateIsIndependent) {
  Emitter emitter;
  TriggerControl<unsigned int>* original =
      new TriggerControl<unsigned int>("EmitCount", &emitter, &Emitter::fireCount);
  ControlBase* copy = original->duplicate();
  // The pointer stays usable after the delete because it refers to the string literal, not to
  // memory of the control.
  const char* name = original->getName();
  delete original;
  ASSERT_EQ(copy->getType(), ControlBase::eControlTrigger);
  EXPECT_EQ(copy->getName(), name);
  EXPECT_EQ(copy->getNameHash(), Utils::hash("EmitCount"));
  // The cast must name the argument type the control was created with. Firing after the original
  // is deleted shows that the copy does not depend on it.
  static_cast<TriggerControl<unsigned int>*>(copy)->trigger(3);
  EXPECT_EQ(emitter.mFired, 3);
  delete copy;
}

TEST(TriggerControl, FromAGivenFunctor) {
  Emitter emitter;
  // The functor is created here and handed to the control; the test keeps no pointer to it.
  TriggerControl<void> control("Emit", new Functor<Emitter, void, void>(&emitter, &Emitter::fire));
  control.trigger();
  // A second call checks that firing does not use up the functor.
  control.trigger();
  EXPECT_EQ(emitter.mFired, 2);
}

TEST(ControlBase, InvalidateAndNeutralNames) {
  Emitter emitter;
  TriggerControl<void> control("Emit", &emitter, &Emitter::fire);
  // Invalidating changes the reported type, which is how code holding the control can tell.
  control.invalidate();
  EXPECT_EQ(control.getType(), ControlBase::eControlInvalid);

  // Overrides only duplicate, so the name, hash and type calls below reach the base class
  // versions.
  struct Bare : ControlBase {
    Bare() : ControlBase(eControlProperty) {}
    ControlBase* duplicate() const override { return new Bare; }
  };
  Bare bare;
  EXPECT_EQ(bare.getName(), nullptr);
  // The hash of a missing name equals what Utils::hash gives for null, so both agree on
  // 0xFFFFFFFF.
  EXPECT_EQ(bare.getNameHash(), 0xFFFFFFFFu);
  bare.invalidate();
  EXPECT_EQ(bare.getType(), ControlBase::eControlInvalid);
}
