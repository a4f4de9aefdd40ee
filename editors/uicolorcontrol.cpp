/*
 * Edits a colour property, or one element of it, through two sets of children. The numeric fields
 * work on channel properties that call back into the editor, which reads the whole colour,
 * replaces one channel and writes it back; the sliders hold the caller's property and write to it
 * themselves. Neither the editor nor a slider keeps a copy of the colour, so a change made by one
 * path is what the other reads next. The property's type decides once, in the constructor, whether
 * the fields use the byte or the float accessors.
 */
#include "editors/uicolorcontrol.h"

#include "editors/uitextcontrol.h"
#include "foundation/debug.h"
#include "object/property.h"
#include "ui/uimessage.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace {

// A slider edit starts, continues and ends with this button; presses and releases of others are
// ignored.
const unsigned int kPrimaryButton = 1;
// The slider's scale: wider than the slider, so the top values are reached by dragging past
// its right end.
const int kScaleMaximum = 127;
// The names go to the channel properties, the labels are painted. The four-entry tables share one
// order, because the same n picks the name, accessors, slider channel and row; reordering one
// table alone would tie a label to another channel.
const char* const kChannelNames[4] = {"Red", "Green", "Blue", "Alpha"};
const char* const kChannelLabels[4] = {"R:", "G:", "B:", "A:"};

typedef unsigned char (UIColorControl::*ByteGetter)() const;
typedef void (UIColorControl::*ByteSetter)(unsigned char);
typedef float (UIColorControl::*FloatGetter)() const;
typedef void (UIColorControl::*FloatSetter)(float);

const ByteGetter kByteGetters[4] = {&UIColorControl::getRed, &UIColorControl::getGreen,
                                    &UIColorControl::getBlue, &UIColorControl::getAlpha};
const ByteSetter kByteSetters[4] = {&UIColorControl::setRed, &UIColorControl::setGreen,
                                    &UIColorControl::setBlue, &UIColorControl::setAlpha};
const FloatGetter kFloatGetters[4] = {&UIColorControl::getRedF, &UIColorControl::getGreenF,
                                      &UIColorControl::getBlueF, &UIColorControl::getAlphaF};
const FloatSetter kFloatSetters[4] = {&UIColorControl::setRedF, &UIColorControl::setGreenF,
                                      &UIColorControl::setBlueF, &UIColorControl::setAlphaF};

}  // namespace

// --- UIColorControl ---------------------------------------------------------------------------

UIColorControl::UIColorControl(PropertyBase* property, bool readOnly, unsigned int index)
    : UIControl(property, readOnly, index, 0), mpFields(), mpSliders() {
  // Any type but ePropertyColor takes the float branch below, so the check has to come before the
  // channels are built.
  const unsigned int code = property->getType();
  DEV_CHECK(code == ePropertyColor || code == ePropertyColorF, "Property type missmatch.");
  for (int n = 0; n < 4; ++n) {
    PropertyBase* channel;
    if (code == ePropertyColor)
      channel = new IndirectProperty<unsigned char>(kChannelNames[n], this, kByteGetters[n],
                                                    kByteSetters[n], 0);
    else
      channel = new IndirectProperty<float>(kChannelNames[n], this, kFloatGetters[n],
                                            kFloatSetters[n], 0);
    // The channel property stands for a single value, hence kCurrentIndex; the editor's own
    // element index is applied later, in getChannel and setChannel or their float twins.
    mpFields[n] = new UINumericControl(channel, readOnly, eModeDecimal, kCurrentIndex);
  }
  for (unsigned int n = 0; n < 4; ++n)
    mpSliders[n] = new UIColorSliderControl(property, n, readOnly, index);
  // The 96-pixel slider gives a minimum width of 176: label and margin to its left, a 48-pixel
  // field and margins to its right.
  const sSize slider = mpSliders[0]->getMinimumSize();
  setMinimumSize(sSize(slider.width + 80, 4 * mpFields[0]->getMinimumSize().height + 32));
  setDefaultSize();
  for (UINumericControl* field : mpFields) add(field);
  for (UIColorSliderControl* slider : mpSliders) add(slider);
  align();
}

unsigned char UIColorControl::getChannel(int channel) const {
  return getProperty()->getByType<sColor>(getIndex())[channel];
}

void UIColorControl::setChannel(int channel, unsigned char value) {
  PropertyBase* property = getProperty();
  // The element becomes the property's current one and stays so.
  if (getIndex() != kCurrentIndex) property->setIndex(getIndex());
  // The read follows setIndex and the write uses the current index, so both reach the same
  // element; the other three channels go back as they were read.
  sColor color = property->getByType<sColor>(getIndex());
  color[channel] = value;
  property->setByType<sColor>(color, kCurrentIndex);
}

float UIColorControl::getChannelF(int channel) const {
  return getProperty()->getByType<sColorF>(getIndex())[channel];
}

// The float path stores the value as given, without the slider's rounding to 8 bits.
void UIColorControl::setChannelF(int channel, float value) {
  PropertyBase* property = getProperty();
  if (getIndex() != kCurrentIndex) property->setIndex(getIndex());
  sColorF color = property->getByType<sColorF>(getIndex());
  color[channel] = value;
  property->setByType<sColorF>(color, kCurrentIndex);
}

void UIColorControl::align() {
  // With a 96-pixel slider the field starts at 120: the slider covers x 20 to 116 and the field
  // 120 to 168. The 8-pixel slider sits 4 pixels below the top of its 16-pixel field, which
  // centres it.
  const int fieldLeft = static_cast<int>(mpSliders[0]->getSize().width) + 24;
  for (int n = 0; n < 4; ++n) {
    mpSliders[n]->setPosition(sPoint(20, 20 + 18 * n));
    mpFields[n]->setPosition(sPoint(fieldLeft, 16 + 18 * n));
    mpFields[n]->setSize(sSize(48, 16));
  }
}

void UIColorControl::eventPaint(UIPainter* painter) {
  const AutoString name = getName();
  DEV_CHECK(!name.empty(), "Nameless property.");
  const sColor color = UISystem::getInstance()->FontColor;
  const sSize size = getSize();
  painter->drawGroup(sRect(0, 0, size.width, size.height), name, color);
  for (int n = 0; n < 4; ++n)
    painter->drawString(sRect(sPoint(8, 16 + 18 * n), sSize(16, 16)), kChannelLabels[n], color,
                        UIPainter::eAlignmentLeftCenter);
}

// --- UIColorControl::UIColorSliderControl -----------------------------------------------------

UIColorControl::UIColorSliderControl::UIColorSliderControl(PropertyBase* property,
                                                           unsigned int channel, bool readOnly,
                                                           unsigned int index)
    : UIControl(property, readOnly, index, 0), mChannel(channel) {
  setMinimumSize(getMinimumSize());
  setSize(getMinimumSize());
  setBorderStyle(eBorderStyleConcave);
}

sColor UIColorControl::UIColorSliderControl::getColor() const {
  PropertyBase* property = getProperty();
  if (property->getType() == ePropertyColorF) return property->getByType<sColorF>(getIndex());
  return property->getByType<sColor>(getIndex());
}

void UIColorControl::UIColorSliderControl::setColor(sPoint const& position) {
  int x = position.x;
  if (x < 0) x = 0;
  if (x > kScaleMaximum) x = kScaleMaximum;
  sColor color = getColor();
  // The clamp keeps the result within a byte: x = 127 gives 255, x = 64 gives 16320 / 127 = 128,
  // and x = 95, the slider's last pixel, gives 190.
  color[static_cast<int>(mChannel)] = static_cast<unsigned char>(x * 255 / kScaleMaximum);
  PropertyBase* property = getProperty();
  // A float colour goes through 8 bits: all four of its channels round to 8-bit steps.
  if (property->getType() == ePropertyColorF)
    property->setByType<sColorF>(sColorF(color), getIndex());
  else
    property->setByType<sColor>(color, getIndex());
}

void UIColorControl::UIColorSliderControl::eventMouseDown(sPoint const& position,
                                                          unsigned int button) {
  // Mouse messages reach disabled elements too; a read-only slider must not change the colour.
  if (button != kPrimaryButton || !isEnabled()) return;
  // The begin message goes out before the first write and the end message on release, so the
  // writes of a drag fall between the two.
  sendMessage(UIBeginEditMessage(), this);
  setColor(position);
}

void UIColorControl::UIColorSliderControl::eventMouseMove(sPoint const& position) {
  if (isEnabled() && isDragging() && getDragButton() == kPrimaryButton) setColor(position);
}

void UIColorControl::UIColorSliderControl::eventMouseUp(sPoint const&, unsigned int button) {
  if (button != kPrimaryButton || !isEnabled()) return;
  sendMessage(UIEndEditMessage(), this);
}

void UIColorControl::UIColorSliderControl::eventPaint(UIPainter* painter) {
  sColor low = getColor();
  sColor high = low;
  const int channel = static_cast<int>(mChannel);
  // The marker is worked out before low[channel] is overwritten below. Both divisions round down,
  // so a press at x = 64 stores 128 and draws the marker at 128 * 127 / 255 = 63.
  const int marker = low[channel] * kScaleMaximum / 255;
  if (channel < 3) {
    low[channel] = 0;
    high[channel] = 255;
  } else {
    // Alpha gets a plain black to white ramp, independent of the colour being edited.
    low = sColor::Black;
    high = sColor::White;
  }
  const sSize size = getSize();
  const int height = static_cast<int>(size.height);
  painter->drawRect(sRect(0, 0, size.width, size.height), low, high, low, high);
  drawBorder(painter);
  // Black lines on both sides keep the white centre line visible on light and dark parts of the
  // gradient.
  painter->drawLine(sPoint(marker - 1, 1), sPoint(marker - 1, height), sColor::Black);
  painter->drawLine(sPoint(marker + 1, 1), sPoint(marker + 1, height), sColor::Black);
  painter->drawLine(sPoint(marker, 1), sPoint(marker, height), sColor::White);
}
