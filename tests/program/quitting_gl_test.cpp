// Quitting the program while an editor holds unsaved work: closing the window asks the editor's
// question and Cancel keeps the program running; an end signal never waits on a question and
// names every unsaved resource in the trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "engine/resourcesystem.h"
#include "sequencer/sequencerresourceintermediate.h"
#include "sequencer/sequencertool.h"
#include "tests/platform/xvfbtesting.h"
#include "tests/program/programdriver.h"
#include "ui/uidialog.h"

namespace {

using namespace testing_program;

// The program whose frames also run a script of steps by frame number from the event loop.
class ScriptedQuorvel : public Quorvel {
 public:
  ScriptedQuorvel() : Quorvel(&kMainInitializer) {}
  void update(float delta) override {
    Quorvel::update(delta);
    ++mFrames;
    auto step = mScript.find(mFrames);
    if (step != mScript.end()) step->second();
  }
  std::map<unsigned int, std::function<void()>> mScript;
  unsigned int mFrames = 0;
};

class Quitting : public ProgramDriver {
 protected:
  Quorvel* makeProgram() override { return new ScriptedQuorvel; }
  // The event loop runs the frames in real time.
  bool ownClock() const override { return false; }
  // A sequence editor on a new sequence that a marker added from its menu has modified.
  SequencerTool* openModifiedSequence() {
    makeNewResource("SequencerResourceIntermediate");
    SequencerTool* tool = findWindow<SequencerTool>();
    if (!tool) return nullptr;
    chooseFromBar("Marker", "Add Marker");
    frame();
    return tool;
  }
  UIMessageDialog* question() const { return findWindow<UIMessageDialog>(); }
  static void inject(platform::eWindowEventKind kind, sPoint const& p, unsigned int button = 0) {
    platform::injectWindowEvent(testing_systems::mouseEvent(kind, p.x, p.y, button));
  }
};

TEST_F(Quitting, ClosingTheWindowAsksAndCancelKeepsTheProgramRunning) {
  ScriptedQuorvel* program = static_cast<ScriptedQuorvel*>(mpApplication);
  SequencerTool* tool = openModifiedSequence();
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(tool->getResource()->isModified());
  program->mFrames = 0;

  std::vector<unsigned char> empty;
  sPoint title(0, 0);
  std::string before;
  std::string asked;
  std::string afterCancel;
  std::string text;
  sPoint cancel(0, 0);
  bool stillOpen = false;
  bool stillModified = false;
  bool askedAgain = false;
  program->mScript[2] = [&] {
    empty = snapshot();
    platform::injectWindowClose(program->getWindowHandle());
  };
  program->mScript[6] = [&] {
    UIMessageDialog* dialog = question();
    if (!dialog) return;
    text = dialog->getText();
    // The title bar, over the editor's client area.
    title = sPoint(dialog->getAbsRegion().left + 60, dialog->getAbsRegion().top + 8);
    cancel = centre(dialog->getCancelButton());
  };
  program->mScript[8] = [&] {
    asked = pixel(title);
    before = pixel(empty, title);
    inject(platform::eMouseMoved, cancel);
  };
  program->mScript[9] = [&] {
    inject(platform::eMouseDown, cancel, platform::eMouseButtonPrimary);
  };
  program->mScript[10] = [&] { inject(platform::eMouseUp, cancel, platform::eMouseButtonPrimary); };
  program->mScript[14] = [&] {
    stillOpen = findWindow<SequencerTool>() == tool && question() == nullptr;
    afterCancel = pixel(title);
    stillModified = tool->getResource() && tool->getResource()->isModified();
    // A second close asks again.
    platform::injectWindowClose(program->getWindowHandle());
  };
  program->mScript[18] = [&] {
    askedAgain = question() != nullptr;
    platform::quitEventLoop();
  };
  EXPECT_EQ(program->execute(), 0);
  EXPECT_EQ(text, "Resource is modified.Do you save it?");
  EXPECT_NE(asked, before) << "the question shows over the editor";
  EXPECT_EQ(afterCancel, before) << "the question is gone";
  EXPECT_GE(program->mFrames, 18u) << "the program ended before the script did";
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(stillModified);
  EXPECT_TRUE(askedAgain);
  // The fixture's teardown ends the program: its unsaved sequence is named there.
}

// Run in a child process: the program with unsaved work gets SIGTERM from its own frame.
void runUntilTerminated() {
  platform::catchEndSignals();
  int result;
  {
    EmptyResources resources;
    ScriptedQuorvel program;
    program.setup();
    ResourceBase* sequence = ResourceSystem::getInstance()->createResource(
        nullptr, SequencerResourceIntermediate::getStaticTypeInfo());
    SequencerTool* tool = new SequencerTool(nullptr);
    tool->setManagedResource(sequence);
    sequence->release();
    UISystem::getInstance()->addWindow(tool);
    program.mScript[3] = [&] {
      static_cast<SequencerResourceIntermediate*>(sequence)->setModify();
    };
    program.mScript[5] = [] { terminateProgram(getpid()); };
    // Never reached: the signal ends the loop.
    program.mScript[600] = [] { platform::quitEventLoop(); };
    result = program.execute();
  }
  std::exit(result);
}

TEST(QuittingBySignal, TerminateWithUnsavedWorkTracesItsPathAndEndsNormally) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  EXPECT_EXIT(runUntilTerminated(), testing::ExitedWithCode(0),
              "Unsaved resource\\.\\(intermediate/newfile\\.seq\\.xml\\)\n"
              "(.|\n)*Application : end\\.\n$");
}

}  // namespace
