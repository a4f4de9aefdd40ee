// The steps that the singleton managers and systems share. Each class keeps its own static
// instance pointer mpInstance and getInstance(); these define create(), which makes the
// instance once, and destroy(), which deletes it and clears the pointer, and give the
// constructor its claim on the pointer with the class's own fatal text.
#pragma once

#include "foundation/debug.h"

// First thing in the constructor: a second instance while one exists is the fatal
// "<Class> already instanced.", reported at the constructor's line.
#define QUORVEL_SINGLETON_CLAIM(Class)                              \
  do {                                                              \
    DEV_CHECK(mpInstance == nullptr, #Class " already instanced."); \
    mpInstance = this;                                              \
  } while (0)

// Class::create() for a constructor without arguments that claims the pointer.
#define QUORVEL_SINGLETON_CREATE(Class) \
  Class* Class::create() {              \
    if (!mpInstance) new Class();       \
    return mpInstance;                  \
  }

// Class::destroy() that clears the pointer first: the destructor runs with no instance to
// find, so nothing it releases can call back into the half-destroyed object.
#define QUORVEL_SINGLETON_DESTROY(Class) \
  void Class::destroy() {                \
    Class* instance = mpInstance;        \
    mpInstance = nullptr;                \
    delete instance;                     \
  }

// Class::destroy() that keeps the instance findable while its destructor runs, for classes
// whose destructor releases objects that call back into them (textures into the render system,
// resources into the resource system).
#define QUORVEL_SINGLETON_DESTROY_FINDABLE(Class) \
  void Class::destroy() {                         \
    delete mpInstance;                            \
    mpInstance = nullptr;                         \
  }
