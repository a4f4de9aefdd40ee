// The inspector lists of the program's classes with the editors linked in: for each object, the
// editor classes it makes and the properties they edit, in order; and every property and
// control descriptor made on the way is given back once the editors are gone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "animation/animationlist.h"
#include "animation/animationunit.h"
#include "editors/uicontrol.h"
#include "editors/uitextcontrol.h"
#include "engine/quorvel.h"
#include "engine/resourcesystem.h"
#include "engine/systemmanager.h"
#include "engine/textureresource.h"
#include "object/property.h"
#include "sequencer/sequencerkey.h"
#include "sequencer/sequencertrack.h"
#include "tests/program/programtesting.h"
#include "tests/support/editortesting.h"

namespace {

using testing_program::kMainInitializer;

// A bound of an unsigned field, read through the member of the field's type.
std::string unsignedBound(const uNumeric& bound, unsigned int typeCode) {
  // The default branch serves the 32-bit fields: describe() passes only codes from ePropertyU8 to
  // ePropertyU32, so a U8 bound prints as 255 at most and a U32 one as 4294967295 at most.
  switch (typeCode) {
    case ePropertyU8:
      return std::to_string(bound.mU8);
    case ePropertyU16:
      return std::to_string(bound.mU16);
    default:
      return std::to_string(bound.mU32);
  }
}

// "Class property", then the range of an unsigned numeric field and "read-only" for a disabled
// editor.
std::string describe(UIBase* widget) {
  // The class name comes first and ends at the first space; linkedOnly() relies on that to find
  // the class in a line.
  std::string text = testing_editors::className(widget);
  PropertyBase* property = nullptr;
  // A widget that is neither a control nor a control array keeps a null property, so its line is
  // the bare class name, as with "UIList".
  if (UIControl* control = dynamic_cast<UIControl*>(widget)) property = control->getProperty();
  if (UIControlArray* array = dynamic_cast<UIControlArray*>(widget))
    property = array->getProperty();
  // A property without a name prints as "-", since a null pointer must not reach the string
  // concatenation.
  if (property) text += std::string(" ") + (property->getName() ? property->getName() : "-");
  if (UIParameterControl* parameter = dynamic_cast<UIParameterControl*>(widget)) {
    UINumericControl* field = dynamic_cast<UINumericControl*>(parameter->getField());
    const unsigned int code = property->getType();
    // The test needs the codes of the unsigned types to lie together from U8 to U32. Other types
    // get no range even in a numeric field: a float lane gives "UIParameterControl Lane", while
    // JobThreadNum gives "UIParameterControl JobThreadNum 1..16".
    if (field && code >= ePropertyU8 && code <= ePropertyU32)
      text += " " + unsignedBound(field->getMinimum(), code) + ".." +
              unsignedBound(field->getMaximum(), code);
  }
  if (!widget->isEnabled()) text += " read-only";
  return text;
}

// The program over an empty resources folder, one for the whole suite: its allocators are set
// once per process.
class InspectorLists : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The folder is made before the program and deleted after it, so it is there for the program's
    // whole life.
    mpResources = new testing_program::EmptyResources;
    // Googletest allows one stderr capture at a time, so each one is ended by GetCapturedStderr()
    // before another begins. The text is dropped, which keeps the program's start and end traces
    // out of the test output.
    testing::internal::CaptureStderr();
    mpApplication = new Quorvel(&kMainInitializer);
    mpApplication->setup();
    testing::internal::GetCapturedStderr();
  }
  static void TearDownTestSuite() {
    testing::internal::CaptureStderr();
    delete mpApplication;
    testing::internal::GetCapturedStderr();
    delete mpResources;
  }

  // The expected lines whose editor class this build links: the flag, enumeration and
  // compound editors come with sources of their own.
  static std::vector<std::string> linkedOnly(const std::vector<std::string>& expected) {
    // Only these classes may be absent. A line of another class is always kept, so a list without
    // that editor fails the comparison.
    static const char* const kOptional[] = {"UIFlagControl",  "UIEnumControl", "UISizeControl",
                                            "UIPointControl", "UIRectControl", "UITexcoordControl",
                                            "UIVectorControl"};
    std::vector<std::string> kept;
    for (const std::string& line : expected) {
      // For a line with no space, such as "UIList", find() gives npos and substr() then returns
      // the whole line.
      const std::string editorClass = line.substr(0, line.find(' '));
      bool optional = false;
      for (const char* name : kOptional) optional = optional || editorClass == name;
      if (!optional || testing_editors::linked(editorClass)) kept.push_back(line);
    }
    return kept;
  }

  // The descriptions of the object's list; the widgets are deleted again.
  static std::vector<std::string> listOf(ObjectBase* object) {
    // The list is filled by the object, but its widgets belong to this function from then on.
    List<UIBase> widgets;
    object->makeUIList(widgets);
    std::vector<std::string> lines;
    for (LinkIterator<UIBase> it = widgets.begin(); it != widgets.end(); ++it) {
      // The text is built before the delete because it reads the widget and its property.
      lines.push_back(describe(*it));
      delete *it;
    }
    return lines;
  }

  // Static because the suite's setup and teardown are static and every test shares the one
  // program; both pointers are null until the setup has run.
  static testing_program::EmptyResources* mpResources;
  static Quorvel* mpApplication;
};
testing_program::EmptyResources* InspectorLists::mpResources = nullptr;
Quorvel* InspectorLists::mpApplication = nullptr;

typedef std::vector<std::string> Lines;

TEST_F(InspectorLists, EachSystemShowsItsEditorsInRegistrationOrder) {
  const Lines colours = {
      "UIColorControl FontColor",
      "UIColorControl ClientFontColor",
      "UIColorControl DisableFontColor",
      "UIColorControl WindowColor",
      "UIColorControl HighLightColor",
      "UIColorControl DarkLightColor",
      "UIColorControl ClientRegionColor",
      "UIColorControl ActiveTitleBarColor",
      "UIColorControl DeactiveTitleBarColor",
      "UIColorControl ActiveTitleFontColor",
      "UIColorControl DeactiveTitleFontColor",
      "UIColorControl ScrollBarBaseColor",
      "UIColorControl MenuSelectColor",
      "UIColorControl MenuFontColor",
      "UIColorControl MenuDisableFontColor",
      "UIColorControl MenuSelectFontColor",
      "UITextureResourceControl Wallpaper",
  };
  // An empty editor list is an expectation too: the system must then make no widget at all.
  struct sCase {
    const char* system;
    Lines editors;
  };
  // The rows are matched to the systems by index, so they must stand in registration order, and a
  // new system needs its row at the same place. Without UIPointControl linked, the MouseSystem row
  // shrinks to its ButtonOn and ButtonTrgOn lines.
  const sCase cases[] = {
      {"JobSystem", {"UIParameterControl JobThreadNum 1..16"}},
      {"ResourceSystem", {}},
      {"RenderSystem", {"UIParameterControl DrawCommandNum 0..4294967295 read-only"}},
      {"UnitSystem", {"UIList"}},
      {"MouseSystem",
       {"UIPointControl Position read-only", "UIParameterControl ButtonOn 0..4294967295 read-only",
        "UIParameterControl ButtonTrgOn 0..4294967295 read-only",
        "UIPointControl WheelAmount read-only"}},
      {"KeyboardSystem",
       {"UIControlArray KeyOn read-only", "UIControlArray KeyTrgOn read-only",
        "UIControlArray KeyTrgOff read-only"}},
      {"HIDSystem", {}},
      {"ViewSystem", {"UIList"}},
      {"UISystem", colours},
      {"ToolSystem", {"UITextureControl FontTexture read-only"}},
  };
  SystemManager* systems = SystemManager::getInstance();
  // This has to stop the test on a mismatch, since the loop indexes cases by the number of systems
  // and would read past the array if there were more.
  ASSERT_EQ(systems->getSystemNum(), sizeof(cases) / sizeof(cases[0]));
  for (unsigned int i = 0; i < systems->getSystemNum(); ++i) {
    System* system = systems->getSystem(i);
    EXPECT_STREQ(system->getTypeInfo()->getName(), cases[i].system);
    EXPECT_EQ(listOf(system), linkedOnly(cases[i].editors)) << cases[i].system;
  }
}

TEST_F(InspectorLists, ResourcesShowTheirPathAndWhatTheyHold) {
  ResourceSystem* resources = ResourceSystem::getInstance();
  struct sCase {
    const TypeInfo* type;
    Lines editors;
  };
  // These rows are compared without linkedOnly(), so none may name one of the optional editors.
  // The two animation lists share a property name and differ in the editor: a single resource for
  // one, an array for the other.
  const sCase cases[] = {
      {TextureResource::getStaticTypeInfo(),
       {"UIParameterControl Path read-only", "UITextureControl Texture read-only"}},
      {AnimationList::getStaticTypeInfo(), {"UIResourceControl AnimationList"}},
      {AnimationListIntermediate::getStaticTypeInfo(), {"UIControlArray AnimationList"}},
  };
  for (const sCase& c : cases) {
    // The type is chosen at run time from the row, and no path is given as the resources folder is
    // empty.
    ResourceBase* resource = resources->createResource(nullptr, c.type);
    ASSERT_NE(resource, nullptr) << c.type->getName();
    EXPECT_EQ(listOf(resource), c.editors) << c.type->getName();
    // The created resource is given back through release(), not delete, once its widgets are gone.
    resource->release();
  }
}

TEST_F(InspectorLists, SequenceKeysShowFrameInterpolationAndAValueNamedAfterTheLane) {
  // The editors common to the keys below; the value's editor, if there is one, follows them.
  const Lines keyEditors = {"UIParameterControl frame 0..4095", "UIEnumControl interpolate_type"};
  struct sCase {
    SequencerKey* key;
    Lines value;
  };
  // Each key is allocated here and deleted at the end of its own turn of the loop. The void key
  // has no value and so shows the common editors alone.
  const sCase cases[] = {
      {new SequencerUniqueKey<void>, {}},
      {new SequencerUniqueKey<bool>, {"UIFlagControl Lane"}},
      {new SequencerUniqueKey<unsigned char>, {"UIParameterControl Lane 0..255"}},
      {new SequencerUniqueKey<unsigned int>, {"UIParameterControl Lane 0..4294967295"}},
      {new SequencerUniqueKey<float>, {"UIParameterControl Lane"}},
      {new SequencerUniqueKey<sFixed>, {"UIParameterControl Lane"}},
      {new SequencerUniqueKey<sSize>, {"UISizeControl Lane"}},
      {new SequencerUniqueKey<sPoint>, {"UIPointControl Lane"}},
      {new SequencerUniqueKey<sRect>, {"UIRectControl Lane"}},
      {new SequencerUniqueKey<sColor>, {"UIColorControl Lane"}},
      {new SequencerUniqueKey<sColorF>, {"UIColorControl Lane"}},
      {new SequencerUniqueKey<sTexcoord>, {"UITexcoordControl Lane"}},
      {new SequencerUniqueKey<sVector>, {"UIVectorControl Lane"}},
  };
  for (const sCase& c : cases) {
    // The name has to be set before the list is made, because the value's property is expected to
    // carry it.
    c.key->setLaneName(AutoString("Lane"));
    Lines expected = keyEditors;
    expected.insert(expected.end(), c.value.begin(), c.value.end());
    // For the bool key the full list is frame, interpolate_type and "UIFlagControl Lane"; with
    // neither the flag nor the enumeration editor linked, only the frame line is left to compare.
    // A failed row does not end the loop, so the remaining keys are still checked and deleted.
    EXPECT_EQ(listOf(c.key), linkedOnly(expected)) << c.key->getTypeInfo()->getName();
    delete c.key;
  }
}

TEST_F(InspectorLists, AResourceKeyFixesItsInterpolationAndEditsItsResource) {
  SequencerUniqueKey<ResourceBase>* key = new SequencerUniqueKey<ResourceBase>;
  // The lane name is set here as well, yet the value's editor is expected under the fixed name
  // "resource".
  key->setLaneName(AutoString("Lane"));
  EXPECT_EQ(listOf(key),
            linkedOnly({"UIParameterControl frame 0..4095",
                        "UIEnumControl interpolate_type read-only", "UIResourceControl resource"}));
  delete key;
}

TEST_F(InspectorLists, AMarkerEditsEachOfItsFields) {
  // The marker lives on the stack: listOf() deletes the widgets, never the object they edit.
  SequencerMarker marker;
  EXPECT_EQ(listOf(&marker),
            linkedOnly({"UITextControl marker_name", "UIParameterControl frame 0..4095",
                        "UIEnumControl marker_type", "UIParameterControl initial_count 0..255",
                        "UIFlagControl reset", "UIParameterControl target_frame 0..4095",
                        "UITextControl target_marker_name"}));
}

TEST_F(InspectorLists, AnAnimationUnitAddsItsFrameToTheEditorsOfItsControls) {
  AnimationUnit* unit = new AnimationUnit;
  // "TypeName" is a const string: no editor.
  EXPECT_EQ(listOf(unit),
            linkedOnly({"UIParameterControl Status 0..4294967295",
                        "UIParameterControl Category 0..4294967295",
                        "UIParameterControl PriorityGroup 0..4294967295", "UIFlagGroupControl View",
                        "UIVectorControl Position", "UIVectorControl Scale",
                        "UIParameterControl Orientation", "UIResourceControl AnimationList",
                        "UIColorControl Color", "UIParameterControl CurrentAnimation 0..4294967295",
                        "UIParameterControl CurrentFrame 0..65535"}));
  delete unit;
}

TEST_F(InspectorLists, EveryPropertyAndDescriptorIsGivenBack) {
  AllocatorBase* pool = PropertyBase::getAllocator();
  // The pool is used through this pointer below, so a null one must end the test here.
  ASSERT_NE(pool, nullptr);
  EXPECT_STREQ(pool->getName(), "Property");
  SequencerMarker marker;
  SequencerUniqueKey<sRect> key;
  key.setLaneName(AutoString("Lane"));
  AnimationUnit* unit = new AnimationUnit;
  ResourceBase* texture =
      ResourceSystem::getInstance()->createResource(nullptr, TextureResource::getStaticTypeInfo());
  // The level is taken after the objects are made, so that what they hold themselves does not
  // count, only what their inspector lists add.
  const unsigned int before = pool->getUsedSize();
  // The vector owns nothing: the marker and the key are on the stack, the unit and the texture are
  // given back at the end, and the systems stay with the program.
  std::vector<ObjectBase*> objects = {&marker, &key, unit, texture};
  SystemManager* systems = SystemManager::getInstance();
  for (unsigned int i = 0; i < systems->getSystemNum(); ++i)
    objects.push_back(systems->getSystem(i));
  List<UIBase> widgets;
  for (ObjectBase* object : objects) object->makeUIList(widgets);
  // Without this check the equality below would also hold if the lists had taken nothing from the
  // pool.
  EXPECT_GT(pool->getUsedSize(), before);
  for (LinkIterator<UIBase> it = widgets.begin(); it != widgets.end(); ++it) delete *it;
  // Compared while the unit and the texture still exist, so that memory they free cannot hide a
  // property left behind by a widget.
  EXPECT_EQ(pool->getUsedSize(), before);
  texture->release();
  delete unit;
}

}  // namespace
