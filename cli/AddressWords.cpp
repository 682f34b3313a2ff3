/*
 * Gathers the addresses of word marks from the trace, the fixed vectors, the BASIC program and the
 * user's marks into one list. Every candidate passes through one filter on the 16-bit range, and
 * the list is neither sorted nor rid of duplicates: $FFFC given as an input vector appears twice.
 */
#include "AddressWords.h"

std::vector<std::uint16_t> KnownAddressWords(const ProgramState &state, const TraceInput &input,
                                             const TraceFindings &findings, const MarksFile &given,
                                             const std::vector<std::pair<MarkKind, std::int32_t>> &marks)
{
    std::vector<std::uint16_t> words;
    const auto add = [&words](std::int32_t address) {
        if (address >= 0 && address <= 0xFFFF)
            words.push_back(static_cast<std::uint16_t>(address));
    };
    for (const TraceWordTable &table : findings.wordTables)
        for (std::int32_t i = 0; i < table.count; ++i)
            add(table.start + 2 * i);
    // The two halves make a word in memory only when the high byte lies right after the low one; a
    // pointer with its halves apart has no single address to list.
    for (const TraceCodePointer &pointer : findings.codePointers)
        if (pointer.high == pointer.low + 1)
            add(pointer.low);
    for (const std::int32_t pointer : findings.dataPointers)
        add(pointer);
    for (const std::int32_t vector : input.vectors)
        add(vector);
    for (const std::int32_t vector : {0xFFFA, 0xFFFC, 0xFFFE})
        add(vector);
    const BasicStart basic = FindBasicStart(state);
    // The link to the next line, where it leads to one in the range; the closing null link is
    // an end marker and the line number after a link a number, neither of them an address.
    if (basic.found)
        for (const std::int32_t line : basic.lineStarts) {
            // A line at $FFFF has no second byte to read, so its link becomes 0 and fails the test
            // below.
            const std::int32_t link = line + 1 <= 0xFFFF ? state.addressSpace[static_cast<std::size_t>(line)] |
                                                               state.addressSpace[static_cast<std::size_t>(line) + 1] << 8
                                                         : 0;
            if (link > line && link >= state.range.RangeStart && link < state.range.RangeEnd)
                add(line);
        }
    for (const MarksRange &range : given.marks)
        if (range.kind == MarkKind::Word && !range.number)
            for (std::int32_t address = range.first; address <= range.last; address += 2)
                add(address);
    for (const auto &[kind, address] : marks)
        if (kind == MarkKind::Word)
            add(address);
    return words;
}
