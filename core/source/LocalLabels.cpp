#include "LocalLabels.h"

#include "HexText.h"
#include "RelocatedBlocks.h"
#include "StatementPieces.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

namespace {

// Whether a label is written at `address`, the start of an item: something refers to a byte of
// the item, or a name stands there.
bool Labelled(const SourcePlan &plan, std::int32_t address)
{
    if (plan.places[address] & (Referenced | NamedItem))
        return true;
    for (std::int32_t at = address + 1; at < plan.end && (plan.places[at] & OffsetMask) == at - address; ++at)
        if (plan.places[at] & Referenced)
            return true;
    return false;
}

// Whether a label that stays global is written at an item starting after `first` up to
// `last`, other than at `own`: a label still taken for local is none. The places of each byte
// say whether it is referred to and where its item starts. Eight places are read at once, and
// only the bytes referred to or named are looked at: a branch on every byte, referred to or not
// at random, was guessed wrong at every other label.
bool GlobalLabelIn(const SourcePlan &plan, std::int32_t first, std::int32_t last, std::int32_t own)
{
    const std::int32_t to = std::min(plan.end, last + 3); // an item up to `last` may be referred to by its last byte
    constexpr std::uint64_t LabelBits = 0x0101010101010101ULL * (Referenced | NamedItem);
    for (std::int32_t at = first + 1; at < to; at += 8) {
        std::uint64_t eight = 0; // the places reach past the top of memory
        std::memcpy(&eight, plan.places + at, sizeof eight);
        std::uint64_t marked = eight & LabelBits;
        if (to - at < 8)
            marked &= (std::uint64_t{1} << 8 * (to - at)) - 1;
        while (marked != 0) {
            const int byte = std::countr_zero(marked) / 8;
            marked &= ~(std::uint64_t{0xFF} << 8 * byte);
            const std::int32_t item = at + byte - (plan.places[at + byte] & OffsetMask);
            if (item > first && item <= last && item != own && !(plan.places[item] & LocalLabel))
                return true;
        }
    }
    return false;
}

// The start of the item after the one at `address`.
std::int32_t NextItem(const SourcePlan &plan, std::int32_t address)
{
    ++address;
    while (address < plan.end && (plan.places[address] & OffsetMask) != 0)
        ++address;
    return address;
}

bool IsCode(const SourcePlan &plan, std::int32_t address)
{
    return plan.state.markMap[static_cast<std::size_t>(address)] == MarkKind::Code;
}

// The start of the routine that holds `address`: the last global label at or before it, or
// the range's start.
std::int32_t RoutineStart(const SourcePlan &plan, std::int32_t address)
{
    for (std::int32_t at = address; at > plan.start; --at)
        if ((plan.places[at] & OffsetMask) == 0 && !(plan.places[at] & LocalLabel) && Labelled(plan, at))
            return at;
    return plan.start;
}

// A local label and the span of its uses, its own address within it.
struct LocalSpan {
    std::int32_t label;
    std::int32_t first;
    std::int32_t last;
};

// Where the scopes of the routines that have locals open and, for xa, close: a scope opens at
// the routine's first item of code (a label of data before it may stand inside a run of
// numbers, which the writer does not come to) and closes after the code that follows its last
// local or use of one, at the latest where the next routine starts.
void FindScopes(SourcePlan &plan, std::span<const LocalSpan> locals)
{
    std::size_t i = 0;
    while (i < locals.size()) {
        const std::int32_t routine = RoutineStart(plan, locals[i].label);
        std::int32_t open = routine;
        while (!IsCode(plan, open))
            open = NextItem(plan, open);
        std::int32_t last = 0;
        for (; i < locals.size() && RoutineStart(plan, locals[i].label) == routine; ++i)
            last = std::max(last, locals[i].last);
        plan.localScopes.push_back({open, true});
        plan.places[open] |= LongOperand;
        if (plan.table.localScopeClose == nullptr)
            continue;
        std::int32_t close = NextItem(plan, last);
        while (close < plan.end && IsCode(plan, close) && !(!(plan.places[close] & LocalLabel) && Labelled(plan, close)))
            close = NextItem(plan, close);
        plan.localScopes.push_back({close, false});
        if (close < plan.end)
            plan.places[close] |= LongOperand;
    }
    // A close and an open at one item: the close first.
    std::stable_sort(plan.localScopes.begin(), plan.localScopes.end(), [](const LocalScopeEdge &a, const LocalScopeEdge &b) {
        return a.address < b.address || (a.address == b.address && !a.opens && b.opens);
    });
}

char *PutScopeLine(char *out, const char *line)
{
    *out++ = '\t';
    out = Put(out, line);
    *out++ = '\n';
    return out;
}

// Whether the label of the item at `address` may be local as far as the item itself says: an
// instruction's (or bytes that stand for one), past zero page, with no name, outside the blocks
// run elsewhere, and nothing but branches and JMPs referring to any byte of it.
bool MayBeLocal(const SourcePlan &plan, std::int32_t address)
{
    // The item's first byte and the two after it that it holds, at once, with no branch on the
    // bytes (the places reach past the top of memory).
    std::uint32_t four = 0;
    std::memcpy(&four, plan.places + address, sizeof four);
    const unsigned second = static_cast<unsigned>((four >> 8 & OffsetMask) == 1) & static_cast<unsigned>(address + 1 < plan.end);
    const unsigned third = second & static_cast<unsigned>((four >> 16 & OffsetMask) == 2) & static_cast<unsigned>(address + 2 < plan.end);
    const std::uint32_t heldUses = four & (NotLocalUse | NotLocalUse << 8 * second | NotLocalUse << 16 * third);
    const unsigned refused = static_cast<unsigned>(address < 0x100) | static_cast<unsigned>((four & (OffsetMask | NamedItem)) != 0) |
                             static_cast<unsigned>(heldUses != 0) | static_cast<unsigned>(!IsCode(plan, address));
    if (refused != 0)
        return false;
    return plan.relocated.empty() || RelocatedBlockAt(plan, address) == nullptr;
}

} // namespace

void FindLocalLabels(SourcePlan &plan, const SourceOptions &options)
{
    std::uint8_t *const places = plan.places;
    const auto keepGlobal = [&](std::int32_t address) {
        if (InRange(plan, address))
            places[address] |= NotLocalUse;
    };
    for (const std::uint16_t entry : options.entries)
        keepGlobal(entry);
    for (const SourceRemark &comment : options.commentLines)
        keepGlobal(comment.address);
    for (const TraceRelocatedBlock &block : plan.relocated) {
        keepGlobal(block.source);
        keepGlobal(block.source + block.length);
    }
    // Each label that branches and JMPs alone refer to, with the span of their uses, found
    // through an open table by the label (one more than the span's index, 0 where free), kept
    // to the size of the uses: a table of the whole range would cost more to set up than the
    // rest together.
    const WalkedItem *const items = plan.items.get();
    std::vector<LocalSpan> spans;
    std::vector<std::uint32_t> slots(std::bit_ceil(2 * plan.localUseCount + 1));
    const std::size_t mask = slots.size() - 1;
    const auto spanOf = [&](std::int32_t label) -> std::uint32_t & {
        std::size_t slot = static_cast<std::size_t>(label) * 0x9E3779B1U >> 7 & mask;
        while (slots[slot] != 0 && spans[slots[slot] - 1].label != label)
            slot = (slot + 1) & mask;
        return slots[slot];
    };
    for (std::size_t i = 0; i < plan.localUseCount; ++i) {
        const WalkedItem &use = items[plan.localUses[i]];
        const std::int32_t label = use.operand - (use.operandPlace & OffsetMask);
        if (!(places[label] & LocalLabel)) {
            if (!MayBeLocal(plan, label) || (!plan.relocated.empty() && RelocatedBlockAt(plan, use.address) != nullptr)) {
                places[label] |= NotLocalUse;
                continue;
            }
            places[label] |= LocalLabel;
            spans.push_back({label, label, label});
            spanOf(label) = static_cast<std::uint32_t>(spans.size());
        }
        LocalSpan &span = spans[spanOf(label) - 1];
        span.first = std::min<std::int32_t>(span.first, use.address);
        span.last = std::max<std::int32_t>(span.last, use.address);
    }
    // A label whose uses reach past a global label starts a routine itself, which may cut the
    // uses of another: until none does. So does one with no global label before it, as ca65
    // takes a local only after one.
    std::int32_t firstGlobal = plan.start;
    while (firstGlobal < plan.end && !((places[firstGlobal] & OffsetMask) == 0 && !(places[firstGlobal] & LocalLabel) &&
                                       Labelled(plan, firstGlobal)))
        ++firstGlobal;
    for (bool changed = true; changed;) {
        changed = false;
        std::size_t kept = 0;
        for (const LocalSpan &span : spans) {
            if (firstGlobal > span.first || GlobalLabelIn(plan, span.first, span.last, span.label)) {
                places[span.label] &= static_cast<std::uint8_t>(~LocalLabel);
                changed = true;
            } else {
                spans[kept++] = span;
            }
        }
        spans.resize(kept);
    }
    if (spans.empty())
        return;
    // The uses of the locals are written so too; where the assembler spells a local apart,
    // both go the full way.
    const std::uint8_t full = plan.table.localLeader != '\0' ? LongOperand : 0;
    for (const LocalSpan &span : spans)
        places[span.label] |= full;
    for (std::size_t i = 0; i < plan.localUseCount; ++i) {
        WalkedItem &use = plan.items[plan.localUses[i]];
        if (places[use.operand - (use.operandPlace & OffsetMask)] & LocalLabel) {
            use.operandPlace |= LocalLabel;
            places[use.address] |= full;
        }
    }
    if (plan.table.localScopeOpen != nullptr)
        FindScopes(plan, spans);
}

char *PutLocalScopeClose(SourcePlan &plan, char *out, std::int32_t address)
{
    std::vector<LocalScopeEdge> &scopes = plan.localScopes;
    while (plan.nextLocalScope < scopes.size() && scopes[plan.nextLocalScope].address < address)
        ++plan.nextLocalScope;
    if (plan.nextLocalScope < scopes.size() && scopes[plan.nextLocalScope].address == address &&
        !scopes[plan.nextLocalScope].opens) {
        ++plan.nextLocalScope;
        out = PutScopeLine(out, plan.table.localScopeClose);
    }
    return out;
}

char *PutLocalScopeOpen(SourcePlan &plan, char *out, std::int32_t address)
{
    std::vector<LocalScopeEdge> &scopes = plan.localScopes;
    if (plan.nextLocalScope < scopes.size() && scopes[plan.nextLocalScope].address == address &&
        scopes[plan.nextLocalScope].opens) {
        ++plan.nextLocalScope;
        out = PutScopeLine(out, plan.table.localScopeOpen);
    }
    return out;
}

char *PutLocalLabel(const SourcePlan &plan, char *out, const WalkedItem &item)
{
    const unsigned offset = item.operandPlace & OffsetMask;
    *out++ = plan.table.localLeader;
    *out++ = 'L';
    out = PutHex4(out, static_cast<unsigned>(item.operand) - offset);
    if (offset != 0) {
        *out++ = '+';
        *out++ = static_cast<char>('0' + offset);
    }
    return out;
}

char *PutLocalOperand(const SourcePlan &plan, char *out, const WalkedItem &item)
{
    const StatementTemplate &t = plan.templates[item.statementTemplate];
    std::memcpy(out, t.heads[0], sizeof t.heads[0]);
    out += t.headLengths[0];
    out = PutLocalLabel(plan, out, item);
    std::memcpy(out, t.tails[0], sizeof t.tails[0]);
    return out + t.tailLengths[0] - 1 - t.blankAfter;
}
