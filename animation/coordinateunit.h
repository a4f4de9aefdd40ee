// A unit with a place in the game views: position, scale and orientation. It draws nothing
// itself; while selected it labels itself with its class name through the tool overlay and
// offers two handles over the game views, one that drags its position and one that turns its
// orientation.
#pragma once

#include "animation/unitbase.h"
#include "foundation/types.h"
#include "object/typeinfo.h"

class UIDirectionControl;
class UIPositionControl;

class CoordinateUnit : public UnitBase {
  QUORVEL_TYPEINFO(CoordinateUnit, "UnitBase")

 public:
  CoordinateUnit();
  // Takes its handles down with it, queued ones included: they refer to its fields.
  ~CoordinateUnit() override;

  // Those of UnitBase, then "Position", "Scale", "Orientation".
  void makePropertyList(PropertyList& list) override;
  void makeControlList(List<ControlBase>& list) override;

  // A selected unit draws its label, a shadow under a white name, in its views, and has its
  // handles, made on the first update after the selection and queued with the UI system (this
  // runs in a unit job); they follow its position and views. The first update after the
  // deselection queues their removal.
  void update(float delta) override;

  sVector const& getPosition() const { return mPosition; }
  void setPosition(sVector const& position) { mPosition = position; }
  sVector const& getScale() const { return mScale; }
  void setScale(sVector const& scale) { mScale = scale; }
  sFixed getOrientation() const { return mOrientation; }
  // Degrees.
  void setOrientation(sFixed orientation) { mOrientation = orientation; }
  // Null while not shown; owned by the UI system.
  UIPositionControl* getPositionHandle() const { return mpPositionHandle; }
  UIDirectionControl* getDirectionHandle() const { return mpDirectionHandle; }

 private:
  sVector mPosition;
  sVector mScale;
  sFixed mOrientation;
  UIPositionControl* mpPositionHandle;
  UIDirectionControl* mpDirectionHandle;
};
