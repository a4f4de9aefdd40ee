/*
 * Opens real windows and checks their place, size and title, the kind of OpenGL context they
 * carry, opening again after closing, and how a write to a closed pipe fails once a window exists.
 * A window that cannot be created fails the test, in most cases with the platform's own error
 * text.
 */
#include "platform/window.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

#ifndef GL_CONTEXT_PROFILE_MASK
// Older GL headers stop short of version 3.2, which brought these names.
#define GL_CONTEXT_PROFILE_MASK 0x9126
#define GL_CONTEXT_CORE_PROFILE_BIT 0x00000001
#endif

TEST(Window, ContentAreaHasTheAskedPlaceAndSize) {
  platform::Window* window = platform::createWindow(100, 100, 1024, 768);
  ASSERT_NE(window, nullptr) << platform::windowErrorText();
  platform::setWindowTitle(window, "Quorvel");
  platform::showWindow(window);
  // Starts at a value the test does not expect, so a call that writes nothing is noticed.
  int left = -1;
  int top = -1;
  platform::getWindowContentPosition(window, &left, &top);
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  platform::getWindowContentSize(window, &width, &height);
  EXPECT_EQ(left, 100);
  EXPECT_EQ(top, 100);
  EXPECT_EQ(width, 1024u);
  EXPECT_EQ(height, 768u);
  EXPECT_STREQ(platform::getWindowTitle(window), "Quorvel");
  platform::destroyWindow(window);
}

TEST(Window, ContextIsCompatibilityProfileWithFixedFunctionPipeline) {
  platform::Window* window = platform::createWindow(100, 100, 64, 48);
  ASSERT_NE(window, nullptr) << platform::windowErrorText();
  platform::makeWindowContextCurrent(window);
  // Needs the context made current above; without one there is no version string.
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  EXPECT_GE(version[0], '2') << version;
  // Contexts before 3.2 have no profile and are compatible by nature.
  if (std::strncmp(version, "2.", 2) != 0 && std::strncmp(version, "3.0", 3) != 0 &&
      std::strncmp(version, "3.1", 3) != 0) {
    GLint mask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    EXPECT_EQ(mask & GL_CONTEXT_CORE_PROFILE_BIT, 0) << version;
  }
  // Fixed-function calls that a core profile rejects.
  while (glGetError() != GL_NO_ERROR) {
  }
  // The loop above emptied the error queue, so an error found after the drawing comes from these
  // calls.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit is one pixel with y downwards, so the quad from (0, 0) to (64, 48) fills the window
  // and the pixel read at (10, 10) is red whichever end rows are counted from.
  glOrtho(0, 64, 48, 0, -1, 1);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glBegin(GL_QUADS);
  glColor4ub(255, 0, 0, 255);
  glVertex2i(0, 0);
  glVertex2i(64, 0);
  glVertex2i(64, 48);
  glVertex2i(0, 48);
  glEnd();
  glFinish();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  unsigned char pixel[4] = {};
  // Read before the swap, because the back buffer's content is undefined after it.
  glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 0);
  platform::swapWindowBuffers(window);
  platform::destroyWindow(window);
}

TEST(Window, CanBeOpenedAgainAfterClosing) {
  for (int i = 0; i < 2; ++i) {
    platform::Window* window = platform::createWindow(100, 100, 32, 32);
    ASSERT_NE(window, nullptr) << platform::windowErrorText();
    platform::destroyWindow(window);
  }
}

// The X library often learns that the server went away from a write that fails: the write
// must fail with EPIPE, never end the process by SIGPIPE, for the lost-display path to run.
TEST(Window, AWriteToAClosedConnectionFailsInsteadOfEndingTheProcess) {
  // Runs in a child process, so a SIGPIPE would end only that child and fail the test. Exit code 2
  // means the window or pipe could not be made, 3 that the write succeeded or failed with another
  // error.
  EXPECT_EXIT(
      {
        platform::Window* window = platform::createWindow(100, 100, 32, 32);
        int ends[2];
        if (window == nullptr || pipe(ends) != 0) std::_Exit(2);
        close(ends[0]);
        const bool failed = write(ends[1], "x", 1) < 0 && errno == EPIPE;
        std::_Exit(failed ? 0 : 3);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
