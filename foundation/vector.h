// Growable array of element pointers (allocators, systems, draw contexts, XML tags...) and the
// iterator that walks it. The slot array comes from the global heap and grows by 16 slots; the
// vector never constructs, copies or deletes an element.
#pragma once

#include <cstring>

#include "foundation/debug.h"

// Points at one slot of a vector. Plain pointer arithmetic: no bounds, no reference to the vector.
template <typename T>
class ArrayIterator {
 public:
  ArrayIterator() : mpSlot(nullptr) {}
  explicit ArrayIterator(T** slot) : mpSlot(slot) {}
  ArrayIterator(const ArrayIterator&) = default;
  ArrayIterator& operator=(const ArrayIterator&) = default;

  T* operator*() const { return *mpSlot; }
  ArrayIterator& operator++() {
    ++mpSlot;
    return *this;
  }
  ArrayIterator& operator--() {
    --mpSlot;
    return *this;
  }
  ArrayIterator operator+(int n) const { return ArrayIterator(mpSlot + n); }
  ArrayIterator operator-(int n) const { return ArrayIterator(mpSlot - n); }
  // Signed number of slots from other to this iterator.
  int operator-(const ArrayIterator& other) const {
    return static_cast<int>(mpSlot - other.mpSlot);
  }
  bool operator==(const ArrayIterator& other) const { return mpSlot == other.mpSlot; }
  bool operator!=(const ArrayIterator& other) const { return mpSlot != other.mpSlot; }

 private:
  T** mpSlot;
};

template <typename T>
class Vector {
 public:
  explicit Vector(unsigned int size = 0) : mpData(nullptr), mCount(0), mCapacity(0) {
    if (size != 0) reserve(size);
  }
  ~Vector() { delete[] mpData; }
  // Copies would share one slot array.
  Vector(const Vector&) = delete;
  Vector& operator=(const Vector&) = delete;

  // Sets the capacity to exactly size. Always reallocates, also for the current capacity.
  void reserve(unsigned int size) {
    DEV_CHECK(mCount <= size, "Invalid size.");
    if (size == 0) {
      delete[] mpData;
      mpData = nullptr;
      mCapacity = 0;
      return;
    }
    T** data = new T*[size];
    if (mCount) std::memcpy(data, mpData, mCount * sizeof(T*));
    delete[] mpData;
    mpData = data;
    mCapacity = size;
  }

  void addLast(T* element) {
    if (!mpData) {
      reserve(16);
    } else if (mCount == mCapacity) {
      reserve(mCapacity + 16);
    }
    mpData[mCount++] = element;
  }

  // Closes the gap and returns an iterator at the same position, now the following element.
  ArrayIterator<T> remove(ArrayIterator<T> position) {
    if (position == end()) return end();
    unsigned int index = static_cast<unsigned int>(position - begin());
    unsigned int behind = mCount - index - 1;
    if (behind) std::memmove(&mpData[index], &mpData[index + 1], behind * sizeof(T*));
    --mCount;
    return ArrayIterator<T>(&mpData[index]);
  }

  ArrayIterator<T> remove(T* element) { return remove(find(element)); }

  ArrayIterator<T> find(T const* element) const {
    for (unsigned int i = 0; i < mCount; ++i)
      if (mpData[i] == element) return ArrayIterator<T>(&mpData[i]);
    return end();
  }

  // Keeps the storage.
  void clear() { mCount = 0; }
  unsigned int size() const { return mCount; }
  bool empty() const { return mCount == 0; }
  unsigned int getCapacity() const { return mCapacity; }

  T* operator[](unsigned int index) { return mpData[index]; }
  T* operator[](unsigned int index) const { return mpData[index]; }

  ArrayIterator<T> begin() const { return ArrayIterator<T>(mpData); }
  ArrayIterator<T> end() const { return ArrayIterator<T>(mpData ? mpData + mCount : nullptr); }

 private:
  T** mpData;
  unsigned int mCount;
  unsigned int mCapacity;
};
