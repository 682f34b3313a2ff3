#pragma once
// The display font's Windows font library (teletext.fon), built into the program as constant
// data. Its length is the block's end minus its start.

#include <cstdint>

extern const std::uint8_t DisplayFontBlock[];
extern const std::uint8_t *const DisplayFontBlockEnd;
