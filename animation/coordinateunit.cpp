/*
 * Keeps a unit's place in three plain fields and opens them to the property system, the control
 * editors and the two handles. All of these refer to the fields themselves, so an edit lands in
 * the unit without passing through the setters. update() turns the selection bit into handles: a
 * null pointer means that none is shown, and a non-null one points at an object the UI system
 * owns. Adding and removing are queued there, while the destructor removes at once because the
 * fields are about to go.
 */
#include "animation/coordinateunit.h"

#include "editors/uigameviewcontrol.h"
#include "engine/toolsystem.h"
#include "foundation/list.h"
#include "object/control.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "ui/uisystem.h"

namespace {

const unsigned int kLabelSize = 6;

}  // namespace

CoordinateUnit::CoordinateUnit()
    : mPosition(sFixed::Zero, sFixed::Zero),
      mScale(sFixed::One, sFixed::One),
      mOrientation(sFixed::Zero),
      mpPositionHandle(nullptr),
      mpDirectionHandle(nullptr) {}

CoordinateUnit::~CoordinateUnit() {
  // Units are deleted on the main thread, between the frame's phases. Without a UI system the
  // handles went with it.
  if (UISystem* ui = UISystem::getInstance()) {
    ui->removeGameViewControl(mpPositionHandle);
    ui->removeGameViewControl(mpDirectionHandle);
  }
  mpPositionHandle = nullptr;
  mpDirectionHandle = nullptr;
}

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
  UISystem* ui = UISystem::getInstance();
  if (isSelected()) {
    if (ToolSystem* tools = ToolSystem::getInstance()) {
      const char* name = getTypeInfo()->getName();
      // Drawn before the white copy and one step off on both axes, so the name itself stays
      // readable.
      tools->drawString(getView(), mPosition + sVector(sFixed::One, sFixed::One), name, kLabelSize,
                        sColor::Black);
      tools->drawString(getView(), mPosition, name, kLabelSize, sColor::White);
    }
    // This runs in a unit job: the UI system takes the handles in on the main thread.
    if (ui && !mpPositionHandle) {
      mpPositionHandle =
          new UIPositionControl(new ReferenceProperty<sVector>("Position", &mPosition, 0));
      mpPositionHandle->setView(getView());
      ui->queueAddGameViewControl(mpPositionHandle);
    }
    if (ui && !mpDirectionHandle) {
      // The handle calls the value "Direction", but it is the same field that the two lists name
      // "Orientation".
      mpDirectionHandle =
          new UIDirectionControl(new ReferenceProperty<sFixed>("Direction", &mOrientation, 0));
      mpDirectionHandle->setView(getView());
      ui->queueAddGameViewControl(mpDirectionHandle);
    }
  } else if (ui) {
    // An unselected unit comes through here on every update, so after the first one both calls
    // pass null. Dropping the pointers at once lets a new selection build fresh handles while the
    // old ones still wait for the main thread.
    ui->queueRemoveGameViewControl(mpPositionHandle);
    ui->queueRemoveGameViewControl(mpDirectionHandle);
    mpPositionHandle = nullptr;
    mpDirectionHandle = nullptr;
  }
  const sPoint place(static_cast<int>(mPosition.x), static_cast<int>(mPosition.y));
  if (mpPositionHandle) {
    // Repeated on each update, since the view mask and the position can change after the handle
    // was made.
    mpPositionHandle->setView(getView());
    mpPositionHandle->setPosition(place);
  }
  if (mpDirectionHandle) {
    mpDirectionHandle->setView(getView());
    mpDirectionHandle->setPosition(place);
  }
}
