// The resource manager over the test resources, through whole frames with injected mouse
// events: its rows in registry order, the references its rows and its selection hold, the
// selection following its resource while others come and go, the list's height, and which
// classes "New" offers.
#include "editors/resourceinfowindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "editors/systeminfowindow.h"
#include "editors/uiobjectdialog.h"
#include "editors/uitextcontrol.h"
#include "engine/resourcesystem.h"
#include "object/propertylist.h"
#include "platform/resources.h"
#include "tests/editors/resourceuitesting.h"
#include "tests/support/resourcetesting.h"
#include "tests/ui/uiinputtesting.h"
#include "ui/uifiledialog.h"

// A resource stored as an XML document: the kind "New" offers.
class XmlNoteResource : public ResourceBase {
  QUORVEL_TYPEINFO(XmlNoteResource, "ResourceBase")

 public:
  XmlNoteResource() { setAttribute(eAttributeIntermediate | eAttributeXml); }
  const char* getExtension() const override { return "xnote.xml"; }
};

namespace {

using namespace testing_ui;

class ResourceManagerTest : public testing_editors::ResourceInputFixture {
 protected:
  void TearDown() override {
    for (ResourceBase* resource : mHeld) resource->release();
    ResourceInputFixture::TearDown();
  }

  ResourceInfoWindow* openManager() {
    ResourceInfoWindow* window = new ResourceInfoWindow();
    window->setPosition(sPoint(100, 100));
    window->setSize(sSize(600, 400));
    mpUI->addWindow(window);
    frame();
    return window;
  }
  // A new, unsaved resource that the test holds one reference on.
  ResourceBase* make() {
    ResourceBase* resource =
        mpResources->createResource(nullptr, NoteTextResource::getStaticTypeInfo());
    mHeld.push_back(resource);
    return resource;
  }
  void drop(ResourceBase* resource) {
    mHeld.erase(std::find(mHeld.begin(), mHeld.end(), resource));
    resource->release();
  }
  // The paths in the list, and one column of it, as the list shows them.
  static std::vector<std::string> column(ResourceInfoWindow* window, const char* name,
                                         unsigned int type) {
    std::vector<std::string> texts;
    UIList* list = window->getList();
    for (unsigned int i = 0; i < list->getRowCount(); ++i) {
      char buffer[PropertyBase::StringBufferSize];
      PropertyBase* property = list->getRow(i)->find(name, type);
      const char* text = property ? property->getString(buffer, ~0u) : "?";
      texts.push_back(text ? text : "");
    }
    return texts;
  }
  static std::vector<std::string> paths(ResourceInfoWindow* window) {
    return column(window, "Path", ePropertyString);
  }
  // The paths of the resources in ascending order of their hash: the registry's order.
  static std::vector<std::string> inHashOrder(std::vector<ResourceBase*> resources) {
    std::sort(resources.begin(), resources.end(),
              [](ResourceBase* a, ResourceBase* b) { return a->getHash() < b->getHash(); });
    std::vector<std::string> out;
    for (ResourceBase* resource : resources) out.push_back(resource->getPath().c_str());
    return out;
  }
  unsigned int rowOf(ResourceInfoWindow* window, ResourceBase* resource) {
    const std::vector<std::string> shown = paths(window);
    return static_cast<unsigned int>(
        std::find(shown.begin(), shown.end(), resource->getPath().c_str()) - shown.begin());
  }
  void clickRow(ResourceInfoWindow* window, unsigned int row) {
    const sRect r = window->getList()->getAbsRegion();
    click(r.left + 200, r.top + UIList::kHeaderHeight + 16 * static_cast<int>(row) + 8);
    advanceMs(1000);
  }
  std::string number(ResourceInfoWindow* window) {
    char buffer[PropertyBase::StringBufferSize];
    return window->getNumberField()->getProperty()->getString(buffer, ~0u);
  }

  std::vector<ResourceBase*> mHeld;
};

TEST_F(ResourceManagerTest, ShowsNothingWithoutResourcesAndANewOneInTheNextFrame) {
  ResourceInfoWindow* window = openManager();
  EXPECT_STREQ(window->getTitle().c_str(), "ResrourceInformation");
  EXPECT_EQ(number(window), "0");
  EXPECT_EQ(window->getList()->getRowCount(), 0u);

  ResourceBase* note = make();
  EXPECT_EQ(window->getList()->getRowCount(), 0u);
  frame();
  EXPECT_EQ(number(window), "1");
  EXPECT_EQ(paths(window), (std::vector<std::string>{note->getPath().c_str()}));
}

TEST_F(ResourceManagerTest, RowsAreInRegistryOrderAndCountTheirOwnReferences) {
  std::vector<ResourceBase*> notes;
  for (int i = 0; i < 6; ++i) notes.push_back(make());
  ResourceInfoWindow* window = openManager();
  EXPECT_EQ(paths(window), inHashOrder(notes));
  // The test's reference and the row's.
  EXPECT_EQ(column(window, "RefCtr", ePropertyU32), std::vector<std::string>(6, "2"));
  EXPECT_EQ(notes[2]->getRef(), 2);

  // A selected row holds one more.
  const unsigned int row = rowOf(window, notes[2]);
  clickRow(window, row);
  EXPECT_EQ(window->getSelectedResource(), notes[2]);
  EXPECT_EQ(column(window, "RefCtr", ePropertyU32)[row], "3");
  EXPECT_EQ(notes[2]->getRef(), 3);
}

TEST_F(ResourceManagerTest, SelectionFollowsItsResourceWhileOthersComeAndGo) {
  std::vector<ResourceBase*> notes;
  for (int i = 0; i < 4; ++i) notes.push_back(make());
  ResourceInfoWindow* window = openManager();
  ResourceBase* chosen = notes[1];
  clickRow(window, rowOf(window, chosen));

  struct Step {
    int add;        // resources made before the frame
    int dropFirst;  // of the others the test holds, the first n are released
  };
  const Step kSteps[] = {{3, 0}, {0, 2}, {5, 3}, {0, 6}};
  for (const Step& step : kSteps) {
    for (int i = 0; i < step.add; ++i) notes.push_back(make());
    for (int i = 0; i < step.dropFirst; ++i) {
      auto other =
          std::find_if(notes.begin(), notes.end(), [&](ResourceBase* r) { return r != chosen; });
      drop(*other);
      notes.erase(other);
    }
    frame();
    EXPECT_EQ(paths(window), inHashOrder(notes));
    ASSERT_EQ(window->getList()->getSelectRow(), rowOf(window, chosen));
    EXPECT_EQ(window->getSelectedResource(), chosen);
  }

  // The window's reference keeps the selected resource registered without any other user.
  const std::string path = chosen->getPath().c_str();
  drop(chosen);
  frame();
  frame();
  EXPECT_EQ(paths(window), (std::vector<std::string>{path}));
  EXPECT_EQ(column(window, "RefCtr", ePropertyU32), (std::vector<std::string>{"2"}));
  EXPECT_EQ(window->getList()->getSelectRow(), 0u);

  // Closing the window lets go of both.
  mpUI->removeWindow(window);
  frame();
  EXPECT_EQ(mpResources->getResourceNum(), 0u);
}

TEST_F(ResourceManagerTest, ArrowKeysMoveTheHighlightOnlyUntilTheNextUpdate) {
  std::vector<ResourceBase*> notes;
  for (int i = 0; i < 3; ++i) notes.push_back(make());
  ResourceInfoWindow* window = openManager();
  clickRow(window, 0);
  ResourceBase* chosen = window->getSelectedResource();
  holdKeys({0x51});  // down arrow
  frame();
  holdKeys({});
  // The keys select no resource; the rows of the update put the highlight back on it.
  EXPECT_EQ(window->getSelectedResource(), chosen);
  EXPECT_EQ(window->getList()->getSelectRow(), 0u);
}

TEST_F(ResourceManagerTest, ListFillsTheClientRegionButNeverDropsBelowItsMinimum) {
  ResourceInfoWindow* window = openManager();
  UIList* list = window->getList();
  const sRect client = window->getClientRegion();
  EXPECT_EQ(static_cast<int>(list->getSize().height),
            client.bottom - client.top - list->getPosition().y);

  window->setSize(sSize(64, 64));
  window->resetLayout();
  frame();
  frame();
  const sRect small = window->getClientRegion();
  ASSERT_LT(small.bottom - small.top - list->getPosition().y,
            static_cast<int>(list->getMinimumSize().height));
  EXPECT_EQ(list->getSize().height, list->getMinimumSize().height);
}

TEST_F(ResourceManagerTest, NewOffersInstantiableResourcesStoredAsXml) {
  struct Case {
    const TypeInfo* type;
    bool listed;
  };
  const Case kCases[] = {
      {XmlNoteResource::getStaticTypeInfo(), true},
      {NoteTextResource::getStaticTypeInfo(), false},
      {NoteResource::getStaticTypeInfo(), false},
      {ResourceBase::getStaticTypeInfo(), false},  // abstract
      {SystemInfoWindow::getStaticTypeInfo(), false},
  };
  ResourceInfoWindow* window = openManager();
  for (const Case& c : kCases)
    EXPECT_EQ(window->enumCallback(c.type), c.listed) << c.type->getName();

  // Through the menu's "New": the picker below ResourceBase with that filter.
  window->eventNew();
  frame();
  UIPlaneObjectDialog* picker = static_cast<UIPlaneObjectDialog*>(*mpUI->getWindowList().begin());
  EXPECT_STREQ(picker->getTitle().c_str(), "Creatable resource");
  EXPECT_EQ(picker->getOwnerWindow(), window);
  std::vector<std::string> offered;
  for (unsigned int i = 0; i < picker->getList()->getRowCount(); ++i) {
    char buffer[PropertyBase::StringBufferSize];
    offered.push_back(
        picker->getList()->getRow(i)->find("TypeName", ePropertyString)->getString(buffer, ~0u));
  }
  EXPECT_NE(std::find(offered.begin(), offered.end(), "XmlNoteResource"), offered.end());
  EXPECT_EQ(std::find(offered.begin(), offered.end(), "NoteTextResource"), offered.end());
}

// An open that fails says so with the file's path and why: a file whose extension no resource
// class has, and one its class refuses; no tool opens and no resource stays.
TEST_F(ResourceManagerTest, OpeningAFileThatIsRefusedSaysSo) {
  struct sCase {
    const char* name;
    const char* reason;
  };
  for (const sCase& c : {sCase{"readme.unknown", "(no resource class reads \"unknown\" files)"},
                         sCase{"empty.note.txt", ""}}) {
    const char* name = c.name;
    TestFolder::writeFile(mRoot + "/intermediate/" + name,
                          std::string(name) == "readme.unknown" ? "text" : "");
    ResourceInfoWindow* window = openManager();
    window->eventOpen();
    frame();
    UIFileDialog* dialog = static_cast<UIFileDialog*>(*mpUI->getWindowList().begin());
    EXPECT_STREQ(dialog->getTitle().c_str(), "Open");
    EXPECT_EQ(dialog->getOwnerWindow(), window);
    ASSERT_EQ(dialog->getRows().size(), 1u);
    testing::internal::CaptureStderr();
    dialog->notifyFileDecide(0);
    const std::string trace = testing::internal::GetCapturedStderr();
    frame();
    frame();
    EXPECT_EQ(mpResources->getResourceNum(), 0u);
    ASSERT_EQ(mpUI->getWindowList().size(), 2u) << name;
    UIMessageDialog* notice = static_cast<UIMessageDialog*>(*mpUI->getWindowList().begin());
    const std::string text = std::string("Resource intermediate/") + name + " loading fail.";
    EXPECT_EQ(std::string(notice->getText()), text + c.reason);
    EXPECT_NE(trace.find("intermediate/" + std::string(name) + " loading fail.\n"),
              std::string::npos)
        << trace;
    notice->eventOk();
    window->close();
    frame();
    EXPECT_TRUE(mpUI->getWindowList().empty());
    std::filesystem::remove(mRoot + "/intermediate/" + name);
  }
}

}  // namespace
