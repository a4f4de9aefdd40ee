/*
 * Carries out the File menu and the closing of resource tools. Dialogs do not block: a method
 * opens one and returns, and the notify method given as callback carries on with the answer.
 * Loading, saving and closing all reach the resource through mpAccessor, which the derived tool
 * must have bound first. The static sQuitting strings the closing of several tools into one round
 * of questions that ends the program or is called off.
 */
#include "editors/toolbase.h"

#include "engine/application.h"
#include "engine/resourcesystem.h"
#include "engine/toolsystem.h"
#include "engine/upcalls.h"
#include "foundation/debug.h"
#include "foundation/utils.h"
#include "object/stream.h"
#include "ui/uidialog.h"
#include "ui/uifiledialog.h"
#include "ui/uimenu.h"
#include "ui/uisystem.h"

namespace {

typedef Functor<ToolBase, void, void> MenuAction;

const char* kQuestionText = "Resource is modified.Do you save it?";

// Takes over the window: without a UI it is deleted here, so callers must not touch it afterwards.
void addWindow(UIWindow* window) {
  if (UISystem* ui = UISystem::getInstance()) {
    ui->addWindow(window);
  } else {
    delete window;
  }
}

bool isIntermediate(const ResourceBase* resource) {
  return (resource->getAttribute() & ResourceBase::eAttributeIntermediate) != 0;
}

// A null dialog matches no answer, so the notify methods treat it like a cancel.
bool isAnswer(UIDialog* dialog, unsigned int answer) {
  return dialog && dialog->getReturnValue() == answer;
}

}  // namespace

ToolBase::ToolBase()
    : ToolBase(eWindowAttributeTitleBar | eWindowAttributeMovable | eWindowAttributeSizable, true,
               true, true, 3) {}

ToolBase::ToolBase(unsigned int windowAttribute, bool closeBox, bool minimizeBox, bool maximizeBox,
                   unsigned int formAttribute)
    : UIWindow(eStyleConvex, windowAttribute, closeBox, minimizeBox, maximizeBox, formAttribute,
               nullptr),
      mpLabel(nullptr),
      mpResourceType(nullptr),
      mpAccessor(nullptr),
      mClosing(false) {}

ToolBase::~ToolBase() {
  // The derived tool is already destroyed here, so the accessor may be deleted but no longer used
  // to reach the resource.
  delete mpAccessor;
  mpAccessor = nullptr;
}

ResourceBase* ToolBase::getManagedResource() const {
  return mpAccessor ? mpAccessor->get(0) : nullptr;
}

void ToolBase::setManagedResource(ResourceBase* resource) {
  if (!mpAccessor || !resource || !mpResourceType) return;
  // The accessor hands the pointer to a setter that expects the tool's own resource class, so
  // another class must be stopped here.
  if (!resource->getTypeInfo()->isDerivedFrom(mpResourceType)) return;
  mpAccessor->set(resource, 0);
}

void ToolBase::openFor(ResourceBase* resource) {
  ToolSystem* tools = ToolSystem::getInstance();
  UISystem* ui = UISystem::getInstance();
  if (!resource || !tools || !ui) return;
  ObjectBase* made = tools->createTool(resource->getTypeInfo());
  if (!made) return;
  if (!made->getTypeInfo()->isDerivedFrom(ToolBase::getStaticTypeInfo())) {
    delete made;
    return;
  }
  ToolBase* tool = static_cast<ToolBase*>(made);
  // Set before addWindow, because the UI recognises a second tool by the resource it manages.
  tool->setManagedResource(resource);
  ui->addWindow(tool);
}

void ToolBase::makeFileMenu(UIMenu* menu) {
  if (!menu) return;
  menu->addItem("Open", new MenuAction(this, &ToolBase::eventLoad));
  menu->addItem("Save", new MenuAction(this, &ToolBase::eventSave));
  menu->addItem("Save as", new MenuAction(this, &ToolBase::eventSaveAs));
  menu->addItem(nullptr, nullptr, nullptr, UIMenu::eItemAttributeSeparator);
  menu->addItem("Exit", new Functor<UIWindow, void, void>(this, &UIWindow::close));
}

bool ToolBase::hasModifiedResource() const {
  ResourceBase* resource = getManagedResource();
  return resource && resource->isModified();
}

void ToolBase::askModified(void (ToolBase::*callback)(UIDialog*)) {
  addWindow(new UIMessageDialog("Causion", kQuestionText, UIDialog::eButtonSetYesNoCancel, this,
                                callback));
}

void ToolBase::openSaveDialog(void (ToolBase::*callback)(UIDialog*)) {
  ResourceBase* resource = getManagedResource();
  const char* extension = resource ? resource->getExtension() : nullptr;
  // The list ends at the first null: without a resource or an extension it is empty.
  const char* filters[] = {extension, nullptr};
  addWindow(new UIFileDialog("Save", this, callback, mpLabel ? mpLabel : "", filters, true, this));
}

bool ToolBase::writeResource(ResourceBase* resource, const char* fullPath) {
  if (!resource) return false;
  // Drops the reason of an earlier failure, which the notice below would otherwise show for this
  // one.
  FailReason::clear();
  if (!fullPath || !*fullPath) {
    DEV_TRACE("Resource saving fail.\n");
    UINoticeDialog::show("Resource saving fail.");
    return false;
  }
  bool written;
  // Written the way the resource's files are read: native files always as binary.
  if (!isIntermediate(resource) || (resource->getAttribute() & ResourceBase::eAttributeBinary)) {
    BinaryFileStream stream(fullPath, FileStream::eModeWrite);
    // A stream at its end right after opening counts as not opened, and save is not called on it.
    written = !stream.eof() && resource->save(stream);
    if (!written) stream.discard();
    // close stands first so that it runs after a failed save too; with the operands swapped, &&
    // would skip it.
    written = stream.close() && written;
  } else {
    TextFileStream stream(fullPath, FileStream::eModeWrite);
    written = !stream.eof() && resource->save(stream);
    if (!written) stream.discard();
    written = stream.close() && written;
  }
  // The user sees it too, with why; the resource stays as it was, marked modified.
  if (!written) UINoticeDialog::report("Resource %s saving fail.\n", fullPath, FailReason::get());
  return written;
}

void ToolBase::markSaved(ResourceBase* resource) const {
  if (UISystem* ui = UISystem::getInstance()) {
    for (UIWindow* window : ui->getWindowList()) {
      ToolBase* tool = window->cast<ToolBase>();
      // A closing tool stays in the window list for a while but will ask no more questions, so it
      // does not keep the mark.
      if (tool && tool != this && !tool->mClosing && tool->getManagedResource() == resource) return;
    }
  }
  resource->clearModify();
}

// ---------------------------------------------------------------------------------------------
// Open

void ToolBase::eventLoad() {
  if (hasModifiedResource()) {
    askModified(&ToolBase::notifyLoadModifyWarning);
    return;
  }
  load();
}

// Any answer but Yes and No leaves the tool and its resource as they are.
void ToolBase::notifyLoadModifyWarning(UIDialog* dialog) {
  if (isAnswer(dialog, UIDialog::eReturnYes)) {
    openSaveDialog(&ToolBase::notifyLoadSaving);
  } else if (isAnswer(dialog, UIDialog::eReturnNo)) {
    load();
  }
}

void ToolBase::notifyLoadSaving(UIDialog* dialog) {
  if (!isAnswer(dialog, UIDialog::eReturnOk)) return;
  ResourceBase* resource = getManagedResource();
  if (resource && isIntermediate(resource)) {
    AutoString path = static_cast<UIFileDialog*>(dialog)->getFullPath();
    // The changes are not given up for the next file unless they reached their own.
    if (!writeResource(resource, path.c_str())) return;
    markSaved(resource);
  }
  load();
}

void ToolBase::load() {
  if (!mpAccessor || !mpResourceType) return;
  AutoString extension;
  // The extension of the resource at hand goes before that of the tool's class, which matters when
  // the tool accepts several derived classes.
  if (ResourceBase* resource = getManagedResource()) {
    extension = resource->getExtension();
  } else if (ObjectBase* fresh = mpResourceType->newInstance()) {
    // A fresh instance only tells the extension.
    extension = static_cast<ResourceBase*>(fresh)->getExtension();
    delete fresh;
  }
  // A type without instances (or without an extension) lists every file.
  const char* filters[] = {extension.c_str(), nullptr};
  addWindow(new UIFileDialog("Load", this, &ToolBase::notifyLoading, mpLabel ? mpLabel : "",
                             extension.empty() ? nullptr : filters, false, this));
}

void ToolBase::notifyLoading(UIDialog* dialog) {
  if (!isAnswer(dialog, UIDialog::eReturnOk)) return;
  UIFileDialog* files = static_cast<UIFileDialog*>(dialog);
  // The resource path names the file to the resource system; the full path serves the messages.
  AutoString path = files->getResourcePath();
  AutoString full = files->getFullPath();
  FailReason::clear();
  if (path.empty()) {
    FailReason::note("the file has no resource name");
    if (!full.empty()) reportLoadingFail(full.c_str());
    return;
  }
  const TypeInfo* type = mpResourceType;
  if (!type) return;
  // No filters means that load found no extension, so the user could pick any file. With an
  // extension "abc" that no class reads, the lookup gives null and the notice says so; a class
  // that is known but not derived from the tool's is refused with both names.
  if (files->getFilters().empty() || type->getAttribute() != TypeInfo::eAttributeNone) {
    // A class that makes no instance loads nothing itself: the extension names the class,
    // which must be the tool's or derive from it.
    ResourceSystem* resources = ResourceSystem::getInstance();
    AutoString extension = files->getExtension();
    type = resources ? resources->getTypeInfoByExtension(extension.c_str()) : nullptr;
    if (!type || !type->isDerivedFrom(mpResourceType)) {
      if (!type) {
        noteNoResourceClass(extension.c_str());
      } else {
        FailReason::note("%s is no %s", type->getName(), mpResourceType->getName());
      }
      reportLoadingFail(full.c_str());
      return;
    }
  }
  loadAs(path.c_str(), type, full.c_str());
}

void ToolBase::noteNoResourceClass(const char* extension) {
  FailReason::note("no resource class reads \"%s\" files", extension ? extension : "");
}

void ToolBase::reportLoadingFail(const char* fullPath) {
  UINoticeDialog::report("Resource %s loading fail.\n", fullPath, FailReason::get());
}

// The resource path also serves as the path shown in a failure notice.
void ToolBase::load(const char* path) { loadAs(path, mpResourceType, path); }

void ToolBase::loadAs(const char* path, const TypeInfo* type, const char* shownPath) {
  if (!mpAccessor) return;
  ResourceSystem* resources = ResourceSystem::getInstance();
  FailReason::clear();
  ResourceBase* resource = resources && type ? resources->createResource(path, type) : nullptr;
  if (!resource) {
    // A file that is refused leaves the tool with what it had, untouched.
    reportLoadingFail(shownPath);
    return;
  }
  // Needs no type test, unlike setManagedResource: the type is the tool's own or was checked in
  // notifyLoading to derive from it. createResource's reference is still held here, so the setter
  // can add the tool's before it is released.
  mpAccessor->set(resource, 0);
  // The setter holds the tool's reference.
  resource->release();
}

// ---------------------------------------------------------------------------------------------
// Save and Save as

void ToolBase::eventSave() { save(); }

void ToolBase::save() {
  ResourceBase* resource = getManagedResource();
  if (!resource || !resource->isModified()) return;
  AutoString path = resource->getPath();
  // A resource that never had a file cannot be saved in place, so the user chooses a name.
  if (path.empty()) {
    saveAs();
    return;
  }
  if (!isIntermediate(resource)) return;
  Application* application = Application::getInstance();
  if (!application) return;
  // The two parts are joined as they are, with no separator put between them. The file is the
  // resource's own, so on success the mark goes even if another tool shows the resource, a case in
  // which markSaved would keep it.
  AutoString full = AutoString(application->getRootPath()) + path;
  // The mark goes only with the changes that reached the file.
  if (writeResource(resource, full.c_str())) resource->clearModify();
}

void ToolBase::eventSaveAs() { saveAs(); }

void ToolBase::saveAs() {
  if (!getManagedResource()) return;
  openSaveDialog(&ToolBase::notifySaving);
}

void ToolBase::notifySaving(UIDialog* dialog) {
  if (!isAnswer(dialog, UIDialog::eReturnOk)) return;
  ResourceBase* resource = getManagedResource();
  if (!resource || !isIntermediate(resource)) return;
  UIFileDialog* files = static_cast<UIFileDialog*>(dialog);
  AutoString full = files->getFullPath();
  if (!writeResource(resource, full.c_str())) return;
  ResourceSystem* resources = ResourceSystem::getInstance();
  if (!resources) return;
  AutoString path = files->getResourcePath();
  FailReason::clear();
  // Read back under the new name with the resource's exact class, not the tool's, which may be a
  // base of it.
  ResourceBase* saved = resources->createResource(path.c_str(), resource->getTypeInfo());
  if (!saved) {
    // Written but not read back: the tool keeps the resource it edits.
    reportLoadingFail(full.c_str());
    return;
  }
  // Before the swap, which may free it: what the tool had is in the file now, also when the
  // resource lives on elsewhere (a "newfile" the resource manager still lists).
  if (saved == resource) {
    // The chosen name led back to the object being edited, so there is no second resource and the
    // mark simply goes.
    resource->clearModify();
  } else {
    markSaved(resource);
  }
  // From here on the old resource may be freed and must not be used. The setter takes the tool's
  // reference on the new one before the creation reference is released.
  mpAccessor->set(saved, 0);
  saved->release();
}

// ---------------------------------------------------------------------------------------------
// Closing

void ToolBase::eventClose() {
  if (hasModifiedResource()) {
    askModified(&ToolBase::notifyCloseModifyWarning);
    return;
  }
  closeTool();
}

void ToolBase::notifyCloseModifyWarning(UIDialog* dialog) {
  if (isAnswer(dialog, UIDialog::eReturnYes)) {
    openSaveDialog(&ToolBase::notifyCloseSaving);
  } else if (isAnswer(dialog, UIDialog::eReturnNo)) {
    closeTool();
  } else {
    // Cancel calls off the whole quitting round, not just this tool's closing; tools closed
    // earlier in the round stay closed. With the flag left set, askBeforeQuit would refuse every
    // later attempt.
    sQuitting = false;
  }
}

void ToolBase::notifyCloseSaving(UIDialog* dialog) {
  if (!isAnswer(dialog, UIDialog::eReturnOk)) {
    sQuitting = false;
    return;
  }
  ResourceBase* resource = getManagedResource();
  if (resource) {
    AutoString path = static_cast<UIFileDialog*>(dialog)->getFullPath();
    // A save that failed keeps the tool open with its changes.
    if (!writeResource(resource, path.c_str())) {
      sQuitting = false;
      return;
    }
    markSaved(resource);
  }
  closeTool();
}

void ToolBase::closeTool() {
  // Must be set before the next tool is sought. After a No the resource is still modified and the
  // window may still be listed, so findUnsavedTool would otherwise find this tool again and repeat
  // its question.
  mClosing = true;
  UIWindow::eventClose();
  if (sQuitting) askNextBeforeQuit();
}

bool ToolBase::sQuitting = false;

// Answers the first match in window list order, or null without a UI, in which case nothing holds
// up the end of the program.
ToolBase* ToolBase::findUnsavedTool() {
  UISystem* ui = UISystem::getInstance();
  if (!ui) return nullptr;
  const List<UIWindow>& windows = ui->getWindowList();
  for (LinkIterator<UIWindow> it = windows.begin(); it != windows.end(); ++it) {
    ToolBase* tool = (*it)->cast<ToolBase>();
    if (tool && !tool->mClosing && tool->hasModifiedResource()) return tool;
  }
  return nullptr;
}

// Asks one question and returns; the answer leads through closeTool back here. With unsaved tools
// A and B, A asks, its No closes it and B asks; after B's No none is found, the flag is cleared
// and the program quits.
void ToolBase::askNextBeforeQuit() {
  if (ToolBase* tool = findUnsavedTool()) {
    tool->askModified(&ToolBase::notifyCloseModifyWarning);
    return;
  }
  sQuitting = false;
  if (Application* application = Application::getInstance()) application->quit();
}

bool ToolBase::askBeforeQuit() {
  // A second close while the questions are open waits for their answers.
  if (sQuitting) return false;
  if (!findUnsavedTool()) return true;
  // Set before the first question, since closeTool goes on to the next tool only while it is true.
  sQuitting = true;
  askNextBeforeQuit();
  // False even though the round may yet end the program: askNextBeforeQuit then calls quit itself.
  return false;
}

namespace {

// Closing the program's window asks the tools first.
struct sQuitRegistration {
  // Runs during static initialization and only hands over a function pointer, so it needs no UI or
  // application yet.
  sQuitRegistration() { QuitQuestions::set(ToolBase::askBeforeQuit); }
};
const sQuitRegistration gQuitRegistration;

}  // namespace
