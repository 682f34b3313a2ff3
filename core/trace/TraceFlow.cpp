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
        const OpcodeFacts &f = Facts(t)[ByteAt(t, address)];
        if (f.flow == FlowIndirect)
            t.lists.indirectJumps.push_back(address);
        if (f.immediateLoad)
            t.lists.immediateLoads.push_back(address);
        if (f.dataAccess)
            t.lists.dataAccesses.push_back(address);
        if (f.flow == FlowJump && OperandWord(t, address) < 0x100)
            t.lists.zeroPageJumps.push_back(address);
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

void ClaimWord(Tracer &t, std::int32_t at)
{
    ClaimData(t, at, DataWord);
    ClaimData(t, at + 1, DataByte);
}

namespace {

// Whether an instruction at `at` of `length` bytes lies on bytes the user says are no code.
bool RunsIntoNotCode(const Tracer &t, std::int32_t at, int length)
{
    for (int i = 0; i < length; ++i)
        if (TestBit(t.notCode.data(), at + i))
            return true;
    return false;
}

// An instruction that a jump or a branch enters in its operand (the byte skipped by BIT, the
// second half of an instruction that two ways share), or whose own operand holds code found
// before: outside a speculation its bytes are code, and the path goes on after it.
bool FollowOverlap(Tracer &t, std::int32_t &at)
{
    const OpcodeFacts &f = Facts(t)[ByteAt(t, at)];
    if (t.speculative || f.flow != FlowNext || f.implausible || at + f.length > t.end || RunsIntoNotCode(t, at, f.length))
        return false;
    for (int i = 0; i < f.length; ++i) {
        const Claim claim = t.claim[static_cast<std::size_t>(at + i)];
        if (claim == DataByte || claim == DataWord)
            return false;
    }
    for (int i = 0; i < f.length; ++i)
        if (t.claim[static_cast<std::size_t>(at + i)] == Free)
            SetClaim(t, at + i, Operand);
    t.overlaps.push_back(at);
    at += f.length;
    return true;
}

bool NotesDispatch(const OpcodeFacts &f)
{
    using enum CpuOperation;
    return f.operation == STA || f.operation == STX || f.operation == STY;
}

} // namespace

// Goes again along the run from `at`, which a new way enters, knowing nothing from before it:
// a branch that what was known had taken one way only now opens its other way where the run
// alone does not decide it.
void Rewalk(Tracer &t, std::int32_t at)
{
    const auto &facts = Facts(t);
    PathState state;
    while (InRange(t, at) && t.claim[static_cast<std::size_t>(at)] == InstructionStart &&
           (t.pathNote[static_cast<std::size_t>(at)] & NoteFlagsCarried) != 0) {
        std::uint8_t &note = t.pathNote[static_cast<std::size_t>(at)];
        const OpcodeFacts &f = facts[ByteAt(t, at)];
        if (!Knows(state))
            note = static_cast<std::uint8_t>(note & ~NoteFlagsCarried);
        if (f.flow == FlowBranch && (note & NoteDecided) != 0) {
            const int known = BranchKnown(t, state, at);
            const bool taken = (note & NoteTaken) != 0;
            if (known < 0) {
                note = static_cast<std::uint8_t>(note & ~(NoteDecided | NoteTaken));
                if (taken) {
                    t.work.push_back(at + 2);
                    return; // the rest is followed afresh
                }
                const std::int32_t target = BranchTarget(t, at);
                if (InRange(t, target))
                    t.work.push_back(target);
            } else if (known == 1) {
                return;
            }
        }
        if (f.flow != FlowNext && f.flow != FlowBranch)
            return;
        KnowAfter(t, state, at);
        at += f.length;
    }
}

// Follows one path from `at` until it ends, claiming its instructions and queueing the paths
// it opens.
void FollowPath(Tracer &t, std::int32_t at)
{
    const auto &facts = Facts(t);
    PathState state;
    bool afterBrk = false;
    int documented = 0; // documented instructions since the last undocumented one
    if (!t.carried.empty())
        TakeBounds(t, state, at);
    for (;;) {
        const bool first = t.candidateStart;
        t.candidateStart = false;
        if (!InRange(t, at)) {
            Doubt(t);
            return;
        }
        const Claim here = t.claim[static_cast<std::size_t>(at)];
        if (here == InstructionStart) {
            if ((t.pathNote[static_cast<std::size_t>(at)] & NoteFlagsCarried) != 0) {
                if (t.speculative)
                    t.pendingRewalks.push_back(at);
                else
                    Rewalk(t, at);
            }
            return;
        }
        if (here != Free) {
            if (here == Operand && FollowOverlap(t, at)) {
                ForgetAll(state);
                continue;
            }
            Doubt(t);
            return;
        }
        const std::uint8_t opcode = ByteAt(t, at);
        const OpcodeFacts &f = facts[opcode];
        if (at + f.length > t.end || RunsIntoNotCode(t, at, f.length)) {
            Doubt(t);
            return;
        }
        bool clash = false;
        for (int i = 1; i < f.length; ++i)
            clash = clash || t.claim[static_cast<std::size_t>(at + i)] != Free;
        if (clash) {
            if (FollowOverlap(t, at)) {
                ForgetAll(state);
                continue;
            }
            Doubt(t);
            return;
        }
        const bool undocumented = f.operation == CpuOperation::Unknown;
        // BRK is no routine's first instruction, nor twice in a row; without a BRK handler it
        // ends the path, which only a few documented instructions before make plausible.
        const bool brkAlone = !t.brkHandler && documented < DocumentedBeforeUndocumented;
        if (t.speculative && (f.implausible || (f.flow == FlowBrk && (first || afterBrk || brkAlone)) ||
                              (undocumented && documented < DocumentedBeforeUndocumented) || (opcode == 0x40 && t.fromData))) {
            t.implausible = true;
            return;
        }
        documented = undocumented ? 0 : documented + 1;
        SetClaim(t, at, InstructionStart);
        for (int i = 1; i < f.length; ++i)
            SetClaim(t, at + i, Operand);
        if (Knows(state))
            t.pathNote[static_cast<std::size_t>(at)] |= NoteFlagsCarried;
        afterBrk = f.flow == FlowBrk;

        switch (f.flow) {
        case FlowNext:
            break;
        case FlowBranch: {
            const std::int32_t target = BranchTarget(t, at);
            const int known = BranchKnown(t, state, at);
            if (known >= 0) {
                t.pathNote[static_cast<std::size_t>(at)] |= known == 1 ? NoteDecided | NoteTaken : NoteDecided;
                const std::int32_t evidence = state.flagEvidence[opcode >> 6];
                if (evidence >= 0)
                    t.decisions.push_back({at, evidence});
            }
            if (known != 0) {
                if (InRange(t, target)) {
                    t.work.push_back(target);
                    CarryBounds(t, state, at, target);
                } else {
                    Doubt(t);
                }
            }
            if (known == 1)
                return;
            break;
        }
        case FlowJump: {
            NoteDispatch(t, state, at);
            const std::int32_t target = OperandWord(t, at);
            if (InRange(t, target)) {
                t.work.push_back(target);
                CarryBounds(t, state, at, target);
            }
            return;
        }
        case FlowAlways: {
            const std::int32_t target = BranchTarget(t, at);
            if (InRange(t, target)) {
                t.work.push_back(target);
                CarryBounds(t, state, at, target);
            } else {
                Doubt(t);
            }
            return;
        }
        case FlowCall: {
            NoteDispatch(t, state, at);
            const std::int32_t target = OperandWord(t, at);
            if (!InRange(t, target))
                break; // a routine of the machine's own: taken to return
            t.work.push_back(target);
            CarryBounds(t, state, at, target);
            if (state.reg[0].constant < 0 && state.reg[0].table < 0 && state.reg[0].limit > 0)
                t.callBounds.push_back({at, {state.reg[0].limit, -1, -1}});
            t.calls.push_back(at);
            return;
        }
        case FlowBrk:
            // The byte after BRK is its signature; the handler returns past it.
            if (!t.brkHandler) {
                t.brks.push_back(at);
                return;
            }
            if (!InRange(t, at + 1) || t.claim[static_cast<std::size_t>(at + 1)] != Free) {
                Doubt(t);
                return;
            }
            SetClaim(t, at + 1, DataByte);
            ForgetAll(state);
            at += 2;
            continue;
        case FlowReturn:
        case FlowIndirect:
            NoteDispatch(t, state, at);
            return;
        case FlowStop:
            return;
        }
        KnowAfter(t, state, at);
        if (NotesDispatch(f))
            NoteDispatch(t, state, at);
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
    const auto &facts = Facts(t);
    ++t.generation;
    std::vector<std::int32_t> &stack = t.work; // empty between passes
    stack.push_back(entry);
    bool found = false;
    while (!stack.empty()) {
        std::int32_t at = stack.back();
        stack.pop_back();
        if (found)
            continue;
        // An instruction entered inside another's operand (the BIT skip) runs on to the next.
        auto runs = [&](std::int32_t where) {
            const Claim claim = t.claim[static_cast<std::size_t>(where)];
            return claim == InstructionStart || (claim == Operand && facts[ByteAt(t, where)].flow == FlowNext);
        };
        while (InRange(t, at) && runs(at) && t.seen[static_cast<std::size_t>(at)] != t.generation) {
            t.seen[static_cast<std::size_t>(at)] = t.generation;
            const OpcodeFacts &f = facts[ByteAt(t, at)];
            std::int32_t next = at + f.length;
            if (f.flow == FlowReturn || f.flow == FlowIndirect) {
                found = true;
            } else if (f.flow == FlowJump || f.flow == FlowAlways) {
                const std::int32_t target = f.flow == FlowJump ? OperandWord(t, at) : BranchTarget(t, at);
                if (!InRange(t, target))
                    found = true;
                next = target;
            } else if (f.flow == FlowCall) {
                const std::int32_t target = OperandWord(t, at);
                if (InRange(t, target) && !t.returns[static_cast<std::size_t>(target)])
                    break;
                if (TestBit(t.jumpTableCalls.data(), at)) {
                    // On at the routines of the jump table after the call, as far as it is known.
                    for (std::int32_t word = at + 3; InRange(t, word) && t.claim[static_cast<std::size_t>(word)] == DataWord; word += 2)
                        stack.push_back(WordAt(*t.image, word));
                    break;
                }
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
            const std::int32_t back = ReturnPoint(t, call, target);
            if (back >= 0)
                t.work.push_back(back);
            FollowAll(t);
            progress = true;
        }
    }
}

} // namespace trace
