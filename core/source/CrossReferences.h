#pragma once
// Who refers to each place of the range: every instruction whose operand lies in it (JSR, JMP,
// a branch, a read or a write as data, the first of two immediate loads that build its address),
// listed by the item it refers into, so that the source can say above each label of code where
// it is called and jumped from, and where its address is taken.

#include "SourceItems.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// A referrer as the comment needs it: its address in the low half, its statement template
// (which names its mnemonic) in the high half.
using Referrer = std::uint32_t;

struct CrossReferences {
    // Per address of the range, from `start` on: how many instructions refer into the item
    // starting there, and where their entries in `referrers` end (read only where some do).
    std::int32_t start = 0;
    std::vector<std::uint32_t> count;
    std::unique_ptr<std::uint32_t[]> ends;
    // The instructions that refer into each item, the items' lists one after the other in
    // address order, each list in address order: a counting sort of the references by the item
    // they refer into, so that a list is read in one run rather than chased through memory.
    std::vector<Referrer> referrers;
};

// Finds the references among `items` (their operand places known), for the range
// [start, end).
void FindCrossReferences(const WalkedItem *items, std::size_t count, std::int32_t start, std::int32_t end,
                         CrossReferences &references);

// How many instructions refer into the item at `address`, and the first of them.
inline std::uint32_t ReferenceCount(const CrossReferences &references, std::int32_t address)
{
    return references.count[static_cast<std::size_t>(address - references.start)];
}
inline const Referrer *FirstReferrer(const CrossReferences &references, std::int32_t address)
{
    const std::size_t at = static_cast<std::size_t>(address - references.start);
    return references.referrers.data() + references.ends[at] - references.count[at];
}

// Room for the comment's grouping of one item's referrers by mnemonic, kept between items: a
// group is known by a stamp, so that nothing is cleared for each item.
struct MnemonicGroups {
    std::uint32_t stamp = 0;
    std::array<std::uint32_t, 256> stamps{};
    std::array<std::uint32_t, 256> sizes{};
    std::array<std::uint32_t, 256> ends{};
    std::array<std::uint8_t, 256> order{};
    std::vector<std::uint16_t> addresses;
};
