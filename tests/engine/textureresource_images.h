// Image files for the texture tests, made byte by byte: TGA and BMP headers with every field
// the loaders read, encoders that store an image in each layout (padding bytes filled with
// 0xEE, so a wrong row stride shows), and the pixels of the two committed images.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "foundation/types.h"

namespace texture_images {

// RGBA8, rows from the top, as the loaders give them.
typedef std::vector<u8> Pixels;

inline void putU16(std::string& out, u32 value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
inline void putU32(std::string& out, u32 value) {
  putU16(out, value & 0xFFFF);
  putU16(out, value >> 16);
}
inline std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int value : values) out += static_cast<char>(value);
  return out;
}

struct sTGAHeader {
  u8 idLength = 0;
  u8 colourMapType = 0;
  u8 imageType = 2;
  u16 colourMapLength = 0;
  u8 colourMapBits = 0;
  u16 width = 0;
  u16 height = 0;
  u8 bits = 32;
  u8 descriptor = 0;
};

// The header, then whatever the file holds behind it (ID field, colour map, pixels).
inline std::string makeTGA(sTGAHeader const& header, std::string const& rest) {
  std::string out;
  out += static_cast<char>(header.idLength);
  out += static_cast<char>(header.colourMapType);
  out += static_cast<char>(header.imageType);
  putU16(out, 0);  // first colour map entry
  putU16(out, header.colourMapLength);
  out += static_cast<char>(header.colourMapBits);
  putU16(out, 0);  // origin
  putU16(out, 0);
  putU16(out, header.width);
  putU16(out, header.height);
  out += static_cast<char>(header.bits);
  out += static_cast<char>(header.descriptor);
  return out + rest;
}

// A 32-bit TGA of the pixels, stored as the descriptor's bits 0x20 and 0x10 say.
inline std::string encodeTGA(u32 width, u32 height, Pixels const& rgba, u8 descriptor) {
  sTGAHeader header;
  header.width = static_cast<u16>(width);
  header.height = static_cast<u16>(height);
  header.descriptor = descriptor;
  std::string stored;
  for (u32 row = 0; row < height; ++row) {
    const u32 y = (descriptor & 0x20) ? row : height - 1 - row;
    for (u32 column = 0; column < width; ++column) {
      const u32 x = (descriptor & 0x10) ? width - 1 - column : column;
      const u8* p = &rgba[(y * width + x) * 4];
      stored += bytes({p[2], p[1], p[0], p[3]});
    }
  }
  return makeTGA(header, stored);
}

struct sBMPHeader {
  s32 width = 0;
  s32 height = 0;
  u16 bits = 24;
  u32 compression = 0;
  u32 infoSize = 40;
  u32 coloursUsed = 0;  // written only into a header of at least 36 bytes
};

// File header, information header (padded with zeros to its size), colour table and rows;
// the pixel offset points right behind the colour table.
inline std::string makeBMP(sBMPHeader const& header, std::string const& palette,
                           std::string const& rows) {
  std::string info;
  putU32(info, header.infoSize);
  putU32(info, static_cast<u32>(header.width));
  putU32(info, static_cast<u32>(header.height));
  putU16(info, 1);
  putU16(info, header.bits);
  putU32(info, header.compression);
  if (info.size() < header.infoSize) info.append(header.infoSize - info.size(), '\0');
  if (header.infoSize >= 36) {
    std::string count;
    putU32(count, header.coloursUsed);
    info.replace(32, 4, count);
  }
  const u32 offset = static_cast<u32>(14 + info.size() + palette.size());
  std::string out = "BM";
  putU32(out, offset + static_cast<u32>(rows.size()));
  putU32(out, 0);
  putU32(out, offset);
  return out + info + palette + rows;
}

// One colour table entry as stored: blue, green, red, reserved.
inline std::string paletteEntry(u8 red, u8 green, u8 blue) { return bytes({blue, green, red, 0}); }

// The stored rows of an image of width x height values (rows from the top): colour table
// indices for 1, 4 and 8 bits, 0xRRGGBB colours otherwise (16 bits keeps the top 5 bits of
// each channel). Rows go bottom first unless topDown; each is padded to 4 bytes with 0xEE.
inline std::string encodeBMPRows(u32 width, u32 height, u32 bits, bool topDown,
                                 std::vector<u32> const& values) {
  std::string out;
  for (u32 row = 0; row < height; ++row) {
    const u32 y = topDown ? row : height - 1 - row;
    std::string stored;
    u32 bitBuffer = 0;
    u32 bitCount = 0;
    for (u32 x = 0; x < width; ++x) {
      const u32 v = values[y * width + x];
      const u8 red = static_cast<u8>(v >> 16), green = static_cast<u8>(v >> 8),
               blue = static_cast<u8>(v);
      switch (bits) {
        case 1:
        case 4:
          bitBuffer = (bitBuffer << bits) | v;
          bitCount += bits;
          if (bitCount == 8) {
            stored += static_cast<char>(bitBuffer);
            bitBuffer = 0;
            bitCount = 0;
          }
          break;
        case 8:
          stored += static_cast<char>(v);
          break;
        case 16:
          putU16(stored, (u32(red >> 3) << 10) | (u32(green >> 3) << 5) | u32(blue >> 3));
          break;
        case 24:
          stored += bytes({blue, green, red});
          break;
        default:
          stored += bytes({blue, green, red, 0x77});
          break;
      }
    }
    // The unused low bits of a last partial byte are junk too.
    if (bitCount > 0)
      stored += static_cast<char>((bitBuffer << (8 - bitCount)) | (0xEEu >> bitCount));
    while (stored.size() % 4 != 0) stored += static_cast<char>(0xEE);
    out += stored;
  }
  return out;
}

// The committed images (see make_texture_images.py), computed here on their own.
const u32 kGradientWidth = 64;
const u32 kGradientHeight = 32;
inline Pixels gradientPixels() {
  Pixels out;
  for (u32 y = 0; y < kGradientHeight; ++y) {
    for (u32 x = 0; x < kGradientWidth; ++x) {
      out.push_back(static_cast<u8>(4 * x));
      out.push_back(static_cast<u8>(8 * y));
      out.push_back(128);
      out.push_back(static_cast<u8>(255 - 4 * y));
    }
  }
  return out;
}

const u32 kPaletteWidth = 9;
const u32 kPaletteHeight = 3;
inline Pixels palettePixels() {
  Pixels out;
  for (u32 y = 0; y < kPaletteHeight; ++y) {
    for (u32 x = 0; x < kPaletteWidth; ++x) {
      const u32 i = (x + y) % 6;
      out.push_back(static_cast<u8>(255 - 30 * i));
      out.push_back(static_cast<u8>(20 * i + 10));
      out.push_back(static_cast<u8>(40 * i));
      out.push_back(255);
    }
  }
  return out;
}

}  // namespace texture_images
