// The stable sort of the frame's command entries by key, on the calling thread: from 64 entries
// on a radix sort of the 32-bit keys, below that a bottom-up merge sort whose first pass orders
// blocks of four with a fixed comparison network and whose later passes merge runs of doubling
// width, ping-ponging between two arrays. Equal keys keep the order in which they were
// appended; keys compare as unsigned numbers.
#pragma once

#include "engine/rendersystem.h"

class JobSystem;

class CommandSort {
 public:
  typedef RenderSystem::sCommand sCommand;

  // What every job of one pass reads.
  struct sPass {
    u32 count;  // entries
    u32 width;  // length of the sorted runs the pass produces
    sCommand** source;
    sCommand** target;
  };

  // Sorts count entries (at least 1) of first, using second as the other array. The frame's
  // entries sort faster on the calling thread than a batch of job threads starts, so jobs is
  // not used. Returns the array that holds the result: second for 1 to 4 entries, else the
  // target the last merge pass has (one exchange per pass, whichever way the entries sorted).
  static sCommand** sort(sCommand** first, sCommand** second, unsigned int count, JobSystem* jobs);

  // The loop functions of the passes: index j works on the block that starts at 4 x j (first
  // pass) or j x width (merge passes).
  void sortCommandJob4(unsigned int index, void* pass);
  void sortCommandJob(unsigned int index, void* pass);

  // Writes min(4, remaining) entries of source to target in key order.
  static void sortCommandEach4(sCommand** target, sCommand** source, unsigned int remaining);
  // Merges source[0, width / 2) and source[width / 2, min(width, remaining)) into target; a
  // remainder no longer than half a width is copied as it is.
  static void sortCommandEach(sCommand** target, sCommand** source, unsigned int width,
                              unsigned int remaining);
  static void swap(sCommand** a, sCommand** b);
};
