/*
 * Draws the tools' lines, triangles, rectangles and text along two paths, and picks the tool that
 * opens a resource type. Calls with a view mask store records in a command buffer, which draw()
 * replays for a view whose bit is in the mask. Calls with a Context, and the window text call,
 * write at once into the frame context under the system's lock. Both paths end in the overloads
 * that take a DrawContext and fill vertices. The frame context exists from preprocess(), which
 * also empties the buffer, until postprocess() hands it back.
 */
#include "engine/toolsystem.h"

#include <cstring>

#include "engine/application.h"
#include "engine/renderobject.h"
#include "engine/rendersystem.h"
#include "engine/upcalls.h"
#include "engine/viewsystem.h"
#include "foundation/debug.h"
#include "foundation/singleton.h"
#include "object/objectproperty.h"
#include "object/typeinfo.h"
#include "object/upcalls.h"

ToolSystem* ToolSystem::mpInstance = nullptr;

static_assert(sizeof(ToolSystem::sCommand) == 4, "The fields of a record follow its 4-byte header");
// At four vertices a character, a full run asks allocateVertices() for 1024 vertices.
// writeInRuns() cuts longer texts at this count.
static_assert(ToolSystem::kCharactersPerRequest == 256, "256 characters fill one vertex request");

namespace {

typedef DrawContext::sVertex Vertex;
typedef DrawContext::sTexturedVertex TexturedVertex;

// Texts of the whole window go to the overlay's own view.
const unsigned int kWindowTextView = 6;

// Whole units become 16.16 fixed point: an x of 3 is held as 3 x 65536 = 196608.
sVector toVector(sPoint const& point) { return sVector(sFixed(point.x, 16), sFixed(point.y, 16)); }

// A position in 1/65536 units, kept within what sFixed holds.
sFixed fixedFromRaw(s64 raw) {
  // The lower limit is written as a subtraction because 2147483648 does not fit an int, so its
  // negation would not be an int constant. Clamping in 64 bits first keeps the cast below from
  // changing the value.
  if (raw < -2147483647 - 1) raw = -2147483647 - 1;
  if (raw > 2147483647) raw = 2147483647;
  return sFixed(static_cast<int>(raw), 0);
}

// Coordinates are copied as fixed point without conversion. The struct written has to match the
// vertex declaration set on the context, which is why the untextured and textured forms are
// separate overloads.
void setVertex(Vertex* vertex, sVector const& point, sColor color) {
  vertex->x = point.x;
  vertex->y = point.y;
  vertex->color = color;
}

void setVertex(TexturedVertex* vertex, sVector const& point, sColor color, sTexcoord uv) {
  vertex->x = point.x;
  vertex->y = point.y;
  vertex->color = color;
  vertex->u = uv.x;
  vertex->v = uv.y;
}

// The mask is stored in 16 bits.
template <typename T>
T* beginRecord(ToolSystem* tools, ToolSystem::eCommandKind kind, unsigned int viewMask) {
  // The header's size is not written here, yet draw() steps from record to record by it, so it
  // must be in place once this call returns. The caller still has to fill in the fields after the
  // header.
  T* command = tools->allocateCommandBuffer<T>();
  command->kind = static_cast<u8>(kind);
  command->viewMask = static_cast<u16>(viewMask);
  return command;
}

// A back-end request of an instant allocator is a negative int; a length that does not fit
// one asks for more than any buffer holds, which the allocator reports.
int backRequest(std::size_t bytes) {
  const std::size_t limit = 2147483647u;
  // A request of 6 bytes becomes -6. The cap of 2147483647 is the largest length whose negation is
  // still reached without overflowing an int, so the result cannot turn positive and be taken for
  // a front request.
  return -static_cast<int>(bytes < limit ? bytes : limit);
}

// A plain function for the overlay slot of ViewDrawers; tools is the pointer the constructor
// registered along with it, so the cast has to name the same class.
void drawOverlay(void* tools, DrawContext* context) {
  static_cast<ToolSystem*>(tools)->draw(context);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life and frame

QUORVEL_SINGLETON_CREATE(ToolSystem)
QUORVEL_SINGLETON_DESTROY(ToolSystem)

ToolSystem::ToolSystem()
    : mToolTypes(), mpFontTexture(nullptr), mpContext(nullptr), mpCommandBuffer(nullptr) {
  QUORVEL_SINGLETON_CLAIM(ToolSystem);
  // Takes scratch memory from the application, so the Application instance and its temporary
  // allocator must exist before the tool system is made.
  createFontTexture();
  mpContext = nullptr;
  setProcessEnable(true, false, true);
  collectToolTypes();
  mpCommandBuffer =
      new InstantAllocator(kCommandBufferSize, "CommandBuffer", System::getAllocator(), true);
  // Registered after the command buffer exists, because draw() reads the buffer without testing
  // the pointer.
  ViewDrawers::set(ViewDrawers::eSlotOverlay, drawOverlay, this);
  DEV_TRACE("ToolSystem : start.\n");
}

ToolSystem::~ToolSystem() {
  // The overlay drawer goes first: it would otherwise point at this object while the font texture
  // and the command buffer it uses are being given up.
  ViewDrawers::clear(ViewDrawers::eSlotOverlay, this);
  if (mpFontTexture) mpFontTexture->release();
  mpFontTexture = nullptr;
  delete mpCommandBuffer;
  mpCommandBuffer = nullptr;
  // Another instance that holds the pointer is left in place; it is cleared just when it names
  // this object.
  if (mpInstance == this) mpInstance = nullptr;
  DEV_TRACE("ToolSystem : end.\n");
}

// preprocess() takes its context from the render system, so the render system's own preprocessing
// has to come first in the frame.
void ToolSystem::setup() { addPreprocessDependency(RenderSystem::getInstance()); }

void ToolSystem::makeUIList(List<UIBase>& list) {
  // Stable: a write copies into the texture instead of replacing the pointer.
  const InspectorWidgets::sOptions current = {false, 0, ~0u, 0, 0, 0};
  InspectorWidgets::add(list, InspectorWidgets::eEditorTexture,
                        new ObjectProperty("FontTexture", &mpFontTexture, true, 0), current);
}

// Opens the period in which the Context overloads may draw. Clearing the buffer drops the records
// and copied texts of the previous frame together, so what is recorded has to be replayed before
// the next call of this method.
void ToolSystem::preprocess() {
  mpContext = RenderSystem::getInstance()->popContext();
  mpCommandBuffer->clear();
}

void ToolSystem::postprocess() {
  RenderSystem::getInstance()->pushContext(mpContext);
  // From here to the next preprocess() the null pointer makes requireFrameContext() report a draw,
  // instead of letting it write into a context already handed back.
  mpContext = nullptr;
}

// The registry is read-only after start-up, so the classes are collected once. The base is
// looked up by name: tool windows register as "ToolBase" and its derived classes.
void ToolSystem::collectToolTypes() {
  const TypeInfo* toolBase = TypeInfo::find("ToolBase");
  // With no such class registered the list stays empty, and createTool() then answers a resource
  // type with the plain viewer.
  if (!toolBase) return;
  const unsigned int typeNum = TypeInfo::getDataBaseSize();
  unsigned int count = 0;
  for (unsigned int i = 0; i < typeNum; ++i)
    if (TypeInfo::getTypeInfo(i)->isDerivedFrom(toolBase)) ++count;
  // The first pass counts so that the list is sized once. Both loops must apply the same test, or
  // the reserved room would not match what is added.
  mToolTypes.reserve(count);
  for (unsigned int i = 0; i < typeNum; ++i) {
    const TypeInfo* type = TypeInfo::getTypeInfo(i);
    if (type->isDerivedFrom(toolBase)) mToolTypes.addLast(type);
  }
}

// Finds the tool by making one of each collected class in turn and asking the instance which
// resource type it handles. The first match is returned and belongs to the caller; the ones that
// do not match are deleted on the way. Constructors of tool classes therefore run even when their
// window is not wanted. A null type gives null, while a type no tool claims gives the viewer.
ObjectBase* ToolSystem::createTool(const TypeInfo* resourceType) const {
  if (!resourceType) return nullptr;
  for (unsigned int i = 0; i < mToolTypes.size(); ++i) {
    ObjectBase* tool = mToolTypes[i]->newInstance();
    // Abstract tool classes make no instance.
    if (!tool) continue;
    if (ToolWindows::getResourceType(tool) == resourceType) return tool;
    delete tool;
  }
  return ToolWindows::makeViewer();
}

// ---------------------------------------------------------------------------------------------
// Font

void ToolSystem::makeFontPixels(u8* pixels) {
  const unsigned int size = font::kImageSize;
  for (unsigned int row = 0; row < size; ++row) {
    // Data rows are stored bottom first.
    u8* texel = pixels + (size - 1 - row) * size * 4;
    const u8* bits = mFontData.data() + row * (size / 8);
    for (unsigned int x = 0; x < size; ++x, texel += 4) {
      // The highest bit of a byte is its leftmost pixel. For x = 10 that is byte 1 with the mask
      // 0x80 >> 2 = 0x20.
      const bool set = (bits[x / 8] & (0x80u >> (x % 8))) != 0;
      // Clear pixels are white too and differ in alpha alone. The vertex colour then tints the
      // glyph through the modulate mode, and linear filtering at a glyph's edge blends towards
      // transparent without darkening the colour.
      texel[0] = 255;
      texel[1] = 255;
      texel[2] = 255;
      texel[3] = set ? 255 : 0;
    }
  }
}

void ToolSystem::createFontTexture() {
  AllocatorBase* temp = Application::getInstance()->getTempAllocator();
  // The buffer is sized by kFontTextureSize but filled by font::kImageSize, so the two have to
  // agree. A larger image would write past the end of the block.
  const unsigned int bytes = kFontTextureSize * kFontTextureSize * 4;
  u8* pixels = static_cast<u8*>(temp->allocate(static_cast<int>(bytes), 4));
  makeFontPixels(pixels);
  mpFontTexture = new Texture(kFontTextureSize, kFontTextureSize, false, pixels);
  // The scratch block goes back right after the constructor, so the texture must have finished
  // with the pixels by then.
  temp->deallocate(pixels);
}

// ---------------------------------------------------------------------------------------------
// Deferred records

void* ToolSystem::allocateCommandBuffer(unsigned int size) {
  // Rounded here as the allocator rounds, so a record's size is its distance to the next.
  const unsigned int rounded = AllocatorBase::align(size, kRecordAlignment);
  return mpCommandBuffer->allocate(static_cast<int>(rounded), kRecordAlignment);
}

// Recording copies the points and the colour, so the caller's vectors may go at once; nothing is
// drawn until draw() meets the record. The kinds ending in F hold one colour for the whole shape,
// those ending in G one colour for each corner.
void ToolSystem::drawLine(unsigned int viewMask, sVector const& p0, sVector const& p1,
                          sColor color) {
  sDrawLineFCommand* command = beginRecord<sDrawLineFCommand>(this, eDrawLineF, viewMask);
  command->point[0] = p0;
  command->point[1] = p1;
  command->color = color;
}

void ToolSystem::drawLine(unsigned int viewMask, sVector const& p0, sVector const& p1, sColor c0,
                          sColor c1) {
  sDrawLineGCommand* command = beginRecord<sDrawLineGCommand>(this, eDrawLineG, viewMask);
  command->point[0] = p0;
  command->point[1] = p1;
  command->color[0] = c0;
  command->color[1] = c1;
}

void ToolSystem::drawTriangle(unsigned int viewMask, sVector const& p0, sVector const& p1,
                              sVector const& p2, sColor color) {
  sDrawTriangleFCommand* command =
      beginRecord<sDrawTriangleFCommand>(this, eDrawTriangleF, viewMask);
  command->point[0] = p0;
  command->point[1] = p1;
  command->point[2] = p2;
  command->color = color;
}

void ToolSystem::drawTriangle(unsigned int viewMask, sVector const& p0, sVector const& p1,
                              sVector const& p2, sColor c0, sColor c1, sColor c2) {
  sDrawTriangleGCommand* command =
      beginRecord<sDrawTriangleGCommand>(this, eDrawTriangleG, viewMask);
  command->point[0] = p0;
  command->point[1] = p1;
  command->point[2] = p2;
  command->color[0] = c0;
  command->color[1] = c1;
  command->color[2] = c2;
}

void ToolSystem::drawTriangle(unsigned int viewMask, sVector const& p0, sVector const& p1,
                              sVector const& p2, sColor color, Texture* texture, sTexcoord uv0,
                              sTexcoord uv1, sTexcoord uv2) {
  sDrawTexturedTriangleFCommand* command =
      beginRecord<sDrawTexturedTriangleFCommand>(this, eDrawTexturedTriangleF, viewMask);
  command->point[0] = p0;
  command->point[1] = p1;
  command->point[2] = p2;
  command->color = color;
  // The record holds the pointer and this method takes no reference, so the texture has to stay
  // alive until the views of the frame have been drawn.
  command->texture = texture;
  command->texcoord[0] = uv0;
  command->texcoord[1] = uv1;
  command->texcoord[2] = uv2;
}

void ToolSystem::drawTriangle(unsigned int viewMask, sVector const& p0, sVector const& p1,
                              sVector const& p2, sColor c0, sColor c1, sColor c2, Texture* texture,
                              sTexcoord uv0, sTexcoord uv1, sTexcoord uv2) {
  sDrawTexturedTriangleGCommand* command =
      beginRecord<sDrawTexturedTriangleGCommand>(this, eDrawTexturedTriangleG, viewMask);
  command->point[0] = p0;
  command->point[1] = p1;
  command->point[2] = p2;
  command->color[0] = c0;
  command->color[1] = c1;
  command->color[2] = c2;
  command->texture = texture;
  command->texcoord[0] = uv0;
  command->texcoord[1] = uv1;
  command->texcoord[2] = uv2;
}

// Two opposite corners are enough for a record; the other two are worked out when the rectangle is
// replayed.
void ToolSystem::drawRect(unsigned int viewMask, sVector const& topLeft, sVector const& bottomRight,
                          sColor color) {
  sDrawRectFCommand* command = beginRecord<sDrawRectFCommand>(this, eDrawRectF, viewMask);
  command->point[0] = topLeft;
  command->point[1] = bottomRight;
  command->color = color;
}

void ToolSystem::drawRect(unsigned int viewMask, sVector const& topLeft, sVector const& bottomRight,
                          sColor c0, sColor c1, sColor c2, sColor c3) {
  sDrawRectGCommand* command = beginRecord<sDrawRectGCommand>(this, eDrawRectG, viewMask);
  command->point[0] = topLeft;
  command->point[1] = bottomRight;
  // The colours run top left, top right, bottom left, bottom right, the order in which the replay
  // writes the corners.
  command->color[0] = c0;
  command->color[1] = c1;
  command->color[2] = c2;
  command->color[3] = c3;
}

void ToolSystem::drawRect(unsigned int viewMask, sVector const& topLeft, sVector const& bottomRight,
                          sColor color, Texture* texture, sTexcoord uv0, sTexcoord uv1) {
  sDrawTexturedRectFCommand* command =
      beginRecord<sDrawTexturedRectFCommand>(this, eDrawTexturedRectF, viewMask);
  command->point[0] = topLeft;
  command->point[1] = bottomRight;
  command->color = color;
  command->texture = texture;
  command->texcoord[0] = uv0;
  command->texcoord[1] = uv1;
}

void ToolSystem::drawRect(unsigned int viewMask, sVector const& topLeft, sVector const& bottomRight,
                          sColor c0, sColor c1, sColor c2, sColor c3, Texture* texture,
                          sTexcoord uv0, sTexcoord uv1) {
  sDrawTexturedRectGCommand* command =
      beginRecord<sDrawTexturedRectGCommand>(this, eDrawTexturedRectG, viewMask);
  command->point[0] = topLeft;
  command->point[1] = bottomRight;
  command->color[0] = c0;
  command->color[1] = c1;
  command->color[2] = c2;
  command->color[3] = c3;
  command->texture = texture;
  command->texcoord[0] = uv0;
  command->texcoord[1] = uv1;
}

// The record comes from the front of the command buffer and its text from the back. draw() walks
// the front part alone, so characters are never read as a record header. The text must not be
// null, and the copy lasts until the next preprocess() clears the buffer.
void ToolSystem::drawString(unsigned int viewMask, sVector const& position, const char* text,
                            unsigned int size, sColor color) {
  sDrawStringCommand* command = beginRecord<sDrawStringCommand>(this, eDrawString, viewMask);
  // The caller's buffer may change or go before the views are drawn.
  const std::size_t bytes = std::strlen(text) + 1;
  // The length includes the closing zero, because the replay measures the copy with strlen again.
  // The text "abc" asks for -4, with no alignment needed for characters.
  char* copy = static_cast<char*>(mpCommandBuffer->allocate(backRequest(bytes), 1));
  std::memcpy(copy, text, bytes);
  command->position = position;
  command->text = copy;
  command->characterSize = size;
  command->color = color;
}

// ---------------------------------------------------------------------------------------------
// Replay

void ToolSystem::draw(DrawContext* context) {
  context->setDrawLevel(kOverlayDrawLevel, 0);
  context->setBlendMode(DrawContext::eBlendModeAlpha);
  // Textured records and recorded texts share this filtering and combine mode, since no case below
  // sets its own.
  context->setTextureFiltering(DrawContext::eTextureFilteringLinear);
  context->setTextureCombineMode(DrawContext::eTextureCombineModulate);
  // A record's mask has 16 bits, so a match is possible for views 0 to 15. A mask of 0x0041 shows
  // a record in views 0 and 6.
  const u32 bit = 1u << context->getView();
  const char* base = static_cast<const char*>(mpCommandBuffer->getHeap());
  // This is the size of the front part, where the records lie; the copied texts at the back are
  // left out.
  const unsigned int used = mpCommandBuffer->getUsedSizeFw();
  for (unsigned int offset = 0; offset < used;) {
    const sCommand* command = reinterpret_cast<const sCommand*>(base + offset);
    // The step comes before the test below, so that a skipped record still moves the walk on. A
    // record size of 0 would keep the loop at the same place for good.
    offset += command->size;
    if (!(command->viewMask & bit) || command->kind >= eCommandKindNum) continue;
    switch (command->kind) {
      case eDrawLineF: {
        const sDrawLineFCommand* c = static_cast<const sDrawLineFCommand*>(command);
        // The declaration is set again for each shape because the record before it may have left
        // the textured one, and the vertices written next must have the matching layout.
        context->setVertexDecl(DrawContext::eVertexDeclUntextured);
        // One colour goes to both ends, so the flat and the graded records share a single drawing
        // method. The other flat kinds repeat their colour in the same way.
        drawLine(context, c->point[0], c->point[1], c->color, c->color);
        break;
      }
      case eDrawLineG: {
        const sDrawLineGCommand* c = static_cast<const sDrawLineGCommand*>(command);
        context->setVertexDecl(DrawContext::eVertexDeclUntextured);
        drawLine(context, c->point[0], c->point[1], c->color[0], c->color[1]);
        break;
      }
      case eDrawTriangleF: {
        const sDrawTriangleFCommand* c = static_cast<const sDrawTriangleFCommand*>(command);
        context->setVertexDecl(DrawContext::eVertexDeclUntextured);
        drawTriangle(context, c->point[0], c->point[1], c->point[2], c->color, c->color, c->color);
        break;
      }
      case eDrawTriangleG: {
        const sDrawTriangleGCommand* c = static_cast<const sDrawTriangleGCommand*>(command);
        context->setVertexDecl(DrawContext::eVertexDeclUntextured);
        drawTriangle(context, c->point[0], c->point[1], c->point[2], c->color[0], c->color[1],
                     c->color[2]);
        break;
      }
      case eDrawTexturedTriangleF: {
        const sDrawTexturedTriangleFCommand* c =
            static_cast<const sDrawTexturedTriangleFCommand*>(command);
        // Texture and declaration must be set before drawTriangle() asks for vertices, as the
        // DrawContext overloads write vertices and set no state themselves.
        context->setTexture(c->texture);
        context->setVertexDecl(DrawContext::eVertexDeclTextured);
        drawTriangle(context, c->point[0], c->point[1], c->point[2], c->color, c->color, c->color,
                     c->texcoord[0], c->texcoord[1], c->texcoord[2]);
        break;
      }
      case eDrawTexturedTriangleG: {
        const sDrawTexturedTriangleGCommand* c =
            static_cast<const sDrawTexturedTriangleGCommand*>(command);
        context->setTexture(c->texture);
        context->setVertexDecl(DrawContext::eVertexDeclTextured);
        drawTriangle(context, c->point[0], c->point[1], c->point[2], c->color[0], c->color[1],
                     c->color[2], c->texcoord[0], c->texcoord[1], c->texcoord[2]);
        break;
      }
      case eDrawRectF: {
        const sDrawRectFCommand* c = static_cast<const sDrawRectFCommand*>(command);
        context->setVertexDecl(DrawContext::eVertexDeclUntextured);
        drawRect(context, c->point[0], c->point[1], c->color, c->color, c->color, c->color);
        break;
      }
      case eDrawRectG: {
        const sDrawRectGCommand* c = static_cast<const sDrawRectGCommand*>(command);
        context->setVertexDecl(DrawContext::eVertexDeclUntextured);
        drawRect(context, c->point[0], c->point[1], c->color[0], c->color[1], c->color[2],
                 c->color[3]);
        break;
      }
      case eDrawTexturedRectF: {
        const sDrawTexturedRectFCommand* c = static_cast<const sDrawTexturedRectFCommand*>(command);
        context->setTexture(c->texture);
        context->setVertexDecl(DrawContext::eVertexDeclTextured);
        drawRect(context, c->point[0], c->point[1], c->color, c->color, c->color, c->color,
                 c->texcoord[0], c->texcoord[1]);
        break;
      }
      case eDrawTexturedRectG: {
        const sDrawTexturedRectGCommand* c = static_cast<const sDrawTexturedRectGCommand*>(command);
        context->setTexture(c->texture);
        context->setVertexDecl(DrawContext::eVertexDeclTextured);
        drawRect(context, c->point[0], c->point[1], c->color[0], c->color[1], c->color[2],
                 c->color[3], c->texcoord[0], c->texcoord[1]);
        break;
      }
      case eDrawString: {
        const sDrawStringCommand* c = static_cast<const sDrawStringCommand*>(command);
        // No state is set here because this drawString() chooses the font texture and the textured
        // declaration itself.
        drawString(context, c->position, c->text, c->characterSize, c->color);
        break;
      }
      default:
        break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Immediate primitives into a given context

void ToolSystem::drawLine(DrawContext* context, sVector const& p0, sVector const& p1, sColor c0,
                          sColor c1) {
  Vertex* vertex = static_cast<Vertex*>(context->allocateVertices(DrawContext::ePrimitiveLines, 2));
  setVertex(&vertex[0], p0, c0);
  setVertex(&vertex[1], p1, c1);
}

void ToolSystem::drawLine(DrawContext* context, sPoint const& p0, sPoint const& p1, sColor c0,
                          sColor c1) {
  drawLine(context, toVector(p0), toVector(p1), c0, c1);
}

void ToolSystem::drawTriangle(DrawContext* context, sVector const& p0, sVector const& p1,
                              sVector const& p2, sColor c0, sColor c1, sColor c2) {
  Vertex* vertex =
      static_cast<Vertex*>(context->allocateVertices(DrawContext::ePrimitiveTriangles, 3));
  setVertex(&vertex[0], p0, c0);
  setVertex(&vertex[1], p1, c1);
  setVertex(&vertex[2], p2, c2);
}

void ToolSystem::drawTriangle(DrawContext* context, sPoint const& p0, sPoint const& p1,
                              sPoint const& p2, sColor c0, sColor c1, sColor c2) {
  drawTriangle(context, toVector(p0), toVector(p1), toVector(p2), c0, c1, c2);
}

// Expects the textured declaration and the texture to be set on the context already; the texture
// is not a parameter here.
void ToolSystem::drawTriangle(DrawContext* context, sVector const& p0, sVector const& p1,
                              sVector const& p2, sColor c0, sColor c1, sColor c2, sTexcoord uv0,
                              sTexcoord uv1, sTexcoord uv2) {
  TexturedVertex* vertex =
      static_cast<TexturedVertex*>(context->allocateVertices(DrawContext::ePrimitiveTriangles, 3));
  setVertex(&vertex[0], p0, c0, uv0);
  setVertex(&vertex[1], p1, c1, uv1);
  setVertex(&vertex[2], p2, c2, uv2);
}

void ToolSystem::drawTriangle(DrawContext* context, sPoint const& p0, sPoint const& p1,
                              sPoint const& p2, sColor c0, sColor c1, sColor c2, sTexcoord uv0,
                              sTexcoord uv1, sTexcoord uv2) {
  drawTriangle(context, toVector(p0), toVector(p1), toVector(p2), c0, c1, c2, uv0, uv1, uv2);
}

// The corners go out row by row, top left, top right, bottom left, bottom right, and not around
// the outline. c0 to c3 follow that order, so a change to one has to be made to the other, and to
// the textured form below.
void ToolSystem::drawRect(DrawContext* context, sVector const& topLeft, sVector const& bottomRight,
                          sColor c0, sColor c1, sColor c2, sColor c3) {
  Vertex* vertex = static_cast<Vertex*>(context->allocateVertices(DrawContext::ePrimitiveQuads, 4));
  setVertex(&vertex[0], topLeft, c0);
  setVertex(&vertex[1], sVector(bottomRight.x, topLeft.y), c1);
  setVertex(&vertex[2], sVector(topLeft.x, bottomRight.y), c2);
  setVertex(&vertex[3], bottomRight, c3);
}

void ToolSystem::drawRect(DrawContext* context, sRect const& rect, sColor c0, sColor c1, sColor c2,
                          sColor c3) {
  // The right and bottom values are used as the far edges as they stand: a rectangle from left 10
  // to right 20 is 10 units wide.
  drawRect(context, toVector(sPoint(rect.left, rect.top)),
           toVector(sPoint(rect.right, rect.bottom)), c0, c1, c2, c3);
}

void ToolSystem::drawRect(DrawContext* context, sVector const& topLeft, sVector const& bottomRight,
                          sColor c0, sColor c1, sColor c2, sColor c3, sTexcoord uv0,
                          sTexcoord uv1) {
  TexturedVertex* vertex =
      static_cast<TexturedVertex*>(context->allocateVertices(DrawContext::ePrimitiveQuads, 4));
  setVertex(&vertex[0], topLeft, c0, uv0);
  // uv0 belongs to the top left corner and uv1 to the bottom right one. The other two corners mix
  // them, taking u from the side they are on and v from their row.
  setVertex(&vertex[1], sVector(bottomRight.x, topLeft.y), c1, sTexcoord(uv1.x, uv0.y));
  setVertex(&vertex[2], sVector(topLeft.x, bottomRight.y), c2, sTexcoord(uv0.x, uv1.y));
  setVertex(&vertex[3], bottomRight, c3, uv1);
}

void ToolSystem::drawRect(DrawContext* context, sRect const& rect, sColor c0, sColor c1, sColor c2,
                          sColor c3, sTexcoord uv0, sTexcoord uv1) {
  drawRect(context, toVector(sPoint(rect.left, rect.top)),
           toVector(sPoint(rect.right, rect.bottom)), c0, c1, c2, c3, uv0, uv1);
}

// ---------------------------------------------------------------------------------------------
// Text

// Positions are in 1/65536 units (sFixed words), widened so that no edge overflows.
void ToolSystem::writeCharacters(DrawContext* context, const char* text, unsigned int count,
                                 s64 left, s64 top, s64 size, sColor color) {
  TexturedVertex* vertex = static_cast<TexturedVertex*>(
      context->allocateVertices(DrawContext::ePrimitiveQuads, 4 * count));
  const sFixed y0 = fixedFromRaw(top);
  const sFixed y1 = fixedFromRaw(top + 2 * size);
  for (unsigned int i = 0; i < count; ++i, vertex += 4) {
    const unsigned char code = static_cast<unsigned char>(text[i]);
    // Negative cells (codes below 32 and from 160 up) stay negative for OpenGL, which reads
    // the coordinates as signed 16-bit texels: outside the texture.
    const u16 u0 = static_cast<u16>(font::getCellU(code));
    const u16 v0 = static_cast<u16>(font::getCellV(code));
    // The sum wraps in 16 bits just as the start does. A cell starting at -1 is stored as 65535,
    // and its far edge still lies one cell width further on when both are read as signed.
    const u16 u1 = static_cast<u16>(u0 + font::kCellWidth);
    const u16 v1 = static_cast<u16>(v0 + font::kCellHeight);
    // Both edges are computed from the index instead of adding up, so the right edge of one
    // character is exactly the left edge of the next and no gap opens between them.
    const sFixed x0 = fixedFromRaw(left + static_cast<s64>(i) * size);
    const sFixed x1 = fixedFromRaw(left + static_cast<s64>(i + 1) * size);
    setVertex(&vertex[0], sVector(x0, y0), color, sTexcoord(u0, v0));
    setVertex(&vertex[1], sVector(x1, y0), color, sTexcoord(u1, v0));
    setVertex(&vertex[2], sVector(x0, y1), color, sTexcoord(u0, v1));
    setVertex(&vertex[3], sVector(x1, y1), color, sTexcoord(u1, v1));
  }
}

namespace {

// A text longer than one vertex request is drawn in several requests of at most 256
// characters, each the next run of cells. An empty text still makes its one request of no
// vertices, which the draw context stops on: callers pass texts of at least one character.
template <typename Write>
void writeInRuns(unsigned int count, s64 size, s64 left, Write write) {
  unsigned int done = 0;
  do {
    const unsigned int remaining = count - done;
    const unsigned int run = remaining < ToolSystem::kCharactersPerRequest
                                 ? remaining
                                 : ToolSystem::kCharactersPerRequest;
    write(done, run, left + static_cast<s64>(done) * size);
    done += run;
  } while (done < count);
}

unsigned int textLength(const char* text) {
  const std::size_t length = std::strlen(text);
  // A longer text is cut at the largest count an unsigned int holds, instead of wrapping round to
  // a small one.
  return length < 0xFFFFFFFFu ? static_cast<unsigned int>(length) : 0xFFFFFFFFu;
}

}  // namespace

// Draws the whole text with no clip test of its own. It serves the replay, where positions are
// fixed point and may lie between whole units.
void ToolSystem::drawString(DrawContext* context, sVector const& position, const char* text,
                            unsigned int size, sColor color) {
  context->setTexture(mpFontTexture);
  context->setVertexDecl(DrawContext::eVertexDeclTextured);
  // size counts whole units, while positions are raw fixed-point words. Widening before the
  // multiplication keeps a large size from overflowing 32 bits.
  const s64 fixedSize = static_cast<s64>(size) * 65536;
  const s64 top = position.y.mValue;
  writeInRuns(textLength(text), fixedSize, position.x.mValue,
              [&](unsigned int first, unsigned int run, s64 left) {
                writeCharacters(context, text + first, run, left, top, fixedSize, color);
              });
}

// Draws as many leading characters as fit the clip rectangle, or nothing when the first cell would
// cross any of its edges. Unlike the overload above it does not set the vertex declaration, so the
// caller must have chosen the textured one, as pushTextContext() does.
void ToolSystem::drawString(DrawContext* context, sPoint const& position, const char* text,
                            unsigned int size, sColor color, sRect const& clip) {
  context->setTexture(mpFontTexture);
  // The sums below are made in 64 bits, so a position or clip edge near the integer limit cannot
  // overflow and pass the test wrongly.
  const s64 x = position.x;
  const s64 y = position.y;
  const s64 width = size;
  if (x < clip.left || y < clip.top || x + width > clip.right || y + 2 * width > clip.bottom)
    return;
  // Characters up to the first whose cell would pass the right edge; the first one fits.
  const unsigned int length = textLength(text);
  unsigned int count = length;
  // A size of 0 would divide by zero below; such a text keeps its full count.
  if (width != 0) {
    // With x = 10, a right edge of 100 and size 8 this gives 90 / 8 = 11 characters, the last one
    // ending at 98. The test above ensures a result of at least 1.
    const s64 fitting = (static_cast<s64>(clip.right) - x) / width;
    if (fitting < static_cast<s64>(count)) count = static_cast<unsigned int>(fitting);
  }
  const s64 fixedSize = width * 65536;
  const s64 top = y * 65536;
  writeInRuns(count, fixedSize, x * 65536, [&](unsigned int first, unsigned int run, s64 left) {
    writeCharacters(context, text + first, run, left, top, fixedSize, color);
  });
}

// ---------------------------------------------------------------------------------------------
// Drawing into the frame context

void ToolSystem::requireFrameContext() const {
  // The pointer is set between preprocess() and postprocess(), so a call outside that period is
  // reported here.
  DEV_CHECK(mpContext != nullptr, "Can't draw this period.");
}

// Sets up the frame context for text. Callers share that one context and it keeps what the last
// call left, so view, levels, target, rectangles and texture are all set again. The lock must be
// held and requireFrameContext() passed before this is called.
void ToolSystem::pushTextContext(unsigned int view, unsigned int drawLevel, unsigned int subLevel,
                                 sRect const& scissor, DrawContext::eTextureFiltering filtering) {
  ViewSystem* views = ViewSystem::getInstance();
  mpContext->setView(view);
  mpContext->setDrawLevel(drawLevel, subLevel);
  mpContext->setRenderTarget(nullptr);
  mpContext->setBlendMode(DrawContext::eBlendModeAlpha);
  mpContext->setViewport(views->getViewport(view));
  mpContext->setScissorRect(scissor);
  mpContext->setProjectionRect(views->getProjection(view));
  mpContext->setVertexDecl(DrawContext::eVertexDeclTextured);
  mpContext->setTextureFiltering(filtering);
  mpContext->setTexture(mpFontTexture);
}

void ToolSystem::drawString(sPoint const& position, const char* text, unsigned int size,
                            sColor color) {
  // The lock is held until the vertices are written. Otherwise another thread's drawing could
  // change the context's state between the set-up and the text.
  LockGuard<ToolSystem> hold(*this);
  requireFrameContext();
  const sRect viewport = ViewSystem::getInstance()->getViewport(kWindowTextView);
  pushTextContext(kWindowTextView, 0, 0, viewport, DrawContext::eTextureFilteringNearest);
  // The clip of the whole coordinate range: only a negative position drops the text.
  drawString(mpContext, position, text, size, color, sRect::Max);
}

void ToolSystem::drawString(Context const& context, sPoint const& position, const char* text,
                            unsigned int size, sColor color) {
  LockGuard<ToolSystem> hold(*this);
  requireFrameContext();
  // The view is checked before its rectangles are read.
  mpContext->setView(context.view);
  // The intersection lets a caller narrow the drawing area but not reach outside the view's own
  // viewport.
  const sRect scissor = ViewSystem::getInstance()->getViewport(context.view) & context.scissor;
  pushTextContext(context.view, context.drawLevel, context.subLevel, scissor,
                  static_cast<DrawContext::eTextureFiltering>(context.filtering));
  drawString(mpContext, position, text, size, color, sRect::Max);
}

// Sets the frame context for shapes from the caller's Context. The calling method must hold the
// lock and keep it until its vertices are written. textured has to match the overload called next,
// as it selects the vertex layout.
void ToolSystem::pushCommonContext(Context const& context, bool textured) {
  requireFrameContext();
  mpContext->setView(context.view);
  ViewSystem* views = ViewSystem::getInstance();
  const sRect viewport = views->getViewport(context.view);
  mpContext->setDrawLevel(context.drawLevel, context.subLevel);
  mpContext->setRenderTarget(nullptr);
  mpContext->setBlendMode(static_cast<DrawContext::eBlendMode>(context.blendMode));
  mpContext->setViewport(viewport);
  mpContext->setScissorRect(viewport & context.scissor);
  mpContext->setProjectionRect(views->getProjection(context.view));
  if (textured) {
    mpContext->setVertexDecl(DrawContext::eVertexDeclTextured);
    mpContext->setTextureFiltering(static_cast<DrawContext::eTextureFiltering>(context.filtering));
    mpContext->setTexture(context.texture);
  } else {
    // The texture and filtering of an earlier call stay set in this case, as untextured vertices
    // carry no coordinates to use them with. A later textured call sets both itself.
    mpContext->setVertexDecl(DrawContext::eVertexDeclUntextured);
  }
}

void ToolSystem::drawRect(Context const& context, sRect const& rect, sColor c0, sColor c1,
                          sColor c2, sColor c3, sTexcoord uv0, sTexcoord uv1) {
  LockGuard<ToolSystem> hold(*this);
  pushCommonContext(context, true);
  drawRect(mpContext, rect, c0, c1, c2, c3, uv0, uv1);
}

// Takes no lock, because the overload it forwards to takes it around both the set-up and the
// drawing. The other one-colour forms below work the same way.
void ToolSystem::drawRect(Context const& context, sRect const& rect, sColor color, sTexcoord uv0,
                          sTexcoord uv1) {
  drawRect(context, rect, color, color, color, color, uv0, uv1);
}

void ToolSystem::drawRect(Context const& context, sRect const& rect, sColor c0, sColor c1,
                          sColor c2, sColor c3) {
  LockGuard<ToolSystem> hold(*this);
  pushCommonContext(context, false);
  drawRect(mpContext, rect, c0, c1, c2, c3);
}

void ToolSystem::drawRect(Context const& context, sRect const& rect, sColor color) {
  drawRect(context, rect, color, color, color, color);
}

void ToolSystem::drawTriangle(Context const& context, sPoint const& p0, sPoint const& p1,
                              sPoint const& p2, sColor c0, sColor c1, sColor c2, sTexcoord uv0,
                              sTexcoord uv1, sTexcoord uv2) {
  LockGuard<ToolSystem> hold(*this);
  pushCommonContext(context, true);
  drawTriangle(mpContext, p0, p1, p2, c0, c1, c2, uv0, uv1, uv2);
}

void ToolSystem::drawTriangle(Context const& context, sPoint const& p0, sPoint const& p1,
                              sPoint const& p2, sColor color, sTexcoord uv0, sTexcoord uv1,
                              sTexcoord uv2) {
  drawTriangle(context, p0, p1, p2, color, color, color, uv0, uv1, uv2);
}

// Leaving out the texture coordinates selects the untextured layout, so a texture named in the
// Context is not used here.
void ToolSystem::drawTriangle(Context const& context, sPoint const& p0, sPoint const& p1,
                              sPoint const& p2, sColor c0, sColor c1, sColor c2) {
  LockGuard<ToolSystem> hold(*this);
  pushCommonContext(context, false);
  drawTriangle(mpContext, p0, p1, p2, c0, c1, c2);
}

void ToolSystem::drawTriangle(Context const& context, sPoint const& p0, sPoint const& p1,
                              sPoint const& p2, sColor color) {
  drawTriangle(context, p0, p1, p2, color, color, color);
}

// Lines come in the untextured form alone, so of the Context they use the view, levels, blend mode
// and scissor, but neither texture nor filtering.
void ToolSystem::drawLine(Context const& context, sPoint const& p0, sPoint const& p1, sColor c0,
                          sColor c1) {
  LockGuard<ToolSystem> hold(*this);
  pushCommonContext(context, false);
  drawLine(mpContext, p0, p1, c0, c1);
}

void ToolSystem::drawLine(Context const& context, sPoint const& p0, sPoint const& p1,
                          sColor color) {
  drawLine(context, p0, p1, color, color);
}
