// Calls that the object model makes into the layers above it, one registration point each. A
// higher layer fills its point from static initialisers (before main, while the type registry
// fills); a point nobody filled does nothing, so the object model runs alone.
//
// The editor factory. ObjectBase::makeUIList turns each control descriptor into an inspector
// widget through Utils::makeUIFromControl, which picks the maker registered for what the
// descriptor holds, in this order:
//   1. a descriptor of another control type than property (a trigger, or an invalidated one):
//      the trigger maker;
//   2. a property descriptor with a flag table: the mask maker; with a value table: the enum
//      maker;
//   3. otherwise the maker registered for the property's type code (0 to 23).
// editors/ registers its editor classes here, one maker per key; a key without a maker gives
// no widget.
#pragma once

class ControlBase;
class UIBase;

class EditorFactory {
 public:
  // A new widget for the descriptor (owned by the caller), or null. It keeps no pointer to the
  // descriptor, which the caller may delete right after.
  typedef UIBase* (*Maker)(ControlBase* control);

  static const unsigned int kTypeCodeNum = 24;

  // Any of them may be set again (the last one counts) or set to null (no widget).
  static void setTriggerMaker(Maker maker);
  static void setMaskMaker(Maker maker);
  static void setEnumMaker(Maker maker);
  // A type code of 24 or more is the fatal "Invalid property type.".
  static void setPropertyMaker(unsigned int typeCode, Maker maker);
};
