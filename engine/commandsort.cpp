#include "engine/commandsort.h"

#include <cstring>
#include <vector>

#include "engine/jobsystem.h"

namespace {

inline bool less(CommandSort::sCommand* a, CommandSort::sCommand* b) { return a->key < b->key; }

// The passes of the merge sort, run here one after the other.
void runPass(CommandSort* sorter, void (CommandSort::*function)(unsigned int, void*),
             unsigned int count, CommandSort::sPass* pass) {
  for (unsigned int i = 0; i < count; ++i) (sorter->*function)(i, pass);
}

// Blocks of width that cover count entries, the last one possibly short.
unsigned int blockNum(unsigned int count, unsigned int width) {
  return count / width + (count % width != 0 ? 1u : 0u);
}

// From this many entries on the radix sort is quicker than the merge passes.
const unsigned int kRadixSortMinimum = 64;
// Three digits of 11 bits: one pass fewer than bytes take, at 8 KB of counts per digit.
const unsigned int kDigitBits = 11;
const unsigned int kDigitNum = (32 + kDigitBits - 1) / kDigitBits;  // of a key
const unsigned int kBucketNum = 1u << kDigitBits;

// The array the merge passes leave their result in: the second after the first pass, then
// one exchange per merge pass.
bool mergeResultInSecond(unsigned int count) {
  bool second = true;
  for (unsigned int width = 4; width < count; width *= 2) second = !second;
  return second;
}

// A least-significant-digit radix sort of the keys, each entry carried as its key and its
// place in the input; every pass keeps the order of equal digits, so equal keys keep the order
// of the input. One read of the keys counts every digit; a digit that all entries share takes
// no pass, and the last pass writes the entries themselves.
void radixSort(CommandSort::sCommand** first, CommandSort::sCommand** second, unsigned int count,
               bool intoSecond) {
  // Working memory of the main thread's frame, kept from frame to frame.
  static thread_local std::vector<u64> sItems;
  sItems.resize(2 * static_cast<size_t>(count));
  u64* source = sItems.data();
  u64* target = source + count;

  u32 counts[kDigitNum][kBucketNum];
  std::memset(counts, 0, sizeof(counts));
  for (unsigned int i = 0; i < count; ++i) {
    const u32 key = first[i]->key;
    source[i] = static_cast<u64>(key) << 32 | i;
    for (unsigned int d = 0; d < kDigitNum; ++d)
      ++counts[d][(key >> (d * kDigitBits)) & (kBucketNum - 1)];
  }
  unsigned int passes[kDigitNum];
  unsigned int passNum = 0;
  for (unsigned int d = 0; d < kDigitNum; ++d) {
    if (counts[d][(static_cast<u32>(source[0] >> 32) >> (d * kDigitBits)) & (kBucketNum - 1)] !=
        count)
      passes[passNum++] = d;
  }
  // The entries in key order into the array the caller expects; the first array is read
  // while it is written, so its entries are moved aside first.
  CommandSort::sCommand** result = intoSecond ? second : first;
  CommandSort::sCommand** entries = first;
  if (!intoSecond) {
    std::memcpy(second, first, count * sizeof(CommandSort::sCommand*));
    entries = second;
  }
  if (passNum == 0) {
    if (result != entries) std::memcpy(result, entries, count * sizeof(CommandSort::sCommand*));
    return;
  }
  for (unsigned int p = 0; p < passNum; ++p) {
    const unsigned int d = passes[p];
    const unsigned int shift = 32 + d * kDigitBits;
    u32* offsets = counts[d];
    u32 sum = 0;
    for (unsigned int b = 0; b < kBucketNum; ++b) {
      const u32 bucket = offsets[b];
      offsets[b] = sum;
      sum += bucket;
    }
    if (p + 1 == passNum) {
      for (unsigned int i = 0; i < count; ++i) {
        const u64 item = source[i];
        result[offsets[(item >> shift) & (kBucketNum - 1)]++] = entries[static_cast<u32>(item)];
      }
      return;
    }
    for (unsigned int i = 0; i < count; ++i) {
      const u64 item = source[i];
      target[offsets[(item >> shift) & (kBucketNum - 1)]++] = item;
    }
    u64* sorted = target;
    target = source;
    source = sorted;
  }
}

}  // namespace

CommandSort::sCommand** CommandSort::sort(sCommand** first, sCommand** second, unsigned int count,
                                          JobSystem* jobs) {
  // A frame holds at most 16,384 entries; the calling thread sorts them faster than a batch
  // of job threads could be started and joined, so the job threads are not used.
  (void)jobs;
  if (count <= 4) {
    sortCommandEach4(second, first, count);
    return second;
  }
  // Callers find the result where the merge passes would have left it.
  const bool intoSecond = mergeResultInSecond(count);
  if (count >= kRadixSortMinimum) {
    radixSort(first, second, count, intoSecond);
    return intoSecond ? second : first;
  }
  CommandSort sorter;
  sPass pass = {count, 4, first, second};
  runPass(&sorter, &CommandSort::sortCommandJob4, blockNum(count, 4), &pass);
  while (pass.width < count) {
    pass.width *= 2;
    sCommand** previousTarget = pass.target;
    pass.target = pass.source;
    pass.source = previousTarget;
    runPass(&sorter, &CommandSort::sortCommandJob, blockNum(count, pass.width), &pass);
  }
  return pass.target;
}

void CommandSort::sortCommandJob4(unsigned int index, void* data) {
  const sPass* pass = static_cast<const sPass*>(data);
  const unsigned int offset = 4 * index;
  sortCommandEach4(pass->target + offset, pass->source + offset, pass->count - offset);
}

void CommandSort::sortCommandJob(unsigned int index, void* data) {
  const sPass* pass = static_cast<const sPass*>(data);
  const unsigned int offset = index * pass->width;
  sortCommandEach(pass->target + offset, pass->source + offset, pass->width, pass->count - offset);
}

void CommandSort::sortCommandEach4(sCommand** target, sCommand** source, unsigned int remaining) {
  if (remaining >= 4) {
    sCommand* a = source[0];
    sCommand* b = source[1];
    sCommand* c = source[2];
    sCommand* d = source[3];
    // Two ordered pairs; an exchange only on a strict less keeps equal keys in place.
    if (less(d, c)) swap(&c, &d);
    if (less(b, a)) swap(&a, &b);
    // Then the smaller heads go first; on ties the left pair wins.
    if (!less(c, a)) {
      target[0] = a;
      if (!less(c, b)) {
        target[1] = b;
        target[2] = c;
        target[3] = d;
        return;
      }
      target[1] = c;
    } else {
      target[0] = c;
      if (less(d, a)) {
        target[1] = d;
        target[2] = a;
        target[3] = b;
        return;
      }
      target[1] = a;
    }
    if (less(d, b)) {
      target[2] = d;
      target[3] = b;
    } else {
      target[2] = b;
      target[3] = d;
    }
    return;
  }
  if (remaining == 3) {
    sCommand* a = source[0];
    sCommand* b = source[1];
    sCommand* c = source[2];
    if (less(b, a)) swap(&a, &b);
    if (!less(c, b)) {
      target[0] = a;
      target[1] = b;
      target[2] = c;
    } else if (!less(c, a)) {
      target[0] = a;
      target[1] = c;
      target[2] = b;
    } else {
      target[0] = c;
      target[1] = a;
      target[2] = b;
    }
    return;
  }
  if (remaining == 2) {
    if (less(source[1], source[0])) {
      target[0] = source[1];
      target[1] = source[0];
    } else {
      target[0] = source[0];
      target[1] = source[1];
    }
    return;
  }
  if (remaining == 1) target[0] = source[0];
}

void CommandSort::sortCommandEach(sCommand** target, sCommand** source, unsigned int width,
                                  unsigned int remaining) {
  const unsigned int half = width / 2;
  if (remaining <= half) {
    std::memcpy(target, source, remaining * sizeof(sCommand*));
    return;
  }
  const unsigned int end = remaining < width ? remaining : width;
  unsigned int left = 0;
  unsigned int right = half;
  unsigned int out = 0;
  while (left < half && right < end) {
    // Equal keys: the left run first.
    if (less(source[right], source[left])) {
      target[out++] = source[right++];
    } else {
      target[out++] = source[left++];
    }
  }
  while (left < half) target[out++] = source[left++];
  while (right < end) target[out++] = source[right++];
}

void CommandSort::swap(sCommand** a, sCommand** b) {
  sCommand* exchanged = *a;
  *a = *b;
  *b = exchanged;
}
