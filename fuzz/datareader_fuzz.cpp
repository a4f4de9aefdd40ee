// The binary data reader against a plain model of the bytes it reads. An input is a buffer
// size and a script of reads, then the file's data; every read must hand out exactly the bytes
// the model says, and the consumed count and the end must agree with it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/types.h"
#include "fuzz/fuzzsupport.h"
#include "object/datareader.h"

namespace {

// The input: u16 buffer size (0 is taken as 1), u8 step count, two bytes per step (what, n),
// then the data.
const std::size_t kHeaderSize = 3;

enum eStep { eRead = 0, eReadU8, eReadU16, eReadU32, eReadU64, eReadString, eAlign, eStepNum };

class Model {
 public:
  Model(const u8* data, std::size_t size) : mpData(data), mSize(size), mPosition(0) {}

  std::size_t left() const { return mSize - mPosition; }
  std::size_t position() const { return mPosition; }
  const u8* at() const { return mpData + mPosition; }
  void skip(std::size_t n) { mPosition += n; }
  // The bytes up to and including the next zero byte, or up to the end.
  std::size_t stringLength() const {
    const void* zero = std::memchr(at(), 0, left());
    return zero != nullptr ? static_cast<const u8*>(zero) - at() + 1 : left();
  }

 private:
  const u8* mpData;
  std::size_t mSize;
  std::size_t mPosition;
};

template <typename T>
void checkValue(DataReader& reader, Model& model) {
  T expected = 0;
  const std::size_t n = model.left() < sizeof(T) ? model.left() : sizeof(T);
  std::memcpy(&expected, model.at(), n);
  model.skip(n);
  if (reader.read<T>() != expected) fuzzing::fail("A value differs from the data.");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size < kHeaderSize) return 0;
  unsigned int bufferSize = input[0] | input[1] << 8;
  if (bufferSize == 0) bufferSize = 1;
  const std::size_t steps = input[2];
  if (size < kHeaderSize + 2 * steps) return 0;
  const u8* script = input + kHeaderSize;
  const u8* data = script + 2 * steps;
  const std::size_t dataSize = size - kHeaderSize - 2 * steps;

  fuzzing::BinaryMemoryStream stream(data, dataSize);
  DataReader reader(&stream, bufferSize);
  Model model(data, dataSize);
  std::vector<u8> buffer;
  for (std::size_t i = 0; i < steps; ++i) {
    const unsigned int what = script[2 * i] % eStepNum;
    const unsigned int n = script[2 * i + 1];
    switch (what) {
      case eRead: {
        // Exactly n bytes of room: a copy past it is the sanitizer's to see.
        buffer.assign(n, 0xAA);
        const std::size_t expected = model.left() < n ? model.left() : n;
        if (reader.read(buffer.data(), n) != expected) fuzzing::fail("read gave another count.");
        if (expected > 0 && std::memcmp(buffer.data(), model.at(), expected) != 0)
          fuzzing::fail("read gave other bytes.");
        model.skip(expected);
        break;
      }
      case eReadU8:
        checkValue<u8>(reader, model);
        break;
      case eReadU16:
        checkValue<u16>(reader, model);
        break;
      case eReadU32:
        checkValue<u32>(reader, model);
        break;
      case eReadU64:
        checkValue<u64>(reader, model);
        break;
      case eReadString: {
        buffer.assign(n, 0xAA);
        const std::size_t length = model.stringLength();
        // Up to size - 1 bytes are kept; the whole string is consumed either way.
        const std::size_t kept = n == 0 ? 0 : (length < n - 1 ? length : n - 1);
        const unsigned int copied = reader.readString(reinterpret_cast<char*>(buffer.data()), n);
        if (copied != kept) fuzzing::fail("readString gave another count.");
        if (kept > 0 && std::memcmp(buffer.data(), model.at(), kept) != 0)
          fuzzing::fail("readString gave other bytes.");
        if (n > 0 && buffer[kept] != 0) fuzzing::fail("readString left its text unterminated.");
        model.skip(length);
        break;
      }
      case eAlign: {
        const unsigned int a = n == 0 ? 1 : n;
        std::size_t pad = (a - model.position() % a) % a;
        reader.align(a);
        model.skip(pad < model.left() ? pad : model.left());
        break;
      }
    }
    if (reader.getConsumedCount() != model.position()) fuzzing::fail("The consumed count is off.");
    if (reader.eof() != (model.left() == 0)) fuzzing::fail("The end is off.");
  }
  return 0;
}
