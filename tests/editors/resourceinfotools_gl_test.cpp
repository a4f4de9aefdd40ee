// The resource manager opening resources into tools, with the tool overlay that finds the tool
// of a class (its font texture needs the offscreen context): a decided row, "New" and "Open",
// the references each holder shows in the list, and no second tool on one resource.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editors/resourceinfowindow.h"
#include "editors/resourceviewerwindow.h"
#include "editors/uiobjectdialog.h"
#include "engine/jobsystem.h"
#include "engine/resourcesystem.h"
#include "object/propertylist.h"
#include "object/stream.h"
#include "platform/resources.h"
#include "tests/support/rendertesting.h"
#include "tests/support/testfolder.h"
#include "ui/uifiledialog.h"
#include "ui/uisystem.h"

// A text file holding one number.
class TuneResource : public ResourceBase {
  QUORVEL_TYPEINFO(TuneResource, "ResourceBase")

 public:
  TuneResource() { setAttribute(eAttributeIntermediate); }
  bool load(Stream& stream) override {
    TextStreamAccessor* text = stream.getTextAccessor();
    if (text == nullptr) return false;
    char line[64] = {};
    text->read(line, 0);
    mValue = std::atoi(line);
    setPath(AutoString(stream.getPath()));
    return true;
  }
  const char* getExtension() const override { return "tune.txt"; }

  int mValue = 0;
};

// A resource stored as an XML document, which "New" offers.
class XmlSketchResource : public ResourceBase {
  QUORVEL_TYPEINFO(XmlSketchResource, "ResourceBase")

 public:
  XmlSketchResource() { setAttribute(eAttributeIntermediate | eAttributeXml); }
  const char* getExtension() const override { return "sketch.xml"; }
};

namespace {

class ResourceToolsTest : public testing_render::OverlayFixture {
 protected:
  ResourceToolsTest() {
    mRoot = mFolder.path("resources");
    std::filesystem::create_directories(mRoot + "/intermediate");
    std::filesystem::create_directories(mRoot + "/native");
    TestFolder::writeFile(mRoot + "/intermediate/tune.tune.txt", "42\n");
    platform::setResourcesFolderForTesting(mRoot.c_str());
  }
  ~ResourceToolsTest() override { platform::setResourcesFolderForTesting(nullptr); }

  void SetUp() override {
    OverlayFixture::SetUp();
    testing::internal::CaptureStderr();
    mpJobs = JobSystem::create(65536, 1);
    mpResources = ResourceSystem::create();
    mpUI = UISystem::create();
    testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    testing::internal::CaptureStderr();
    mpUI->destroy();
    mpJobs->destroy();
    mpResources->destroy();
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(trace.find("alive"), std::string::npos) << trace;
    OverlayFixture::TearDown();
  }

  // The UI's phases; nothing is drawn.
  void frame() {
    mpUI->preprocess();
    mpUI->update();
    mpUI->postprocess();
  }
  ResourceInfoWindow* openManager() {
    ResourceInfoWindow* window = new ResourceInfoWindow();
    window->setSize(sSize(600, 400));
    mpUI->addWindow(window);
    frame();
    return window;
  }
  std::vector<ToolBase*> tools() const {
    std::vector<ToolBase*> found;
    for (UIWindow* window : mpUI->getWindowList())
      if (window->getTypeInfo()->isDerivedFrom(ToolBase::getStaticTypeInfo()))
        found.push_back(static_cast<ToolBase*>(window));
    return found;
  }
  UIWindow* front() const { return *mpUI->getWindowList().begin(); }
  static std::string refCtr(ResourceInfoWindow* window, unsigned int row) {
    char buffer[PropertyBase::StringBufferSize];
    return window->getList()->getRow(row)->find("RefCtr", ePropertyU32)->getString(buffer, ~0u);
  }

  TestFolder mFolder;
  std::string mRoot;
  JobSystem* mpJobs = nullptr;
  ResourceSystem* mpResources = nullptr;
  UISystem* mpUI = nullptr;
};

TEST_F(ResourceToolsTest, ADecidedRowOpensItsResourceInOneToolOnly) {
  ResourceBase* note = mpResources->createResource("tune", TuneResource::getStaticTypeInfo());
  ASSERT_NE(note, nullptr);
  ResourceInfoWindow* window = openManager();
  ASSERT_EQ(window->getList()->getRowCount(), 1u);

  window->getList()->decideRow(0);
  frame();
  ASSERT_EQ(tools().size(), 1u);
  // No tool edits the class: the generic viewer shows it.
  ResourceViewerWindow* viewer = static_cast<ResourceViewerWindow*>(tools()[0]);
  EXPECT_STREQ(viewer->getTypeInfo()->getName(), "ResourceViewerWindow");
  EXPECT_EQ(viewer->getManagedResource(), note);

  // Held by the tool alone: its row shows 2, and 3 while the row is selected.
  note->release();
  frame();
  EXPECT_EQ(refCtr(window, 0), "3");
  // A select callback beyond the rows lets go of the selected resource.
  window->notifySelectList(UIList::kNoRow);
  frame();
  EXPECT_EQ(refCtr(window, 0), "2");

  window->getList()->decideRow(0);
  frame();
  EXPECT_EQ(tools().size(), 1u);
}

TEST_F(ResourceToolsTest, NewMakesAnUnsavedResourceThatItsToolKeeps) {
  ResourceInfoWindow* window = openManager();
  window->eventNew();
  frame();
  UIPlaneObjectDialog* picker = static_cast<UIPlaneObjectDialog*>(front());
  unsigned int row = UIList::kNoRow;
  for (unsigned int i = 0; i < picker->getList()->getRowCount(); ++i) {
    char buffer[PropertyBase::StringBufferSize];
    if (std::string(picker->getList()
                        ->getRow(i)
                        ->find("TypeName", ePropertyString)
                        ->getString(buffer, ~0u)) == "XmlSketchResource")
      row = i;
  }
  ASSERT_NE(row, UIList::kNoRow);
  picker->getList()->decideRow(row);
  frame();
  ASSERT_EQ(tools().size(), 1u);
  ResourceBase* made = tools()[0]->getManagedResource();
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->getTypeInfo()->getName(), "XmlSketchResource");
  EXPECT_STREQ(made->getPath().c_str(), "intermediate/newfile.sketch.xml");
  // The tool's reference and, from the frame's update on, the row's.
  EXPECT_EQ(made->getRef(), 2);
  frame();
  ASSERT_EQ(window->getList()->getRowCount(), 1u);
  EXPECT_EQ(refCtr(window, 0), "2");

  // Cancelled, nothing is made.
  window->eventNew();
  frame();
  static_cast<UIDialog*>(front())->eventCancel();
  frame();
  EXPECT_EQ(mpResources->getResourceNum(), 1u);
}

TEST_F(ResourceToolsTest, OpenLoadsTheFileIntoTheToolOfItsClass) {
  ResourceInfoWindow* window = openManager();
  window->eventOpen();
  frame();
  UIFileDialog* dialog = static_cast<UIFileDialog*>(front());
  ASSERT_EQ(dialog->getRows().size(), 1u);
  dialog->notifyFileDecide(0);
  frame();
  ASSERT_EQ(tools().size(), 1u);
  ResourceBase* loaded = tools()[0]->getManagedResource();
  ASSERT_NE(loaded, nullptr);
  EXPECT_STREQ(loaded->getPath().c_str(), "intermediate/tune.tune.txt");
  EXPECT_EQ(static_cast<TuneResource*>(loaded)->mValue, 42);
  EXPECT_EQ(loaded->getRef(), 2);
}

}  // namespace
