#include "engine/textureresource.h"

#include "engine/renderobject.h"
#include "engine/textureresourcefile.h"
#include "foundation/autostring.h"
#include "foundation/debug.h"
#include "object/datawriter.h"
#include "object/objectproperty.h"
#include "object/stream.h"
#include "object/upcalls.h"

namespace {

// Writers of binary content take only streams whose type code has this bit.
const u32 kBinaryStreamBit = 2;

// The pixel buffer of a checked image. An empty image still gets a block of its own, so a
// held buffer is never confused with none.
u8* allocatePixels(sTextureLayout const& layout) {
  const u32 size = TextureFile::getPixelSize(layout);
  return static_cast<u8*>(ResourceBase::allocate(size > 0 ? size : 4));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TextureResource

TextureResource::TextureResource() : mpTexture(nullptr), mWidth(0), mHeight(0) {
  setAttribute(eAttributeNative);
}

TextureResource::~TextureResource() {
  if (mpTexture != nullptr) mpTexture->release();
  mpTexture = nullptr;
}

bool TextureResource::load(Stream& stream) {
  TextureFileData file(stream);
  if (!file.isRead()) return false;
  sTextureLayout layout;
  if (!TextureFile::checkTex(file.getData(), file.getLength(), &layout)) {
    FailReason::note("not a readable %s file", getExtension());
    return false;
  }
  // The texture copies the pixels at once, so they are used where they lie in the file.
  makeTexture(stream, layout.width, layout.height, file.getData() + layout.pixelOffset);
  return true;
}

const char* TextureResource::getExtension() const { return "tex"; }

const TypeInfo* TextureResource::getIntermediateType() const {
  return TextureResourceTGA::getStaticTypeInfo();
}

const TypeInfo* TextureResource::getExtraIntermediateType(unsigned int n) const {
  return n == 0 ? TextureResourceBMP::getStaticTypeInfo() : nullptr;
}

const char* TextureResource::getFilter() const { return "tex|Texture"; }

void TextureResource::makeTexture(Stream& stream, u32 width, u32 height, void* pixels) {
  Texture* texture = new Texture(width, height, false, pixels);
  if (mpTexture != nullptr) mpTexture->release();
  mpTexture = texture;
  mWidth = width;
  mHeight = height;
  // A resource the ResourceSystem loads is named already; its path is the key it is filed
  // under and stays. A reload from another file keeps the first path for the same reason.
  if (!getPath()) {
    if (const char* path = stream.getPath()) setPath(AutoString(path));
  }
}

bool TextureResource::writeNative(Stream& stream, const u8* pixels) const {
  if ((stream.getType() & kBinaryStreamBit) == 0) return false;
  if (mpTexture == nullptr || pixels == nullptr) return false;
  const u32 size = mWidth * mHeight * 4;
  u32 written = 0;
  {
    DataWriter writer(&stream, kConvertTagNum);
    written += writer.write("TEX ", 4);
    written += writer.write<u32>(TextureFile::kTexVersion);
    written += writer.write<u16>(static_cast<u16>(mWidth));
    written += writer.write<u16>(static_cast<u16>(mHeight));
    written += writer.write(pixels, size);
  }
  // A short write has given the file up already; the caller hears of it too.
  return written == TextureFile::kTexHeaderSize + size;
}

bool TextureResource::loadImage(Stream& stream, ImageCheck check, ImageConvert convert,
                                u8*& pixels) {
  TextureFileData file(stream);
  if (!file.isRead()) return false;
  sTextureLayout layout;
  if (!check(file.getData(), file.getLength(), &layout)) {
    FailReason::note("not a readable %s file", getExtension());
    return false;
  }
  u8* converted = allocatePixels(layout);
  if (!convert(file.getData(), layout, converted)) {
    ResourceBase::deallocate(converted);
    return false;
  }
  ResourceBase::deallocate(pixels);
  pixels = converted;
  makeTexture(stream, layout.width, layout.height, pixels);
  return true;
}

// ---------------------------------------------------------------------------------------------
// TextureResourceImage

template <class Format>
TextureResourceImage<Format>::TextureResourceImage() : mpPixels(nullptr) {
  setAttribute(eAttributeIntermediate | eAttributeBinary);
}

template <class Format>
TextureResourceImage<Format>::~TextureResourceImage() {
  ResourceBase::deallocate(mpPixels);
  mpPixels = nullptr;
}

template <class Format>
bool TextureResourceImage<Format>::load(Stream& stream) {
  return loadImage(stream, Format::check, Format::convert, mpPixels);
}

template <class Format>
bool TextureResourceImage<Format>::convert(Stream& stream) {
  return writeNative(stream, mpPixels);
}

template <class Format>
const char* TextureResourceImage<Format>::getExtension() const {
  return Format::getExtension();
}

template <class Format>
const char* TextureResourceImage<Format>::getFilter() const {
  return Format::getFilter();
}

template class TextureResourceImage<TextureFile::sTGAFormat>;
template class TextureResourceImage<TextureFile::sBMPFormat>;

void TextureResource::makeUIList(List<UIBase>& list) {
  ResourceBase::makeUIList(list);
  // Stable: a write copies into the texture instead of replacing the pointer.
  const InspectorWidgets::sOptions current = {false, 0, ~0u, 0, 0, 0};
  InspectorWidgets::add(list, InspectorWidgets::eEditorTexture,
                        new ObjectProperty("Texture", &mpTexture, true, 0), current);
}
