/*
 * Looks up the OpenGL functions beyond 1.1 through SDL and stores them in the shared table gl,
 * which callers use directly. The loaders need a current context and must succeed before their
 * entries are called. The two driver queries go to a test's replacement function when one is set,
 * otherwise to OpenGL.
 */
#include "platform/gl.h"

#include <SDL.h>

namespace platform {

sGLEntryPoints gl = {};

namespace {

GLStringFunction gGLString = nullptr;
ProxyTextureWidthFunction gProxyTextureWidth = nullptr;

// The first name the driver knows, or null.
template <class T>
T loadEither(const char* name, const char* otherName) {
  // The second name is tried only when the first gives null, and a null second name means there is
  // no alternative.
  void* address = SDL_GL_GetProcAddress(name);
  if (!address && otherName) address = SDL_GL_GetProcAddress(otherName);
  return reinterpret_cast<T>(address);
}

}  // namespace

bool loadGLBlendEquation() {
  gl.blendEquation = loadEither<PFNGLBLENDEQUATIONPROC>("glBlendEquation", "glBlendEquationEXT");
  return gl.blendEquation != nullptr;
}

bool loadGLFramebufferObject() {
  // Each function falls back by itself, so the table may mix EXT and core names. On failure the
  // entries that were found stay set, so callers must go by the result.
  gl.genFramebuffers =
      loadEither<PFNGLGENFRAMEBUFFERSEXTPROC>("glGenFramebuffersEXT", "glGenFramebuffers");
  gl.deleteFramebuffers =
      loadEither<PFNGLDELETEFRAMEBUFFERSEXTPROC>("glDeleteFramebuffersEXT", "glDeleteFramebuffers");
  gl.bindFramebuffer =
      loadEither<PFNGLBINDFRAMEBUFFEREXTPROC>("glBindFramebufferEXT", "glBindFramebuffer");
  gl.framebufferTexture2D =
      loadEither<PFNGLFRAMEBUFFERTEXTURE2DEXTPROC>("glFramebufferTexture2DEXT",
                                                   "glFramebufferTexture2D");
  gl.checkFramebufferStatus =
      loadEither<PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC>("glCheckFramebufferStatusEXT",
                                                     "glCheckFramebufferStatus");
  return gl.genFramebuffers && gl.deleteFramebuffers && gl.bindFramebuffer &&
         gl.framebufferTexture2D && gl.checkFramebufferStatus;
}

const char* getGLString(GLenum name) {
  if (gGLString) return gGLString(name);
  // glGetString returns unsigned bytes, hence the cast; a null answer passes through unchanged.
  return reinterpret_cast<const char*>(glGetString(name));
}

GLint getProxyRectangleTextureWidth(GLsizei size) {
  if (gProxyTextureWidth) return gProxyTextureWidth(size);
  // A proxy target allocates no texture: the driver only records whether it would accept these
  // parameters, and reports width 0 when it would not.
  glTexImage2D(GL_PROXY_TEXTURE_RECTANGLE_EXT, 0, GL_RGBA8, size, size, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  GLint width = 0;
  glGetTexLevelParameteriv(GL_PROXY_TEXTURE_RECTANGLE_EXT, 0, GL_TEXTURE_WIDTH, &width);
  return width;
}

void setGLStringForTesting(GLStringFunction function) { gGLString = function; }
void setProxyTextureWidthForTesting(ProxyTextureWidthFunction function) {
  gProxyTextureWidth = function;
}

bool isGLContextCurrent() { return SDL_GL_GetCurrentContext() != nullptr; }

void clearCurrentGLContext() { SDL_GL_MakeCurrent(nullptr, nullptr); }

}  // namespace platform
