// The BMP loader, checked pixel by pixel against a plain reading of the file: the header's
// fields, rows from the bottom unless the height is negative, each row padded to 4 bytes,
// indices into a colour table that ends at its declared count (0: all the bit count names),
// at the pixel data and at the end of the file. A file is refused exactly when some pixel
// names an entry past that table; every accepted pixel is opaque.
#include <cstring>

#include "fuzz/texturefuzz.h"

namespace {

u32 readLE(const u8* at, u32 bytes) {
  u32 value = 0;
  for (u32 i = 0; i < bytes; ++i) value |= u32(at[i]) << (8 * i);
  return value;
}

// The entries a pixel may name, found from the header alone.
u32 modelPaletteSize(const u8* file, size_t size, u32 bits) {
  const u64 tableStart = 14 + u64(readLE(file + 14, 4));
  u64 entries = u64(1) << bits;
  if (tableStart >= 50 && size >= 50) {
    const u32 declared = readLE(file + 46, 4);
    if (declared != 0 && declared < entries) entries = declared;
  }
  u64 tableEnd = readLE(file + 10, 4);
  if (tableEnd > size) tableEnd = size;
  const u64 room = tableEnd > tableStart ? (tableEnd - tableStart) / 4 : 0;
  return static_cast<u32>(room < entries ? room : entries);
}

// Converts a file that passed the check and compares every pixel with the model.
void decodeAgainstModel(const u8* file, size_t size, sTextureLayout const& layout, u8* pixels) {
  const u32 bits = readLE(file + 28, 2);
  const s32 storedHeight = static_cast<s32>(readLE(file + 22, 4));
  const u32 width = readLE(file + 18, 4);
  const u32 height = storedHeight < 0 ? 0u - u32(storedHeight) : u32(storedHeight);
  const u64 pixelOffset = readLE(file + 10, 4);
  const u64 tableStart = 14 + u64(readLE(file + 14, 4));
  const u64 rowSize = (u64(width) * bits + 31) / 32 * 4;
  if (layout.width != width || layout.height != height || layout.bitCount != bits)
    fuzzing::fail("A BMP layout differs from its header.");
  const u32 paletteSize = bits <= 8 ? modelPaletteSize(file, size, bits) : 0;
  if (paletteSize > 0 && (layout.paletteOffset != tableStart || layout.paletteSize != paletteSize))
    fuzzing::fail("A BMP colour table differs from its header.");

  const bool converted = TextureFile::convertBMP(file, layout, pixels);
  bool pastTable = false;
  for (u32 y = 0; y < height && !pastTable; ++y) {
    const u32 stored = storedHeight < 0 ? y : height - 1 - y;
    const u8* row = file + pixelOffset + stored * rowSize;
    for (u32 x = 0; x < width; ++x) {
      u8 expected[4] = {0, 0, 0, 255};
      if (bits <= 8) {
        const u64 bit = u64(x) * bits;
        const u32 index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        if (index >= paletteSize) {
          pastTable = true;
          break;
        }
        const u8* entry = file + tableStart + index * 4;
        expected[0] = entry[2];
        expected[1] = entry[1];
        expected[2] = entry[0];
      } else if (bits == 16) {
        const u32 value = readLE(row + x * 2, 2);
        expected[0] = static_cast<u8>((value >> 7) & 0xF8);
        expected[1] = static_cast<u8>((value >> 2) & 0xF8);
        expected[2] = static_cast<u8>((value << 3) & 0xF8);
      } else {
        const u8* in = row + u64(x) * (bits / 8);
        expected[0] = in[2];
        expected[1] = in[1];
        expected[2] = in[0];
      }
      if (converted && std::memcmp(pixels + (u64(y) * width + x) * 4, expected, 4) != 0)
        fuzzing::fail("A BMP pixel differs from the stored one.");
    }
  }
  if (converted && pastTable) fuzzing::fail("A BMP pixel past its colour table was converted.");
  if (!converted && !pastTable) fuzzing::fail("A BMP whose pixels all name colours was refused.");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::loadTexture(data, size, TextureFile::checkBMP,
                       [size](const u8* file, sTextureLayout const& layout, u8* pixels) {
                         decodeAgainstModel(file, size, layout, pixels);
                       });
  return 0;
}
