#include "object/upcalls.h"

#include <gtest/gtest.h>

#include "foundation/utils.h"
#include "object/control.h"
#include "object/property.h"

namespace {

// Makers that give the address of their own token, so the widget tells which one ran. The
// tokens are never used as widgets.
char gTokens[4 + EditorFactory::kTypeCodeNum];
UIBase* token(unsigned int index) { return reinterpret_cast<UIBase*>(&gTokens[index]); }

UIBase* makeTrigger(ControlBase*) { return token(0); }
UIBase* makeMask(ControlBase*) { return token(1); }
UIBase* makeEnum(ControlBase*) { return token(2); }
// The expected code is a template argument because a maker is a plain function pointer and can
// carry no data of its own. A mismatch is recorded but the token is still returned, so the
// caller's comparison runs as well.
template <unsigned int Code>
UIBase* makeProperty(ControlBase* control) {
  EXPECT_EQ(static_cast<PropertyControl*>(control)->getProperty()->getType(), Code);
  return token(4 + Code);
}

// Carries whatever type code it is given, so a loop can cover the codes without a real property
// class for each.
class CodedProperty : public PropertyBase {
 public:
  explicit CodedProperty(unsigned int code) : PropertyBase(code, "Coded", 0) {}
};

struct Target {
  void fire() {}
};

// The fold instantiates one maker per code; a runtime loop could not, since template arguments
// must be constants.
template <unsigned int... Codes>
void setPropertyMakers(std::integer_sequence<unsigned int, Codes...>) {
  (EditorFactory::setPropertyMaker(Codes, makeProperty<Codes>), ...);
}

void clearMakers() {
  EditorFactory::setTriggerMaker(nullptr);
  EditorFactory::setMaskMaker(nullptr);
  EditorFactory::setEnumMaker(nullptr);
  for (unsigned int code = 0; code < EditorFactory::kTypeCodeNum; ++code)
    EditorFactory::setPropertyMaker(code, nullptr);
}

TEST(EditorFactory, WithoutMakersNoDescriptorGetsAWidget) {
  // Makers left by an earlier test would break the null checks, so this test does not rely on
  // running first.
  clearMakers();
  unsigned int value = 0;
  PropertyControl property(new ReferenceProperty<unsigned int>("Value", &value, 0));
  Target target;
  TriggerControl<void> trigger("Fire", &target, &Target::fire);
  EXPECT_EQ(Utils::makeUIFromControl(&property), nullptr);
  EXPECT_EQ(Utils::makeUIFromControl(&trigger), nullptr);
}

TEST(EditorFactory, TriggersThenTablesThenTheTypeCodePickTheMaker) {
  EditorFactory::setTriggerMaker(makeTrigger);
  EditorFactory::setMaskMaker(makeMask);
  EditorFactory::setEnumMaker(makeEnum);
  setPropertyMakers(std::make_integer_sequence<unsigned int, EditorFactory::kTypeCodeNum>());

  Target target;
  TriggerControl<void> trigger("Fire", &target, &Target::fire);
  EXPECT_EQ(Utils::makeUIFromControl(&trigger), token(0));
  // An invalidated descriptor is no longer a property one: the trigger editor shows it.
  TriggerControl<void> invalid("Fire", &target, &Target::fire);
  invalid.invalidate();
  EXPECT_EQ(Utils::makeUIFromControl(&invalid), token(0));

  unsigned int value = 0;
  const PropertyControl::sMaskInfo masks[] = {{"A", 1}};
  const PropertyControl::sEnumInfo values[] = {{"A", 1}};
  // These three properties share one type code, so only the table passed with them can change the
  // maker: a mask table gives token 1, an enum table token 2, and no table falls through to the
  // type code.
  PropertyControl masked(new ReferenceProperty<unsigned int>("Value", &value, 0), masks, 1);
  PropertyControl enumerated(new ReferenceProperty<unsigned int>("Value", &value, 0), values, 1);
  PropertyControl ranged(new ReferenceProperty<unsigned int>("Value", &value, 0));
  EXPECT_EQ(Utils::makeUIFromControl(&masked), token(1));
  EXPECT_EQ(Utils::makeUIFromControl(&enumerated), token(2));
  EXPECT_EQ(Utils::makeUIFromControl(&ranged), token(4 + ePropertyU32));

  // Every type code a descriptor can hold reaches its own maker.
  for (unsigned int code = ePropertyBool; code <= ePropertyResource; ++code) {
    PropertyControl coded(new CodedProperty(code));
    EXPECT_EQ(Utils::makeUIFromControl(&coded), token(4 + code)) << code;
  }
  // A key set back to null gives no widget again.
  EditorFactory::setMaskMaker(nullptr);
  // The maker for this property's type code is still set, so null here also shows that a masked
  // property does not fall back to it.
  EXPECT_EQ(Utils::makeUIFromControl(&masked), nullptr);
  clearMakers();
}

TEST(EditorFactory, ATypeCodeBeyondTheLastIsFatal) {
  // kTypeCodeNum is the first index past the table, whose valid codes end one below it. The maker
  // passed is arbitrary; it only has to match the signature.
  EXPECT_DEATH(EditorFactory::setPropertyMaker(EditorFactory::kTypeCodeNum, makeTrigger),
               "Invalid property type\\.");
}

// Global because the count has to be read after the counted object is gone.
int gDeletedProperties = 0;
class CountedProperty : public ReferenceProperty<unsigned int> {
 public:
  using ReferenceProperty<unsigned int>::ReferenceProperty;
  ~CountedProperty() override { ++gDeletedProperties; }
};

// A widget keeps its property as the real editors do; the test releases it for the widget.
PropertyBase* gKept = nullptr;
UIBase* keepProperty(PropertyBase* property, const InspectorWidgets::sOptions&) {
  // Without this reference the property would be deleted once add has finished with it, and gKept
  // would dangle.
  property->addRef();
  gKept = property;
  return token(0);
}
UIBase* makeNothing(PropertyBase*, const InspectorWidgets::sOptions&) { return nullptr; }

TEST(InspectorWidgets, TheWidgetKeepsThePropertyAndWithoutOneItGoes) {
  const InspectorWidgets::sOptions options = {true, 0, ~0u, 0, 0, 0};
  unsigned int value = 0;
  List<UIBase> widgets;
  gDeletedProperties = 0;
  // No maker is set for this kind yet, so nothing takes a reference and the property is destroyed
  // before add returns.
  InspectorWidgets::add(widgets, InspectorWidgets::eEditorParameter,
                        new CountedProperty("Value", &value, 0), options);
  EXPECT_TRUE(widgets.empty());
  EXPECT_EQ(gDeletedProperties, 1);

  // A maker that runs but returns null must end the same way: no list entry, and the count goes
  // from 1 to 2.
  InspectorWidgets::setMaker(InspectorWidgets::eEditorParameter, makeNothing);
  InspectorWidgets::add(widgets, InspectorWidgets::eEditorParameter,
                        new CountedProperty("Value", &value, 0), options);
  EXPECT_TRUE(widgets.empty());
  EXPECT_EQ(gDeletedProperties, 2);

  InspectorWidgets::setMaker(InspectorWidgets::eEditorParameter, keepProperty);
  InspectorWidgets::add(widgets, InspectorWidgets::eEditorParameter,
                        new CountedProperty("Value", &value, 0), options);
  // Fatal on failure, because the next line dereferences the first entry.
  ASSERT_EQ(widgets.size(), 1u);
  EXPECT_EQ(*widgets.begin(), token(0));
  ASSERT_NE(gKept, nullptr);
  // One reference means only the widget's is left: add holds none after returning.
  EXPECT_EQ(gKept->getReferenceCount(), 1u);
  EXPECT_EQ(gDeletedProperties, 2);
  // Drops the last reference, so the count goes from 2 to 3.
  gKept->release();
  EXPECT_EQ(gDeletedProperties, 3);
  // Empties the static slot so that keepProperty does not stay registered for later tests.
  InspectorWidgets::setMaker(InspectorWidgets::eEditorParameter, nullptr);
}

}  // namespace
