#include "Trace.h"

#include "OpcodeTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

constexpr std::uint8_t SysToken = 0x9E;

std::int32_t WordAt(const AddressSpace &image, std::int32_t address)
{
    return image[static_cast<std::size_t>(address & 0xFFFF)] | image[static_cast<std::size_t>((address + 1) & 0xFFFF)] << 8;
}

// The SYS number from `at` on, as BASIC's number reader takes it; -1 where BASIC would stop
// with an error (no digit, or more than 65,535).
std::int32_t SysNumber(const ProgramState &state, std::int32_t at)
{
    const AddressSpace &image = state.addressSpace;
    long long value = 0;
    bool digits = false;
    bool fraction = false;
    for (; at < state.range.RangeEnd; ++at) {
        const std::uint8_t c = image[static_cast<std::size_t>(at)];
        if (c == ' ')
            continue;
        if (c == '.' && !fraction) {
            fraction = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        digits = true;
        if (!fraction && value <= 65535)
            value = value * 10 + (c - '0');
    }
    return digits && value <= 65535 ? static_cast<std::int32_t>(value) : -1;
}

// The address of the 0 that ends a BASIC line whose text starts at `from`, or -1.
std::int32_t LineEnd(const ProgramState &state, std::int32_t from)
{
    for (std::int32_t at = from; at < state.range.RangeEnd; ++at)
        if (state.addressSpace[static_cast<std::size_t>(at)] == 0)
            return at;
    return -1;
}

} // namespace

BasicStart FindBasicStart(const ProgramState &state)
{
    BasicStart basic;
    const std::int32_t start = state.range.RangeStart;
    const std::int32_t end = state.range.RangeEnd;
    if (std::find(std::begin(BasicLoadAddresses), std::end(BasicLoadAddresses), start) == std::end(BasicLoadAddresses))
        return basic;

    // The first line: a link, a line number, then SYS as its first statement.
    std::int32_t text = start + 4;
    while (text < end && state.addressSpace[static_cast<std::size_t>(text)] == ' ')
        ++text;
    if (text >= end || state.addressSpace[static_cast<std::size_t>(text)] != SysToken || WordAt(state.addressSpace, start) == 0)
        return basic;
    const std::int32_t sys = SysNumber(state, text + 1);
    const std::int32_t firstEnd = LineEnd(state, text + 1);
    if (sys < 0 || firstEnd < 0)
        return basic;
    basic.found = true;
    basic.sysAddress = sys;
    basic.lineStarts.push_back(start);
    basic.end = firstEnd + 1;

    // Further lines for as long as the links chain; BASIC relinks a program when it loads it,
    // so a stale link ends what is known to be BASIC.
    std::int32_t line = start;
    std::int32_t next = firstEnd + 1;
    while (WordAt(state.addressSpace, line) == next && next + 1 < end) {
        line = next;
        if (WordAt(state.addressSpace, line) == 0) {
            basic.lineStarts.push_back(line);
            basic.end = line + 2;
            break;
        }
        const std::int32_t lineEnd = line + 4 < end ? LineEnd(state, line + 4) : -1;
        if (lineEnd < 0)
            break;
        basic.lineStarts.push_back(line);
        basic.end = next = lineEnd + 1;
    }
    return basic;
}

std::vector<std::int32_t> DefaultEntries(const ProgramState &state)
{
    const BasicStart basic = FindBasicStart(state);
    if (basic.found && basic.sysAddress >= state.range.RangeStart && basic.sysAddress < state.range.RangeEnd)
        return {basic.sysAddress};
    return {state.range.RangeStart};
}

namespace {

// What the tracer knows of each address.
enum Claim : std::uint8_t {
    Free = 0,
    InstructionStart = 1,
    Operand = 2,
    DataByte = 3,
    DataWord = 4, // the low byte of a word; its high byte is DataByte
};

enum Flow : std::uint8_t {
    FlowNext,     // goes on to the next instruction
    FlowBranch,   // both ways
    FlowJump,     // JMP absolute: the target only
    FlowCall,     // JSR: the target, and the next instruction once the routine returns
    FlowReturn,   // RTS, RTI
    FlowIndirect, // JMP (vector)
    FlowStop,     // KIL
};

struct OpcodeFacts {
    std::uint8_t length;
    Flow flow;
    bool unlikely;    // BRK or undocumented: real code seldom has them, data often
    bool immediateLoad; // LDA, LDX, LDY #
    std::uint8_t loadRegister; // 0 A, 1 X, 2 Y for immediate loads
    bool dataAccess;  // an absolute operand that names data
    bool storesAbsolute; // STA, STX, STY to a zero-page or absolute address
};

std::array<OpcodeFacts, 256> MakeOpcodeFacts()
{
    std::array<OpcodeFacts, 256> facts{};
    for (int op = 0; op < 256; ++op) {
        const OpcodeEntry &entry = OpcodeTable[static_cast<std::size_t>(op)];
        OpcodeFacts &f = facts[static_cast<std::size_t>(op)];
        f.length = static_cast<std::uint8_t>(1 + OperandBytes(entry.mode));
        f.flow = entry.mode == Relative ? FlowBranch : FlowNext;
        if (std::strcmp(entry.mnemonic, "KIL") == 0)
            f.flow = FlowStop;
        f.unlikely = entry.undocumented == Undocumented || op == 0x00;
        f.dataAccess = entry.mode == Absolute || entry.mode == AbsoluteX || entry.mode == AbsoluteY;
        f.storesAbsolute = (entry.mode == ZeroPage || entry.mode == Absolute) && entry.undocumented != Undocumented &&
                           (std::strcmp(entry.mnemonic, "STA") == 0 || std::strcmp(entry.mnemonic, "STX") == 0 ||
                            std::strcmp(entry.mnemonic, "STY") == 0);
        if (entry.mode == Immediate && entry.undocumented != Undocumented && entry.mnemonic[0] == 'L' &&
            entry.mnemonic[1] == 'D') {
            f.immediateLoad = true;
            f.loadRegister = static_cast<std::uint8_t>(entry.mnemonic[2] == 'A' ? 0 : entry.mnemonic[2] == 'X' ? 1 : 2);
        }
    }
    facts[0x20].flow = FlowCall;
    facts[0x4C].flow = FlowJump;
    facts[0x6C].flow = FlowIndirect;
    facts[0x60].flow = FlowReturn;
    facts[0x40].flow = FlowReturn;
    facts[0x20].dataAccess = facts[0x4C].dataAccess = false;
    return facts;
}

// Built from the opcode table, which is constant data and so ready before this.
const std::array<OpcodeFacts, 256> FactsTable = MakeOpcodeFacts();

const std::array<OpcodeFacts, 256> &Facts()
{
    return FactsTable;
}

// The work state of one trace. Speculative work (a candidate that may turn out to be data) is
// journalled so it can be taken back whole.
struct Tracer {
    const AddressSpace *image = nullptr;
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::array<Claim, AddressSpaceSize> claim{};
    std::vector<std::int32_t> work;
    std::vector<std::int32_t> calls; // JSR instructions whose next instruction waits for the callee to return
    std::array<bool, AddressSpaceSize> returns{}; // routines known to return
    std::array<std::uint32_t, AddressSpaceSize> seen{}; // generation stamps of one search
    std::uint32_t generation = 0;
    bool speculative = false;
    bool implausible = false;
    std::vector<std::int32_t> journal; // addresses claimed while speculating
    // Addresses where a routine might begin, by a cheap look at the bytes before them; the
    // exact test is made only there.
    std::array<std::uint64_t, AddressSpaceSize / 64> mayBeBoundary{};
    // Every instruction start claimed, in the order found, and the same as bits by address:
    // the later passes look at instructions only, and ask "known code?" of random addresses.
    std::vector<std::int32_t> instructions;
    std::array<std::uint64_t, AddressSpaceSize / 64> knownCode{};
};

bool InRange(const Tracer &t, std::int32_t address)
{
    return address >= t.start && address < t.end;
}

std::uint8_t ByteAt(const Tracer &t, std::int32_t address)
{
    return (*t.image)[static_cast<std::size_t>(address & 0xFFFF)];
}

std::int32_t OperandWord(const Tracer &t, std::int32_t at)
{
    return WordAt(*t.image, at + 1);
}

std::int32_t BranchTarget(const Tracer &t, std::int32_t at)
{
    const std::int32_t displacement = static_cast<std::int8_t>(ByteAt(t, at + 1));
    return (at + 2 + displacement) & 0xFFFF;
}

void SetKnown(Tracer &t, std::int32_t address, bool known)
{
    const std::uint64_t bit = std::uint64_t{1} << (address & 63);
    std::uint64_t &word = t.knownCode[static_cast<std::size_t>(address) / 64];
    word = known ? word | bit : word & ~bit;
}

bool TestBit(const std::uint64_t *bits, std::int32_t address)
{
    return ((bits[static_cast<std::size_t>(address & 0xFFFF) / 64] >> (address & 63)) & 1) != 0;
}

void SetClaim(Tracer &t, std::int32_t address, Claim claim)
{
    t.claim[static_cast<std::size_t>(address)] = claim;
    if (claim == InstructionStart) {
        SetKnown(t, address, true);
        t.instructions.push_back(address);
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
// it opens.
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

// Bytes that read as a C string: at least four characters of text (ASCII or PETSCII, line
// ends included) closed by a 0. Address pairs point at such strings far more often than at code.
bool LooksLikeString(const Tracer &t, std::int32_t at)
{
    int characters = 0;
    for (; InRange(t, at); ++at, ++characters) {
        const std::uint8_t c = ByteAt(t, at);
        if (c == 0)
            return characters >= 4;
        const bool text = (c >= 0x20 && c <= 0x7E) || (c >= 0xC1 && c <= 0xDA) || c == 0x0A || c == 0x0D;
        if (!text)
            return false;
    }
    return false;
}

// Takes back everything claimed since the speculation began.
void Rollback(Tracer &t, std::size_t callsBefore, std::size_t instructionsBefore)
{
    for (const std::int32_t address : t.journal) {
        t.claim[static_cast<std::size_t>(address)] = Free;
        SetKnown(t, address, false);
    }
    t.journal.clear();
    t.work.clear();
    t.calls.resize(callsBefore);
    t.instructions.resize(instructionsBefore);
}

// True when the straight path from `target` (the one FollowPath takes first) already fails as
// speculative code. Most data fails within a few instructions, so this spares the setting up
// and taking back of a speculation.
bool FailsStraightAway(const Tracer &t, std::int32_t at)
{
    const auto &facts = Facts();
    for (;;) {
        if (!InRange(t, at))
            return true;
        const Claim here = t.claim[static_cast<std::size_t>(at)];
        if (here == InstructionStart)
            return false;
        const OpcodeFacts &f = facts[ByteAt(t, at)];
        if (here != Free || at + f.length > t.end || f.unlikely)
            return true;
        for (int i = 1; i < f.length; ++i)
            if (t.claim[static_cast<std::size_t>(at + i)] != Free)
                return true;
        if (f.flow == FlowBranch && !InRange(t, BranchTarget(t, at)))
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
    if (!InRange(t, target) || t.claim[static_cast<std::size_t>(target)] != Free || LooksLikeString(t, target) ||
        FailsStraightAway(t, target))
        return target >= 0 && target < AddressSpaceSize && t.claim[static_cast<std::size_t>(target)] == InstructionStart;
    const std::size_t callsBefore = t.calls.size();
    const std::size_t instructionsBefore = t.instructions.size();
    // The routines a candidate calls must themselves be plausible, so their returns are
    // judged within the speculation too; what was known before stays known.
    t.speculative = true;
    t.implausible = false;
    t.journal.clear();
    t.work.push_back(target);
    FollowReturningCalls(t, callsBefore);
    const bool taken = !t.implausible;
    t.speculative = false;
    t.implausible = false;
    if (!taken) {
        Rollback(t, callsBefore, instructionsBefore);
        return false;
    }
    t.journal.clear();
    return true;
}

void ClaimWord(Tracer &t, std::int32_t at)
{
    t.claim[static_cast<std::size_t>(at)] = DataWord;
    t.claim[static_cast<std::size_t>(at + 1)] = DataByte;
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
    const auto &facts = Facts();
    referenced.assign(AddressSpaceSize, false);
    for (const std::int32_t at : t.instructions) {
        const OpcodeFacts &f = facts[ByteAt(t, at)];
        if (f.dataAccess)
            referenced[static_cast<std::size_t>(OperandWord(t, at))] = true;
    }
}

// True where `target` starts right where code stops: the instruction before it ends its path
// (RTS, RTI, JMP, KIL), whether that code is known yet or only reads so. Routines lie back to
// back, so that is where one reached only through its address begins.
bool AtCodeBoundary(const Tracer &t, std::int32_t target)
{
    const auto &facts = Facts();
    auto endsPath = [&](std::int32_t at) {
        const OpcodeFacts &f = facts[ByteAt(t, at)];
        return at + f.length == target && (f.flow == FlowReturn || f.flow == FlowJump || f.flow == FlowIndirect || f.flow == FlowStop);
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

void NoteBoundaries(Tracer &t)
{
    const std::uint8_t *image = t.image->data();
    const Claim *claim = t.claim.data();
    t.mayBeBoundary.fill(0);
    // Sixty-four addresses at a time into a local word, which the compiler keeps in a register.
    for (std::int32_t block = t.start / 64; block * 64 < t.end; ++block) {
        std::uint64_t bits = 0;
        const std::int32_t from = std::max(block * 64, t.start + 1);
        const std::int32_t to = std::min(block * 64 + 64, t.end);
        for (std::int32_t at = from; at < to; ++at) {
            const std::uint8_t before = image[at - 1];
            const std::uint8_t jump = at >= t.start + 3 ? image[at - 3] : 0;
            const bool maybe = (claim[at - 1] != Free) | (before == 0x60) | (before == 0x40) | (jump == 0x4C) | (jump == 0x6C);
            bits |= static_cast<std::uint64_t>(maybe) << (at & 63);
        }
        t.mayBeBoundary[static_cast<std::size_t>(block)] = bits;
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

// JMP (vector) through a vector inside the range that the code does not write: its word is a
// target, and the vector a word.
bool FollowVectors(Tracer &t)
{
    const auto &facts = Facts();
    bool found = false;
    for (std::size_t i = 0; i < t.instructions.size(); ++i) {
        const std::int32_t at = t.instructions[i];
        if (facts[ByteAt(t, at)].flow != FlowIndirect)
            continue;
        const std::int32_t vector = OperandWord(t, at);
        if (!FreePair(t, vector))
            continue;
        if (TryCandidate(t, WordAt(*t.image, vector))) {
            ClaimWord(t, vector);
            found = true;
        }
    }
    return found;
}

// Two immediate loads close together that build an address inside the range, as compilers
// load a routine's address: A low and X or Y high, X low and Y high, or one register twice,
// stored to neighbouring addresses.
bool FollowAddressPairs(Tracer &t, const std::vector<bool> &referenced)
{
    const auto &facts = Facts();
    constexpr int Window = 4; // instructions looked at after the first load
    bool found = false;
    auto consider = [&](std::int32_t low, std::int32_t high) {
        const std::int32_t target = low | high << 8;
        if (Credible(t, referenced, target))
            found = true;
    };
    for (std::size_t i = 0; i < t.instructions.size(); ++i) {
        const std::int32_t at = t.instructions[i];
        const OpcodeFacts &first = facts[ByteAt(t, at)];
        if (!first.immediateLoad)
            continue;
        const std::uint8_t firstValue = ByteAt(t, at + 1);
        std::int32_t firstStore = -1; // where the first value was stored, for a load of the same register
        std::int32_t next = at + 2;
        for (int step = 0; step < Window; ++step) {
            if (!InRange(t, next) || t.claim[static_cast<std::size_t>(next)] != InstructionStart)
                break;
            const OpcodeFacts &f = facts[ByteAt(t, next)];
            if (f.immediateLoad) {
                const std::uint8_t value = ByteAt(t, next + 1);
                if (f.loadRegister == first.loadRegister) {
                    if (firstStore < 0)
                        break;
                    // The second load must be stored next to the first to make an address.
                    const std::int32_t after = next + 2;
                    if (InRange(t, after) && t.claim[static_cast<std::size_t>(after)] == InstructionStart &&
                        facts[ByteAt(t, after)].storesAbsolute) {
                        const std::int32_t secondStore = facts[ByteAt(t, after)].length == 2 ? ByteAt(t, after + 1) : OperandWord(t, after);
                        if (secondStore == firstStore + 1)
                            consider(firstValue, value);
                        else if (secondStore + 1 == firstStore)
                            consider(value, firstValue);
                    }
                    break;
                }
                if (first.loadRegister < f.loadRegister)
                    consider(firstValue, value);
                else
                    consider(value, firstValue);
                break;
            }
            if (f.storesAbsolute && firstStore < 0 && (ByteAt(t, next) & 0x03) == (first.loadRegister == 0 ? 1 : first.loadRegister == 1 ? 2 : 0))
                firstStore = f.length == 2 ? ByteAt(t, next + 1) : OperandWord(t, next);
            if (f.flow != FlowNext)
                break;
            next += f.length;
        }
    }
    return found;
}

// The passes below walk every word of the range. They read through local pointers: the image
// is bytes, which may alias anything, and would otherwise make the compiler fetch the tracer's
// fields again at every step.
// Words in unclaimed bytes that hold the address of a routine. The word itself stays
// unclaimed: it may as well be the operand of a JSR or JMP in code not found yet.
bool FollowStoredAddresses(Tracer &t, const std::vector<bool> &referenced)
{
    const std::uint8_t *image = t.image->data();
    const Claim *claim = t.claim.data();
    const std::uint64_t *boundary = t.mayBeBoundary.data();
    const std::int32_t start = t.start;
    const std::int32_t end = t.end;
    bool found = false;
    for (std::int32_t at = start; at + 1 < end; ++at) {
        const std::int32_t word = image[at] | image[at + 1] << 8;
        if (TestBit(boundary, word) && claim[at] == Free && claim[at + 1] == Free && Credible(t, referenced, word))
            found = true;
    }
    return found;
}

// A run of words most of which hold addresses of known code is a table of routines (as the
// constructors that a C library calls at start-up): its other entries are taken where they
// decode as plausible code, wherever they lie, even over variables: code that runs once may
// share its memory with them afterwards.
constexpr int MaxTableWords = 256;

bool FollowRoutineTables(Tracer &t)
{
    const std::uint8_t *image = t.image->data();
    const Claim *claim = t.claim.data();
    const std::uint64_t *known = t.knownCode.data();
    const std::int32_t start = t.start;
    const std::int32_t end = t.end;
    auto word = [&](std::int32_t at) { return image[at] | image[at + 1] << 8; };
    bool found = false;
    // Each alignment once: a run is judged whole, from its first word.
    for (std::int32_t first = start; first < start + 2; ++first) {
        for (std::int32_t at = first; at + 3 < end;) {
            std::int32_t run = at;
            while (run + 1 < end && claim[run] == Free && claim[run + 1] == Free && word(run) >= start && word(run) < end)
                run += 2;
            const int words = (run - at) / 2;
            int knownCount = 0;
            // Tables of routines are short; a longer run is what any data gives where the range
            // spans most of the address space.
            if (words <= MaxTableWords)
                for (std::int32_t entry = at; entry < run; entry += 2)
                    knownCount += TestBit(known, word(entry));
            if (knownCount >= 2 && knownCount * 2 >= words)
                for (std::int32_t entry = at; entry < run; entry += 2) {
                    const std::int32_t target = word(entry);
                    if (t.claim[static_cast<std::size_t>(target)] == Free && TryCandidate(t, target))
                        found = true;
                }
            at = run + 2;
        }
    }
    return found;
}

// Runs of at least three words in the bytes left over, each the address of known code (or
// one before it, for tables used through RTS): tables of addresses. Taken last, when no more
// code can be found, so that a run of code bytes that happens to read so never hides code.
void MarkAddressTables(Tracer &t)
{
    const std::uint8_t *image = t.image->data();
    const Claim *claim = t.claim.data();
    const std::uint64_t *known = t.knownCode.data();
    const std::int32_t start = t.start;
    const std::int32_t end = t.end;
    // The test on the address first: in data it nearly always fails there.
    auto tableEntry = [&](std::int32_t at) {
        if (at + 1 >= end)
            return false;
        const std::int32_t target = image[at] | image[at + 1] << 8;
        return (TestBit(known, target) || (target < 0xFFFF && TestBit(known, target + 1))) && claim[at] == Free &&
               claim[at + 1] == Free;
    };
    for (std::int32_t at = start; at + 5 < end; ++at) {
        if (!tableEntry(at))
            continue;
        std::int32_t run = at;
        while (tableEntry(run))
            run += 2;
        if (run - at >= 6)
            for (std::int32_t entry = at; entry < run; entry += 2)
                ClaimWord(t, entry);
        if (run > at)
            at = run - 1;
    }
}

void WriteMarks(const Tracer &t, MarkMap &marks)
{
    for (std::int32_t at = t.start; at < t.end; ++at) {
        const Claim claim = t.claim[static_cast<std::size_t>(at)];
        MarkKind kind = MarkKind::Byte;
        if (claim == InstructionStart || claim == Operand)
            kind = MarkKind::Code;
        else if (claim == DataWord)
            kind = MarkKind::Word;
        marks[static_cast<std::size_t>(at)] = kind;
    }
}

} // namespace

void TraceProgram(ProgramState &state, const std::vector<std::int32_t> &entries)
{
    const std::int32_t start = state.range.RangeStart;
    const std::int32_t end = state.range.RangeEnd;
    if (end <= start)
        return;
    auto tracer = std::make_unique<Tracer>(); // some 400 KiB: too much for the stack
    Tracer &t = *tracer;
    t.image = &state.addressSpace;
    t.start = start;
    t.end = end;

    // What is data for certain comes first, so that no path runs into it.
    const BasicStart basic = FindBasicStart(state);
    if (basic.found) {
        for (std::int32_t at = start; at < basic.end; ++at)
            t.claim[static_cast<std::size_t>(at)] = DataByte;
        for (std::size_t i = 0; i < basic.lineStarts.size(); ++i) {
            const std::int32_t line = basic.lineStarts[i];
            const bool closing = i + 1 == basic.lineStarts.size() && line + 2 == basic.end && WordAt(state.addressSpace, line) == 0;
            if (line + 1 < basic.end)
                ClaimWord(t, line);
            if (!closing && line + 3 < basic.end)
                ClaimWord(t, line + 2);
        }
    }
    std::vector<std::int32_t> starts = entries.empty() ? DefaultEntries(state) : entries;
    for (std::int32_t vector = 0xFFFA; vector < 0xFFFF; vector += 2) {
        if (!InRange(t, vector) || !InRange(t, vector + 1))
            continue;
        ClaimWord(t, vector);
        starts.push_back(WordAt(state.addressSpace, vector));
    }

    for (auto it = starts.rbegin(); it != starts.rend(); ++it)
        if (InRange(t, *it))
            t.work.push_back(*it);
    FollowReturningCalls(t, 0);

    // Then the code that is reached only through addresses the program builds or keeps.
    NoteBoundaries(t);
    std::vector<bool> referenced;
    for (bool progress = true; progress;) {
        MarkDataReferences(t, referenced);
        progress = FollowVectors(t);
        progress = FollowAddressPairs(t, referenced) || progress;
        progress = FollowStoredAddresses(t, referenced) || progress;
        progress = FollowRoutineTables(t) || progress;
    }
    MarkAddressTables(t);
    WriteMarks(t, state.markMap);
}
