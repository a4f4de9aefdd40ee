// The handle controls on their own: hit tests and drag modes of the position handle, the angles
// the direction handle takes from the pointer, and the property types each refuses. Points are
// in the view's coordinates, around the control's position.
#include "editors/uigameviewcontrol.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/types.h"
#include "object/property.h"
#include "tests/ui/uitesting.h"
#include "ui/uimessage.h"

namespace {

using testing_ui::UIFixture;

const unsigned int kLeft = 1, kRight = 2;

sVector fixedPoint(int x, int y) { return sVector(sFixed(x, 16), sFixed(y, 16)); }

// The raw words, so that a fraction off shows.
std::string text(sVector const& v) {
  return std::to_string(v.x.mValue) + "," + std::to_string(v.y.mValue);
}

class PositionHandle : public UIFixture {
 protected:
  void SetUp() override {
    UIFixture::SetUp();
    mValue = fixedPoint(7, 9);
    mpControl = new UIPositionControl(new ReferenceProperty<sVector>("Position", &mValue, 0));
    mpControl->setPosition(kAt);
  }
  void TearDown() override {
    delete mpControl;
    UIFixture::TearDown();
  }
  void press(sPoint const& p, unsigned int button = kLeft) {
    mpControl->sendMessage(UIMouseDownMessage(p, button), nullptr);
  }
  void moveTo(sPoint const& p) { mpControl->sendMessage(UIMouseMoveMessage(p), nullptr); }
  void release(sPoint const& p) { mpControl->sendMessage(UIMouseUpMessage(p, kLeft), nullptr); }

  const sPoint kAt = sPoint(100, 50);
  sVector mValue;
  UIPositionControl* mpControl = nullptr;
};

TEST_F(PositionHandle, PressPointsChooseTheDragMode) {
  struct sCase {
    sPoint point;
    bool hit;
    unsigned int mode;  // after a left press there
  };
  const sCase cases[] = {
      {{100, 50}, true, UIPositionControl::eDragModeFree},
      // The centre square's edges, 8 from the position, are in it.
      {{108, 50}, true, UIPositionControl::eDragModeFree},
      {{92, 42}, true, UIPositionControl::eDragModeFree},
      {{108, 58}, true, UIPositionControl::eDragModeFree},
      // The up arrow to its tip 64 above the position, 3 to each side.
      {{100, -14}, true, UIPositionControl::eDragModeY},
      {{97, 20}, true, UIPositionControl::eDragModeY},
      {{103, 41}, true, UIPositionControl::eDragModeY},
      // The right arrow to its tip 64 right of the position.
      {{164, 50}, true, UIPositionControl::eDragModeX},
      {{130, 47}, true, UIPositionControl::eDragModeX},
      {{109, 53}, true, UIPositionControl::eDragModeX},
      // Beside the parts: a press there (the UI system never routes one) still drags along x.
      {{104, 20}, false, UIPositionControl::eDragModeX},
      {{100, -15}, false, UIPositionControl::eDragModeX},
      {{165, 50}, false, UIPositionControl::eDragModeX},
      {{130, 54}, false, UIPositionControl::eDragModeX},
      {{91, 50}, false, UIPositionControl::eDragModeX},
  };
  for (const sCase& c : cases) {
    const std::string at = testing_ui::SpyElement::point(c.point);
    EXPECT_EQ(mpControl->intersect(c.point, sRect::Max) != nullptr, c.hit) << at;
    press(c.point);
    EXPECT_EQ(mpControl->getDragMode(), c.mode) << at;
    EXPECT_TRUE(mpControl->isEditing()) << at;
    release(c.point);
    EXPECT_EQ(mpControl->getDragMode(), 0u) << at;
    EXPECT_FALSE(mpControl->isEditing()) << at;
  }
}

TEST_F(PositionHandle, AnInvisibleHandleIsNeverHit) {
  mpControl->hide();
  EXPECT_EQ(mpControl->intersect(kAt, sRect::Max), nullptr);
}

TEST_F(PositionHandle, OtherButtonsStartNoDrag) {
  press(kAt, kRight);
  EXPECT_EQ(mpControl->getDragMode(), 0u);
  EXPECT_FALSE(mpControl->isEditing());
  moveTo(sPoint(130, 80));
  EXPECT_EQ(text(mValue), text(fixedPoint(7, 9)));
}

TEST_F(PositionHandle, ADragAddsTheWholeDistanceFromThePressToTheStartValue) {
  struct sCase {
    sPoint press;
    int x, y;  // the value after a drag by (5, -3)
  };
  const sCase cases[] = {
      {{100, 50}, 12, 6},  // free
      {{130, 50}, 12, 9},  // along x
      {{100, 20}, 7, 6},   // along y
  };
  for (const sCase& c : cases) {
    mValue = fixedPoint(7, 9);
    press(c.press);
    // Moves on the way there, also beyond the end point, count for nothing.
    moveTo(c.press + sPoint(40, 17));
    moveTo(c.press + sPoint(-3, 1));
    moveTo(c.press + sPoint(5, -3));
    EXPECT_EQ(text(mValue), text(fixedPoint(c.x, c.y)));
    release(c.press + sPoint(5, -3));
    // Moves after the release write nothing.
    moveTo(c.press + sPoint(20, 20));
    EXPECT_EQ(text(mValue), text(fixedPoint(c.x, c.y)));
  }
}

TEST_F(PositionHandle, TheStartValueKeepsItsFraction) {
  mValue = sVector(sFixed(2.25f), sFixed(-1.5f));
  press(kAt);
  moveTo(kAt + sPoint(1, 1));
  EXPECT_EQ(text(mValue), text(sVector(sFixed(3.25f), sFixed(-0.5f))));
}

TEST_F(PositionHandle, RefusesAPropertyOfAnotherType) {
  sFixed angle(0, 16);
  PropertyBase* property = new ReferenceProperty<sFixed>("Angle", &angle, 0);
  property->addRef();
  EXPECT_DEATH(UIPositionControl control(property), "Invalid property type.");
  property->release();
}

class DirectionHandle : public UIFixture {
 protected:
  void SetUp() override {
    UIFixture::SetUp();
    mpControl = new UIDirectionControl(new ReferenceProperty<sFixed>("Direction", &mAngle, 0));
    mpControl->setPosition(kAt);
  }
  void TearDown() override {
    delete mpControl;
    UIFixture::TearDown();
  }
  // The angle after a press on the arrow and a move to the point.
  float angleAt(sPoint const& point) {
    mpControl->sendMessage(UIMouseDownMessage(kAt + sPoint(0, -40), kLeft), nullptr);
    mpControl->sendMessage(UIMouseMoveMessage(point), nullptr);
    mpControl->sendMessage(UIMouseUpMessage(point, kLeft), nullptr);
    return static_cast<float>(mAngle);
  }

  const sPoint kAt = sPoint(-20, 30);
  sFixed mAngle = sFixed(0, 16);
  UIDirectionControl* mpControl = nullptr;
};

TEST_F(DirectionHandle, ThePointerAroundThePositionGivesTheAngle) {
  struct sCase {
    sPoint offset;
    float angle;
  };
  const sCase cases[] = {
      {{0, -50}, 0.0f},   {{0, 50}, 180.0f},  {{0, 0}, 180.0f},   {{50, 0}, 90.0f},
      {{-50, 0}, 270.0f}, {{50, -50}, 45.0f}, {{50, 50}, 135.0f}, {{-50, 50}, 225.0f},
  };
  for (const sCase& c : cases)
    EXPECT_NEAR(angleAt(kAt + c.offset), c.angle, 0.001f)
        << testing_ui::SpyElement::point(c.offset);
  // Up and to the left stays on the near side of 0: just above -90, not near 270.
  const float upLeft = angleAt(kAt + sPoint(-100, -1));
  EXPECT_GT(upLeft, -90.0f);
  EXPECT_LT(upLeft, -89.0f);
}

TEST_F(DirectionHandle, BeginsAndEndsTheEditWithTheLeftButton) {
  mpControl->sendMessage(UIMouseDownMessage(kAt, kLeft), nullptr);
  EXPECT_TRUE(mpControl->isEditing());
  mpControl->sendMessage(UIMouseUpMessage(kAt, kLeft), nullptr);
  EXPECT_FALSE(mpControl->isEditing());
  mpControl->sendMessage(UIMouseDownMessage(kAt, kRight), nullptr);
  EXPECT_FALSE(mpControl->isEditing());
  mpControl->sendMessage(UIMouseUpMessage(kAt, kRight), nullptr);
  // Without a drag a move changes nothing.
  mAngle = sFixed(33, 16);
  mpControl->sendMessage(UIMouseMoveMessage(kAt + sPoint(50, 0)), nullptr);
  EXPECT_EQ(static_cast<int>(mAngle), 33);
}

TEST_F(DirectionHandle, TheHitBoxLiesAlongTheArrow) {
  struct sCase {
    int angle;
    sPoint offset;
    bool hit;
  };
  // A box 8 wide, centred 48 along the arrow, reaching 96 to either side of that centre.
  const sCase cases[] = {
      {0, {0, -48}, true},    {0, {0, -144}, true},    {0, {0, -145}, false},
      {0, {0, 48}, true},     {0, {0, 49}, false},     {0, {4, -60}, true},
      {0, {-4, -60}, true},   {0, {5, -60}, false},    {0, {-5, -60}, false},
      {90, {100, 0}, true},   {90, {100, 4}, true},    {90, {100, 5}, false},
      {90, {0, -20}, false},  {180, {0, 100}, true},   {180, {0, -49}, false},
      {270, {-144, 0}, true}, {270, {-145, 0}, false},
  };
  for (const sCase& c : cases) {
    mAngle = sFixed(c.angle, 16);
    EXPECT_EQ(mpControl->intersect(kAt + c.offset, sRect::Max) != nullptr, c.hit)
        << c.angle << " " << testing_ui::SpyElement::point(c.offset);
  }
  mpControl->hide();
  mAngle = sFixed(0, 16);
  EXPECT_EQ(mpControl->intersect(kAt + sPoint(0, -48), sRect::Max), nullptr);
}

TEST_F(DirectionHandle, RefusesAPropertyOfAnotherType) {
  sVector value = fixedPoint(0, 0);
  PropertyBase* property = new ReferenceProperty<sVector>("Position", &value, 0);
  property->addRef();
  EXPECT_DEATH(UIDirectionControl control(property), "Invalid property type.");
  property->release();
}

TEST(GameViewControl, TakesPartInEveryViewAtFirst) {
  sFixed angle(0, 16);
  UIDirectionControl control(new ReferenceProperty<sFixed>("Direction", &angle, 0));
  EXPECT_EQ(control.getView(), 255u);
  EXPECT_TRUE(control.isEnabled());
  EXPECT_EQ(control.getIndex(), 0xFFFFFFFFu);
  EXPECT_EQ(control.getAttribute(), 0u);
}

}  // namespace
