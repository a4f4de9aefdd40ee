// An animation made in the animation editor through mouse events and keys, named in an
// animation list and played by an animation unit in game view 1, checked on the frame's pixels.
// (One program per run: the program's allocators are made once per process.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "animation/animation.h"
#include "animation/animationunit.h"
#include "animation/animsequencer.h"
#include "animation/animtool.h"
#include "animation/unitinfowindow.h"
#include "editors/uicompoundcontrol.h"
#include "editors/uiobjectdialog.h"
#include "editors/uiresourcecontrol.h"
#include "sequencer/sequencertool.h"
#include "tests/program/programdriver.h"
#include "tests/support/testfolder.h"
#include "ui/uibutton.h"
#include "ui/uifiledialog.h"

namespace {

using namespace testing_program;

class AnimationRun : public ProgramDriver {
 protected:
  // The first resource field under the element: its "..", the file dialog, the typed name.
  void pickFile(UIBase* under, const char* name) {
    UIResourceControl* field = findElement<UIResourceControl>(under);
    ASSERT_NE(field, nullptr);
    click(field->getButton());
    answerDialog<UIFileDialog>(name);
  }
  void selectFirstTrack(SequencerTool* tool) {
    SequencerTool::TrackInfo* row = findElement<SequencerTool::TrackInfo>(tool);
    ASSERT_NE(row, nullptr);
    click(sPoint(row->getAbsRegion().left + 86, row->getAbsRegion().top + 12));
  }
  // Two clicks in a row, within the double click's time.
  void doubleClick(sPoint const& p) {
    send(platform::eMouseMoved, p.x, p.y);
    frame();
    for (int i = 0; i < 2; ++i) {
      send(platform::eMouseDown, p.x, p.y, platform::eMouseButtonPrimary);
      frame();
      send(platform::eMouseUp, p.x, p.y, platform::eMouseButtonPrimary);
      frame();
    }
    frame();
  }
};

TEST_F(AnimationRun, ACellOnTheGradientIsSavedListedAndPlayedByAUnitInGameView1) {
  makeNewResource("AnimResource");
  AnimTool* tool = findWindow<AnimTool>();
  ASSERT_NE(tool, nullptr);
  AnimResource* animation = static_cast<AnimResource*>(tool->getResource());
  ASSERT_NE(animation, nullptr);
  pickFile(tool->getTextureForm(), "gradient.tga");
  ASSERT_NE(animation->getTexture(), nullptr);

  // A cell of 64 x 64 texels, 250 below the origin, keyed at frame 0.
  chooseFromBar("Track", "Add Track");
  answerDialog<UIObjectDialog>("AnimCell");
  frames(2);
  selectFirstTrack(tool);
  ASSERT_NE(tool->getSelectTrack(), nullptr);
  chooseFromBar("Lane", "Add All Lane");
  // Each edit may rebuild the form: every field is looked up afresh.
  for (unsigned int member = 0; member < 2; ++member) {
    UISizeControl* size = findElement<UISizeControl>(tool->getControlForm());
    ASSERT_NE(size, nullptr);
    // The pane is low: the wheel brings the field into view.
    for (int step = 0; step < 24 && size->getField(member)->getDrawRegion().bottom <
                                        size->getField(member)->getAbsRegion().bottom;
         ++step) {
      wheel(centre(size), -1);
      size = findElement<UISizeControl>(tool->getControlForm());
    }
    typeInto(size->getField(member), "64");
  }
  UIPointControl* position = findElement<UIPointControl>(tool->getControlForm());
  ASSERT_NE(position, nullptr);
  typeInto(position->getField(1), "250");
  chooseFromBar("Key", "Add Key All Lane");
  chooseFromBar("File", "Save as");
  answerDialog<UIFileDialog>("walk");
  ASSERT_TRUE(std::filesystem::exists(intermediate("walk.asq.xml")));
  chooseFromBar("File", "Exit");
  EXPECT_EQ(findWindow<AnimTool>(), nullptr);

  // Named in the first slot of a new animation list.
  makeNewResource("AnimationListIntermediate");
  UIWindow* viewer = ui()->getActiveWindow();
  ASSERT_NE(viewer, nullptr);
  pickFile(viewer, "walk");
  chooseFromBar("File", "Save as");
  answerDialog<UIFileDialog>("walks");
  const std::string list = TestFolder::readFile(intermediate("walks.aml.xml"));
  EXPECT_NE(list.find("<element0 index=\"0\" typeinfo=\"AnimResource\" path=\"walk\" />"),
            std::string::npos)
      << list;
  chooseFromBar("File", "Exit");

  // An animation unit from the unit manager, given the list in its viewer.
  const std::vector<unsigned char> before = snapshot();
  rightClick(kDesktopSpot);
  chooseFromPopup("UnitManager");
  UnitInfoWindow* units = findWindow<UnitInfoWindow>();
  ASSERT_NE(units, nullptr);
  chooseFromBar("Edit", "New");
  answerDialog<UIObjectDialog>("AnimationUnit");
  frames(2);
  ASSERT_EQ(units->getShownUnits().size(), 1u);
  sRect const& rows = units->getUnitList()->getAbsRegion();
  doubleClick(sPoint(rows.left + 40, rows.top + 17 + 8));
  UnitViewerWindow* unitViewer = findWindow<UnitViewerWindow>();
  ASSERT_NE(unitViewer, nullptr);
  pickFile(unitViewer, "walks.aml.xml");
  // Made taller by its size box, the viewer shows every field; the list's slot 0 plays.
  sRect const& frameOfViewer = unitViewer->getAbsRegion();
  drag(sPoint(frameOfViewer.right - 3, frameOfViewer.bottom - 3),
       sPoint(frameOfViewer.right - 3, 520));
  UIParameterControl* current =
      findElement<UIParameterControl>(unitViewer, [](UIParameterControl* c) {
        return c->getName() == "CurrentAnimation";
      });
  ASSERT_NE(current, nullptr);
  typeInto(current->getField(), "0");
  frames(3);
  // Game view 1 has its origin in the window's middle: the cell's 64 x 64 texels from the
  // texture's corner cover (480, 602) to (543, 665), over the desktop's empty pixels.
  const std::vector<unsigned char> played = snapshot();
  const sPoint inside[] = {{481, 603}, {542, 603}, {481, 664}, {542, 664}, {512, 634}};
  const sPoint outside[] = {{478, 634}, {545, 634}, {512, 600}, {512, 667}};
  for (sPoint const& p : inside) EXPECT_NE(pixel(played, p), pixel(before, p)) << p.x << "," << p.y;
  for (sPoint const& p : outside)
    EXPECT_EQ(pixel(played, p), pixel(before, p)) << p.x << "," << p.y;
  // The gradient, not one colour.
  EXPECT_NE(pixel(played, inside[0]), pixel(played, inside[3]));
}

}  // namespace
