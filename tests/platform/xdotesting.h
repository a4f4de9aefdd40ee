// A program's window on a virtual X display driven from outside, as a user drives it: xdotool
// moves the pointer, presses the buttons and types, Xlib reads the window's pixels back and asks
// the window to close as a window manager's close button does. Tests skip when xdotool is not
// installed. The program samples its buttons and keys once a frame, so every press is held for
// a few frames and every release lasts as long before the next press.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/xvfbtesting.h"

// One pixel of the window, 8 bits a channel.
struct sWindowPixel {
  int red;
  int green;
  int blue;
  bool operator==(const sWindowPixel& other) const {
    return red == other.red && green == other.green && blue == other.blue;
  }
};

// What was drawn in the window at one moment, row after row.
class WindowImage {
 public:
  WindowImage() = default;
  WindowImage(int width, int height) : mWidth(width), mHeight(height), mPixels(width * height) {}

  int getWidth() const { return mWidth; }
  int getHeight() const { return mHeight; }
  bool empty() const { return mPixels.empty(); }
  sWindowPixel at(int x, int y) const {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return sWindowPixel{-1, -1, -1};
    return mPixels[static_cast<std::size_t>(y * mWidth + x)];
  }
  void set(int x, int y, sWindowPixel pixel) {
    mPixels[static_cast<std::size_t>(y * mWidth + x)] = pixel;
  }
  // How many pixels of the rectangle have the colour.
  int count(int left, int top, int right, int bottom, sWindowPixel pixel) const {
    int found = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (at(x, y) == pixel) ++found;
    return found;
  }
  // The rows of the rectangle as text, one letter per pixel (by the colour's order in the
  // list, "." for any other), for failure messages.
  std::string sketch(int left, int top, int right, int bottom,
                     const std::vector<sWindowPixel>& colours) const {
    std::string text;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        char c = '.';
        for (std::size_t i = 0; i < colours.size(); ++i)
          if (at(x, y) == colours[i]) c = static_cast<char>('a' + i);
        text += c;
      }
      text += '\n';
    }
    return text;
  }

 private:
  int mWidth = 0;
  int mHeight = 0;
  std::vector<sWindowPixel> mPixels;
};

class XWindowDriver {
 public:
  static std::string findXdotool() { return findOnPath("xdotool"); }

  explicit XWindowDriver(const std::string& display) : mDisplayName(display) {
    // Windows come and go while they are looked for: an error on one that just went is no
    // reason to end the test, as Xlib's own handler would.
    XSetErrorHandler(ignoreError);
    mpDisplay = XOpenDisplay(display.c_str());
  }
  ~XWindowDriver() {
    if (mpDisplay) XCloseDisplay(mpDisplay);
  }
  XWindowDriver(const XWindowDriver&) = delete;
  XWindowDriver& operator=(const XWindowDriver&) = delete;

  bool isConnected() const { return mpDisplay != nullptr; }

  // Waits until a top-level window with this title is mapped; whether one was.
  bool findWindow(const char* title, int milliseconds) {
    if (!mpDisplay) return false;
    for (int waited = 0; waited <= milliseconds; waited += 20) {
      mWindow = findMapped(DefaultRootWindow(mpDisplay), title);
      if (mWindow != 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // The pointer to (x, y) of the window, held down with the button (1 left, 3 right) and let go.
  void click(int x, int y, int button = 1) {
    moveTo(x, y);
    xdotool("mousedown " + std::to_string(button) + " sleep " + hold() + " mouseup " +
            std::to_string(button) + " sleep " + hold());
  }
  // Pressed and let go with no time between, as a quick user clicks: both reach the program
  // between two of its frames.
  void quickClick(int x, int y, int button = 1) {
    moveTo(x, y);
    xdotool("mousedown " + std::to_string(button) + " mouseup " + std::to_string(button));
  }
  void doubleClick(int x, int y) {
    moveTo(x, y);
    const std::string once = "mousedown 1 sleep " + hold() + " mouseup 1 sleep " + hold() + " ";
    xdotool(once + once);
  }
  // Pressed at (x0, y0), moved in steps to (x1, y1) and let go there.
  void drag(int x0, int y0, int x1, int y1) {
    moveTo(x0, y0);
    std::string steps = "mousedown 1 sleep " + hold();
    for (int i = 1; i <= 4; ++i) {
      steps += " mousemove --window " + std::to_string(mWindow) + " " +
               std::to_string(x0 + (x1 - x0) * i / 4) + " " +
               std::to_string(y0 + (y1 - y0) * i / 4) + " sleep " + hold();
    }
    xdotool(steps + " mouseup 1 sleep " + hold());
  }
  void moveTo(int x, int y) {
    xdotool("mousemove --window " + std::to_string(mWindow) + " " + std::to_string(x) + " " +
            std::to_string(y) + " sleep " + hold());
  }

  // A key with modifiers, as xdotool names them ("ctrl+alt+s", "F5", "Return"): the modifiers
  // go down first and up last.
  void press(const std::string& keys) {
    std::vector<std::string> names;
    for (std::size_t start = 0; start <= keys.size();) {
      std::size_t end = keys.find('+', start);
      if (end == std::string::npos || end == start) end = keys.size();
      names.push_back(keys.substr(start, end - start));
      start = end + 1;
    }
    std::string down;
    std::string up;
    for (const std::string& name : names) {
      down += " keydown " + name + " sleep " + hold();
      up = " keyup " + name + " sleep " + hold() + up;
    }
    xdotool(down.substr(1) + up);
  }
  // Letters, digits, ".", "-" and "_" typed one key at a time, capitals with Shift ("_" is
  // Shift with the backslash key in the program's text fields).
  void type(const std::string& text) {
    for (char c : text) {
      if (c == '.') {
        press("period");
      } else if (c == '-') {
        press("minus");
      } else if (c == '_') {
        press("shift+backslash");
      } else if (c >= 'A' && c <= 'Z') {
        press("shift+" + std::string(1, static_cast<char>(c - 'A' + 'a')));
      } else {
        press(std::string(1, c));
      }
    }
  }

  // The window's pixels now; empty when they cannot be read.
  WindowImage capture() const {
    if (!mpDisplay || mWindow == 0) return WindowImage();
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(mpDisplay, mWindow, &attributes)) return WindowImage();
    XImage* image = XGetImage(mpDisplay, mWindow, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return WindowImage();
    WindowImage result(attributes.width, attributes.height);
    const int redShift = shiftOf(image->red_mask);
    const int greenShift = shiftOf(image->green_mask);
    const int blueShift = shiftOf(image->blue_mask);
    for (int y = 0; y < attributes.height; ++y) {
      for (int x = 0; x < attributes.width; ++x) {
        const unsigned long value = XGetPixel(image, x, y);
        result.set(x, y,
                   sWindowPixel{static_cast<int>((value & image->red_mask) >> redShift),
                                static_cast<int>((value & image->green_mask) >> greenShift),
                                static_cast<int>((value & image->blue_mask) >> blueShift)});
      }
    }
    XDestroyImage(image);
    return result;
  }

  // Polls the window's pixels until the condition holds or the time is up; the last image.
  template <typename Condition>
  WindowImage waitForImage(Condition condition, int milliseconds) const {
    WindowImage image;
    for (int waited = 0; waited <= milliseconds; waited += 30) {
      image = capture();
      if (!image.empty() && condition(image)) return image;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return image;
  }

  // What a window manager sends for its close button: the window's own close request.
  void requestClose() {
    if (!mpDisplay || mWindow == 0) return;
    XEvent event;
    std::memset(&event, 0, sizeof(event));
    event.xclient.type = ClientMessage;
    event.xclient.window = mWindow;
    event.xclient.message_type = XInternAtom(mpDisplay, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(mpDisplay, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(mpDisplay, mWindow, False, NoEventMask, &event);
    XFlush(mpDisplay);
  }

 private:
  // Long enough for a frame of a loaded machine to see the state.
  static std::string hold() { return "0.08"; }

  static int ignoreError(Display*, XErrorEvent*) { return 0; }

  static int shiftOf(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1ul) == 0) {
      mask >>= 1;
      ++shift;
    }
    return shift;
  }

  ::Window findMapped(::Window parent, const char* title) const {
    ::Window root;
    ::Window up;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(mpDisplay, parent, &root, &up, &children, &count)) return 0;
    ::Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
      char* name = nullptr;
      XWindowAttributes attributes;
      if (XFetchName(mpDisplay, children[i], &name) && name) {
        if (std::strcmp(name, title) == 0 &&
            XGetWindowAttributes(mpDisplay, children[i], &attributes) &&
            attributes.map_state == IsViewable)
          found = children[i];
        XFree(name);
      }
      if (found == 0) found = findMapped(children[i], title);
    }
    if (children) XFree(children);
    return found;
  }

  // Runs xdotool on the display with the command chain; whether it succeeded.
  bool xdotool(const std::string& arguments) const {
    const std::string command = "DISPLAY='" + mDisplayName + "' xdotool " + arguments;
    return std::system(command.c_str()) == 0;
  }

  std::string mDisplayName;
  Display* mpDisplay = nullptr;
  ::Window mWindow = 0;
};
