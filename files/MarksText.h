#pragma once
// The text directive of a marks file: which character set the bytes are in, and how the string
// ends.
//
//   text [SET] FIRST-LAST [length] [end BYTE | zero | high]
//
// SET: screen (screen codes), petscii, ascii, apple (ASCII with every high bit set), atascii;
// none for the machine's own. length: the first byte is the length of the text after it.
// end BYTE: the last byte, BYTE, ends the string; zero: the same with a zero; high: the last
// byte is the last character with its high bit flipped. Each of those bytes is written as a
// number.

#include "MarksDirectives.h"
#include "MarksFile.h"

#include <cstdint>
#include <string>
#include <string_view>

// Whether `field` names a character set, which it then sets in `range`.
bool ReadTextSet(std::string_view field, MarksRange &range);

// Reads what follows a text directive's range into `range`: the empty string when it is good,
// otherwise what is wrong.
std::string ReadTextEnding(MarksFields &fields, MarksRange &range);

// The directive's keyword and set for the bytes of a DataHint: "text", "text screen",
// "text apple", ...
std::string TextDirectiveOf(std::uint8_t hint);
