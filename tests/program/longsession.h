// A long session of the whole program in process, as a user runs it for hours: the sequence
// editor on sample.seq.xml and the animation editor on sample.asq.xml, both sought to their
// start and then played and stopped every 3 s (a click on the editor's title bar and F5), and
// 20 coordinate units in game view 1. Frames run on a clock of its own at the 89 frames a
// second the program reached, with no sleeps; each frame's work (commands, vertices, the
// replay's state changes, UI elements) is read back after its replay. The caller turns the
// scripted HID on before the program is made and hands over the keyboard; the resources folder
// holds the sample content.
#pragma once

#include <cstdint>
#include <string>

#include "animation/animsequencer.h"
#include "animation/animtool.h"
#include "animation/coordinateunit.h"
#include "animation/unitsystem.h"
#include "engine/application.h"
#include "engine/rendersystem.h"
#include "engine/resourcesystem.h"
#include "platform/clock.h"
#include "platform/hid.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencerresourceintermediate.h"
#include "sequencer/sequencertool.h"
#include "tests/support/systemtesting.h"
#include "ui/uidesktop.h"
#include "ui/uisystem.h"
#include "ui/uiwindow.h"

namespace testing_program {

class LongSession {
 public:
  static const unsigned int kFrameRate = 89;
  // Play/Stop every 3 s of the session.
  static const unsigned int kToggleFrames = 3 * kFrameRate;
  static const unsigned int kUnitNum = 20;

  // One frame's work as the replay met it.
  struct sWork {
    std::uint64_t commands = 0;
    std::uint64_t draws = 0;
    std::uint64_t vertices = 0;
    // Texture, viewport, scissor, projection and blend changes between draw records.
    std::uint64_t stateChanges = 0;
    std::uint64_t elements = 0;

    sWork& operator+=(sWork const& other) {
      commands += other.commands;
      draws += other.draws;
      vertices += other.vertices;
      stateChanges += other.stateChanges;
      elements += other.elements;
      return *this;
    }
  };

  // Before the program is made: the frames' clock, no sleeps.
  LongSession() {
    clockNs() = 1000000000ull;
    platform::setClockForTesting(clock);
    platform::setSleepForTesting(noSleep);
  }
  ~LongSession() {
    platform::setClockForTesting(nullptr);
    platform::setSleepForTesting(nullptr);
  }
  LongSession(const LongSession&) = delete;
  LongSession& operator=(const LongSession&) = delete;

  // After the program's setup: opens both editors and the units, seeks and starts both
  // players. False, with the reason, when the sample content does not load.
  bool start(Application* application, int keyboard, std::string* error) {
    mpApplication = application;
    mKeyboard = keyboard;
    // The first tick only starts the frame clock.
    Application::eventLoop(mpApplication);
    frame();
    ResourceSystem* resources = ResourceSystem::getInstance();
    SequencerResourceIntermediate* sequence =
        resources->createResource<SequencerResourceIntermediate>("sample");
    AnimResource* animation = resources->createResource<AnimResource>("sample");
    if (sequence == nullptr || animation == nullptr) {
      *error = "the sample sequence or animation did not load";
      if (sequence) sequence->release();
      if (animation) animation->release();
      return false;
    }
    mpSequenceTool = new SequencerTool(sequence);
    mpSequenceTool->setPosition(sPoint(16, 32));
    mpAnimationTool = new AnimTool(animation);
    mpAnimationTool->setPosition(sPoint(420, 300));
    sequence->release();
    animation->release();
    UISystem::getInstance()->addWindow(mpSequenceTool);
    UISystem::getInstance()->addWindow(mpAnimationTool);
    for (unsigned int i = 0; i < kUnitNum; ++i) {
      CoordinateUnit* unit = new CoordinateUnit;
      const int x = static_cast<int>(i % 5) * 96 - 192;
      const int y = static_cast<int>(i / 5) * 96 - 144;
      unit->setPosition(sVector(sFixed(x, 16), sFixed(y, 16)));
      UnitSystem::getInstance()->addUnit(unit);
    }
    frame();
    frame();
    // Control+Home, then F5, in each editor.
    for (UIWindow* tool :
         {static_cast<UIWindow*>(mpSequenceTool), static_cast<UIWindow*>(mpAnimationTool)}) {
      clickTitle(tool);
      tap(0x4A, 0xE0);
      tap(0x3E, 0);
    }
    return mpSequenceTool->getSequencer()->isPlaying() &&
           mpAnimationTool->getSequencer()->isPlaying();
  }

  // One frame of the session, the toggles of both editors included; its work after it.
  sWork frame() {
    step();
    const sWork work = readWork();
    ++mFrame;
    if (mpSequenceTool != nullptr && mFrame % kToggleFrames == 0) {
      clickTitle(mpSequenceTool);
      tap(0x3E, 0);
      clickTitle(mpAnimationTool);
      tap(0x3E, 0);
    }
    return work;
  }

  SequencerTool* getSequenceTool() const { return mpSequenceTool; }
  static std::uint64_t& clockNs() {
    static std::uint64_t ns = 0;
    return ns;
  }

 private:
  static std::uint64_t clock() { return clockNs(); }
  static void noSleep(std::uint32_t) {}

  void send(platform::eWindowEventKind kind, sPoint const& p, unsigned int button = 0) {
    Application::eventHandler(testing_systems::mouseEvent(kind, p.x, p.y, button), mpApplication);
  }
  void step() {
    clockNs() += 1000000000ull / kFrameRate;
    Application::eventLoop(mpApplication);
  }
  // A point of the window's title bar that no window in front of it covers.
  static sPoint titlePoint(UIWindow* window) {
    const sRect region = window->getAbsRegion();
    const int y = region.top + 8;
    for (int x = region.left + 8; x < region.right - 48; x += 8) {
      for (UIWindow* listed : UISystem::getInstance()->getWindowList()) {
        if (listed->getAbsRegion().intersect(sPoint(x, y))) {
          if (listed == window) return sPoint(x, y);
          break;
        }
      }
    }
    return sPoint(region.left + 8, y);
  }
  void clickTitle(UIWindow* window) {
    const sPoint p = titlePoint(window);
    send(platform::eMouseMoved, p);
    step();
    send(platform::eMouseDown, p, platform::eMouseButtonPrimary);
    step();
    send(platform::eMouseUp, p, platform::eMouseButtonPrimary);
    step();
  }
  // The usage, with the modifier usage held too unless it is 0, for one frame.
  void tap(long usage, long modifier) {
    if (modifier != 0) platform::setScriptedHIDValue(mKeyboard, modifier, 1);
    platform::setScriptedHIDValue(mKeyboard, usage, 1);
    step();
    platform::setScriptedHIDValue(mKeyboard, usage, 0);
    if (modifier != 0) platform::setScriptedHIDValue(mKeyboard, modifier, 0);
    step();
  }

  static std::uint64_t countElements(UIBase* element) {
    std::uint64_t count = 1;
    for (LinkIterator<UIBase> it = element->getChildrenBegin(); it != element->getChildrenEnd();
         ++it)
      count += countElements(*it);
    return count;
  }

  static sWork readWork() {
    sWork work;
    RenderSystem* render = RenderSystem::getInstance();
    RenderSystem::sCommand** sorted = render->getSortedCommand();
    work.commands = render->getCommandNum();
    work.draws = render->getDrawCommandNum();
    const void* texture = &work;  // no record's texture
    sRect viewport = sRect::Zero;
    sRect scissor = sRect::Zero;
    sRect projection = sRect::Zero;
    unsigned int blend = ~0u;
    for (unsigned int i = 0; sorted != nullptr && i < work.commands; ++i) {
      if (sorted[i]->type != RenderSystem::eCommandDraw) continue;
      const RenderSystem::sDrawCommand* draw =
          static_cast<const RenderSystem::sDrawCommand*>(sorted[i]);
      const bool textured = ((draw->flags >> RenderSystem::kTexturedShift) & 1u) != 0;
      const void* drawTexture = textured ? draw->texture : nullptr;
      work.vertices +=
          (draw->flags >> RenderSystem::kVertexCountShift) & RenderSystem::kVertexCountMask;
      if (drawTexture != texture) ++work.stateChanges;
      if (draw->viewport != viewport) ++work.stateChanges;
      if (draw->scissor != scissor) ++work.stateChanges;
      if (draw->projection != projection) ++work.stateChanges;
      if ((draw->flags & RenderSystem::kBlendModeMask) != blend) ++work.stateChanges;
      texture = drawTexture;
      viewport = draw->viewport;
      scissor = draw->scissor;
      projection = draw->projection;
      blend = draw->flags & RenderSystem::kBlendModeMask;
    }
    UISystem* ui = UISystem::getInstance();
    work.elements = countElements(ui->getDesktop());
    for (UIWindow* window : ui->getWindowList()) work.elements += countElements(window);
    return work;
  }

  Application* mpApplication = nullptr;
  int mKeyboard = 0;
  std::uint64_t mFrame = 0;
  SequencerTool* mpSequenceTool = nullptr;
  AnimTool* mpAnimationTool = nullptr;
};

}  // namespace testing_program
