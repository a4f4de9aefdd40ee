/*
 * Checks how a draw context turns vertex requests and state changes into records for the render
 * system. A test pops a context, sets state, asks for vertices and then calls recorded, which
 * closes the open batch, hands the entries over and returns what the render system holds by then.
 * Requests under unchanged state share one record, while a changed state, a full vertex buffer or
 * a clear ends it. All contexts feed one command list, so the records of several contexts add up
 * there in the order of the handovers.
 */
#include "engine/drawcontext.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/renderobject.h"
#include "engine/rendersystem.h"
#include "tests/support/rendertesting.h"

namespace {

using testing_render::RenderFixture;
typedef RenderSystem::sDrawCommand sDrawCommand;

class DrawContextTest : public RenderFixture {
 protected:
  // Hands everything the context recorded to the render system and lists the records.
  std::vector<RenderSystem::sCommand*> recorded(DrawContext* context) {
    // The flush has to come first: it turns the pending vertices into a record, and final can only
    // hand over records that exist. The list that follows covers the whole render system, so it
    // also holds what other contexts handed over earlier.
    context->flushVertices();
    context->final();
    std::vector<RenderSystem::sCommand*> out;
    for (unsigned int i = 0; i < mpRender->getCommandNum(); ++i)
      out.push_back(mpRender->getEntryBuffer(0)[i]);
    return out;
  }

  // Requests two vertices and fills them in the untextured layout, so the context must be set to
  // the untextured declaration when this is called. Two calls with no state change between them
  // add up to four vertices in one batch.
  static void line(DrawContext* context, int x0, int y0, int x1, int y1) {
    DrawContext::sVertex* v = static_cast<DrawContext::sVertex*>(
        context->allocateVertices(DrawContext::ePrimitiveLines, 2));
    v[0] = {sFixed(x0, 16), sFixed(y0, 16), sColor::White};
    v[1] = {sFixed(x1, 16), sFixed(y1, 16), sColor::White};
  }

  // The count lies above the seven state bits of the flags. Flags of 0x1EB, for example, give
  // 0x1EB >> 7 = 3 vertices. The cast is valid only for draw records, so check the type first
  // where a clear may be in the list.
  static unsigned int vertexCount(const RenderSystem::sCommand* command) {
    return (static_cast<const sDrawCommand*>(command)->flags >> RenderSystem::kVertexCountShift) &
           RenderSystem::kVertexCountMask;
  }
};

TEST_F(DrawContextTest, DefaultStateCoversTheWindow) {
  DrawContext* context = mpRender->popContext();
  const sRect window(1024u, 768u);
  EXPECT_EQ(context->getView(), 0u);
  EXPECT_EQ(context->getKey(), 0u);
  EXPECT_EQ(context->getBlendMode(), DrawContext::eBlendModeNone);
  EXPECT_EQ(context->getPrimitiveType(), DrawContext::ePrimitiveQuads);
  EXPECT_EQ(context->getVertexDecl(), DrawContext::eVertexDeclUntextured);
  EXPECT_EQ(context->getTexture(), nullptr);
  EXPECT_EQ(context->getRenderTarget(), nullptr);
  EXPECT_EQ(context->getTextureFiltering(), DrawContext::eTextureFilteringLinear);
  EXPECT_EQ(context->getTextureCombineMode(), DrawContext::eTextureCombineModulate);
  EXPECT_FALSE(context->getViewport() != window);
  EXPECT_FALSE(context->getScissorRect() != window);
  EXPECT_FALSE(context->getProjectionRect() != window);
  // A fresh context is already dirty, although no setter has run, so its first request opens a
  // batch of its own.
  EXPECT_TRUE(context->isDirty());
  mpRender->pushContext(context);
}

TEST_F(DrawContextTest, ContextsArePoppedLastFirstAndRunOutAfterThirtyTwo) {
  for (int i = 31; i >= 0; --i)
    EXPECT_EQ(mpRender->popContext(), mpRender->getContext(static_cast<unsigned int>(i)));
  // The death test runs the extra pop in a child process, so the empty stack of this process is
  // not touched by it.
  EXPECT_DEATH(mpRender->popContext(), "Stack underflow\\.");
}

TEST_F(DrawContextTest, RequestsUnderOneStateMakeOneRecord) {
  DrawContext* context = mpRender->popContext();
  line(context, 0, 0, 1, 1);
  line(context, 2, 2, 3, 3);
  line(context, 4, 4, 5, 5);
  std::vector<RenderSystem::sCommand*> records = recorded(context);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]->type, static_cast<u32>(RenderSystem::eCommandDraw));
  EXPECT_EQ(vertexCount(records[0]), 6u);
  mpRender->pushContext(context);
}

// A changed view alone leaves nothing to draw. Neither the explicit flush, the flush in
// pushContext nor final may produce an empty record from it.
TEST_F(DrawContextTest, AContextThatRecordedNothingHandsNothingOver) {
  DrawContext* context = mpRender->popContext();
  context->setView(3);
  context->flushVertices();
  mpRender->pushContext(context);
  context->final();
  EXPECT_EQ(mpRender->getCommandNum(), 0u);
}

// Each case draws a line, sets the value already in force, draws again, then changes the value and
// draws a third time. The first two lines must share a record and the third must not. The repeat
// functions therefore have to name the default values of the context, and a changed default needs
// a change here too.
TEST_F(DrawContextTest, EveryStateChangeEndsTheBatchAndRepeatingAValueDoesNot) {
  Texture* texture = new Texture(4, 4, false, nullptr);
  struct Case {
    const char* name;
    std::function<void(DrawContext*)> change;
    std::function<void(DrawContext*)> repeat;  // sets the value the context already has
  };
  const sRect other(1, 2, 30, 40);
  const Case kCases[] = {
      {"view", [](DrawContext* c) { c->setView(2); }, [](DrawContext* c) { c->setView(0); }},
      {"level", [](DrawContext* c) { c->setDrawLevel(5, 1); },
       [](DrawContext* c) { c->setDrawLevel(0, 0); }},
      {"blend", [](DrawContext* c) { c->setBlendMode(DrawContext::eBlendModeAlpha); },
       [](DrawContext* c) { c->setBlendMode(DrawContext::eBlendModeNone); }},
      {"filtering",
       [](DrawContext* c) { c->setTextureFiltering(DrawContext::eTextureFilteringNearest); },
       [](DrawContext* c) { c->setTextureFiltering(DrawContext::eTextureFilteringLinear); }},
      {"combine", [](DrawContext* c) { c->setTextureCombineMode(DrawContext::eTextureCombineAdd); },
       [](DrawContext* c) { c->setTextureCombineMode(DrawContext::eTextureCombineModulate); }},
      {"viewport", [&](DrawContext* c) { c->setViewport(other); },
       [](DrawContext* c) { c->setViewport(sRect(1024u, 768u)); }},
      {"scissor", [&](DrawContext* c) { c->setScissorRect(other); },
       [](DrawContext* c) { c->setScissorRect(sRect(1024u, 768u)); }},
      {"projection", [&](DrawContext* c) { c->setProjectionRect(other); },
       [](DrawContext* c) { c->setProjectionRect(sRect(1024u, 768u)); }},
      {"texture", [&](DrawContext* c) { c->setTexture(texture); },
       [](DrawContext* c) { c->setTexture(nullptr); }},
      {"primitive", [](DrawContext* c) { c->allocateVertices(DrawContext::ePrimitivePoints, 1); },
       [](DrawContext* c) { c->allocateVertices(DrawContext::ePrimitiveLines, 0 + 2); }},
  };
  for (const Case& c : kCases) {
    // The counts below are per case, so the commands of the case before must be gone from the
    // render system by now; recorded would list them as well.
    mpRender->preprocess();
    DrawContext* context = mpRender->popContext();
    line(context, 0, 0, 1, 1);
    c.repeat(context);
    line(context, 0, 0, 1, 1);
    c.change(context);
    line(context, 0, 0, 1, 1);
    std::vector<RenderSystem::sCommand*> records = recorded(context);
    // The primitive case changes state by requesting vertices, which adds to the counts. Its
    // repeat puts 2 more line vertices into the first batch, 2 + 2 + 2 = 6, and its single point
    // is a record between the lines, which makes 3. The other cases give 4 vertices and then 2, in
    // 2 records.
    const unsigned int expected = std::string(c.name) == "primitive" ? 3u : 2u;
    ASSERT_EQ(records.size(), expected) << c.name;
    EXPECT_EQ(vertexCount(records[0]), std::string(c.name) == "primitive" ? 6u : 4u) << c.name;
    mpRender->pushContext(context);
  }
  texture->release();
}

// The state is the same at both lines, yet each of the two setter calls differs from the value
// before it. That is enough to end the batch: the context does not compare the final state with
// that of the last record.
TEST_F(DrawContextTest, AValueChangedAndSetBackStillEndsTheBatch) {
  DrawContext* context = mpRender->popContext();
  line(context, 0, 0, 1, 1);
  context->setBlendMode(DrawContext::eBlendModeAlpha);
  context->setBlendMode(DrawContext::eBlendModeNone);
  line(context, 0, 0, 1, 1);
  EXPECT_EQ(recorded(context).size(), 2u);
  mpRender->pushContext(context);
}

TEST_F(DrawContextTest, RecordCarriesTheBatchStateInItsFlagsAndFields) {
  Texture* texture = new Texture(8, 8, false, nullptr);
  DrawContext* context = mpRender->popContext();
  const sRect viewport(10, 20, 300, 400);
  const sRect scissor(11, 21, 200, 300);
  const sRect projection(-50, -60, 70, 80);
  context->setView(4);
  context->setDrawLevel(0x123, 0x4567);
  context->setBlendMode(DrawContext::eBlendModeSubtract);
  context->setVertexDecl(DrawContext::eVertexDeclTextured);
  context->setTexture(texture);
  context->setTextureFiltering(DrawContext::eTextureFilteringNearest);
  context->setTextureCombineMode(DrawContext::eTextureCombineAdd);
  context->setViewport(viewport);
  context->setScissorRect(scissor);
  context->setProjectionRect(projection);
  context->allocateVertices(DrawContext::ePrimitiveTriangles, 3);
  std::vector<RenderSystem::sCommand*> records = recorded(context);
  ASSERT_EQ(records.size(), 1u);
  const sDrawCommand* draw = static_cast<const sDrawCommand*>(records[0]);
  // The view 4 fills the top four bits, the level 0x123 the next twelve and the sublevel 0x4567
  // the low sixteen.
  EXPECT_EQ(draw->key, 0x41234567u);
  // blend 3, triangles (2) << 2, nearest 0 << 4, add 1 << 5, textured 1 << 6, 3 vertices << 7.
  EXPECT_EQ(draw->flags, 3u | (2u << 2) | (1u << 5) | (1u << 6) | (3u << 7));
  EXPECT_EQ(draw->texture, texture);
  EXPECT_EQ(draw->target, nullptr);
  EXPECT_FALSE(draw->viewport != viewport);
  EXPECT_FALSE(draw->scissor != scissor);
  EXPECT_FALSE(draw->projection != projection);
  mpRender->pushContext(context);
  texture->release();
}

// The key is view << 28, level << 16 and sublevel, so sorting by key orders by view first. View 3,
// level 5 and sublevel 9 give 0x30050009. Bits that do not fit their field are cut off and must
// not spill into the next one: level 16383 is 0x3FFF and leaves 0xFFF, with view 1 unharmed.
TEST_F(DrawContextTest, KeyBitsHoldViewLevelAndSubLevel) {
  struct Case {
    unsigned int view, level, subLevel;
    u32 key;
  };
  const Case kCases[] = {
      {0, 0, 0, 0x00000000u},        {3, 5, 9, 0x30050009u},
      {6, 4095, 65535, 0x6FFFFFFFu}, {1, 16383, 0, 0x1FFF0000u},  // level keeps 12 bits
      {2, 4096, 65536, 0x20000000u},                              // both wrap to 0
  };
  // One context serves all the cases, so bits left over from the case before would show up in the
  // next key.
  DrawContext* context = mpRender->popContext();
  for (const Case& c : kCases) {
    context->setView(c.view);
    context->setDrawLevel(c.level, c.subLevel);
    EXPECT_EQ(context->getKey(), c.key) << c.view << " " << c.level << " " << c.subLevel;
  }
  // A new view keeps the level bits.
  context->setDrawLevel(7, 8);
  context->setView(5);
  EXPECT_EQ(context->getKey(), 0x50070008u);
  mpRender->pushContext(context);
}

// View 6 is the highest one accepted. With it the largest draw key is 0x6FFFFFFF, so bit 31 stays
// clear in the keys built from view and level.
TEST_F(DrawContextTest, ViewAboveSixIsFatal) {
  DrawContext* context = mpRender->popContext();
  context->setView(6);
  EXPECT_DEATH(context->setView(7), "Invalid view\\.");
  mpRender->pushContext(context);
}

// An untextured vertex takes 12 bytes and a textured one 16. So 1,365 x 12 = 16,380 fits into
// 16,384 bytes and 1,366 x 12 = 16,392 does not, while 1,024 x 16 fits exactly. The last request,
// 0x10000001 x 16, would wrap to 16 bytes in 32 bits and look like one vertex, so the size check
// must not rely on the wrapped product.
TEST_F(DrawContextTest, VertexRequestsOfZeroOrTooManyVerticesAreFatal) {
  DrawContext* context = mpRender->popContext();
  EXPECT_DEATH(context->allocateVertices(DrawContext::ePrimitiveQuads, 0),
               "Undefined vertex declaration\\.");
  // 1,365 untextured and 1,024 textured vertices fill the 16 KiB; one more does not fit.
  EXPECT_NE(context->allocateVertices(DrawContext::ePrimitiveTriangles, 1365), nullptr);
  EXPECT_DEATH(context->allocateVertices(DrawContext::ePrimitiveTriangles, 1366),
               "This allocator do not have enough memory\\.");
  context->setVertexDecl(DrawContext::eVertexDeclTextured);
  EXPECT_NE(context->allocateVertices(DrawContext::ePrimitiveQuads, 1024), nullptr);
  EXPECT_DEATH(context->allocateVertices(DrawContext::ePrimitiveQuads, 1025),
               "This allocator do not have enough memory\\.");
  // A count whose byte size wraps 32 bits is no small request.
  EXPECT_DEATH(context->allocateVertices(DrawContext::ePrimitiveQuads, 0x10000001u),
               "This allocator do not have enough memory\\.");
  mpRender->pushContext(context);
}

// The requests need 14,400 and 3,600 bytes, together 18,000, which is more than the 16 KiB buffer.
// Each fits alone, so the first batch is closed to make room and no request is split across
// records.
TEST_F(DrawContextTest, AFullVertexBufferStartsANewRecordUnderTheSameState) {
  DrawContext* context = mpRender->popContext();
  context->allocateVertices(DrawContext::ePrimitiveTriangles, 1200);
  context->allocateVertices(DrawContext::ePrimitiveTriangles, 300);
  std::vector<RenderSystem::sCommand*> records = recorded(context);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(vertexCount(records[0]), 1200u);
  EXPECT_EQ(vertexCount(records[1]), 300u);
  mpRender->pushContext(context);
}

// Only untextured points and lines are shifted by half a pixel, on both axes: a point at (20,
// -3.25) is stored as (20.5, -2.75). Textured lines keep their position, so the choice depends on
// the declaration as well as on the primitive type.
TEST_F(DrawContextTest, PointsAndLinesMoveToPixelCentresAndFilledPrimitivesDoNot) {
  struct Case {
    DrawContext::ePrimitiveType type;
    DrawContext::eVertexDecl decl;
    float offset;
  };
  const Case kCases[] = {
      {DrawContext::ePrimitivePoints, DrawContext::eVertexDeclUntextured, 0.5f},
      {DrawContext::ePrimitiveLines, DrawContext::eVertexDeclUntextured, 0.5f},
      {DrawContext::ePrimitiveTriangles, DrawContext::eVertexDeclUntextured, 0.0f},
      {DrawContext::ePrimitiveQuads, DrawContext::eVertexDeclUntextured, 0.0f},
      {DrawContext::ePrimitiveLines, DrawContext::eVertexDeclTextured, 0.0f},
  };
  const sColor color(10, 20, 30, 40);
  for (const Case& c : kCases) {
    mpRender->preprocess();
    DrawContext* context = mpRender->popContext();
    context->setVertexDecl(c.decl);
    const unsigned int count = 4;
    void* memory = context->allocateVertices(c.type, count);
    for (unsigned int i = 0; i < count; ++i) {
      const sFixed x(static_cast<int>(10 * i), 16);
      const sFixed y = sFixed(-3.25f);
      // allocateVertices returns untyped memory, and the declaration in force decides the layout.
      // Writing the other struct would put every vertex after the first at the wrong offset.
      if (c.decl == DrawContext::eVertexDeclTextured) {
        static_cast<DrawContext::sTexturedVertex*>(memory)[i] = {x, y, color, static_cast<u16>(i),
                                                                 static_cast<u16>(0xFFFF - i)};
      } else {
        static_cast<DrawContext::sVertex*>(memory)[i] = {x, y, color};
      }
    }
    std::vector<RenderSystem::sCommand*> records = recorded(context);
    ASSERT_EQ(records.size(), 1u);
    const sDrawCommand* draw = static_cast<const sDrawCommand*>(records[0]);
    for (unsigned int i = 0; i < count; ++i) {
      const char* base = static_cast<const char*>(draw->vertices);
      if (c.decl == DrawContext::eVertexDeclTextured) {
        const RenderSystem::sGLTexturedVertex& v =
            reinterpret_cast<const RenderSystem::sGLTexturedVertex*>(base)[i];
        // Exact comparison of floats works here because the coordinates are whole numbers, halves
        // and quarters, which a float holds without rounding.
        EXPECT_EQ(v.x, 10.0f * i + c.offset);
        EXPECT_EQ(v.y, -3.25f + c.offset);
        EXPECT_EQ(v.s, static_cast<s16>(i));
        // The unsigned texture coordinates keep their bits and are only read as signed: 0xFFFF
        // becomes -1 and 0xFFFE becomes -2.
        EXPECT_EQ(v.t, static_cast<s16>(0xFFFF - i));
        EXPECT_EQ(v.color[3], 40);
      } else {
        const RenderSystem::sGLVertex& v =
            reinterpret_cast<const RenderSystem::sGLVertex*>(base)[i];
        EXPECT_EQ(v.x, 10.0f * i + c.offset) << c.type;
        EXPECT_EQ(v.y, -3.25f + c.offset) << c.type;
        EXPECT_EQ(v.z, 0.0f);
        EXPECT_EQ(v.color[0], 10);
        EXPECT_EQ(v.color[1], 20);
        EXPECT_EQ(v.color[2], 30);
        EXPECT_EQ(v.color[3], 40);
      }
    }
    mpRender->pushContext(context);
  }
}

TEST_F(DrawContextTest, SelectingATextureProtectsItForTheBuildFrameAndNullProtectsNothing) {
  Texture* texture = new Texture(2, 2, false, nullptr);
  // One whole frame has to pass first, so that the frame started next is number 1, the stamp
  // expected below.
  runFrame();
  startFrame();  // build frame 1
  DrawContext* context = mpRender->popContext();
  context->setVertexDecl(DrawContext::eVertexDeclTextured);
  context->setTexture(texture);
  EXPECT_TRUE(texture->isProtected());
  EXPECT_EQ(texture->getFrameStamp(), 1u);
  context->allocateVertices(DrawContext::ePrimitiveQuads, 4);
  // The record made from the first four vertices must keep its texture although the context drops
  // it now. Null is a valid selection and counts as a state change.
  context->setTexture(nullptr);
  EXPECT_TRUE(context->isDirty());
  context->allocateVertices(DrawContext::ePrimitiveQuads, 4);
  std::vector<RenderSystem::sCommand*> records = recorded(context);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(static_cast<sDrawCommand*>(records[0])->texture, texture);
  EXPECT_EQ(static_cast<sDrawCommand*>(records[1])->texture, nullptr);
  mpRender->pushContext(context);
  texture->release();
}

// A context collects up to 1,024 entries before it hands them over. After the loop 1,023 records
// are closed and one batch is open. Level 2000 closes that one and fills the array, but nothing
// moves yet; only storing the next record forces the handover. At the end recorded brings in the
// remaining two, 1,026 in all, still in recording order.
TEST_F(DrawContextTest, The1025thEntryHandsTheFirst1024Over) {
  DrawContext* context = mpRender->popContext();
  for (unsigned int i = 0; i < 1024; ++i) {
    context->setDrawLevel(i, 0);
    line(context, 0, 0, 1, 1);
  }
  context->setDrawLevel(2000, 0);  // ends the 1,024th record
  line(context, 0, 0, 1, 1);
  EXPECT_EQ(mpRender->getCommandNum(), 0u);
  context->setDrawLevel(2001, 0);  // the 1,025th record is stored after the first 1,024 go
  line(context, 0, 0, 1, 1);
  EXPECT_EQ(mpRender->getCommandNum(), 1024u);
  std::vector<RenderSystem::sCommand*> records = recorded(context);
  ASSERT_EQ(records.size(), 1026u);
  for (unsigned int i = 0; i < 1024; ++i) EXPECT_EQ(records[i]->key, i << 16) << i;
  EXPECT_EQ(records[1024]->key, 2000u << 16);
  EXPECT_EQ(records[1025]->key, 2001u << 16);
  mpRender->pushContext(context);
}

// A context takes memory for records and converted vertices from a chunk, first the record, then
// its vertices. Four rounds use 4 x 16,088 = 64,352 bytes. The fifth record still fits behind them
// but its vertices do not, so a record and its vertices may lie in different chunks.
TEST_F(DrawContextTest, AFullChunkIsGivenUpForANewOne) {
  DrawContext* context = mpRender->popContext();
  // Each record takes the record itself and 1,000 x 16 bytes of vertices.
  static_assert(sizeof(sDrawCommand) == 88, "The record size this test counts with");
  for (unsigned int r = 0; r < 6; ++r) {
    context->setDrawLevel(r, 0);
    DrawContext::sVertex* v = static_cast<DrawContext::sVertex*>(
        context->allocateVertices(DrawContext::ePrimitiveTriangles, 1000));
    for (unsigned int i = 0; i < 1000; ++i)
      v[i] = {sFixed(static_cast<int>(r), 16), sFixed(static_cast<int>(i), 16), sColor::Red};
  }
  std::vector<RenderSystem::sCommand*> records = recorded(context);
  ASSERT_EQ(records.size(), 6u);
  // The first record stands in for the start of the chunk, so the range checks hold only while the
  // context has put nothing into the chunk before it.
  const char* chunk = reinterpret_cast<const char*>(records[0]);
  for (unsigned int r = 0; r < 6; ++r) {
    const sDrawCommand* draw = static_cast<const sDrawCommand*>(records[r]);
    const char* at = reinterpret_cast<const char*>(draw);
    const char* vertices = static_cast<const char*>(draw->vertices);
    // Four records of 88 + 16,000 bytes fit; the fifth record's vertices start the next chunk.
    EXPECT_EQ(at >= chunk && at < chunk + DrawContext::kChunkSize, r < 5) << r;
    EXPECT_EQ(vertices >= chunk && vertices < chunk + DrawContext::kChunkSize, r < 4) << r;
    const RenderSystem::sGLVertex* v = reinterpret_cast<const RenderSystem::sGLVertex*>(vertices);
    // The first and last vertex of each record are read back after all six were made, which shows
    // that the records given out earlier keep their data when a new chunk begins.
    EXPECT_EQ(v[0].x, static_cast<float>(r));
    EXPECT_EQ(v[999].y, 999.0f);
    // The record holds pointers, so it has to start at a pointer boundary behind the vertices of
    // the previous one.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(draw) % alignof(void*), 0u);
  }
  mpRender->pushContext(context);
}

TEST_F(DrawContextTest, DuplicateTakesTheOtherStateButNotItsVerticesOrEntries) {
  DrawContext* source = mpRender->popContext();
  DrawContext* copy = mpRender->popContext();
  const sRect viewport(5, 6, 70, 80);
  source->setView(2);
  source->setDrawLevel(9, 3);
  source->setViewport(viewport);
  source->setScissorRect(viewport);
  source->setProjectionRect(sRect(-10, -10, 10, 10));
  line(source, 0, 0, 1, 1);  // pending in the source
  line(copy, 0, 0, 1, 1);    // pending in the copy, flushed by duplicate
  // The copy's own line must be closed under its old state before the new state arrives. That is
  // why its first record has key 0 and its second the source's key, 0x20090003. The source is only
  // read and keeps its two pending vertices.
  copy->duplicate(source);
  EXPECT_EQ(copy->getPendingVertexNum(), 0u);
  EXPECT_EQ(source->getPendingVertexNum(), 2u);
  EXPECT_EQ(copy->getKey(), source->getKey());
  EXPECT_EQ(copy->getView(), 2u);
  EXPECT_FALSE(copy->getViewport() != viewport);
  line(copy, 0, 0, 1, 1);
  std::vector<RenderSystem::sCommand*> copyRecords = recorded(copy);
  ASSERT_EQ(copyRecords.size(), 2u);
  EXPECT_EQ(copyRecords[0]->key, 0u);
  EXPECT_EQ(copyRecords[1]->key, source->getKey());
  EXPECT_FALSE(static_cast<sDrawCommand*>(copyRecords[1])->viewport != viewport);
  // Its own chunk: the record is not in the source's.
  std::vector<RenderSystem::sCommand*> all = recorded(source);
  // The render system already holds the copy's two records, so the source's single record is the
  // third in the list.
  ASSERT_EQ(all.size(), 3u);
  const char* a = reinterpret_cast<const char*>(all[2]);
  const char* b = reinterpret_cast<const char*>(copyRecords[1]);
  EXPECT_GE(a > b ? a - b : b - a, static_cast<long>(sizeof(sDrawCommand)));
  mpRender->pushContext(copy);
  mpRender->pushContext(source);
}

TEST_F(DrawContextTest, PushContextFlushesAndTheContextKeepsItsState) {
  DrawContext* context = mpRender->popContext();
  context->setView(3);
  line(context, 0, 0, 1, 1);
  mpRender->pushContext(context);
  EXPECT_EQ(context->getPendingVertexNum(), 0u);
  DrawContext* again = mpRender->popContext();
  // The stack hands out the context pushed last, so the second pop gives the same one.
  ASSERT_EQ(again, context);
  EXPECT_EQ(again->getView(), 3u);
  line(again, 0, 0, 1, 1);
  mpRender->pushContext(again);
  // Nothing of either lending is lost; postprocess hands both records over.
  mpRender->postprocess();
  // The test does not call final itself; postprocess collects the two lines. The expected count is
  // one higher because postprocess adds a record of its own.
  EXPECT_EQ(mpRender->getCommandNum(), 2u + 1u);
}

// A clear is a record between two draws, not a state change. The line before it must be closed
// first and the line after it needs a new record although the state is the same; otherwise both
// lines would end up on one side of the clear.
TEST_F(DrawContextTest, ClearRecordFollowsWhatTheContextRecordedBefore) {
  DrawContext* context = mpRender->popContext();
  line(context, 0, 0, 1, 1);
  context->clear(sRect(1, 2, 3, 4), sColor::Blue);
  line(context, 0, 0, 1, 1);
  std::vector<RenderSystem::sCommand*> records = recorded(context);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]->type, static_cast<u32>(RenderSystem::eCommandDraw));
  EXPECT_EQ(records[1]->type, static_cast<u32>(RenderSystem::eCommandClear));
  const RenderSystem::sClearCommand* clear = static_cast<RenderSystem::sClearCommand*>(records[1]);
  EXPECT_EQ(static_cast<unsigned int>(clear->color), static_cast<unsigned int>(sColor::Blue));
  EXPECT_FALSE(clear->rect != sRect(1, 2, 3, 4));
  EXPECT_EQ(records[2]->type, static_cast<u32>(RenderSystem::eCommandDraw));
  mpRender->pushContext(context);
}

}  // namespace
