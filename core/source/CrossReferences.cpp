#include "CrossReferences.h"

#include <algorithm>

namespace {

constexpr std::uint32_t OutsideLists = 8;

// The item an instruction refers into, as an offset into the range; at `size` or after it where it
// refers to nothing there, which counts it in one of eight lists of their own past the range's,
// so that neither pass over the items has a branch on the operands, which are as good as random
// to the processor, and no pass waits on one count for all the items that refer to nothing.
std::uint32_t ReferredInto(const WalkedItem &item, std::size_t index, std::int32_t start, std::uint32_t size)
{
    const std::uint32_t at = static_cast<std::uint32_t>(item.operand - (item.operandPlace & OffsetMask) - start);
    const std::uint32_t none = size + static_cast<std::uint32_t>(index & (OutsideLists - 1));
    // An instruction, or the first load of an address built of two: the code passes the place
    // on (a routine's address as a pointer), which is as much a reference as a call.
    const std::uint32_t refers = static_cast<std::uint32_t>(item.statement == Statement::Instruction) |
                                 static_cast<std::uint32_t>(item.statement == Statement::LowHalf) |
                                 static_cast<std::uint32_t>(item.statement == Statement::GivenInstruction);
    const std::uint32_t inside = refers & (at < size);
    return none ^ ((at ^ none) & (0U - inside));
}

} // namespace

void FindCrossReferences(const WalkedItem *items, std::size_t count, std::int32_t start, std::int32_t end,
                         CrossReferences &references)
{
    const std::uint32_t size = static_cast<std::uint32_t>(end - start);
    references.start = start;
    references.count.assign(size + OutsideLists, 0);
    // Written for every item before it is read: made without clearing.
    references.ends.reset(new std::uint32_t[size + OutsideLists]);
    std::uint32_t *const counts = references.count.data();
    std::uint32_t *const ends = references.ends.get();
    for (std::size_t i = 0; i < count; ++i)
        ++counts[ReferredInto(items[i], i, start, size)];
    // Each item's list starts where the one before it in the range ends; only an item's first
    // address is referred into.
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t at = static_cast<std::uint32_t>(items[i].address - start);
        ends[at] = next;
        next += counts[at];
    }
    for (std::uint32_t k = 0; k < OutsideLists; ++k) {
        ends[size + k] = next;
        next += counts[size + k];
    }
    references.referrers.resize(count);
    Referrer *const referrers = references.referrers.data();
    for (std::size_t i = 0; i < count; ++i)
        referrers[ends[ReferredInto(items[i], i, start, size)]++] = items[i].address | std::uint32_t{items[i].statementTemplate} << 16;
}
