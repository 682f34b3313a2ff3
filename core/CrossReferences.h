#pragma once
// Who refers to each place of the range: every instruction whose operand lies in it (JSR, JMP,
// a branch, a read or a write as data, the first of two immediate loads that build its address),
// listed by the item it refers into, so that the source can say above each label of code where
// it is called and jumped from, and where its address is taken.

#include "SourceItems.h"

#include <cstdint>
#include <vector>

struct CrossReferences {
    // Per address of the range, from `start` on: the last item (by index) that refers into the
    // item starting there, or -1; per item, the one before it that refers into the same item.
    std::int32_t start = 0;
    std::vector<std::int32_t> last;
    std::vector<std::int32_t> previous;
};

// Finds the references among `items` (their operand places known), for the range
// [start, end).
void FindCrossReferences(const WalkedItem *items, std::size_t count, std::int32_t start, std::int32_t end,
                         CrossReferences &references);

// The items that refer into the item at `address`, in address order.
void ReferencesTo(const CrossReferences &references, std::int32_t address, std::vector<std::int32_t> &items);
