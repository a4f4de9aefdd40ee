// The pickers: modal dialogs that return a name out of the reflective model. UIObjectDialog walks
// the tree of classes below a root one level at a time; UIControlDialog lists the controls of one
// object (the properties and triggers a sequence may drive); UIPlaneObjectDialog lists every
// class below a root in one flat list, optionally narrowed by the opener's test. All three share
// one 320 x 240 frame: a list, a name field that a click on a row fills, Ok and Cancel. The
// opener's close callback reads the result when the return value is Ok.
#pragma once

#include "foundation/autostring.h"
#include "foundation/functor.h"
#include "object/objectlist.h"
#include "ui/uidialog.h"
#include "ui/uilist.h"

class ObjectBase;
class PropertyList;
class TypeInfo;
class UITextControl;

// The frame the three pickers share, and the name the field edits.
class UIPickerDialog : public UIDialog {
 public:
  static const unsigned int kWidth = 320;
  static const unsigned int kHeight = 240;

  ~UIPickerDialog() override;

  UIList* getList() const { return mpList; }
  UITextControl* getNameField() const { return mpNameField; }
  UIButton* getUpButton() const { return mpUpButton; }
  AutoString const& getName() const { return mName; }

  // The list's callbacks: a click on a row, and a double click or Return on the selected row.
  virtual void notifyObjectSelect(unsigned int row) = 0;
  virtual void notifyObjectDecide(unsigned int row) = 0;

 protected:
  // Title bar, movable, modal; the close box only; Ok and Cancel.
  template <class T>
  UIPickerDialog(const char* title, T* owner, void (T::*callback)(UIDialog*), UIWindow* ownerWindow)
      : UIDialog(eWindowAttributeTitleBar | eWindowAttributeMovable | eWindowAttributeModal, true,
                 false, false, title, eButtonSetOkCancel, owner, callback, ownerWindow),
        mpList(nullptr),
        mpNameField(nullptr),
        mpUpButton(nullptr) {
    mRows.setContentStability(false);
  }

  // Sizes and centres the dialog in the UI area, places the buttons and adds the list (made by
  // the derived dialog with this dialog's notify members as its callbacks), the name field
  // and, with withUp, "Up".
  void buildFrame(UIList* list, bool withUp);
  // The list shows the rows, no selection.
  void showRows(ObjectList* rows);
  void setName(AutoString const& name) { mName = name; }
  void clearName() { mName = AutoString(); }
  // The press handler of "Up".
  void notifyUp(UIButton*) { eventUp(); }
  virtual void eventUp() {}

  // The rows, owned: a rebuild deletes the old ones.
  ObjectList mRows;

 private:
  UIList* mpList;              // a child
  UITextControl* mpNameField;  // a child
  UIButton* mpUpButton;        // a child, with the object dialog only
  AutoString mName;
};

class UIObjectDialog : public UIPickerDialog {
 public:
  // One row: a class, its name and attribute, and whether classes derive from it.
  class ObjectInfo : public ObjectBase {
   public:
    explicit ObjectInfo(const TypeInfo* type);
    // "TypeName" (string), "Attribute" (u32), "Derivation" (bool).
    void makePropertyList(PropertyList& list) override;
    const TypeInfo* getType() const { return mpType; }
    AutoString const& getName() const { return mName; }
    bool hasDerivation() const { return mDerivation; }

   private:
    const TypeInfo* mpType;
    AutoString mName;
    u32 mAttribute;
    bool mDerivation;
  };

  // "Attribute" as "None", "Abstruct" or "Singleton"; "Derivation" as "*" in row 0 (the class
  // whose derived classes are listed) and "true" or "false" below.
  class UIObjectList : public UIList {
   public:
    explicit UIObjectList(UIPickerDialog* dialog);
    void drawColumn(UIPainter* painter, PropertyBase* property, sRect const& rect,
                    unsigned int alignment, unsigned int row, unsigned int column,
                    sColor color) override;
  };

  template <class T>
  UIObjectDialog(const char* title, T* owner, void (T::*callback)(UIDialog*), const TypeInfo* root,
                 UIWindow* ownerWindow)
      : UIPickerDialog(title, owner, callback, ownerWindow),
        mpRootType(nullptr),
        mpCurrentType(nullptr) {
    initializeObjectDialog(root);
  }

  void initializeObjectDialog(const TypeInfo* root);
  // Null for an empty name, else the class of that name wherever it stands in the registry
  // (null when none has it).
  const TypeInfo* getSelectedTypeInfo() const;
  const TypeInfo* getRootType() const { return mpRootType; }
  const TypeInfo* getCurrentType() const { return mpCurrentType; }

  void notifyObjectSelect(unsigned int row) override;
  // A class without derived classes is chosen (Ok); one with them is entered.
  void notifyObjectDecide(unsigned int row) override;
  // Back to the base of the current class, not above the root.
  void eventUp() override;
  // The window, then the current class's name above the list.
  void eventPaint(UIPainter* painter) override;

 private:
  // Row 0 the current class, then its direct derived classes in registry order.
  void updateObjectList();
  void enterOffshoot(const TypeInfo* type);

  const TypeInfo* mpRootType;
  const TypeInfo* mpCurrentType;
};

class UIControlDialog : public UIPickerDialog {
 public:
  // One row: a control's name and type (0 property, 1 trigger).
  class ControlInfo : public ObjectBase {
   public:
    ControlInfo(const char* name, unsigned int type);
    // "Name" (string), "Type" (u32).
    void makePropertyList(PropertyList& list) override;
    AutoString const& getName() const { return mName; }
    unsigned int getType() const { return mType; }

   private:
    AutoString mName;
    u32 mType;
  };

  // "Type" as "Property" or "Trigger".
  class UIControlList : public UIList {
   public:
    explicit UIControlList(UIPickerDialog* dialog);
    void drawColumn(UIPainter* painter, PropertyBase* property, sRect const& rect,
                    unsigned int alignment, unsigned int row, unsigned int column,
                    sColor color) override;
  };

  template <class T>
  UIControlDialog(const char* title, T* owner, void (T::*callback)(UIDialog*), ObjectBase* object,
                  UIWindow* ownerWindow)
      : UIPickerDialog(title, owner, callback, ownerWindow),
        mSelectedControlType(0),
        mpHeader(nullptr),
        mSelectedRow(UIList::kNoRow) {
    initializeControlDialog(object);
  }

  // Without an object, no header and no rows.
  void initializeControlDialog(ObjectBase* object);
  // The name, owned by the dialog and valid during the close callback; null when empty.
  const char* getSelectedControlName() const;
  // The type of the row last selected or decided. A name typed by hand takes the type of the
  // first row of that name, and property when no row has it, so the pair names a control the
  // object has whenever it can.
  unsigned int getSelectedControlType() const;
  const char* getHeader() const { return mpHeader; }

  void notifyObjectSelect(unsigned int row) override;
  void notifyObjectDecide(unsigned int row) override;
  // The window, then the object's class name above the list.
  void eventPaint(UIPainter* painter) override;

 private:
  void makeControlInfoList(ObjectBase* object);
  ControlInfo* getRow(unsigned int row) const;

  u32 mSelectedControlType;
  const char* mpHeader;  // the registry's copy of the class name
  u32 mSelectedRow;      // the row whose name and type were taken last
};

class UIPlaneObjectDialog : public UIPickerDialog {
 public:
  typedef FunctorIntermediate<const TypeInfo*, bool> FilterFunctor;

  class ObjectInfo : public ObjectBase {
   public:
    explicit ObjectInfo(const TypeInfo* type);
    // "TypeName" (string).
    void makePropertyList(PropertyList& list) override;
    const TypeInfo* getType() const { return mpType; }
    AutoString const& getName() const { return mName; }

   private:
    const TypeInfo* mpType;
    AutoString mName;
  };

  template <class T>
  UIPlaneObjectDialog(const char* title, T* owner, void (T::*callback)(UIDialog*),
                      const TypeInfo* root, UIWindow* ownerWindow)
      : UIPickerDialog(title, owner, callback, ownerWindow), mpRootType(root), mpFilter(nullptr) {
    initializeObjectListDialog();
  }
  // The filter decides which classes get a row; the classes derived from a rejected one are
  // still listed.
  template <class T>
  UIPlaneObjectDialog(const char* title, T* owner, void (T::*callback)(UIDialog*),
                      bool (T::*filter)(const TypeInfo*), const TypeInfo* root,
                      UIWindow* ownerWindow)
      : UIPickerDialog(title, owner, callback, ownerWindow),
        mpRootType(root),
        mpFilter(new Functor<T, const TypeInfo*, bool>(owner, filter)) {
    initializeObjectListDialog();
  }
  // The rows, then the filter.
  ~UIPlaneObjectDialog() override;

  void initializeObjectListDialog();
  // Null for an empty name; else the class of that name when it is the root or derives from
  // it, else null. The filter does not apply to a typed name.
  const TypeInfo* getSelecteTypeInfo() const;
  const TypeInfo* getRootType() const { return mpRootType; }

  void notifyObjectSelect(unsigned int row) override;
  void notifyObjectDecide(unsigned int row) override;

 private:
  // The whole tree below the root, the root excluded, depth first in pre-order.
  void updateObjectList();
  void addObjectList(const TypeInfo* type);

  const TypeInfo* mpRootType;
  FilterFunctor* mpFilter;  // owned, may be null
};
