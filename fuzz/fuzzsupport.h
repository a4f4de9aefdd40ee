// What the fuzz targets share: the set-up that the readers need before the first input (the
// string allocator, quiet traces), and the assertion hook that takes the reader's own refusal of
// malformed input as the clean end of that input. The streams over an input's bytes are those
// of tests/support/memorystreams.h.
#pragma once

#include "tests/support/memorystreams.h"

namespace fuzzing {

using testing_streams::BinaryMemoryStream;
using testing_streams::TextMemoryStream;

// Once, from LLVMFuzzerInitialize. Traces go nowhere unless QUORVEL_FUZZ_TRACES is set in the
// environment; sanitizer and fuzzer reports still reach standard error.
void initialize();

// Thrown by the assertion hook for an accepted refusal; caught around the reading of one input.
struct sRefusal {
  const char* message;
};

// While one lives, the fatal assertions with one of the given messages are refusals (thrown as
// sRefusal); any other assertion is written to the real standard error and stops the process,
// which the fuzzer reports as a fault. Without one, every assertion is a fault.
class AcceptedRefusals {
 public:
  AcceptedRefusals(const char* const* messages, unsigned int count);
  ~AcceptedRefusals();
  AcceptedRefusals(AcceptedRefusals const&) = delete;
  AcceptedRefusals& operator=(AcceptedRefusals const&) = delete;
};

// A fault the fuzzer must report: the text on the real standard error, then a trap.
[[noreturn]] void fail(const char* text);

}  // namespace fuzzing
