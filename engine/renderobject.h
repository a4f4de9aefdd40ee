// Reference-counted objects that own OpenGL resources. The last release only marks a render
// object ended: commands recorded during the frame may still use it, so the render system
// deletes it in the sweep after that frame's replay. Texture is the only kind.
#pragma once

#include <atomic>
#include <cstddef>

#include "foundation/referenceobject.h"
#include "foundation/types.h"
#include "object/objectbase.h"

class RenderObject : public ObjectBase, public ReferenceObject {
 public:
  // Count 1, not ended, not protected.
  RenderObject();
  ~RenderObject() override;

  // The last release: marks the object ended and leaves it registered for the sweep.
  void end() override;

  // A draw context selected the object in the frame being built (the build frame number).
  void protect(unsigned int frame);
  // Called by the sweep with the execute frame number; the signed difference keeps the test
  // right when the frame numbers wrap.
  void unprotect(unsigned int frame);
  // Alive, or ended but still used by a frame not yet replayed.
  bool isValid() const;

  bool isEnded() const { return mEnded.load(std::memory_order_acquire); }
  bool isProtected() const { return mProtected.load(std::memory_order_acquire); }
  unsigned int getFrameStamp() const { return mFrameStamp.load(std::memory_order_acquire); }

  // From the systems' allocator.
  static void* operator new(std::size_t size);
  static void operator delete(void* pointer);

 private:
  // Draw contexts on job threads stamp the same object at once within a frame, and the last
  // release may come from any thread, so the three fields are atomic.
  std::atomic<bool> mEnded;
  std::atomic<bool> mProtected;
  std::atomic<u32> mFrameStamp;
};

// An OpenGL rectangle texture of RGBA8 texels, at most 1024 x 1024, created and uploaded at
// once on the thread whose context is current, and registered with the render system, which
// deletes it after the replay that follows its last release.
class Texture : public RenderObject {
  QUORVEL_TYPEINFO(Texture, "ObjectBase")

 public:
  static const unsigned int kMaxSize = 1024;

  // Empty: 0 x 0, no OpenGL name, not registered (the form the type registry makes).
  Texture();
  // pixels: width x height texels of red, green, blue, alpha bytes, rows one after the other;
  // the first row is texture row t = 0. A size above 1024 is fatal. Made on a thread whose
  // OpenGL context is not current (a job), it keeps a copy of the pixels and waits: the render
  // system creates it at the start of its next replay, on the main thread.
  Texture(unsigned int width, unsigned int height, bool renderTarget, void* pixels);
  // Deletes the OpenGL name, on the thread whose context is current.
  ~Texture() override;

  // Made off the rendering thread and not created yet: no OpenGL name.
  bool isWaiting() const { return mWaiting; }
  // The render system's, on the thread whose context is current: creates and fills a waiting
  // texture and frees the copy of its pixels.
  void upload();

  // An empty texture is in no sweep, so its last release hands it to the render system's
  // next sweep (or deletes it when there is no render system).
  void end() override;

  // Enables GL_TEXTURE_RECTANGLE and binds the texture to it.
  void bind();

  unsigned int getWidth() const { return mWidth; }
  unsigned int getHeight() const { return mHeight; }
  bool isRenderTarget() const { return mRenderTarget; }
  unsigned int getHandle() const { return mHandle; }
  bool isRegistered() const { return mRegistered; }

 private:
  // The OpenGL name, its size checked by the proxy, filled with the pixels.
  void create(const void* pixels);

  u32 mWidth;
  u32 mHeight;
  bool mRenderTarget;
  u32 mHandle;
  bool mRegistered;
  bool mWaiting;
  u8* mpWaitingPixels;  // the copy a waiting texture is filled with; null for no pixels
};
