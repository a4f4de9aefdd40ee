// The modal dialog through which a user picks a file below the content folders, to open or to
// save. It browses one of the two trees under the root folder ("intermediate/" and "native/",
// never above or outside them), lists the current folder's sub-folders first and then its files,
// narrows the files by extension through filters ("tex|Texture"), and gives the chosen file as
// a full path, a resource path or an extension. In save mode it asks before an existing file
// is returned. The name field and the filter pull-down are editors of the editor factory.
#pragma once

#include "foundation/autostring.h"
#include "foundation/vector.h"
#include "object/objectlist.h"
#include "ui/uidialog.h"
#include "ui/uilist.h"

class PropertyList;
class UIPainter;

class UIFileDialog : public UIDialog {
 public:
  enum eRootDirectory { eRootIntermediate = 0, eRootNative = 1 };

  static const int kWidth = 320;
  static const int kHeight = 240;

  struct FilterInfo {
    AutoString extension;  // the text after the first "." of a file name, as "seq.xml"
    AutoString label;      // shown in the filter pull-down
  };

  // One row of the list; a folder row has the date "<dir>" and size 0.
  class FileInfo : public ObjectBase {
   public:
    FileInfo(AutoString const& name, AutoString const& date, u32 size)
        : mName(name), mDate(date), mSize(size) {}
    // "Name", "Date" and "Size", which the list's columns show.
    void makePropertyList(PropertyList& list) override;
    AutoString const& getName() const { return mName; }
    AutoString const& getDate() const { return mDate; }
    u32 getSize() const { return mSize; }
    bool isDirectory() const { return mDate == "<dir>"; }

   private:
    AutoString mName;
    AutoString mDate;
    u32 mSize;
  };

  // The list child; it only binds the list's callbacks to the dialog.
  class UIFileList : public UIList {
   public:
    explicit UIFileList(UIFileDialog* dialog)
        : UIList(dialog, &UIFileDialog::notifyFileSelect, &UIFileDialog::notifyFileDecide, false) {}
  };

  // filters: an array ended by a null pointer, or null; the all-filters label and the filter
  // texts are copied. The dialog is built, centred and lists the intermediate folder; the
  // caller hands it to UISystem::addWindow.
  template <class T>
  UIFileDialog(const char* title, T* opener, void (T::*callback)(UIDialog*),
               const char* allFilterLabel, const char** filters, bool saveMode,
               UIWindow* ownerWindow)
      : UIDialog(eWindowAttributeTitleBar | eWindowAttributeMovable | eWindowAttributeModal, true,
                 false, false, title, eButtonSetOkCancel, opener, callback, ownerWindow),
        mSelectFilter(0),
        mpFileList(nullptr),
        mSaveMode(saveMode),
        mShownFilter(0),
        mpNameField(nullptr),
        mpFilterField(nullptr),
        mFilterEditing(false),
        mpQuestion(nullptr) {
    initializeFileDialog(allFilterLabel, filters);
  }
  // Deletes the filters and the rows; the children go with the element tree.
  ~UIFileDialog() override;

  void initializeFileDialog(const char* allFilterLabel, const char** filters);

  AutoString const& getDirectory() const { return mCurrentDirectory; }
  // The file name when a filter accepts its extension (or there are no filters), else empty.
  // "." and ".." are never accepted: they name folders, one of them outside the tree.
  AutoString getFileName() const;
  // The current folder and the accepted file name; empty without an accepted name.
  AutoString getFullPath() const;
  // The path the resource system takes: "intermediate/seq/a.seq.xml" gives "seq/a".
  AutoString getResourcePath() const;
  // With filters, the name's extension when a filter has it, else empty; without filters,
  // whatever follows the first "." of the name.
  AutoString getExtension() const;
  // The tree's folder followed by the text (which ends in "/"), then the rows are rebuilt.
  void setCurrentDirectory(eRootDirectory root, const char* folder);

  unsigned int getSelectFilter() const { return mSelectFilter; }
  const Vector<FilterInfo>& getFilters() const { return mFilters; }
  const ObjectList& getRows() const { return mRows; }
  UIFileList* getFileList() const { return mpFileList; }
  bool isSaveMode() const { return mSaveMode; }
  // Null when no editor is registered for them (or, for the pull-down, without filters).
  UIBase* getNameField() const { return mpNameField; }
  UIBase* getFilterField() const { return mpFilterField; }

  // Ok: an empty name cancels; the extension step; in save mode an existing file asks first.
  void eventOk() override;
  void eventPaint(UIPainter* painter) override;
  // The filter pull-down announces each choice with the end of its edit, also a choice of the
  // filter already selected; its edit begins with the focus on its open list.
  void eventBeginEdit() override;
  void eventEndEdit() override;

  void eventIntermediate(UIButton* button);
  void eventNative(UIButton* button);
  void eventUp(UIButton* button);
  void notifyFileSelect(unsigned int row);
  void notifyFileDecide(unsigned int row);
  void notifyFilterSelect(unsigned int value);
  void notifyOverwriteWarning(UIDialog* dialog);
  void enterSubDirectory(AutoString name);
  void updateFileList();

 private:
  void clearRows();
  void addFilters(const char* allFilterLabel, const char** filters);
  void refreshList();
  // True when the folder's real path is the current tree's or lies below it.
  bool isInsideTree(AutoString const& folder) const;
  // The intermediate or native folder that the current folder lies in.
  const char* getTreeFolder() const;
  bool isAcceptedExtension(const char* extension) const;
  bool isInFilterField(UIBase* element) const;

  AutoString mCurrentDirectory;
  AutoString mFileName;
  AutoString mAllFilterLabel;  // the pull-down's last entry points at it
  u32 mSelectFilter;
  Vector<FilterInfo> mFilters;  // owned
  ObjectList mRows;             // the FileInfo rows, deleted by the dialog
  UIFileList* mpFileList;       // a child
  bool mSaveMode;
  u32 mShownFilter;     // the filter the rows were listed with
  UIBase* mpNameField;  // children, or null
  UIBase* mpFilterField;
  bool mFilterEditing;  // the edit under way is the filter pull-down's
  // The overwrite question while it is open: a second Ok in the same frame (Enter and a double
  // click) must not ask twice.
  UIDialog* mpQuestion;
};
