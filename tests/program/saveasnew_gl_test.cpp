// Save as of a new resource through the whole program, in the animation editor and in the
// sequence editor, while the resource manager's selection still holds the new resource: the
// content saved under the typed name is the editor's, and neither it nor the "newfile" resource
// it came from is left with unsaved changes for the end to report. (One program per run: the
// program's allocators are made once per process.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editors/resourceinfowindow.h"
#include "editors/toolbase.h"
#include "editors/uiobjectdialog.h"
#include "engine/resourcesystem.h"
#include "tests/program/programdriver.h"
#include "tests/support/testfolder.h"
#include "ui/uidialog.h"
#include "ui/uifiledialog.h"
#include "ui/uilist.h"

namespace {

using namespace testing_program;

class SaveAsNew : public ProgramDriver {
 protected:
  // What the end would name as unsaved ("Unsaved resource.(...)").
  static std::vector<std::string> unsavedPaths() {
    std::vector<std::string> paths;
    ResourceSystem::getInstance()->walkResources([&](ResourceBase* resource) {
      if (resource->isModified()) paths.push_back(resource->getPath().c_str());
    });
    return paths;
  }
  // The manager's row of the resource: its rows follow the resource system's walk.
  static int rowOf(ResourceBase* wanted) {
    int row = -1;
    int index = 0;
    ResourceSystem::getInstance()->walkResources([&](ResourceBase* resource) {
      if (resource == wanted) row = index;
      ++index;
    });
    return row;
  }
};

TEST_F(SaveAsNew, TheNewResourceHeldByTheManagerIsNotLeftUnsaved) {
  struct Case {
    const char* resourceClass;
    const char* name;
    const char* newPath;
    const char* savedPath;
  };
  const Case kCases[] = {
      {"AnimResource", "walk", "intermediate/newfile.asq.xml", "intermediate/walk.asq.xml"},
      {"SequencerResourceIntermediate", "first", "intermediate/newfile.seq.xml",
       "intermediate/first.seq.xml"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.resourceClass);
    rightClick(kDesktopSpot);
    chooseFromPopup("ResourceManager");
    ResourceInfoWindow* manager = findWindow<ResourceInfoWindow>();
    ASSERT_NE(manager, nullptr);
    chooseFromBar("File", "New");
    answerDialog<UIPlaneObjectDialog>(c.resourceClass);
    ToolBase* tool = dynamic_cast<ToolBase*>(ui()->getActiveWindow());
    ASSERT_NE(tool, nullptr);
    ResourceBase* fresh = tool->getManagedResource();
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->getPath().c_str(), c.newPath);
    // The editor moved aside uncovers the manager, whose row of the new resource is selected.
    const sPoint title(tool->getAbsRegion().left + 100, tool->getAbsRegion().top + 8);
    drag(title, sPoint(title.x + 480, title.y));
    frame();
    const int row = rowOf(fresh);
    ASSERT_GE(row, 0);
    UIList* list = manager->getList();
    click(sPoint(list->getAbsRegion().left + 20, list->getAbsRegion().top + UIList::kHeaderHeight +
                                                     UIList::kRowHeight * row +
                                                     UIList::kRowHeight / 2));
    ASSERT_EQ(list->getSelectRow(), static_cast<unsigned int>(row));

    // An edit in the editor, then Save as under a name.
    click(sPoint(tool->getAbsRegion().left + 100, tool->getAbsRegion().top + 8));
    ASSERT_EQ(ui()->getActiveWindow(), tool);
    chooseFromBar("Marker", "Add Marker");
    ASSERT_TRUE(fresh->isModified());
    chooseFromBar("File", "Save as");
    answerDialog<UIFileDialog>(c.name);
    frames(2);

    ResourceBase* saved = tool->getManagedResource();
    ASSERT_NE(saved, nullptr);
    EXPECT_STREQ(saved->getPath().c_str(), c.savedPath);
    EXPECT_FALSE(saved->isModified());
    // The file holds the editor's content: the marker added before the save.
    const std::string file = std::string(c.name) + "." + saved->getExtension();
    EXPECT_NE(TestFolder::readFile(intermediate(file.c_str())).find("marker_name"),
              std::string::npos);
    EXPECT_EQ(unsavedPaths(), std::vector<std::string>{});

    chooseFromBar("File", "Exit");
    EXPECT_EQ(findWindow<UIMessageDialog>(), nullptr) << "closing asked";
    rightClick(sPoint(manager->getAbsRegion().left + 40, manager->getAbsRegion().top + 8));
    chooseFromPopup("Close");
    frames(2);
    EXPECT_EQ(findWindow<ResourceInfoWindow>(), nullptr);
    EXPECT_EQ(unsavedPaths(), std::vector<std::string>{});
  }
}

}  // namespace
