// The numeric field's slide button, dragged with injected mouse messages under the modifiers
// the keyboard holds.
#include <gtest/gtest.h>

#include <string>

#include "editors/uitextcontrol.h"
#include "object/property.h"
#include "tests/ui/uiinputtesting.h"
#include "ui/uibutton.h"
#include "ui/uimessage.h"

namespace {

using testing_ui::kUsageLeftControl;
using testing_ui::kUsageLeftShift;

// Drives a field that is in no window: the test fixes its size and region by hand and sends the
// mouse messages straight to the slide button. Held keys must be set, and a frame run, before the
// slide.
class NumericSlideTest : public testing_ui::UIInputFixture {
 protected:
  // Presses the slide button, drags it up by the pixels and returns the field's buffer; the
  // button is released afterwards.
  std::string slide(UINumericControl& field, int up) {
    field.setSize(sSize(80, 16));
    const sRect window(0, 0, 1024, 768);
    field.updateRegion(window, window);
    UISlideButton* button = field.getSlideButton();
    button->sendMessage(UIMouseDownMessage(sPoint(5, 5), 1), nullptr);
    // Screen y grows downwards, so a positive distance moves the pointer up and a negative one
    // down.
    button->sendMessage(UIMouseMoveMessage(sPoint(5, 5 - up)), nullptr);
    // Copied while the button is still down; a null buffer pointer must not reach std::string, so
    // it becomes "".
    const std::string shown = field.getBuffer().c_str() ? field.getBuffer().c_str() : "";
    button->sendMessage(UIMouseUpMessage(sPoint(5, 5 - up), 1), nullptr);
    return shown;
  }
};

TEST_F(NumericSlideTest, AFloatMovesByTheModifiersStep) {
  struct sCase {
    std::initializer_list<long> keys;
    int up;
    const char* shown;
    float value;
  };
  // From 1.0, 15 pixels add 1.5 at 0.1 each; Shift makes it 1 per pixel, Control 0.01, so 50
  // pixels add 0.5.
  const sCase cases[] = {
      {{}, 15, "2.500000", 2.5f},
      {{kUsageLeftShift}, 15, "16.000000", 16.0f},
      {{kUsageLeftControl}, 50, "1.500000", 1.5f},
      {{}, -10, "0.000000", 0.0f},
  };
  for (const sCase& c : cases) {
    // Declared before the field, so the value outlives the property that points to it.
    float value = 1.0f;
    PropertyBase* property = new ReferenceProperty<float>("Value", &value, 0);
    UINumericControl field(property, false, UIControl::eModeDecimal, ~0u);
    holdKeys(c.keys);
    frame();
    EXPECT_EQ(c.shown, slide(field, c.up)) << c.up;
    EXPECT_FLOAT_EQ(c.value, value) << c.up;
    EXPECT_FALSE(field.isEditing());
    EXPECT_EQ(0, field.getFirstVisible());
  }
}

TEST_F(NumericSlideTest, AnIntegerMovesOneUnitPerTenPixelsWithinItsRange) {
  struct sCase {
    int up;
    int value;
  };
  // Part steps are dropped towards zero: -25 gives -2, not -3. 1000 pixels would reach 150 and
  // stop at 60.
  const sCase cases[] = {{9, 50}, {10, 51}, {-25, 48}, {1000, 60}, {-1000, 40}};
  for (const sCase& c : cases) {
    int value = 50;
    PropertyBase* property = new ReferenceProperty<int>("Value", &value, 0);
    UINumericControl field(property, 40, 60, false, UIControl::eModeDecimal, ~0u);
    holdKeys({});
    frame();
    slide(field, c.up);
    EXPECT_EQ(c.value, value) << c.up;
  }
}

}  // namespace
