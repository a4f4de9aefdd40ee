#include "engine/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/toolsystem.h"

namespace {

std::string glyphText(unsigned int code) {
  std::string text;
  const char* const* rows = font::getGlyphRows(code);
  for (unsigned int row = 0; row < font::kGlyphHeight; ++row) text += std::string(rows[row]) + "\n";
  return text;
}

TEST(Font, GlyphsExistForTheCodesThirtyThreeToOneHundredTwentySix) {
  for (unsigned int code = 0; code < 256; ++code) {
    const bool expected = code >= 33 && code <= 126;
    EXPECT_EQ(font::getGlyphRows(code) != nullptr, expected) << code;
  }
}

TEST(Font, CellOfACodeFollowsTheSignedGlyphNumber) {
  struct Case {
    unsigned int code;
    int u;
    int v;
  };
  const Case kCases[] = {
      {32, 0, 0},    {33, 6, 0},  {'A', 6, 24},  {'~', 84, 60}, {127, 90, 60},  {128, 0, 72},
      {159, 90, 84}, {31, -6, 0}, {1, -90, -12}, {160, 0, -96}, {255, -6, -24}, {0, 0, -24},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(font::getCellU(static_cast<unsigned char>(c.code)), c.u) << c.code;
    EXPECT_EQ(font::getCellV(static_cast<unsigned char>(c.code)), c.v) << c.code;
  }
}

// Every texel of the image is set exactly where a glyph row says '#', in the glyph's cell,
// shifted by the clear first column and first row.
TEST(Font, ImageBitsAreTheGlyphRowsInTheirCells) {
  std::vector<int> expected(font::kImageSize * font::kImageSize, 0);
  for (unsigned int code = font::kFirstGlyphCode; code <= font::kLastGlyphCode; ++code) {
    const char* const* rows = font::getGlyphRows(code);
    const int u = font::getCellU(static_cast<unsigned char>(code));
    const int v = font::getCellV(static_cast<unsigned char>(code));
    for (unsigned int row = 0; row < font::kGlyphHeight; ++row)
      for (unsigned int column = 0; column < font::kGlyphWidth; ++column)
        if (rows[row][column] == '#')
          expected[(v + 1 + row) * font::kImageSize + u + 1 + column] = 1;
  }
  unsigned int mismatches = 0;
  for (unsigned int y = 0; y < font::kImageSize; ++y)
    for (unsigned int x = 0; x < font::kImageSize; ++x)
      if (font::isTexelSet(ToolSystem::mFontData, x, y) !=
          (expected[y * font::kImageSize + x] != 0))
        ++mismatches;
  EXPECT_EQ(mismatches, 0u);
}

// The stored layout: bottom row first, most significant bit first.
TEST(Font, DataIsStoredBottomRowFirstMostSignificantBitFirst) {
  // The stem of '!' (cell at u 6) starts in texture row 2 at column 9: data row 125.
  EXPECT_EQ(ToolSystem::mFontData[125 * 16 + 1] & 0x40, 0x40);
  EXPECT_TRUE(font::isTexelSet(ToolSystem::mFontData, 9, 2));
  // The rows of cell rows 6 and 7 (texture rows 72 to 95) and below are clear.
  for (unsigned int byte = 0; byte < (128 - 72) * 16; ++byte)
    EXPECT_EQ(ToolSystem::mFontData[byte], 0) << byte;
}

TEST(Font, SpaceAndDeleteCellsAndEveryCellsEdgeStayClear) {
  for (unsigned int code = 32; code < 128; ++code) {
    const unsigned int u =
        static_cast<unsigned int>(font::getCellU(static_cast<unsigned char>(code)));
    const unsigned int v =
        static_cast<unsigned int>(font::getCellV(static_cast<unsigned char>(code)));
    const bool empty = code == 32 || code == 127;
    for (unsigned int y = 0; y < font::kCellHeight; ++y)
      for (unsigned int x = 0; x < font::kCellWidth; ++x)
        if (empty || x == 0 || y == 0) {
          EXPECT_FALSE(font::isTexelSet(ToolSystem::mFontData, u + x, v + y)) << code;
        }
  }
}

// Legibility: no glyph is blank and no two glyphs look the same.
TEST(Font, EveryGlyphHasInkAndDiffersFromEveryOther) {
  for (unsigned int a = font::kFirstGlyphCode; a <= font::kLastGlyphCode; ++a) {
    EXPECT_NE(glyphText(a).find('#'), std::string::npos) << static_cast<char>(a);
    for (unsigned int b = a + 1; b <= font::kLastGlyphCode; ++b)
      EXPECT_NE(glyphText(a), glyphText(b)) << static_cast<char>(a) << " " << static_cast<char>(b);
  }
}

// Capitals and digits stand on the baseline (glyph row 9) and leave the descender row empty;
// the letters with descenders reach it.
TEST(Font, CapitalsAndDigitsStandOnTheBaselineAndDescendersReachBelowIt) {
  const std::string standing = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (char c : standing) {
    const char* const* rows = font::getGlyphRows(static_cast<unsigned char>(c));
    EXPECT_NE(std::strchr(rows[9], '#'), nullptr) << c;
    EXPECT_EQ(std::strchr(rows[10], '#'), nullptr) << c;
    EXPECT_EQ(std::strchr(rows[0], '#'), nullptr) << c;
  }
  for (char c : std::string("gjpqy,;_")) {
    const char* const* rows = font::getGlyphRows(static_cast<unsigned char>(c));
    EXPECT_NE(std::strchr(rows[10], '#'), nullptr) << c;
  }
}

TEST(Font, TexturePixelsAreWhiteWithTheBitAsAlphaTopRowFirst) {
  std::vector<u8> pixels(128 * 128 * 4, 7);
  ToolSystem::makeFontPixels(pixels.data());
  unsigned int opaque = 0;
  for (unsigned int y = 0; y < 128; ++y) {
    for (unsigned int x = 0; x < 128; ++x) {
      const u8* texel = &pixels[(y * 128 + x) * 4];
      ASSERT_EQ(texel[0], 255);
      ASSERT_EQ(texel[1], 255);
      ASSERT_EQ(texel[2], 255);
      const bool set = font::isTexelSet(ToolSystem::mFontData, x, y);
      ASSERT_EQ(texel[3], set ? 255 : 0) << x << "," << y;
      if (set) ++opaque;
    }
  }
  // 'A' in cell (6, 24): the apex is texel (9, 26), the crossbar row 31 is full.
  const u8* apex = &pixels[(26 * 128 + 9) * 4];
  EXPECT_EQ(apex[3], 255);
  for (unsigned int x = 7; x < 12; ++x) EXPECT_EQ(pixels[(31 * 128 + x) * 4 + 3], 255) << x;
  EXPECT_GT(opaque, 94u * 8u);
}

}  // namespace
