/*
 * Governs how long an object with an OpenGL name outlives its last release, and creates, fills and
 * deletes rectangle textures. A release sets a flag; a frame stamp keeps the object valid until a
 * sweep passes a frame number that has reached the stamp, and the render system then deletes it. A
 * texture built where no context is current stores a copy of its pixels, and upload() later runs
 * the same create() on the rendering thread. Both paths end in the render system's list, which the
 * sweep walks.
 */
#include "engine/renderobject.h"

#include <cstddef>
#include <cstring>

#include "engine/rendersystem.h"
#include "foundation/debug.h"
#include "platform/gl.h"

// ---------------------------------------------------------------------------------------------
// RenderObject

RenderObject::RenderObject() : mEnded(false), mProtected(false), mFrameStamp(0) {}

RenderObject::~RenderObject() {}

void RenderObject::end() { mEnded.store(true, std::memory_order_release); }

void RenderObject::protect(unsigned int frame) {
  // The stamp goes in before the flag: the release store pairs with the acquire load in
  // unprotect(), so a sweep that sees the flag also sees this stamp or a later one.
  mFrameStamp.store(frame, std::memory_order_relaxed);
  mProtected.store(true, std::memory_order_release);
}

void RenderObject::unprotect(unsigned int frame) {
  if (!mProtected.load(std::memory_order_acquire)) return;
  // Unsigned subtraction wraps, and its signed reading is the distance: stamp 0xFFFFFFFF at frame
  // 1 gives 2 and ends the protection, stamp 5 at frame 4 gives -1 and keeps it.
  const s32 difference =
      static_cast<s32>(static_cast<u32>(frame) - mFrameStamp.load(std::memory_order_relaxed));
  if (difference >= 0) mProtected.store(false, std::memory_order_release);
}

bool RenderObject::isValid() const {
  if (!mEnded.load(std::memory_order_acquire)) return true;
  return mProtected.load(std::memory_order_acquire);
}

void* RenderObject::operator new(std::size_t size) { return RenderSystem::allocateMemory(size); }

void RenderObject::operator delete(void* pointer) { RenderSystem::deallocateMemory(pointer); }

// ---------------------------------------------------------------------------------------------
// Texture

Texture::Texture()
    : mWidth(0),
      mHeight(0),
      mRenderTarget(false),
      mHandle(0),
      mRegistered(false),
      mWaiting(false),
      mpWaitingPixels(nullptr) {}

Texture::Texture(unsigned int width, unsigned int height, bool renderTarget, void* pixels)
    : Texture() {
  if (width > kMaxSize || height > kMaxSize)
    dev_assert("Requesed texture size is greater than 1024.", __FILE__, __LINE__);
  RenderSystem* renderSystem = RenderSystem::getInstance();
  DEV_CHECK(renderSystem != nullptr, "Texture is created without RenderSystem.");
  mWidth = width;
  mHeight = height;
  mRenderTarget = renderTarget;
  // OpenGL names belong to the context, which is current on one thread only: elsewhere the
  // texture waits for the main thread with a copy of its pixels.
  if (!platform::isGLContextCurrent()) {
    // Four bytes per texel, multiplied as size_t: 256 x 16 texels take 16384 bytes. Without pixels
    // the pointer stays null, and create() then makes storage with undefined contents.
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    if (pixels != nullptr && bytes != 0) {
      mpWaitingPixels = new u8[bytes];
      std::memcpy(mpWaitingPixels, pixels, bytes);
    }
    mWaiting = true;
  } else {
    create(pixels);
  }
  // Registered last, when size and state are complete, because the render system can reach the
  // texture from then on.
  mRegistered = true;
  renderSystem->registTexture(this);
}

void Texture::upload() {
  if (!isWaiting()) return;
  create(mpWaitingPixels);
  // glTexImage2D has read the pixels by the time it returns, so the copy can go at once.
  delete[] mpWaitingPixels;
  mpWaitingPixels = nullptr;
  mWaiting = false;
}

void Texture::create(const void* pixels) {
  const GLsizei width = static_cast<GLsizei>(mWidth);
  const GLsizei height = static_cast<GLsizei>(mHeight);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_TEXTURE_RECTANGLE_EXT);
  GLuint handle = 0;
  glGenTextures(1, &handle);
  mHandle = handle;
  glBindTexture(GL_TEXTURE_RECTANGLE_EXT, handle);

  // The proxy target makes no storage; it tests whether the driver would take this size and
  // format, and a refusal reads back as width 0.
  glTexImage2D(GL_PROXY_TEXTURE_RECTANGLE_EXT, 0, GL_RGBA8, width, height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  GLint proxyWidth = 0;
  glGetTexLevelParameteriv(GL_PROXY_TEXTURE_RECTANGLE_EXT, 0, GL_TEXTURE_WIDTH, &proxyWidth);
  if (proxyWidth != width) DEV_ERROR("Texture creation failed.\n");

  // Rows of 4-byte texels are always 4-aligned; the default unpack state is assumed.
  glTexImage2D(GL_TEXTURE_RECTANGLE_EXT, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               pixels);
  glDisable(GL_TEXTURE_RECTANGLE_EXT);
  glDisable(GL_TEXTURE_2D);
}

Texture::~Texture() {
  delete[] mpWaitingPixels;
  mpWaitingPixels = nullptr;
  // A texture still waiting has no OpenGL name, so deleting it needs no context.
  if (mHandle == 0) return;
  DEV_CHECK(platform::isGLContextCurrent(), "Texture is deleted out of the rendering thread.");
  GLuint handle = mHandle;
  glDeleteTextures(1, &handle);
}

void Texture::end() {
  RenderObject::end();
  if (mRegistered) return;
  // An empty texture was never registered, so no sweep would ever delete it. A command of
  // this frame may still point at it: the next sweep takes it, after the replay.
  RenderSystem* renderSystem = RenderSystem::getInstance();
  if (!renderSystem) {
    delete this;
    return;
  }
  mRegistered = true;
  renderSystem->registTexture(this);
}

void Texture::bind() {
  glEnable(GL_TEXTURE_RECTANGLE_EXT);
  glBindTexture(GL_TEXTURE_RECTANGLE_EXT, mHandle);
}
