#include "AddressPairs.h"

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

// How far after the low half the high half may come: `lda #<a` `sta p` `lda #>a` is three.
constexpr std::size_t PairReach = 3;
// How far after the high half the code may go on loading other registers and storing before
// it uses the pair: `ldx #>a` `sta p` `stx p+1`, `ldx #>a` `ldy #0` `jsr f`, `lda #>a` `clc`
// `adc i` `sta p+1`.
constexpr std::size_t UseReach = 4;

enum Half : std::uint8_t { NoHalf, LowHalfHeld, HighHalfHeld };

enum class PairUse : std::uint8_t { None, Stored, InRegisters };

// How the code from items[first] on uses it and items[second] as one address, the first the
// low half or, with `highFirst`, the high one: stored to N and N+1, or in registers (passed on
// together in A/X, A/Y or X/Y, an offset added to it). Follows the straight run of immediate
// loads and stores from the first load, what each register holds, up to the first other
// instruction.
PairUse UsedAsAddress(const WalkedItem *items, std::size_t first, std::size_t second, bool highFirst, std::size_t count)
{
    Half held[4] = {NoHalf, NoHalf, NoHalf, NoHalf};
    std::int32_t lowStores[PairReach + UseReach + 1];
    std::int32_t highStores[PairReach + UseReach + 1];
    std::size_t lows = 0, highs = 0;
    const std::size_t low = highFirst ? second : first;
    const std::size_t high = highFirst ? first : second;
    const int lowRegister = ImmediateRegister(items[low].statementTemplate);
    const int highRegister = ImmediateRegister(items[high].statementTemplate);
    for (std::size_t k = first; k < count && k <= second + UseReach; ++k) {
        const WalkedItem &item = items[k];
        if (item.statement != Statement::Instruction && item.statement != Statement::LowHalf &&
            item.statement != Statement::HighHalf)
            return PairUse::None;
        const std::uint16_t opcode = item.statementTemplate;
        if (const int loads = ImmediateRegister(opcode); loads != 0) {
            held[loads] = k == low ? LowHalfHeld : k == high ? HighHalfHeld : NoHalf;
            continue;
        }
        if (const int stores = StoredRegister(opcode); stores != 0) {
            if (!PlainStore(opcode) || held[stores] == NoHalf)
                continue;
            const std::int32_t at = item.operand;
            if (held[stores] == LowHalfHeld) {
                if (std::find(highStores, highStores + highs, at + 1) != highStores + highs)
                    return PairUse::Stored;
                lowStores[lows++] = at;
            } else {
                if (std::find(lowStores, lowStores + lows, at - 1) != lowStores + lows)
                    return PairUse::Stored;
                highStores[highs++] = at;
            }
            continue;
        }
        // The carry set or cleared, and an offset added to the page: `lda #>a` `clc` `adc i`
        // `sta p+1` indexes the place by pages.
        if (opcode == 0x18 || opcode == 0x38)
            continue;
        // A count moved on in a register that holds no half: `iny` before `jsr staxysp`.
        if (opcode == 0xE8 || opcode == 0xCA || opcode == 0xC8 || opcode == 0x88) {
            held[opcode == 0xE8 || opcode == 0xCA ? 2 : 3] = NoHalf;
            continue;
        }
        if (AddsToA(opcode)) {
            // An offset added to the address in A/X, as compilers index an array: `lda #<a`
            // `ldx #>a` `clc` `adc i` (`bcc` `inx`).
            if (k > second && lowRegister == 1 && highRegister == 2 && held[1] == LowHalfHeld && held[2] == HighHalfHeld)
                return PairUse::InRegisters;
            held[1] = held[1] == HighHalfHeld ? HighHalfHeld : NoHalf;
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
        return PassesOn(opcode) && k > second && held[highRegister] == HighHalfHeld && lowPassed ? PairUse::InRegisters
                                                                                                 : PairUse::None;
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

} // namespace

AddressPair AddressPairAt(const WalkedItem *items, std::size_t first, std::size_t count,
                          const std::vector<TraceCodePointer> *traced)
{
    const int firstRegister = ImmediateRegister(items[first].statementTemplate);
    // A high half of 0 is a number: no address of zero page is built of two loads.
    const auto nonZero = [items](std::size_t k) { return items[k].operand - ValueBase != 0; };
    const auto traces = [&](std::size_t low, std::size_t high) {
        return traced != nullptr && TracedPair(*traced, items[low].address + 1, items[high].address + 1);
    };
    bool stored = false;
    for (std::size_t k = first + 1; k < count && k <= first + PairReach; ++k) {
        const WalkedItem &item = items[k];
        if (item.statement != Statement::Instruction)
            break;
        const int loads = ImmediateRegister(item.statementTemplate);
        if (loads != 0) {
            if (loads != firstRegister || stored) {
                if (nonZero(k)) {
                    const PairUse use = UsedAsAddress(items, first, k, false, count);
                    if (use != PairUse::None || traces(first, k))
                        return {first, k, use == PairUse::InRegisters, false};
                }
                if (nonZero(first)) {
                    const PairUse use = UsedAsAddress(items, first, k, true, count);
                    if (use != PairUse::None || traces(k, first))
                        return {k, first, use == PairUse::InRegisters, true};
                }
            }
            break;
        }
        stored |= StoredRegister(item.statementTemplate) == firstRegister;
        // Anything else than a store between them, and they are no pair.
        if (StoredRegister(item.statementTemplate) == 0)
            break;
    }
    return {first, first};
}

std::int32_t PairValue(const WalkedItem &low, const WalkedItem &high)
{
    return (low.operand - ValueBase) | (high.operand - ValueBase) << 8;
}
