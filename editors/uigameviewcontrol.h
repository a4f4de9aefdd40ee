// The handle controls over the game views: property editors drawn over the game's own drawing
// and dragged with the mouse in a view's coordinates. The owner (a selected coordinate unit)
// makes one over a property of its own and hands it to UISystem::addGameViewControl; the UI
// system then owns it, hit-tests it in the game views of its view mask, routes the mouse to it
// with points in that view's coordinates, and draws it in those views.
#pragma once

#include "editors/uicontrol.h"
#include "foundation/types.h"

class PropertyBase;
class UIPainter;

class UIGameViewControl : public UIControl {
 public:
  // Every view at first.
  static const unsigned int kAllViews = 255;

  // Enabled, for the property's current element, no element attribute.
  explicit UIGameViewControl(PropertyBase* property);
  ~UIGameViewControl() override;

  // Bit v set: the control takes part in view v.
  unsigned int getView() const { return mView; }
  void setView(unsigned int view) { mView = view; }

  // After the operations of UIControl. The UI system calls it for each game view whose bit the
  // mask has, with a painter on that view's context; coordinates are the view's.
  virtual void draw(UIPainter* painter) = 0;

 private:
  u32 mView;
};

// Moves a 2D position (a vector property) with two arrows and a centre square: the square
// moves freely, each arrow along its axis.
class UIPositionControl : public UIGameViewControl {
 public:
  enum eDragMode { eDragModeNone = 0, eDragModeFree = 1, eDragModeX = 2, eDragModeY = 3 };

  // A property of another type than vector is the fatal "Invalid property type.".
  explicit UIPositionControl(PropertyBase* property);
  ~UIPositionControl() override;

  // Points are in the view's coordinates; the handle lies around the control's position.
  UIBase* intersect(sPoint const& point, sRect const& clip) override;
  void eventMouseDown(sPoint const& point, unsigned int button) override;
  void eventMouseMove(sPoint const& point) override;
  void eventMouseUp(sPoint const& point, unsigned int button) override;
  void draw(UIPainter* painter) override;

  sVector const& getStartValue() const { return mStartValue; }
  unsigned int getDragMode() const { return mDragMode; }

  // The handle's parts around the position, edges included.
  static sRect mCenterCube;
  static sRect mUpArrow;
  static sRect mRightArrow;

 private:
  sVector mStartValue;
  u32 mDragMode;
};

// Turns an angle in degrees (a fixed-point property) with an arrow from the control's position:
// 0 points towards negative y, 90 towards positive x.
class UIDirectionControl : public UIGameViewControl {
 public:
  // A property of another type than fixed is the fatal "Invalid property type.".
  explicit UIDirectionControl(PropertyBase* property);
  ~UIDirectionControl() override;

  UIBase* intersect(sPoint const& point, sRect const& clip) override;
  void eventMouseDown(sPoint const& point, unsigned int button) override;
  void eventMouseMove(sPoint const& point) override;
  void eventMouseUp(sPoint const& point, unsigned int button) override;
  void draw(UIPainter* painter) override;
};
