// The resource manager's update in its window job while another window's job creates and
// releases resources on another thread: the walk of the registry, the rows' references and a
// resource dying with its row on the job thread all stay safe (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "editors/resourceinfowindow.h"
#include "engine/resourcesystem.h"
#include "object/propertylist.h"
#include "platform/resources.h"
#include "tests/support/resourcetesting.h"
#include "tests/ui/uiinputtesting.h"

namespace {

using namespace testing_ui;

// Each update makes new resources and lets go of those it made two updates before, so some
// die while only a row of the manager still holds them.
class ChurnWindow : public UIWindow {
 public:
  ChurnWindow() : UIWindow(eStyleConvex, 7, true, true, true, 0, nullptr) {
    setPosition(sPoint(700, 500));
    setSize(sSize(100, 100));
  }
  ~ChurnWindow() override { releaseAll(); }

  void update(float delta) override {
    UIWindow::update(delta);
    if (!mRunning) return;
    std::vector<ResourceBase*> made;
    for (int i = 0; i < 3; ++i) {
      ResourceBase* resource =
          ResourceSystem::getInstance()->createResource(nullptr,
                                                        NoteTextResource::getStaticTypeInfo());
      if (resource) made.push_back(resource);
    }
    mMade.push_back(made);
    if (mMade.size() > 2) {
      for (ResourceBase* resource : mMade.front()) resource->release();
      mMade.pop_front();
    }
  }
  void stop() { mRunning = false; }
  void releaseAll() {
    for (std::vector<ResourceBase*>& made : mMade)
      for (ResourceBase* resource : made) resource->release();
    mMade.clear();
  }

 private:
  std::deque<std::vector<ResourceBase*>> mMade;
  bool mRunning = true;
};

class ResourceManagerThreadsTest : public UIInputFixture {
 protected:
  ResourceManagerThreadsTest() {
    mRoot = mFolder.path("resources");
    std::filesystem::create_directories(mRoot + "/intermediate");
    std::filesystem::create_directories(mRoot + "/native");
    platform::setResourcesFolderForTesting(mRoot.c_str());
  }
  ~ResourceManagerThreadsTest() override { platform::setResourcesFolderForTesting(nullptr); }

  unsigned int jobThreads() const override { return 4; }

  void SetUp() override {
    UIInputFixture::SetUp();
    testing::internal::CaptureStderr();
    mpResources = ResourceSystem::create();
    testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    testing::internal::CaptureStderr();
    mpUI->destroy();
    mpResources->destroy();
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(trace.find("alive"), std::string::npos) << trace;
    UIInputFixture::TearDown();
  }

  static std::vector<std::string> shownPaths(ResourceInfoWindow* window) {
    std::vector<std::string> paths;
    UIList* list = window->getList();
    for (unsigned int i = 0; i < list->getRowCount(); ++i) {
      char buffer[PropertyBase::StringBufferSize];
      paths.push_back(list->getRow(i)->find("Path", ePropertyString)->getString(buffer, ~0u));
    }
    return paths;
  }
  std::vector<std::string> registeredPaths() {
    std::vector<std::string> paths;
    mpResources->walkResources(
        [&](ResourceBase* resource) { paths.push_back(resource->getPath().c_str()); });
    return paths;
  }

  TestFolder mFolder;
  std::string mRoot;
  ResourceSystem* mpResources = nullptr;
};

TEST_F(ResourceManagerThreadsTest, RowsStaySoundWhileAnotherJobMakesAndDropsResources) {
  ResourceBase* kept = mpResources->createResource(nullptr, NoteTextResource::getStaticTypeInfo());
  ResourceInfoWindow* window = new ResourceInfoWindow();
  window->setPosition(sPoint(50, 50));
  window->setSize(sSize(600, 600));
  mpUI->addWindow(window);
  ChurnWindow* churn = new ChurnWindow();
  mpUI->addWindow(churn);
  frame();
  frame();

  // The kept resource stays selected through the churn.
  const sRect list = window->getList()->getAbsRegion();
  const std::vector<std::string> before = shownPaths(window);
  const unsigned int row = static_cast<unsigned int>(
      std::find(before.begin(), before.end(), kept->getPath().c_str()) - before.begin());
  ASSERT_LT(row, before.size());
  click(list.left + 200, list.top + UIList::kHeaderHeight + 16 * static_cast<int>(row) + 8);
  ASSERT_EQ(window->getSelectedResource(), kept);

  for (int i = 0; i < 200; ++i) {
    frame();
    ASSERT_EQ(window->getSelectedResource(), kept);
    const std::vector<std::string> shown = shownPaths(window);
    const unsigned int selected = window->getList()->getSelectRow();
    ASSERT_LT(selected, shown.size());
    ASSERT_EQ(shown[selected], kept->getPath().c_str());
  }

  // Quiet again: the rows are exactly the registry, in its order.
  churn->stop();
  churn->releaseAll();
  frame();
  frame();
  EXPECT_EQ(shownPaths(window), registeredPaths());
  EXPECT_EQ(shownPaths(window), (std::vector<std::string>{kept->getPath().c_str()}));
  EXPECT_EQ(kept->getRef(), 3);
  kept->release();
}

}  // namespace
