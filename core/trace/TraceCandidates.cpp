// Code reached only through an address the program keeps or builds: a candidate is followed
// speculatively and taken back whole unless every path from it is plausible code.

#include "TraceWork.h"

#include <bit>

namespace trace {

// Bytes that read as a C string: at least four characters of text (ASCII or PETSCII, line
// ends included) closed by a 0. Address pairs point at such strings far more often than at code.
// Found for the whole range at once, from its end backwards: asked at every candidate, a search
// forwards went along a long run of text again from each of them.
void FindStrings(Tracer &t)
{
    bool closed = false; // the text from here on is closed by a 0
    int characters = 0;
    for (std::int32_t at = t.end - 1; at >= t.start; --at) {
        const std::uint8_t c = ByteAt(t, at);
        const bool text = (c >= 0x20 && c <= 0x7E) || (c >= 0xC1 && c <= 0xDA) || c == 0x0A || c == 0x0D;
        if (c == 0) {
            closed = true;
            characters = 0;
        } else if (!text) {
            closed = false;
        } else if (closed && ++characters >= 4) {
            SetBit(t.stringStarts, at, true);
        }
    }
}

bool LooksLikeString(const Tracer &t, std::int32_t at)
{
    return InRange(t, at) && TestBit(t.stringStarts.data(), at);
}

ListSizes SizesOf(const Tracer &t)
{
    return {t.calls.size(),      t.lists.indirectJumps.size(), t.lists.immediateLoads.size(), t.lists.dataAccesses.size(),
            t.lists.zeroPageJumps.size(), t.dispatches.size(), t.brks.size(), t.inlineData.size(), t.decisions.size(),
            t.carried.size()};
}

// Takes back everything claimed since the speculation began.
void Rollback(Tracer &t, const ListSizes &before)
{
    for (const std::int32_t address : t.journal) {
        t.claim[static_cast<std::size_t>(address)] = Free;
        SetBit(t.claimed, address, false);
        SetBit(t.knownCode, address, false);
        t.pathNote[static_cast<std::size_t>(address)] = 0;
    }
    t.journal.clear();
    t.work.clear();
    t.calls.resize(before.calls);
    t.lists.indirectJumps.resize(before.indirectJumps);
    t.lists.immediateLoads.resize(before.immediateLoads);
    t.lists.dataAccesses.resize(before.dataAccesses);
    t.lists.zeroPageJumps.resize(before.zeroPageJumps);
    t.dispatches.resize(before.dispatches);
    t.brks.resize(before.brks);
    t.inlineData.resize(before.inlineData);
    t.decisions.resize(before.decisions);
    t.carried.resize(before.carried);
}

// True when the straight path from `target` (the one FollowPath takes first) already fails as
// speculative code. Most data fails within a few instructions, so this spares the setting up
// and taking back of a speculation.
bool FailsStraightAway(const Tracer &t, std::int32_t at)
{
    const std::int32_t first = at;
    int documented = 0;
    const auto &facts = Facts(t);
    for (;;) {
        if (!InRange(t, at))
            return true;
        const Claim here = t.claim[static_cast<std::size_t>(at)];
        if (here == InstructionStart)
            return false;
        const OpcodeFacts &f = facts[ByteAt(t, at)];
        if (here != Free || at + f.length > t.end || f.implausible)
            return true;
        const bool undocumented = f.operation == CpuOperation::Unknown;
        if (undocumented && documented < DocumentedBeforeUndocumented)
            return true;
        documented = undocumented ? 0 : documented + 1;
        for (int i = 1; i < f.length; ++i)
            if (t.claim[static_cast<std::size_t>(at + i)] != Free)
                return true;
        if (f.flow == FlowBrk) {
            // BRK is a call of the program's BRK handler, never a routine's first instruction;
            // without a handler it ends the path.
            if (at == first || (!t.brkHandler && documented <= DocumentedBeforeUndocumented))
                return true;
            if (!t.brkHandler)
                return false;
            if (!InRange(t, at + 1) || t.claim[static_cast<std::size_t>(at + 1)] != Free || (InRange(t, at + 2) && ByteAt(t, at + 2) == 0x00))
                return true;
            at += 2;
            continue;
        }
        if ((f.flow == FlowBranch || f.flow == FlowAlways) && !InRange(t, BranchTarget(t, at)))
            return true;
        if (f.flow != FlowNext && f.flow != FlowBranch)
            return false;
        at += f.length;
    }
}

// Follows `target` as code only if every path from it decodes as plausible code; otherwise
// nothing of it stays claimed. Returns whether it was taken.
bool TryCandidate(Tracer &t, std::int32_t target)
{
    if (!InRange(t, target) || t.claim[static_cast<std::size_t>(target)] != Free || NoEntry(t, target) ||
        LooksLikeString(t, target) || FailsStraightAway(t, target))
        return target >= 0 && target < AddressSpaceSize && t.claim[static_cast<std::size_t>(target)] == InstructionStart;
    const ListSizes before = SizesOf(t);
    // The routines a candidate calls must themselves be plausible, so their returns are
    // judged within the speculation too; what was known before stays known.
    t.speculative = true;
    t.implausible = false;
    t.journal.clear();
    t.pendingRewalks.clear();
    t.work.push_back(target);
    t.candidateStart = true;
    FollowReturningCalls(t, before.calls);
    t.candidateStart = false;
    const bool taken = !t.implausible;
    t.speculative = false;
    t.implausible = false;
    if (!taken) {
        Rollback(t, before);
        return false;
    }
    t.journal.clear();
    SetBit(t.entered, target, true);
    if (!t.pendingRewalks.empty()) {
        const std::vector<std::int32_t> rewalks = std::move(t.pendingRewalks);
        t.pendingRewalks.clear();
        for (const std::int32_t at : rewalks)
            Rewalk(t, at);
        FollowReturningCalls(t, 0);
    }
    return true;
}

bool FreePair(const Tracer &t, std::int32_t at)
{
    return InRange(t, at) && InRange(t, at + 1) && t.claim[static_cast<std::size_t>(at)] == Free &&
           t.claim[static_cast<std::size_t>(at + 1)] == Free;
}

// Addresses that the claimed code reads or writes as data through an absolute operand; code
// is seldom reached that way, so no candidate is taken there.
void MarkDataReferences(const Tracer &t, std::vector<bool> &referenced)
{
    referenced.assign(AddressSpaceSize, false);
    for (const std::int32_t at : t.lists.dataAccesses)
        referenced[static_cast<std::size_t>(OperandWord(t, at))] = true;
}

// True where `target` starts right where code stops: the instruction before it ends its path
// (RTS, RTI, JMP, BRA, KIL), whether that code is known yet or only reads so. Routines lie back to
// back, so that is where one reached only through its address begins.
bool AtCodeBoundary(const Tracer &t, std::int32_t target)
{
    const auto &facts = Facts(t);
    auto endsPath = [&](std::int32_t at) {
        const OpcodeFacts &f = facts[ByteAt(t, at)];
        return at + f.length == target && f.pathEndLength != 0;
    };
    for (std::int32_t before = target - 1; before >= target - 3 && InRange(t, before); --before) {
        const Claim claim = t.claim[static_cast<std::size_t>(before)];
        if (claim == InstructionStart)
            return endsPath(before);
        if (claim != Operand)
            break;
    }
    // Unknown bytes before it: an RTS or RTI just before, or a JMP whose bytes are all unclaimed.
    auto unclaimed = [&](std::int32_t from) {
        for (std::int32_t at = from; at < target; ++at)
            if (!InRange(t, at) || t.claim[static_cast<std::size_t>(at)] != Free)
                return false;
        return true;
    };
    return (unclaimed(target - 1) && endsPath(target - 1)) || (unclaimed(target - 3) && endsPath(target - 3));
}

// Sixty-four bytes of 0 or 1 as the bits of one word, the first byte the lowest bit. Eight
// bytes at a time: the multiplication moves byte k's bit to bit 56 + k, and no two of its
// products meet, so nothing carries.
std::uint64_t PackBits(const std::uint8_t *bytes)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 64; i += 8) {
        std::uint64_t eight = 0;
        for (int k = 7; k >= 0; --k)
            eight = eight << 8 | bytes[i + k];
        bits |= (eight * 0x0102040810204080u) >> 56 << i;
    }
    return bits;
}

// One bit for each address from RangeStart + 1 to RangeEnd - 1, by a test that looks at the
// (up to three) bytes before the address; every other bit 0. `fast` is the test for blocks
// that lie wholly at RangeStart + 3 or later, where it needs no checks, so that the compiler
// can run it over many addresses at once; `exact` is the same test with the checks.
template <typename Fast, typename Exact>
void FillBitsAfter(const Tracer &t, AddressBits &bits, Fast fast, Exact exact)
{
    bits.fill(0);
    for (std::int32_t block = (t.start + 1) / 64; block * 64 < t.end; ++block) {
        const std::int32_t base = block * 64;
        std::uint8_t values[64];
        if (base >= t.start + 3 && base + 64 <= t.end) {
            for (int i = 0; i < 64; ++i)
                values[i] = fast(base + i);
        } else {
            for (int i = 0; i < 64; ++i)
                values[i] = base + i > t.start && base + i < t.end && exact(base + i);
        }
        bits[static_cast<std::size_t>(block)] = PackBits(values);
    }
}

void NoteBoundaries(Tracer &t)
{
    const std::uint8_t *image = t.image->data();
    const Claim *claim = t.claim.data();
    auto maybe = [&](std::int32_t at, std::uint8_t jump) -> std::uint8_t {
        const std::uint8_t before = image[at - 1];
        return (claim[at - 1] != Free) | (before == 0x60) | (before == 0x40) | (jump == 0x4C) | (jump == 0x6C);
    };
    FillBitsAfter(
        t, t.mayBeBoundary, [&](std::int32_t at) { return maybe(at, image[at - 3]); },
        [&](std::int32_t at) { return maybe(at, at >= t.start + 3 ? image[at - 3] : 0) != 0; });
}

// AtCodeBoundary holds only right after an instruction of one, two or three bytes that ends
// its path, whether claimed or not, so no other address is ever worth its test.
void NoteAfterPathEnds(Tracer &t)
{
    const std::uint8_t *image = t.image->data();
    const auto &facts = Facts(t);
    // Bit d of an opcode's entry marks the address d bytes on.
    std::array<std::uint8_t, 256> after{};
    for (std::size_t op = 0; op < 256; ++op)
        after[op] = static_cast<std::uint8_t>(facts[op].pathEndLength != 0 ? 1 << facts[op].pathEndLength : 0);
    t.afterPathEnd.fill(0);
    for (std::int32_t block = (t.start + 1) / 64; block * 64 < t.end; ++block) {
        const std::int32_t base = block * 64;
        const std::int32_t from = std::max(base - 3, t.start);
        const std::int32_t to = std::min(base + 64, t.end);
        std::uint64_t bits = 0;
        for (std::int32_t at = from; at < base; ++at)
            bits |= after[image[at]] >> (base - at);
        for (std::int32_t at = std::max(base, from); at < to; ++at)
            bits |= static_cast<std::uint64_t>(after[image[at]]) << (at - base);
        // Nothing at RangeEnd or past it.
        const std::int32_t inside = t.end - base;
        t.afterPathEnd[static_cast<std::size_t>(block)] = inside >= 64 ? bits : bits & ((std::uint64_t{1} << inside) - 1);
    }
}

// A routine's address kept in the data (a pointer in a variable, an entry of a table of
// routines) is taken where it points at a code boundary and decodes as plausible code.
bool Credible(Tracer &t, const std::vector<bool> &referenced, std::int32_t target)
{
    return InRange(t, target) && TestBit(t.mayBeBoundary.data(), target) &&
           t.claim[static_cast<std::size_t>(target)] == Free && AtCodeBoundary(t, target) &&
           !referenced[static_cast<std::size_t>(target)] && TryCandidate(t, target);
}

} // namespace trace
