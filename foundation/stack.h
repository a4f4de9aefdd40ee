// Last in, first out pile of element pointers: the render system's free draw contexts, the XML
// writer's open tags. Slots come from the global heap and double when full; the stack never
// owns its elements.
#pragma once

#include <cstring>

#include "foundation/debug.h"

template <typename T>
class Stack {
 public:
  Stack() : mCapacity(16), mpBase(new T*[16]), mpTop(mpBase) {}
  ~Stack() { delete[] mpBase; }
  // Copies would share one slot array.
  Stack(const Stack&) = delete;
  Stack& operator=(const Stack&) = delete;

  void push(T* element) {
    if (count() == mCapacity) reserve(2 * mCapacity);
    *mpTop++ = element;
  }

  T* pop() {
    DEV_CHECK(mpTop != mpBase, "Stack underflow.");
    return *--mpTop;
  }

  bool empty() const { return mpTop == mpBase; }
  // Keeps the capacity.
  void clear() { mpTop = mpBase; }
  unsigned int getCapacity() const { return mCapacity; }

  // A size of 0 keeps one slot, so a push never meets an empty array.
  void reserve(unsigned int size) {
    if (size == 0) size = 1;
    unsigned int used = count();
    DEV_CHECK(size >= used, "Not enough size to copy elements.");
    T** base = new T*[size];
    if (used) std::memcpy(base, mpBase, used * sizeof(T*));
    delete[] mpBase;
    mpBase = base;
    mpTop = base + used;
    mCapacity = size;
  }

 private:
  unsigned int count() const { return static_cast<unsigned int>(mpTop - mpBase); }

  unsigned int mCapacity;
  T** mpBase;
  T** mpTop;
};
