// Inside the platform layer only: the SDL window behind a platform::Window.
#pragma once

#include <SDL.h>

namespace platform {

struct Window;
SDL_Window* sdlWindowOf(Window* window);

}  // namespace platform
