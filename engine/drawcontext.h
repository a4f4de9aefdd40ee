// Per-frame recorder of drawing. Any thread takes one from the render system, sets state,
// records primitives; the render system sorts the records by key and replays them at frame end.
// Consecutive vertices recorded under one unchanged state become one draw record. A context
// is used by one thread at a time and takes no lock: records go into its own chunk of the
// frame's command buffer, entries into its own list, handed over in blocks.
#pragma once

#include <cstddef>

#include "foundation/allocator.h"
#include "foundation/types.h"

class Texture;

class DrawContext {
 public:
  // The values are stored in the command records.
  enum eBlendMode {
    eBlendModeNone = 0,      // blending off
    eBlendModeAlpha = 1,     // source x alpha + destination x (1 - alpha)
    eBlendModeAdd = 2,       // destination + source x alpha
    eBlendModeSubtract = 3,  // destination - source x alpha
  };
  enum ePrimitiveType {
    ePrimitivePoints = 0,
    ePrimitiveLines = 1,
    ePrimitiveTriangles = 2,
    // Four vertices each: top left, top right, bottom left, bottom right.
    ePrimitiveQuads = 3,
  };
  enum eVertexDecl {
    eVertexDeclUntextured = 0,  // sVertex
    eVertexDeclTextured = 1,    // sTexturedVertex
  };
  enum eTextureFiltering {
    eTextureFilteringNearest = 0,
    eTextureFilteringLinear = 1,
  };
  enum eTextureCombineMode {
    eTextureCombineModulate = 0,
    eTextureCombineAdd = 1,
  };

  // The layouts callers write into the memory allocateVertices returns, back to back.
  struct sVertex {
    sFixed x;
    sFixed y;
    sColor color;
  };
  struct sTexturedVertex {
    sFixed x;
    sFixed y;
    sColor color;
    u16 u;  // texels of a rectangle texture
    u16 v;
  };

  // A drawing state.
  struct Context {
    u32 view;  // 0 to 6
    // View in bits 28 to 31, draw level in bits 16 to 27, sub-level in bits 0 to 15.
    u32 key;
    eBlendMode blendMode;
    ePrimitiveType primitiveType;
    eVertexDecl vertexDecl;
    Texture* texture;
    Texture* target;  // null for the window
    eTextureFiltering filtering;
    eTextureCombineMode combineMode;
    sRect viewport;    // window pixels, origin top left
    sRect scissor;     // window pixels
    sRect projection;  // drawing coordinates the viewport shows
  };

  static const unsigned int kViewNum = 7;
  static const unsigned int kChunkSize = 65536;
  static const unsigned int kVertexBufferSize = 16384;
  static const unsigned int kEntryNum = 1024;
  // Records hold pointers: every piece of a chunk keeps this alignment.
  static const unsigned int kRecordAlignment = alignof(void*);

  DrawContext();
  ~DrawContext();

  // Start of every frame, from the render system: empties the allocators, takes a fresh chunk.
  void init();
  // The default state: view 0, key 0, blending off, quads, untextured, no texture or target,
  // linear filtering, modulate, and the whole window as viewport, scissor and projection.
  void setup();

  // Each setter marks the context dirty only when the value differs from the current one; the
  // next vertex request then ends the pending batch under the old state.
  // A view above 6 is the fatal "Invalid view.".
  void setView(unsigned int view);
  unsigned int getView() const { return mCurrent.view; }
  // Levels and sub-levels keep their low 12 and 16 bits (16383 becomes 4095).
  void setDrawLevel(unsigned int level, unsigned int subLevel);
  void setBlendMode(eBlendMode mode);
  void setVertexDecl(eVertexDecl decl);
  void setTextureFiltering(eTextureFiltering filtering);
  void setTextureCombineMode(eTextureCombineMode mode);
  void setViewport(sRect const& rect);
  void setScissorRect(sRect const& rect);
  void setProjectionRect(sRect const& rect);
  // A texture selected here is protected for the frame being built.
  void setTexture(Texture* texture);
  void setRenderTarget(Texture* target);

  sRect getProjectionRect() const { return mCurrent.projection; }
  sRect getViewport() const { return mCurrent.viewport; }
  sRect getScissorRect() const { return mCurrent.scissor; }
  u32 getKey() const { return mCurrent.key; }
  eBlendMode getBlendMode() const { return mCurrent.blendMode; }
  ePrimitiveType getPrimitiveType() const { return mCurrent.primitiveType; }
  eVertexDecl getVertexDecl() const { return mCurrent.vertexDecl; }
  Texture* getTexture() const { return mCurrent.texture; }
  Texture* getRenderTarget() const { return mCurrent.target; }
  eTextureFiltering getTextureFiltering() const { return mCurrent.filtering; }
  eTextureCombineMode getTextureCombineMode() const { return mCurrent.combineMode; }
  const Context& getCurrentContext() const { return mCurrent; }
  unsigned int getPendingVertexNum() const { return mPending; }
  bool isDirty() const { return mDirty; }

  // Room for count vertices in the layout of the current declaration (sVertex or
  // sTexturedVertex); the caller writes them before its next call on this context. A count of
  // 0 is the fatal "Undefined vertex declaration."; one request holds at most 16 KiB of
  // vertices (1,365 untextured, 1,024 textured).
  void* allocateVertices(ePrimitiveType type, unsigned int count);
  // Turns the pending vertices into one draw record under the batch state.
  void flushVertices();
  // Records a clear of rect (OpenGL window coordinates, origin bottom left) in colour.
  void clear(sRect const& rect, sColor color);
  // Flushes, then takes over the other context's current state; its vertices and entries stay.
  void duplicate(DrawContext const* other);
  // End of frame, from the render system: hands the remaining entries over.
  void final();

  // From the systems' allocator.
  static void* operator new(std::size_t size);
  static void* operator new[](std::size_t size);
  static void operator delete(void* pointer);
  static void operator delete[](void* pointer);

 private:
  DrawContext(const DrawContext&) = delete;
  DrawContext& operator=(const DrawContext&) = delete;

  void initCommandBuffer();
  void* allocateCommandBuffer(unsigned int size);
  void entryCommand(void* record);
  void flushCommand();
  void formatVertex(void* target) const;

  char* mpChunkBegin;
  char* mpChunkEnd;
  char* mpChunkCursor;
  Context mCurrent;
  Context mBatch;
  u32 mPending;
  bool mDirty;
  InstantAllocator* mpVertexAllocator;
  InstantAllocator* mpEntryAllocator;
};
