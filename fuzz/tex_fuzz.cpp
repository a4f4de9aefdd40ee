// The native "tex" loader: a file it accepts is exactly its header and its pixels.
#include "fuzz/texturefuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::loadTexture(data, size, TextureFile::checkTex,
                       [size](const u8* file, sTextureLayout const& layout, u8* pixels) {
                         const u32 pixelSize = TextureFile::getPixelSize(layout);
                         if (layout.pixelOffset != TextureFile::kTexHeaderSize ||
                             TextureFile::kTexHeaderSize + u64(pixelSize) != size)
                           fuzzing::fail("An accepted tex file is not its header and pixels.");
                         // The loader hands these bytes to the texture.
                         std::memcpy(pixels, file + layout.pixelOffset, pixelSize);
                       });
  return 0;
}
