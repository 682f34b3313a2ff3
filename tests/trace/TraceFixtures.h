#pragma once
// What the tracer's tests build their fixtures with: a program of a few bytes at an address, and
// the listing the tracer leaves of it, one line per row ended by "\n".

#include "Listing.h"
#include "ListingWriter.h"
#include "Trace.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline std::unique_ptr<ProgramState> Program(std::int32_t start, const std::vector<std::uint8_t> &bytes)
{
    auto state = std::make_unique<ProgramState>();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        state->addressSpace[static_cast<std::size_t>(start) + i] = bytes[i];
    state->range = {start, start + static_cast<std::int32_t>(bytes.size())};
    return state;
}

// The listing without bytes, one line per row ended by "\n".
inline std::string Text(const ProgramState &state)
{
    Listing rows;
    BuildListingRows(state, rows);
    std::string text;
    for (const ListingRow &row : rows) {
        AppendListingLine(text, row, false);
        text.resize(text.size() - 2);
        text += '\n';
    }
    return text;
}

inline std::string Traced(std::int32_t start, const std::vector<std::uint8_t> &bytes, const std::vector<std::int32_t> &entries = {})
{
    auto state = Program(start, bytes);
    TraceProgram(*state, {entries, {}, {}, {}, {}});
    return Text(*state);
}

inline std::string TracedWith(std::int32_t start, const std::vector<std::uint8_t> &bytes, const TraceInput &input)
{
    auto state = Program(start, bytes);
    TraceProgram(*state, input);
    return Text(*state);
}
