/*
 * Gathers vertices under the current drawing state and turns each run of one state into a draw
 * record for the render system. Setters change mCurrent and raise mDirty; the next
 * allocateVertices sees the flag and has flushVertices write the pending vertices under mBatch,
 * the state they were requested in, before mCurrent becomes the new mBatch. Records and converted
 * vertices go into a chunk, and pointers to the records into an entry list that flushCommand hands
 * over in blocks. Both init and setup come before drawing, and flushVertices before final, which
 * passes on entries only.
 */
#include "engine/drawcontext.h"

#include "engine/application.h"
#include "engine/renderobject.h"
#include "engine/rendersystem.h"
#include "engine/system.h"
#include "foundation/debug.h"

static_assert(sizeof(DrawContext::sVertex) == 12, "Untextured vertices are 12 bytes");
static_assert(sizeof(DrawContext::sTexturedVertex) == 16, "Textured vertices are 16 bytes");
// Three floats take 12 bytes and the four colour parts 4; the textured layout adds two 16-bit
// texel coordinates, which gives 20.
static_assert(sizeof(RenderSystem::sGLVertex) == 16, "OpenGL untextured stride is 16 bytes");
static_assert(sizeof(RenderSystem::sGLTexturedVertex) == 20, "OpenGL textured stride is 20 bytes");

namespace {

const unsigned int kViewShift = 28;
// The top four bits of a key, so entries sort by view first, then by draw level, then by
// sub-level.
const u32 kViewBits = 0xF0000000u;

// Rounds a size up so that the next piece of the chunk starts aligned for pointers: with 8-byte
// pointers, three textured vertices of 20 bytes take 64 bytes instead of 60.
unsigned int recordSize(unsigned int size) {
  return AllocatorBase::align(size, DrawContext::kRecordAlignment);
}

}  // namespace

// The zeroed state is not the default one: it means points and nearest filtering until setup
// selects quads and linear. The null chunk pointers leave no room, so a first request would fetch
// a chunk.
DrawContext::DrawContext()
    : mpChunkBegin(nullptr),
      mpChunkEnd(nullptr),
      mpChunkCursor(nullptr),
      mCurrent(),
      mBatch(),
      mPending(0),
      mDirty(true),
      mpVertexAllocator(new InstantAllocator(kVertexBufferSize, "Context vertices allocator",
                                             System::getAllocator(), false)),
      mpEntryAllocator(new InstantAllocator(kEntryNum * sizeof(RenderSystem::sCommand*),
                                            "Temporary command entry buffer allocator",
                                            System::getAllocator(), false)) {}

// Chunks come from the render system and are not released here; entries not yet handed over are
// dropped.
DrawContext::~DrawContext() {
  delete mpEntryAllocator;
  delete mpVertexAllocator;
}

void DrawContext::init() {
  mpEntryAllocator->clear();
  mpVertexAllocator->clear();
  initCommandBuffer();
}

void DrawContext::setup() {
  const sRect window(Application::getInstance()->getWindowSize());
  mCurrent.view = 0;
  mCurrent.key = 0;
  mCurrent.blendMode = eBlendModeNone;
  mCurrent.primitiveType = ePrimitiveQuads;
  mCurrent.vertexDecl = eVertexDeclUntextured;
  mCurrent.texture = nullptr;
  mCurrent.target = nullptr;
  mCurrent.filtering = eTextureFilteringLinear;
  mCurrent.combineMode = eTextureCombineModulate;
  mCurrent.viewport = window;
  mCurrent.scissor = window;
  mCurrent.projection = window;
  mPending = 0;
  // Nothing is pending, so the first vertex request records no draw, but its flush copies this
  // state into mBatch.
  mDirty = true;
}

void DrawContext::setView(unsigned int view) {
  DEV_CHECK(view < kViewNum, "Invalid view.");
  if (view == mCurrent.view) return;
  mCurrent.view = view;
  // Only the view bits are replaced and the levels stay: key 0x00050003 becomes 0x20050003 for
  // view 2.
  mCurrent.key = (mCurrent.key & ~kViewBits) | (static_cast<u32>(view) << kViewShift);
  mDirty = true;
}

void DrawContext::setDrawLevel(unsigned int level, unsigned int subLevel) {
  // The masks keep a large level from spilling into the view bits. View 2, level 5 and sub-level 3
  // give 0x20050003.
  const u32 key = (static_cast<u32>(mCurrent.view) << kViewShift) + ((level & 0xFFFu) << 16) +
                  (subLevel & 0xFFFFu);
  if (key == mCurrent.key) return;
  mCurrent.key = key;
  mDirty = true;
}

// The comparison is with the latest value, not with mBatch: going from alpha to add and back
// before the next vertices still ends the batch.
void DrawContext::setBlendMode(eBlendMode mode) {
  if (mode == mCurrent.blendMode) return;
  mCurrent.blendMode = mode;
  mDirty = true;
}

void DrawContext::setVertexDecl(eVertexDecl decl) {
  if (decl == mCurrent.vertexDecl) return;
  mCurrent.vertexDecl = decl;
  mDirty = true;
}

void DrawContext::setTextureFiltering(eTextureFiltering filtering) {
  if (filtering == mCurrent.filtering) return;
  mCurrent.filtering = filtering;
  mDirty = true;
}

void DrawContext::setTextureCombineMode(eTextureCombineMode mode) {
  if (mode == mCurrent.combineMode) return;
  mCurrent.combineMode = mode;
  mDirty = true;
}

void DrawContext::setViewport(sRect const& rect) {
  if (!(rect != mCurrent.viewport)) return;
  mCurrent.viewport = rect;
  mDirty = true;
}

void DrawContext::setScissorRect(sRect const& rect) {
  if (!(rect != mCurrent.scissor)) return;
  mCurrent.scissor = rect;
  mDirty = true;
}

void DrawContext::setProjectionRect(sRect const& rect) {
  if (!(rect != mCurrent.projection)) return;
  mCurrent.projection = rect;
  mDirty = true;
}

void DrawContext::setTexture(Texture* texture) {
  if (texture == mCurrent.texture) return;
  mCurrent.texture = texture;
  // Selecting the texture that is already current returns above without protecting it again; setup
  // resets it to null, so the first selection afterwards does protect.
  if (texture) texture->protect(RenderSystem::getInstance()->getBuildFrame());
  mDirty = true;
}

void DrawContext::setRenderTarget(Texture* target) {
  if (target == mCurrent.target) return;
  mCurrent.target = target;
  if (target) target->protect(RenderSystem::getInstance()->getBuildFrame());
  mDirty = true;
}

void* DrawContext::allocateVertices(ePrimitiveType type, unsigned int count) {
  // Sized in 64 bits: a huge count must meet the size check, not wrap below it.
  u64 size = 0;
  if (mCurrent.vertexDecl == eVertexDeclUntextured) {
    size = static_cast<u64>(count) * sizeof(sVertex);
  } else if (mCurrent.vertexDecl == eVertexDeclTextured) {
    size = static_cast<u64>(count) * sizeof(sTexturedVertex);
  }
  if (size == 0) dev_assert("Undefined vertex declaration.", __FILE__, __LINE__);
  DEV_CHECK(size <= kVertexBufferSize, "This allocator do not have enough memory.");

  if (type != mCurrent.primitiveType) {
    mCurrent.primitiveType = type;
    mDirty = true;
  }
  const unsigned int free = mpVertexAllocator->getHeapSize() - mpVertexAllocator->getUsedSize();
  // A flush empties the buffer, so any request that passed the size check then fits. With 1,000
  // untextured vertices pending, 4,384 bytes are free, and a request for 400 more (4,800 bytes)
  // flushes first.
  if (mDirty || free < size) flushVertices();
  // Both layouts are multiples of 4 bytes, so successive requests lie without gaps and
  // formatVertex can read them as one array.
  void* vertices = mpVertexAllocator->allocate(static_cast<int>(size), 4);
  mPending += count;
  return vertices;
}

// With nothing pending it writes no record and only makes the current state the batch state.
void DrawContext::flushVertices() {
  if (mPending != 0) {
    RenderSystem::sDrawCommand* record = static_cast<RenderSystem::sDrawCommand*>(
        allocateCommandBuffer(recordSize(sizeof(RenderSystem::sDrawCommand))));
    const u32 textured = mBatch.vertexDecl == eVertexDeclTextured ? 1u : 0u;
    record->type = RenderSystem::eCommandDraw;
    record->key = mBatch.key;
    record->flags =
        (static_cast<u32>(mBatch.blendMode) & RenderSystem::kBlendModeMask) |
        ((static_cast<u32>(mBatch.primitiveType) & RenderSystem::kPrimitiveMask)
         << RenderSystem::kPrimitiveShift) |
        ((static_cast<u32>(mBatch.filtering) & 1u) << RenderSystem::kFilteringShift) |
        ((static_cast<u32>(mBatch.combineMode) & 1u) << RenderSystem::kCombineShift) |
        (textured << RenderSystem::kTexturedShift) |
        ((mPending & RenderSystem::kVertexCountMask) << RenderSystem::kVertexCountShift);
    const unsigned int stride =
        textured ? sizeof(RenderSystem::sGLTexturedVertex) : sizeof(RenderSystem::sGLVertex);
    // A full buffer converts to at most 1,365 x 16 = 21,840 bytes, well within a chunk. This
    // request may start a new chunk; the record refers to its vertices by pointer, so the two need
    // not be neighbours.
    record->vertices = allocateCommandBuffer(recordSize(mPending * stride));
    record->texture = mBatch.texture;
    record->target = mBatch.target;
    record->viewport = mBatch.viewport;
    record->scissor = mBatch.scissor;
    record->projection = mBatch.projection;
    formatVertex(record->vertices);
    entryCommand(record);
  }
  // Only now may the batch state change: the record and formatVertex above read mBatch, mPending
  // and the vertex buffer as they were.
  mBatch = mCurrent;
  mpVertexAllocator->clear();
  mPending = 0;
  mDirty = false;
}

void DrawContext::formatVertex(void* target) const {
  const char* source = static_cast<const char*>(mpVertexAllocator->getHeap());
  if (mBatch.vertexDecl == eVertexDeclTextured) {
    const sTexturedVertex* in = reinterpret_cast<const sTexturedVertex*>(source);
    RenderSystem::sGLTexturedVertex* out = static_cast<RenderSystem::sGLTexturedVertex*>(target);
    for (u32 i = 0; i < mPending; ++i) {
      out[i].x = static_cast<float>(in[i].x);
      out[i].y = static_cast<float>(in[i].y);
      out[i].z = 0.0f;
      out[i].color[0] = in[i].color.red;
      out[i].color[1] = in[i].color.green;
      out[i].color[2] = in[i].color.blue;
      out[i].color[3] = in[i].color.alpha;
      // OpenGL reads them as signed 16-bit texels.
      out[i].s = static_cast<s16>(in[i].u);
      out[i].t = static_cast<s16>(in[i].v);
    }
    return;
  }
  // Points and lines hit pixel centres; filled primitives cover pixel edges as they are.
  const float offset =
      mBatch.primitiveType == ePrimitivePoints || mBatch.primitiveType == ePrimitiveLines ? 0.5f
                                                                                          : 0.0f;
  const sVertex* in = reinterpret_cast<const sVertex*>(source);
  RenderSystem::sGLVertex* out = static_cast<RenderSystem::sGLVertex*>(target);
  for (u32 i = 0; i < mPending; ++i) {
    // On a line, a coordinate of 10 becomes 10.5; on a quad it stays 10.
    out[i].x = static_cast<float>(in[i].x) + offset;
    out[i].y = static_cast<float>(in[i].y) + offset;
    out[i].z = 0.0f;
    out[i].color[0] = in[i].color.red;
    out[i].color[1] = in[i].color.green;
    out[i].color[2] = in[i].color.blue;
    out[i].color[3] = in[i].color.alpha;
  }
}

void DrawContext::clear(sRect const& rect, sColor color) {
  // Vertices requested earlier get their entry before the clear is recorded.
  flushVertices();
  RenderSystem::sClearCommand* record = static_cast<RenderSystem::sClearCommand*>(
      allocateCommandBuffer(recordSize(sizeof(RenderSystem::sClearCommand))));
  record->type = RenderSystem::eCommandClear;
  record->key = mCurrent.key;
  record->color = color;
  record->rect = rect;
  record->target = mCurrent.target;
  // The clear bypasses the entry list; what this context recorded before it goes first, so
  // that equal keys still replay in recording order.
  flushCommand();
  RenderSystem::getInstance()->entryCommand(record);
}

void DrawContext::duplicate(DrawContext const* other) {
  flushVertices();
  mCurrent = other->mCurrent;
  // mBatch still holds this context's former state; the flag makes the next vertex request copy
  // the new one over.
  mDirty = true;
}

void DrawContext::final() { flushCommand(); }

// The previous chunk is left as it is, since entries may still point to records in it.
void DrawContext::initCommandBuffer() {
  mpChunkBegin = static_cast<char*>(RenderSystem::getInstance()->allocateCommandBuffer(kChunkSize));
  mpChunkEnd = mpChunkBegin + kChunkSize;
  mpChunkCursor = mpChunkBegin;
}

// The fresh chunk is not checked again, so a request must not exceed kChunkSize. Sizes must
// already be rounded by recordSize, or the next record loses its alignment.
void* DrawContext::allocateCommandBuffer(unsigned int size) {
  // The rest of a chunk too small for the request is given up.
  if (static_cast<unsigned int>(mpChunkEnd - mpChunkCursor) < size) initCommandBuffer();
  void* memory = mpChunkCursor;
  mpChunkCursor += size;
  return memory;
}

void DrawContext::entryCommand(void* record) {
  const unsigned int slotSize = sizeof(RenderSystem::sCommand*);
  // The 1,025th entry finds the list full, hands over the 1,024 before it and takes the first
  // slot.
  if (mpEntryAllocator->getHeapSize() - mpEntryAllocator->getUsedSize() < slotSize) flushCommand();
  RenderSystem::sCommand** slot = static_cast<RenderSystem::sCommand**>(
      mpEntryAllocator->allocate(static_cast<int>(slotSize), alignof(RenderSystem::sCommand*)));
  *slot = static_cast<RenderSystem::sCommand*>(record);
}

void DrawContext::flushCommand() {
  const unsigned int used = mpEntryAllocator->getUsedSize();
  if (used == 0) return;
  RenderSystem::getInstance()->entryCommand(
      static_cast<RenderSystem::sCommand**>(mpEntryAllocator->getHeap()),
      used / static_cast<unsigned int>(sizeof(RenderSystem::sCommand*)));
  // The slots are reused from here on, while the records they pointed to stay in their chunks.
  mpEntryAllocator->clear();
}

// These operators work as a pair with the deletes below: memory from allocateMemory has to go back
// through deallocateMemory.
void* DrawContext::operator new(std::size_t size) { return RenderSystem::allocateMemory(size); }

void* DrawContext::operator new[](std::size_t size) { return RenderSystem::allocateMemory(size); }

void DrawContext::operator delete(void* pointer) { RenderSystem::deallocateMemory(pointer); }

void DrawContext::operator delete[](void* pointer) { RenderSystem::deallocateMemory(pointer); }
