// The image file forms without OpenGL: TGA, BMP and "tex" files, from small byte fixtures to
// their RGBA8 pixels or to the refusal and its trace. Every fixture sits in a block of exactly
// its length, so a read past the end is caught by the address sanitizer.
#include "engine/textureresourcefile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "object/stream.h"
#include "tests/engine/textureresource_images.h"
#include "tests/support/filetesting.h"

namespace {

using namespace texture_images;

// The tests here build a file in memory, run it through the check and convert functions of
// TextureFile, and compare the result with pixels worked out separately. The image tests go
// through decode, which picks the functions for an eFormat and gathers pixels, size and captured
// stderr into one sDecoded. Most of them are tables of cases, so a new file form usually needs
// just one more row. The last two tests leave decode aside and give TextureFileData real and
// in-memory streams, to pin when a file counts as read and how many reads that takes.
enum eFormat { eTex, eTGA, eBMP };

// Result of one decode. A refused file leaves width and height at 0 and pixels empty, so a table
// row for a refusal can expect {}; trace is filled in either case.
struct sDecoded {
  bool loaded;
  u32 width;
  u32 height;
  Pixels pixels;
  std::string trace;
};

// Runs the check first, because it fills the layout that gives the buffer size and that the
// conversion works from. Nothing is converted when the check refuses the file.
sDecoded decode(eFormat format, std::string const& file) {
  // Exactly the file's bytes, so nothing past them is readable.
  std::vector<u8> data(file.begin(), file.end());
  // data() of an empty vector may be null, so an empty file is passed as a valid pointer with
  // length 0. The one byte of none lies outside that length.
  std::vector<u8> none(1);
  const u8* bytes = data.empty() ? none.data() : data.data();
  const u32 length = static_cast<u32>(data.size());
  sDecoded out{false, 0, 0, {}, {}};
  sTextureLayout layout;
  // GoogleTest allows one stderr capture at a time, so each path through the switch has to reach
  // GetCapturedStderr below; an early return here would break the next decode.
  testing::internal::CaptureStderr();
  switch (format) {
    case eTex:
      out.loaded = TextureFile::checkTex(bytes, length, &layout);
      if (out.loaded) {
        // A tex file holds its pixels in the final RGBA8 form, so they are copied from the
        // layout's offset without a convert call.
        const u8* pixels = bytes + layout.pixelOffset;
        out.pixels.assign(pixels, pixels + TextureFile::getPixelSize(layout));
      }
      break;
    case eTGA:
      out.loaded = TextureFile::checkTGA(bytes, length, &layout);
      if (out.loaded) {
        out.pixels.resize(TextureFile::getPixelSize(layout));
        TextureFile::convertTGA(bytes, layout, out.pixels.data());
      }
      break;
    case eBMP:
      out.loaded = TextureFile::checkBMP(bytes, length, &layout);
      if (out.loaded) {
        out.pixels.resize(TextureFile::getPixelSize(layout));
        // convertBMP can still refuse a file that checkBMP accepted, so its result replaces
        // loaded. The TGA conversion has no such result.
        out.loaded = TextureFile::convertBMP(bytes, layout, out.pixels.data());
      }
      break;
  }
  out.trace = testing::internal::GetCapturedStderr();
  if (out.loaded) {
    out.width = layout.width;
    out.height = layout.height;
  } else {
    // A BMP refused during conversion has already had its buffer sized and perhaps partly written;
    // clearing it keeps the rule that a refusal has no pixels.
    out.pixels.clear();
  }
  return out;
}

std::string tgaPixels(std::initializer_list<int> bgra) { return bytes(bgra); }

// Image type 2 and 32 bits come from the defaults of sTGAHeader, so a header made here is one the
// loader accepts as long as the size fits. Descriptor 0 means bottom row first, left to right.
sTGAHeader tga(u16 width, u16 height, u8 descriptor = 0) {
  sTGAHeader header;
  header.width = width;
  header.height = height;
  header.descriptor = descriptor;
  return header;
}

// ---------------------------------------------------------------------------------------------
// TGA

TEST(TextureFileTGA, FixturesGiveTheirPixelsOrTheirRefusal) {
  // Two stored rows of 2 pixels (blue, green, red, alpha): the first stored row is a, the
  // second b.
  const std::string a = tgaPixels({1, 2, 3, 4, 5, 6, 7, 8});
  const std::string b = tgaPixels({9, 10, 11, 12, 13, 14, 15, 16});
  // Blue and red change places on loading: the stored 1, 2, 3, 4 becomes 3, 2, 1, 4. The Swapped
  // forms also exchange the two pixels of the row, as the right-to-left bit 0x10 demands.
  const Pixels aRGBA = {3, 2, 1, 4, 7, 6, 5, 8};
  const Pixels aSwapped = {7, 6, 5, 8, 3, 2, 1, 4};
  const Pixels bRGBA = {11, 10, 9, 12, 15, 14, 13, 16};
  const Pixels bSwapped = {15, 14, 13, 16, 11, 10, 9, 12};
  // Joins two rows, the upper one first. x is taken by value, so the shared row constants stay
  // unchanged.
  auto cat = [](Pixels x, Pixels const& y) {
    x.insert(x.end(), y.begin(), y.end());
    return x;
  };

  sTGAHeader withId = tga(2, 1, 0x08);
  // Must equal the length of "hello", which the case puts between header and pixels.
  withId.idLength = 5;
  sTGAHeader withMap = tga(2, 1);
  withMap.colourMapType = 1;
  withMap.colourMapLength = 3;
  withMap.colourMapBits = 24;  // 3 entries of 3 bytes lie before the pixels
  sTGAHeader withMap15 = withMap;
  withMap15.colourMapBits = 15;  // entries of 2 bytes
  sTGAHeader noMapButLength = tga(2, 1);
  noMapButLength.colourMapLength = 40;  // no map: the length is not looked at
  noMapButLength.colourMapBits = 32;
  sTGAHeader rle = tga(2, 1);
  rle.imageType = 10;
  sTGAHeader mapped = tga(2, 1);
  mapped.imageType = 1;
  sTGAHeader bits24 = tga(2, 1);
  bits24.bits = 24;
  sTGAHeader longId = tga(2, 1);
  // Announces 255 ID bytes where just the 8 pixel bytes follow the header.
  longId.idLength = 255;
  sTGAHeader hugeMap = tga(1, 1);
  // Rounded up to whole bytes, 255 bits make 32 bytes per entry, so this map would take 65535 * 32
  // = 2097120 bytes, far more than the file has.
  hugeMap.colourMapType = 1;
  hugeMap.colourMapLength = 65535;
  hugeMap.colourMapBits = 255;

  struct Case {
    const char* what;
    std::string file;
    bool loaded;
    Pixels pixels;
    const char* trace;
  };
  // With descriptor 0 the first stored row is the bottom one, so a + b is expected as b above a;
  // bit 0x20 turns that round. The files that are too wide or too tall also lack most of their
  // pixels, yet they expect "Invalid size", which pins that the size is judged before the length.
  // "header cut" keeps 17 of the 18 header bytes.
  const Case kCases[] = {
      {"bottom-up with alpha bits", makeTGA(tga(2, 1, 0x08), a), true, aRGBA, ""},
      {"right to left", makeTGA(tga(2, 1, 0x18), a), true, aSwapped, ""},
      {"bottom-up rows", makeTGA(tga(2, 2, 0x00), a + b), true, cat(bRGBA, aRGBA), ""},
      {"top-down rows", makeTGA(tga(2, 2, 0x20), a + b), true, cat(aRGBA, bRGBA), ""},
      {"top-down right to left", makeTGA(tga(2, 2, 0x30), a + b), true, cat(aSwapped, bSwapped),
       ""},
      {"bottom-up right to left", makeTGA(tga(2, 2, 0x10), a + b), true, cat(bSwapped, aSwapped),
       ""},
      {"ID field skipped", makeTGA(withId, "hello" + a), true, aRGBA, ""},
      {"colour map skipped", makeTGA(withMap, std::string(9, 'm') + a), true, aRGBA, ""},
      {"15-bit colour map skipped", makeTGA(withMap15, std::string(6, 'm') + a), true, aRGBA, ""},
      {"map length without a map", makeTGA(noMapButLength, a), true, aRGBA, ""},
      {"bytes behind the pixels", makeTGA(tga(2, 1), a + "TRUEVISION-XFILE."), true, aRGBA, ""},
      {"empty image", makeTGA(tga(0, 0), ""), true, {}, ""},
      {"RLE", makeTGA(rle, a), false, {}, "TextureTGA : No support format.\n"},
      {"colour mapped", makeTGA(mapped, a), false, {}, "TextureTGA : No support format.\n"},
      {"24 bits", makeTGA(bits24, a), false, {}, "TextureTGA : Only support 32bits.\n"},
      {"wider than a texture", makeTGA(tga(1025, 1), a), false, {}, "TextureTGA : Invalid size.\n"},
      {"taller than a texture",
       makeTGA(tga(1, 1025), a),
       false,
       {},
       "TextureTGA : Invalid size.\n"},
      {"header cut", makeTGA(tga(2, 1), a).substr(0, 17), false, {}, "TextureTGA : Broken file.\n"},
      {"empty file", "", false, {}, "TextureTGA : Broken file.\n"},
      {"last pixel cut",
       makeTGA(tga(2, 1), a.substr(0, 7)),
       false,
       {},
       "TextureTGA : Broken file.\n"},
      {"rows missing", makeTGA(tga(1024, 1024), a), false, {}, "TextureTGA : Broken file.\n"},
      {"ID field longer than the file",
       makeTGA(longId, a),
       false,
       {},
       "TextureTGA : Broken file.\n"},
      {"colour map longer than the file",
       makeTGA(hugeMap, a),
       false,
       {},
       "TextureTGA : Broken file.\n"},
  };
  // EXPECT rather than ASSERT lets the remaining cases run after a failure, and c.what names the
  // one that failed.
  for (const Case& c : kCases) {
    sDecoded decoded = decode(eTGA, c.file);
    EXPECT_EQ(decoded.loaded, c.loaded) << c.what;
    EXPECT_EQ(decoded.trace, c.trace) << c.what;
    EXPECT_EQ(decoded.pixels, c.pixels) << c.what;
  }
}

TEST(TextureFileTGA, EveryDescriptorOrderGivesTheSameImage) {
  const u32 width = 5, height = 3;
  Pixels image;
  // The factor 7 is odd, so the 60 bytes of this image all differ modulo 256, and any swapped
  // pixel, row or channel shows up in the comparison.
  for (u32 i = 0; i < width * height * 4; ++i) image.push_back(static_cast<u8>(i * 7 + 1));
  // 0x08 and 0x28 add only low bits, which encodeTGA ignores when it orders the pixels; the loader
  // has to give the same image as for 0x00 and 0x20.
  for (u8 descriptor : {0x00, 0x08, 0x10, 0x20, 0x30, 0x28}) {
    sDecoded decoded = decode(eTGA, encodeTGA(width, height, image, descriptor));
    ASSERT_TRUE(decoded.loaded) << int(descriptor);
    EXPECT_EQ(decoded.width, width);
    EXPECT_EQ(decoded.height, height);
    EXPECT_EQ(decoded.pixels, image) << int(descriptor);
  }
}

TEST(TextureFileTGA, TheLargestImageIsReadInBounds) {
  // 1024 is the largest side accepted, as 1025 is refused above. The uniform fill says nothing
  // about pixel order; the point is the extent of 4194304 bytes read from a block of exact size.
  Pixels image(1024 * 1024 * 4, 0x5A);
  sDecoded decoded = decode(eTGA, encodeTGA(1024, 1024, image, 0x20));
  ASSERT_TRUE(decoded.loaded);
  EXPECT_EQ(decoded.pixels.size(), 1024u * 1024u * 4u);
  EXPECT_EQ(decoded.pixels, image);
}

// ---------------------------------------------------------------------------------------------
// BMP

// A test image of width x height values for a bit count: table indices for 1, 4 and 8 bits,
// colours the format keeps exactly otherwise.
std::vector<u32> bmpValues(u32 width, u32 height, u32 bits) {
  std::vector<u32> values;
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      const u32 n = y * width + x;
      if (bits <= 8) {
        // The modulo keeps each index inside the full table of bmpPalette. With 4 bits, n = 4 in
        // the top row gives 20 % 16 = 4.
        values.push_back((n * 5 + y) % (1u << bits));
      } else {
        // Each channel has its own factor and start, so exchanged channels differ: the first pixel
        // is red 11, green 99, blue 200.
        u32 red = (n * 37 + 11) & 0xFF, green = (n * 53 + 99) & 0xFF, blue = (n * 71 + 200) & 0xFF;
        // encodeBMPRows stores just the top 5 bits of a channel at 16 bits. Clearing the low 3
        // here makes the value survive the round trip, for example red 11 becomes 8.
        if (bits == 16) {
          red &= 0xF8;
          green &= 0xF8;
          blue &= 0xF8;
        }
        values.push_back((red << 16) | (green << 8) | blue);
      }
    }
  }
  return values;
}

// A full colour table for the bit count: entry i is (red 3i + 1, green 255 - i, blue i ^ 0x55).
std::string bmpPalette(u32 bits) {
  std::string palette;
  // Meant for 1, 4 and 8 bits, giving 2, 16 or 256 entries. Red wraps within its byte: entry 85
  // gives 256, stored as 0.
  for (u32 i = 0; i < (1u << bits); ++i) {
    palette += paletteEntry(static_cast<u8>(3 * i + 1), static_cast<u8>(255 - i),
                            static_cast<u8>(i ^ 0x55));
  }
  return palette;
}

// Repeats the formulas of bmpPalette instead of looking the colours up, so both have to be changed
// together. Index 5 gives red 16, green 250, blue 80.
Pixels bmpExpected(std::vector<u32> const& values, u32 bits) {
  Pixels out;
  for (u32 v : values) {
    if (bits <= 8) {
      out.push_back(static_cast<u8>(3 * v + 1));
      out.push_back(static_cast<u8>(255 - v));
      out.push_back(static_cast<u8>(v ^ 0x55));
    } else {
      out.push_back(static_cast<u8>(v >> 16));
      out.push_back(static_cast<u8>(v >> 8));
      out.push_back(static_cast<u8>(v));
    }
    // A BMP pixel always comes out opaque. The 32-bit rows carry 0x77 in their fourth byte, so a
    // loader that took it as alpha would fail here.
    out.push_back(255);
  }
  return out;
}

TEST(TextureFileBMP, EveryBitCountHeightSignAndRowPadding) {
  const u32 kHeight = 3;
  for (u32 bits : {1u, 4u, 8u, 16u, 24u, 32u}) {
    for (bool topDown : {false, true}) {
      // The widths vary the end of the row. At 1 bit, width 9 needs a second byte for a single
      // pixel; at 4 bits, the odd widths end in half a byte; at 24 bits, widths 1, 3 and 9 need 1,
      // 3 and 1 bytes of padding.
      for (u32 width : {1u, 3u, 9u}) {
        const std::vector<u32> values = bmpValues(width, kHeight, bits);
        sBMPHeader header;
        header.width = static_cast<s32>(width);
        // A negative height marks rows stored from the top. The decoded height is still expected
        // to be 3, without the sign.
        header.height = topDown ? -static_cast<s32>(kHeight) : static_cast<s32>(kHeight);
        header.bits = static_cast<u16>(bits);
        // The same values, listed from the top row, feed both the file and the expected pixels, so
        // the stored row order must cancel out.
        const std::string file = makeBMP(header, bits <= 8 ? bmpPalette(bits) : "",
                                         encodeBMPRows(width, kHeight, bits, topDown, values));
        sDecoded decoded = decode(eBMP, file);
        const std::string what = std::to_string(bits) + " bits, width " + std::to_string(width) +
                                 (topDown ? ", top-down" : ", bottom-up");
        ASSERT_TRUE(decoded.loaded) << what << ": " << decoded.trace;
        EXPECT_EQ(decoded.trace, "") << what;
        EXPECT_EQ(decoded.width, width) << what;
        EXPECT_EQ(decoded.height, kHeight) << what;
        EXPECT_EQ(decoded.pixels, bmpExpected(values, bits)) << what;
      }
    }
  }
}

TEST(TextureFileBMP, RowsArePaddedToFourBytesAndStoredBottomUp) {
  // 3 x 2 of 24 bits: 9 pixel bytes and 3 padding bytes per row; the last stored row is the
  // top of the image.
  sBMPHeader header;
  header.width = 3;
  header.height = 2;
  const std::string bottom = bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE});
  const std::string top = bytes({10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE});
  sDecoded decoded = decode(eBMP, makeBMP(header, "", bottom + top));
  ASSERT_TRUE(decoded.loaded);
  const Pixels expected = {12, 11, 10, 255, 15, 14, 13, 255, 18, 17, 16, 255,
                           3,  2,  1,  255, 6,  5,  4,  255, 9,  8,  7,  255};
  EXPECT_EQ(decoded.pixels, expected);

  // A 1-bit row of width 1 is 4 bytes; only its most significant bit is a pixel.
  sBMPHeader one;
  one.width = 1;
  one.height = 2;
  one.bits = 1;
  const std::string palette = paletteEntry(0, 0, 0) + paletteEntry(255, 128, 64);
  // The first stored row is the bottom one: 0x7F has its top bit clear and so means entry 0,
  // although all its other bits are set. 0x80 means entry 1 and becomes the upper pixel, which is
  // why 255, 128, 64 comes first below.
  decoded = decode(eBMP, makeBMP(one, palette, bytes({0x7F, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0})));
  ASSERT_TRUE(decoded.loaded);
  EXPECT_EQ(decoded.pixels, (Pixels{255, 128, 64, 255, 0, 0, 0, 255}));
}

TEST(TextureFileBMP, SixteenBitChannelsTakeFiveBitsEach) {
  struct Case {
    u32 value;
    Pixels pixel;
  };
  // Five bits are widened by a shift of 3, so the full value 31 becomes 248 and not 255. In 0x4210
  // each channel holds 16, which gives 128.
  const Case kCases[] = {
      {0x7C00, {248, 0, 0, 255}},  // bits 10 to 14: red
      {0x03E0, {0, 248, 0, 255}},  // bits 5 to 9: green
      {0x001F, {0, 0, 248, 255}},  // bits 0 to 4: blue
      {0x8000, {0, 0, 0, 255}},    // bit 15 is not used
      {0x4210, {128, 128, 128, 255}}, {0xFFFF, {248, 248, 248, 255}},
  };
  for (const Case& c : kCases) {
    sBMPHeader header;
    header.width = 1;
    header.height = 1;
    header.bits = 16;
    std::string row;
    putU16(row, c.value);
    // One 16-bit pixel takes 2 bytes, so 2 more fill the row to 4.
    row += bytes({0xEE, 0xEE});
    sDecoded decoded = decode(eBMP, makeBMP(header, "", row));
    ASSERT_TRUE(decoded.loaded) << std::hex << c.value;
    EXPECT_EQ(decoded.pixels, c.pixel) << std::hex << c.value;
  }
}

TEST(TextureFileBMP, ColourTableEntriesBecomeRedGreenBlue) {
  // Entry 5 is blue 10, green 20, red 30; the table follows an information header of any size.
  for (u32 infoSize : {40u, 108u, 124u}) {
    std::string palette;
    // Five black entries put the coloured one at index 5. With an information header of 108 bytes,
    // a loader that assumed 40 would read zeros from the header's padding and give black.
    for (int i = 0; i < 5; ++i) palette += paletteEntry(0, 0, 0);
    palette += bytes({10, 20, 30, 0});
    sBMPHeader header;
    header.width = 2;
    header.height = 1;
    header.bits = 8;
    header.infoSize = infoSize;
    sDecoded decoded = decode(eBMP, makeBMP(header, palette, bytes({5, 5, 0xEE, 0xEE})));
    ASSERT_TRUE(decoded.loaded) << infoSize;
    EXPECT_EQ(decoded.pixels, (Pixels{30, 20, 10, 255, 30, 20, 10, 255})) << infoSize;
  }
}

TEST(TextureFileBMP, BrokenAndUnsupportedFilesAreRefusedWithTheirTrace) {
  auto header = [](s32 width, s32 height, u16 bits) {
    sBMPHeader h;
    h.width = width;
    h.height = height;
    h.bits = bits;
    return h;
  };
  const std::string row24 = bytes({1, 2, 3, 0xEE});
  // This file is 58 bytes long: 14 of file header, 40 of information header and a 4-byte row. The
  // variants below patch single bytes of it at fixed positions.
  const std::string good = makeBMP(header(1, 1, 24), "", row24);
  std::string badMagic = good;
  badMagic[1] = 'A';
  sBMPHeader rle = header(1, 1, 8);
  rle.compression = 1;
  sBMPHeader fields = header(1, 1, 32);
  fields.compression = 3;  // bit fields
  std::string farPixels = good;
  farPixels[10] = static_cast<char>(0xF0);  // pixel offset 240 lies behind the end
  std::string hugeOffset = good;
  hugeOffset[13] = static_cast<char>(0xFF);  // an offset near 4 GiB must not wrap around
  std::string hugeInfo = makeBMP(header(1, 1, 8), paletteEntry(1, 2, 3), bytes({0, 0, 0, 0}));
  // Byte 17 is the highest byte of the information header's size, which starts at byte 14. The
  // table's place follows from that size.
  hugeInfo[17] = static_cast<char>(0xFF);  // the colour table lies far behind the end
  std::string hugeInfo24 = good;
  // The pixels are still found, because their offset has a field of its own at byte 10, which
  // stays 54.
  hugeInfo24[17] = static_cast<char>(0xFF);  // no colour table is read at 24 bits

  struct Case {
    const char* what;
    std::string file;
    bool loaded;
    const char* trace;
  };
  // The file may end right after the last pixel byte: 57 bytes load, 56 do not. "header cut" stops
  // at 33 bytes, one short of the end of the compression field. The oversized images hold a single
  // short row, so their trace also pins that the size is judged before the length. The most
  // negative height has no positive counterpart in 32 bits, so a loader can't simply negate it; it
  // is written as a subtraction because 2147483648 doesn't fit an int.
  const Case kCases[] = {
      {"good", good, true, ""},
      {"last row's padding missing", good.substr(0, good.size() - 1), true, ""},
      {"colour table beyond the end at 24 bits", hugeInfo24, true, ""},
      {"empty image", makeBMP(header(0, 0, 24), "", ""), true, ""},
      {"empty file", "", false, "TextureResourceBMP : No bitmap.\n"},
      {"one byte", "B", false, "TextureResourceBMP : No bitmap.\n"},
      {"no magic", badMagic, false, "TextureResourceBMP : No bitmap.\n"},
      {"header cut", good.substr(0, 33), false, "TextureResourceBMP : Broken file.\n"},
      {"RLE", makeBMP(rle, "", row24), false,
       "TextureResourceBMP : Could not read compression bitmap.\n"},
      {"bit fields", makeBMP(fields, "", row24), false,
       "TextureResourceBMP : Could not read compression bitmap.\n"},
      {"2 bits", makeBMP(header(1, 1, 2), "", row24), false,
       "TextureResourceBMP : No support bit count.\n"},
      {"0 bits", makeBMP(header(1, 1, 0), "", row24), false,
       "TextureResourceBMP : No support bit count.\n"},
      {"negative width", makeBMP(header(-1, 1, 24), "", row24), false,
       "TextureResourceBMP : Invalid size.\n"},
      {"too wide", makeBMP(header(1025, 1, 24), "", row24), false,
       "TextureResourceBMP : Invalid size.\n"},
      {"too tall", makeBMP(header(1, 1025, 24), "", row24), false,
       "TextureResourceBMP : Invalid size.\n"},
      {"too tall top-down", makeBMP(header(1, -1025, 24), "", row24), false,
       "TextureResourceBMP : Invalid size.\n"},
      {"most negative height", makeBMP(header(1, -2147483647 - 1, 24), "", row24), false,
       "TextureResourceBMP : Invalid size.\n"},
      {"pixels cut", good.substr(0, good.size() - 2), false, "TextureResourceBMP : Broken file.\n"},
      {"rows missing", makeBMP(header(1024, 1024, 32), "", row24), false,
       "TextureResourceBMP : Broken file.\n"},
      {"pixel offset behind the end", farPixels, false, "TextureResourceBMP : Broken file.\n"},
      {"pixel offset near 4 GiB", hugeOffset, false, "TextureResourceBMP : Broken file.\n"},
      {"colour table beyond the end", hugeInfo, false, "TextureResourceBMP : Broken file.\n"},
  };
  for (const Case& c : kCases) {
    sDecoded decoded = decode(eBMP, c.file);
    EXPECT_EQ(decoded.loaded, c.loaded) << c.what;
    EXPECT_EQ(decoded.trace, c.trace) << c.what;
  }
}

TEST(TextureFileBMP, IndexesPastTheColourTableAreRefused) {
  // The table holds the entries its header declares (0: all the bit count names), and never
  // more than lie in front of the pixels: an index past them is a broken file, not a colour
  // made of the bytes that follow.
  const std::string e0 = paletteEntry(1, 2, 3), e1 = paletteEntry(4, 5, 6),
                    e2 = paletteEntry(7, 8, 9);
  // Read as a count, this entry would declare one colour.
  const std::string countLike = bytes({1, 0, 0, 0});
  // At 4 x 1 with 8 bits, the row is exactly 4 index bytes and needs no padding, so the bytes in
  // each case are the four pixels.
  auto header8 = [](u32 coloursUsed, u32 infoSize) {
    sBMPHeader h;
    h.width = 4;
    h.height = 1;
    h.bits = 8;
    h.coloursUsed = coloursUsed;
    h.infoSize = infoSize;
    return h;
  };
  sBMPHeader header1;
  header1.width = 1;
  header1.height = 1;
  header1.bits = 1;
  // The pixel offset moved back into the table: its second entry is the first row.
  std::string overlapping = makeBMP(header8(0, 40), e0 + e1 + e2, bytes({0, 0, 0, 0}));
  // The offset drops from 66 to 58, which leaves one entry in front of the pixels. The row is then
  // the stored bytes of e1, that is 6, 5, 4, 0, and index 6 is already past the table. Both
  // offsets fit in the low byte, so patching that one is enough.
  overlapping[10] = static_cast<char>(14 + 40 + 4);

  const Pixels p0 = {1, 2, 3, 255}, p1 = {4, 5, 6, 255}, p2 = {7, 8, 9, 255};
  auto row = [](Pixels a, Pixels const& b, Pixels const& c, Pixels const& d) {
    a.insert(a.end(), b.begin(), b.end());
    a.insert(a.end(), c.begin(), c.end());
    a.insert(a.end(), d.begin(), d.end());
    return a;
  };
  struct Case {
    const char* what;
    std::string file;
    bool loaded;
    Pixels pixels;
  };
  // With two entries, index 2 falls on the row itself and index 3 starts at byte 66, the end of
  // the file. A declared count of 2 refuses index 2 even though a third entry is there, while a
  // count of 1000 is cut to the three present. With a 20-byte header the table starts at byte 34,
  // so countLike lies at byte 46, where a longer header keeps its count; taken as the count 1 it
  // would refuse index 2. It is plain entry 3 instead, with blue 1.
  const Case kCases[] = {
      {"indexes inside the table", makeBMP(header8(0, 40), e0 + e1, bytes({1, 0, 1, 1})), true,
       row(p1, p0, p1, p1)},
      {"index on the pixel bytes",
       makeBMP(header8(0, 40), e0 + e1, bytes({1, 2, 1, 1})),
       false,
       {}},
      {"index past the end of the file",
       makeBMP(header8(0, 40), e0 + e1, bytes({1, 3, 1, 1})),
       false,
       {}},
      {"count shorter than the table",
       makeBMP(header8(2, 40), e0 + e1 + e2, bytes({2, 0, 0, 0})),
       false,
       {}},
      {"count of the whole table", makeBMP(header8(3, 40), e0 + e1 + e2, bytes({2, 0, 1, 0})), true,
       row(p2, p0, p1, p0)},
      {"count past what 8 bits name", makeBMP(header8(1000, 40), e0 + e1 + e2, bytes({2, 2, 2, 2})),
       true, row(p2, p2, p2, p2)},
      {"pixels inside the table", overlapping, false, {}},
      {"header too short for a count",
       makeBMP(header8(0, 20), e0 + e1 + e2 + countLike, bytes({2, 1, 0, 3})), true,
       row(p2, p1, p0, Pixels{0, 0, 1, 255})},
      {"1 bit, one entry, bit clear", makeBMP(header1, e1, bytes({0x7F, 0, 0, 0})), true, p1},
      {"1 bit, one entry, bit set", makeBMP(header1, e1, bytes({0x80, 0, 0, 0})), false, {}},
  };
  for (const Case& c : kCases) {
    sDecoded decoded = decode(eBMP, c.file);
    EXPECT_EQ(decoded.loaded, c.loaded) << c.what;
    // A bad index gives the same trace as a cut file, whichever step of decode refuses it.
    EXPECT_EQ(decoded.trace, c.loaded ? "" : "TextureResourceBMP : Broken file.\n") << c.what;
    EXPECT_EQ(decoded.pixels, c.pixels) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// tex

std::string texFile(u32 version, u32 width, u32 height, std::string const& pixels) {
  // The header takes 12 bytes: 4 of magic, 4 of version and 2 each for width and height, low byte
  // first.
  std::string out = "TEX ";
  putU32(out, version);
  putU16(out, width);
  putU16(out, height);
  return out + pixels;
}

TEST(TextureFileTex, HeaderAndExactLengthAreChecked) {
  const std::string pixels = bytes({1, 2, 3, 4, 5, 6, 7, 8});
  std::string badMagic = texFile(1, 2, 1, pixels);
  // Replaces the space that ends the magic, so a comparison of just the three letters would
  // wrongly accept this file.
  badMagic[3] = '\0';
  struct Case {
    const char* what;
    std::string file;
    bool loaded;
  };
  // The length has to match exactly, so one byte too many is refused, unlike for TGA and BMP.
  // 65535 x 65535 pixels need more bytes than 32 bits can count, so a wrapped product must not
  // pass as a small size. The file 1025 pixels wide has all its 4100 pixel bytes, which leaves the
  // width as the only ground for refusal.
  const Case kCases[] = {
      {"good", texFile(1, 2, 1, pixels), true},
      {"empty image", texFile(1, 0, 7, ""), true},
      {"version 2", texFile(2, 2, 1, pixels), false},
      {"version 0", texFile(0, 2, 1, pixels), false},
      {"magic without its space", badMagic, false},
      {"header cut", texFile(1, 2, 1, "").substr(0, 11), false},
      {"empty file", "", false},
      {"one pixel byte short", texFile(1, 2, 1, pixels.substr(0, 7)), false},
      {"one byte too many", texFile(1, 2, 1, pixels + "x"), false},
      {"largest size announced, no pixels", texFile(1, 65535, 65535, pixels), false},
      {"wider than a texture", texFile(1, 1025, 1, std::string(1025 * 4, 'p')), false},
  };
  for (const Case& c : kCases) {
    sDecoded decoded = decode(eTex, c.file);
    EXPECT_EQ(decoded.loaded, c.loaded) << c.what;
    // The native loader is silent.
    EXPECT_EQ(decoded.trace, "") << c.what;
  }
  sDecoded good = decode(eTex, texFile(1, 2, 1, pixels));
  EXPECT_EQ(good.width, 2u);
  EXPECT_EQ(good.height, 1u);
  // The bytes come out in stored order, with no exchange of red and blue.
  EXPECT_EQ(good.pixels, Pixels(pixels.begin(), pixels.end()));
}

// ---------------------------------------------------------------------------------------------
// Whole files through a stream

TEST(TextureFileData, AWholeBinaryFileIsReadAndOthersAreNot) {
  TestFolder folder;
  std::string content;
  // The factor 13 is odd, so the content runs through all 256 byte values, zero and line ends
  // among them; a read that stopped at or translated one of them would show.
  for (int i = 0; i < 5000; ++i) content += static_cast<char>(i * 13);
  TestFolder::writeFile(folder.path("image.tga"), content);
  TestFolder::writeFile(folder.path("empty.tga"), "");
  {
    BinaryFileStream stream(folder.path("image.tga").c_str(), FileStream::eModeRead);
    TextureFileData file(stream);
    ASSERT_TRUE(file.isRead());
    ASSERT_EQ(file.getLength(), content.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.getData()), file.getLength()),
              content);
  }
  {
    BinaryFileStream stream(folder.path("empty.tga").c_str(), FileStream::eModeRead);
    TextureFileData file(stream);
    // An empty file counts as read: length 0 is a success, to be told apart from a failed read by
    // isRead alone.
    EXPECT_TRUE(file.isRead());
    EXPECT_EQ(file.getLength(), 0u);
  }
  {
    // A stream that is not binary is not read.
    TextFileStream stream(folder.path("image.tga").c_str(), FileStream::eModeRead);
    // The same file was read through a binary stream above, so the refusal comes from the kind of
    // stream and not from the content.
    TextureFileData file(stream);
    EXPECT_FALSE(file.isRead());
  }
  {
    // A stream past its start delivers fewer bytes than the file's length.
    BinaryFileStream stream(folder.path("image.tga").c_str(), FileStream::eModeRead);
    // From position 10 only 4990 of the 5000 bytes are left, while the length still says 5000.
    stream.seek(10, 0);
    TextureFileData file(stream);
    EXPECT_FALSE(file.isRead());
  }
  {
    // The capture swallows whatever opening a missing file writes to stderr. It ends before
    // TextureFileData is made, and its text is dropped because the test is about isRead alone.
    testing::internal::CaptureStderr();
    BinaryFileStream stream(folder.path("missing.tga").c_str(), FileStream::eModeRead);
    testing::internal::GetCapturedStderr();
    TextureFileData file(stream);
    EXPECT_FALSE(file.isRead());
  }
}

// A binary stream over bytes in memory that hands out at most a piece per read and counts
// the reads; its length may claim more than it holds.
class PieceStream : public Stream, public BinaryStreamAccessor {
 public:
  // content is copied, so the stream doesn't depend on the caller's string. length is just what
  // getLength reports; read goes by the real size of the content.
  PieceStream(std::string const& content, u32 piece, u32 length)
      : Stream("/memory/image.tga"), mContent(content), mPiece(piece), mLength(length) {
    mType = eTypeBinary;
  }

  // Reports 0 without moving, so reads run strictly forward from the first byte.
  int seek(int, unsigned int) override { return 0; }
  unsigned int getLength() const override { return mLength; }
  TextStreamAccessor* getTextAccessor() override { return nullptr; }
  BinaryStreamAccessor* getBinaryAccessor() override { return this; }
  unsigned int getPosition() const override { return mPosition; }
  bool close() override { return true; }
  void discard() override {}
  unsigned int read(void* buffer, unsigned int n) override {
    // Counts each call, also one that delivers nothing at the end, because the test below checks
    // the exact number.
    ++mReads;
    // The smallest of the request, the piece and the rest wins. mPosition grows by no more than
    // the rest, so the subtraction can't wrap, and at the end the count is 0.
    u32 count = std::min<u32>({n, mPiece, static_cast<u32>(mContent.size()) - mPosition});
    std::memcpy(buffer, mContent.data() + mPosition, count);
    mPosition += count;
    return count;
  }
  unsigned int write(void const*, unsigned int) override { return 0; }

  u32 getReads() const { return mReads; }

 private:
  std::string mContent;
  u32 mPiece;
  u32 mLength;
  u32 mPosition = 0;
  u32 mReads = 0;
};

TEST(TextureFileData, TheFileIsReadInAsFewReadsAsTheStreamAllows) {
  std::string content;
  // i * 31 alone repeats every 256 bytes; the i >> 9 term shifts the pattern by one every 512, so
  // a piece stored 512 bytes off would not match.
  for (int i = 0; i < 1 << 20; ++i) content += static_cast<char>(i * 31 + (i >> 9));
  const u32 size = static_cast<u32>(content.size());
  struct Case {
    const char* what;
    u32 piece;
    u32 length;
    bool read;
    u32 reads;
  };
  // The content has 1048576 bytes. Pieces of 300000 need three full reads and a fourth for the
  // remaining 148576. When the whole length arrives in one read, no second read may follow to look
  // for the end. With 10 bytes too many announced, the second read delivers 0, which must end the
  // loop and leave the file unread.
  const Case kCases[] = {
      {"all at once", size, size, true, 1},
      {"in pieces", 300000, size, true, 4},
      {"shorter than its length", size, size + 10, false, 2},
  };
  for (const Case& c : kCases) {
    PieceStream stream(content, c.piece, c.length);
    TextureFileData file(stream);
    EXPECT_EQ(file.isRead(), c.read) << c.what;
    EXPECT_EQ(stream.getReads(), c.reads) << c.what;
    // Length and data are compared only where a full read is expected; for the short stream,
    // isRead and the number of reads are the whole check.
    if (c.read) {
      ASSERT_EQ(file.getLength(), size) << c.what;
      EXPECT_EQ(std::memcmp(file.getData(), content.data(), size), 0) << c.what;
    }
  }
}

}  // namespace
