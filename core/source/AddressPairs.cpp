#include "AddressPairs.h"

#include "CpuFamily.h"
#include "PointerPlaces.h"
#include "StatementTemplates.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The register an opcode loads immediately (1 A, 2 X, 3 Y), or 0.
int ImmediateRegister(std::uint16_t opcode)
{
    switch (opcode) {
    case 0xA9:
        return 1;
    case 0xA2:
        return 2;
    case 0xA0:
        return 3;
    default:
        return 0;
    }
}

// The register an opcode loads from memory (1 A, 2 X, 3 Y), or 0.
int MemoryLoadRegister(std::uint16_t opcode)
{
    switch (opcode) {
    case 0xA5: case 0xAD: case 0xB5: case 0xBD: case 0xB9: case 0xA1: case 0xB1:
        return 1;
    case 0xA6: case 0xAE: case 0xB6: case 0xBE:
        return 2;
    case 0xA4: case 0xAC: case 0xB4: case 0xBC:
        return 3;
    default:
        return 0;
    }
}

// A conditional branch: BPL, BMI, BVC, BVS, BCC, BCS, BNE, BEQ.
bool IsBranch(std::uint16_t opcode)
{
    return (opcode & 0x1F) == 0x10;
}

// Instructions that pass the registers on: a call, a jump, a return.
bool PassesOn(std::uint16_t opcode)
{
    return opcode == 0x20 || opcode == 0x4C || opcode == 0x6C || opcode == 0x60;
}

// ADC and SBC, which add to A.
bool AddsToA(std::uint16_t opcode)
{
    return opcode < 0x100 && (opcode & 0x1F) != 0x02 && ((opcode & 0xE3) == 0x61 || (opcode & 0xE3) == 0xE1) &&
           opcode != 0x89;
}

// Whether an opcode puts a new value into X (2) or Y (3): LDX, TAX, TSX, LAX; LDY, TAY.
bool LoadsRegister(std::uint16_t opcode, int index)
{
    switch (opcode) {
    case 0xA2: case 0xA6: case 0xAE: case 0xB6: case 0xBE: case 0xAA: case 0xBA:
    case 0xA7: case 0xAF: case 0xB3: case 0xB7: case 0xBF: case 0xA3:
        return index == 2;
    case 0xA0: case 0xA4: case 0xAC: case 0xB4: case 0xBC: case 0xA8:
        return index == 3;
    default:
        return false;
    }
}

// The register an opcode goes by as an index (2 X, 3 Y), or 0.
int IndexRegister(std::uint16_t opcode)
{
    switch (OpcodeTable[opcode & 0xFF].mode) {
    case ZeroPageX: case AbsoluteX: case IndexedIndirectX:
        return 2;
    case ZeroPageY: case AbsoluteY: case IndirectIndexedY:
        return 3;
    default:
        return 0;
    }
}

// Whether the routine at `target`, where the range holds its code, uses `index` (2 X, 3 Y) as
// an index before it loads the register anew: the register then holds an offset, no half of
// an address (`lda #<n` `ldy #>n` `jsr subeqysp`, whose first use of Y is `adc (sp),y`). Looks
// along the routine's first straight run of instructions, through a JMP.
bool IndexesBy(const WalkedItem *items, std::size_t count, std::int32_t target, int index)
{
    constexpr int Reach = 8;
    std::size_t at = FirstItemFrom(items, count, target);
    for (int step = 0; step < Reach && at < count && items[at].address == target; ++step) {
        const WalkedItem &item = items[at];
        if (!IsInstruction(item))
            return false;
        const std::uint16_t opcode = item.statementTemplate;
        const AddressingMode mode = OpcodeTable[opcode & 0xFF].mode;
        if (IndexRegister(opcode) == index)
            return true;
        // Loaded anew, or the run ends.
        if (LoadsRegister(opcode, index) || mode == Relative || opcode == 0x20 || opcode == 0x60 || opcode == 0x40 ||
            opcode == 0x6C || opcode == 0x00)
            return false;
        if (opcode == 0x4C) {
            target = item.operand;
            at = FirstItemFrom(items, count, target);
            continue;
        }
        ++at;
        target += item.length;
    }
    return false;
}

// How far after the low half the high half may come: `lda #<a` `sta p` `lda #>a` is three;
// and, in A, by how much more an offset added to the first half takes: `lda #<a` `clc` `adc i`
// `sta p` `lda #>a` (`adc i+1` `sta p+1`), as compilers take the address of an array's element.
constexpr std::size_t PairReach = 3;
constexpr std::size_t OffsetReach = 2;
// How far after the high half the code may go on loading other registers and storing before
// it uses the pair: `ldx #>a` `sta p` `stx p+1`, `ldx #>a` `ldy #0` `jsr f`, `lda #>a` `clc`
// `adc i` `sta p+1`.
constexpr std::size_t UseReach = 4;

// The stores of the two halves so far, by where each went, until one lands beside the other:
// the low half at N, the high half at N+1. A store through a pointer (`sta (p),y`) goes to a
// key of the pointer, the loads of Y and how far Y moved since, above every address: two are
// neighbours where Y moved on by one between them (`ldy #2` `lda #<a` `sta (sp),y` `iny` `lda
// #>a` `sta (sp),y`, or cc65's pushax).
struct HalfStores {
    static constexpr std::size_t Room = 16;
    std::int32_t lows[Room], highs[Room];
    std::size_t lowCount = 0, highCount = 0;
    int yLoads = 0, yMoved = 0;

    static constexpr std::int32_t ThroughPointer = 0x1000000;
    std::int32_t Key(const WalkedItem &store) const
    {
        return store.statementTemplate == 0x91 ? ThroughPointer + yLoads * 0x100000 + store.operand * 0x1000 + 0x800 + yMoved
                                               : store.operand;
    }
    // Where the low half went once the two are neighbours (a key at or above ThroughPointer
    // for a store through a pointer), or -1.
    std::int32_t Add(bool lowHalf, std::int32_t at)
    {
        std::int32_t *const other = lowHalf ? highs : lows;
        const std::size_t others = lowHalf ? highCount : lowCount;
        const std::int32_t beside = lowHalf ? at + 1 : at - 1;
        if (std::find(other, other + others, beside) != other + others)
            return lowHalf ? at : beside;
        std::size_t &own = lowHalf ? lowCount : highCount;
        if (own < Room)
            (lowHalf ? lows : highs)[own++] = at;
        return -1;
    }
};

// Whether the two bytes at `pointer`, where code has just stored the halves of a value (the
// next instruction items[from]), hold an address: the code goes on to go through them as a
// pointer (an address), or counts with them (`dec N`: a number), along its straight run; where it
// does neither before the run ends or it stores there again, whether the program goes through
// them anywhere. A zero-page pointer that one routine goes through and another counts down with
// is both, each where it is.
bool HoldsAddress(const WalkedItem *items, std::size_t count, std::size_t from, std::int32_t pointer,
                  PairEvidence &evidence)
{
    constexpr std::size_t Reach = 12;
    for (std::size_t k = from; k < count && k < from + Reach && IsInstruction(items[k]); ++k) {
        const std::uint16_t opcode = items[k].statementTemplate;
        const AddressingMode mode = OpcodesOf(evidence.cpu)[opcode & 0xFF].mode;
        const bool here = items[k].operand == pointer || items[k].operand == pointer + 1;
        if ((mode == IndirectIndexedY || mode == IndexedIndirectX || mode == ZeroPageIndirect || opcode == 0x6C) &&
            items[k].operand == pointer)
            return true;
        // INC, DEC and the shifts of memory: a count or a number of bits.
        const unsigned group = opcode & 0xE3;
        if (here && (mode == ZeroPage || mode == Absolute) && (group == 0xE2 || group == 0xC2 || group == 0x02 || group == 0x22 ||
                                                              group == 0x42 || group == 0x62))
            return false;
        if ((here && WritesOperand(evidence.cpu, opcode)) || PassesOn(opcode) || opcode == 0x40 || opcode == 0x00)
            break;
    }
    return UsedAsPointer(items, count, evidence, pointer);
}

// Whether the opcode puts a new value into A otherwise than from another register or the
// stack (those the analysis follows).
bool ChangesA(const OpcodeMap &opcodes, std::uint16_t opcode)
{
    const char *mnemonic = opcodes[opcode & 0xFF].mnemonic;
    const auto is = [mnemonic](const char *m) { return std::memcmp(mnemonic, m, 3) == 0; };
    return is("LDA") || is("ADC") || is("SBC") || is("AND") || is("ORA") || is("EOR") || is("LAX") ||
           opcodes[opcode & 0xFF].mode == Accumulator;
}

// The ROM routine at `address` that takes an address, or nullptr.
const RoutineTakingAddress *RoutineAt(PairEvidence &evidence, std::int32_t address)
{
    const auto at = std::lower_bound(evidence.routines.begin(), evidence.routines.end(), address,
                                     [](const RoutineTakingAddress &r, std::int32_t a) { return r.address < a; });
    return at != evidence.routines.end() && at->address == address ? &*at : nullptr;
}

// Whether the routine's table names these registers (1 A, 2 X, 3 Y) for the low and high half.
bool TakesAddressIn(AddressRegisters in, int lowRegister, int highRegister)
{
    switch (in) {
    case AddressRegisters::AX:
        return lowRegister == 1 && highRegister == 2;
    case AddressRegisters::AY:
        return lowRegister == 1 && highRegister == 3;
    case AddressRegisters::XY:
        return lowRegister == 2 && highRegister == 3;
    case AddressRegisters::YX:
        return lowRegister == 3 && highRegister == 2;
    default:
        return false;
    }
}

enum Half : std::uint8_t { NoHalf, LowHalfHeld, HighHalfHeld };

// In registers and, where they are passed to a routine, used by it as an address (GoneThrough).
enum class PairUse : std::uint8_t { None, Stored, InRegisters, GoneThrough };

PairUse RoutineUse(const WalkedItem *items, std::size_t count, std::int32_t target, int lowRegister, int highRegister,
                   PairEvidence &evidence, int depth);

// What each register and the stack hold along a routine's run.
struct RunState {
    Half held[4] = {NoHalf, NoHalf, NoHalf, NoHalf};
    Half stack[4] = {NoHalf, NoHalf, NoHalf, NoHalf};
    int pushed = 0;
    HalfStores stores;
};

// How the run of a routine from `target` uses the two halves that `state` holds: follows its
// instructions, through a JMP and both ways of a branch, for `budget` instructions in all. Stored
// to N and N+1 where the program goes through N, or passed on to a routine that uses them so,
// they are an address; stored to the stack of a compiler's arguments (through a pointer, Y moved
// on by one), an address still, as unsure as the routine that takes them from there. A half that
// the routine counts with (INX, CPX) or goes by as an index, or that it loses before it stores or
// passes it on, is a number on that way.
PairUse RunUse(const WalkedItem *items, std::size_t count, std::int32_t target, RunState state, PairEvidence &evidence,
               int depth, int &budget)
{
    Half *const held = state.held;
    HalfStores &stores = state.stores;
    std::size_t at = FirstItemFrom(items, count, target);
    while (budget > 0 && at < count && items[at].address == target) {
        --budget;
        const WalkedItem &item = items[at];
        if (!IsInstruction(item))
            return PairUse::None;
        const std::uint16_t opcode = item.statementTemplate;
        ++at;
        target += item.length;
        if (held[IndexRegister(opcode)] != NoHalf)
            return PairUse::None;
        switch (opcode) {
        case 0xAA: // TAX, TAY, TXA, TYA
            held[2] = held[1];
            continue;
        case 0xA8:
            held[3] = held[1];
            continue;
        case 0x8A:
            held[1] = held[2];
            continue;
        case 0x98:
            held[1] = held[3];
            continue;
        case 0x48: // PHA, PLA
            if (state.pushed < 4)
                state.stack[state.pushed++] = held[1];
            continue;
        case 0x68:
            held[1] = state.pushed > 0 ? state.stack[--state.pushed] : NoHalf;
            continue;
        case 0xE8: case 0xCA: case 0xE0: case 0xE4: case 0xEC: // counted: INX, DEX, CPX
            if (held[2] != NoHalf)
                return PairUse::None;
            continue;
        case 0xC8: case 0x88: case 0xC0: case 0xC4: case 0xCC: // INY, DEY, CPY
            if (held[3] != NoHalf)
                return PairUse::None;
            stores.yMoved += opcode == 0xC8 ? 1 : opcode == 0x88 ? -1 : 0;
            continue;
        default:
            break;
        }
        if (const int stored = StoredRegister(opcode); stored != 0) {
            if (held[stored] == NoHalf || (!PlainStore(opcode) && opcode != 0x91))
                continue;
            const std::int32_t low = stores.Add(held[stored] == LowHalfHeld, stores.Key(item));
            if (low >= HalfStores::ThroughPointer)
                return PairUse::InRegisters;
            if (low >= 0)
                return HoldsAddress(items, count, at, low, evidence) ? PairUse::GoneThrough : PairUse::None;
            continue;
        }
        if (opcode == 0x20 || opcode == 0x4C) {
            int lowNow = 0, highNow = 0;
            for (int r = 3; r >= 1; --r) {
                lowNow = held[r] == LowHalfHeld ? r : lowNow;
                highNow = held[r] == HighHalfHeld ? r : highNow;
            }
            if (lowNow != 0 && highNow != 0)
                return RoutineUse(items, count, item.operand, lowNow, highNow, evidence, depth + 1);
            if (opcode == 0x20) // what the routine does after a call of its own is not followed
                return PairUse::None;
            at = FirstItemFrom(items, count, item.operand);
            target = item.operand;
            continue;
        }
        if (opcode == 0x60 || opcode == 0x40 || opcode == 0x6C || opcode == 0x00)
            return PairUse::None;
        // A branch: the way it takes first, then the way on.
        if (OpcodesOf(evidence.cpu)[opcode & 0xFF].mode == Relative) {
            if (const PairUse taken = RunUse(items, count, item.operand, state, evidence, depth, budget); taken != PairUse::None)
                return taken;
            continue;
        }
        if (opcode == 0xA0 || opcode == 0xA4 || opcode == 0xAC)
            ++stores.yLoads, stores.yMoved = 0;
        for (const int r : {2, 3})
            if (LoadsRegister(opcode, r))
                held[r] = NoHalf;
        if (ChangesA(OpcodesOf(evidence.cpu), opcode))
            held[1] = NoHalf;
    }
    return PairUse::None;
}

// How the routine at `target` uses the two halves passed in registers: a ROM routine as its
// table says (any other outside the range takes numbers as far as anyone can tell), a routine
// of the program as its code does (RunUse), a few calls deep.
PairUse RoutineUse(const WalkedItem *items, std::size_t count, std::int32_t target, int lowRegister, int highRegister,
                   PairEvidence &evidence, int depth)
{
    constexpr int Depth = 3;
    const std::size_t at = FirstItemFrom(items, count, target);
    if (at == count || items[at].address != target) {
        const RoutineTakingAddress *routine = RoutineAt(evidence, target);
        return routine != nullptr && TakesAddressIn(routine->in, lowRegister, highRegister) ? PairUse::GoneThrough
                                                                                            : PairUse::None;
    }
    if (depth > Depth)
        return PairUse::None;
    RunState state;
    state.held[lowRegister] = LowHalfHeld;
    state.held[highRegister] = HighHalfHeld;
    int budget = 24; // instructions, all ways together
    return RunUse(items, count, target, state, evidence, depth, budget);
}

// How the code from items[first] on uses it and items[second] as one address, the first the
// low half or, with `highFirst`, the high one: stored to N and N+1, or in registers (passed on
// together in A/X, A/Y or X/Y, an offset added to it). Follows the straight run of immediate
// loads and stores from the first load, what each register holds, up to the first other
// instruction.
PairUse UsedAsAddress(const WalkedItem *items, std::size_t first, std::size_t second, bool highFirst, std::size_t count,
                      PairEvidence &evidence)
{
    Half held[4] = {NoHalf, NoHalf, NoHalf, NoHalf};
    HalfStores stores;
    // An offset added to the low half in A, and its carry added to the high half after it:
    // the two halves of a sum, one address still.
    bool lowAdded = false, carried = false, carryLost = false;
    // A field copied on between the stores of the halves (`sta (sp),y` `iny` `lda (sp),y` `sta
    // save` `lda #>a` `sta (sp),y`, as cc65's vfprintf puts its structure's address in the place
    // of the FILE it keeps): only the neighbouring stores then make the pair.
    bool reloaded = false;
    const std::size_t low = highFirst ? second : first;
    const std::size_t high = highFirst ? first : second;
    const int lowRegister = ImmediateRegister(items[low].statementTemplate);
    const int highRegister = ImmediateRegister(items[high].statementTemplate);
    for (std::size_t k = first; k < count && k <= second + UseReach; ++k) {
        const WalkedItem &item = items[k];
        if (!IsInstruction(item))
            return PairUse::None;
        const std::uint16_t opcode = item.statementTemplate;
        if (const int loads = ImmediateRegister(opcode); loads != 0) {
            held[loads] = k == low ? LowHalfHeld : k == high ? HighHalfHeld : NoHalf;
            stores.yLoads += loads == 3;
            stores.yMoved = loads == 3 ? 0 : stores.yMoved;
            continue;
        }
        // A half that the code goes by as an index is an offset (`lda #$2A` `ldy #$0B` `sta
        // (sp),y`).
        if (held[IndexRegister(opcode)] != NoHalf)
            return PairUse::None;
        if (const int loads = MemoryLoadRegister(opcode); loads != 0 && stores.lowCount + stores.highCount != 0) {
            held[loads] = NoHalf;
            stores.yLoads += loads == 3;
            stores.yMoved = loads == 3 ? 0 : stores.yMoved;
            reloaded = true;
            continue;
        }
        // The field copied tested on the way (`lda (sp),y` `bmi fail` `sta save`, vsprintf's
        // size): the pair is made on the way on.
        if (reloaded && IsBranch(opcode))
            continue;
        if (const int stored = StoredRegister(opcode); stored != 0) {
            if ((!PlainStore(opcode) && opcode != 0x91) || held[stored] == NoHalf)
                continue;
            const std::int32_t at = stores.Add(held[stored] == LowHalfHeld, stores.Key(item));
            if (at < 0)
                continue;
            // Stored to N and N+1: an address where the program goes through N. Into the stack
            // of a compiler's arguments, an address as far as the code here tells: the routine
            // called takes it from there, which this does not follow, and a string's or an
            // array's address is what compiled code passes most.
            const bool used = at >= HalfStores::ThroughPointer || HoldsAddress(items, count, k + 1, at, evidence);
            return lowAdded && !carried ? PairUse::None : used ? PairUse::Stored : PairUse::None;
        }
        // The carry set or cleared, and an offset added to the page: `lda #>a` `clc` `adc i`
        // `sta p+1` indexes the place by pages.
        if (opcode == 0x18 || opcode == 0x38) {
            carryLost |= lowAdded;
            continue;
        }
        // A count moved on in a register that holds no half: `iny` before `jsr staxysp`.
        if (opcode == 0xE8 || opcode == 0xCA || opcode == 0xC8 || opcode == 0x88) {
            held[opcode == 0xE8 || opcode == 0xCA ? 2 : 3] = NoHalf;
            stores.yMoved += opcode == 0xC8 ? 1 : opcode == 0x88 ? -1 : 0;
            continue;
        }
        if (AddsToA(opcode)) {
            // An offset added to the address in A/X, as compilers index an array: `lda #<a`
            // `ldx #>a` `clc` `adc i` (`bcc` `inx`).
            if (k > second && lowRegister == 1 && highRegister == 2 && held[1] == LowHalfHeld && held[2] == HighHalfHeld)
                return PairUse::InRegisters;
            if (held[1] == LowHalfHeld)
                lowAdded = true;
            else if (held[1] == HighHalfHeld)
                carried = lowAdded && !carryLost;
            else
                held[1] = NoHalf;
            continue;
        }
        const bool call = opcode == 0x20 || opcode == 0x4C;
        const bool bothHeld = held[lowRegister] == LowHalfHeld && held[highRegister] == HighHalfHeld;
        // Into a call of a ROM routine whose table says in which registers it takes an address
        // (the Atari's SETVBV: Y low, X high, the selector in A): an address there, in any
        // order of the loads, and no other two registers are one.
        if (call && k > second && !lowAdded && RoutineAt(evidence, item.operand) != nullptr)
            return bothHeld && TakesAddressIn(RoutineAt(evidence, item.operand)->in, lowRegister, highRegister)
                       ? PairUse::GoneThrough
                       : PairUse::None;
        // A/X, A/Y or X/Y, each still holding its half, into a call, a jump or a return; or the
        // high half in X or Y and the low one stored in zero page, as cc65 passes ptr1 and Y.
        // Not the high half in A, which compiled code passes a value's low byte in: `lda #$07`
        // `sta sreg+1` `lda #$15` `jsr pusheax` is a long's high word and its low byte, numbers.
        // Loaded the other way round, only A/X: compiled code loads Y first as an offset or a
        // count for the routine it calls (`ldy #$0C` `ldx #$00` `lda #$02` `jsr addeqysp`).
        const bool lowPassed =
            highFirst ? lowRegister == 1 && highRegister == 2 && held[1] == LowHalfHeld
                      : (lowRegister < highRegister && held[lowRegister] == LowHalfHeld) ||
                            (highRegister != 1 && std::any_of(stores.lows, stores.lows + stores.lowCount,
                                                              [](std::int32_t at) { return at < 0x100; }));
        if (!PassesOn(opcode) || k <= second || held[highRegister] != HighHalfHeld || !lowPassed || lowAdded || reloaded)
            return PairUse::None;
        // A register that the routine called uses as an index holds an offset.
        if (call)
            for (const int index : {lowRegister, highRegister})
                if (index != 1 && held[index] != NoHalf && IndexesBy(items, count, item.operand, index))
                    return PairUse::None;
        // Passed in registers to a routine: an address where the routine uses it as one.
        if (call && bothHeld)
            return RoutineUse(items, count, item.operand, lowRegister, highRegister, evidence, 1);
        // Returned, or jumped with through a vector, or the low half left in zero page for the
        // routine: an address, as far as the code here tells (what compiled code returns in A/X
        // or passes in ptr1 is a string's or an array's address more often than a number that
        // lands on an item).
        return PairUse::InRegisters;
    }
    return PairUse::None;
}

// Whether the tracer found the two loads building an address of code that the program uses.
bool TracedPair(const std::vector<TraceCodePointer> &traced, std::int32_t low, std::int32_t high)
{
    auto at = std::lower_bound(traced.begin(), traced.end(), low,
                               [](const TraceCodePointer &p, std::int32_t a) { return p.low < a; });
    // Not two loads the tracer took for an address only by the way the code passes them on,
    // which the analysis here judges by how the program then uses them.
    for (; at != traced.end() && at->low == low; ++at)
        if (at->high == high && !at->loadsOnly)
            return true;
    return false;
}

// The immediates of two additions to A (both ADC or both SBC), the second once X's value is in
// A and nothing between has touched the carry: a 16-bit constant added to A/X, as compilers
// index an array whose index is in A/X (`clc` `adc #<a` `tay` `txa` `adc #>a` `tax`), or take
// its base from a pointer (`sec` `sbc #<a` `pha` `txa` `sbc #>a`).
AddressPair SumPairAt(const WalkedItem *items, std::size_t first, std::size_t count)
{
    constexpr std::size_t Reach = 4;
    const std::uint16_t opcode = items[first].statementTemplate;
    bool highInA = false;
    for (std::size_t k = first + 1; k < count && k <= first + Reach && items[k].statement == Statement::Instruction; ++k) {
        const std::uint16_t next = items[k].statementTemplate;
        if (next == opcode && highInA)
            return {first, items[k].operand != ValueBase ? k : first};
        if (next == 0x8A) // TXA
            highInA = true;
        else if (highInA || (next != 0xA8 && next != 0x48 && next != 0x85 && next != 0x8D)) // the low sum set aside
            break;
    }
    return {first, first};
}

// Whether the code from items[from] goes by `index` (2 X, 3 Y) as an index before it loads the
// register anew or its straight run ends.
bool IndexedAfter(const WalkedItem *items, std::size_t count, std::size_t from, int index)
{
    constexpr std::size_t Reach = 6;
    for (std::size_t k = from; k < count && k < from + Reach && IsInstruction(items[k]); ++k) {
        const std::uint16_t opcode = items[k].statementTemplate;
        if (IndexRegister(opcode) == index)
            return true;
        if (LoadsRegister(opcode, index) || PassesOn(opcode) || OpcodeTable[opcode & 0xFF].mode == Relative)
            return false;
    }
    return false;
}

} // namespace

AddressPair AddressPairAt(const WalkedItem *items, std::size_t first, std::size_t count, PairEvidence &evidence)
{
    const int firstRegister = ImmediateRegister(items[first].statementTemplate);
    if (firstRegister == 0)
        return SumPairAt(items, first, count);
    // A high half of 0 is a number: no address of zero page is built of two loads.
    const auto nonZero = [items](std::size_t k) { return items[k].operand - ValueBase != 0; };
    const auto traces = [&](std::size_t low, std::size_t high) {
        return evidence.traced != nullptr && TracedPair(*evidence.traced, items[low].address + 1, items[high].address + 1);
    };
    const auto pair = [&](std::size_t low, std::size_t high, PairUse use, bool highFirst) {
        AddressPair found{low, high, use >= PairUse::InRegisters, highFirst, use == PairUse::GoneThrough};
        const int lowRegister = ImmediateRegister(items[low].statementTemplate);
        found.highOnly = use == PairUse::Stored && items[low].operand == ValueBase && lowRegister != 1 &&
                         IndexedAfter(items, count, std::max(low, high) + 1, lowRegister);
        return found;
    };
    bool stored = false;
    std::size_t reach = PairReach;
    for (std::size_t k = first + 1; k < count && k <= first + reach; ++k) {
        const WalkedItem &item = items[k];
        if (item.statement != Statement::Instruction)
            break;
        const int loads = ImmediateRegister(item.statementTemplate);
        if (loads != 0) {
            if (loads != firstRegister || stored) {
                if (nonZero(k)) {
                    const PairUse use = UsedAsAddress(items, first, k, false, count, evidence);
                    if (use != PairUse::None || traces(first, k))
                        return pair(first, k, use, false);
                }
                if (nonZero(first)) {
                    const PairUse use = UsedAsAddress(items, first, k, true, count, evidence);
                    if (use != PairUse::None || traces(k, first))
                        return pair(k, first, use, true);
                }
            }
            break;
        }
        const std::uint16_t opcode = item.statementTemplate;
        // An offset added to the first half in A: the carry first, then the sum.
        if (firstRegister == 1 && reach == PairReach && k == first + 1 && (opcode == 0x18 || opcode == 0x38) &&
            k + 1 < count && items[k + 1].statement == Statement::Instruction && AddsToA(items[k + 1].statementTemplate)) {
            reach += OffsetReach;
            ++k;
            continue;
        }
        stored |= StoredRegister(opcode) == firstRegister;
        // Once the first half is stored, a field copied on in its register (a load and a store)
        // before the other half (UsedAsAddress).
        if (stored && reach == PairReach && MemoryLoadRegister(opcode) == firstRegister) {
            reach += 2;
            continue;
        }
        // ... and tested on the way (UsedAsAddress).
        if (reach == PairReach + 2 && IsBranch(opcode)) {
            ++reach;
            continue;
        }
        // Anything else than a store (or Y moved on for the next one) between them, and they are
        // no pair.
        if (StoredRegister(opcode) == 0 && opcode != 0xC8 && opcode != 0x88)
            break;
    }
    return {first, first};
}

bool LoadsPointerHigh(const WalkedItem *items, std::size_t index, std::size_t count, PairEvidence &evidence)
{
    const int loaded = ImmediateRegister(items[index].statementTemplate);
    constexpr std::size_t Reach = 2;
    for (std::size_t k = index + 1; loaded != 0 && k < count && k <= index + Reach && IsInstruction(items[k]); ++k) {
        const std::uint16_t opcode = items[k].statementTemplate;
        if (PlainStore(opcode) && StoredRegister(opcode) == loaded)
            return UsedAsPointer(items, count, evidence, items[k].operand - 1);
        if (StoredRegister(opcode) == 0)
            return false;
    }
    return false;
}

bool UsedAsPointer(const WalkedItem *items, std::size_t count, PairEvidence &evidence, std::int32_t address)
{
    PointerUses &uses = *evidence.uses;
    if (!evidence.pointersFilled) {
        FindPointerUses(items, count, uses, evidence.cpu);
        for (const std::uint16_t vector : evidence.vectors)
            MarkPointerPlace(uses.bits.get(), vector);
        MarkCopiedPointers(items, count, uses, nullptr);
        evidence.pointersFilled = true;
    }
    if (IsPointerPlace(uses.bits.get(), address) || OperandOfInstruction(items, count, address))
        return true;
    for (const TraceRelocatedBlock &block : evidence.relocated)
        if (address > block.run && address < block.run + block.length &&
            OperandOfInstruction(items, count, block.source + address - block.run))
            return true;
    // Read back into A/X, as compiled code keeps a pointer in a variable (`ldx #<s` `stx v`
    // `ldx #>s` `stx v+1`, later `lda v` `ldx v+1` `jsr strlen`): an address where the code goes
    // on to use the two as one, as it would two immediates (RunUse), in any of its reloads. A
    // place whose reload leads back to itself is judged by its other uses.
    auto reload = std::lower_bound(uses.reloads.begin(), uses.reloads.end(), address,
                                   [](const PointerReload &r, std::int32_t a) { return r.place < a; });
    for (; reload != uses.reloads.end() && reload->place == address; ++reload) {
        if (reload->judged == PointerReload::NotYet && reload->from < count) {
            reload->judged = PointerReload::UnderWay;
            RunState state;
            state.held[1] = LowHalfHeld;
            state.held[2] = HighHalfHeld;
            int budget = 24; // instructions, all ways together, as for a routine a pair is passed to
            const PairUse use = RunUse(items, count, items[reload->from].address, state, evidence, 1, budget);
            reload->judged = use != PairUse::None ? PointerReload::Address : PointerReload::NoAddress;
        }
        if (reload->judged == PointerReload::Address) {
            MarkPointerPlace(uses.bits.get(), address);
            return true;
        }
    }
    return false;
}

std::int32_t PairValue(const WalkedItem &low, const WalkedItem &high)
{
    return (low.operand - ValueBase) | (high.operand - ValueBase) << 8;
}
