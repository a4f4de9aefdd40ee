/*
 * Collects a frame's draw and clear records, sorts them and replays them as OpenGL calls.
 * preprocess() empties the command buffer and refills the list of free contexts; postprocess()
 * closes the contexts, enters the end record and sorts; executeCommand() then walks the sorted
 * list. The replay keeps a shadow of the driver's state and one pending batch of vertices: with
 * the state cache on, a cached setting that would not change is not sent, and one that does change
 * first draws the batch under the old state. A sweep after the replay deletes released textures
 * whose protection has run out.
 */
#include "engine/rendersystem.h"

#include <cstddef>
#include <cstring>

#include "engine/application.h"
#include "engine/commandsort.h"
#include "engine/drawcontext.h"
#include "engine/jobsystem.h"
#include "engine/renderobject.h"
#include "engine/toolsystem.h"
#include "engine/upcalls.h"
#include "foundation/debug.h"
#include "foundation/singleton.h"
#include "object/property.h"
#include "object/upcalls.h"
#include "platform/gl.h"
#include "platform/window.h"

RenderSystem* RenderSystem::mpInstance = nullptr;

static_assert(sizeof(RenderSystem::sDrawCommand) % RenderSystem::kCommandAlignment == 0,
              "Draw records lie back to back at their alignment");
static_assert(sizeof(RenderSystem::sClearCommand) % RenderSystem::kCommandAlignment == 0,
              "Clear records lie back to back at their alignment");

namespace {

const unsigned int kIndicesPerQuad = 6;
const unsigned int kRequiredTextureSize = 1024;
// Values no record carries, so that the first textured record sets both.
const unsigned int kUnsetTextureState = 2;
// A joined draw holds at most what the shared quad indices reach.
const unsigned int kBatchVertexNum = RenderSystem::kQuadNum * 4;
// Vertices per primitive of the four list kinds: points, lines, triangles, quads.
const unsigned int kPrimitiveVertices[4] = {1, 2, 3, 4};

// The leading "major.minor" of a version string, without the locale: 2.1 gives 21 when
// scaled by ten; only the first digit after the point counts.
unsigned int versionTimesTen(const char* version) {
  // Null, or a string that does not begin with a digit, gives 0, which the caller takes as too
  // old. The guard on major stops it at 9999 at most, so a long run of digits cannot overflow.
  // "2.10" gives 21 and "10.3" gives 103.
  if (!version) return 0;
  unsigned int major = 0;
  const char* p = version;
  bool any = false;
  while (*p >= '0' && *p <= '9') {
    if (major < 1000) major = major * 10 + static_cast<unsigned int>(*p - '0');
    ++p;
    any = true;
  }
  if (!any) return 0;
  unsigned int minor = 0;
  if (*p == '.' && p[1] >= '0' && p[1] <= '9') minor = static_cast<unsigned int>(p[1] - '0');
  return major * 10 + minor;
}

sRect windowRect() { return sRect(Application::getInstance()->getWindowSize()); }

// True when the record is an opaque quad list, into the window, whose first quad covers every
// pixel of it: nothing of the frame's clear, nor of the records before it, stays in the picture.
bool coversWindow(const RenderSystem::sCommand* command, sRect const& window) {
  if (command->type != RenderSystem::eCommandDraw) return false;
  const auto* draw = static_cast<const RenderSystem::sDrawCommand*>(command);
  const u32 flags = draw->flags;
  // Blend mode 0 replaces the pixels below, while the other modes mix with them and so cannot hide
  // them. A list of fewer than four vertices holds no whole quad.
  if (draw->target || (flags & RenderSystem::kBlendModeMask) != 0 ||
      ((flags >> RenderSystem::kPrimitiveShift) & RenderSystem::kPrimitiveMask) !=
          DrawContext::ePrimitiveQuads ||
      ((flags >> RenderSystem::kVertexCountShift) & RenderSystem::kVertexCountMask) < 4)
    return false;
  // Drawing coordinates are the window's pixels, and nothing clips inside the window.
  if (draw->viewport != window || draw->projection != window || (draw->scissor & window) != window)
    return false;
  // The textured bit selects the vertex layout and with it the stride. The offsets of x and y are
  // taken from sGLVertex for both layouts, so both must keep the position in the same place.
  const bool textured = ((flags >> RenderSystem::kTexturedShift) & 1u) != 0;
  const std::size_t stride =
      textured ? sizeof(RenderSystem::sGLTexturedVertex) : sizeof(RenderSystem::sGLVertex);
  const char* base = static_cast<const char*>(draw->vertices);
  float x[4];
  float y[4];
  for (int i = 0; i < 4; ++i) {
    std::memcpy(&x[i], base + i * stride + offsetof(RenderSystem::sGLVertex, x), sizeof(float));
    std::memcpy(&y[i], base + i * stride + offsetof(RenderSystem::sGLVertex, y), sizeof(float));
  }
  // Top left, top right, bottom left, bottom right of one upright rectangle around the window:
  // its two triangles reach every pixel centre.
  const float right = static_cast<float>(window.right);
  const float bottom = static_cast<float>(window.bottom);
  // For a window of 800 x 600 the corners (0, 0), (800, 0), (0, 600), (800, 600) pass. With the
  // right edge at 799 the test fails, since a column of the clear colour could still show.
  return x[0] == x[2] && x[1] == x[3] && y[0] == y[1] && y[2] == y[3] && x[0] <= 0.0f &&
         y[0] <= 0.0f && x[1] >= right && y[2] >= bottom;
}

// The pointer is the one given to WindowSizeListeners::join(). The new size is not used here,
// because reset() asks the application for it.
void resetForWindowSize(void* render, sSize const&) { static_cast<RenderSystem*>(render)->reset(); }

}  // namespace

QUORVEL_SINGLETON_CREATE(RenderSystem)
QUORVEL_SINGLETON_DESTROY_FINDABLE(RenderSystem)

RenderSystem::RenderSystem()
    : mpRenderContext(nullptr),
      mFramebuffer(0),
      mTargetBound(false),
      mpQuadIndices(nullptr),
      mpBatchVertices(nullptr),
      mBatch(),
      mDriver(),
      mDriverStateCache(true),
      mGLDrawCallNum(0),
      mGLStateCallNum(0),
      mpContexts(nullptr),
      mFreeContext(),
      mDrawCommandNum(0),
      mpCommandBuffer(nullptr),
      mppEntry(),
      mppSorted(nullptr),
      mEntryNum(0),
      mTextures(256),
      mBuildFrame(0),
      mExecuteFrame(0) {
  QUORVEL_SINGLETON_CLAIM(RenderSystem);
  mFreeContext.reserve(kContextNum);
  init();
  setProcessEnable(true, true, true);
  WindowSizeListeners::join(resetForWindowSize, this);
  DEV_TRACE("RenderSystem : start.\n");
}

RenderSystem::~RenderSystem() {
  // Leaves the listeners before anything is torn down, so that a change of window size cannot call
  // reset() on a half-destroyed system.
  WindowSizeListeners::leave(this);
  cleanUp();
  DEV_TRACE("RenderSystem : end.\n");
  if (mpInstance == this) mpInstance = nullptr;
}

void RenderSystem::makeUIList(List<UIBase>& list) {
  const InspectorWidgets::sOptions readOnly = {true, 0, ~0u, 0, 0, 0};
  InspectorWidgets::add(list, InspectorWidgets::eEditorParameter,
                        new ReferenceProperty<u32>("DrawCommandNum", &mDrawCommandNum, 0),
                        readOnly);
}

void RenderSystem::setup() {
  // The overlay returns its frame context before the frame closes, and its font texture
  // before the leak check.
  addPostprocessDependency(ToolSystem::getInstance());
  addDestroyDependency(ToolSystem::getInstance());
}

// ---------------------------------------------------------------------------------------------
// Set-up and tear-down

void RenderSystem::init() {
  DEV_TRACE("RenderSystem : initializing...\n");
  platform::Window* window = Application::getInstance()->getWindowHandle();
  if (window) platform::makeWindowContextCurrent(window);
  if (window && platform::isGLContextCurrent()) {
    // A non-null mpRenderContext is the mark that OpenGL may be called: executeCommand(), reset()
    // and cleanUp() all test it.
    mpRenderContext = window;
    initGL();
  } else {
    // Nothing can be drawn; frames still run and record, and the replay does nothing.
    DEV_TRACE("RenderSystem : OpenGL context is not available.\n");
  }

  // The indices are 16-bit, so four times kQuadNum must not exceed 65536.
  mpQuadIndices = static_cast<u16*>(allocate(kQuadNum * kIndicesPerQuad * sizeof(u16)));
  for (unsigned int i = 0; i < kQuadNum; ++i) {
    // Quad i takes the vertices 4i to 4i + 3: quad 2 gets the indices 8, 9, 10 and 9, 10, 11.
    const u16 first = static_cast<u16>(4 * i);
    u16* quad = mpQuadIndices + kIndicesPerQuad * i;
    // Top left, top right, bottom left; then top right, bottom left, bottom right.
    quad[0] = first;
    quad[1] = static_cast<u16>(first + 1);
    quad[2] = static_cast<u16>(first + 2);
    quad[3] = static_cast<u16>(first + 1);
    quad[4] = static_cast<u16>(first + 2);
    quad[5] = static_cast<u16>(first + 3);
  }
  // Sized by the textured layout for a full batch of kBatchVertexNum vertices; plain and textured
  // batches take turns in this one array.
  mpBatchVertices = static_cast<char*>(allocate(kBatchVertexNum * sizeof(sGLTexturedVertex)));

  mpCommandBuffer =
      new InstantAllocator(kCommandBufferSize, "CommandBuffer", System::getAllocator(), true);
  // Records are entered in the first array; the sort is given both. mppSorted only refers to the
  // sort's result, which is why cleanUp() frees these two and merely clears mppSorted.
  mppEntry[0] = static_cast<sCommand**>(allocate(kEntryNum * sizeof(sCommand*)));
  mppEntry[1] = static_cast<sCommand**>(allocate(kEntryNum * sizeof(sCommand*)));
  mpContexts = new DrawContext[kContextNum];

  // Both numbers start equal. postprocess() advances the build number and executeCommand() the
  // execute number, so a texture stamped in build frame 7 loses its protection in the sweep that
  // runs with execute number 7.
  mBuildFrame = 0;
  mExecuteFrame = 0;
  mDrawCommandNum = 0;
  DEV_TRACE("RenderSystem : initializing end.\n");
}

void RenderSystem::initGL() {
  const char* version = platform::getGLString(GL_VERSION);
  DEV_TRACE("RenderSystem : GL_VERSION %s.\n", version ? version : "");
  if (versionTimesTen(version) < 20) DEV_ERROR("This application recommanded OpenGL2.0.\n");

  const char* extensions = platform::getGLString(GL_EXTENSIONS);
  if (!extensions) extensions = "";
  // The ARB extensions carry the same features under their own names.
  if (!checkExtention(extensions, "GL_EXT_texture_rectangle") &&
      !checkExtention(extensions, "GL_ARB_texture_rectangle"))
    DEV_ERROR("This application recommanded GL_EXT_texture_rectangle.\n");
  if (!checkExtention(extensions, "GL_EXT_framebuffer_object") &&
      !checkExtention(extensions, "GL_ARB_framebuffer_object"))
    DEV_ERROR("This application recommanded GL_EXT_framebuffer_object.\n");
  if (!platform::loadGLBlendEquation()) DEV_ERROR("This application recommanded OpenGL2.0.\n");
  if (!platform::loadGLFramebufferObject())
    DEV_ERROR("This application recommanded GL_EXT_framebuffer_object.\n");

  const GLint width =
      platform::getProxyRectangleTextureWidth(static_cast<GLsizei>(kRequiredTextureSize));
  if (width != static_cast<GLint>(kRequiredTextureSize))
    DEV_ERROR("This application recommanded texture size greater equal 1024.\n");

  const sRect window = windowRect();
  glViewport(0, 0, static_cast<GLsizei>(window.getWidth()),
             static_cast<GLsizei>(window.getHeight()));
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

bool RenderSystem::checkExtention(const char* extensions, const char* name) {
  const std::size_t length = std::strlen(name);
  bool found = false;
  // An empty name counts as unsupported. It must not enter the loop: strstr finds an empty string
  // everywhere, and stepping on by a length of 0 would never move forward.
  if (length != 0) {
    // The search goes on behind a rejected hit: looking for GL_EXT_texture in
    // "GL_EXT_texture_rectangle GL_EXT_texture", the first hit is followed by '_' and is passed
    // over, and the second ends the string and counts.
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + length, name)) {
      // A longer name that begins with this one is no match.
      const char next = at[length];
      if (next == ' ' || next == '\0') {
        found = true;
        break;
      }
    }
  }
  if (found) {
    DEV_TRACE("RenderSystem : OpenGL support %s.\n", name);
  } else {
    DEV_TRACE("RenderSystem : OpenGL unsupport %s.\n", name);
  }
  return found;
}

void RenderSystem::cleanUp() {
  // Deleting textures deletes OpenGL names, which needs the context.
  if (mpRenderContext) platform::makeWindowContextCurrent(mpRenderContext);
  // Without the unprotect step, this removes textures that are ended and no longer protected. One
  // that is still referenced, or still protected, stays in the list and trips the check below.
  sweep(false);
  if (!mTextures.empty()) dev_assert("Texture leak.", __FILE__, __LINE__);

  if (mpRenderContext) {
    // The framebuffer object belongs to the context, so it is unbound and deleted before the
    // context is let go.
    if (mFramebuffer != 0) {
      GLuint framebuffer = mFramebuffer;
      platform::gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
      platform::gl.deleteFramebuffers(1, &framebuffer);
      mFramebuffer = 0;
    }
    // The context itself belongs to the window, which the application closes.
    platform::clearCurrentGLContext();
    mpRenderContext = nullptr;
  }

  delete[] mpContexts;
  mpContexts = nullptr;
  deallocate(mppEntry[1]);
  deallocate(mppEntry[0]);
  mppEntry[0] = mppEntry[1] = nullptr;
  mppSorted = nullptr;
  delete mpCommandBuffer;
  mpCommandBuffer = nullptr;
  deallocate(mpBatchVertices);
  mpBatchVertices = nullptr;
  deallocate(mpQuadIndices);
  mpQuadIndices = nullptr;
}

// Deletes the registered textures that are no longer valid. With unprotect set, a stamp that the
// execute number has reached is lifted first, so a texture released during a frame goes in the
// sweep after that frame's replay. Calling it before the replay would leave records pointing at
// deleted textures.
void RenderSystem::sweep(bool unprotect) {
  for (LinkIterator<Texture> it = mTextures.begin(); it != mTextures.end();) {
    Texture* texture = *it;
    if (unprotect) texture->unprotect(mExecuteFrame);
    if (texture->isValid()) {
      ++it;
      continue;
    }
    // Unlinked before it is deleted, so that the list holds no dangling pointer; remove() supplies
    // the iterator to go on with.
    it = mTextures.remove(it);
    delete texture;
  }
}

// ---------------------------------------------------------------------------------------------
// The frame

void RenderSystem::preprocess() {
  // This gives back the memory of the previous frame's records, so nothing may read them from here
  // on. mppSorted is cleared with them: a replay without a new sort then sweeps and draws nothing.
  mpCommandBuffer->clear();
  mEntryNum.setDirect(0);
  mppSorted = nullptr;
  mFreeContext.clear();
  for (unsigned int i = 0; i < kContextNum; ++i) {
    mpContexts[i].init();
    mpContexts[i].setup();
    mFreeContext.push(&mpContexts[i]);
  }
}

void RenderSystem::postprocess() {
  // Closing the contexts comes before the end record and the sort, because sortCommandBuffer()
  // reads the number of entries once and a record entered later would miss the sort.
  for (unsigned int i = 0; i < kContextNum; ++i) mpContexts[i].final();
  sCommand* end = static_cast<sCommand*>(allocateCommandBuffer(sizeof(sCommand)));
  end->type = eCommandEnd;
  // The end record is sorted like the others, by its key, and the replay stops at the first one it
  // meets. Records meant to be drawn therefore need keys that sort before kEndKey.
  end->key = kEndKey;
  entryCommand(end);
  sortCommandBuffer();
  ++mBuildFrame;
}

DrawContext* RenderSystem::popContext() { return mFreeContext.pop(); }

void RenderSystem::pushContext(DrawContext* context) {
  // Flushed while the caller still holds the context: once it is back in the free list,
  // popContext() may hand it to another user.
  context->flushVertices();
  mFreeContext.push(context);
}

DrawContext* RenderSystem::getContext(unsigned int index) const { return &mpContexts[index]; }

// The alignment is the one the record sizes are asserted against, so records can follow one
// another without gaps. The memory stays usable until preprocess() clears the buffer.
void* RenderSystem::allocateCommandBuffer(unsigned int size) {
  return mpCommandBuffer->allocate(static_cast<int>(size), kCommandAlignment);
}

void RenderSystem::entryCommand(sCommand* command) {
  const unsigned int slot = static_cast<unsigned int>(mEntryNum.increment());
  if (slot >= kEntryNum) dev_assert("Command entry buffer overflow.\n", __FILE__, __LINE__);
  mppEntry[0][slot] = command;
}

void RenderSystem::entryCommand(sCommand** list, unsigned int count) {
  // One add claims count neighbouring slots, so a context's list lands in one piece and in its own
  // order.
  const unsigned int first = static_cast<unsigned int>(mEntryNum.add(static_cast<int>(count)));
  // Compared by subtraction, so that first + count cannot wrap; the first test keeps the
  // subtraction from going below zero. With first at kEntryNum - 2, a count of 2 fits and 3 is
  // refused.
  if (first > kEntryNum || count > kEntryNum - first)
    dev_assert("Command entry buffer overflow.\n", __FILE__, __LINE__);
  std::memcpy(mppEntry[0] + first, list, count * sizeof(sCommand*));
}

void RenderSystem::registTexture(Texture* texture) {
  JobSystem* jobs = JobSystem::getInstance();
  // Textures are also made inside jobs, so the list is locked, but only while the job system runs
  // several threads.
  LockGuard<RenderSystem> hold(*this, jobs && jobs->isMultiThreading());
  mTextures.addLast(texture);
}

void RenderSystem::sortCommandBuffer() {
  const unsigned int count = static_cast<unsigned int>(mEntryNum.get());
  mppSorted = CommandSort::sort(mppEntry[0], mppEntry[1], count, JobSystem::getInstance());
}

void RenderSystem::uploadWaitingTextures() {
  JobSystem* jobs = JobSystem::getInstance();
  LockGuard<RenderSystem> hold(*this, jobs && jobs->isMultiThreading());
  for (LinkIterator<Texture> it = mTextures.begin(); it != mTextures.end(); ++it) {
    Texture* texture = *it;
    // One released before its upload is swept without it.
    if (texture->isWaiting() && texture->isValid()) texture->upload();
  }
}

void RenderSystem::executeCommand() {
  // Textures made in jobs this frame exist before the replay binds anything.
  if (mpRenderContext) uploadWaitingTextures();
  // A frame that draws nothing still sweeps and advances the execute number. If it fell behind the
  // build number, stamps would lie ahead of it and released textures would be kept longer than
  // needed.
  if (!mpRenderContext || !mppSorted) {
    sweep(true);
    ++mExecuteFrame;
    return;
  }
  // These locals hold what the last record asked for, in drawing coordinates, while mDriver holds
  // what OpenGL was last given. A record equal to the one before it is thus settled here, without
  // working out any boxes.
  sRect reference = windowRect();
  sRect viewport = reference;
  sRect scissor = reference;
  sRect projection = reference;
  Texture* target = nullptr;
  Texture* texture = nullptr;
  unsigned int blendMode = 0;
  unsigned int filtering = kUnsetTextureState;
  unsigned int combineMode = kUnsetTextureState;

  mDrawCommandNum = 0;
  mGLDrawCallNum = 0;
  mGLStateCallNum = 0;
  // What the window's records draw before one that covers it is painted over, the clear too.
  const unsigned int count = static_cast<unsigned int>(mEntryNum.get());
  // The whole list is searched, not just its first record. A hit leaves out only the window's
  // clear; the records before the covering one are still replayed. With the state cache off the
  // clear is sent every frame.
  bool clearCovered = false;
  for (unsigned int i = 0;
       mDriverStateCache && !clearCovered && i < count && mppSorted[i]->type != eCommandEnd; ++i)
    clearCovered = coversWindow(mppSorted[i], reference);
  // Must precede the three calls below: it forgets the driver's state and resets mTargetBound,
  // from which they choose the direction of the rows.
  beginScene(!clearCovered);
  setViewport(viewport, reference);
  setScissor(scissor, reference);
  setProjection(projection);

  // A record for another target measures the rectangles against that target; a draw record
  // does so as a clear record does. The projection follows, since a target keeps its rows
  // top first.
  auto changeTarget = [&](Texture* newTarget) {
    if (newTarget == target) return;
    target = newTarget;
    // Comes before the rectangles are set again, because it updates mTargetBound, and
    // setViewport(), setScissor() and setProjection() all read that.
    setRenderTarget(target);
    reference = target ? sRect(target->getWidth(), target->getHeight()) : windowRect();
    setViewport(viewport, reference);
    setScissor(scissor, reference);
    setProjection(projection);
  };

  for (unsigned int i = 0; i < count && mppSorted[i]->type != eCommandEnd; ++i) {
    const sCommand* command = mppSorted[i];
    if (command->type == eCommandClear) {
      const sClearCommand* clearCommand = static_cast<const sClearCommand*>(command);
      changeTarget(clearCommand->target);
      clear(clearCommand->color, clearCommand->rect);
      continue;
    }
    if (command->type != eCommandDraw) continue;

    const sDrawCommand* draw = static_cast<const sDrawCommand*>(command);
    changeTarget(draw->target);
    const unsigned int drawBlend = draw->flags & kBlendModeMask;
    // The replay starts with blending off, which is mode 0, so a run of opaque records at the
    // start sends nothing.
    if (drawBlend != blendMode) {
      setBlendMode(drawBlend, blendMode);
      blendMode = drawBlend;
    }
    const unsigned int textured = (draw->flags >> kTexturedShift) & 1u;
    if (textured) {
      bool changed = false;
      if (draw->texture != texture) {
        texture = draw->texture;
        setTexture(texture, target);
        changed = true;
      }
      // A record may be flagged as textured and carry no texture. setTexture() has then switched
      // texturing off, and there is nothing to filter or combine.
      if (texture) {
        const unsigned int drawFiltering = (draw->flags >> kFilteringShift) & 1u;
        const unsigned int drawCombine = (draw->flags >> kCombineShift) & 1u;
        // Filtering is stored in the texture object, so a newly bound texture needs it again even
        // when the mode is the same. A combine mode sent again without need is dropped in
        // changes().
        if (changed || drawFiltering != filtering) setTextureFiltering(drawFiltering);
        if (changed || drawCombine != combineMode) setTextureCombineMode(drawCombine);
        filtering = drawFiltering;
        combineMode = drawCombine;
      }
    } else if (texture) {
      texture = nullptr;
      setTexture(nullptr, target);
    }
    // The rectangles are remembered as the record gave them, not clipped, so that changeTarget()
    // can clip them afresh against a target of another size.
    if (draw->viewport != viewport) {
      viewport = draw->viewport;
      setViewport(viewport, reference);
    }
    if (draw->scissor != scissor) {
      scissor = draw->scissor;
      setScissor(scissor, reference);
    }
    if (draw->projection != projection) {
      projection = draw->projection;
      setProjection(projection);
    }
    // The state must be complete at this point. With the cache on, the vertices may just join the
    // pending batch, which is drawn later under the state set here.
    drawVertices((draw->flags >> kPrimitiveShift) & kPrimitiveMask,
                 (draw->flags >> kVertexCountShift) & kVertexCountMask, textured, draw->vertices);
    ++mDrawCommandNum;
  }

  // Draws the last batch while its texture still exists; only then may the sweep delete textures.
  endScene();
  sweep(true);
  ++mExecuteFrame;
}

// Sends its calls without telling mDriver. That works between replays, since beginScene() forgets
// the driver's state, but in the middle of one it would leave the cache wrong.
void RenderSystem::reset() {
  if (!mpRenderContext) return;
  platform::makeWindowContextCurrent(mpRenderContext);
  const sRect window = windowRect();
  glViewport(0, 0, static_cast<GLsizei>(window.getWidth()),
             static_cast<GLsizei>(window.getHeight()));
  // The replay leaves the scissor on the last record's box; the whole new window is cleared.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

// ---------------------------------------------------------------------------------------------
// OpenGL state

void RenderSystem::forgetDriverState() {
  for (s32& value : mDriver.viewport) value = -1;
  for (s32& value : mDriver.scissor) value = -1;
  // An empty rectangle could be a real value, so projectionRows marks the projection as unknown:
  // once set, it is 0 or 1.
  mDriver.projection = sRect();
  mDriver.projectionRows = kUnknownState;
  mDriver.matrixMode = kUnknownState;
  mDriver.blend = kUnknownState;
  mDriver.blendFunction = kUnknownState;
  mDriver.blendEquation = kUnknownState;
  mDriver.texture2D = kUnknownState;
  mDriver.textureRectangle = kUnknownState;
  mDriver.boundTexture = kUnknownState;
  mDriver.filtering = kUnknownState;
  mDriver.combineMode = kUnknownState;
  mDriver.framebuffer = kUnknownState;
  mDriver.attachment = kUnknownState;
  mDriver.textureCoordinates = kUnknownState;
  mDriver.pointers = nullptr;
  mDriver.pointerLayout = kUnknownState;
}

// Tells the caller whether it must send its OpenGL call, and notes the new value. The batch is
// drawn before the caller acts, so its vertices still get the state they were recorded with. With
// texture name 3 bound, asking for 3 returns false and the batch keeps growing; asking for 4 draws
// it and returns true. calls is how many OpenGL calls the caller will make, for the count.
bool RenderSystem::changes(u32& known, u32 value, u32 calls) {
  if (mDriverStateCache && known == value) return false;
  flushBatch();
  known = value;
  mGLStateCallNum += calls;
  return true;
}

// The four numbers belong to a single glViewport or glScissor call, so a difference in one of them
// sends all four and counts once.
bool RenderSystem::changes(s32 (&known)[4], s32 const (&value)[4]) {
  if (mDriverStateCache && known[0] == value[0] && known[1] == value[1] && known[2] == value[2] &&
      known[3] == value[3])
    return false;
  flushBatch();
  for (int i = 0; i < 4; ++i) known[i] = value[i];
  ++mGLStateCallNum;
  return true;
}

void RenderSystem::beginScene(bool clearWindow) {
  // Shows the picture the previous frame replayed.
  platform::swapWindowBuffers(mpRenderContext);
  platform::makeWindowContextCurrent(mpRenderContext);
  // Texture::create() and reset() change bindings and boxes without going through mDriver, so
  // nothing known from the previous replay may be relied on.
  forgetDriverState();
  mBatch.count = 0;
  // A frame that ended in a render target starts again in the window.
  if (mFramebuffer != 0) {
    platform::gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
    ++mGLStateCallNum;
  }
  mTargetBound = false;
  glEnable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_RECTANGLE_EXT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glBlendFunc(GL_ONE, GL_ZERO);
  const sRect window = windowRect();
  glScissor(0, 0, static_cast<GLsizei>(window.getWidth()),
            static_cast<GLsizei>(window.getHeight()));
  mGLStateCallNum += 12;
  if (clearWindow) {
    glClearColor(0.3f, 0.3f, 0.3f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    mGLStateCallNum += 2;
  }
  // Without a framebuffer object none was ever bound.
  mDriver.framebuffer = 0;
  // These values must match the calls above: a wrong one would make changes() drop a call that is
  // needed. What is not set above, such as the viewport or the bound texture, stays unknown and is
  // sent on first use.
  mDriver.blend = 0;
  mDriver.texture2D = 0;
  mDriver.textureRectangle = 0;
  mDriver.textureCoordinates = 0;
  // Two factors share one word, the source in the upper half. GL_ONE is 1 and GL_ZERO is 0, so
  // this is 65536; setBlendFunction() packs them the same way.
  mDriver.blendFunction = GL_ONE * 65536u + GL_ZERO;
  mDriver.scissor[0] = 0;
  mDriver.scissor[1] = 0;
  mDriver.scissor[2] = static_cast<s32>(window.getWidth());
  mDriver.scissor[3] = static_cast<s32>(window.getHeight());
}

void RenderSystem::endScene() {
  flushBatch();
  glFlush();
  ++mGLStateCallNum;
}

void RenderSystem::clear(sColor color, sRect const& rect) {
  // The waiting vertices come before the clear in the sorted order, so they must be drawn before
  // it wipes the area.
  flushBatch();
  const sColorF colorF(color);
  glClearColor(colorF.red, colorF.green, colorF.blue, colorF.alpha);
  GLint box[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_SCISSOR_BOX, box);
  const sRect scissorBox(box[0], box[1], box[0] + box[2], box[1] + box[3]);
  if (scissorBox != rect) {
    const sRect area = scissorBox & rect;
    glScissor(area.left, area.top, static_cast<GLsizei>(area.getWidth()),
              static_cast<GLsizei>(area.getHeight()));
    glClear(GL_COLOR_BUFFER_BIT);
    // The box that was read back is restored, so mDriver.scissor remains true without being
    // touched.
    glScissor(box[0], box[1], box[2], box[3]);
    mGLStateCallNum += 5;
  } else {
    glClear(GL_COLOR_BUFFER_BIT);
    mGLStateCallNum += 3;
  }
}

// The window's rows count from the bottom in OpenGL, a texture's from row t = 0. Drawing into a
// render target keeps its top-left coordinates on the texture's rows, so that the texture reads
// back the way the drawing was laid out, like one made from pixels.
void RenderSystem::setViewport(sRect const& rect, sRect const& reference) {
  const sRect area = rect & reference;
  // In a window 600 rows high, a rectangle from top 100 to bottom 300 starts at y = 600 - 300 =
  // 300, counted from the bottom. In a render target the same rectangle starts at y = 100.
  const GLint y = mTargetBound ? area.top : static_cast<GLint>(reference.getHeight()) - area.bottom;
  const s32 box[4] = {area.left, y, static_cast<s32>(area.getWidth()),
                      static_cast<s32>(area.getHeight())};
  if (!changes(mDriver.viewport, box)) return;
  glViewport(box[0], box[1], box[2], box[3]);
}

// Clips and flips as setViewport() does, so the result depends on the current target and must be
// worked out again when the target changes.
void RenderSystem::setScissor(sRect const& rect, sRect const& reference) {
  const sRect area = rect & reference;
  const GLint y = mTargetBound ? area.top : static_cast<GLint>(reference.getHeight()) - area.bottom;
  const s32 box[4] = {area.left, y, static_cast<s32>(area.getWidth()),
                      static_cast<s32>(area.getHeight())};
  if (!changes(mDriver.scissor, box)) return;
  glScissor(box[0], box[1], box[2], box[3]);
}

void RenderSystem::setProjection(sRect const& rect) {
  const u32 rows = mTargetBound ? 1u : 0u;
  // Tested here rather than in changes(), because the matrix depends on two things: the same
  // rectangle must be sent again when drawing moves between the window and a render target.
  if (mDriverStateCache && mDriver.projectionRows == rows && !(mDriver.projection != rect)) return;
  flushBatch();
  mDriver.projection = rect;
  mDriver.projectionRows = rows;
  // The value 1 stands for GL_PROJECTION, the one matrix mode the replay selects, so the call goes
  // out once per frame while the cache is on.
  if (changes(mDriver.matrixMode, 1, 1)) glMatrixMode(GL_PROJECTION);
  // glOrtho multiplies the current matrix, so the previous projection has to be cleared first.
  glLoadIdentity();
  if (mTargetBound) {
    // With the top edge passed as the lower bound, y = top falls on row 0 of the texture.
    glOrtho(rect.left, rect.right, rect.top, rect.bottom, 0.0, 1.0);
  } else {
    // The top edge maps to the top of the viewport: y grows downward.
    glOrtho(rect.left, rect.right, rect.bottom, rect.top, 0.0, 1.0);
  }
  mGLStateCallNum += 2;
}

// Mode 0 means opaque. Blending is switched on when leaving mode 0 and off when returning to it;
// between two blended modes only the function and the equation can change. In mode 0 the function
// is left as it was, since OpenGL ignores it while blending is off.
void RenderSystem::setBlendMode(unsigned int mode, unsigned int previous) {
  if (previous == 0) {
    if (changes(mDriver.blend, 1, 1)) glEnable(GL_BLEND);
  } else if (mode == 0) {
    if (changes(mDriver.blend, 0, 1)) glDisable(GL_BLEND);
  }
  switch (mode) {
    case DrawContext::eBlendModeAlpha:
      setBlendFunction(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD);
      break;
    case DrawContext::eBlendModeAdd:
      // Additive and subtractive as every caller uses them: destination +/- source x alpha.
      setBlendFunction(GL_SRC_ALPHA, GL_ONE, GL_FUNC_ADD);
      break;
    case DrawContext::eBlendModeSubtract:
      // The reverse form takes the source from the destination: 200 in the picture under a source
      // of 100 at half alpha gives 150. Results below zero are clamped to 0.
      setBlendFunction(GL_SRC_ALPHA, GL_ONE, GL_FUNC_REVERSE_SUBTRACT);
      break;
    default:
      break;
  }
}

void RenderSystem::setBlendFunction(u32 source, u32 destination, u32 equation) {
  if (changes(mDriver.blendFunction, source * 65536u + destination, 1))
    glBlendFunc(static_cast<GLenum>(source), static_cast<GLenum>(destination));
  if (changes(mDriver.blendEquation, equation, 1))
    platform::gl.blendEquation(static_cast<GLenum>(equation));
}

void RenderSystem::setRenderTarget(Texture* texture) {
  if (!texture) {
    // If no framebuffer object was ever made, the window is still bound and there is nothing to
    // undo.
    if (mFramebuffer != 0 && changes(mDriver.framebuffer, 0, 1))
      platform::gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
    mTargetBound = false;
    return;
  }
  DEV_CHECK(texture->isRenderTarget(), "Invalid texture.");
  // One framebuffer object is made at the first use of a render target and kept until cleanUp(); a
  // change of target swaps the texture attached to it.
  if (mFramebuffer == 0) {
    flushBatch();
    GLuint framebuffer = 0;
    platform::gl.genFramebuffers(1, &framebuffer);
    mFramebuffer = framebuffer;
    ++mGLStateCallNum;
  }
  // The cached value is 1 for the framebuffer object and 0 for the window, not the OpenGL name.
  // The binding goes first, because attaching a texture acts on the bound framebuffer.
  if (changes(mDriver.framebuffer, 1, 1))
    platform::gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, mFramebuffer);
  if (changes(mDriver.attachment, texture->getHandle(), 1))
    platform::gl.framebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                      GL_TEXTURE_RECTANGLE_EXT, texture->getHandle(), 0);
  mTargetBound = true;
}

void RenderSystem::setTexture(Texture* texture, Texture* target) {
  if (!texture) {
    if (changes(mDriver.texture2D, 0, 1)) glDisable(GL_TEXTURE_2D);
    if (changes(mDriver.textureRectangle, 0, 1)) glDisable(GL_TEXTURE_RECTANGLE_EXT);
    return;
  }
  // A texture cannot be read while it is being drawn into.
  if (texture == target && mFramebuffer != 0) {
    if (changes(mDriver.framebuffer, 0, 1)) platform::gl.bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
    mTargetBound = false;
  }
  // What Texture::bind sends, each call only when it changes something.
  if (changes(mDriver.textureRectangle, 1, 1)) glEnable(GL_TEXTURE_RECTANGLE_EXT);
  if (changes(mDriver.boundTexture, texture->getHandle(), 1)) {
    glBindTexture(GL_TEXTURE_RECTANGLE_EXT, texture->getHandle());
    // Filtering belongs to the texture object.
    mDriver.filtering = kUnknownState;
  }
}

// Must follow setTexture(), since glTexParameteri acts on the bound texture. Both filters change
// together, hence two calls in the count.
void RenderSystem::setTextureFiltering(unsigned int filtering) {
  if (!changes(mDriver.filtering, filtering != 0 ? 1u : 0u, 2)) return;
  const GLint filter = filtering != 0 ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_RECTANGLE_EXT, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_RECTANGLE_EXT, GL_TEXTURE_MIN_FILTER, filter);
}

// Mode 0 multiplies the texture's colour by the vertex colour, any other mode adds the two. The
// setting belongs to the texture unit, so binding another texture does not make it unknown.
void RenderSystem::setTextureCombineMode(unsigned int mode) {
  const GLint combine = mode != 0 ? GL_ADD : GL_MODULATE;
  if (changes(mDriver.combineMode, static_cast<u32>(combine), 1))
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, combine);
}

void RenderSystem::drawVertices(unsigned int primitive, unsigned int count, unsigned int textured,
                                void* vertices) {
  // A list draws whole primitives: the vertices of a last, incomplete one draw nothing, and
  // left out they cannot pair with the next record's.
  const unsigned int whole = count - count % kPrimitiveVertices[primitive & kPrimitiveMask];
  if (whole == 0) return;
  // A batch is a single draw call, so it cannot mix primitive kinds or vertex layouts, nor outgrow
  // its array. Changes of other state have already flushed it through changes().
  if (mBatch.count != 0 && (mBatch.primitive != primitive || mBatch.textured != textured ||
                            mBatch.count + whole > kBatchVertexNum))
    flushBatch();
  if (!mDriverStateCache) {
    // Every record from its own vertices, as before the joins.
    mBatch = {primitive, textured, whole, vertices};
    // Drawn at once, so the batch can point straight at the record's own vertices without a copy.
    flushBatch();
    return;
  }
  // Every draw reads the one batch array, so that the array pointers stay as they are set.
  const unsigned int stride = textured ? sizeof(sGLTexturedVertex) : sizeof(sGLVertex);
  if (mBatch.count == 0) {
    mBatch.primitive = primitive;
    mBatch.textured = textured;
    mBatch.vertices = mpBatchVertices;
  }
  // Appended behind the vertices already waiting: 8 quad vertices and 4 more under the same state
  // become one draw of 12 vertices, or 18 indices.
  std::memcpy(mpBatchVertices + mBatch.count * stride, vertices, whole * stride);
  mBatch.count += whole;
}

void RenderSystem::flushBatch() {
  if (mBatch.count == 0) return;
  // Works on a copy, because changes() calls flushBatch() again: with the count still set, that
  // inner call would draw the same vertices a second time.
  const sBatch batch = mBatch;
  // The array state below goes through changes(), which must find nothing left to draw.
  mBatch.count = 0;
  char* base = static_cast<char*>(batch.vertices);
  if (batch.textured) {
    if (changes(mDriver.textureCoordinates, 1, 1)) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // The address alone does not settle it, since plain and textured batches share one array with
    // different strides. While both match, the pointers can stay although the array is refilled:
    // OpenGL reads client arrays during the draw call itself.
    if (!mDriverStateCache || mDriver.pointers != base || mDriver.pointerLayout != 1) {
      const GLsizei stride = sizeof(sGLTexturedVertex);
      glVertexPointer(3, GL_FLOAT, stride, base);
      glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(sGLTexturedVertex, color));
      // Texture coordinates of a rectangle texture count texels rather than running from 0 to 1,
      // so whole shorts can address them.
      glTexCoordPointer(2, GL_SHORT, stride, base + offsetof(sGLTexturedVertex, s));
      mGLStateCallNum += 3;
    }
  } else {
    if (changes(mDriver.textureCoordinates, 0, 1)) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (!mDriverStateCache || mDriver.pointers != base || mDriver.pointerLayout != 0) {
      const GLsizei stride = sizeof(sGLVertex);
      glVertexPointer(3, GL_FLOAT, stride, base);
      glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(sGLVertex, color));
      mGLStateCallNum += 2;
    }
  }
  mDriver.pointers = base;
  mDriver.pointerLayout = batch.textured;
  switch (batch.primitive) {
    case DrawContext::ePrimitivePoints:
      glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(batch.count));
      break;
    case DrawContext::ePrimitiveLines:
      glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(batch.count));
      break;
    case DrawContext::ePrimitiveTriangles:
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.count));
      break;
    default:
      // Quads are drawn as pairs of triangles through the indices built in init(). A batch of 8
      // vertices reads 8 / 4 * 6 = 12 indices, which reach the vertices 0 to 7.
      if (mDriverStateCache) {
        // The range spares the driver a search of the indices for the vertices they reach.
        glDrawRangeElements(GL_TRIANGLES, 0, batch.count - 1,
                            static_cast<GLsizei>(batch.count / 4 * kIndicesPerQuad),
                            GL_UNSIGNED_SHORT, mpQuadIndices);
      } else {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.count / 4 * kIndicesPerQuad),
                       GL_UNSIGNED_SHORT, mpQuadIndices);
      }
      break;
  }
  ++mGLDrawCallNum;
}

// ---------------------------------------------------------------------------------------------
// Memory

void* RenderSystem::allocateMemory(std::size_t size) {
  AllocatorBase* allocator = System::getAllocator();
  // Without a systems' allocator the memory comes from the global heap. deallocateMemory() makes
  // the same test again, so the allocator must not appear or go away while an object made here is
  // alive.
  if (!allocator) return new char[size];
  void* memory = allocator->allocate(static_cast<int>(size), System::kAllocationAlignment);
  // Objects are built in this memory: a failed allocation must not reach a constructor.
  DEV_CHECK(memory != nullptr, "Not enough memory.");
  return memory;
}

void RenderSystem::deallocateMemory(void* pointer) {
  AllocatorBase* allocator = System::getAllocator();
  if (allocator) {
    allocator->deallocate(pointer);
  } else if (pointer) {
    // Cast back to char, the type it was allocated as. The object's destructor has already run by
    // the time operator delete gets here.
    delete[] static_cast<char*>(pointer);
  }
}
