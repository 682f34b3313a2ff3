// Code that the program copies elsewhere and runs there (to $C000, to the cassette buffer): a
// loop of `lda source,x` / `sta destination,x` whose index a constant starts, and a JSR or JMP
// into the destination. The copy is traced at the address it runs at; its bytes in the range
// are code where the copy's are, and its calls back into the program are entries.

#include "Trace.h"
#include "TraceWork.h"

#include <memory>

namespace trace {

namespace {

// The bytes a copy loop at `at` (the LDA) moves, as {source, run, length}, or a length of 0.
TraceRelocatedBlock CopyAt(const Tracer &t, std::int32_t at)
{
    const std::uint8_t load = ByteAt(t, at);
    const std::uint8_t store = ByteAt(t, at + 3);
    // LDA abs,X with STA abs,X or STA zp,X (a routine copied into zero page), or LDA abs,Y with
    // STA abs,Y; the index loaded by LDX # or LDY # right before the loop.
    const bool byX = load == 0xBD && (store == 0x9D || store == 0x95);
    const bool byY = load == 0xB9 && store == 0x99;
    if ((!byX && !byY) || at < t.start + 2 || t.claim[static_cast<std::size_t>(at - 2)] != InstructionStart ||
        ByteAt(t, at - 2) != (byX ? 0xA2 : 0xA0))
        return {};
    const int first = ByteAt(t, at - 1);
    const std::int32_t next = at + 3 + (store == 0x95 ? 2 : 3); // the instruction after the store
    const std::uint8_t step = ByteAt(t, next);
    const auto branchesBack = [&](std::int32_t branch) { return ByteAt(t, branch) == 0xD0 && BranchTarget(t, branch) == at; };
    int from = 0, to = 0; // the indices copied, from .. to - 1
    if (step == (byX ? 0xCA : 0x88) && branchesBack(next + 1)) {
        // Down to 1: DEX / BNE.
        from = 1;
        to = first == 0 ? 256 : first + 1;
    } else if (step == (byX ? 0xE8 : 0xC8) && branchesBack(next + 1)) {
        // Up to 255: INX / BNE.
        from = first;
        to = 256;
    } else if (step == (byX ? 0xE8 : 0xC8) && ByteAt(t, next + 1) == (byX ? 0xE0 : 0xC0) && branchesBack(next + 3)) {
        // Up to a bound: INX / CPX # / BNE.
        from = first;
        to = ByteAt(t, next + 2) == 0 ? 256 : ByteAt(t, next + 2);
    }
    if (to <= from)
        return {};
    // A store into zero page wraps within it: a copy that runs past its end is no one block.
    const std::int32_t destination = store == 0x95 ? ByteAt(t, at + 4) : OperandWord(t, at + 3);
    if (store == 0x95 && destination + to > 0x100)
        return {};
    return {OperandWord(t, at) + from, destination + from, to - from};
}

// The addresses in [run, run + length) that the code in [from, to) calls or jumps to.
std::vector<std::int32_t> JumpsInto(const Tracer &t, std::int32_t from, std::int32_t to, std::int32_t run, std::int32_t length,
                                    const std::array<Claim, AddressSpaceSize> &claim)
{
    std::vector<std::int32_t> targets;
    for (std::int32_t at = from; at < to && at < AddressSpaceSize - 2; ++at) {
        const std::uint8_t opcode = ByteAt(t, at);
        if (claim[static_cast<std::size_t>(at)] != InstructionStart || (opcode != 0x20 && opcode != 0x4C))
            continue;
        const std::int32_t target = OperandWord(t, at);
        if (target >= run && target < run + length)
            targets.push_back(target);
    }
    return targets;
}

bool Untaken(const Tracer &t, std::int32_t from, std::int32_t length)
{
    for (std::int32_t at = from; at < from + length; ++at)
        if (!InRange(t, at) || t.claim[static_cast<std::size_t>(at)] != Free)
            return false;
    return true;
}

// Traces the copy at its run address and takes its bytes' claims over, where the program goes
// there; its calls and jumps back into the range are entries.
bool FollowBlock(Tracer &t, const TraceRelocatedBlock &block)
{
    const std::vector<std::int32_t> entries = JumpsInto(t, t.start, t.end, block.run, block.length, t.claim);
    if (entries.empty())
        return false;
    auto copy = std::make_unique<ProgramState>();
    copy->addressSpace = *t.image;
    for (std::int32_t i = 0; i < block.length; ++i)
        copy->addressSpace[static_cast<std::size_t>(block.run + i)] = ByteAt(t, block.source + i);
    copy->range = {block.run, block.run + block.length};
    TraceInput input;
    input.entries = entries;
    input.copiedBlock = true;
    TraceProgram(*copy, input);
    const auto &facts = Facts(t);
    for (std::int32_t i = 0; i < block.length;) {
        const std::int32_t run = block.run + i;
        const MarkKind mark = copy->markMap[static_cast<std::size_t>(run)];
        if (mark != MarkKind::Code) {
            ClaimData(t, block.source + i, mark == MarkKind::Word ? DataWord : DataByte);
            ++i;
            continue;
        }
        const int length = facts[copy->addressSpace[static_cast<std::size_t>(run)]].length;
        ClaimData(t, block.source + i, InstructionStart);
        const std::uint8_t opcode = ByteAt(t, block.source + i);
        if ((opcode == 0x20 || opcode == 0x4C) && i + 2 < block.length) {
            // Back into the program: an entry of its own.
            const std::int32_t target = OperandWord(t, block.source + i);
            if (InRange(t, target) && t.claim[static_cast<std::size_t>(target)] == Free && !NoEntry(t, target)) {
                t.work.push_back(target);
                SetBit(t.entered, target, true);
            }
        }
        for (int k = 1; k < length && i + k < block.length; ++k)
            ClaimData(t, block.source + i + k, Operand);
        i += length;
    }
    t.findings->relocatedBlocks.push_back(block);
    return true;
}

} // namespace

bool FollowRelocatedBlocks(Tracer &t)
{
    bool found = false;
    if (t.copiedBlock)
        return false;
    for (const std::int32_t at : t.lists.dataAccesses) {
        const TraceRelocatedBlock block = CopyAt(t, at);
        // Only a copy out of the range, whose bytes no path has taken.
        const bool outside = block.run + block.length <= t.start || block.run >= t.end;
        if (block.length > 0 && outside && block.run + block.length <= AddressSpaceSize && Untaken(t, block.source, block.length) &&
            FollowBlock(t, block))
            found = true;
    }
    if (found)
        FollowReturningCalls(t, 0);
    return found;
}

} // namespace trace
