// Jumps to addresses that the code puts together: pushed before RTS, stored into a JMP's or a
// JSR's operand, into the vector of a JMP (vector), or into one of the machine's vectors. Two
// constants make one address; two bytes of tables at the same index make a table of them,
// whose length a compare of the index gives, or else where its entries stop being plausible.

#include "TraceWork.h"

#include <algorithm>
#include <cstdlib>

namespace trace {

namespace {

constexpr int MaxDispatchEntries = 256;

bool IsBrkVector(const Tracer &t, std::int32_t vector)
{
    return vector == 0xFFFE || TestBit(t.brkVectors.data(), vector);
}

// A routine an address leads to, followed as code for certain: the program jumps there.
void Enter(Tracer &t, std::int32_t target)
{
    if (InRange(t, target) && t.claim[static_cast<std::size_t>(target)] == Free && !NoEntry(t, target))
        t.work.push_back(target);
}

bool FreeBytes(const Tracer &t, std::int32_t at, int count)
{
    for (int i = 0; i < count; ++i)
        if (!InRange(t, at + i) || t.claim[static_cast<std::size_t>(at + i)] != Free)
            return false;
    return true;
}

// The entries of a table at `low` and `high` (a word table where high is low + 1, its entries
// two bytes apart), each address + bias. With a known count every entry is code; without, the
// entries are taken while they are plausible code.
bool FollowTable(Tracer &t, std::int32_t low, std::int32_t high, int count, int bias)
{
    const bool words = high == low + 1;
    const int step = words ? 2 : 1;
    bool known = count > 0;
    if (!known)
        count = MaxDispatchEntries;
    // A table indexed from 1 (or from 2) starts an entry or two before its first entry: in the
    // code before it, or in a variable before it, or (a split table's other half) in the last
    // bytes of the table before; such an entry builds no address of code.
    auto isCode = [&](std::int32_t at) {
        return InRange(t, at) && (t.claim[static_cast<std::size_t>(at)] == InstructionStart || t.claim[static_cast<std::size_t>(at)] == Operand);
    };
    auto noCode = [&](int i) {
        const std::int32_t target = ((ByteAt(t, low + i * step) | ByteAt(t, high + i * step) << 8) + bias) & 0xFFFF;
        if (!InRange(t, target))
            return true;
        const Claim claim = t.claim[static_cast<std::size_t>(target)];
        return claim != Free && claim != InstructionStart;
    };
    int first = 0;
    while (first < 2 && first < count && (isCode(low + first * step) || isCode(high + first * step) || noCode(first)))
        ++first;
    // The low bytes stop where the high bytes begin, and the other way round; both halves
    // start `first` entries past where the code reads them.
    if (!known && !words && high != low)
        count = std::min(count, std::abs(high - low) + first);
    // Without a known count, a table ends where the code names another address: the start of
    // the next table.
    std::vector<bool> named;
    if (!known) {
        named.assign(AddressSpaceSize, false);
        for (const std::int32_t at : t.lists.dataAccesses)
            named[static_cast<std::size_t>(OperandWord(t, at))] = true;
        for (const std::int32_t at : t.lists.indirectJumps)
            named[static_cast<std::size_t>(OperandWord(t, at))] = true;
    }
    int taken = 0;
    for (int i = first; i < count; ++i) {
        const std::int32_t lowAt = low + i * step;
        const std::int32_t highAt = high + i * step;
        // The code's own reads name both bases, which lie inside the other half of a table
        // indexed from one.
        auto namesAnother = [&](std::int32_t at) { return at != low && at != high && named[static_cast<std::size_t>(at & 0xFFFF)]; };
        if (!known && i > first && (namesAnother(lowAt) || namesAnother(highAt)))
            break;
        const std::int32_t target = ((ByteAt(t, lowAt) | ByteAt(t, highAt) << 8) + bias) & 0xFFFF;
        // An entry already taken as a word of code (the vector a JMP (vector) names) belongs
        // to the table too.
        const bool claimedWord = words && InRange(t, lowAt) && t.claim[static_cast<std::size_t>(lowAt)] == DataWord &&
                                 InRange(t, target) && t.claim[static_cast<std::size_t>(target)] == InstructionStart;
        if (claimedWord) {
            ++taken;
            continue;
        }
        if (!FreeBytes(t, lowAt, 1) || !FreeBytes(t, highAt, 1))
            break;
        if (!InRange(t, target))
            break;
        if (known) {
            Enter(t, target);
        } else {
            const bool code = t.claim[static_cast<std::size_t>(target)] == InstructionStart;
            if (!code && (t.claim[static_cast<std::size_t>(target)] != Free || !TryCandidate(t, target)))
                break;
        }
        ClaimData(t, lowAt, words ? DataWord : DataByte);
        ClaimData(t, highAt, DataByte);
        ++taken;
    }
    if (taken == 0)
        return false;
    if (words)
        t.findings->wordTables.push_back({low + first * step, taken, bias, first});
    else
        t.findings->splitTables.push_back({low + first, high + first, taken, bias, first});
    return true;
}

// How many entries a table read at an index checked by a compare has: the index is below
// `limit`; a word table's index counts in twos.
int EntriesBelow(const KnownValue &value, bool words)
{
    if (value.limit <= 0)
        return 0;
    return words ? (value.limit + 1) / 2 : value.limit;
}

// An opcode the program stores over one of its own to switch a routine on (NOP over RTS, BIT
// over JMP): where the new instruction has the old one's length, the code after it runs too.
// Only NOP and BIT, which do nothing else, are taken: random constants stored into code would
// otherwise open paths no program has. False while the patched byte is no instruction yet.
bool FollowPatch(Tracer &t, const Dispatch &d)
{
    const std::int32_t at = d.vector;
    if (t.claim[static_cast<std::size_t>(at)] != InstructionStart)
        return false;
    const OpcodeFacts &old = Facts(t)[ByteAt(t, at)];
    const OpcodeFacts &patched = Facts(t)[static_cast<std::uint8_t>(d.low.constant)];
    const bool switchOn = patched.operation == CpuOperation::NOP || patched.operation == CpuOperation::BIT;
    if (!switchOn || patched.length != old.length || old.flow == FlowNext || !InRange(t, at + old.length))
        return false;
    Enter(t, at + old.length);
    return true;
}

bool Follow(Tracer &t, const Dispatch &d)
{
    const int bias = d.kind == DispatchReturn ? 1 : 0;
    if (d.kind == DispatchPatch)
        return FollowPatch(t, d);
    // Pushed before a JMP: the routine jumped to returns through them, where it returns at all
    // (one of the machine's, or one copied out of the range, is taken to).
    if (d.kind == DispatchReturn && ByteAt(t, d.at) == 0x4C && InRange(t, OperandWord(t, d.at)) &&
        !ReachesReturn(t, OperandWord(t, d.at)))
        return false;
    if (d.kind == DispatchPicked) {
        // JMP (vector) with the vector picked by the code: the vector's word is a routine.
        const std::int32_t vector = d.vector;
        if (!FreeBytes(t, vector, 2))
            return false;
        const std::int32_t target = WordAt(*t.image, vector);
        if (!InRange(t, target) || !TryCandidate(t, target))
            return false;
        ClaimWord(t, vector);
        t.findings->codePointers.push_back({vector, vector + 1, target, 0});
        return true;
    }
    if (d.kind == DispatchPickedTable) {
        // The value stored is the vector's low byte: a bound on it bounds the table.
        const int count = d.low.limit > 0 ? std::max(0, (d.low.limit - (d.vector & 0xFF) + 1) / 2) : 0;
        return FollowTable(t, d.vector, d.vector + 1, count, 0);
    }
    if (d.low.constant >= 0 && d.high.constant >= 0) {
        const std::int32_t target = ((d.low.constant | d.high.constant << 8) + bias) & 0xFFFF;
        if (!InRange(t, target))
            return false;
        Enter(t, target);
        if (d.low.from >= 0 && d.high.from >= 0)
            t.findings->codePointers.push_back({d.low.from, d.high.from, target, bias});
        if (d.kind == DispatchVector || d.kind == DispatchRomCall)
            t.findings->handlers.push_back({target, d.kind == DispatchVector ? d.vector : OperandWord(t, d.at), d.kind == DispatchRomCall});
        if (d.kind == DispatchVector && IsBrkVector(t, d.vector) && !t.brkHandler) {
            t.brkHandler = true;
            FollowBrksPast(t);
        }
        return true;
    }
    if (d.low.table >= 0 && d.high.table >= 0 && d.low.index == d.high.index) {
        const bool words = d.high.table == d.low.table + 1;
        return FollowTable(t, d.low.table, d.high.table, EntriesBelow(d.low, words), bias);
    }
    return false;
}

} // namespace

// The BRKs that ended a path before the program's BRK handler was known: the path goes on
// past each signature byte.
void FollowBrksPast(Tracer &t)
{
    for (const std::int32_t brk : t.brks)
        if (InRange(t, brk + 1) && t.claim[static_cast<std::size_t>(brk + 1)] == Free) {
            SetClaim(t, brk + 1, DataByte);
            t.work.push_back(brk + 2);
        }
    t.brks.clear();
}

namespace {

// A table whose length only the plausibility of its entries gives: taken once nothing else is
// left to find, so that the code naming the next table is known by then.
bool OpenEnded(const Dispatch &d)
{
    if (d.kind == DispatchPatch)
        return false;
    if (d.kind == DispatchPickedTable)
        return d.low.limit <= 0;
    return d.low.constant < 0 && d.low.table >= 0 && EntriesBelow(d.low, d.high.table == d.low.table + 1) == 0;
}

} // namespace

bool FollowDispatches(Tracer &t, bool openEnded)
{
    bool found = false;
    // By index: following one may note more.
    for (; t.dispatchesDone < t.dispatches.size(); ++t.dispatchesDone) {
        const Dispatch d = t.dispatches[t.dispatchesDone];
        if (OpenEnded(d)) {
            t.openEnded.push_back(d);
            continue;
        }
        if (Follow(t, d)) {
            found = true;
            FollowReturningCalls(t, 0);
        } else if (d.kind == DispatchPatch && t.claim[static_cast<std::size_t>(d.vector)] == Free) {
            t.openEnded.push_back(d); // the patched code may be found later
        }
    }
    if (!openEnded || found)
        return found;
    const std::vector<Dispatch> waiting = std::move(t.openEnded);
    t.openEnded.clear();
    for (const Dispatch &d : waiting)
        if (Follow(t, d)) {
            found = true;
            FollowReturningCalls(t, 0);
        }
    return found;
}

} // namespace trace
