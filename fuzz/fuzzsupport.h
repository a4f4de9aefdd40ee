// What the fuzz targets share: the set-up that the readers need before the first input (the
// string allocator, quiet traces, an assertion hook that reports every fatal assertion as a
// fault: readers refuse malformed input by their results, never by an assertion) and the text a
// resource saves. The streams over an input's bytes are those of tests/support/memorystreams.h.
#pragma once

#include <string>

#include "engine/resourcebase.h"
#include "tests/support/memorystreams.h"

namespace fuzzing {

using testing_streams::BinaryMemoryStream;
using testing_streams::TextMemoryStream;

// Once, from LLVMFuzzerInitialize. Traces go nowhere unless QUORVEL_FUZZ_TRACES is set in the
// environment; sanitizer and fuzzer reports still reach standard error.
void initialize();

// A fault the fuzzer must report: the text on the real standard error, then a trap.
[[noreturn]] void fail(const char* text);

// What the resource saves into memory; a failed save is a fault.
inline std::string writeXml(ResourceBase* resource) {
  std::string text;
  TextMemoryStream stream(&text);
  if (!resource->save(stream)) fail("Saving into memory failed.");
  return text;
}

}  // namespace fuzzing
