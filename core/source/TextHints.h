#pragma once
// The text hints in force: of the hints given for the source (marks files, the tracer, what the
// program copies to its screen), the last to reach an address decides what its byte is.

#include "SourceData.h"
#include "SourceOptions.h"

#include <cstdint>
#include <vector>

struct TextHintsInForce {
    std::vector<std::uint8_t> hints;  // a DataHint for every address; empty where none is given
    std::vector<std::uint16_t> ends;  // the addresses whose byte ends its text, in order
    bool screen = false;              // a hint of screen codes is given
};

TextHintsInForce ResolveTextHints(const std::vector<SourceTextHint> &given);
