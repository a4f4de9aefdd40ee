/*
 * Exercises the colour editor, whose numeric fields and sliders work on one colour property, by
 * typing into fields and by sending mouse input to sliders. A slider turns the x of a press into a
 * channel value on a 128-pixel scale, x * 255 / 127, and writes the colour back through the
 * property. The tests then read the plain variable behind the property, so it must outlive the
 * editor. Some tests go through a window and frames, while others send messages straight to a
 * slider or call setColor. Edit notifications are observed from an ancestor element that logs
 * them.
 */
#include "editors/uicolorcontrol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/uitextcontrol.h"
#include "foundation/utils.h"
#include "object/control.h"
#include "object/property.h"
#include "tests/editors/editortyping.h"
#include "tests/ui/uiinputtesting.h"
#include "ui/uiwindow.h"

namespace {

using testing_editors::type;
using testing_ui::Log;
using testing_ui::SpyElement;

// The text overloads let one comparison cover a whole struct and make a failure print all its
// members.
std::string text(sPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
std::string text(sSize s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }
std::string text(sColor c) {
  // std::to_string takes the channels as integers, so an 8-bit value prints as a number and not as
  // a character.
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) +
         "," + std::to_string(c.alpha);
}

class ColorControlTest : public testing_ui::UIInputFixture {};

TEST_F(ColorControlTest, LayoutOfFieldsAndSliders) {
  sColor color(1, 2, 3, 4);
  UIColorControl editor(new ReferenceProperty<sColor>("Tint", &color, 0), false, ~0u);
  EXPECT_EQ(176u, editor.getSize().width);
  EXPECT_EQ(96u, editor.getSize().height);
  const char* const names[4] = {"Red", "Green", "Blue", "Alpha"};
  std::vector<UIBase*> children;
  for (LinkIterator<UIBase> it = editor.getChildrenBegin(); it != editor.getChildrenEnd(); ++it)
    children.push_back(*it);
  // The loop below indexes children up to 7, so a wrong count has to stop the test here.
  ASSERT_EQ(8u, children.size());
  for (unsigned int n = 0; n < 4; ++n) {
    UINumericControl* field = editor.getField(n);
    UIColorControl::UIColorSliderControl* slider = editor.getSlider(n);
    // The four fields come first among the children and the four sliders after them, so channel n
    // is child n and child 4 + n.
    EXPECT_EQ(field, children[n]);
    EXPECT_EQ(slider, children[4 + n]);
    EXPECT_STREQ(names[n], field->getProperty()->getName());
    EXPECT_EQ(ePropertyU8, field->getProperty()->getType());
    EXPECT_EQ("120," + std::to_string(16 + 18 * n), text(field->getPosition()));
    EXPECT_EQ("48x16", text(field->getSize()));
    // Rows are 18 pixels apart. A slider is 8 high and starts 4 below its 16-high field, so both
    // share a centre line: in row 0 the field covers 16 to 32 and the slider 20 to 28.
    EXPECT_EQ("20," + std::to_string(20 + 18 * n), text(slider->getPosition()));
    EXPECT_EQ("96x8", text(slider->getSize()));
    EXPECT_EQ(n, slider->getChannel());
    EXPECT_EQ(UIBase::eBorderStyleConcave, slider->getBorderStyle());
  }
  sColorF colorF(0, 0, 0, 0);
  UIColorControl editorF(new ReferenceProperty<sColorF>("TintF", &colorF, 0), false, ~0u);
  EXPECT_EQ(ePropertyF32, editorF.getField(3)->getProperty()->getType());
  // A read-only editor keeps its fields from focus and has no slide buttons.
  UIColorControl readOnly(new ReferenceProperty<sColor>("Tint", &color, 0), true, ~0u);
  EXPECT_FALSE(readOnly.getField(0)->isEnabled());
  EXPECT_EQ(nullptr, readOnly.getField(0)->getSlideButton());
  EXPECT_FALSE(readOnly.getSlider(0)->isEnabled());
}

TEST_F(ColorControlTest, OtherTypesAndNamelessPropertiesAreFatal) {
  int value = 0;
  PropertyBase* number = new ReferenceProperty<int>("N", &value, 0);
  number->addRef();
  // EXPECT_DEATH runs its statement in a child process, so this process never builds the editor.
  // It only takes and gives back its own reference to the property.
  EXPECT_DEATH(UIColorControl(number, false, ~0u), "Property type missmatch.");
  number->release();
  sColor color(0, 0, 0, 0);
  PropertyBase* nameless = new ReferenceProperty<sColor>(&color, 0);
  nameless->addRef();
  // The type is accepted here and the missing name is what ends the process. The statement
  // includes a paint, with no painter, and the message has to appear before a painter is needed.
  EXPECT_DEATH(UIColorControl(nameless, false, ~0u).eventPaint(nullptr), "Nameless property.");
  nameless->release();
}

TEST_F(ColorControlTest, PressAndDragSetTheSlidersChannel) {
  struct sCase {
    unsigned int channel;
    int pressX;
    int dragX;  // no drag when equal to the press
    sColor written;
  };
  // A press at 64 gives 64 * 255 / 127 = 128 and one at 95 gives 190, both rounded down. Positions
  // outside the scale are clamped: a drag to 200 writes 255 and one to -30 writes 0. The last
  // drag, to 127, lies past the slider's right edge and is still followed, which is how the full
  // 255 is reached.
  const sCase cases[] = {
      {0, 0, 0, sColor(0, 50, 60, 70)},
      {0, 64, 64, sColor(128, 50, 60, 70)},
      // The slider is 96 pixels wide on a 128-pixel scale.
      {0, 95, 95, sColor(190, 50, 60, 70)},
      {0, 10, 200, sColor(255, 50, 60, 70)},
      {1, 50, -30, sColor(40, 0, 60, 70)},
      {3, 1, 127, sColor(40, 50, 60, 255)},
  };
  for (const sCase& c : cases) {
    sColor color(40, 50, 60, 70);
    UIColorControl* editor =
        new UIColorControl(new ReferenceProperty<sColor>("Tint", &color, 0), false, ~0u);
    showInWindow(editor, sPoint(10, 10));
    // The absolute position is known only once the editor stands in its window, so it is read
    // after showInWindow.
    const sPoint at = editor->getSlider(c.channel)->getAbsPosition();
    press(at.x + c.pressX, at.y + 4);
    frame();
    if (c.dragX != c.pressX) {
      drag(at.x + c.dragX, at.y + 4);
      frame();
    }
    // Checked before the release: the colour is written while the button is still down, and the
    // release must not change it again.
    EXPECT_EQ(text(c.written), text(color)) << c.channel << " " << c.pressX << " " << c.dragX;
    EXPECT_TRUE(editor->isEditing());
    release(at.x + c.dragX, at.y + 4);
    frame();
    EXPECT_FALSE(editor->isEditing());
    EXPECT_EQ(text(c.written), text(color));
    // The editor shows the new value in its field.
    char buffer[PropertyBase::StringBufferSize];
    EXPECT_STREQ(std::to_string(c.written[static_cast<int>(c.channel)]).c_str(),
                 editor->getField(c.channel)->getPropertyString(buffer));
    // The editor sits in an element that is itself a child of the window, hence two parents up.
    // The property refers to this round's local colour, so the window is taken away before that
    // variable goes out of scope.
    mpUI->removeWindow(static_cast<UIWindow*>(editor->getParent()->getParent()));
    frame();
  }
}

TEST_F(ColorControlTest, OnlyThePrimaryButtonSlides) {
  sColor color(40, 50, 60, 70);
  UIColorControl::UIColorSliderControl slider(new ReferenceProperty<sColor>("C", &color, 0), 0,
                                              false, ~0u);
  // Had button 2 started a slide, red would become 128 on the press and 180 on the move to 90. The
  // unchanged 40 shows that the move is ignored too.
  slider.sendMessage(UIMouseDownMessage(sPoint(64, 4), 2), nullptr);
  slider.sendMessage(UIMouseMoveMessage(sPoint(90, 4)), nullptr);
  slider.sendMessage(UIMouseUpMessage(sPoint(90, 4), 2), nullptr);
  slider.sendMessage(UIMouseDownMessage(sPoint(64, 4), 3), nullptr);
  EXPECT_EQ("40,50,60,70", text(color));
  EXPECT_FALSE(slider.isEditing());
}

TEST_F(ColorControlTest, AReadOnlySliderRefusesThePress) {
  sColor color(40, 50, 60, 70);
  Log log;
  SpyElement root("root", &log);
  UIColorControl* editor =
      new UIColorControl(new ReferenceProperty<sColor>("Tint", &color, 0), true, ~0u);
  root.add(editor);
  UIColorControl::UIColorSliderControl* slider = editor->getSlider(0);
  slider->sendMessage(UIMouseDownMessage(sPoint(64, 4), 1), nullptr);
  slider->sendMessage(UIMouseMoveMessage(sPoint(90, 4)), nullptr);
  slider->sendMessage(UIMouseUpMessage(sPoint(90, 4), 1), nullptr);
  EXPECT_EQ("40,50,60,70", text(color));
  // An empty log means that the refused press announced neither the start nor the end of an edit
  // to the ancestor.
  EXPECT_TRUE(log.empty());
}

TEST_F(ColorControlTest, ASliderRoundsEveryChannelOfAFloatColour) {
  sColorF color(0.5f, 0.5f, 0.5f, 1.0f);
  UIColorControl editor(new ReferenceProperty<sColorF>("Tint", &color, 0), false, ~0u);
  // The slider writes the whole colour back through 8 bits. 0.5 becomes 127 and returns as 127 /
  // 255, about 0.498, so red and blue shift although only green was set; 1.0 becomes 255 and
  // survives exactly.
  editor.getSlider(1)->setColor(sPoint(127, 4));
  EXPECT_FLOAT_EQ(127.0f / 255.0f, color.red);
  EXPECT_FLOAT_EQ(1.0f, color.green);
  EXPECT_FLOAT_EQ(127.0f / 255.0f, color.blue);
  EXPECT_FLOAT_EQ(1.0f, color.alpha);
  // A typed channel is written as it is, the others untouched.
  type(editor.getField(3), "0.25");
  EXPECT_FLOAT_EQ(0.25f, color.alpha);
  EXPECT_FLOAT_EQ(127.0f / 255.0f, color.red);
}

TEST_F(ColorControlTest, AChannelOfAnElementMovesTheCurrentIndexThere) {
  sColor colors[4] = {sColor(1, 1, 1, 1), sColor(2, 2, 2, 2), sColor(3, 3, 3, 3),
                      sColor(4, 4, 4, 4)};
  PropertyBase* property = new ReferenceProperty<sColor>("Colors", colors, 4);
  UIColorControl editor(property, false, 2);
  EXPECT_EQ(AutoString("[2]"), editor.getName());
  EXPECT_EQ(3, editor.getGreen());
  type(editor.getField(1), "200");
  EXPECT_EQ("3,200,3,3", text(colors[2]));
  // Typing moves the shared property's current index to the editor's element and does not restore
  // it, so code that relies on the current index sees 2 from here on.
  EXPECT_EQ(2u, property->getIndex());
  EXPECT_EQ("2,2,2,2", text(colors[1]));
  // The slider writes its own element and leaves the current index alone.
  UIColorControl other(property, false, 0);
  // The index is 2 at this point while this editor is bound to element 0, so a write that followed
  // the current index would land in colors[2].
  other.getSlider(2)->setColor(sPoint(127, 0));
  EXPECT_EQ("1,1,255,1", text(colors[0]));
  EXPECT_EQ(2u, property->getIndex());
}

TEST_F(ColorControlTest, AncestorsSeeTheSlidersEditWithTheFlagSet) {
  sColor color(0, 0, 0, 0);
  Log log;
  SpyElement root("root", &log);
  root.delegateOn("beginedit");
  UIColorControl* editor =
      new UIColorControl(new ReferenceProperty<sColor>("Tint", &color, 0), false, ~0u);
  root.add(editor);
  std::vector<bool> flags;
  // Samples the editor's flag at the moment the root's handler runs, which a check after the
  // message could not do.
  root.mDuring = [&](SpyElement*) { flags.push_back(editor->isEditing()); };
  root.mDuringHandler = "beginedit";
  UIColorControl::UIColorSliderControl* slider = editor->getSlider(0);
  slider->sendMessage(UIMouseDownMessage(sPoint(30, 4), 1), nullptr);
  EXPECT_EQ(Log{"root beginedit"}, log);
  // The start has already been handled inside the press, so the hook can now be moved to the end.
  // The flag must read true at the start and already be false at the end.
  root.mDuringHandler = "endedit";
  slider->sendMessage(UIMouseMoveMessage(sPoint(40, 4)), nullptr);
  slider->sendMessage(UIMouseUpMessage(sPoint(40, 4), 1), nullptr);
  EXPECT_EQ((Log{"root beginedit", "root endedit"}), log);
  EXPECT_EQ((std::vector<bool>{true, false}), flags);
  // The release is at the same x as the move, so the value is 10200 / 127 = 80; the press at 30
  // had given 60.
  EXPECT_EQ(40 * 255 / 127, color.red);
}

TEST_F(ColorControlTest, TheFactoryMakesItForBothColourCodes) {
  sColor color(0, 0, 0, 0);
  sColorF colorF(0, 0, 0, 0);
  PropertyControl* controls[2] = {
      new PropertyControl(new ReferenceProperty<sColor>("C", &color, 0)),
      new PropertyControl(new ReferenceProperty<sColorF>("F", &colorF, 0))};
  for (PropertyControl* control : controls) {
    UIBase* editor = Utils::makeUIFromControl(control);
    // The cast yields null for any other editor class, so the assertion below also stops the test
    // before the pointer is used.
    UIColorControl* colour = dynamic_cast<UIColorControl*>(editor);
    ASSERT_NE(nullptr, colour);
    EXPECT_TRUE(colour->isEnabled());
    EXPECT_EQ(~0u, colour->getIndex());
    delete editor;
    delete control;
  }
}

}  // namespace
