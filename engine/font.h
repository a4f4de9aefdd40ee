// The built-in 6 x 12 font of the tool overlay. The glyphs are kept as rows of '#' (set) and
// '.' (clear) so they can be read and edited in the source; the one-bit image that the tool
// system turns into its font texture (ToolSystem::mFontData) is built from them when the
// program is compiled.
#pragma once

#include <array>

#include "foundation/types.h"

namespace font {

// A glyph is 5 x 11 texels in a cell of 6 x 12: the cell's column 0 and row 0 stay clear.
// Row 0 of a glyph (cell row 1) holds accents, capitals and digits stand in rows 1 to 9,
// descenders reach row 10.
const unsigned int kGlyphWidth = 5;
const unsigned int kGlyphHeight = 11;
const unsigned int kCellWidth = 6;
const unsigned int kCellHeight = 12;
const unsigned int kCellsPerRow = 16;
// Codes with a glyph; space (32) and 127 have empty cells.
const unsigned int kFirstGlyphCode = 33;
const unsigned int kLastGlyphCode = 126;
const unsigned int kGlyphNum = kLastGlyphCode - kFirstGlyphCode + 1;

// The image: 128 x 128 texels, one bit each, 16 bytes per row, bottom row first; texel x of
// data row r is bit 7 - (x mod 8) of byte r x 16 + x / 8.
const unsigned int kImageSize = 128;
const unsigned int kDataSize = kImageSize * kImageSize / 8;
typedef std::array<u8, kDataSize> Data;

// The rows of the glyph of a code, top row first, each kGlyphWidth characters; null for a code
// without a glyph.
const char* const* getGlyphRows(unsigned int code);

// The cell of a character, as the texture coordinates of its top-left texel. The glyph number
// is the code less 32 taken as a signed byte, so codes below 32 and from 160 up give negative
// coordinates, outside the texture.
int getCellU(unsigned char code);
int getCellV(unsigned char code);

// Whether texel (x, y) of the texture is set; y = 0 is the top row of the first cell row.
bool isTexelSet(const Data& data, unsigned int x, unsigned int y);

}  // namespace font
