// The editors of the animation lists: the playable list's field takes no resource but empties
// its slot; the editable list shows a resource editor per slot.
#include <gtest/gtest.h>

#include "animation/animationlist.h"
#include "editors/uicontrol.h"
#include "editors/uiresourcecontrol.h"
#include "engine/resourceproperty.h"
#include "foundation/allocator.h"
#include "foundation/list.h"
#include "sequencer/sequencerresource.h"
#include "tests/ui/uitesting.h"

namespace {

// Its slots in reach of the test.
class OpenList : public AnimationList {
 public:
  using AnimationList::mpAnimations;
};

class AnimationListEditors : public testing_ui::UIFixture {
 protected:
  void SetUp() override {
    if (!AutoString::getAllocator())
      AutoString::setAllocator(new GPAllocator(2u << 20, "String", nullptr, 32, true));
    UIFixture::SetUp();
  }
};

TEST_F(AnimationListEditors, ThePlayableListsFieldRefusesResourcesAndEmptiesItsSlot) {
  OpenList* list = new OpenList;
  SequencerResource* held = new SequencerResource;
  list->mpAnimations[0] = held;  // the list's reference
  SequencerResource* other = new SequencerResource;
  List<UIBase> widgets;
  list->makeUIList(widgets);
  ASSERT_EQ(widgets.size(), 1u);
  UIResourceControl* field = dynamic_cast<UIResourceControl*>(widgets[0]);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->getIndex(), ~0u);
  ResourcePropertyIntermediate* slots =
      static_cast<ResourcePropertyIntermediate*>(field->getProperty());
  EXPECT_STREQ(slots->getName(), "AnimationList");
  EXPECT_EQ(slots->getCount(), 64u);
  // Another resource, even of the slot's own class, is refused.
  slots->set(other, ~0u);
  EXPECT_EQ(list->getAnimation(0), held);
  EXPECT_EQ(other->getRef(), 1);
  held->addRef();
  field->setEmpty();
  EXPECT_EQ(list->getAnimation(0), nullptr);
  EXPECT_EQ(held->getRef(), 1);
  delete field;
  held->release();
  other->release();
  list->release();
}

TEST_F(AnimationListEditors, TheEditableListShowsAResourceEditorPerSlot) {
  AnimationListIntermediate* list = new AnimationListIntermediate;
  List<UIBase> widgets;
  list->makeUIList(widgets);
  ASSERT_EQ(widgets.size(), 1u);
  UIControlArray* array = dynamic_cast<UIControlArray*>(widgets[0]);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->getElementCount(), 64u);
  EXPECT_TRUE(array->isEnabled());
  delete array;
  list->release();
}

}  // namespace
