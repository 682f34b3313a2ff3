#include "CrossReferences.h"

#include <algorithm>

void FindCrossReferences(const WalkedItem *items, std::size_t count, std::int32_t start, std::int32_t end,
                         CrossReferences &references)
{
    references.start = start;
    references.last.assign(static_cast<std::size_t>(end - start), -1);
    references.previous.resize(count);
    const std::uint32_t size = static_cast<std::uint32_t>(end - start);
    std::int32_t *const last = references.last.data();
    for (std::size_t i = 0; i < count; ++i) {
        const WalkedItem &item = items[i];
        // The item referred into: the operand less its offset in its item.
        const std::uint32_t at = static_cast<std::uint32_t>(item.operand - (item.operandPlace & OffsetMask) - start);
        // An instruction, or the first load of an address built of two: the code passes the
        // place on (a routine's address as a pointer), which is as much a reference as a call.
        const bool refers = item.statement == Statement::Instruction || item.statement == Statement::LowHalf;
        if (at < size && refers) {
            references.previous[i] = last[at];
            last[at] = static_cast<std::int32_t>(i);
        }
    }
}

void ReferencesTo(const CrossReferences &references, std::int32_t address, std::vector<std::int32_t> &items)
{
    items.clear();
    for (std::int32_t i = references.last[static_cast<std::size_t>(address - references.start)]; i >= 0;
         i = references.previous[static_cast<std::size_t>(i)])
        items.push_back(i);
    std::reverse(items.begin(), items.end());
}
