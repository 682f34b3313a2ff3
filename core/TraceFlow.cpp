// The paths: each instruction claimed, followed to the next, both ways of a branch, the target of
// a jump or call, and on after a call once the routine is known to return.

#include "TraceWork.h"

namespace trace {

// A data claim, which no path may run into.
void ClaimData(Tracer &t, std::int32_t address, Claim claim)
{
    t.claim[static_cast<std::size_t>(address)] = claim;
    SetBit(t.claimed, address, true);
}

void SetClaim(Tracer &t, std::int32_t address, Claim claim)
{
    t.claim[static_cast<std::size_t>(address)] = claim;
    SetBit(t.claimed, address, true);
    if (claim == InstructionStart) {
        SetBit(t.knownCode, address, true);
        const OpcodeFacts &f = Facts()[ByteAt(t, address)];
        if (f.flow == FlowIndirect)
            t.lists.indirectJumps.push_back(address);
        if (f.immediateLoad)
            t.lists.immediateLoads.push_back(address);
        if (f.dataAccess)
            t.lists.dataAccesses.push_back(address);
    }
    // The byte after a claimed one may start a routine; a bit left over from a speculation
    // taken back costs only an exact test later.
    const std::int32_t next = (address + 1) & 0xFFFF;
    t.mayBeBoundary[static_cast<std::size_t>(next) / 64] |= std::uint64_t{1} << (next & 63);
    if (t.speculative)
        t.journal.push_back(address);
}

// A path's end that real code would not reach; while speculating it sinks the candidate.
void Doubt(Tracer &t)
{
    if (t.speculative)
        t.implausible = true;
}

// Follows one path from `at` until it ends, claiming its instructions and queueing the paths

void ClaimWord(Tracer &t, std::int32_t at)
{
    ClaimData(t, at, DataWord);
    ClaimData(t, at + 1, DataByte);
}

void FollowPath(Tracer &t, std::int32_t at)
{
    const auto &facts = Facts();
    for (;;) {
        if (!InRange(t, at)) {
            Doubt(t);
            return;
        }
        const Claim here = t.claim[static_cast<std::size_t>(at)];
        if (here == InstructionStart)
            return;
        if (here != Free) {
            Doubt(t);
            return;
        }
        const std::uint8_t opcode = ByteAt(t, at);
        const OpcodeFacts &f = facts[opcode];
        if (at + f.length > t.end) {
            Doubt(t);
            return;
        }
        for (int i = 1; i < f.length; ++i)
            if (t.claim[static_cast<std::size_t>(at + i)] != Free) {
                Doubt(t);
                return;
            }
        if (f.unlikely && t.speculative) {
            t.implausible = true;
            return;
        }
        SetClaim(t, at, InstructionStart);
        for (int i = 1; i < f.length; ++i)
            SetClaim(t, at + i, Operand);

        switch (f.flow) {
        case FlowNext:
            break;
        case FlowBranch: {
            const std::int32_t target = BranchTarget(t, at);
            if (InRange(t, target))
                t.work.push_back(target);
            else
                Doubt(t);
            break;
        }
        case FlowJump: {
            const std::int32_t target = OperandWord(t, at);
            if (InRange(t, target))
                t.work.push_back(target);
            return;
        }
        case FlowCall: {
            const std::int32_t target = OperandWord(t, at);
            if (!InRange(t, target))
                break; // a routine of the machine's own: taken to return
            t.work.push_back(target);
            t.calls.push_back(at);
            return;
        }
        case FlowReturn:
        case FlowIndirect:
        case FlowStop:
            return;
        }
        at += f.length;
    }
}

void FollowAll(Tracer &t)
{
    while (!t.work.empty() && !t.implausible) {
        const std::int32_t at = t.work.back();
        t.work.pop_back();
        FollowPath(t, at);
    }
}

// True when some path from `entry` through the code claimed so far reaches a return: RTS, RTI,
// an indirect JMP or a jump out of the range (both taken to end in someone else's return), or
// a call of a routine of the machine's own.
bool ReachesReturn(Tracer &t, std::int32_t entry)
{
    const auto &facts = Facts();
    ++t.generation;
    std::vector<std::int32_t> &stack = t.work; // empty between passes
    stack.push_back(entry);
    bool found = false;
    while (!stack.empty()) {
        std::int32_t at = stack.back();
        stack.pop_back();
        if (found)
            continue;
        while (InRange(t, at) && t.claim[static_cast<std::size_t>(at)] == InstructionStart &&
               t.seen[static_cast<std::size_t>(at)] != t.generation) {
            t.seen[static_cast<std::size_t>(at)] = t.generation;
            const OpcodeFacts &f = facts[ByteAt(t, at)];
            std::int32_t next = at + f.length;
            if (f.flow == FlowReturn || f.flow == FlowIndirect) {
                found = true;
            } else if (f.flow == FlowJump) {
                const std::int32_t target = OperandWord(t, at);
                if (!InRange(t, target))
                    found = true;
                next = target;
            } else if (f.flow == FlowCall) {
                const std::int32_t target = OperandWord(t, at);
                if (InRange(t, target) && !t.returns[static_cast<std::size_t>(target)])
                    break;
            } else if (f.flow == FlowBranch) {
                stack.push_back(BranchTarget(t, at));
            } else if (f.flow == FlowStop) {
                break;
            }
            if (found)
                break;
            at = next;
        }
    }
    stack.clear();
    return found;
}

// Follows the code after each JSR whose routine is known to return, until nothing more is
// known; the code after a call of a routine that never returns stays unclaimed.
void FollowReturningCalls(Tracer &t, std::size_t firstCall)
{
    for (bool progress = true; progress && !t.implausible;) {
        progress = false;
        FollowAll(t);
        for (std::size_t i = firstCall; i < t.calls.size() && !t.implausible; ++i) {
            const std::int32_t call = t.calls[i];
            const std::int32_t target = OperandWord(t, call);
            if (!t.returns[static_cast<std::size_t>(target)] && !ReachesReturn(t, target))
                continue;
            t.returns[static_cast<std::size_t>(target)] = true;
            t.calls[i] = t.calls.back();
            t.calls.pop_back();
            --i;
            t.work.push_back(call + 3);
            FollowAll(t);
            progress = true;
        }
    }
}

} // namespace trace
