/*
 * Reduces a program to one flag per address for the bytes inside instructions, seen in two
 * independent ways. One way reads the rows of the finished listing, whatever marks shaped them.
 * The other decodes opcodes from the given entries with a work list: a path runs straight on while
 * the targets it passes wait their turn. Both vectors are indexed by address, so they can be
 * compared place by place, and the text helpers put address lists and shares into short messages.
 */
#include "Judge.h"

#include "Listing.h"
#include "CpuFamily.h"

#include <cstdio>
#include <cstring>

std::vector<bool> InstructionBytes(const ProgramState &state)
{
    Listing rows;
    BuildListingRows(state, rows);
    // Two spare places, as a three-byte row at $FFFF would set indices up to $10001.
    std::vector<bool> instruction(AddressSpaceSize + 2, false);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ListingRow &row = rows[i];
        const std::string_view code = CellText(row, ColumnCode);
        if (code.rfind("DEFB", 0) == 0 || code.rfind("DEFW", 0) == 0)
            continue;
        const std::int32_t address = RowAddress(row);
        // Each byte takes two digits and a blank: text ending at index 4, as "A9 00" does, gives
        // (4 + 2) / 3 = 2. For an all-blank column npos + 2 wraps to 1, so the length is 0.
        const int length = static_cast<int>((std::string_view(row.byte, ByteTextLength).find_last_not_of(' ') + 2) / 3);
        for (int k = 0; k < length; ++k)
            instruction[static_cast<std::size_t>(address + k)] = true;
    }
    return instruction;
}

std::vector<bool> NaiveInstructionBytes(const ProgramState &state, const std::vector<std::int32_t> &entries)
{
    const std::int32_t start = state.range.RangeStart;
    const std::int32_t end = state.range.RangeEnd;
    std::vector<bool> found(AddressSpaceSize + 2, false);
    std::vector<std::int32_t> work(entries.begin(), entries.end());
    auto byte = [&](std::int32_t at) { return state.addressSpace[static_cast<std::size_t>(at & 0xFFFF)]; };
    while (!work.empty()) {
        std::int32_t at = work.back();
        work.pop_back();
        while (at >= start && at < end && !found[static_cast<std::size_t>(at)]) {
            const OpcodeEntry &entry = OpcodesOf(state.cpu)[byte(at)];
            const int length = 1 + OperandBytes(entry.mode);
            if (at + length > end || entry.undocumented == Undocumented)
                break;
            for (int i = 0; i < length; ++i)
                found[static_cast<std::size_t>(at + i)] = true;
            const std::string_view mnemonic = entry.mnemonic;
            // Fetched before the length matters, so at + 1 and at + 2 may pass $FFFF; byte wraps
            // them.
            const std::int32_t word = byte(at + 1) | byte(at + 2) << 8;
            if (entry.mode == Relative)
                work.push_back((at + 2 + static_cast<std::int8_t>(byte(at + 1))) & 0xFFFF);
            if (entry.mode == ZeroPageRelative)
                work.push_back((at + 3 + static_cast<std::int8_t>(byte(at + 2))) & 0xFFFF);
            if (mnemonic == "BRA" || mnemonic == "STP")
                break;
            if (mnemonic == "JSR")
                work.push_back(word);
            if (mnemonic == "JMP" && entry.mode == Absolute) {
                work.push_back(word);
                break;
            }
            if (mnemonic == "RTS" || mnemonic == "RTI" || mnemonic == "JMP" || mnemonic == "BRK")
                break;
            at += length;
        }
    }
    return found;
}

std::string Ranges(const std::vector<std::int32_t> &addresses)
{
    std::string text;
    // Needs ascending addresses: a repeated or smaller one starts a new range.
    for (std::size_t i = 0; i < addresses.size();) {
        std::size_t j = i;
        while (j + 1 < addresses.size() && addresses[j + 1] == addresses[j] + 1)
            ++j;
        text += " $" + Hex4(addresses[i]) + (j > i ? "-$" + Hex4(addresses[j]) : "");
        i = j + 1;
    }
    return text;
}

std::string Percent(long long part, long long whole)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", whole == 0 ? 100.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return text;
}
