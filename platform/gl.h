// OpenGL for the renderer: the GL 1.1 API of the system header, and the few entry points beyond
// it (the blend equation, the framebuffer objects), loaded from the driver through the
// platform once a context is current. The renderer's sources and the GL tests include this
// header instead of the system's GL headers.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

// GL_EXT_texture_rectangle shares its values with the ARB extension, whose names the header has.
#ifndef GL_TEXTURE_RECTANGLE_EXT
#define GL_TEXTURE_RECTANGLE_EXT 0x84F5
#endif
#ifndef GL_PROXY_TEXTURE_RECTANGLE_EXT
#define GL_PROXY_TEXTURE_RECTANGLE_EXT 0x84F7
#endif

namespace platform {

// Entry points beyond GL 1.1, null until loaded.
struct sGLEntryPoints {
  PFNGLBLENDEQUATIONPROC blendEquation;
  PFNGLGENFRAMEBUFFERSEXTPROC genFramebuffers;
  PFNGLDELETEFRAMEBUFFERSEXTPROC deleteFramebuffers;
  PFNGLBINDFRAMEBUFFEREXTPROC bindFramebuffer;
  PFNGLFRAMEBUFFERTEXTURE2DEXTPROC framebufferTexture2D;
  PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC checkFramebufferStatus;
};
extern sGLEntryPoints gl;

// With a current context. glBlendEquation, else its EXT name; false when neither exists.
bool loadGLBlendEquation();
// The EXT framebuffer names, else the ARB (core) ones; false when a call has neither.
bool loadGLFramebufferObject();

// True when the calling thread has an OpenGL context current. Contexts are bound per thread,
// so this tells the thread that may create and delete GL objects.
bool isGLContextCurrent();
// Leaves the calling thread without a current context.
void clearCurrentGLContext();

}  // namespace platform
