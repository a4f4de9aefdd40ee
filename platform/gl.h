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

// What the renderer's set-up asks the driver, with a current context: glGetString of a name
// (null when the driver has no answer), and the width the driver gives a proxy rectangle
// texture of size x size texels in GL_RGBA8 (not the size when it refuses it).
const char* getGLString(GLenum name);
GLint getProxyRectangleTextureWidth(GLsizei size);

// Test hooks, to play a driver that lacks what the renderer needs; null restores the driver.
typedef const char* (*GLStringFunction)(GLenum name);
typedef GLint (*ProxyTextureWidthFunction)(GLsizei size);
void setGLStringForTesting(GLStringFunction function);
void setProxyTextureWidthForTesting(ProxyTextureWidthFunction function);

// True when the calling thread has an OpenGL context current. Contexts are bound per thread,
// so this tells the thread that may create and delete GL objects.
bool isGLContextCurrent();
// Leaves the calling thread without a current context.
void clearCurrentGLContext();

}  // namespace platform
