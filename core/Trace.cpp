#include "Trace.h"

#include "OpcodeTable.h"

#include <algorithm>
#include <array>
#include <bit>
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
    std::uint8_t pathEndLength; // the length of an instruction that ends its path (RTS, RTI, JMP, KIL), else 0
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
    for (OpcodeFacts &f : facts) {
        const bool ends = f.flow == FlowReturn || f.flow == FlowJump || f.flow == FlowIndirect || f.flow == FlowStop;
        f.pathEndLength = ends ? f.length : 0;
    }
    return facts;
}

// Built from the opcode table, which is constant data and so ready before this.
const std::array<OpcodeFacts, 256> FactsTable = MakeOpcodeFacts();

const std::array<OpcodeFacts, 256> &Facts()
{
    return FactsTable;
}

constexpr std::size_t BitWords = AddressSpaceSize / 64;
using AddressBits = std::array<std::uint64_t, BitWords>;

// The instructions that the later passes look at, each kind in the order found: those passes
// never walk the rest of the code, which may be the whole range.
struct InstructionLists {
    std::vector<std::int32_t> indirectJumps;  // JMP (vector)
    std::vector<std::int32_t> immediateLoads; // LDA, LDX, LDY #
    std::vector<std::int32_t> dataAccesses;   // an absolute operand that names data
};

// How long the lists were before a speculation, to cut them back to.
struct ListSizes {
    std::size_t calls, indirectJumps, immediateLoads, dataAccesses;
};

// The work state of one trace. Speculative work (a candidate that may turn out to be data) is
// journalled so it can be taken back whole.
struct Tracer {
    const AddressSpace *image = nullptr;
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::array<Claim, AddressSpaceSize> claim{};
    AddressBits claimed{}; // the same as bits: any claim but Free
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
    AddressBits mayBeBoundary{};
    InstructionLists lists;
    // Every instruction start claimed, as bits by address: the passes over the data ask "known
    // code?" of random addresses.
    AddressBits knownCode{};
    // Fixed once the first paths are followed, since the image does not change and claims only
    // grow: the addresses right after an instruction that ends its path (where AtCodeBoundary
    // can hold), the words in unclaimed bytes that point at such an address (in address
    // order), and the words that point inside the range.
    AddressBits afterPathEnd{};
    std::vector<std::int32_t> storedBoundaryWords;
    AddressBits wordInRange{};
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

void SetBit(AddressBits &bits, std::int32_t address, bool value)
{
    const std::uint64_t bit = std::uint64_t{1} << (address & 63);
    std::uint64_t &word = bits[static_cast<std::size_t>(address) / 64];
    word = value ? word | bit : word & ~bit;
}

bool TestBit(const std::uint64_t *bits, std::int32_t address)
{
    return ((bits[static_cast<std::size_t>(address & 0xFFFF) / 64] >> (address & 63)) & 1) != 0;
}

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

ListSizes SizesOf(const Tracer &t)
{
    return {t.calls.size(), t.lists.indirectJumps.size(), t.lists.immediateLoads.size(), t.lists.dataAccesses.size()};
}

// Takes back everything claimed since the speculation began.
void Rollback(Tracer &t, const ListSizes &before)
{
    for (const std::int32_t address : t.journal) {
        t.claim[static_cast<std::size_t>(address)] = Free;
        SetBit(t.claimed, address, false);
        SetBit(t.knownCode, address, false);
    }
    t.journal.clear();
    t.work.clear();
    t.calls.resize(before.calls);
    t.lists.indirectJumps.resize(before.indirectJumps);
    t.lists.immediateLoads.resize(before.immediateLoads);
    t.lists.dataAccesses.resize(before.dataAccesses);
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
    const ListSizes before = SizesOf(t);
    // The routines a candidate calls must themselves be plausible, so their returns are
    // judged within the speculation too; what was known before stays known.
    t.speculative = true;
    t.implausible = false;
    t.journal.clear();
    t.work.push_back(target);
    FollowReturningCalls(t, before.calls);
    const bool taken = !t.implausible;
    t.speculative = false;
    t.implausible = false;
    if (!taken) {
        Rollback(t, before);
        return false;
    }
    t.journal.clear();
    return true;
}

void ClaimWord(Tracer &t, std::int32_t at)
{
    ClaimData(t, at, DataWord);
    ClaimData(t, at + 1, DataByte);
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
    const auto &facts = Facts();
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

// JMP (vector) through a vector inside the range that the code does not write: its word is a
// target, and the vector a word.
bool FollowVectors(Tracer &t)
{
    bool found = false;
    // By index: a candidate taken adds its own indirect jumps, which are looked at in turn.
    for (std::size_t i = 0; i < t.lists.indirectJumps.size(); ++i) {
        const std::int32_t at = t.lists.indirectJumps[i];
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
    for (std::size_t i = 0; i < t.lists.immediateLoads.size(); ++i) {
        const std::int32_t at = t.lists.immediateLoads[i];
        const OpcodeFacts &first = facts[ByteAt(t, at)];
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

// The bits of the addresses in `block` whose word lies in unclaimed bytes: neither the
// address nor the next one claimed.
std::uint64_t FreePairBits(const Tracer &t, std::size_t block)
{
    const std::uint64_t here = t.claimed[block];
    const std::uint64_t next = block + 1 < BitWords ? t.claimed[block + 1] : ~std::uint64_t{0};
    return ~(here | here >> 1 | next << 63);
}

// The bits of the addresses `from` to `to` of `block` whose word (the byte there and the
// next) has its bit set in `bits`.
std::uint64_t WordsPointingAt(const std::uint8_t *image, const std::uint64_t *bits, std::int32_t block, std::int32_t from,
                              std::int32_t to)
{
    const std::uint8_t *bytes = image + block * 64;
    auto test = [&](int i) {
        const std::uint32_t word = bytes[i] | bytes[i + 1] << 8;
        return ((bits[word / 64] >> (word & 63)) & 1) << i;
    };
    std::uint64_t found = 0;
    if (from == block * 64 && to == block * 64 + 63) {
        // A fixed count, which the compiler unrolls.
        for (int i = 0; i < 64; ++i)
            found |= test(i);
    } else {
        for (int i = from - block * 64; i <= to - block * 64; ++i)
            found |= test(i);
    }
    return found;
}

// The passes below look at every word of the range that lies in unclaimed bytes, a word that
// may be a pointer: sixty-four addresses to a block, so that a block wholly claimed is passed
// over at once and the words themselves are looked at without a branch.
// Once the first paths are followed: the words in unclaimed bytes that point right after a
// path's end, and which words point inside the range. Bytes claimed now stay claimed, so
// later claims only ever take words off these.
void NoteDataWords(Tracer &t)
{
    const std::uint8_t *image = t.image->data();
    const std::uint32_t start = static_cast<std::uint32_t>(t.start);
    const std::uint32_t span = static_cast<std::uint32_t>(t.end - t.start);
    const std::int32_t last = t.end - 2; // the last address of a word wholly inside the range
    t.wordInRange.fill(0);
    t.storedBoundaryWords.clear();
    for (std::int32_t block = t.start / 64; block * 64 <= last; ++block) {
        const std::uint64_t free = FreePairBits(t, static_cast<std::size_t>(block));
        if (free == 0)
            continue;
        const std::int32_t from = std::max(block * 64, t.start);
        const std::int32_t to = std::min(block * 64 + 63, last);
        std::uint64_t inRange = (to - from == 63 ? ~std::uint64_t{0} : ((std::uint64_t{1} << (to - from + 1)) - 1)) << (from & 63);
        // Over the whole address space every word points inside the range.
        if (span != AddressSpaceSize) {
            inRange = 0;
            for (std::int32_t at = from; at <= to; ++at) {
                const std::uint32_t word = image[at] | image[at + 1] << 8;
                inRange |= static_cast<std::uint64_t>(word - start < span) << (at & 63);
            }
        }
        t.wordInRange[static_cast<std::size_t>(block)] = inRange;
        for (std::uint64_t words = WordsPointingAt(image, t.afterPathEnd.data(), block, from, to) & free; words != 0;
             words &= words - 1)
            t.storedBoundaryWords.push_back(block * 64 + std::countr_zero(words));
    }
}

// Words in unclaimed bytes that hold the address of a routine. The word itself stays
// unclaimed: it may as well be the operand of a JSR or JMP in code not found yet.
bool FollowStoredAddresses(Tracer &t, const std::vector<bool> &referenced)
{
    bool found = false;
    for (const std::int32_t at : t.storedBoundaryWords)
        if (TestBit(t.mayBeBoundary.data(), WordAt(*t.image, at)) && t.claim[static_cast<std::size_t>(at)] == Free &&
            t.claim[static_cast<std::size_t>(at + 1)] == Free && Credible(t, referenced, WordAt(*t.image, at)))
            found = true;
    return found;
}

// The first address from `at` on, in steps of two, whose bit in `bits(block)` is set, or
// `limit` when none comes before it.
template <typename Bits>
std::int32_t NextInSteps(std::int32_t at, std::int32_t limit, Bits bits)
{
    const std::uint64_t sameParity = (at & 1) != 0 ? 0xAAAAAAAAAAAAAAAAu : 0x5555555555555555u;
    std::uint64_t from = ~std::uint64_t{0} << (at & 63);
    for (std::int32_t block = at / 64; block < static_cast<std::int32_t>(BitWords) && block * 64 < limit; ++block) {
        const std::uint64_t found = bits(static_cast<std::size_t>(block)) & sameParity & from;
        if (found != 0)
            return std::min(block * 64 + std::countr_zero(found), limit);
        from = ~std::uint64_t{0};
    }
    return limit;
}

// A run of words most of which hold addresses of known code is a table of routines (as the
// constructors that a C library calls at start-up): its other entries are taken where they
// decode as plausible code, wherever they lie, even over variables: code that runs once may
// share its memory with them afterwards.
constexpr int MaxTableWords = 256;

bool FollowRoutineTables(Tracer &t)
{
    const std::int32_t end = t.end;
    // A word that may belong to a run: in unclaimed bytes, pointing inside the range.
    auto entries = [&](std::size_t block) { return t.wordInRange[block] & FreePairBits(t, block); };
    bool found = false;
    // Each alignment once: a run is judged whole, from its first word.
    for (std::int32_t first = t.start; first < t.start + 2; ++first) {
        for (std::int32_t at = first; at + 3 < end;) {
            at = NextInSteps(at, end - 3, entries);
            if (at + 3 >= end)
                break;
            // Where the run stops: the first word from `at` on that is no entry, at the latest
            // the one that would reach past the range.
            const std::int32_t last = end - 1 + ((end - 1 - at) & 1);
            const std::int32_t run = NextInSteps(at, last, [&](std::size_t block) { return ~entries(block); });
            const int words = (run - at) / 2;
            int knownCount = 0;
            // Tables of routines are short; a longer run is what any data gives where the range
            // spans most of the address space.
            if (words <= MaxTableWords)
                for (std::int32_t entry = at; entry < run; entry += 2)
                    knownCount += TestBit(t.knownCode.data(), WordAt(*t.image, entry));
            if (knownCount >= 2 && knownCount * 2 >= words)
                for (std::int32_t entry = at; entry < run; entry += 2) {
                    const std::int32_t target = WordAt(*t.image, entry);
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
    const std::int32_t end = t.end;
    // Known code, or the address right before it, as one set of bits.
    AddressBits targets;
    for (std::size_t i = 0; i < BitWords; ++i)
        targets[i] = t.knownCode[i] | t.knownCode[i] >> 1 | (i + 1 < BitWords ? t.knownCode[i + 1] << 63 : 0);
    auto tableEntry = [&](std::int32_t at) {
        return at + 1 < end && claim[at] == Free && claim[at + 1] == Free && TestBit(targets.data(), image[at] | image[at + 1] << 8);
    };
    // The first entry from `at` on where a run may start (at the latest end - 6), or end - 5.
    auto nextEntry = [&](std::int32_t at) {
        for (std::int32_t block = at / 64; block * 64 <= end - 6; ++block) {
            const std::int32_t from = std::max(block * 64, at);
            const std::uint64_t free = FreePairBits(t, static_cast<std::size_t>(block)) & ~std::uint64_t{0} << (from & 63);
            if (free == 0)
                continue;
            const std::uint64_t entries = WordsPointingAt(image, targets.data(), block, from, std::min(block * 64 + 63, end - 6)) & free;
            if (entries != 0)
                return block * 64 + std::countr_zero(entries);
        }
        return end - 5;
    };
    for (std::int32_t at = nextEntry(t.start); at + 5 < end; at = nextEntry(at)) {
        std::int32_t run = at;
        while (tableEntry(run))
            run += 2;
        if (run - at >= 6)
            for (std::int32_t entry = at; entry < run; entry += 2)
                ClaimWord(t, entry);
        at = run;
    }
}

void WriteMarks(const Tracer &t, MarkMap &marks)
{
    const Claim *claim = t.claim.data();
    MarkKind *mark = marks.data();
    // Arithmetic rather than branches, so that the compiler writes many marks at once.
    for (std::int32_t at = t.start; at < t.end; ++at) {
        const Claim c = claim[at];
        const bool code = c == InstructionStart || c == Operand;
        mark[at] = code ? MarkKind::Code : c == DataWord ? MarkKind::Word : MarkKind::Byte;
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
            ClaimData(t, at, DataByte);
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
    NoteAfterPathEnds(t);
    NoteDataWords(t);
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
