// The colour editor: a framed group with one numeric field and one gradient slider per channel
// of an 8-bit or float colour property. The UI system's theme colours and the texture viewer's
// tint are edited with it.
#pragma once

#include "editors/uicontrol.h"

class UINumericControl;

class UIColorControl : public UIControl {
 public:
  // A horizontal gradient of one channel over the colour's other channels; pressing and
  // dragging sets the channel from the x position, on a 128-pixel scale.
  class UIColorSliderControl : public UIControl {
   public:
    // The slider tests no type: its colour editor made it.
    UIColorSliderControl(PropertyBase* property, unsigned int channel, bool readOnly,
                         unsigned int index);

    sSize getMinimumSize() const { return sSize(96, 8); }
    unsigned int getChannel() const { return mChannel; }
    // The channel becomes x (clamped to 0..127) times 255 / 127, written with the other three.
    void setColor(sPoint const& position);

    void eventPaint(UIPainter* painter) override;
    void eventMouseMove(sPoint const& position) override;
    void eventMouseDown(sPoint const& position, unsigned int button) override;
    void eventMouseUp(sPoint const& position, unsigned int button) override;

   private:
    // The colour as 8 bits per channel: a float colour converted.
    sColor getColor() const;

    u32 mChannel;
  };

  // Codes 15 (sColor) and 16 (sColorF); another is fatal.
  UIColorControl(PropertyBase* property, bool readOnly, unsigned int index);

  // The channels of an 8-bit colour (code 15).
  unsigned char getRed() const { return getChannel(0); }
  void setRed(unsigned char value) { setChannel(0, value); }
  unsigned char getGreen() const { return getChannel(1); }
  void setGreen(unsigned char value) { setChannel(1, value); }
  unsigned char getBlue() const { return getChannel(2); }
  void setBlue(unsigned char value) { setChannel(2, value); }
  unsigned char getAlpha() const { return getChannel(3); }
  void setAlpha(unsigned char value) { setChannel(3, value); }
  // The channels of a float colour (code 16).
  float getRedF() const { return getChannelF(0); }
  void setRedF(float value) { setChannelF(0, value); }
  float getGreenF() const { return getChannelF(1); }
  void setGreenF(float value) { setChannelF(1, value); }
  float getBlueF() const { return getChannelF(2); }
  void setBlueF(float value) { setChannelF(2, value); }
  float getAlphaF() const { return getChannelF(3); }
  void setAlphaF(float value) { setChannelF(3, value); }

  UINumericControl* getField(unsigned int channel) const { return mpFields[channel]; }
  UIColorSliderControl* getSlider(unsigned int channel) const { return mpSliders[channel]; }

  void eventPaint(UIPainter* painter) override;
  void align() override;

 private:
  unsigned char getChannel(int channel) const;
  void setChannel(int channel, unsigned char value);
  float getChannelF(int channel) const;
  void setChannelF(int channel, float value);

  UINumericControl* mpFields[4];       // children: red, green, blue, alpha
  UIColorSliderControl* mpSliders[4];  // children, after the fields
};
