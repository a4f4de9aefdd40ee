// First in, first out ring of element pointers: the resource system's asynchronous load
// requests. The ring is one array of list nodes from the global heap that doubles when full;
// begin() and end() are link iterators over the queued elements. The queue never owns them.
#pragma once

#include "foundation/debug.h"
#include "foundation/list.h"

template <typename T>
class Queue {
 public:
  Queue() : mCapacity(0), mpNodes(nullptr), mpTail(nullptr), mpHead(nullptr) { reserve(16); }
  ~Queue() { delete[] mpNodes; }
  // Copies would share one ring.
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  // A ring of n nodes holds n - 1 elements: head equal to tail means empty.
  void push(T* element) {
    if (mCapacity == 0) {
      // A ring freed by reserve(0) starts again at the first size.
      reserve(16);
    } else if (size() + 1 == mCapacity) {
      reserve(2 * mCapacity);
    }
    mpTail->set(element);
    mpTail = mpTail->next();
  }

  T* pop() {
    DEV_CHECK(!empty(), "Queue underflow.");
    T* element = mpHead->get();
    mpHead = mpHead->next();
    return element;
  }

  unsigned int size() const {
    if (mpTail >= mpHead) return static_cast<unsigned int>(mpTail - mpHead);
    return static_cast<unsigned int>(mpTail - mpHead) + mCapacity;
  }
  bool empty() const { return mpHead == mpTail; }
  unsigned int getCapacity() const { return mCapacity; }

  LinkIterator<T> begin() const { return LinkIterator<T>(mpHead); }
  LinkIterator<T> end() const { return LinkIterator<T>(mpTail); }

  // Makes a new ring of size nodes with the queued elements from node 0 on.
  void reserve(unsigned int size) {
    unsigned int count = this->size();
    DEV_CHECK(size >= count, "Invalid size.");
    // A ring only as large as the count would have tail meet head and read as empty.
    DEV_CHECK(size > count || size == 0, "Invalid size.");
    if (size == 0) {
      delete[] mpNodes;
      mpNodes = nullptr;
      mpTail = nullptr;
      mpHead = nullptr;
      mCapacity = 0;
      return;
    }
    sLinkNode<T>* nodes = new sLinkNode<T>[size];
    for (unsigned int i = 0; i < size; ++i) {
      nodes[i].mpNext = &nodes[i + 1 < size ? i + 1 : 0];
      nodes[i].mpPrevious = &nodes[i ? i - 1 : size - 1];
    }
    sLinkNode<T>* from = mpHead;
    for (unsigned int i = 0; i < count; ++i, from = from->next()) nodes[i].set(from->get());
    delete[] mpNodes;
    mpNodes = nodes;
    mpHead = &nodes[0];
    mpTail = &nodes[count];
    mCapacity = size;
  }

 private:
  unsigned int mCapacity;
  sLinkNode<T>* mpNodes;
  sLinkNode<T>* mpTail;
  sLinkNode<T>* mpHead;
};
