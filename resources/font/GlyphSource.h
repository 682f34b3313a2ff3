#pragma once

#include <array>
#include <cstdint>
#include <string>

// The display font's glyphs as read from its BDF source: one 6 x 10 cell per
// entry, a byte per row from the top, the leftmost pixel in the highest bit.
// Entries 0 to 255 are the character codes; entry 256 is the blank closing
// entry of a Windows font's character table.
constexpr int GlyphCellWidth = 6;
constexpr int GlyphCellHeight = 10;
constexpr int GlyphCellAscent = 8;
constexpr int GlyphEntryCount = 257;

using GlyphCell = std::array<std::uint8_t, GlyphCellHeight>;
using GlyphCells = std::array<GlyphCell, GlyphEntryCount>;

// Reads a BDF file whose glyphs are all 6 pixels wide and fit the 6 x 10 cell
// with 8 rows above the baseline. Every code from 0 to 255 must be present;
// the first unencoded glyph (ENCODING -1) becomes entry 256, blank if there is
// none. On failure returns false and says why in error.
bool ReadGlyphSource(const std::string &path, GlyphCells &cells, std::string &error);
