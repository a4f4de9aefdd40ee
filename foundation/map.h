// Finds objects by a 32-bit id: the XML writer and reader keep a document's objects by id, the
// resource system its loaded resources by path hash. Entries stay sorted by id, so a lookup is a
// binary search and iteration runs in ascending id order. Values are never owned.
#pragma once

#include <cstring>

#include "foundation/debug.h"

template <typename T>
class Map {
 public:
  struct sEntryTag {
    T* value;
    unsigned int id;
  };

  class Iterator {
   public:
    explicit Iterator(sEntryTag* entry) : mpEntry(entry) {}
    T* operator*() const { return mpEntry->value; }
    Iterator& operator++() {
      ++mpEntry;
      return *this;
    }
    bool operator==(const Iterator& other) const { return mpEntry == other.mpEntry; }
    bool operator!=(const Iterator& other) const { return mpEntry != other.mpEntry; }

   private:
    sEntryTag* mpEntry;
  };

  Map() : mpEntries(nullptr), mMinId(0), mMaxId(0), mCount(0), mCapacity(0) {}
  ~Map() { delete[] mpEntries; }
  // Copies would share one entry array.
  Map(const Map&) = delete;
  Map& operator=(const Map&) = delete;

  void add(T* value, unsigned int id) {
    DEV_CHECK(id != 0, "ID number 0 is reserved.");
    // find answers null for a missing id, so a null value would let the id be added twice.
    DEV_CHECK(value != nullptr, "Null value cannot be added.");
    DEV_CHECK(find(id) == nullptr, "ID number conflict.");
    if (mCount == mCapacity) reserve(mCapacity == 0 ? 16 : 2 * mCapacity);
    if (mCount == 0) {
      mpEntries[0] = sEntryTag{value, id};
      mMinId = id;
      mMaxId = id;
    } else if (id < mMinId) {
      insertAt(0, value, id);
      mMinId = id;
    } else if (id <= mMaxId) {
      insertAt(findNearest(id), value, id);
    } else {
      mpEntries[mCount] = sEntryTag{value, id};
      mMaxId = id;
    }
    ++mCount;
  }

  void remove(unsigned int id) {
    if (mCount == 0 || id < mMinId || id > mMaxId) return;
    if (id == mMinId) {
      eraseAt(0);
      if (mCount > 1) mMinId = mpEntries[0].id;
    } else if (id == mMaxId) {
      if (mCount > 1) mMaxId = mpEntries[mCount - 2].id;
    } else {
      unsigned int index = findNearest(id);
      if (mpEntries[index].id != id) return;
      eraseAt(index);
    }
    --mCount;
  }

  T* find(unsigned int id) const {
    if (mCount == 0 || id < mMinId || id > mMaxId) return nullptr;
    if (id == mMinId) return mpEntries[0].value;
    if (id == mMaxId) return mpEntries[mCount - 1].value;
    const sEntryTag& entry = mpEntries[findNearest(id)];
    return entry.id == id ? entry.value : nullptr;
  }

  // Binary search. For an id strictly between the first and last ids that is not present, the
  // index of the first entry with a greater id: the insertion place.
  unsigned int findNearest(unsigned int id) const {
    if (mCount == 0) return 0;
    unsigned int hi = mCount - 1;
    unsigned int lo = 0;
    unsigned int mid = hi / 2;
    while (hi - lo > 1) {
      if (mpEntries[mid].id == id) return mid;
      if (mpEntries[mid].id > id) {
        hi = mid;
      } else {
        lo = mid;
      }
      mid = (lo + hi) / 2;
    }
    return mpEntries[lo].id == id ? lo : hi;
  }

  void reserve(unsigned int size) {
    DEV_CHECK(mCount <= size, "Invalid size.");
    if (size == mCapacity) return;
    if (size == 0) {
      // No array for no entries, so the next add starts again at 16 instead of doubling 0.
      delete[] mpEntries;
      mpEntries = nullptr;
      mCapacity = 0;
      return;
    }
    sEntryTag* entries = new sEntryTag[size];
    if (mCount) std::memcpy(entries, mpEntries, mCount * sizeof(sEntryTag));
    if (size > mCount) std::memset(&entries[mCount], 0, (size - mCount) * sizeof(sEntryTag));
    delete[] mpEntries;
    mpEntries = entries;
    mCapacity = size;
  }

  unsigned int size() const { return mCount; }
  bool empty() const { return mCount == 0; }
  unsigned int getCapacity() const { return mCapacity; }

  Iterator begin() const { return Iterator(mpEntries); }
  Iterator end() const { return Iterator(mpEntries ? mpEntries + mCount : nullptr); }

 private:
  // Moves the entries from index on up one place and stores the new entry there.
  void insertAt(unsigned int index, T* value, unsigned int id) {
    std::memmove(&mpEntries[index + 1], &mpEntries[index], (mCount - index) * sizeof(sEntryTag));
    mpEntries[index] = sEntryTag{value, id};
  }

  // Moves the entries behind index down one place; the caller decrements the count.
  void eraseAt(unsigned int index) {
    unsigned int behind = mCount - index - 1;
    if (behind) std::memmove(&mpEntries[index], &mpEntries[index + 1], behind * sizeof(sEntryTag));
  }

  sEntryTag* mpEntries;
  unsigned int mMinId;
  unsigned int mMaxId;
  unsigned int mCount;
  unsigned int mCapacity;
};
