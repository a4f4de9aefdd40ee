#include "engine/commandsort.h"

#include <cstring>

#include "engine/jobsystem.h"

namespace {

inline bool less(CommandSort::sCommand* a, CommandSort::sCommand* b) { return a->key < b->key; }

// index 0 to count - 1 of one pass, spread over the job threads or run here.
void runPass(JobSystem* jobs, CommandSort* sorter, void (CommandSort::*function)(unsigned int, void*),
             unsigned int count, CommandSort::sPass* pass) {
  if (jobs) {
    jobs->executeLoopJob(sorter, function, 0u, count, static_cast<void*>(pass));
    return;
  }
  for (unsigned int i = 0; i < count; ++i) (sorter->*function)(i, pass);
}

// Blocks of width that cover count entries, the last one possibly short.
unsigned int blockNum(unsigned int count, unsigned int width) {
  return count / width + (count % width != 0 ? 1u : 0u);
}

}  // namespace

CommandSort::sCommand** CommandSort::sort(sCommand** first, sCommand** second, unsigned int count,
                                          JobSystem* jobs) {
  if (count <= 4) {
    sortCommandEach4(second, first, count);
    return second;
  }
  CommandSort sorter;
  sPass pass = {count, 4, first, second};
  runPass(jobs, &sorter, &CommandSort::sortCommandJob4, blockNum(count, 4), &pass);
  // The job system waits for each batch, so a pass reads only what the previous one finished.
  while (pass.width < count) {
    pass.width *= 2;
    sCommand** previousTarget = pass.target;
    pass.target = pass.source;
    pass.source = previousTarget;
    runPass(jobs, &sorter, &CommandSort::sortCommandJob, blockNum(count, pass.width), &pass);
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
