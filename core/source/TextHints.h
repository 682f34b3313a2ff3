#pragma once
// The text hints in force: of the hints given for the source (marks files, the tracer, what the
// program copies to its screen), the last to reach an address decides what its byte is.

#include "AddressSpace.h"
#include "SourceData.h"
#include "SourceOptions.h"

#include <cstdint>
#include <vector>

struct TextHintsInForce {
    std::vector<std::uint8_t> hints;  // a DataHint for every address; empty where none is in force
    std::vector<std::uint16_t> ends;  // the addresses whose byte ends its text, in order
    std::vector<std::uint16_t> flipped; // those of them a character with its high bit flipped
    std::vector<std::uint16_t> lengths; // the addresses whose byte counts the text after it, in order
    bool screen = false;              // some byte is screen codes
};

// Only the hints on the byte marks of `start` to `end` (exclusive) count, the only ones a hint
// changes: a hint over code says nothing, so the source is the same with or without it.
TextHintsInForce ResolveTextHints(const std::vector<SourceTextHint> &given, const MarkMap &marks, std::int32_t start,
                                  std::int32_t end);
