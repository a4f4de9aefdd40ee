/*
 * Lets the user browse two content trees and gives back a file name that the filters accept. The
 * shared state is mCurrentDirectory, mFileName and mSelectFilter: the folder buttons, a decided
 * folder row and a filter choice change it and then call updateFileList, which reads the folder
 * again and rebuilds the rows. The two editors are bound to mFileName and mSelectFilter, so the
 * handlers read the members rather than the fields. Ok goes through eventOk, which may complete
 * the extension, refuse the name or ask about overwriting; that answer arrives in
 * notifyOverwriteWarning. The current folder must end in "/", since names are appended directly.
 */
#include "ui/uifiledialog.h"

#include <cstdio>
#include <cstring>

#include "engine/application.h"
#include "foundation/utils.h"
#include "object/control.h"
#include "object/property.h"
#include "object/propertylist.h"
#include "platform/filesystem.h"
#include "ui/uibutton.h"
#include "ui/uipainter.h"
#include "ui/uisystem.h"

namespace {

const unsigned int kPathBufferSize = 4096;

// The extension of a name: the text after its first "."; empty without one.
AutoString extensionOf(AutoString const& name) {
  const char* extension = Utils::getFileExtension(name.c_str());
  return extension ? AutoString(extension) : AutoString();
}

// True when the path begins with the folder (both without a closing "/") and either ends
// there or goes on below it.
bool isBelow(const char* path, const char* folder) {
  // The character after the prefix decides: "/r/native/seq" lies below "/r/native", but
  // "/r/native2" does not, although its first characters are the same.
  const std::size_t length = std::strlen(folder);
  if (std::strncmp(path, folder, length) != 0) return false;
  return path[length] == '\0' || path[length] == '/';
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// UIFileDialog::FileInfo

void UIFileDialog::FileInfo::makePropertyList(PropertyList& list) {
  // The property names and types pair with the addColumn calls in initializeFileDialog, so a
  // change here needs the same change there.
  list.add(new ReferenceProperty<AutoString>("Name", &mName, 0));
  list.add(new ReferenceProperty<AutoString>("Date", &mDate, 0));
  list.add(new ReferenceProperty<u32>("Size", &mSize, 0));
}

// ---------------------------------------------------------------------------------------------
// UIFileDialog

UIFileDialog::~UIFileDialog() {
  for (unsigned int i = 0; i < mFilters.size(); ++i) delete mFilters[i];
  mFilters.clear();
  clearRows();
}

// Builds the children, then the filters, then the first listing. The order matters at the end:
// updateFileList needs the list child to hand its rows to, and the filters to decide which files
// become rows.
void UIFileDialog::initializeFileDialog(const char* allFilterLabel, const char** filters) {
  setSize(sSize(kWidth, kHeight));
  if (Application* application = Application::getInstance())
    mCurrentDirectory = application->getIntermediatePath();

  UIButton* intermediate = new UIButton(this, &UIFileDialog::eventIntermediate, "Intermediate");
  intermediate->setPosition(sPoint(16, 40));
  intermediate->setSize(sSize(80, 16));
  add(intermediate);
  UIButton* native = new UIButton(this, &UIFileDialog::eventNative, "Native");
  native->setPosition(sPoint(104, 40));
  native->setSize(sSize(80, 16));
  add(native);
  UIButton* up = new UIButton(this, &UIFileDialog::eventUp, "Up");
  up->setPosition(sPoint(188, 40));
  up->setSize(sSize(48, 16));
  add(up);

  mpFileList = new UIFileList(this);
  mpFileList->setPosition(sPoint(16, 64));
  mpFileList->setSize(sSize(288, 122));
  mpFileList->addColumn("Name", ePropertyString, 102, UIList::eColumnAlignmentLeft);
  mpFileList->addColumn("Date", ePropertyString, 120, UIList::eColumnAlignmentLeft);
  mpFileList->addColumn("Size", ePropertyU32, 64, UIList::eColumnAlignmentRight);
  add(mpFileList);

  {
    // The property refers to mFileName itself, so the field and the list callbacks work on the
    // same text. The field may be missing when no editor is made for it, hence the test below.
    PropertyControl control(new ReferenceProperty<AutoString>(&mFileName, 0));
    mpNameField = Utils::makeUIFromControl(&control);
  }
  if (mpNameField) {
    mpNameField->setPosition(sPoint(16, 194));
    mpNameField->setSize(sSize(224, 16));
    add(mpNameField);
  }
  // The constructor asks for the Ok and Cancel button set, so neither of these two buttons is null
  // here.
  getOkButton()->setPosition(sPoint(256, 194));
  getOkButton()->setSize(sSize(48, 16));

  addFilters(allFilterLabel, filters);

  getCancelButton()->setPosition(sPoint(256, 214));
  getCancelButton()->setSize(sSize(48, 16));

  if (UISystem* ui = UISystem::getInstance()) {
    // Centres on the view's midpoint: a view from 0 to 1280 across gives 640 - 160 = 480 as the
    // left edge.
    const sRect view = ui->getUIViewRect();
    setPosition(sPoint((view.left + view.right) / 2 - kWidth / 2,
                       (view.top + view.bottom) / 2 - kHeight / 2));
  }
  // Comes after addFilters: with the filter list still empty, files of every extension would be
  // listed.
  updateFileList();
}

// Splits each text at its first "|": "tex|Texture" gives the extension "tex" and the label
// "Texture(*.tex)". A text without a bar is taken whole as the extension and shown under the
// all-filters label. With a null argument or an empty array there are no filters and no pull-down,
// and names of any extension are accepted.
void UIFileDialog::addFilters(const char* allFilterLabel, const char** filters) {
  if (!allFilterLabel || !filters) return;
  for (const char** text = filters; *text; ++text) {
    FilterInfo* filter = new FilterInfo();
    const char* bar = std::strchr(*text, '|');
    if (bar) {
      filter->extension = AutoString(*text).substr(0, static_cast<unsigned int>(bar - *text));
      char label[1024];
      std::snprintf(label, sizeof(label), "%s(*.%s)", bar + 1,
                    filter->extension.c_str() ? filter->extension.c_str() : "");
      filter->label = label;
    } else {
      filter->extension = *text;
      filter->label = allFilterLabel;
    }
    mFilters.addLast(filter);
  }
  const unsigned int count = mFilters.size();
  if (count == 0) return;

  // One entry more than there are filters: with two filters the values are 0 and 1 for them and 2
  // for the all-filters entry. Elsewhere a selection equal to or above the filter count therefore
  // means all of them.
  PropertyControl::sEnumInfo* table = new PropertyControl::sEnumInfo[count + 1];
  for (unsigned int i = 0; i < count; ++i) {
    table[i].mpName = mFilters[i]->label.c_str() ? mFilters[i]->label.c_str() : "";
    table[i].mValue = i;
  }
  // The copy is a member because the entry below points at its characters, which have to outlast
  // this method.
  mAllFilterLabel = allFilterLabel;
  table[count].mpName = mAllFilterLabel.c_str() ? mAllFilterLabel.c_str() : "";
  table[count].mValue = count;
  // The dialog opens on the entry that accepts every filter's extension.
  mSelectFilter = count;
  mShownFilter = count;
  {
    PropertyControl control(new ReferenceProperty<u32>(&mSelectFilter, 0), table, count + 1);
    mpFilterField = Utils::makeUIFromControl(&control);
  }
  // Only the array goes here; the label texts its entries point to stay alive in mFilters and
  // mAllFilterLabel.
  delete[] table;
  if (mpFilterField) {
    mpFilterField->setPosition(sPoint(16, 214));
    mpFilterField->setSize(sSize(224, 16));
    add(mpFilterField);
  }
}

// Compares the whole extension, so a filter "seq.xml" accepts "a.seq.xml" but not "a.xml". Null,
// which stands for a name without an extension, is refused.
bool UIFileDialog::isAcceptedExtension(const char* extension) const {
  if (!extension) return false;
  for (unsigned int i = 0; i < mFilters.size(); ++i)
    if (mFilters[i]->extension == extension) return true;
  return false;
}

AutoString UIFileDialog::getFileName() const {
  const char* name = mFileName.c_str();
  if (!name || !*name) return AutoString();
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return AutoString();
  // The filters count as a whole here, not just the selected one: a typed name passes if any
  // filter has its extension.
  if (mFilters.empty()) return mFileName;
  return isAcceptedExtension(Utils::getFileExtension(name)) ? mFileName : AutoString();
}

// Plain concatenation, which relies on the closing "/" of the current folder.
AutoString UIFileDialog::getFullPath() const {
  AutoString name = getFileName();
  if (name.empty()) return AutoString();
  return mCurrentDirectory + name;
}

// Goes from the full path to the part inside the content folders and then to the resource name.
// Each step can fail, and failure comes back as an empty string, which eventOk uses to refuse a
// name.
AutoString UIFileDialog::getResourcePath() const {
  AutoString full = getFullPath();
  if (full.empty()) return AutoString();
  const char* relative = Utils::getPath(full.c_str());
  if (!relative) return AutoString();
  return Utils::getResourcePath(relative);
}

AutoString UIFileDialog::getExtension() const {
  AutoString extension = extensionOf(mFileName);
  if (mFilters.empty()) return extension;
  return isAcceptedExtension(extension.c_str()) ? extension : AutoString();
}

void UIFileDialog::setCurrentDirectory(eRootDirectory root, const char* folder) {
  Application* application = Application::getInstance();
  if (!application) return;
  mCurrentDirectory =
      root == eRootIntermediate ? application->getIntermediatePath() : application->getNativePath();
  if (folder) mCurrentDirectory += folder;
  updateFileList();
}

// Compares text only: a current folder that does not begin with the native path counts as
// intermediate, and it is left to isInsideTree to check real paths.
const char* UIFileDialog::getTreeFolder() const {
  Application* application = Application::getInstance();
  if (!application) return nullptr;
  const char* native = application->getNativePath();
  const char* current = mCurrentDirectory.c_str() ? mCurrentDirectory.c_str() : "";
  if (std::strncmp(current, native, std::strlen(native)) == 0) return native;
  return application->getIntermediatePath();
}

// Both paths are resolved before they are compared, so links and ".." are judged by where they
// lead. A path that cannot be resolved counts as outside.
bool UIFileDialog::isInsideTree(AutoString const& folder) const {
  const char* tree = getTreeFolder();
  if (!tree || folder.empty()) return false;
  char treeReal[kPathBufferSize];
  char folderReal[kPathBufferSize];
  if (!platform::getRealPath(tree, treeReal, sizeof(treeReal))) return false;
  if (!platform::getRealPath(folder.c_str(), folderReal, sizeof(folderReal))) return false;
  return isBelow(folderReal, treeReal);
}

// The list child still refers to these rows until it is given a list again, so a caller must
// follow this with setObjectList, as updateFileList does, unless the dialog is being destroyed.
void UIFileDialog::clearRows() {
  for (LinkIterator<ObjectBase> it = mRows.begin(); it != mRows.end(); ++it) delete *it;
  mRows.clear();
}

// Rebuilds the rows in two passes over the same entries, folders first and then the files the
// filter lets through. The selected name is left alone, so a name typed in one folder can be used
// in another.
void UIFileDialog::updateFileList() {
  clearRows();
  Vector<Utils::FileInfo> entries;
  Utils::getFileList(entries, mCurrentDirectory.c_str());
  for (unsigned int i = 0; i < entries.size(); ++i) {
    const Utils::FileInfo* entry = entries[i];
    // The date "<dir>" is what isDirectory tests later, so this text and that test must stay the
    // same.
    if (entry->isDirectory) mRows.addLast(new FileInfo(entry->name, "<dir>", 0));
  }
  const unsigned int count = mFilters.size();
  for (unsigned int i = 0; i < entries.size(); ++i) {
    Utils::FileInfo* entry = entries[i];
    if (!entry->isDirectory) {
      char date[64];
      std::snprintf(date, sizeof(date), "%d/%d/%d %d:%d:%d", entry->year, entry->month, entry->day,
                    entry->hour, entry->minute, entry->second);
      const u32 size = static_cast<u32>(entry->dataSize);
      const char* extension = Utils::getFileExtension(entry->name);
      if (count == 0) {
        mRows.addLast(new FileInfo(entry->name, date, size));
      } else if (mSelectFilter >= count) {
        for (unsigned int f = 0; f < count; ++f)
          if (extension && mFilters[f]->extension == extension)
            mRows.addLast(new FileInfo(entry->name, date, size));
      } else if (extension && mFilters[mSelectFilter]->extension == extension) {
        mRows.addLast(new FileInfo(entry->name, date, size));
      }
    }
    // The entries belong to this method. They are freed in the second pass because the first still
    // leaves them to be read here, and folders must be freed as well as files.
    delete entry;
  }
  entries.clear();
  // Records what the rows now show, so that eventEndEdit can tell a changed selection from an
  // unchanged one.
  mShownFilter = mSelectFilter;
  // Also an empty row list: the list must never show rows of objects deleted above.
  if (mpFileList) mpFileList->setObjectList(&mRows);
}

void UIFileDialog::refreshList() {
  if (mpFileList) mpFileList->refresh();
}

void UIFileDialog::eventIntermediate(UIButton*) {
  if (Application* application = Application::getInstance())
    mCurrentDirectory = application->getIntermediatePath();
  updateFileList();
  refreshList();
}

void UIFileDialog::eventNative(UIButton*) {
  if (Application* application = Application::getInstance())
    mCurrentDirectory = application->getNativePath();
  updateFileList();
  refreshList();
}

// Drops the last folder of the path, but stops at the top of either tree. "root/native/seq/" has
// 16 characters: the search starts at index 14, before the closing "/", finds the "/" at 11 and
// keeps 12 characters, "root/native/".
void UIFileDialog::eventUp(UIButton*) {
  Application* application = Application::getInstance();
  if (!application) return;
  if (mCurrentDirectory == application->getIntermediatePath() ||
      mCurrentDirectory == application->getNativePath())
    return;
  const char* text = mCurrentDirectory.c_str();
  const int length = text ? static_cast<int>(std::strlen(text)) : 0;
  // The last "/" before the closing one, searched down to index 1.
  for (int i = length - 2; i >= 1; --i) {
    if (text[i] == '/') {
      mCurrentDirectory = mCurrentDirectory.substr(0, static_cast<unsigned int>(i + 1));
      break;
    }
  }
  updateFileList();
  refreshList();
}

// A selected folder leaves the name as it is, so looking around does not lose a typed name. The
// row test covers an index beyond the present rows.
void UIFileDialog::notifyFileSelect(unsigned int row) {
  if (row >= mRows.size()) return;
  const FileInfo* info = static_cast<const FileInfo*>(mRows[row]);
  if (!info->isDirectory()) mFileName = info->getName();
}

void UIFileDialog::notifyFileDecide(unsigned int row) {
  if (row >= mRows.size()) return;
  const FileInfo* info = static_cast<const FileInfo*>(mRows[row]);
  if (info->isDirectory()) {
    // Entering the folder deletes the rows, including the one info points to, so info must not be
    // used after this call.
    enterSubDirectory(info->getName());
    refreshList();
    return;
  }
  mFileName = info->getName();
  // Deciding a file is the same as selecting it and pressing Ok, with the same extension and
  // overwrite steps.
  eventOk();
}

// The new folder is tested before it is stored, so a refused one leaves both the current folder
// and the rows unchanged.
void UIFileDialog::enterSubDirectory(AutoString name) {
  if (name.empty()) return;
  AutoString folder = mCurrentDirectory + name + "/";
  // A link (or a name) that leads out of the tree is not followed.
  if (!isInsideTree(folder)) return;
  mCurrentDirectory = folder;
  updateFileList();
}

// Clears the name, since the one chosen under the former filter may not fit the new one.
void UIFileDialog::notifyFilterSelect(unsigned int value) {
  mSelectFilter = value;
  mFileName = AutoString();
  updateFileList();
  refreshList();
}

// Climbs from the element to its ancestors, because the focus may be on a part inside the
// pull-down rather than on the pull-down itself.
bool UIFileDialog::isInFilterField(UIBase* element) const {
  if (!mpFilterField) return false;
  for (; element; element = element->getParent())
    if (element == mpFilterField) return true;
  return false;
}

void UIFileDialog::eventBeginEdit() {
  UISystem* ui = UISystem::getInstance();
  mFilterEditing = ui && isInFilterField(ui->getFocus());
  delegate();
}

void UIFileDialog::eventEndEdit() {
  // Either sign is enough: the edit began in the pull-down, or the selection differs from the one
  // listed. When the name field ends its edit both are false, and the typed name is not cleared.
  const bool chosen = mFilterEditing || mSelectFilter != mShownFilter;
  mFilterEditing = false;
  if (chosen) notifyFilterSelect(mSelectFilter);
  delegate();
}

void UIFileDialog::eventOk() {
  if (mpQuestion) return;
  if (mFileName.empty()) {
    eventCancel();
    return;
  }
  // The extension step comes first, so that the question is about the file Ok returns.
  const AutoString typed = mFileName;
  // Completes a name whose extension no filter has, using the first filter: with "tex" first,
  // "wood" becomes "wood.tex".
  if (!mFilters.empty() && getExtension().empty()) {
    mFileName += ".";
    mFileName += mFilters[0]->extension;
  }
  // A name the filters or the resource system would not take back ("a.b" becomes
  // "a.b.seq.xml", whose extension no filter has; "..x" has no resource name) is refused here:
  // the dialog stays open with the name as typed.
  if (!mFilters.empty() && getResourcePath().empty()) {
    AutoString refused = mCurrentDirectory + mFileName;
    mFileName = typed;
    UINoticeDialog::report("File name %s cannot be used.\n", refused.c_str());
    return;
  }
  if (mSaveMode) {
    AutoString full = getFullPath();
    if (!full.empty() && Utils::isFileExist(full.c_str())) {
      UIMessageDialog* question =
          new UIMessageDialog("Causion", "File already exists.Are you sure to overwrite?",
                              eButtonSetYesNoCancel, this, &UIFileDialog::notifyOverwriteWarning);
      // Set before the window is added, so the guard at the top of this method already holds while
      // the question is open.
      mpQuestion = question;
      if (UISystem* ui = UISystem::getInstance()) {
        ui->addWindow(question);
      } else {
        // With no UI to show it in, the question is dropped and the file dialog stays open.
        mpQuestion = nullptr;
        delete question;
      }
      return;
    }
  }
  UIDialog::eventOk();
}

void UIFileDialog::notifyOverwriteWarning(UIDialog* dialog) {
  // Cleared for every answer, otherwise a later Ok would be ignored.
  if (dialog == mpQuestion) mpQuestion = nullptr;
  if (!dialog) return;
  switch (dialog->getReturnValue()) {
    case eReturnYes:
      // Calls the base method: the dialog's own eventOk would find the same file again and ask
      // once more.
      UIDialog::eventOk();
      break;
    case eReturnNo:
      eventCancel();
      break;
    // Cancelling the question, or closing it by its box, returns to the open file dialog with its
    // name kept.
    default:
      break;
  }
}

void UIFileDialog::eventPaint(UIPainter* painter) {
  UIDialog::eventPaint(painter);
  const char* folder = Utils::getPath(mCurrentDirectory.c_str());
  if (!folder) return;
  painter->drawString(sPoint(16, 24), folder, UISystem::getInstance()->FontColor);
}
