// The only part of the system that draws through OpenGL during a frame. It lends the frame's
// draw contexts (32), collects their command records from any thread into one per-frame
// command buffer, closes and sorts them by key in postprocess, and replays them on the main
// thread in executeCommand, the last step of the application's frame; then it deletes the
// textures released during the frame.
#pragma once

#include "engine/system.h"
#include "foundation/allocator.h"
#include "foundation/list.h"
#include "foundation/multithread.h"
#include "foundation/stack.h"
#include "foundation/types.h"

class DrawContext;
class Texture;

namespace platform {
struct Window;
}

class RenderSystem : public System {
  QUORVEL_TYPEINFO_SINGLETON(RenderSystem, "System")

 public:
  enum eCommandType { eCommandClear = 0, eCommandDraw = 1, eCommandEnd = 2 };

  // Every command record begins with these two words.
  struct sCommand {
    u32 type;  // eCommandType
    u32 key;   // view bits 28 to 31, draw level 16 to 27, sub-level 0 to 15
  };
  struct sClearCommand : sCommand {
    sColor color;
    sRect rect;       // OpenGL window coordinates, origin bottom left
    Texture* target;  // null for the window
  };
  // flags: bits 0-1 blend mode, 2-3 primitive, 4 filtering, 5 combine mode, 6 textured,
  // 7-22 vertex count.
  struct sDrawCommand : sCommand {
    u32 flags;
    void* vertices;  // OpenGL layout, in the command buffer
    Texture* texture;
    Texture* target;
    sRect viewport;  // window pixels, origin top left
    sRect scissor;
    sRect projection;
  };

  // The vertex layouts handed to OpenGL.
  struct sGLVertex {
    f32 x;
    f32 y;
    f32 z;
    u8 color[4];
  };
  struct sGLTexturedVertex {
    f32 x;
    f32 y;
    f32 z;
    u8 color[4];
    s16 s;  // texels
    s16 t;
  };

  static const unsigned int kContextNum = 32;
  static const unsigned int kEntryNum = 16384;  // per frame, the end record included
  static const unsigned int kCommandBufferSize = 4194304;
  static const unsigned int kQuadNum = 4096;
  static const unsigned int kCommandAlignment = alignof(sDrawCommand);
  static const u32 kEndKey = 0xFFFFFFFFu;

  static const u32 kBlendModeMask = 0x3u;
  static const u32 kPrimitiveShift = 2;
  static const u32 kPrimitiveMask = 0x3u;
  static const u32 kFilteringShift = 4;
  static const u32 kCombineShift = 5;
  static const u32 kTexturedShift = 6;
  static const u32 kVertexCountShift = 7;
  static const u32 kVertexCountMask = 0xFFFFu;

  // Needs the application's window: set-up binds the OpenGL context and checks the version,
  // the extensions and the rectangle texture size (fatal errors when one is missing).
  static RenderSystem* create();
  static RenderSystem* getInstance() { return mpInstance; }
  void destroy() override;

  // A second instance while one exists is fatal.
  RenderSystem();
  ~RenderSystem() override;

  // Postprocess and destruction come after the tool overlay's.
  void setup() override;
  // Frame start: empties the command buffer and resets the 32 contexts.
  void preprocess() override;
  // Frame end: closes the contexts, appends the end record and sorts the entries.
  void postprocess() override;

  // Main thread only. All 32 taken is the stack's underflow assertion. A context pushed back
  // keeps its state and its entries, and may be popped again in the same frame.
  DrawContext* popContext();
  void pushContext(DrawContext* context);

  // From any thread: size bytes of the frame's command buffer at kCommandAlignment.
  void* allocateCommandBuffer(unsigned int size);
  // From any thread. More than 16,384 entries in a frame is the fatal
  // "Command entry buffer overflow.\n".
  void entryCommand(sCommand* command);
  void entryCommand(sCommand** list, unsigned int count);

  unsigned int getBuildFrame() const { return mBuildFrame; }
  unsigned int getExecuteFrame() const { return mExecuteFrame; }
  // Draw records replayed by the last executeCommand.
  unsigned int getDrawCommandNum() const { return mDrawCommandNum; }
  // OpenGL calls of the last executeCommand: draws, and every other call that sets state.
  unsigned int getGLDrawCallNum() const { return mGLDrawCallNum; }
  unsigned int getGLStateCallNum() const { return mGLStateCallNum; }
  // On by default. Off, the replay sends every state call it makes and one draw call per
  // record, as before it kept the driver's state; the pictures are the same either way.
  void setDriverStateCache(bool enabled) { mDriverStateCache = enabled; }
  // The inspector: the draw command count, read-only. The system publishes no properties.
  void makeUIList(List<UIBase>& list) override;
  unsigned int getCommandNum() const { return static_cast<unsigned int>(mEntryNum.get()); }
  // The array holding the sorted entries after postprocess.
  sCommand** getSortedCommand() const { return mppSorted; }
  sCommand** getEntryBuffer(unsigned int index) const { return mppEntry[index]; }
  DrawContext* getContext(unsigned int index) const;
  const List<Texture>& getTextureList() const { return mTextures; }
  platform::Window* getRenderContext() const { return mpRenderContext; }

  // Any thread; locks when the job system runs more than one thread.
  void registTexture(Texture* texture);

  // Main thread, after postprocess: shows the previous picture, clears the window to
  // (0.3, 0.3, 0.3), replays the sorted commands, flushes, sweeps the released textures.
  void executeCommand();

  // After a change of the window size: the window is cleared at its new size.
  void reset();

  // Sorts the frame's entries by key, stable, on the job threads (see commandsort.h).
  void sortCommandBuffer();

  // The OpenGL state operations of the replay. Between beginScene and endScene each sends only
  // what differs from the state it last set; drawVertices joins a list draw to the draws before
  // it when nothing changed between them, and the joined draw reaches the driver at the next
  // change of state or at endScene. beginScene leaves the window's clear out when a record
  // paints over all of it.
  void beginScene(bool clearWindow);
  void endScene();
  void clear(sColor color, sRect const& rect);
  // rect is clipped to reference and turned into OpenGL's bottom-left window coordinates.
  void setViewport(sRect const& rect, sRect const& reference);
  void setScissor(sRect const& rect, sRect const& reference);
  void setProjection(sRect const& rect);
  void setBlendMode(unsigned int mode, unsigned int previous);
  void setRenderTarget(Texture* texture);
  void setTexture(Texture* texture, Texture* target);
  void setTextureFiltering(unsigned int filtering);
  void setTextureCombineMode(unsigned int mode);
  void drawVertices(unsigned int primitive, unsigned int count, unsigned int textured,
                    void* vertices);

  // True when name appears in extensions as a whole word; traces the outcome.
  static bool checkExtention(const char* extensions, const char* name);

  // The systems' class-wide allocator, for the objects the render system owns or hands out
  // (draw contexts, render objects), which exist before and after any system instance.
  static void* allocateMemory(std::size_t size);
  static void deallocateMemory(void* pointer);

 private:
  void init();
  void cleanUp();
  void initGL();
  void sweep(bool unprotect);
  // Creates and fills the textures made off the rendering thread; on the main thread.
  void uploadWaitingTextures();

  // What the replay last set in the driver; kUnknownState where it has not set it since
  // beginScene (uploads, resizes and direct calls between replays change state behind it).
  static const u32 kUnknownState = 0xFFFFFFFFu;
  struct sDriverState {
    s32 viewport[4];
    s32 scissor[4];
    sRect projection;
    u32 projectionRows;  // 0 window rows, 1 a target's; kUnknownState
    u32 matrixMode;      // 1 once GL_PROJECTION is selected
    u32 blend;
    u32 blendFunction;  // source factor x 65536 + destination factor
    u32 blendEquation;
    u32 texture2D;
    u32 textureRectangle;
    u32 boundTexture;  // the name on GL_TEXTURE_RECTANGLE_EXT
    u32 filtering;     // of the bound texture
    u32 combineMode;
    u32 framebuffer;  // 0 the window, 1 mFramebuffer
    u32 attachment;   // the texture name attached to mFramebuffer
    u32 textureCoordinates;
    const void* pointers;  // the vertex arrays' base
    u32 pointerLayout;     // textured flag the pointers were set for
  };
  // The draws joined so far: whole primitives of one kind and layout, vertices back to back.
  struct sBatch {
    u32 primitive;
    u32 textured;
    u32 count;
    void* vertices;  // mpBatchVertices; the record's own with the cache off
  };
  void forgetDriverState();
  // True when value differs from known (always, with the cache off): the joined draw goes out
  // first, known takes value and calls are counted, since the caller sends them next.
  bool changes(u32& known, u32 value, u32 calls);
  bool changes(s32 (&known)[4], s32 const (&value)[4]);
  void setBlendFunction(u32 source, u32 destination, u32 equation);
  void flushBatch();

  platform::Window* mpRenderContext;  // the window whose context the system draws with
  u32 mFramebuffer;
  bool mTargetBound;  // a texture, not the window, receives the drawing
  u16* mpQuadIndices;
  char* mpBatchVertices;  // kQuadNum x 4 textured vertices
  sBatch mBatch;
  sDriverState mDriver;
  bool mDriverStateCache;
  u32 mGLDrawCallNum;
  u32 mGLStateCallNum;
  DrawContext* mpContexts;  // kContextNum, through DrawContext's operator new[]
  Stack<DrawContext> mFreeContext;
  u32 mDrawCommandNum;
  InstantAllocator* mpCommandBuffer;
  sCommand** mppEntry[2];
  sCommand** mppSorted;
  Atomic mEntryNum;
  List<Texture> mTextures;
  u32 mBuildFrame;
  u32 mExecuteFrame;

  static RenderSystem* mpInstance;
};
