#include "platform/window.h"

#include <SDL.h>

#include "platform/window_sdl.h"

#include <dlfcn.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <new>

namespace platform {

struct Window {
  SDL_Window* window;
  SDL_GLContext context;
};

namespace {

char gErrorText[256] = "";
bool gWindowLost = false;

Window* fail() {
  SDL_strlcpy(gErrorText, SDL_GetError(), sizeof(gErrorText));
  return nullptr;
}

// The X server went away (it ended, or its virtual display was stopped): nothing of the window
// can be used any more. The process ends here, at once: nothing half done is saved and no
// teardown runs on a program stopped in the middle (its allocators still hold their blocks).
int onDisplayLost(void*) {
  static const char kText[] = "Display connection lost.\n";
  ssize_t ignored = write(STDERR_FILENO, kText, sizeof(kText) - 1);
  (void)ignored;
  _exit(1);
}

// A request the server refused while the connection stands: the window was destroyed from
// outside (a window manager's kill, xdotool windowclose), or something else about it failed. The
// X library's default ends the process through exit() in the middle of a frame, and the static
// teardown then finds the allocators still holding their blocks. Instead the event loop ends
// as after a close, so the program ends normally; further refusals of the dead window's
// requests on the way are let pass.
int onRequestRefused(void*, void*) {
  gWindowLost = true;
  return 0;
}

// A request written to the X socket in the moment after the server went away, before the
// library has read the end of the connection, would raise SIGPIPE and end the process with no
// word. Ignored, the write fails with EPIPE and the library reports the loss to onDisplayLost
// like any other. The disposition is the process's: nothing in the program relies on the
// signal, and a write to a closed standard error then fails quietly.
void ignoreBrokenPipes() {
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
}

// The X library's default for a lost connection ends the process through exit(), which runs
// the static teardown as if the program had ended. SDL loads the library itself, so its
// handlers are set through the library SDL loaded.
void catchDisplayLoss() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (x11 == nullptr) return;
  typedef int (*IOErrorHandler)(void*);
  typedef IOErrorHandler (*SetIOErrorHandler)(IOErrorHandler);
  SetIOErrorHandler setHandler =
      reinterpret_cast<SetIOErrorHandler>(dlsym(x11, "XSetIOErrorHandler"));
  if (setHandler != nullptr) setHandler(onDisplayLost);
  typedef int (*ErrorHandler)(void*, void*);
  typedef ErrorHandler (*SetErrorHandler)(ErrorHandler);
  SetErrorHandler setErrorHandler =
      reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler"));
  if (setErrorHandler != nullptr) setErrorHandler(onRequestRefused);
  // The library stays loaded by SDL; this handle only counts one more user.
  dlclose(x11);
}

}  // namespace

Window* createWindow(int left, int top, std::uint32_t width, std::uint32_t height) {
  // The event loop turns SIGINT and SIGTERM into a normal end itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    // Before the video subsystem opens the display connection.
    ignoreBrokenPipes();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail();
    // Video and the GL library stay loaded until the process ends: unloading the GL driver
    // drops what it allocated, which the leak checker then reports as the program's.
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
      Window* none = fail();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return none;
    }
    catchDisplayLoss();
  }

  // Version 2.0 with the compatibility profile: a core profile has no fixed-function pipeline.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);

  SDL_Window* sdlWindow =
      SDL_CreateWindow("", left, top, static_cast<int>(width), static_cast<int>(height),
                       SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  // The video drivers may set the locale from the environment; numbers stay in "C".
  std::setlocale(LC_NUMERIC, "C");
  if (!sdlWindow) return fail();
  SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
  if (!context) {
    Window* none = fail();
    SDL_DestroyWindow(sdlWindow);
    return none;
  }
  // No vsync: the pacing sleeps to the next frame itself, a swap that waited would add to it.
  SDL_GL_SetSwapInterval(0);
  // A software driver frees the memory of each frame's drawing at the frame's end; glibc would
  // give the top of the heap and its large blocks back to the kernel every time, and the next
  // frame would fault all of those pages in again.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);

  Window* window = new (std::nothrow) Window{sdlWindow, context};
  if (!window) {
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(sdlWindow);
    SDL_strlcpy(gErrorText, "Out of memory", sizeof(gErrorText));
  }
  return window;
}

void destroyWindow(Window* window) {
  if (!window) return;
  SDL_GL_MakeCurrent(window->window, nullptr);
  SDL_GL_DeleteContext(window->context);
  SDL_DestroyWindow(window->window);
  delete window;
}

SDL_Window* sdlWindowOf(Window* window) { return window->window; }

bool isWindowLost() { return gWindowLost; }

const char* windowErrorText() { return gErrorText; }

void setWindowTitle(Window* window, const char* title) {
  SDL_SetWindowTitle(window->window, title);
}

const char* getWindowTitle(Window* window) { return SDL_GetWindowTitle(window->window); }

void showWindow(Window* window) { SDL_ShowWindow(window->window); }

void getWindowContentPosition(Window* window, int* left, int* top) {
  SDL_GetWindowPosition(window->window, left, top);
}

void getWindowContentSize(Window* window, std::uint32_t* width, std::uint32_t* height) {
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window->window, &w, &h);
  *width = static_cast<std::uint32_t>(w > 0 ? w : 0);
  *height = static_cast<std::uint32_t>(h > 0 ? h : 0);
}

void makeWindowContextCurrent(Window* window) {
  SDL_GL_MakeCurrent(window->window, window->context);
}

void swapWindowBuffers(Window* window) { SDL_GL_SwapWindow(window->window); }

}  // namespace platform
