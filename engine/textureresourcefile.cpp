#include "engine/textureresourcefile.h"

#include <cstdlib>
#include <cstring>

#include "engine/application.h"
#include "foundation/allocator.h"
#include "foundation/debug.h"
#include "object/stream.h"

// The numbers of all three forms are little-endian and are read as host values.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "little-endian host");

namespace {

// Readers of binary content take only streams whose type code has this bit.
const u32 kBinaryStreamBit = 2;
// Allocator sizes are signed: a longer file cannot be held.
const u32 kMaxFileLength = 0x7FFFFFFFu;

u16 readU16(const u8* at) {
  u16 value;
  std::memcpy(&value, at, sizeof(value));
  return value;
}

u32 readU32(const u8* at) {
  u32 value;
  std::memcpy(&value, at, sizeof(value));
  return value;
}

s32 readS32(const u8* at) {
  s32 value;
  std::memcpy(&value, at, sizeof(value));
  return value;
}

// Sizes and offsets of a file are added in 64 bits, so no sum of header fields can wrap
// around and pass a bound check.
bool fitsIn(u64 end, u32 length) { return end <= length; }

void clearLayout(sTextureLayout* layout) {
  layout->width = 0;
  layout->height = 0;
  layout->pixelOffset = 0;
  layout->rowSize = 0;
  layout->bitCount = 0;
  layout->topDown = false;
  layout->rightToLeft = false;
  layout->paletteOffset = 0;
  layout->paletteSize = 0;
}

// Bytes of one BMP row that hold pixels, and the stored row with its padding to 4 bytes.
u32 bmpRowDataSize(u32 width, u32 bits) { return static_cast<u32>((u64(width) * bits + 7) / 8); }
u32 bmpRowSize(u32 width, u32 bits) {
  return static_cast<u32>(((u64(width) * bits + 31) / 32) * 4);
}

// Blue, green, red, alpha to red, green, blue, alpha, a row at a time, two pixels to a word:
// the decoding of a large image is mostly this loop. Loaded little-endian, blue is the low byte
// of each pixel and red the third.
void swapRedBlue(const u8* in, u8* out, size_t width) {
  const u64 keep = 0xFF00FF00FF00FF00ull;
  const u64 low = 0x000000FF000000FFull;
  size_t x = 0;
  for (; x + 2 <= width; x += 2) {
    u64 pair;
    std::memcpy(&pair, in + x * 4, 8);
    pair = (pair & keep) | ((pair >> 16) & low) | ((pair & low) << 16);
    std::memcpy(out + x * 4, &pair, 8);
  }
  if (x < width) {
    u32 pixel;
    std::memcpy(&pixel, in + x * 4, 4);
    pixel = (pixel & 0xFF00FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
    std::memcpy(out + x * 4, &pixel, 4);
  }
}

// An opaque RGBA8 pixel as the word that holds it in memory.
u32 toRGBA(u8 red, u8 green, u8 blue) {
  return 0xFF000000u | (u32(blue) << 16) | (u32(green) << 8) | red;
}

void storeRGBA(u8* out, u8 red, u8 green, u8 blue) {
  const u32 pixel = toRGBA(red, green, blue);
  std::memcpy(out, &pixel, 4);
}

// One row of colour table indices of Bits each, the most significant first; false when an
// index names an entry past the table.
template <u32 Bits>
bool convertIndexedRow(const u8* row, u32 width, const u32* palette, u32 paletteSize, u8* out) {
  const u32 perByte = 8 / Bits;
  const u32 mask = (1u << Bits) - 1;
  for (u32 x = 0; x < width; ++x) {
    const u32 shift = 8 - Bits * (x % perByte + 1);
    const u32 index = (row[x / perByte] >> shift) & mask;
    if (index >= paletteSize) return false;
    std::memcpy(out + x * 4, &palette[index], 4);
  }
  return true;
}

// The information header's count of colour table entries ends at this file offset; a header
// shorter than that has none.
const u32 kBMPColoursUsedEnd = 50;

bool isBMPBitCount(u32 bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TextureFileData

TextureFileData::TextureFileData(Stream& stream)
    : mpData(nullptr), mLength(0), mpAllocator(nullptr), mRead(false) {
  // A stream at its end from the start is one that failed to open.
  if (stream.eof() || (stream.getType() & kBinaryStreamBit) == 0) return;
  const u32 length = stream.getLength();
  if (length > kMaxFileLength) return;
  Application* application = Application::getInstance();
  mpAllocator = application != nullptr ? application->getTempAllocator() : nullptr;
  // An empty file still gets a block, so the checks below see a valid pointer.
  const u32 size = length > 0 ? length : kAlignment;
  if (mpAllocator != nullptr) {
    mpData = static_cast<u8*>(mpAllocator->allocate(static_cast<int>(size), kAlignment));
  } else {
    mpData = static_cast<u8*>(std::malloc(size));
  }
  if (mpData == nullptr) return;
  mLength = length;
  // Straight into the block in as few reads as the stream gives: a large image is otherwise
  // a thousand small copies through a reader's buffer.
  BinaryStreamAccessor* accessor = stream.getBinaryAccessor();
  if (accessor == nullptr) return;
  u32 got = 0;
  while (got < length) {
    const u32 read = accessor->read(mpData + got, length - got);
    if (read == 0 || read > length - got) break;
    got += read;
  }
  mRead = got == length;
}

TextureFileData::~TextureFileData() {
  if (mpData == nullptr) return;
  if (mpAllocator != nullptr) {
    mpAllocator->deallocate(mpData);
  } else {
    std::free(mpData);
  }
}

// ---------------------------------------------------------------------------------------------
// Checks

u32 TextureFile::getPixelSize(sTextureLayout const& layout) {
  // The checks keep both sides at or below 1024, so this is at most 4 MiB.
  return layout.width * layout.height * 4;
}

bool TextureFile::checkTex(const u8* file, u32 length, sTextureLayout* layout) {
  clearLayout(layout);
  if (length < kTexHeaderSize) return false;
  if (std::memcmp(file, "TEX ", 4) != 0) return false;
  if (readU32(file + 4) != kTexVersion) return false;
  const u32 width = readU16(file + 8);
  const u32 height = readU16(file + 10);
  if (width > kMaxSize || height > kMaxSize) return false;
  // Exactly the header and the pixels: a shorter file is truncated, a longer one is not
  // what was written.
  if (u64(kTexHeaderSize) + u64(width) * height * 4 != length) return false;
  layout->width = width;
  layout->height = height;
  layout->pixelOffset = kTexHeaderSize;
  layout->rowSize = width * 4;
  layout->bitCount = 32;
  layout->topDown = true;
  return true;
}

bool TextureFile::checkTGA(const u8* file, u32 length, sTextureLayout* layout) {
  clearLayout(layout);
  if (length < kTGAHeaderSize) {
    DEV_TRACE("TextureTGA : Broken file.\n");
    return false;
  }
  if (file[2] != 2) {
    DEV_TRACE("TextureTGA : No support format.\n");
    return false;
  }
  if (file[16] != 32) {
    DEV_TRACE("TextureTGA : Only support 32bits.\n");
    return false;
  }
  const u32 width = readU16(file + 12);
  const u32 height = readU16(file + 14);
  if (width > kMaxSize || height > kMaxSize) {
    DEV_TRACE("TextureTGA : Invalid size.\n");
    return false;
  }
  // The image identification and a colour map lie between the header and the pixels; their
  // lengths come from the header.
  const u32 idLength = file[0];
  const u32 colourMapType = file[1];
  const u32 colourMapLength = readU16(file + 5);
  const u32 colourMapEntryBits = file[7];
  u64 pixelOffset = u64(kTGAHeaderSize) + idLength;
  if (colourMapType != 0) pixelOffset += u64(colourMapLength) * ((colourMapEntryBits + 7) / 8);
  if (!fitsIn(pixelOffset + u64(width) * height * 4, length)) {
    DEV_TRACE("TextureTGA : Broken file.\n");
    return false;
  }
  const u32 descriptor = file[17];
  layout->width = width;
  layout->height = height;
  layout->pixelOffset = static_cast<u32>(pixelOffset);
  layout->rowSize = width * 4;
  layout->bitCount = 32;
  layout->topDown = (descriptor & 0x20) != 0;
  layout->rightToLeft = (descriptor & 0x10) != 0;
  return true;
}

bool TextureFile::checkBMP(const u8* file, u32 length, sTextureLayout* layout) {
  clearLayout(layout);
  if (length < 2 || file[0] != 'B' || file[1] != 'M') {
    DEV_TRACE("TextureResourceBMP : No bitmap.\n");
    return false;
  }
  if (length < kBMPHeaderSize) {
    DEV_TRACE("TextureResourceBMP : Broken file.\n");
    return false;
  }
  if (readU32(file + 30) != 0) {
    DEV_TRACE("TextureResourceBMP : Could not read compression bitmap.\n");
    return false;
  }
  const u32 bits = readU16(file + 28);
  // Other counts (2, for one) have no conversion: they are refused rather than shown as
  // made-up pixels.
  if (!isBMPBitCount(bits)) {
    DEV_TRACE("TextureResourceBMP : No support bit count.\n");
    return false;
  }
  const s64 storedWidth = readS32(file + 18);
  const s64 storedHeight = readS32(file + 22);
  const s64 height = storedHeight < 0 ? -storedHeight : storedHeight;
  if (storedWidth < 0 || storedWidth > kMaxSize || height > kMaxSize) {
    DEV_TRACE("TextureResourceBMP : Invalid size.\n");
    return false;
  }
  const u32 width = static_cast<u32>(storedWidth);
  const u32 rows = static_cast<u32>(height);
  const u32 pixelOffset = readU32(file + 10);
  const u32 rowSize = bmpRowSize(width, bits);
  // Only the bytes a conversion reads must be there: the last row's padding may be missing.
  if (width > 0 && rows > 0 &&
      !fitsIn(u64(pixelOffset) + u64(rowSize) * (rows - 1) + bmpRowDataSize(width, bits), length)) {
    DEV_TRACE("TextureResourceBMP : Broken file.\n");
    return false;
  }
  layout->width = width;
  layout->height = rows;
  layout->pixelOffset = pixelOffset;
  layout->rowSize = rowSize;
  layout->bitCount = bits;
  layout->topDown = storedHeight < 0;
  if (bits <= 8) {
    // The colour table follows the information header. It holds the entries that header
    // declares (all the bit count can name when it says 0), and no more than lie in front of
    // the pixel data and inside the file: an index past them names no colour of the file.
    const u32 infoSize = readU32(file + 14);
    const u64 paletteOffset = u64(14) + infoSize;
    u64 entries = u64(1) << bits;
    if (infoSize >= kBMPColoursUsedEnd - 14 && length >= kBMPColoursUsedEnd) {
      const u32 declared = readU32(file + kBMPColoursUsedEnd - 4);
      if (declared != 0 && declared < entries) entries = declared;
    }
    const u64 tableEnd = pixelOffset < length ? pixelOffset : length;
    const u64 room = tableEnd > paletteOffset ? (tableEnd - paletteOffset) / 4 : 0;
    if (room < entries) entries = room;
    if (entries > 0) {
      layout->paletteOffset = static_cast<u32>(paletteOffset);
      layout->paletteSize = static_cast<u32>(entries);
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Conversions

void TextureFile::convertTGA(const u8* file, sTextureLayout const& layout, u8* pixels) {
  const u32 width = layout.width;
  const u32 height = layout.height;
  for (u32 y = 0; y < height; ++y) {
    const u32 sourceRow = layout.topDown ? y : height - 1 - y;
    const u8* row = file + layout.pixelOffset + static_cast<size_t>(sourceRow) * layout.rowSize;
    u8* out = pixels + static_cast<size_t>(y) * width * 4;
    if (layout.rightToLeft) {
      for (u32 x = 0; x < width; ++x) {
        const u8* in = row + static_cast<size_t>(width - 1 - x) * 4;
        out[x * 4 + 0] = in[2];
        out[x * 4 + 1] = in[1];
        out[x * 4 + 2] = in[0];
        out[x * 4 + 3] = in[3];
      }
    } else {
      swapRedBlue(row, out, width);
    }
  }
}

bool TextureFile::convertBMP(const u8* file, sTextureLayout const& layout, u8* pixels) {
  const u32 width = layout.width;
  const u32 height = layout.height;
  const u32 bits = layout.bitCount;
  // The colour table as RGBA8 words, so an indexed pixel is one store.
  u32 palette[256];
  const u32 paletteSize = bits <= 8 ? layout.paletteSize : 0;
  for (u32 i = 0; i < paletteSize; ++i) {
    const u8* entry = file + layout.paletteOffset + i * 4;
    palette[i] = toRGBA(entry[2], entry[1], entry[0]);
  }
  for (u32 y = 0; y < height; ++y) {
    const u32 sourceRow = layout.topDown ? y : height - 1 - y;
    const u8* row = file + layout.pixelOffset + static_cast<size_t>(sourceRow) * layout.rowSize;
    u8* out = pixels + static_cast<size_t>(y) * width * 4;
    bool converted = true;
    switch (bits) {
      case 1:
        converted = convertIndexedRow<1>(row, width, palette, paletteSize, out);
        break;
      case 4:
        converted = convertIndexedRow<4>(row, width, palette, paletteSize, out);
        break;
      case 8:
        converted = convertIndexedRow<8>(row, width, palette, paletteSize, out);
        break;
      case 16:
        for (u32 x = 0; x < width; ++x) {
          const u32 value = readU16(row + x * 2);
          storeRGBA(out + x * 4, static_cast<u8>(((value >> 10) & 0x1F) << 3),
                    static_cast<u8>(((value >> 5) & 0x1F) << 3),
                    static_cast<u8>((value & 0x1F) << 3));
        }
        break;
      case 24:
        for (u32 x = 0; x < width; ++x) {
          storeRGBA(out + x * 4, row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
        }
        break;
      default:  // 32
        for (u32 x = 0; x < width; ++x) {
          storeRGBA(out + x * 4, row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
        }
        break;
    }
    if (!converted) {
      DEV_TRACE("TextureResourceBMP : Broken file.\n");
      return false;
    }
  }
  return true;
}
