// Inside the platform layer only: the SDL window behind a platform::Window.
#pragma once

#include <SDL.h>

namespace platform {

struct Window;
SDL_Window* sdlWindowOf(Window* window);
// The window system refused a request of the program's (its window destroyed from outside);
// the event loop then ends as after a close.
bool isWindowLost();

}  // namespace platform
