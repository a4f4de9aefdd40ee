// Editors of properties that hold a reference rather than a number: the resource field (the
// file name of the resource held, with a ".." button and an "Empty" context menu), its texture
// form with a thumbnail, the read-only thumbnail of a texture object, and the object field that
// shows the held object's class.
#pragma once

#include "editors/uicontrol.h"

class ResourceBase;
class UIButton;

class UIResourceControl : public UIControl {
 public:
  // A resource property (type code 23), else the fatal "Property type missmatch.". The name
  // takes a line of its own above the field on the current index, the left 64 pixels beside it
  // on an element.
  UIResourceControl(PropertyBase* property, bool readOnly, unsigned int index);

  // The property lets its resource go: the held reference is released.
  void setEmpty();

  UIButton* getButton() const { return mpButton; }

  void eventPaint(UIPainter* painter) override;
  void align() override;

 protected:
  ResourceBase* getResource() const;
  // The sunken field with the file name of the resource, or "null".
  static void paintField(UIPainter* painter, sRect const& field, ResourceBase* resource);

 private:
  // Sets the property announced as an edit, so the containers that store values on an edit's
  // end (the sequence editor's key form) see the change.
  void setResource(ResourceBase* resource);

  UIButton* mpButton;  // a child
};

// The resource field of a texture resource property, with the texture drawn above the name.
class UITextureResourceControl : public UIResourceControl {
 public:
  UITextureResourceControl(PropertyBase* property, bool readOnly, unsigned int index);

  void eventPaint(UIPainter* painter) override;
  void align() override;
  // A primary double click opens a texture viewer window on the resource's texture.
  void eventMouseDoubleClick(sPoint const& position, unsigned int button) override;
};

// A read-only thumbnail of the texture an object property (type code 22) holds.
class UITextureControl : public UIControl {
 public:
  UITextureControl(PropertyBase* property, unsigned int index);

  void eventPaint(UIPainter* painter) override;
  // A primary double click opens a texture viewer window on the texture.
  void eventMouseDoubleClick(sPoint const& position, unsigned int button) override;
};

// Shows the class of the object an object property (type code 22) holds, or "null".
class UIObjectControl : public UIControl {
 public:
  UIObjectControl(PropertyBase* property, bool readOnly, unsigned int index);

  // Clears a property over an object pointer; an embedded or stable object stays as it is.
  void setEmpty();

  void eventPaint(UIPainter* painter) override;
};
