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
//
// The inspector editors. The classes below the editors that build their own inspector list
// (makeUIList of the render, mouse and keyboard systems, the tool overlay and the resources; the
// ranged parameter is the job system's thread count, the texture thumbnail also the texture
// resources'; the colours are the UI system's theme, the texture resource the desktop's
// wallpaper) name the editor they want and hand it a property made for it; editors/ registers
// one maker per editor. Without a maker the property is deleted and no widget is added.
#pragma once

#include "foundation/list.h"

class ControlBase;
class PropertyBase;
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

class InspectorWidgets {
 public:
  enum eEditor {
    // UIParameterControl(property, readOnly, mode, index, attribute)
    eEditorParameter = 0,
    // UIParameterControl<long long>(property, minimum, maximum, readOnly, mode, index, attribute)
    eEditorRangedParameter = 1,
    // UIPointControl(property, readOnly, index)
    eEditorPoint = 2,
    // UIControlArray(property, readOnly, mode)
    eEditorArray = 3,
    // UITextureControl(property, index)
    eEditorTexture = 4,
    // UIColorControl(property, readOnly, index)
    eEditorColor = 5,
    // UITextureResourceControl(property, readOnly, index)
    eEditorTextureResource = 6,
    eEditorNum = 7
  };

  // What each editor takes besides the property; the fields an editor does not take are
  // ignored.
  struct sOptions {
    bool readOnly;
    unsigned int mode;       // 0 decimal, 1 hexadecimal (UIControl::eMode)
    unsigned int index;      // the element; ~0u is the property's current one
    unsigned int attribute;  // handed to the widget's UIBase part
    long long minimum;       // the ranged parameter's bounds
    long long maximum;
  };

  // A new widget over the property (which it takes one reference on), or null.
  typedef UIBase* (*Maker)(PropertyBase* property, const sOptions& options);

  // Set again, the last one counts; null removes the editor.
  static void setMaker(eEditor editor, Maker maker);
  // Appends the editor's widget over a property made for it (no reference taken yet); the
  // property goes when nothing took a reference on it.
  static void add(List<UIBase>& list, eEditor editor, PropertyBase* property,
                  const sOptions& options);
};
