// Editors of small structured values: a size, a point, a rectangle, a texture coordinate and a
// fixed-point vector. Each is a framed group with one labelled numeric field per member; a field
// edits a property over the editor's own getter and setter of that member, which read and write
// the whole value at the editor's element.
#pragma once

#include "editors/uicontrol.h"

class UINumericControl;

class UISizeControl : public UIControl {
 public:
  // Code 12; another is fatal.
  UISizeControl(PropertyBase* property, bool readOnly, unsigned int index);

  unsigned int getWidth() const;
  void setWidth(unsigned int value);
  unsigned int getHeight() const;
  void setHeight(unsigned int value);

  UINumericControl* getField(unsigned int member) const { return mpFields[member]; }

  void eventPaint(UIPainter* painter) override;
  void align() override;

 private:
  UINumericControl* mpFields[2];  // children: width, height
};

class UIPointControl : public UIControl {
 public:
  // Code 13; another is fatal.
  UIPointControl(PropertyBase* property, bool readOnly, unsigned int index);

  int getX() const;
  void setX(int value);
  int getY() const;
  void setY(int value);

  UINumericControl* getField(unsigned int member) const { return mpFields[member]; }

  void eventPaint(UIPainter* painter) override;
  void align() override;

 private:
  UINumericControl* mpFields[2];  // children: x, y
};

class UIRectControl : public UIControl {
 public:
  // Code 14; another is fatal.
  UIRectControl(PropertyBase* property, bool readOnly, unsigned int index);

  int getLeft() const;
  void setLeft(int value);
  int getTop() const;
  void setTop(int value);
  int getRight() const;
  void setRight(int value);
  int getBottom() const;
  void setBottom(int value);

  UINumericControl* getField(unsigned int member) const { return mpFields[member]; }

  void eventPaint(UIPainter* painter) override;
  void align() override;

 private:
  UINumericControl* mpFields[4];  // children: left, top, right, bottom
};

class UITexcoordControl : public UIControl {
 public:
  // Code 17; another is fatal.
  UITexcoordControl(PropertyBase* property, bool readOnly, unsigned int index);

  unsigned short getU() const;
  void setU(unsigned short value);
  unsigned short getV() const;
  void setV(unsigned short value);

  UINumericControl* getField(unsigned int member) const { return mpFields[member]; }

  void eventPaint(UIPainter* painter) override;
  void align() override;

 private:
  UINumericControl* mpFields[2];  // children: u, v
};

class UIVectorControl : public UIControl {
 public:
  // Code 19; another is fatal.
  UIVectorControl(PropertyBase* property, bool readOnly, unsigned int index);

  sFixed getX() const;
  void setX(sFixed value);
  sFixed getY() const;
  void setY(sFixed value);

  UINumericControl* getField(unsigned int member) const { return mpFields[member]; }

  void eventPaint(UIPainter* painter) override;
  void align() override;

 private:
  UINumericControl* mpFields[2];  // children: x, y
};
