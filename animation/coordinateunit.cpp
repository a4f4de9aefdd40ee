#include "animation/coordinateunit.h"

#include "engine/toolsystem.h"
#include "foundation/list.h"
#include "object/control.h"
#include "object/property.h"
#include "object/propertylist.h"

namespace {

const unsigned int kLabelSize = 6;

}  // namespace

CoordinateUnit::CoordinateUnit()
    : mPosition(sFixed::Zero, sFixed::Zero),
      mScale(sFixed::One, sFixed::One),
      mOrientation(sFixed::Zero) {}

CoordinateUnit::~CoordinateUnit() {}

void CoordinateUnit::makePropertyList(PropertyList& list) {
  UnitBase::makePropertyList(list);
  list.add(new ReferenceProperty<sVector>("Position", &mPosition, 0));
  list.add(new ReferenceProperty<sVector>("Scale", &mScale, 0));
  list.add(new ReferenceProperty<sFixed>("Orientation", &mOrientation, 0));
}

void CoordinateUnit::makeControlList(List<ControlBase>& list) {
  UnitBase::makeControlList(list);
  list.addLast(new PropertyControl(new ReferenceProperty<sVector>("Position", &mPosition, 0)));
  list.addLast(new PropertyControl(new ReferenceProperty<sVector>("Scale", &mScale, 0)));
  list.addLast(new PropertyControl(new ReferenceProperty<sFixed>("Orientation", &mOrientation, 0)));
}

void CoordinateUnit::update(float delta) {
  UnitBase::update(delta);
  if (!isSelected()) return;
  ToolSystem* tools = ToolSystem::getInstance();
  if (tools == nullptr) return;
  const char* name = getTypeInfo()->getName();
  tools->drawString(getView(), mPosition + sVector(sFixed::One, sFixed::One), name, kLabelSize,
                    sColor::Black);
  tools->drawString(getView(), mPosition, name, kLabelSize, sColor::White);
}
