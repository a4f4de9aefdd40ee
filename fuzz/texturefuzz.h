// The steps of a texture loader short of the texture itself, which needs an OpenGL context: the
// whole file through TextureFileData and the DataReader, the format's check, and the conversion
// into pixels of exactly the size the layout gives (from the C heap, where the address
// sanitizer sees a write past them). What a check accepts must keep the bounds the loaders rely
// on.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/textureresourcefile.h"
#include "foundation/types.h"
#include "fuzz/fuzzsupport.h"

namespace fuzzing {

typedef bool (*TextureCheck)(const u8* file, u32 length, sTextureLayout* layout);

// Calls decode(file, layout, pixels) for a file that passed its check; the pixels are freed
// afterwards.
template <typename Decode>
void loadTexture(const uint8_t* data, size_t size, TextureCheck check, Decode decode) {
  BinaryMemoryStream stream(data, size);
  TextureFileData file(stream);
  if (!file.isRead()) {
    if (size <= 0x7FFFFFFFu) fail("A whole file in memory was not read.");
    return;
  }
  if (file.getLength() != size || std::memcmp(file.getData(), data, size) != 0)
    fail("The file in memory differs from the input.");
  sTextureLayout layout;
  if (!check(file.getData(), file.getLength(), &layout)) return;
  if (layout.width > TextureFile::kMaxSize || layout.height > TextureFile::kMaxSize)
    fail("A checked image is larger than a texture.");
  const u32 pixelSize = TextureFile::getPixelSize(layout);
  if (pixelSize != layout.width * layout.height * 4)
    fail("The pixel size is not width x height x 4.");
  u8* pixels = static_cast<u8*>(std::malloc(pixelSize > 0 ? pixelSize : 1));
  decode(file.getData(), layout, pixels);
  std::free(pixels);
}

}  // namespace fuzzing
