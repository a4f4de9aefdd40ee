// A busy frame of the whole program (the manager windows and both editors open, animation units
// in game view 1), recorded once and replayed twice: with every OpenGL call one record at a time
// asks for, and with the driver state kept and draws joined. The pictures must match byte for
// byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "animation/animationlist.h"
#include "animation/animationunit.h"
#include "animation/unitsystem.h"
#include "engine/drawcontext.h"
#include "engine/rendersystem.h"
#include "engine/resourcesystem.h"
#include "object/typeinfo.h"
#include "tests/program/programtesting.h"
#include "tests/support/rendertesting.h"
#include "ui/uisystem.h"
#include "ui/uiwindow.h"

namespace {

using namespace testing_program;

class SteppedQuorvel : public Quorvel {
 public:
  explicit SteppedQuorvel(const sInitializer* initializer) : Quorvel(initializer) {}
  using Quorvel::buildFrame;
  using Quorvel::closeFrame;
  using Quorvel::showFrame;
};

// The closed frame's records in sorted order, each draw with its own copy of its vertices.
class RecordedFrame {
 public:
  explicit RecordedFrame(const RenderSystem* render) {
    for (const RenderSystem::sDrawCommand* draw : testing_render::drawRecords(render)) {
      const bool textured = ((draw->flags >> RenderSystem::kTexturedShift) & 1u) != 0;
      const std::size_t bytes =
          testing_render::vertexNum(draw) *
          (textured ? sizeof(RenderSystem::sGLTexturedVertex) : sizeof(RenderSystem::sGLVertex));
      mDraws.push_back(*draw);
      mVertices.emplace_back(static_cast<const char*>(draw->vertices),
                             static_cast<const char*>(draw->vertices) + bytes);
    }
  }

  // Replays the records as the next frame of the render system alone and reads the picture.
  std::vector<unsigned char> replay(RenderSystem* render, bool cache) {
    render->setDriverStateCache(cache);
    render->preprocess();
    for (std::size_t i = 0; i < mDraws.size(); ++i) {
      mDraws[i].vertices = mVertices[i].data();
      render->entryCommand(&mDraws[i]);
    }
    render->postprocess();
    render->executeCommand();
    std::vector<unsigned char> pixels = testing_render::readWindow();
    render->setDriverStateCache(true);
    return pixels;
  }

  std::size_t drawNum() const { return mDraws.size(); }
  // Records of each primitive kind and of each blend mode.
  unsigned int countFlags(u32 mask, u32 value) const {
    unsigned int n = 0;
    for (const auto& draw : mDraws) n += (draw.flags & mask) == value ? 1u : 0u;
    return n;
  }

 private:
  std::vector<RenderSystem::sDrawCommand> mDraws;
  std::vector<std::vector<char>> mVertices;
};

const char* const kWindows[] = {"SystemInfoWindow", "ResourceInfoWindow", "UnitInfoWindow",
                                "SequencerTool", "AnimTool"};

TEST(ProgramReplay, ABusyFrameReplaysToTheSameBytesWithAndWithoutTheDriverStateKept) {
  ResourcesCopy resources;
  Input input;
  testing::internal::CaptureStderr();
  {
    SteppedQuorvel application(&kMainInitializer);
    application.setup();
    UISystem* ui = UISystem::getInstance();
    int offset = 0;
    for (const char* name : kWindows) {
      const TypeInfo* type = TypeInfo::find(name);
      ASSERT_NE(type, nullptr) << name;
      UIWindow* window = static_cast<UIWindow*>(type->newInstance());
      window->setPosition(sPoint(16 + offset, 32 + offset));
      offset += 48;
      ui->addWindow(window);
    }
    AnimationListIntermediate* list =
        ResourceSystem::getInstance()->createResource<AnimationListIntermediate>("sample");
    ASSERT_NE(list, nullptr);
    std::vector<AnimationUnit*> units;
    for (int i = 0; i < 40; ++i) {
      AnimationUnit* unit = new AnimationUnit;
      unit->setPosition(sVector(sFixed(i * 23 % 900 - 450, 16), sFixed(i * 37 % 700 - 350, 16)));
      unit->setAnimationList(list);
      unit->setCurrentAnimation(0);
      UnitSystem::getInstance()->addUnit(unit);
      units.push_back(unit);
    }
    list->release();
    for (int i = 0; i < 10; ++i) application.update(1.0f);

    application.buildFrame(1.0f);
    application.closeFrame();
    RenderSystem* render = RenderSystem::getInstance();
    RecordedFrame frame(render);
    application.showFrame();
    // Busy enough to show the joins: UI text and rectangles, lines, the units' cells.
    EXPECT_GT(frame.drawNum(), 200u);
    EXPECT_GT(frame.countFlags(RenderSystem::kPrimitiveMask << RenderSystem::kPrimitiveShift,
                               DrawContext::ePrimitiveLines << RenderSystem::kPrimitiveShift),
              0u);
    EXPECT_GT(frame.countFlags(RenderSystem::kBlendModeMask, DrawContext::eBlendModeAlpha), 0u);
    EXPECT_GT(frame.countFlags(1u << RenderSystem::kTexturedShift, 0), 0u);
    EXPECT_GT(frame.countFlags(1u << RenderSystem::kTexturedShift,
                               1u << RenderSystem::kTexturedShift),
              0u);

    const std::vector<unsigned char> plain = frame.replay(render, false);
    const unsigned int plainDraws = render->getGLDrawCallNum();
    const unsigned int plainStates = render->getGLStateCallNum();
    EXPECT_EQ(render->getDrawCommandNum(), frame.drawNum());
    const std::vector<unsigned char> kept = frame.replay(render, true);
    EXPECT_EQ(render->getDrawCommandNum(), frame.drawNum());
    EXPECT_LT(render->getGLDrawCallNum(), plainDraws);
    EXPECT_LT(render->getGLStateCallNum(), plainStates);

    ASSERT_EQ(plain.size(), kept.size());
    std::size_t differing = 0;
    std::size_t first = plain.size();
    for (std::size_t i = 0; i < plain.size(); ++i) {
      if (plain[i] == kept[i]) continue;
      ++differing;
      if (first == plain.size()) first = i;
    }
    EXPECT_EQ(differing, 0u) << "first at pixel " << first / 4 % 1024 << ", row from the bottom "
                             << first / 4 / 1024;
    // Not the grey of an empty frame everywhere: the replay drew.
    std::size_t grey = 0;
    for (std::size_t i = 0; i < kept.size(); i += 4) grey += kept[i] == 77 && kept[i + 1] == 77;
    EXPECT_LT(grey, kept.size() / 8);

    for (AnimationUnit* unit : units) unit->kill();
    for (int i = 0; i < 3; ++i) application.update(1.0f);
  }
  const std::string trace = testing::internal::GetCapturedStderr();
  EXPECT_EQ(trace.find("leak"), std::string::npos) << trace;
}

}  // namespace
