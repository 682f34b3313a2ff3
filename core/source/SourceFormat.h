#pragma once
// The assemblers that source is written for. A header of its own: the assemblers' tables, the
// rules for names and the writer all go by it, and the writer is built on the other two.

#include <cstdint>
#include <string_view>

enum class SourceFormat : std::uint8_t { Ca65 = 0, Acme = 1, Tass64 = 2, Dasm = 3, Xa = 4 };
constexpr int SourceFormatCount = 5;

// "ca65", "acme", "64tass", "dasm" or "xa"; false for anything else.
bool ParseSourceFormat(std::string_view text, SourceFormat &format);
std::string_view SourceFormatName(SourceFormat format);
