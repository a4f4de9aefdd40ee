// The TGA loader, checked pixel by pixel against a plain reading of the stored rows: blue,
// green, red, alpha from the pixel offset, rows from the bottom unless descriptor bit 0x20,
// pixels from the left unless bit 0x10.
#include "fuzz/texturefuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::loadTexture(data, size, TextureFile::checkTGA,
                       [size](const u8* file, sTextureLayout const& layout, u8* pixels) {
                         TextureFile::convertTGA(file, layout, pixels);
                         const u32 width = layout.width;
                         const u32 height = layout.height;
                         if (layout.pixelOffset + u64(width) * height * 4 > size)
                           fuzzing::fail("An accepted TGA file is shorter than its pixels.");
                         for (u32 y = 0; y < height; ++y) {
                           const u32 row = layout.topDown ? y : height - 1 - y;
                           for (u32 x = 0; x < width; ++x) {
                             const u32 column = layout.rightToLeft ? width - 1 - x : x;
                             const u8* in =
                                 file + layout.pixelOffset + (u64(row) * width + column) * 4;
                             const u8* out = pixels + (u64(y) * width + x) * 4;
                             if (out[0] != in[2] || out[1] != in[1] || out[2] != in[0] ||
                                 out[3] != in[3])
                               fuzzing::fail("A TGA pixel differs from the stored one.");
                           }
                         }
                       });
  return 0;
}
