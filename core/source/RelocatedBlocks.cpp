/*
 * Turns blocks of code that run at another address than they lie at into source assembled for the
 * run address. PrepareRelocatedBlocks picks the usable blocks into plan.relocated, moves their
 * branches and makes names in plan.ownNames. LabelRelocatedBlocks then flags the affected items in
 * plan.places, and needs the names already placed. The Put functions read that state while the
 * text is written, item by item, with one last call for blocks that end at the range's end. Block
 * lookups take either source or run addresses, and a byte's offset in its block converts one to
 * the other.
 */
#include "RelocatedBlocks.h"

#include "HexText.h"
#include "StatementPieces.h"

#include <algorithm>
#include <span>

namespace {

std::span<WalkedItem> ItemsOf(SourcePlan &plan, const TraceRelocatedBlock &block)
{
    // The items are in address order, so a binary search finds the first one and a walk the end.
    // The span points into plan.items, so changes made through it change the plan.
    WalkedItem *const first = plan.items.get();
    WalkedItem *const last = first + plan.itemCount;
    WalkedItem *const from = std::lower_bound(first, last, block.source, [](const WalkedItem &i, std::int32_t a) { return i.address < a; });
    WalkedItem *to = from;
    while (to != last && to->address < block.source + block.length)
        ++to;
    return {from, to};
}

bool ItemStartsAt(const SourcePlan &plan, std::int32_t address)
{
    // The range's end counts as a boundary and is answered before `places` is read. Elsewhere the
    // offset bits are zero only at an item's first byte.
    return address >= plan.end || (plan.places[address] & OffsetMask) == 0;
}

bool IsBranch(const SourcePlan &plan, const WalkedItem &item)
{
    // The statement is tested first, so that the template index is used for instructions only.
    return item.statement == Statement::Instruction && plan.templates[item.statementTemplate].operand == OperandKind::Branch;
}

// Whether anything but the block's own branches refers to a byte of it past its first, at the
// address it lies at: such a reference would take the run address inside the block.
bool ReferredInto(SourcePlan &plan, const TraceRelocatedBlock &block)
{
    const std::span<WalkedItem> own = ItemsOf(plan, block);
    for (const WalkedItem &item : std::span(plan.items.get(), plan.itemCount)) {
        // The first byte is left out because the source label stands there, before the block
        // opens. For a block of $20 bytes at $1000, operands $1001 to $101F count; $1000 and $1020
        // do not.
        const bool inside = item.operand > block.source && item.operand < block.source + block.length;
        const bool ownBranch = IsBranch(plan, item) && &item >= own.data() && &item < own.data() + own.size();
        if (inside && !ownBranch)
            return true;
    }
    return false;
}

// Whether the label of a run address is written in its block: something refers to a byte of
// its item, and a name of its own (not one covering it from before) stands there.
bool RunLabelled(const SourcePlan &plan, const TraceRelocatedBlock &block, std::int32_t run)
{
    if ((plan.places[run] & NamedItem) == 0 || NamedAt(plan, run).address != run)
        return false;
    const std::int32_t at = block.source + run - block.run;
    std::uint8_t referenced = plan.places[run];
    // An item has at most three bytes here, and an offset equal to k shows that the byte still
    // belongs to it. With an item at $0079, a reference to $007A is marked on that second byte,
    // yet needs the label at $0079.
    for (std::int32_t k = 1; k < 3 && run + k < block.run + block.length && (plan.places[at + k] & OffsetMask) == k; ++k)
        referenced |= plan.places[run + k];
    return (referenced & Referenced) != 0;
}

char *PutSourceLabel(const SourcePlan &plan, char *out, std::int32_t address)
{
    if (plan.places[address] & NamedItem)
        return Put(out, NameAt(plan, address));
    *out++ = 'L';
    return PutHex4(out, static_cast<unsigned>(address));
}

char *PutClose(const SourcePlan &plan, char *out, const TraceRelocatedBlock &block)
{
    *out++ = '\t';
    out = Put(out, plan.table.relocatedClose);
    // Some assemblers must be told where to go on after the block: for 32 bytes at $1000 without a
    // given name, this writes `L1000+32`.
    if (plan.table.resumeAfterClose) {
        out = PutSourceLabel(plan, out, block.source);
        *out++ = '+';
        out = PutDecimal(out, static_cast<unsigned>(block.length));
    }
    *out++ = '\n';
    return out;
}

} // namespace

void PrepareRelocatedBlocks(SourcePlan &plan)
{
    if (plan.relocatedBlocks == nullptr || plan.relocatedBlocks->empty())
        return;
    for (const TraceRelocatedBlock &block : *plan.relocatedBlocks) {
        const bool fits = block.length > 0 && block.run + block.length <= AddressSpaceSize &&
                          block.source >= plan.start && block.source + block.length <= plan.end;
        // `fits` comes first, since the checks after it index `places` with the block's addresses.
        if (!fits || !ItemStartsAt(plan, block.source) || !ItemStartsAt(plan, block.source + block.length) ||
            ReferredInto(plan, block))
            continue;
        // Only blocks already taken are compared, so of two whose sources overlap the earlier in
        // the list wins. Run addresses may overlap.
        const bool apart = std::none_of(plan.relocated.begin(), plan.relocated.end(), [&](const TraceRelocatedBlock &other) {
            return block.source < other.source + other.length && other.source < block.source + block.length;
        });
        if (!apart)
            continue;
        plan.relocated.push_back(block);
        // Branch and target move by the same amount, so the encoded distance stays. From $1000 to
        // $0400, a branch to $1010 becomes one to $0410, and the item at $1003 gets the label
        // L0403.
        const std::int32_t moved = block.run - block.source;
        for (WalkedItem &item : ItemsOf(plan, block)) {
            if (IsBranch(plan, item) && item.operand >= block.source && item.operand < block.source + block.length)
                item.operand += moved;
            // The label of the run address, unless a name is given there: the walk's own form,
            // which no given name takes.
            char label[5] = {'L'};
            PutHex4(label + 1, static_cast<unsigned>(item.address + moved));
            SourceName name;
            name.address = static_cast<std::uint16_t>(item.address + moved);
            // The five characters have no terminating zero, so the length is passed.
            name.name.assign(label, sizeof label);
            name.size = item.length;
            plan.ownNames.push_back(std::move(name));
        }
    }
    std::sort(plan.relocated.begin(), plan.relocated.end(), [](const auto &a, const auto &b) { return a.source < b.source; });
    std::sort(plan.ownNames.begin(), plan.ownNames.end(), [](const auto &a, const auto &b) { return a.address < b.address; });
}

void LabelRelocatedBlocks(SourcePlan &plan)
{
    for (const TraceRelocatedBlock &block : plan.relocated) {
        plan.places[block.source] |= Referenced | LongOperand;
        // A block that ends at plan.end has no item after it to flag; PutRelocatedCloseAtEnd
        // closes it.
        if (block.source + block.length < plan.end)
            plan.places[block.source + block.length] |= LongOperand;
        for (std::int32_t i = 0; i < block.length; ++i)
            if (RunLabelled(plan, block, block.run + i))
                plan.places[block.source + i] |= LongOperand;
    }
    // Zero-page labels can come only from a block that starts running below $0100, so without one
    // the pass over all items is spared.
    if (std::any_of(plan.relocated.begin(), plan.relocated.end(), [](const TraceRelocatedBlock &block) { return block.run < 0x100; }))
        for (const WalkedItem &item : std::span(plan.items.get(), plan.itemCount))
            if (ZeroPageRunOperand(plan, item))
                plan.places[item.address] |= LongOperand;
}

bool ZeroPageRunOperand(const SourcePlan &plan, const WalkedItem &item)
{
    // The name is looked up only once the place is known to have one, and by its own first
    // address, as the operand may point inside the named item.
    return item.statement == Statement::Instruction && item.operand < 0x100 && (item.operandPlace & NamedItem) &&
           plan.templates[item.statementTemplate].operand == OperandKind::ZeroPageAddress &&
           plan.templates[item.statementTemplate].forceWhen != 0 && BlockSourceOf(plan, NamedAt(plan, item.operand).address) >= 0;
}

const TraceRelocatedBlock *RelocatedBlockAt(const SourcePlan &plan, std::int32_t address)
{
    for (const TraceRelocatedBlock &block : plan.relocated)
        if (address >= block.source && address < block.source + block.length)
            return &block;
    return nullptr;
}

bool DefinedInBlock(const SourcePlan &plan, std::int32_t address)
{
    // Here `address` is a run address. A name that merely covers it from an earlier byte is not a
    // definition, nor is an address in the middle of an item.
    for (const TraceRelocatedBlock &block : plan.relocated)
        if (address >= block.run && address < block.run + block.length)
            return (plan.places[block.source + address - block.run] & OffsetMask) == 0 && NamedAt(plan, address).address == address;
    return false;
}

char *PutRelocatedClose(const SourcePlan &plan, char *out, std::int32_t address)
{
    // Taken blocks are not empty and do not overlap, so at most one ends at an address.
    for (const TraceRelocatedBlock &block : plan.relocated)
        if (block.source + block.length == address)
            return PutClose(plan, out, block);
    return out;
}

char *PutRelocatedOpen(const SourcePlan &plan, char *out, std::int32_t address)
{
    const TraceRelocatedBlock *block = RelocatedBlockAt(plan, address);
    if (block == nullptr)
        return out;
    const std::int32_t run = address - block->source + block->run;
    if (address == block->source) {
        *out++ = '\t';
        out = Put(out, plan.table.relocatedOpen);
        out = PutHex4(out, static_cast<unsigned>(run));
        out = Put(out, plan.table.relocatedOpenEnd);
        *out++ = '\n';
    }
    // Any item of the block may carry a label, not just the first. At the first it follows the
    // opening line, and so takes the run address.
    if (RunLabelled(plan, *block, run)) {
        out = Put(out, NameAt(plan, run));
        out = Put(out, plan.table.labelSuffix);
        *out++ = '\n';
    }
    return out;
}

void PutRelocatedCloseAtEnd(const SourcePlan &plan, std::string &text)
{
    // PutClose checks no bounds: the closing text, the `+`, the decimal length and the line's
    // other characters must fit in the 64 beside the longest name.
    char line[64 + LongestName];
    for (const TraceRelocatedBlock &block : plan.relocated)
        if (block.source + block.length == plan.end)
            text.append(line, static_cast<std::size_t>(PutClose(plan, line, block) - line));
}
