// Coordinate units: a selected one labels itself with its class name, a black shadow under a
// white name, in the views of its mask; an unselected one draws nothing.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "animation/coordinateunit.h"
#include "engine/rendersystem.h"
#include "engine/toolsystem.h"
#include "engine/viewsystem.h"
#include "tests/support/rendertesting.h"

namespace {

typedef RenderSystem::sDrawCommand DrawCommand;

class CoordinateUnits : public testing_render::OverlayFixture {
 protected:
  // Per record of the frame: its view, then the red byte and x of the first vertex of the
  // first and of the second text, each a quad per character.
  std::vector<std::vector<unsigned int>> labelRecords(unsigned int characters) {
    for (unsigned int view = 1; view <= 4; ++view) mpViews->setEnable(view, true);
    mpViews->update();
    endFrame();
    std::vector<std::vector<unsigned int>> drawn;
    for (const DrawCommand* record : drawRecords()) {
      const auto* vertex = static_cast<const RenderSystem::sGLTexturedVertex*>(record->vertices);
      EXPECT_EQ(testing_render::vertexNum(record), 8 * characters);
      const unsigned int second = 4 * characters;
      drawn.push_back({record->key >> 28, vertex[0].color[0],
                       static_cast<unsigned int>(vertex[0].x), vertex[second].color[0],
                       static_cast<unsigned int>(vertex[second].x)});
    }
    return drawn;
  }
};

TEST_F(CoordinateUnits, ASelectedUnitLabelsItselfInTheViewsOfItsMask) {
  CoordinateUnit* unit = new CoordinateUnit;
  unit->setView(6);
  unit->setPosition(testing_render::fixedPoint(40, 30));
  unit->setSelect(true);
  unit->update(0.0f);
  // Per view, the shadow in black one pixel off, then the name in white at the position.
  const std::vector<std::vector<unsigned int>> expected = {{1, 0, 41, 255, 40},
                                                           {2, 0, 41, 255, 40}};
  EXPECT_EQ(labelRecords(14), expected);
  delete unit;
}

TEST_F(CoordinateUnits, AnUnselectedUnitDrawsNothing) {
  CoordinateUnit* unit = new CoordinateUnit;
  unit->update(0.0f);
  EXPECT_TRUE(labelRecords(14).empty());
  delete unit;
}

}  // namespace
