#include "AddressPairs.h"

#include "OpcodeTable.h"
#include "StatementTemplates.h"

#include <algorithm>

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

// The register an opcode stores (1 A, 2 X, 3 Y), or 0.
int StoredRegister(std::uint16_t opcode)
{
    switch (opcode) {
    case 0x85: case 0x8D: case 0x95: case 0x9D: case 0x99: case 0x81: case 0x91:
        return 1;
    case 0x86: case 0x8E: case 0x96:
        return 2;
    case 0x84: case 0x8C: case 0x94:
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

// Stores of a register to one address, not indexed: those that may put a half at N or N+1.
bool PlainStore(std::uint16_t opcode)
{
    return opcode == 0x85 || opcode == 0x8D || opcode == 0x86 || opcode == 0x8E || opcode == 0x84 || opcode == 0x8C;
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

// Whether the item is an instruction that the analysis reads: one with a text, the halves of
// pairs found so far included.
bool IsInstruction(const WalkedItem &item)
{
    return item.statement == Statement::Instruction || item.statement == Statement::LowHalf ||
           item.statement == Statement::HighHalf;
}

// The index of the first item at `address` or after it.
std::size_t FirstItemFrom(const WalkedItem *items, std::size_t count, std::int32_t address)
{
    const auto before = [](const WalkedItem &item, std::int32_t a) { return item.address < a; };
    return static_cast<std::size_t>(std::lower_bound(items, items + count, address, before) - items);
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

// Whether the routine at `target`, where the range holds its code, stores the two registers
// passed to it (1 A, 2 X, 3 Y) into a pointer in zero page as its first two instructions, the
// low one at N and the high one at N+1, and then goes through that pointer (`(N),y`, `(N,x)`)
// before it stores anything else there: the two are an address, wherever it lies (`lda #<h`
// `ldx #>h` `jsr screensize`, which begins `sta ptr2` `stx ptr2+1` and writes the rows through
// `(ptr2),y`). Looks along the instructions that follow in the routine, over calls and branches.
bool GoesThrough(const WalkedItem *items, std::size_t count, std::int32_t target, int lowRegister, int highRegister)
{
    constexpr int Reach = 12;
    std::size_t at = FirstItemFrom(items, count, target);
    const auto instruction = [&](std::size_t k) { return k < count && IsInstruction(items[k]); };
    if (!instruction(at) || items[at].address != target || !instruction(at + 1) ||
        items[at + 1].address != target + items[at].length)
        return false;
    // The two stores, in either order, to zero page.
    std::int32_t low = -1, high = -1;
    for (const std::size_t k : {at, at + 1}) {
        const std::uint16_t opcode = items[k].statementTemplate;
        const int stored = StoredRegister(opcode);
        if (!PlainStore(opcode) || items[k].operand >= 0x100)
            return false;
        if (stored == lowRegister)
            low = items[k].operand;
        else if (stored == highRegister)
            high = items[k].operand;
        else
            return false;
    }
    if (low < 0 || high != low + 1)
        return false;
    for (std::size_t k = at + 2; k < at + Reach && instruction(k) && items[k].address == items[k - 1].address + items[k - 1].length;
         ++k) {
        const std::uint16_t opcode = items[k].statementTemplate;
        const AddressingMode mode = OpcodeTable[opcode & 0xFF].mode;
        if ((mode == IndirectIndexedY || mode == IndexedIndirectX) && items[k].operand == low)
            return true;
        if (WritesOperand(opcode) && (mode == ZeroPage || mode == Absolute) &&
            (items[k].operand == low || items[k].operand == high))
            return false;
        if (opcode == 0x60 || opcode == 0x40 || opcode == 0x4C || opcode == 0x6C || opcode == 0x00)
            return false;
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

enum Half : std::uint8_t { NoHalf, LowHalfHeld, HighHalfHeld };

// In registers and, where they are passed to a routine of the range, gone through by it as
// a pointer (GoesThrough).
enum class PairUse : std::uint8_t { None, Stored, InRegisters, GoneThrough };

// How the code from items[first] on uses it and items[second] as one address, the first the
// low half or, with `highFirst`, the high one: stored to N and N+1, or in registers (passed on
// together in A/X, A/Y or X/Y, an offset added to it). Follows the straight run of immediate
// loads and stores from the first load, what each register holds, up to the first other
// instruction.
PairUse UsedAsAddress(const WalkedItem *items, std::size_t first, std::size_t second, bool highFirst, std::size_t count)
{
    Half held[4] = {NoHalf, NoHalf, NoHalf, NoHalf};
    std::int32_t lowStores[PairReach + OffsetReach + UseReach + 1];
    std::int32_t highStores[PairReach + OffsetReach + UseReach + 1];
    std::size_t lows = 0, highs = 0;
    // An offset added to the low half in A, and its carry added to the high half after it:
    // the two halves of a sum, one address still.
    bool lowAdded = false, carried = false, carryLost = false;
    // Stores through a pointer (`sta (p),y`) are to neighbours where Y moved on by one between
    // them (`ldy #2` `lda #<a` `sta (sp),y` `iny` `lda #>a` `sta (sp),y`): such a store is kept
    // by the pointer, the loads of Y and how far Y moved since, above every address.
    int yLoads = 0, yMoved = 0;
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
            yLoads += loads == 3;
            yMoved = loads == 3 ? 0 : yMoved;
            continue;
        }
        // A half that the code goes by as an index is an offset (`lda #$2A` `ldy #$0B` `sta
        // (sp),y`).
        if (held[IndexRegister(opcode)] != NoHalf)
            return PairUse::None;
        if (const int loads = MemoryLoadRegister(opcode); loads != 0 && lows + highs != 0) {
            held[loads] = NoHalf;
            yLoads += loads == 3;
            yMoved = loads == 3 ? 0 : yMoved;
            reloaded = true;
            continue;
        }
        // The field copied tested on the way (`lda (sp),y` `bmi fail` `sta save`, vsprintf's
        // size): the pair is made on the way on.
        if (reloaded && IsBranch(opcode))
            continue;
        if (const int stores = StoredRegister(opcode); stores != 0) {
            const bool throughPointer = opcode == 0x91;
            if ((!PlainStore(opcode) && !throughPointer) || held[stores] == NoHalf)
                continue;
            const std::int32_t at =
                throughPointer ? 0x1000000 + yLoads * 0x100000 + item.operand * 0x1000 + 0x800 + yMoved : item.operand;
            const PairUse stored = lowAdded && !carried ? PairUse::None : PairUse::Stored;
            if (held[stores] == LowHalfHeld) {
                if (std::find(highStores, highStores + highs, at + 1) != highStores + highs)
                    return stored;
                lowStores[lows++] = at;
            } else {
                if (std::find(lowStores, lowStores + lows, at - 1) != lowStores + lows)
                    return stored;
                highStores[highs++] = at;
            }
            continue;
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
            yMoved += opcode == 0xC8 ? 1 : opcode == 0x88 ? -1 : 0;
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
        // A/X, A/Y or X/Y, each still holding its half, into a call, a jump or a return; or the
        // high half in a register and the low one stored in zero page, as cc65 passes ptr1 and Y.
        // Loaded the other way round, only A/X: compiled code loads Y first as an offset or a
        // count for the routine it calls (`ldy #$0C` `ldx #$00` `lda #$02` `jsr addeqysp`).
        const bool lowPassed =
            highFirst ? lowRegister == 1 && highRegister == 2 && held[1] == LowHalfHeld
                      : (lowRegister < highRegister && held[lowRegister] == LowHalfHeld) ||
                            std::any_of(lowStores, lowStores + lows, [](std::int32_t at) { return at < 0x100; });
        if (!PassesOn(opcode) || k <= second || held[highRegister] != HighHalfHeld || !lowPassed || lowAdded || reloaded)
            return PairUse::None;
        // A register that the routine called uses as an index holds an offset.
        if (opcode == 0x20 || opcode == 0x4C)
            for (const int index : {lowRegister, highRegister})
                if (index != 1 && held[index] != NoHalf && IndexesBy(items, count, item.operand, index))
                    return PairUse::None;
        if ((opcode == 0x20 || opcode == 0x4C) && held[lowRegister] == LowHalfHeld &&
            GoesThrough(items, count, item.operand, lowRegister, highRegister))
            return PairUse::GoneThrough;
        return PairUse::InRegisters;
    }
    return PairUse::None;
}

// Whether the tracer found the two loads building an address of code.
bool TracedPair(const std::vector<TraceCodePointer> &traced, std::int32_t low, std::int32_t high)
{
    auto at = std::lower_bound(traced.begin(), traced.end(), low,
                               [](const TraceCodePointer &p, std::int32_t a) { return p.low < a; });
    for (; at != traced.end() && at->low == low; ++at)
        if (at->high == high)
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

} // namespace

AddressPair AddressPairAt(const WalkedItem *items, std::size_t first, std::size_t count,
                          const std::vector<TraceCodePointer> *traced)
{
    const int firstRegister = ImmediateRegister(items[first].statementTemplate);
    if (firstRegister == 0)
        return SumPairAt(items, first, count);
    // A high half of 0 is a number: no address of zero page is built of two loads.
    const auto nonZero = [items](std::size_t k) { return items[k].operand - ValueBase != 0; };
    const auto traces = [&](std::size_t low, std::size_t high) {
        return traced != nullptr && TracedPair(*traced, items[low].address + 1, items[high].address + 1);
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
                    const PairUse use = UsedAsAddress(items, first, k, false, count);
                    if (use != PairUse::None || traces(first, k))
                        return {first, k, use >= PairUse::InRegisters, false, use == PairUse::GoneThrough};
                }
                if (nonZero(first)) {
                    const PairUse use = UsedAsAddress(items, first, k, true, count);
                    if (use != PairUse::None || traces(k, first))
                        return {k, first, use >= PairUse::InRegisters, true, use == PairUse::GoneThrough};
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

std::int32_t PairValue(const WalkedItem &low, const WalkedItem &high)
{
    return (low.operand - ValueBase) | (high.operand - ValueBase) << 8;
}
