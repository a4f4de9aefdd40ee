// Doubly linked list of element pointers, used by nearly every subsystem (object lists, property
// lists, UI children, phase orders). All nodes of a list live in one pooled array from the global
// heap; unused nodes form a free chain inside it, so adding and removing allocate nothing until
// the pool is full, and a full pool grows by 16 nodes. A list never owns its elements.
#pragma once

#include "foundation/debug.h"

template <typename T>
class List;
template <typename T>
class Queue;

// One node of a list or of a queue's ring. Constructing a node leaves its fields unset: the
// owner links it before anything reads it.
template <typename T>
class sLinkNode {
 public:
  T* get() const { return mpElement; }
  void set(T* element) { mpElement = element; }
  sLinkNode* next() const { return mpNext; }
  sLinkNode* previous() const { return mpPrevious; }

  // Links node in directly before this one.
  void insertFront(sLinkNode* node) {
    node->mpPrevious = mpPrevious;
    if (mpPrevious) mpPrevious->mpNext = node;
    mpPrevious = node;
    node->mpNext = this;
  }

  // Links node in directly after this one.
  void insertBackFront(sLinkNode* node) {
    node->mpNext = mpNext;
    if (mpNext) mpNext->mpPrevious = node;
    mpNext = node;
    node->mpPrevious = this;
  }

  // Makes the neighbours point past this node; this node's own links stay as they were.
  void remove() {
    if (mpPrevious) mpPrevious->mpNext = mpNext;
    if (mpNext) mpNext->mpPrevious = mpPrevious;
  }

 private:
  friend class List<T>;
  friend class Queue<T>;

  sLinkNode* mpPrevious;
  sLinkNode* mpNext;
  T* mpElement;
};

// Walks from the first element to the last. The null node is end(); stepping past either end of
// the chain arrives there and stays. Holds no reference to its list and checks no bounds.
template <typename T>
class LinkIterator {
 public:
  LinkIterator() : mpNode(nullptr) {}
  explicit LinkIterator(sLinkNode<T>* node) : mpNode(node) {}
  LinkIterator(const LinkIterator&) = default;
  LinkIterator& operator=(const LinkIterator&) = default;

  // Replaces the element at this position; the links and the list's count stay.
  T* operator=(T* element) {
    mpNode->set(element);
    return element;
  }

  T* operator*() const { return mpNode->get(); }
  sLinkNode<T>* getNode() const { return mpNode; }
  bool operator==(const LinkIterator& other) const { return mpNode == other.mpNode; }
  bool operator!=(const LinkIterator& other) const { return mpNode != other.mpNode; }

  LinkIterator& operator++() {
    if (mpNode) mpNode = mpNode->next();
    return *this;
  }
  LinkIterator& operator--() {
    if (mpNode) mpNode = mpNode->previous();
    return *this;
  }

  // Up to n steps toward the tail (toward the head for a negative n), stopping at end().
  LinkIterator operator+=(int n) {
    step(n, true);
    return *this;
  }
  LinkIterator operator-=(int n) {
    step(n, false);
    return *this;
  }
  LinkIterator operator+(int n) const {
    LinkIterator moved(*this);
    moved += n;
    return moved;
  }
  LinkIterator operator-(int n) const {
    LinkIterator moved(*this);
    moved -= n;
    return moved;
  }

  // Steps toward the head from this iterator to other. other must be this one or lie before it;
  // the walk ends at end() otherwise, so a wrong pair gives a wrong count but never hangs.
  int operator-(const LinkIterator& other) const {
    int steps = 0;
    for (sLinkNode<T>* node = mpNode; node != other.mpNode && node; node = node->previous())
      ++steps;
    return steps;
  }

 private:
  void step(int n, bool towardTail) {
    if (n < 0) towardTail = !towardTail;
    // Counts toward zero so that no negation of n can overflow.
    for (int left = n; left != 0 && mpNode; left += (n < 0 ? 1 : -1))
      mpNode = towardTail ? mpNode->next() : mpNode->previous();
  }

  sLinkNode<T>* mpNode;
};

// Walks from the last element to the first; the null node is rend(). No stepping by counts.
template <typename T>
class ReverseLinkIterator {
 public:
  ReverseLinkIterator() : mpNode(nullptr) {}
  explicit ReverseLinkIterator(sLinkNode<T>* node) : mpNode(node) {}
  ReverseLinkIterator(const ReverseLinkIterator&) = default;
  ReverseLinkIterator& operator=(const ReverseLinkIterator&) = default;

  T* operator*() const { return mpNode->get(); }
  sLinkNode<T>* getNode() const { return mpNode; }
  bool operator==(const ReverseLinkIterator& other) const { return mpNode == other.mpNode; }
  bool operator!=(const ReverseLinkIterator& other) const { return mpNode != other.mpNode; }

  ReverseLinkIterator& operator++() {
    if (mpNode) mpNode = mpNode->previous();
    return *this;
  }
  ReverseLinkIterator& operator--() {
    if (mpNode) mpNode = mpNode->next();
    return *this;
  }

  // The number of operator-- steps from this iterator to other, which must be this one or lie
  // before it in reverse order; the walk ends at rend() otherwise.
  int operator-(const ReverseLinkIterator& other) const {
    int steps = 0;
    for (sLinkNode<T>* node = mpNode; node != other.mpNode && node; node = node->next()) ++steps;
    return steps;
  }

 private:
  sLinkNode<T>* mpNode;
};

template <typename T>
class List {
 public:
  explicit List(unsigned int capacity = 0)
      : mpPool(nullptr),
        mpHead(nullptr),
        mpTail(nullptr),
        mpFree(nullptr),
        mCount(0),
        mCapacity(0) {
    if (capacity != 0) reserve(capacity);
  }
  ~List() { delete[] mpPool; }
  // Copies would share one pool.
  List(const List&) = delete;
  List& operator=(const List&) = delete;

  void addFirst(T* element) {
    sLinkNode<T>* node = takeNode(element);
    if (mpHead) {
      mpHead->insertFront(node);
    } else {
      mpTail = node;
      node->mpPrevious = nullptr;
      node->mpNext = nullptr;
    }
    mpHead = node;
    ++mCount;
  }

  void addLast(T* element) {
    sLinkNode<T>* node = takeNode(element);
    if (mpTail) {
      mpTail->insertBackFront(node);
    } else {
      mpHead = node;
      node->mpPrevious = nullptr;
      node->mpNext = nullptr;
    }
    mpTail = node;
    ++mCount;
  }

  // Before the iterator's element; at end() the element is appended.
  void insertFront(LinkIterator<T> position, T* element) {
    if (position == end()) {
      addLast(element);
      return;
    }
    linkBefore(position.getNode(), element);
  }

  // After the iterator's element; at end() the element is appended.
  void insertBackFront(LinkIterator<T> position, T* element) {
    if (position == end()) {
      addLast(element);
      return;
    }
    linkAfter(position.getNode(), element);
  }

  // Before the iterator's element in reverse order, that is after it in list order; at rend()
  // the element goes first.
  void insertFront(ReverseLinkIterator<T> position, T* element) {
    if (position == rend()) {
      addFirst(element);
      return;
    }
    linkAfter(position.getNode(), element);
  }

  // After the iterator's element in reverse order, that is before it in list order; at rend()
  // the element goes first.
  void insertBackFront(ReverseLinkIterator<T> position, T* element) {
    if (position == rend()) {
      addFirst(element);
      return;
    }
    linkBefore(position.getNode(), element);
  }

  // Returns an iterator at the element that followed the removed one.
  LinkIterator<T> remove(LinkIterator<T> position) {
    if (position == end()) return end();
    sLinkNode<T>* node = position.getNode();
    sLinkNode<T>* next = node->mpNext;
    unlink(node);
    return LinkIterator<T>(next);
  }

  // Returns a reverse iterator at the element that preceded the removed one in list order.
  ReverseLinkIterator<T> remove(ReverseLinkIterator<T> position) {
    if (position == rend()) return rend();
    sLinkNode<T>* node = position.getNode();
    sLinkNode<T>* previous = node->mpPrevious;
    unlink(node);
    return ReverseLinkIterator<T>(previous);
  }

  // Removes the occurrence nearest the head; a pointer not in the list changes nothing.
  LinkIterator<T> remove(T* element) {
    LinkIterator<T> position = find(element);
    if (position == end()) return end();
    return remove(position);
  }

  LinkIterator<T> find(T const* element) const {
    sLinkNode<T>* node = mpHead;
    while (node && node->mpElement != element) node = node->mpNext;
    return LinkIterator<T>(node);
  }

  // Position counted from the first element; size() for end().
  unsigned int getIndex(LinkIterator<T> const& position) const {
    if (position == end()) return mCount;
    return static_cast<unsigned int>(position - begin());
  }

  // Position counted from the last element; size() for rend().
  unsigned int getIndex(ReverseLinkIterator<T> const& position) const {
    if (position == rend()) return mCount;
    return static_cast<unsigned int>(position - rbegin());
  }

  // Walks index steps from the head; index must be below size().
  T* operator[](unsigned int index) const {
    sLinkNode<T>* node = mpHead;
    for (unsigned int i = 0; i < index && node; ++i) node = node->mpNext;
    return node->mpElement;
  }

  // Empties the list; the whole pool becomes the free chain in ascending order.
  void clear() {
    mCount = 0;
    mpHead = nullptr;
    mpTail = nullptr;
    if (mpPool) chainFree(0);
  }

  // Gives the pool exactly capacity nodes and compacts it: afterwards the element at position k
  // sits in node k. Every reallocation invalidates nodes and iterators taken before it.
  void reserve(unsigned int capacity) {
    DEV_CHECK(mCount <= capacity, "Invalid size.");
    if (capacity == mCapacity) return;
    if (capacity == 0) {
      delete[] mpPool;
      mpPool = nullptr;
      mpFree = nullptr;
      mCapacity = 0;
      return;
    }
    sLinkNode<T>* pool = new sLinkNode<T>[capacity];
    unsigned int k = 0;
    for (sLinkNode<T>* node = mpHead; node; node = node->mpNext, ++k) {
      pool[k].mpElement = node->mpElement;
      pool[k].mpPrevious = k ? &pool[k - 1] : nullptr;
      pool[k].mpNext = k + 1 < mCount ? &pool[k + 1] : nullptr;
    }
    delete[] mpPool;
    mpPool = pool;
    mCapacity = capacity;
    chainFree(mCount);
    mpHead = mCount ? &pool[0] : nullptr;
    mpTail = mCount ? &pool[mCount - 1] : nullptr;
  }

  unsigned int size() const { return mCount; }
  bool empty() const { return mCount == 0; }
  unsigned int getCapacity() const { return mCapacity; }

  LinkIterator<T> begin() const { return LinkIterator<T>(mpHead); }
  LinkIterator<T> end() const { return LinkIterator<T>(nullptr); }
  ReverseLinkIterator<T> rbegin() const { return ReverseLinkIterator<T>(mpTail); }
  ReverseLinkIterator<T> rend() const { return ReverseLinkIterator<T>(nullptr); }

 private:
  // Takes the node at the front of the free chain, growing the pool by 16 when none is free.
  sLinkNode<T>* takeNode(T* element) {
    if (!mpPool) {
      reserve(16);
    } else if (!mpFree) {
      reserve(mCapacity + 16);
    }
    sLinkNode<T>* node = mpFree;
    mpFree = node->mpNext;
    node->mpElement = element;
    return node;
  }

  // As takeNode, for an insertion next to the element in node at. When the pool grows, that
  // element moves to the node of its position in the new pool, and at follows it.
  sLinkNode<T>* takeNodeBeside(sLinkNode<T>*& at, T* element) {
    if (mpFree) return takeNode(element);
    unsigned int index = getIndex(LinkIterator<T>(at));
    sLinkNode<T>* node = takeNode(element);
    at = &mpPool[index];
    return node;
  }

  // A new node for element directly before or after the element in node at, which is not an
  // end position; head or tail follows when the new node has no neighbour on that side.
  void linkBefore(sLinkNode<T>* at, T* element) {
    sLinkNode<T>* node = takeNodeBeside(at, element);
    at->insertFront(node);
    if (!node->mpPrevious) mpHead = node;
    ++mCount;
  }
  void linkAfter(sLinkNode<T>* at, T* element) {
    sLinkNode<T>* node = takeNodeBeside(at, element);
    at->insertBackFront(node);
    if (!node->mpNext) mpTail = node;
    ++mCount;
  }

  void unlink(sLinkNode<T>* node) {
    sLinkNode<T>* next = node->mpNext;
    sLinkNode<T>* previous = node->mpPrevious;
    node->remove();
    if (mpHead == node) mpHead = next;
    if (mpTail == node) mpTail = previous;
    // The node removed last is reused first.
    node->mpNext = mpFree;
    mpFree = node;
    --mCount;
  }

  // Makes the nodes from first to the end of the pool the free chain, in ascending order.
  void chainFree(unsigned int first) {
    if (first >= mCapacity) {
      mpFree = nullptr;
      return;
    }
    for (unsigned int i = first; i < mCapacity; ++i)
      mpPool[i].mpNext = i + 1 < mCapacity ? &mpPool[i + 1] : nullptr;
    mpFree = &mpPool[first];
  }

  sLinkNode<T>* mpPool;
  sLinkNode<T>* mpHead;
  sLinkNode<T>* mpTail;
  sLinkNode<T>* mpFree;
  unsigned int mCount;
  unsigned int mCapacity;
};
