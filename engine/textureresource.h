// Images as they reach the renderer. The native TextureResource reads the system's own "tex"
// file and makes a Texture of it; TextureResourceTGA and TextureResourceBMP read the
// uncompressed images content authors make, keep their RGBA8 pixels, show them as a texture
// too, and write the "tex" file when the ResourceSystem converts them. Callers ask for the
// native class by name: a missing "tex" file is made from the TGA file of the same name.
#pragma once

#include "engine/resourcebase.h"
#include "foundation/types.h"

class Stream;
class Texture;
struct sTextureLayout;

class TextureResource : public ResourceBase {
  QUORVEL_TYPEINFO(TextureResource, "ResourceBase")

 public:
  TextureResource();
  // Releases the texture.
  ~TextureResource() override;

  // Reads a whole "tex" file: "TEX ", version 1, width and height, then exactly the pixels.
  // Any other file is refused without a trace; the texture held from an earlier load stays.
  bool load(Stream& stream) override;
  const char* getExtension() const override;
  // TGA makes the native file; BMP is the one further intermediate form.
  const TypeInfo* getIntermediateType() const override;
  const TypeInfo* getExtraIntermediateType(unsigned int n) const override;
  const char* getFilter() const override;
  // The path field, then a thumbnail of the texture ("Texture").
  void makeUIList(List<UIBase>& list) override;

  // Null until loaded; the resource holds one reference.
  Texture* getTexture() const { return mpTexture; }
  u32 getWidth() const { return mWidth; }
  u32 getHeight() const { return mHeight; }

  static const unsigned int kConvertTagNum = 16;

 protected:
  // The steps every loader ends with: a texture of the pixels replaces the one held, the size
  // is kept, and a resource that has no path yet takes the stream's root-relative path.
  void makeTexture(Stream& stream, u32 width, u32 height, void* pixels);
  // Writes the "tex" file of the pixels held; false for a stream that is not binary, a
  // resource not loaded yet, or a short write.
  bool writeNative(Stream& stream, const u8* pixels) const;

  // The load of an intermediate image: the whole file, its check, and its conversion into a
  // new pixel buffer, which replaces the one held only when the conversion succeeds; then the
  // texture of it. A refused file leaves the pixels and the texture as they were.
  typedef bool (*ImageCheck)(const u8* file, u32 length, sTextureLayout* layout);
  typedef bool (*ImageConvert)(const u8* file, sTextureLayout const& layout, u8* pixels);
  bool loadImage(Stream& stream, ImageCheck check, ImageConvert convert, u8*& pixels);

  Texture* mpTexture;
  u32 mWidth;
  u32 mHeight;
};

// An intermediate image form over its format (TextureFile::sTGAFormat or sBMPFormat), which
// names the file's extension and filter and checks and converts the file. The RGBA8 pixels of
// the last load are kept for the "tex" file that convert writes.
template <class Format>
class TextureResourceImage : public TextureResource {
 public:
  // Frees the pixels.
  ~TextureResourceImage() override;

  // Refused, with the cause traced, where the format's check or conversion refuses the file.
  bool load(Stream& stream) override;
  bool convert(Stream& stream) override;
  const char* getExtension() const override;
  const char* getFilter() const override;

 protected:
  TextureResourceImage();

 private:
  u8* mpPixels;  // width x height x 4, RGBA8, rows from the top; from ResourceBase::allocate
};

namespace TextureFile {
struct sTGAFormat;
struct sBMPFormat;
}  // namespace TextureFile

extern template class TextureResourceImage<TextureFile::sTGAFormat>;
extern template class TextureResourceImage<TextureFile::sBMPFormat>;

// An uncompressed true-colour TGA of 32 bits (blue, green, red, alpha), rows stored from the
// top or the bottom, pixels from the left or the right, as its descriptor says. Refused: another
// image type, another bit count, an image larger than a texture can be, or a file shorter
// than its header says.
class TextureResourceTGA : public TextureResourceImage<TextureFile::sTGAFormat> {
  QUORVEL_TYPEINFO(TextureResourceTGA, "TextureResource")
};

// An uncompressed BMP of 1, 4, 8 (through its colour table), 16, 24 or 32 bits. Refused: no
// "BM", compression, another bit count, an image larger than a texture can be, or pixels
// missing from the file or naming entries past the colour table.
class TextureResourceBMP : public TextureResourceImage<TextureFile::sBMPFormat> {
  QUORVEL_TYPEINFO(TextureResourceBMP, "TextureResource")
};
