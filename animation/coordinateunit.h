// A unit with a place in the game views: position, scale and orientation. It draws nothing
// itself; while selected it labels itself with its class name through the tool overlay.
#pragma once

#include "animation/unitbase.h"
#include "foundation/types.h"
#include "object/typeinfo.h"

class CoordinateUnit : public UnitBase {
  QUORVEL_TYPEINFO(CoordinateUnit, "UnitBase")

 public:
  CoordinateUnit();
  ~CoordinateUnit() override;

  // Those of UnitBase, then "Position", "Scale", "Orientation".
  void makePropertyList(PropertyList& list) override;
  void makeControlList(List<ControlBase>& list) override;

  // A selected unit draws its label, a shadow under a white name, in its views.
  void update(float delta) override;

  sVector const& getPosition() const { return mPosition; }
  void setPosition(sVector const& position) { mPosition = position; }
  sVector const& getScale() const { return mScale; }
  void setScale(sVector const& scale) { mScale = scale; }
  sFixed getOrientation() const { return mOrientation; }
  // Degrees.
  void setOrientation(sFixed orientation) { mOrientation = orientation; }

 private:
  sVector mPosition;
  sVector mScale;
  sFixed mOrientation;
};
