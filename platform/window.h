// The one window of the program: a content area of a given size with an OpenGL
// compatibility context (the renderer draws with the fixed-function pipeline), buffers
// swapped without waiting for the display's refresh so the frame pacing alone sets the rate.
#pragma once

#include <cstdint>

namespace platform {

struct Window;

// Opens the window hidden, its content area at (left, top) on the screen, and binds a GL
// context to it. Null when the platform refuses; windowErrorText() then says why.
Window* createWindow(int left, int top, std::uint32_t width, std::uint32_t height);
void destroyWindow(Window* window);
const char* windowErrorText();

// UTF-8, NUL-terminated.
void setWindowTitle(Window* window, const char* title);
const char* getWindowTitle(Window* window);
void showWindow(Window* window);

// Content area in screen coordinates (left, top) and its size in pixels.
void getWindowContentPosition(Window* window, int* left, int* top);
void getWindowContentSize(Window* window, std::uint32_t* width, std::uint32_t* height);

void makeWindowContextCurrent(Window* window);
void swapWindowBuffers(Window* window);

}  // namespace platform
