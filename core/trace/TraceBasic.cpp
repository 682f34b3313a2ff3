// The BASIC line that starts a PRG, and the entries that follow from it.

#include "Trace.h"

#include "TraceWork.h"

#include <algorithm>

using trace::WordAt;

namespace {

constexpr std::uint8_t SysToken = 0x9E;

// The SYS number from `at` on, as BASIC's number reader takes it; -1 where BASIC would stop
// with an error (no digit, or more than 65,535).
std::int32_t SysNumber(const ProgramState &state, std::int32_t at)
{
    const AddressSpace &image = state.addressSpace;
    long long value = 0;
    bool digits = false;
    bool fraction = false;
    for (; at < state.range.RangeEnd; ++at) {
        const std::uint8_t c = image[static_cast<std::size_t>(at)];
        if (c == ' ')
            continue;
        if (c == '.' && !fraction) {
            fraction = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        digits = true;
        if (!fraction && value <= 65535)
            value = value * 10 + (c - '0');
    }
    return digits && value <= 65535 ? static_cast<std::int32_t>(value) : -1;
}

// The address of the 0 that ends a BASIC line whose text starts at `from`, or -1.
std::int32_t LineEnd(const ProgramState &state, std::int32_t from)
{
    for (std::int32_t at = from; at < state.range.RangeEnd; ++at)
        if (state.addressSpace[static_cast<std::size_t>(at)] == 0)
            return at;
    return -1;
}

} // namespace

BasicStart FindBasicStart(const ProgramState &state)
{
    BasicStart basic;
    const std::int32_t start = state.range.RangeStart;
    const std::int32_t end = state.range.RangeEnd;
    if (std::find(std::begin(BasicLoadAddresses), std::end(BasicLoadAddresses), start) == std::end(BasicLoadAddresses))
        return basic;

    // The first line: a link, a line number, then SYS as its first statement.
    std::int32_t text = start + 4;
    while (text < end && state.addressSpace[static_cast<std::size_t>(text)] == ' ')
        ++text;
    if (text >= end || state.addressSpace[static_cast<std::size_t>(text)] != SysToken || WordAt(state.addressSpace, start) == 0)
        return basic;
    const std::int32_t sys = SysNumber(state, text + 1);
    const std::int32_t firstEnd = LineEnd(state, text + 1);
    if (sys < 0 || firstEnd < 0)
        return basic;
    basic.found = true;
    basic.sysAddress = sys;
    basic.lineStarts.push_back(start);
    basic.end = firstEnd + 1;

    // Further lines for as long as the links chain; BASIC relinks a program when it loads it,
    // so a stale link ends what is known to be BASIC.
    std::int32_t line = start;
    std::int32_t next = firstEnd + 1;
    while (WordAt(state.addressSpace, line) == next && next + 1 < end) {
        line = next;
        if (WordAt(state.addressSpace, line) == 0) {
            basic.lineStarts.push_back(line);
            basic.end = line + 2;
            break;
        }
        const std::int32_t lineEnd = line + 4 < end ? LineEnd(state, line + 4) : -1;
        if (lineEnd < 0)
            break;
        basic.lineStarts.push_back(line);
        basic.end = next = lineEnd + 1;
    }
    return basic;
}

bool RangeHoldsReset(const ProgramState &state)
{
    const LoadedRange &range = state.range;
    if (range.RangeStart > 0xFFFC || range.RangeEnd <= 0xFFFD)
        return false;
    const std::int32_t reset = state.addressSpace[0xFFFC] | state.addressSpace[0xFFFD] << 8;
    return reset >= range.RangeStart && reset < range.RangeEnd;
}

std::vector<std::int32_t> DefaultEntries(const ProgramState &state)
{
    const BasicStart basic = FindBasicStart(state);
    if (basic.found && basic.sysAddress >= state.range.RangeStart && basic.sysAddress < state.range.RangeEnd)
        return {basic.sysAddress};
    if (RangeHoldsReset(state))
        return {};
    return {state.range.RangeStart};
}
