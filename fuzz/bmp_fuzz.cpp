// The BMP loader: the check, then the conversion, which may still refuse an index that names a
// colour table entry outside the file. Every accepted pixel is opaque.
#include "fuzz/texturefuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::loadTexture(data, size, TextureFile::checkBMP,
                       [](const u8* file, sTextureLayout const& layout, u8* pixels) {
                         if (!TextureFile::convertBMP(file, layout, pixels)) return;
                         const u32 pixelSize = TextureFile::getPixelSize(layout);
                         for (u32 i = 3; i < pixelSize; i += 4)
                           if (pixels[i] != 255) fuzzing::fail("A BMP pixel is not opaque.");
                       });
  return 0;
}
