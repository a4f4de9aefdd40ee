// The tool overlay: debug and editing aids drawn over the game views and the window. Any code,
// on any thread, records small deferred primitives for a set of views into the overlay's own
// per-frame buffer; the view system has them replayed into each game view it draws. The
// overlay also draws at once, into a given draw context or into the frame context it holds
// from its preprocess to its postprocess (the application's statistics text), with its
// built-in 6 x 12 font, and keeps the registry of tool window classes.
#pragma once

#include "engine/drawcontext.h"
#include "engine/font.h"
#include "engine/system.h"
#include "foundation/allocator.h"
#include "foundation/types.h"
#include "foundation/vector.h"

class Texture;
class TypeInfo;

class ToolSystem : public System {
  QUORVEL_TYPEINFO_SINGLETON(ToolSystem, "System")

 public:
  // Where an overlay primitive of the frame context goes.
  struct Context {
    u32 view;          // 0 to 6
    u32 drawLevel;     // 12 bits reach the key
    u32 subLevel;      // 16 bits reach the key
    sRect scissor;     // window pixels, intersected with the view's viewport
    u32 blendMode;     // DrawContext::eBlendMode
    u32 filtering;     // DrawContext::eTextureFiltering
    Texture* texture;  // for the textured forms
  };

  // Kinds of deferred records.
  enum eCommandKind {
    eDrawLineF = 0,
    eDrawLineG = 1,
    eDrawTriangleF = 2,
    eDrawTriangleG = 3,
    eDrawTexturedTriangleF = 4,
    eDrawTexturedTriangleG = 5,
    eDrawRectF = 6,
    eDrawRectG = 7,
    eDrawTexturedRectF = 8,
    eDrawTexturedRectG = 9,
    eDrawString = 10,
    eCommandKindNum = 11,
  };

  // Records lie back to back from the start of the buffer and the replay advances by the
  // stored size: every record is aligned for the pointers some of them hold, and its size,
  // what sizeof gives, is a multiple of that alignment.
  static const unsigned int kRecordAlignment = alignof(void*);

  struct sCommand {
    u8 kind;       // eCommandKind
    u8 size;       // of the whole record, this header included
    u16 viewMask;  // bit v: drawn in view v
  };
  struct alignas(kRecordAlignment) sDrawLineFCommand : sCommand {
    sVector point[2];
    sColor color;
  };
  struct alignas(kRecordAlignment) sDrawLineGCommand : sCommand {
    sVector point[2];
    sColor color[2];
  };
  struct alignas(kRecordAlignment) sDrawTriangleFCommand : sCommand {
    sVector point[3];
    sColor color;
  };
  struct alignas(kRecordAlignment) sDrawTriangleGCommand : sCommand {
    sVector point[3];
    sColor color[3];
  };
  struct alignas(kRecordAlignment) sDrawTexturedTriangleFCommand : sCommand {
    sVector point[3];
    sColor color;
    Texture* texture;  // no reference held: the caller keeps it alive for the frame
    sTexcoord texcoord[3];
  };
  struct alignas(kRecordAlignment) sDrawTexturedTriangleGCommand : sCommand {
    sVector point[3];
    sColor color[3];
    Texture* texture;
    sTexcoord texcoord[3];
  };
  struct alignas(kRecordAlignment) sDrawRectFCommand : sCommand {
    sVector point[2];  // top left, bottom right
    sColor color;
  };
  struct alignas(kRecordAlignment) sDrawRectGCommand : sCommand {
    sVector point[2];
    sColor color[4];  // top left, top right, bottom left, bottom right
  };
  struct alignas(kRecordAlignment) sDrawTexturedRectFCommand : sCommand {
    sVector point[2];
    sColor color;
    Texture* texture;
    sTexcoord texcoord[2];  // top left, bottom right
  };
  struct alignas(kRecordAlignment) sDrawTexturedRectGCommand : sCommand {
    sVector point[2];
    sColor color[4];
    Texture* texture;
    sTexcoord texcoord[2];
  };
  struct alignas(kRecordAlignment) sDrawStringCommand : sCommand {
    sVector position;
    const char* text;   // the copy in the back end of the buffer
    u32 characterSize;  // character width in drawing units
    sColor color;
  };

  static const unsigned int kCommandBufferSize = 0x48000;
  static const unsigned int kFontTextureSize = font::kImageSize;
  // Replays and grids draw over everything else of a view: 16383 keeps 4095 in the key.
  static const unsigned int kOverlayDrawLevel = 16383;
  // Characters per vertex request: four textured vertices each fill the 16 KiB at 256.
  static const unsigned int kCharactersPerRequest =
      DrawContext::kVertexBufferSize / (4 * sizeof(DrawContext::sTexturedVertex));

  // Needs the render system: the constructor makes the font texture.
  static ToolSystem* create();
  static ToolSystem* getInstance() { return mpInstance; }
  void destroy() override;

  // A second instance while one exists is the fatal "ToolSystem already instanced.".
  ToolSystem();
  ~ToolSystem() override;

  // The overlay takes its frame context after the render system has reset its pool.
  void setup() override;
  // The inspector: a thumbnail of the font texture ("FontTexture").
  void makeUIList(List<UIBase>& list) override;
  // Takes the frame context and drops the previous frame's records.
  void preprocess() override;
  // Gives the frame context back.
  void postprocess() override;

  Texture* getFontTexture() const { return mpFontTexture; }
  DrawContext* getFrameContext() const { return mpContext; }
  // The classes derived from "ToolBase", in registry order.
  const Vector<const TypeInfo>& getToolTypes() const { return mToolTypes; }
  // A new tool window (a ToolBase, owned by the caller) for the resource type: the first tool
  // class whose instance edits that type, else the generic resource viewer. Null for a null
  // type, and while no tool windows are linked (engine/upcalls.h).
  ObjectBase* createTool(const TypeInfo* resourceType) const;
  const InstantAllocator* getCommandBuffer() const { return mpCommandBuffer; }

  // Deferred recording, from any thread: one record each, drawn in every game view whose bit
  // is set in viewMask (kept to 16 bits). A record holds no reference on its texture.
  void drawLine(unsigned int viewMask, sVector const& p0, sVector const& p1, sColor color);
  void drawLine(unsigned int viewMask, sVector const& p0, sVector const& p1, sColor c0, sColor c1);
  void drawTriangle(unsigned int viewMask, sVector const& p0, sVector const& p1, sVector const& p2,
                    sColor color);
  void drawTriangle(unsigned int viewMask, sVector const& p0, sVector const& p1, sVector const& p2,
                    sColor c0, sColor c1, sColor c2);
  void drawTriangle(unsigned int viewMask, sVector const& p0, sVector const& p1, sVector const& p2,
                    sColor color, Texture* texture, sTexcoord uv0, sTexcoord uv1, sTexcoord uv2);
  void drawTriangle(unsigned int viewMask, sVector const& p0, sVector const& p1, sVector const& p2,
                    sColor c0, sColor c1, sColor c2, Texture* texture, sTexcoord uv0, sTexcoord uv1,
                    sTexcoord uv2);
  void drawRect(unsigned int viewMask, sVector const& topLeft, sVector const& bottomRight,
                sColor color);
  void drawRect(unsigned int viewMask, sVector const& topLeft, sVector const& bottomRight,
                sColor c0, sColor c1, sColor c2, sColor c3);
  void drawRect(unsigned int viewMask, sVector const& topLeft, sVector const& bottomRight,
                sColor color, Texture* texture, sTexcoord uv0, sTexcoord uv1);
  void drawRect(unsigned int viewMask, sVector const& topLeft, sVector const& bottomRight,
                sColor c0, sColor c1, sColor c2, sColor c3, Texture* texture, sTexcoord uv0,
                sTexcoord uv1);
  // The text is copied; callers record texts of at least one character.
  void drawString(unsigned int viewMask, sVector const& position, const char* text,
                  unsigned int size, sColor color);

  // size bytes of the command buffer, from any thread; exhaustion is the allocator's fatal
  // assertion, so records are never dropped silently.
  void* allocateCommandBuffer(unsigned int size);
  template <typename T>
  T* allocateCommandBuffer() {
    static_assert(sizeof(T) % kRecordAlignment == 0 && sizeof(T) <= 255,
                  "A record's stored size is its distance to the next record");
    T* command = static_cast<T*>(allocateCommandBuffer(static_cast<unsigned int>(sizeof(T))));
    command->size = static_cast<u8>(sizeof(T));
    return command;
  }

  // Replays, into a game view's context, every record whose mask holds the context's view.
  // Main thread, from the view system.
  void draw(DrawContext* context);

  // Immediate primitives into a given context, one vertex request each, vertices in the order
  // given. No lock: the caller owns the context and has selected the matching declaration
  // (untextured, or textured for the forms with texture coordinates). Rectangles are quads:
  // c0 top left, c1 top right, c2 bottom left, c3 bottom right.
  static void drawLine(DrawContext* context, sVector const& p0, sVector const& p1, sColor c0,
                       sColor c1);
  static void drawLine(DrawContext* context, sPoint const& p0, sPoint const& p1, sColor c0,
                       sColor c1);
  static void drawTriangle(DrawContext* context, sVector const& p0, sVector const& p1,
                           sVector const& p2, sColor c0, sColor c1, sColor c2);
  static void drawTriangle(DrawContext* context, sPoint const& p0, sPoint const& p1,
                           sPoint const& p2, sColor c0, sColor c1, sColor c2);
  static void drawTriangle(DrawContext* context, sVector const& p0, sVector const& p1,
                           sVector const& p2, sColor c0, sColor c1, sColor c2, sTexcoord uv0,
                           sTexcoord uv1, sTexcoord uv2);
  static void drawTriangle(DrawContext* context, sPoint const& p0, sPoint const& p1,
                           sPoint const& p2, sColor c0, sColor c1, sColor c2, sTexcoord uv0,
                           sTexcoord uv1, sTexcoord uv2);
  static void drawRect(DrawContext* context, sVector const& topLeft, sVector const& bottomRight,
                       sColor c0, sColor c1, sColor c2, sColor c3);
  static void drawRect(DrawContext* context, sRect const& rect, sColor c0, sColor c1, sColor c2,
                       sColor c3);
  static void drawRect(DrawContext* context, sVector const& topLeft, sVector const& bottomRight,
                       sColor c0, sColor c1, sColor c2, sColor c3, sTexcoord uv0, sTexcoord uv1);
  static void drawRect(DrawContext* context, sRect const& rect, sColor c0, sColor c1, sColor c2,
                       sColor c3, sTexcoord uv0, sTexcoord uv1);

  // Text in the built-in font: each character is size wide and 2 x size high (size 6 draws one
  // texel per pixel). Unclipped: selects the font texture and the textured declaration itself.
  void drawString(DrawContext* context, sVector const& position, const char* text,
                  unsigned int size, sColor color);
  // Clipped: a string whose first cell is not inside clip is dropped whole; otherwise its
  // characters are drawn up to the first whose cell would pass clip's right edge. Selects the
  // font texture; the caller has selected the textured declaration.
  void drawString(DrawContext* context, sPoint const& position, const char* text, unsigned int size,
                  sColor color, sRect const& clip);

  // Drawing into the frame context, from any thread during the frame (the system's lock is
  // held for each call). Outside the frame: the fatal "Can't draw this period.".
  // Text over the whole window (view 6); a position with a negative coordinate is dropped.
  void drawString(sPoint const& position, const char* text, unsigned int size, sColor color);
  // Text in the context's view, scissored by it.
  void drawString(Context const& context, sPoint const& position, const char* text,
                  unsigned int size, sColor color);
  void drawRect(Context const& context, sRect const& rect, sColor c0, sColor c1, sColor c2,
                sColor c3, sTexcoord uv0, sTexcoord uv1);
  void drawRect(Context const& context, sRect const& rect, sColor color, sTexcoord uv0,
                sTexcoord uv1);
  void drawRect(Context const& context, sRect const& rect, sColor c0, sColor c1, sColor c2,
                sColor c3);
  void drawRect(Context const& context, sRect const& rect, sColor color);
  void drawTriangle(Context const& context, sPoint const& p0, sPoint const& p1, sPoint const& p2,
                    sColor c0, sColor c1, sColor c2, sTexcoord uv0, sTexcoord uv1, sTexcoord uv2);
  void drawTriangle(Context const& context, sPoint const& p0, sPoint const& p1, sPoint const& p2,
                    sColor color, sTexcoord uv0, sTexcoord uv1, sTexcoord uv2);
  void drawTriangle(Context const& context, sPoint const& p0, sPoint const& p1, sPoint const& p2,
                    sColor c0, sColor c1, sColor c2);
  void drawTriangle(Context const& context, sPoint const& p0, sPoint const& p1, sPoint const& p2,
                    sColor color);
  void drawLine(Context const& context, sPoint const& p0, sPoint const& p1, sColor c0, sColor c1);
  void drawLine(Context const& context, sPoint const& p0, sPoint const& p1, sColor color);
  // The set-up the primitives above share: the context's view, levels, blend mode and
  // scissor within the view's viewport and projection; textured or not.
  void pushCommonContext(Context const& context, bool textured);

  // The 128 x 128 one-bit image of the built-in font (built from the glyphs in font.cpp).
  static const font::Data mFontData;
  // The font texture's texels: white, opaque where a bit is set, transparent elsewhere.
  // pixels holds 128 x 128 x 4 bytes; texture row 0 is the last data row.
  static void makeFontPixels(u8* pixels);

 private:
  ToolSystem(const ToolSystem&) = delete;
  ToolSystem& operator=(const ToolSystem&) = delete;

  void createFontTexture();
  void collectToolTypes();
  // Writes the quads of count characters of text starting with the cell at the corners.
  static void writeCharacters(DrawContext* context, const char* text, unsigned int count, s64 left,
                              s64 top, s64 size, sColor color);
  void requireFrameContext() const;
  // The frame context set up for text in a view, scissor already within the viewport.
  void pushTextContext(unsigned int view, unsigned int drawLevel, unsigned int subLevel,
                       sRect const& scissor, DrawContext::eTextureFiltering filtering);

  Vector<const TypeInfo> mToolTypes;
  Texture* mpFontTexture;
  DrawContext* mpContext;
  InstantAllocator* mpCommandBuffer;

  static ToolSystem* mpInstance;
};
