// A sequence edited through the whole program, driven only by mouse events and keys: the
// desktop's menu and pickers, the editor's menus, typed fields and file dialogs, the saved file
// read back and the preview played. (One program per run: the program's allocators are made
// once per process.)
#include <gtest/gtest.h>

#include <string>

#include "animation/animation.h"

#include "editors/uicompoundcontrol.h"
#include "editors/uiobjectdialog.h"
#include "editors/uitextcontrol.h"
#include "object/stream.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencerkey.h"
#include "sequencer/sequencerresourceintermediate.h"
#include "sequencer/sequencertool.h"
#include "sequencer/sequencertrack.h"
#include "tests/program/programdriver.h"
#include "tests/support/testfolder.h"
#include "ui/uibutton.h"
#include "ui/uidialog.h"
#include "ui/uifiledialog.h"
#include "ui/uiform.h"

namespace {

using namespace testing_program;

class EditingRun : public ProgramDriver {
 protected:
  // The frame bar's field of that label ("Start", "End", "Current", "FPS").
  UITextControl* frameField(SequencerTool* tool, const char* label) {
    UIParameterControl* control =
        findElement<UIParameterControl>(tool->getFrameBar(), [&](UIParameterControl* c) {
          return c->getName() == label;
        });
    return control ? control->getField() : nullptr;
  }
  // A sequence key's point value.
  static std::string pointOf(SequencerKey* key) {
    sPoint p(0, 0);
    key->copyParameter(&p);
    return std::to_string(p.x) + "," + std::to_string(p.y);
  }
  // Tracks, lanes and keys as text: "Track0:AnimCell[Position:0/1=0,0 60/1=100,0]".
  static std::string outline(SequencerResourceIntermediate* sequence) {
    std::string text;
    ObjectList& tracks = sequence->getTrackList();
    for (unsigned int t = 0; t < tracks.size(); ++t) {
      SequencerTrack* track = static_cast<SequencerTrack*>(tracks[t]);
      const TypeInfo* type = TypeInfo::find(track->object_type_id);
      text += std::string(track->track_name.c_str()) + ":" + (type ? type->getName() : "?") + "[";
      for (unsigned int l = 0; l < track->lane_list.size(); ++l) {
        SequencerLane* lane = static_cast<SequencerLane*>(track->lane_list[l]);
        text += std::string(l ? " " : "") + lane->control_name.c_str() + ":";
        for (unsigned int k = 0; k < lane->key_list.size(); ++k) {
          SequencerKey* key = static_cast<SequencerKey*>(lane->key_list[k]);
          text += (k ? " " : "") + std::to_string(key->getFrame()) + "/" +
                  std::to_string(key->getInterpolateType()) + "=" + pointOf(key);
        }
      }
      text += "]";
    }
    return text;
  }
};

TEST_F(EditingRun, ASequenceIsBuiltSavedOpenedAgainAndPlayed) {
  // The desktop's context menu opens at the cursor and paints over the desktop.
  const std::vector<unsigned char> empty = snapshot();
  rightClick(kDesktopSpot);
  UIMenu* menu = ui()->getPopupMenu();
  ASSERT_EQ(menu, ui()->getDesktop()->getMenu());
  EXPECT_NE(pixel(centre(menu)), pixel(empty, centre(menu)));
  tap({kUsageEscape});
  EXPECT_EQ(ui()->getPopupMenu(), nullptr);

  // The picked editor opens with nothing to edit; it closes at once.
  openToolFromPicker("SequencerTool");
  SequencerTool* tool = findWindow<SequencerTool>();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->getResource(), nullptr);
  chooseFromBar("File", "Exit");
  EXPECT_EQ(findWindow<SequencerTool>(), nullptr);

  // A new sequence opens in its editor.
  makeNewResource("SequencerResourceIntermediate");
  tool = findWindow<SequencerTool>();
  ASSERT_NE(tool, nullptr);
  ASSERT_NE(tool->getResource(), nullptr);
  EXPECT_EQ(std::string(tool->getResource()->getPath().c_str()), "intermediate/newfile.seq.xml");

  // The frames 0 to 120, a track of cells, a lane on their position.
  typeInto(frameField(tool, "End"), "120");
  EXPECT_EQ(tool->getEndFrame(), 120u);
  chooseFromBar("Track", "Add Track");
  answerDialog<UIObjectDialog>("AnimCell");
  ASSERT_EQ(tool->getTrackList()->size(), 1u);
  frames(2);
  SequencerTool::TrackInfo* row = findElement<SequencerTool::TrackInfo>(tool);
  ASSERT_NE(row, nullptr);
  // Beside the name field: the row takes the focus and selects its track.
  click(sPoint(row->getAbsRegion().left + 86, row->getAbsRegion().top + 12));
  ASSERT_NE(tool->getSelectTrack(), nullptr);
  chooseFromBar("Lane", "Add Lane");
  answerDialog<UIControlDialog>("Position");
  ASSERT_EQ(tool->getSelectTrack()->lane_list.size(), 1u);
  // Unfolded, the track shows its lane row; a click selects the lane.
  click(sPoint(row->getAbsRegion().left + 4, row->getAbsRegion().top + 19));
  frames(2);
  SequencerTool::LaneInfo* laneRow = findElement<SequencerTool::LaneInfo>(tool);
  ASSERT_NE(laneRow, nullptr);
  click(laneRow);
  ASSERT_NE(tool->getSelectLane(), nullptr);

  // A key at 0 with the cell where it is, one at 60 after moving the preview's cell.
  chooseFromBar("Key", "Add Key");
  typeInto(frameField(tool, "Current"), "60");
  EXPECT_EQ(tool->getCurrentFrame(), 60u);
  UIPointControl* position = findElement<UIPointControl>(tool->getControlForm());
  ASSERT_NE(position, nullptr);
  typeInto(position->getField(0), "100");
  chooseFromBar("Key", "Add Key");
  const std::string built = "Track0:AnimCell[Position:0/1=0,0 60/1=100,0]";
  EXPECT_EQ(outline(tool->getResource()), built);

  chooseFromBar("File", "Save as");
  answerDialog<UIFileDialog>("mine");
  // The file reads back on its own into the same tracks, lanes and keys.
  SequencerResourceIntermediate* back = new SequencerResourceIntermediate;
  {
    TextFileStream stream(intermediate("mine.seq.xml").c_str(), FileStream::eModeRead);
    EXPECT_TRUE(back->load(stream));
  }
  EXPECT_EQ(outline(back), built);
  EXPECT_EQ(back->getEndFrame(), 120u);
  back->release();
  chooseFromBar("File", "Exit");
  frames(2);
  EXPECT_EQ(findWindow<SequencerTool>(), nullptr);

  // Opened again in a new editor through its file dialog.
  openToolFromPicker("SequencerTool");
  tool = findWindow<SequencerTool>();
  ASSERT_NE(tool, nullptr);
  chooseFromBar("File", "Open");
  answerDialog<UIFileDialog>("mine");
  ASSERT_NE(tool->getResource(), nullptr);
  EXPECT_EQ(std::string(tool->getResource()->getPath().c_str()), "intermediate/mine.seq.xml");
  EXPECT_EQ(outline(tool->getResource()), built);
  EXPECT_FALSE(tool->getResource()->isModified());

  // F5 plays from the start and stops; the cell stands where the keys put it at that frame.
  tap({kUsageF5});
  ASSERT_TRUE(tool->getSequencer()->isPlaying());
  frames(20);
  tap({kUsageF5});
  Sequencer* player = tool->getSequencer();
  ASSERT_NE(player, nullptr);
  EXPECT_FALSE(player->isPlaying());
  const float at = static_cast<float>(player->getCurrentFrame());
  EXPECT_GT(at, 15.0f);
  EXPECT_LT(at, 30.0f);
  ASSERT_EQ(player->getTrackNum(), 1u);
  AnimCell* cell = static_cast<AnimCell*>(player->getTrackArray()[0].object);
  EXPECT_NEAR(cell->getPosition().x, 100.0f * at / 60.0f, 1.0f) << at;
  EXPECT_EQ(cell->getPosition().y, 0);
}

}  // namespace
