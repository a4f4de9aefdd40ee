// The file forms behind the texture resources, apart from the textures themselves: a whole image
// file read into scratch memory, the native "tex", TGA and BMP layouts checked against the
// file's length, and TGA and BMP pixels converted into RGBA8 rows from the top. Nothing here
// needs an OpenGL context, so every check and conversion runs in tests and fuzzers as it does
// in the loaders.
#pragma once

#include "foundation/types.h"

class Stream;
class AllocatorBase;

// One whole image file in memory, from the application's temporary allocator (the C heap when
// the application has none), given back when this goes.
class TextureFileData {
 public:
  // Reads the stream from its position through its binary accessor. isRead() is false for a
  // stream that did not open or is not binary, a file too large to hold, a refused block, or
  // fewer bytes than the stream's length.
  explicit TextureFileData(Stream& stream);
  ~TextureFileData();
  TextureFileData(TextureFileData const&) = delete;
  TextureFileData& operator=(TextureFileData const&) = delete;

  bool isRead() const { return mRead; }
  u8* getData() const { return mpData; }
  u32 getLength() const { return mLength; }

  static const unsigned int kAlignment = 4;

 private:
  u8* mpData;
  u32 mLength;
  AllocatorBase* mpAllocator;  // where mpData came from; null for the C heap
  bool mRead;
};

// What a check found: where a file keeps its pixels and how they are stored.
struct sTextureLayout {
  u32 width;
  u32 height;
  u32 pixelOffset;    // first byte of the stored pixels
  u32 rowSize;        // bytes from one stored row to the next, padding included
  u32 bitCount;       // bits per stored pixel
  bool topDown;       // rows stored from the top of the image down
  bool rightToLeft;   // TGA: the pixels of a row stored from right to left
  u32 paletteOffset;  // BMP: the first colour table entry
  u32 paletteSize;    // BMP: colour table entries a pixel may name
};

namespace TextureFile {

const u32 kTexHeaderSize = 12;
const u32 kTexVersion = 1;
const u32 kTGAHeaderSize = 18;
const u32 kBMPHeaderSize = 34;  // up to and including the compression word
// The largest texture side; larger images are refused before a texture is made of them.
const u32 kMaxSize = 1024;

// The RGBA8 bytes of a checked layout: width x height x 4, at most 4 MiB.
u32 getPixelSize(sTextureLayout const& layout);

// Each check looks at the whole file held in memory and fills the layout only when the file
// is one it can convert: every byte a conversion reads then lies inside the file. The native
// check is silent; the TGA and BMP checks trace the cause of a refusal.
bool checkTex(const u8* file, u32 length, sTextureLayout* layout);
bool checkTGA(const u8* file, u32 length, sTextureLayout* layout);
bool checkBMP(const u8* file, u32 length, sTextureLayout* layout);

// Fill pixels (getPixelSize bytes) from a file that passed its check.
void convertTGA(const u8* file, sTextureLayout const& layout, u8* pixels);
// False, with a trace, when a pixel names an entry past the colour table.
bool convertBMP(const u8* file, sTextureLayout const& layout, u8* pixels);

// The two intermediate image forms as their resource classes use them: the file's extension,
// its file-dialog filter, the check and the conversion.
struct sTGAFormat {
  static const char* getExtension() { return "tga"; }
  static const char* getFilter() { return "tga|Targa"; }
  static bool check(const u8* file, u32 length, sTextureLayout* layout) {
    return checkTGA(file, length, layout);
  }
  // A TGA that passed its check always converts.
  static bool convert(const u8* file, sTextureLayout const& layout, u8* pixels) {
    convertTGA(file, layout, pixels);
    return true;
  }
};

struct sBMPFormat {
  static const char* getExtension() { return "bmp"; }
  static const char* getFilter() { return "bmp|Bitmap"; }
  static bool check(const u8* file, u32 length, sTextureLayout* layout) {
    return checkBMP(file, length, layout);
  }
  static bool convert(const u8* file, sTextureLayout const& layout, u8* pixels) {
    return convertBMP(file, layout, pixels);
  }
};

}  // namespace TextureFile
