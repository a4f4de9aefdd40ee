/*
 * Exercises the ToolSystem together with the render and view systems: its life, the tool classes
 * it collects from the type registry, and its ways of drawing. Calls that take a view mask are
 * stored as records in a command buffer and replayed when the views are updated. Calls that take a
 * DrawContext draw into that context at once, while those with a sPoint or a ToolSystem::Context
 * go to the frame context and need an open frame. Each way ends in the render system's draw
 * records, which are read back after endFrame. Tests start with a frame already open, and the last
 * one reads pixels instead of records.
 */
#include "engine/toolsystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/drawcontext.h"
#include "engine/renderobject.h"
#include "engine/rendersystem.h"
#include "engine/upcalls.h"
#include "engine/viewsystem.h"
#include "object/typeinfo.h"
#include "platform/gl.h"
#include "tests/support/inspectortesting.h"
#include "tests/support/rendertesting.h"

// A stand-in tool hierarchy: the registry collects every class derived from "ToolBase".
class FakeToolBase : public ObjectBase {
  // Registered as "ToolBase" and not under its C++ name. FakeEditorTool gives the same string as
  // its parent, so the link between the two rests on the strings agreeing.
  QUORVEL_TYPEINFO_NAMED(FakeToolBase, "ToolBase", "ObjectBase", TypeInfo::eAttributeAbstract)
};
class FakeEditorTool : public FakeToolBase {
  QUORVEL_TYPEINFO_NAMED(FakeEditorTool, "FakeEditorTool", "ToolBase", TypeInfo::eAttributeNone)
 public:
  // Counts deletions, so that a test can tell whether createTool threw away an instance it had
  // tried. The counter is shared by all instances and must be set to zero before each count.
  ~FakeEditorTool() override { ++mDeleted; }
  static int mDeleted;
};
int FakeEditorTool::mDeleted = 0;
// Stands outside the tool hierarchy, so the registry test expects it to be left out. The
// createTool test uses it twice, as the resource type being edited and as the class of the viewer.
class FakeUnrelated : public ObjectBase {
  QUORVEL_TYPEINFO_NAMED(FakeUnrelated, "FakeUnrelated", "ObjectBase", TypeInfo::eAttributeNone)
};

namespace {

using testing_render::fixedPoint;
using testing_render::vertexNum;
typedef RenderSystem::sDrawCommand DrawCommand;
typedef RenderSystem::sGLTexturedVertex GLTexturedVertex;

class ToolSystemTest : public testing_render::OverlayFixture {
 protected:
  // The flags word packs several fields, so the textured bit is shifted down and masked before it
  // is taken as a bool.
  static bool isTextured(const DrawCommand* record) {
    return (record->flags >> RenderSystem::kTexturedShift) & 1u;
  }
  // Valid only for a record whose textured bit is set: vertices is an untyped pointer and the cast
  // does not check the layout behind it.
  static const GLTexturedVertex* texturedVertices(const DrawCommand* record) {
    return static_cast<const GLTexturedVertex*>(record->vertices);
  }

  // Draws into a pool context and closes the frame.
  template <typename Draw>
  std::vector<const DrawCommand*> recordInContext(Draw draw) {
    // The context goes back to the pool before endFrame, and the records are collected only after
    // that. The frame is closed on return, so a test that calls this again must first open a new
    // one.
    DrawContext* context = mpRender->popContext();
    draw(context);
    mpRender->pushContext(context);
    endFrame();
    return drawRecords();
  }
};

// ---------------------------------------------------------------------------------------------
// Life

TEST_F(ToolSystemTest, ConstructionMakesTheFontTextureAndSkipsTheUpdatePhase) {
  Texture* font = mpTools->getFontTexture();
  ASSERT_NE(font, nullptr);
  // Glyph cells are 6 by 12 texels, sixteen to a row. The last cell the text tests expect, at 90,
  // 84, therefore ends at 96, 96 and lies inside the texture.
  EXPECT_EQ(font->getWidth(), 128u);
  EXPECT_EQ(font->getHeight(), 128u);
  EXPECT_TRUE(font->isRegistered());
  EXPECT_TRUE(mpTools->isPreprocessEnable());
  EXPECT_FALSE(mpTools->isUpdateEnable());
  EXPECT_TRUE(mpTools->isPostprocessEnable());
  // 294912 is 288 * 1024. The test of the string record uses the same figure to find the back end
  // of the heap, so the two must change together.
  EXPECT_EQ(mpTools->getCommandBuffer()->getHeapSize(), 294912u);
  EXPECT_STREQ(mpTools->getCommandBuffer()->getName(), "CommandBuffer");
  EXPECT_STREQ(ToolSystem::getStaticTypeInfo()->getName(), "ToolSystem");
  EXPECT_EQ(ToolSystem::getStaticTypeInfo()->getAttribute(),
            static_cast<unsigned int>(TypeInfo::eAttributeSingleton));
}

TEST_F(ToolSystemTest, DestructionTracesAndReleasesTheFontSoTheRenderSystemFindsNoLeak) {
  runFrame();
  Texture* font = mpTools->getFontTexture();
  testing::internal::CaptureStderr();
  mpTools->destroy();
  // The object is gone after destroy, so the pointer is cleared to keep the fixture's tear-down
  // from using it.
  mpTools = nullptr;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ToolSystem : end.\n");
  EXPECT_EQ(ToolSystem::getInstance(), nullptr);
  // The texture can still be read here because a release only marks it as ended; its memory stays
  // until a later sweep deletes it.
  EXPECT_TRUE(font->isEnded());
  // The render system's tear-down (which stops on a texture leak) runs in TearDown.
}

TEST_F(ToolSystemTest, ASecondInstanceIsFatal) {
  // The fixture already holds the first instance. EXPECT_DEATH runs the constructor in a child
  // process, so the instance of this process is not touched.
  EXPECT_DEATH(new ToolSystem(), "ToolSystem already instanced\\.");
}

TEST_F(ToolSystemTest, RegistryHoldsTheToolClassesInRegistryOrder) {
  ASSERT_NE(FakeEditorTool::getStaticTypeInfo(), nullptr);
  ASSERT_NE(FakeUnrelated::getStaticTypeInfo(), nullptr);
  const Vector<const TypeInfo>& types = mpTools->getToolTypes();
  std::vector<std::string> names;
  for (unsigned int i = 0; i < types.size(); ++i) names.push_back(types[i]->getName());
  // Both registered from this file; the registry keeps the order of registration.
  std::vector<std::string> expected;
  // Walking the whole type database gives the expected order without assuming which of the two
  // classes was registered first.
  for (unsigned int i = 0; i < TypeInfo::getDataBaseSize(); ++i) {
    const std::string name = TypeInfo::getTypeInfo(i)->getName();
    if (name == "ToolBase" || name == "FakeEditorTool") expected.push_back(name);
  }
  EXPECT_EQ(names, expected);
  // The abstract base counts as well as the tool derived from it, while FakeUnrelated does not. A
  // capacity of 2 shows that the list has no spare room.
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(types.getCapacity(), 2u);
}

// The editor tool edits "FakeUnrelated" resources; the viewer is an unrelated object here.
const TypeInfo* fakeResourceTypeOf(ObjectBase* tool) {
  // The cast gives null for an object of another class, so only a FakeEditorTool reports a
  // resource type.
  return tool->cast<FakeEditorTool>() ? FakeUnrelated::getStaticTypeInfo() : nullptr;
}
ObjectBase* makeFakeViewer() { return new FakeUnrelated; }

// The search makes an instance of a tool class, asks the linked callback which resource type it
// edits, and keeps the instance if that is the wanted type. Otherwise the instance is deleted and
// the viewer callback supplies the result. The caller owns what comes back, which is why the test
// deletes both objects.
TEST_F(ToolSystemTest, CreateToolGivesTheMatchingToolElseTheViewer) {
  // Without tool windows linked nothing is made.
  EXPECT_EQ(mpTools->createTool(FakeUnrelated::getStaticTypeInfo()), nullptr);
  ToolWindows::set(fakeResourceTypeOf, makeFakeViewer);
  // A null type gives null even with both callbacks set, so not even the viewer is made for it.
  EXPECT_EQ(mpTools->createTool(nullptr), nullptr);
  FakeEditorTool::mDeleted = 0;
  ObjectBase* tool = mpTools->createTool(FakeUnrelated::getStaticTypeInfo());
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->getTypeInfo(), FakeEditorTool::getStaticTypeInfo());
  EXPECT_EQ(FakeEditorTool::mDeleted, 0);
  delete tool;
  // A type no tool edits: the tried instance is deleted and the viewer comes instead.
  FakeEditorTool::mDeleted = 0;
  ObjectBase* viewer = mpTools->createTool(ToolSystem::getStaticTypeInfo());
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->getTypeInfo(), FakeUnrelated::getStaticTypeInfo());
  EXPECT_EQ(FakeEditorTool::mDeleted, 1);
  delete viewer;
  // The callbacks are global and outlive the fixture, so they are taken out again. The first check
  // of this test depends on none being set.
  ToolWindows::set(nullptr, nullptr);
}

TEST_F(ToolSystemTest, TheInspectorShowsTheFontTexture) {
  // The recorder is created before makeUIList, so that it is there when the widget for the font
  // texture is made.
  testing_inspector::InspectorRecorder recorder;
  List<UIBase> widgets;
  mpTools->makeUIList(widgets);
  EXPECT_EQ(widgets.size(), 1u);
  EXPECT_EQ(recorder.lines(), std::vector<std::string>{"texture FontTexture code 22 count 0 value "
                                                       "Texture mode 0 index current attribute 0"});
}

TEST_F(ToolSystemTest, SetupPutsThePreprocessAfterTheRenderSystem) {
  mpTools->setup();
  ASSERT_EQ(mpTools->getPreprocessDependency().size(), 1u);
  EXPECT_EQ(*mpTools->getPreprocessDependency().begin(), mpRender);
  // Takes the dependency out again, so that the test leaves no link to the render system behind.
  mpTools->clearDependency();
}

// ---------------------------------------------------------------------------------------------
// Deferred records

struct RecordView {
  // Points into the heap of the command buffer and not to a copy, so it is good only until the
  // buffer is next emptied.
  const ToolSystem::sCommand* command;
  unsigned int offset;
};

// Records lie end to end from the front of the heap, and each one tells its own size, so adding
// the size leads to the next. Only the front part is walked, because the texts of string records
// lie at the back and carry no header.
std::vector<RecordView> walkRecords(const ToolSystem* tools) {
  std::vector<RecordView> records;
  const char* base = static_cast<const char*>(tools->getCommandBuffer()->getHeap());
  const unsigned int used = tools->getCommandBuffer()->getUsedSizeFw();
  for (unsigned int offset = 0; offset < used;) {
    const ToolSystem::sCommand* command =
        reinterpret_cast<const ToolSystem::sCommand*>(base + offset);
    records.push_back({command, offset});
    // A size of zero would leave the offset where it is and the loop would never end.
    if (command->size == 0) break;
    offset += command->size;
  }
  return records;
}

TEST_F(ToolSystemTest, EveryRecordStoresItsKindItsSizeAndTheLowSixteenMaskBits) {
  Texture* texture = mpTools->getFontTexture();
  const sVector a = fixedPoint(1, 2), b = fixedPoint(3, 4), c = fixedPoint(5, 6);
  const sTexcoord t(1, 2);
  const sColor w = sColor::White;
  // The mask has bit 16 set, which a record cannot hold: 0x10002 is stored as 0x0002. The other
  // bits must come through unchanged.
  mpTools->drawLine(0x10002, a, b, w);
  mpTools->drawLine(0x2, a, b, w, w);
  mpTools->drawTriangle(0x2, a, b, c, w);
  mpTools->drawTriangle(0x2, a, b, c, w, w, w);
  mpTools->drawTriangle(0x2, a, b, c, w, texture, t, t, t);
  mpTools->drawTriangle(0x2, a, b, c, w, w, w, texture, t, t, t);
  mpTools->drawRect(0x2, a, b, w);
  mpTools->drawRect(0x2, a, b, w, w, w, w);
  mpTools->drawRect(0x2, a, b, w, texture, t, t);
  mpTools->drawRect(0x2, a, b, w, w, w, w, texture, t, t);
  mpTools->drawString(0xFFFF, a, "text", 6, w);

  struct Case {
    unsigned int kind;
    std::size_t size;
  };
  // The rows follow the order of the draw calls above, so record i is compared with row i. A new
  // kind needs both a call and a row in the same place.
  const Case kCases[] = {
      {0, sizeof(ToolSystem::sDrawLineFCommand)},
      {1, sizeof(ToolSystem::sDrawLineGCommand)},
      {2, sizeof(ToolSystem::sDrawTriangleFCommand)},
      {3, sizeof(ToolSystem::sDrawTriangleGCommand)},
      {4, sizeof(ToolSystem::sDrawTexturedTriangleFCommand)},
      {5, sizeof(ToolSystem::sDrawTexturedTriangleGCommand)},
      {6, sizeof(ToolSystem::sDrawRectFCommand)},
      {7, sizeof(ToolSystem::sDrawRectGCommand)},
      {8, sizeof(ToolSystem::sDrawTexturedRectFCommand)},
      {9, sizeof(ToolSystem::sDrawTexturedRectGCommand)},
      {10, sizeof(ToolSystem::sDrawStringCommand)},
  };
  const std::vector<RecordView> records = walkRecords(mpTools);
  ASSERT_EQ(records.size(), 11u);
  unsigned int expectedOffset = 0;
  for (unsigned int i = 0; i < 11; ++i) {
    EXPECT_EQ(records[i].command->kind, kCases[i].kind);
    EXPECT_EQ(records[i].command->size, kCases[i].size) << kCases[i].kind;
    EXPECT_EQ(records[i].offset, expectedOffset) << kCases[i].kind;
    // A record starts right where the one before ends, so each size must be a multiple of the
    // pointer alignment; otherwise the next record's header and pointers would be misaligned.
    EXPECT_EQ(records[i].offset % alignof(void*), 0u);
    expectedOffset += static_cast<unsigned int>(kCases[i].size);
  }
  EXPECT_EQ(mpTools->getCommandBuffer()->getUsedSizeFw(), expectedOffset);
  EXPECT_EQ(records[0].command->viewMask, 0x0002);
  EXPECT_EQ(records[10].command->viewMask, 0xFFFF);

  // The rectangle was given by two corners, a at 1, 2 and b at 3, 4, and only those are stored:
  // point[0].x is 1 and point[1].y is 4. Both texture coordinates were t, hence 2 for
  // texcoord[1].y.
  const ToolSystem::sDrawTexturedRectGCommand* rect =
      static_cast<const ToolSystem::sDrawTexturedRectGCommand*>(records[9].command);
  EXPECT_EQ(rect->point[0].x, sFixed(1, 16));
  EXPECT_EQ(rect->point[1].y, sFixed(4, 16));
  EXPECT_EQ(rect->texture, texture);
  EXPECT_EQ(rect->texcoord[1].y, 2);
}

TEST_F(ToolSystemTest, AStringRecordCopiesItsTextIntoTheBackOfTheBuffer) {
  char text[] = "label";
  mpTools->drawString(0x2, fixedPoint(0, 0), text, 6, sColor::White);
  // Overwriting the caller's array after the call shows that the record does not refer to it. The
  // new text has the same five characters, so it fits the array.
  std::strcpy(text, "XXXXX");
  const std::vector<RecordView> records = walkRecords(mpTools);
  ASSERT_EQ(records.size(), 1u);
  const ToolSystem::sDrawStringCommand* command =
      static_cast<const ToolSystem::sDrawStringCommand*>(records[0].command);
  EXPECT_STREQ(command->text, "label");
  const char* heap = static_cast<const char*>(mpTools->getCommandBuffer()->getHeap());
  // "label" takes 6 bytes with its terminator, so as the first text it fills the last 6 bytes of
  // the heap. The record's own size leaves the text out, while getUsedSize counts the front and
  // the back together.
  EXPECT_EQ(command->text, heap + 294912 - 6);
  EXPECT_EQ(command->characterSize, 6u);
  EXPECT_EQ(command->size, sizeof(ToolSystem::sDrawStringCommand));
  EXPECT_EQ(mpTools->getCommandBuffer()->getUsedSize(), sizeof(ToolSystem::sDrawStringCommand) + 6);
}

TEST_F(ToolSystemTest, RecordsFromSeveralThreadsAreAllKept) {
  const int kThreads = 4;
  const int kRecords = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, because the loop changes t while the threads that
    // have already started are running.
    threads.emplace_back([this, t] {
      for (int i = 0; i < kRecords; ++i) {
        if (i % 2)
          mpTools->drawLine(1u << (t % 4 + 1), fixedPoint(t, i), fixedPoint(t, i + 1), sColor::Red);
        else
          mpTools->drawString(1u << (t % 4 + 1), fixedPoint(t, i), "ab", 6, sColor::Red);
      }
    });
  }
  // The walk reads the heap directly, so each writer must have finished before it starts.
  for (std::thread& thread : threads) thread.join();
  const std::vector<RecordView> records = walkRecords(mpTools);
  ASSERT_EQ(records.size(), static_cast<std::size_t>(kThreads * kRecords));
  // The order in which the threads get their turn is not fixed, so only the count, the kinds and
  // the texts are checked. A text that shared its bytes with another would no longer read "ab",
  // and a damaged size would lead the walk astray.
  for (const RecordView& record : records) {
    ASSERT_TRUE(record.command->kind == ToolSystem::eDrawLineF ||
                record.command->kind == ToolSystem::eDrawString);
    if (record.command->kind == ToolSystem::eDrawString) {
      EXPECT_STREQ(static_cast<const ToolSystem::sDrawStringCommand*>(record.command)->text, "ab");
    }
  }
}

TEST_F(ToolSystemTest, PreprocessDropsThePreviousFramesRecords) {
  mpTools->drawLine(0x2, fixedPoint(0, 0), fixedPoint(1, 1), sColor::Red);
  runFrame();
  // Made after the overlay's postprocess: never replayed, gone at the next frame start.
  mpTools->drawLine(0x2, fixedPoint(0, 0), fixedPoint(1, 1), sColor::Red);
  mpTools->drawString(0x2, fixedPoint(0, 0), "late", 6, sColor::Red);
  EXPECT_NE(mpTools->getCommandBuffer()->getUsedSize(), 0u);
  beginFrame();
  // The used size covers both ends of the heap, so zero means that the two line records, the
  // string record and its text are all gone.
  EXPECT_EQ(mpTools->getCommandBuffer()->getUsedSize(), 0u);
  EXPECT_NE(mpTools->getFrameContext(), nullptr);
}

// Bit n of the mask selects view n. The rectangle with 0x6 is one record but is drawn twice, the
// line with 0x10 once, and the line with 0x60 appears nowhere in the result.
TEST_F(ToolSystemTest, ReplayDrawsARecordOnlyInTheViewsOfItsMask) {
  for (unsigned int view = 1; view <= 4; ++view) mpViews->setEnable(view, true);
  mpTools->drawRect(0x6, fixedPoint(0, 0), fixedPoint(10, 10), sColor::Red);     // views 1 and 2
  mpTools->drawLine(0x60, fixedPoint(0, 0), fixedPoint(10, 10), sColor::Red);    // views 5, 6
  mpTools->drawLine(0x10, fixedPoint(0, 0), fixedPoint(10, 10), sColor::Green);  // view 4
  // Updating the views runs the replay, so it must come after the deferred calls and before
  // endFrame.
  mpViews->update();
  endFrame();
  std::vector<std::pair<unsigned int, unsigned int>> drawn;  // view, primitive
  // The top four bits of the key hold the view, and two bits of the flags hold the primitive.
  for (const DrawCommand* record : drawRecords())
    drawn.push_back({record->key >> 28, (record->flags >> RenderSystem::kPrimitiveShift) & 3u});
  const std::vector<std::pair<unsigned int, unsigned int>> expected = {
      {1, DrawContext::ePrimitiveQuads},
      {2, DrawContext::ePrimitiveQuads},
      {4, DrawContext::ePrimitiveLines}};
  EXPECT_EQ(drawn, expected);
  for (const DrawCommand* record : drawRecords()) {
    // 4095 is the highest value of the 12-bit level field, and blend mode 1 is alpha.
    EXPECT_EQ((record->key >> 16) & 0xFFFu, 4095u);
    EXPECT_EQ(record->flags & RenderSystem::kBlendModeMask, 1u);
  }
}

TEST_F(ToolSystemTest, ReplayWithoutRecordsOnlySetsTheOverlayState) {
  DrawContext* context = mpRender->popContext();
  context->setView(3);
  mpTools->draw(context);
  // View 3 gives 0x30000000 and level 4095 gives 0x0FFF0000, so the whole key is 0x3FFF0000 with a
  // sub level of zero.
  EXPECT_EQ(context->getKey(), (3u << 28) | (4095u << 16));
  EXPECT_EQ(context->getBlendMode(), DrawContext::eBlendModeAlpha);
  EXPECT_EQ(context->getTextureFiltering(), DrawContext::eTextureFilteringLinear);
  EXPECT_EQ(context->getTextureCombineMode(), DrawContext::eTextureCombineModulate);
  EXPECT_EQ(context->getPendingVertexNum(), 0u);
  mpRender->pushContext(context);
  endFrame();
  EXPECT_TRUE(drawRecords().empty());
}

TEST_F(ToolSystemTest, ReplayedPrimitivesKeepTheirPointsColoursAndCoordinates) {
  u8 pixels[2 * 2 * 4] = {};
  Texture* texture = new Texture(2, 2, false, pixels);
  mpTools->drawRect(0x2, fixedPoint(10, 20), fixedPoint(30, 40), sColor::Red, sColor::Green,
                    sColor::Blue, sColor::White, texture, sTexcoord(1, 2), sTexcoord(7, 9));
  mpTools->drawString(0x2, fixedPoint(100, 50), "A", 6, sColor::Yellow);
  mpTools->drawTriangle(0x2, fixedPoint(0, 0), fixedPoint(8, 0), fixedPoint(0, 8), sColor::Red,
                        sColor::Green, sColor::Blue);
  mpViews->update();
  endFrame();
  const std::vector<const DrawCommand*> records = drawRecords();
  ASSERT_EQ(records.size(), 3u);
  // The textured rectangle: corners in quad order, coordinates spread over them.
  const GLTexturedVertex* quad = texturedVertices(records[0]);
  ASSERT_EQ(vertexNum(records[0]), 4u);
  EXPECT_EQ(records[0]->texture, texture);
  // Quad order is left top, right top, left bottom, right bottom. The corners 10, 20 and 30, 40
  // spread to 10, 20, then 30, 20, then 10, 40, then 30, 40; the texture coordinates 1, 2 and 7, 9
  // spread the same way, and the four colours were given in that order.
  const float xs[4] = {10, 30, 10, 30}, ys[4] = {20, 20, 40, 40};
  const int us[4] = {1, 7, 1, 7}, vs[4] = {2, 2, 9, 9};
  const sColor colors[4] = {sColor::Red, sColor::Green, sColor::Blue, sColor::White};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(quad[i].x, xs[i]);
    EXPECT_EQ(quad[i].y, ys[i]);
    EXPECT_EQ(quad[i].s, us[i]);
    EXPECT_EQ(quad[i].t, vs[i]);
    EXPECT_EQ(quad[i].color[0], colors[i].red);
    EXPECT_EQ(quad[i].color[1], colors[i].green);
  }
  // The string: the font texture, the glyph's cell.
  EXPECT_EQ(records[1]->texture, mpTools->getFontTexture());
  EXPECT_EQ(vertexNum(records[1]), 4u);
  EXPECT_EQ(texturedVertices(records[1])[0].s, 6);
  EXPECT_EQ(texturedVertices(records[1])[0].t, 24);
  // The triangle: untextured.
  EXPECT_FALSE(isTextured(records[2]));
  EXPECT_EQ(vertexNum(records[2]), 3u);
  EXPECT_EQ((records[2]->flags >> RenderSystem::kPrimitiveShift) & 3u,
            static_cast<unsigned int>(DrawContext::ePrimitiveTriangles));
  // Still drawn by this frame's replay, deleted by its sweep.
  texture->release();
}

// ---------------------------------------------------------------------------------------------
// Text layout

TEST_F(ToolSystemTest, ACharacterSamplesItsGlyphCellAndCoversSizeByTwiceSize) {
  const std::vector<const DrawCommand*> records = recordInContext([this](DrawContext* context) {
    mpTools->drawString(context, fixedPoint(10, 20), "A", 6, sColor::White);
  });
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(isTextured(records[0]));
  EXPECT_EQ(records[0]->texture, mpTools->getFontTexture());
  const GLTexturedVertex* v = texturedVertices(records[0]);
  // Size 6 makes a cell 6 wide and 12 high, so from 10, 20 it reaches to 16, 32.
  const float xs[4] = {10, 16, 10, 16}, ys[4] = {20, 20, 32, 32};
  // 'A' has code 65, which is 33 after the first glyph code 32. 33 % 16 is column 1 and 33 / 16 is
  // row 2, so the cell starts at 1 * 6 = 6 and 2 * 12 = 24.
  const int us[4] = {6, 12, 6, 12}, vs[4] = {24, 24, 36, 36};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].x, xs[i]) << i;
    EXPECT_EQ(v[i].y, ys[i]) << i;
    EXPECT_EQ(v[i].s, us[i]) << i;
    EXPECT_EQ(v[i].t, vs[i]) << i;
  }
}

TEST_F(ToolSystemTest, CellsFollowEachOtherBySizeAndKeepTheFraction) {
  const std::vector<const DrawCommand*> records = recordInContext([this](DrawContext* context) {
    mpTools->drawString(context, sVector(sFixed(0.5f), sFixed(1, 16)), "abc", 8, sColor::White);
  });
  ASSERT_EQ(records.size(), 1u);
  ASSERT_EQ(vertexNum(records[0]), 12u);
  const GLTexturedVertex* v = texturedVertices(records[0]);
  EXPECT_EQ(v[0].x, 0.5f);
  EXPECT_EQ(v[0].y, 1.0f);
  // Three cells of width 8 starting at 0.5 end at 24.5, and a height of twice 8 from 1 ends at 17.
  // The half must survive in each cell and not be rounded away.
  EXPECT_EQ(v[11].x, 24.5f);
  EXPECT_EQ(v[11].y, 17.0f);
  EXPECT_EQ(v[4].x, 8.5f);
}

TEST_F(ToolSystemTest, CodesOutsideTheGlyphsAddressEmptyCellsOrNoneAtAll) {
  struct Case {
    const char* text;
    int s;
    int t;
  };
  // The values follow from code minus 32 taken as a signed byte, with division that rounds towards
  // zero. 0x80 gives 96, row 6, so t is 72. 0xa0 gives 128, which wraps to -128, row -8, so t is
  // -96. 0x01 gives -31, column -15 and row -1, so s is -90 and t is -12.
  const Case kCases[] = {
      {" ", 0, 0},     {"\x7f", 90, 60}, {"\x80", 0, 72},    {"\x9f", 90, 84},
      {"\x1f", -6, 0}, {"\xa0", 0, -96}, {"\x01", -90, -12},
  };
  const std::vector<const DrawCommand*> records = recordInContext([&](DrawContext* context) {
    for (const Case& c : kCases)
      mpTools->drawString(context, fixedPoint(0, 0), c.text, 6, sColor::White);
  });
  ASSERT_EQ(records.size(), 1u);
  ASSERT_EQ(vertexNum(records[0]), 4u * 7u);
  const GLTexturedVertex* v = texturedVertices(records[0]);
  // The seven strings share their state and are joined in one record, so string i starts at vertex
  // 4 * i. Vertex 3 of a quad is its right bottom corner, one cell further on both axes.
  for (unsigned int i = 0; i < 7; ++i) {
    EXPECT_EQ(v[4 * i].s, kCases[i].s) << i;
    EXPECT_EQ(v[4 * i].t, kCases[i].t) << i;
    EXPECT_EQ(v[4 * i + 3].s, kCases[i].s + 6) << i;
    EXPECT_EQ(v[4 * i + 3].t, kCases[i].t + 12) << i;
  }
}

// One request holds 256 characters; a longer text continues in further requests.
TEST_F(ToolSystemTest, ATextLongerThanOneRequestIsDrawnWhole) {
  const std::string text(600, 'x');
  const std::vector<const DrawCommand*> records = recordInContext([&](DrawContext* context) {
    mpTools->drawString(context, fixedPoint(0, 0), text.c_str(), 1, sColor::White);
  });
  // 600 characters split into 256, 256 and 88, and four vertices each make 1024, 1024 and 352. At
  // size 1 the second request must carry on at x 256, and the last corner ends at 600.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(vertexNum(records[0]), 1024u);
  EXPECT_EQ(vertexNum(records[1]), 1024u);
  EXPECT_EQ(vertexNum(records[2]), 352u);
  EXPECT_EQ(texturedVertices(records[1])[0].x, 256.0f);
  EXPECT_EQ(texturedVertices(records[2])[351].x, 600.0f);
}

TEST_F(ToolSystemTest, ALongClippedTextIsDrawnUpToTheClip) {
  const std::string text(1000, 'x');
  const std::vector<const DrawCommand*> records = recordInContext([&](DrawContext* context) {
    // The overload with a clip is called with the textured vertex declaration already set on the
    // context, unlike the overload without one.
    context->setVertexDecl(DrawContext::eVertexDeclTextured);
    mpTools->drawString(context, sPoint(0, 0), text.c_str(), 1, sColor::White,
                        sRect(0, 0, 700, 10));
  });
  unsigned int vertices = 0;
  for (const DrawCommand* record : records) vertices += vertexNum(record);
  // At size 1 character n ends at x n, so exactly 700 of the 1000 fit. The limit falls inside the
  // third request, which shows that clipping still works across requests.
  EXPECT_EQ(vertices, 4u * 700u);
  EXPECT_EQ(texturedVertices(records.back())[vertexNum(records.back()) - 1].x, 700.0f);
}

TEST_F(ToolSystemTest, AClippedTextDrawsTheCharactersWhoseCellsFit) {
  struct Case {
    sPoint position;
    sRect clip;
    unsigned int vertices;
  };
  // A character is drawn only if its whole cell lies inside the clip, and a cell that ends exactly
  // on the edge still counts. With the right edge at 27 the cells ending at 16 and 22 fit and the
  // one ending at 28 does not, which leaves 2 * 4 vertices. In the last row the first cell ends at
  // 2147483646, just below the largest int, and a second would pass it.
  const Case kCases[] = {
      {sPoint(10, 0), sRect(0, 0, 28, 100), 12},  // cells end at 16, 22, 28; a fourth at 34
      {sPoint(10, 0), sRect(0, 0, 27, 100), 8},    {sPoint(10, 0), sRect(0, 0, 1000, 100), 24},
      {sPoint(10, 0), sRect(0, 0, 1000, 12), 24},   // the cell's bottom on the edge
      {sPoint(10, 0), sRect(0, 0, 1000, 11), 0},    // first cell passes the bottom
      {sPoint(10, 0), sRect(11, 0, 1000, 100), 0},  // left of the clip
      {sPoint(10, -1), sRect(0, 0, 1000, 100), 0},  // above the clip
      {sPoint(10, 0), sRect(0, 0, 15, 100), 0},     // first cell passes the right edge
      {sPoint(2147483640, 0), sRect::Max, 4},       // edges computed without overflow
  };
  for (const Case& c : kCases) {
    const std::vector<const DrawCommand*> records = recordInContext([&](DrawContext* context) {
      context->setVertexDecl(DrawContext::eVertexDeclTextured);
      mpTools->drawString(context, c.position, "abcdef", 6, sColor::White, c.clip);
    });
    unsigned int vertices = 0;
    for (const DrawCommand* record : records) vertices += vertexNum(record);
    EXPECT_EQ(vertices, c.vertices) << c.clip.right << " " << c.clip.bottom;
    // recordInContext closed the frame, so its commands are executed and a new frame is opened
    // before the next case draws.
    mpRender->executeCommand();
    beginFrame();
  }
}

// ---------------------------------------------------------------------------------------------
// Overlay drawing into the frame context

TEST_F(ToolSystemTest, OverlayTextGoesToViewSixOverTheWholeWindow) {
  mpTools->drawString(sPoint(832, 16), "Frame 1", 6, sColor::White);
  endFrame();
  const std::vector<const DrawCommand*> records = drawRecords();
  ASSERT_EQ(records.size(), 1u);
  const DrawCommand* record = records[0];
  // Only the view bits are set, so level and sub level are both zero.
  EXPECT_EQ(record->key, 6u << 28);
  EXPECT_EQ(record->flags & RenderSystem::kBlendModeMask, 1u);
  EXPECT_EQ((record->flags >> RenderSystem::kFilteringShift) & 1u, 0u);
  EXPECT_TRUE(isTextured(record));
  EXPECT_EQ(record->texture, mpTools->getFontTexture());
  EXPECT_EQ(record->target, nullptr);
  EXPECT_FALSE(record->viewport != sRect(0, 0, 1024, 768));
  EXPECT_FALSE(record->scissor != sRect(0, 0, 1024, 768));
  EXPECT_FALSE(record->projection != sRect(0, 0, 1024, 768));
  // "Frame 1" has seven characters, the space included, and each takes four vertices.
  EXPECT_EQ(vertexNum(record), 28u);
  EXPECT_EQ(texturedVertices(record)[0].x, 832.0f);
}

// Either coordinate below zero drops the whole text without an error, while zero itself is still
// drawn.
TEST_F(ToolSystemTest, OverlayTextAtANegativePositionIsDropped) {
  mpTools->drawString(sPoint(-1, 0), "x", 6, sColor::White);
  mpTools->drawString(sPoint(0, -1), "x", 6, sColor::White);
  mpTools->drawString(sPoint(0, 0), "x", 6, sColor::White);
  endFrame();
  const std::vector<const DrawCommand*> records = drawRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(vertexNum(records[0]), 4u);
}

TEST_F(ToolSystemTest, OverlayPrimitivesTakeTheirContextsViewLevelsAndScissor) {
  mpViews->setViewport(2, sRect(100, 100, 500, 400));
  mpViews->setProjection(2, sRect(-50, -50, 50, 50));
  // Fields in order: view 2, level 7, sub level 9, clip rectangle, blend mode, filtering and
  // texture. Raising the sub level between calls keeps the records in a known order, since it
  // forms the low bits of the key.
  ToolSystem::Context context = {2,
                                 7,
                                 9,
                                 sRect(0, 0, 300, 300),
                                 DrawContext::eBlendModeAdd,
                                 DrawContext::eTextureFilteringNearest,
                                 mpTools->getFontTexture()};
  mpTools->drawRect(context, sRect(0, 0, 10, 10), sColor::Red);
  mpTools->drawLine(context, sPoint(0, 0), sPoint(5, 5), sColor::Red);
  context.subLevel = 10;
  mpTools->drawTriangle(context, sPoint(0, 0), sPoint(5, 0), sPoint(0, 5), sColor::Red,
                        sTexcoord(0, 0), sTexcoord(6, 0), sTexcoord(0, 12));
  context.subLevel = 11;
  mpTools->drawString(context, sPoint(1, 1), "ab", 6, sColor::Red);
  endFrame();
  const std::vector<const DrawCommand*> records = drawRecords();
  ASSERT_EQ(records.size(), 4u);
  for (const DrawCommand* record : records) {
    // With the low 16 bits shifted out, view 2 stands above the 12-bit level: 2 << 12 | 7 is
    // 0x2007.
    EXPECT_EQ(record->key >> 16, (2u << 12) | 7u);
    EXPECT_FALSE(record->viewport != sRect(100, 100, 500, 400));
    // The scissor is the overlap of the context's rectangle with the viewport: from 0, 0 to 300,
    // 300 against 100, 100 to 500, 400 leaves 100, 100 to 300, 300.
    EXPECT_FALSE(record->scissor != sRect(100, 100, 300, 300));
    EXPECT_FALSE(record->projection != sRect(-50, -50, 50, 50));
  }
  EXPECT_EQ(records[0]->key & 0xFFFFu, 9u);
  // The context names a texture, but a rectangle drawn without texture coordinates does not use
  // it. The triangle passes coordinates and does.
  EXPECT_FALSE(isTextured(records[0]));
  EXPECT_EQ(records[0]->flags & RenderSystem::kBlendModeMask, 2u);
  EXPECT_EQ((records[1]->flags >> RenderSystem::kPrimitiveShift) & 3u, 1u);
  EXPECT_TRUE(isTextured(records[2]));
  EXPECT_EQ(records[2]->texture, mpTools->getFontTexture());
  EXPECT_EQ((records[2]->flags >> RenderSystem::kFilteringShift) & 1u, 0u);
  EXPECT_EQ((records[3]->flags >> RenderSystem::kFilteringShift) & 1u, 0u);
  // Text always blends by alpha.
  EXPECT_EQ(records[3]->key & 0xFFFFu, 11u);
  EXPECT_EQ(records[3]->flags & RenderSystem::kBlendModeMask, 1u);
  EXPECT_EQ(vertexNum(records[3]), 8u);
}

TEST_F(ToolSystemTest, OverlayDrawingOutsideTheFrameIsFatal) {
  endFrame();
  const ToolSystem::Context context = {6, 0, 0, sRect::Max, 1, 0, nullptr};
  // The frame context can be drawn into only between beginFrame and endFrame, and each overlay
  // call tried here stops the program outside that span.
  EXPECT_DEATH(mpTools->drawString(sPoint(0, 0), "x", 6, sColor::White),
               "Can't draw this period\\.");
  EXPECT_DEATH(mpTools->drawString(context, sPoint(0, 0), "x", 6, sColor::White),
               "Can't draw this period\\.");
  EXPECT_DEATH(mpTools->drawRect(context, sRect(0, 0, 1, 1), sColor::White),
               "Can't draw this period\\.");
  EXPECT_DEATH(mpTools->drawLine(context, sPoint(0, 0), sPoint(1, 1), sColor::White),
               "Can't draw this period\\.");
  // The death checks ran in child processes, so in this process the frame is still closed and is
  // opened again here.
  beginFrame();
}

// The text is not tested for being empty: it becomes a request of no vertices, which the draw
// context refuses by stopping. Callers must leave out an empty text themselves.
TEST_F(ToolSystemTest, AnEmptyTextIsTheDrawContextsFatalRequestOfNoVertices) {
  DrawContext* context = mpRender->popContext();
  EXPECT_DEATH(mpTools->drawString(context, fixedPoint(0, 0), "", 6, sColor::White),
               "Undefined vertex declaration\\.");
  mpRender->pushContext(context);
}

// ---------------------------------------------------------------------------------------------
// Pixels

// Every glyph drawn at size 6 shows its rows texel for texel, white over the grey of the frame.
TEST_F(ToolSystemTest, TheFontsGlyphsAppearTexelForTexel) {
  std::string all;
  for (unsigned int code = font::kFirstGlyphCode; code <= font::kLastGlyphCode; ++code)
    all += static_cast<char>(code);
  const int left = 20;
  const int top = 100;
  mpTools->drawString(sPoint(left, top), all.c_str(), 6, sColor::White);
  runFrame();
  unsigned int wrong = 0;
  std::string firstWrong;
  for (unsigned int i = 0; i < all.size(); ++i) {
    const char* const* rows = font::getGlyphRows(static_cast<unsigned char>(all[i]));
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 6; ++x) {
        // The top row and the left column of a cell are blank and form the gap between characters.
        // The glyph rows therefore start one texel in, and cell position 1, 1 reads rows[0][0].
        const bool set = x > 0 && y > 0 && rows[y - 1][x - 1] == '#';
        unsigned char rgba[4];
        pixelAt(left + 6 * static_cast<int>(i) + x, top + y, rgba);
        const int expected = set ? 255 : 77;
        // One step of rounding in the colour is allowed. Mismatches are counted and only the first
        // is described, so a broken font gives one message and not one for each texel.
        if (std::abs(rgba[0] - expected) > 1 || std::abs(rgba[2] - expected) > 1) {
          if (wrong++ == 0)
            firstWrong = std::string(1, all[i]) + " " + std::to_string(x) + "," + std::to_string(y);
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0u) << firstWrong;
}

}  // namespace
