#pragma once
// The pieces that every kind of statement is spelled with: text copied in, a directive padded
// to its room, a decimal number, a list of bytes. A header of their own, for the statements of
// text and of cross-references are spelled with them and the other statements are built on those.

#include "HexText.h"
#include "SourcePlan.h"

#include <cstdint>
#include <cstring>
#include <string_view>

inline char *Put(char *out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

inline char *PutWord(char *out, std::uint64_t text, unsigned length)
{
    std::memcpy(out, &text, sizeof text);
    return out + length;
}

inline char *PutPadded(char *out, const char (&text)[8], std::uint8_t length)
{
    std::memcpy(out, text, sizeof text);
    return out + length;
}

char *PutDecimal(char *out, unsigned value);

// The bytes from `from` up to `to` as one statement of data, after its tab: `.byte $A9,$00`.
char *PutByteList(const SourcePlan &plan, char *out, std::int32_t from, std::int32_t to);
