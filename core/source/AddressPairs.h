#pragma once
// Addresses that code builds from two immediate loads, the low byte first and the high byte
// after it (`lda #<name` / `ldx #>name`, or `lda #<name` / `sta p` / `lda #>name` / `sta p+1`), as
// compilers pass the address of a string or a routine, or the high byte first (`ldx #>name` /
// `lda #<name`, `lda #>buf` / `sta p+1` / `lda #<buf` / `sta p`), as people often write it. Two
// loads are the halves of one address only where the code uses them as one: both passed on
// together in A/X, A/Y or X/Y to a call, a jump or a return, or stored to neighbouring addresses
// (the low half at N, the high at N+1), or where the tracer found them building an address of
// code; or the two immediates of ADC or SBC that add an address to A/X, the carry going on from
// the low half to the high one (`clc` `adc #<a` `tay` `txa` `adc #>a` `tax`: an array indexed).
// Loaded high half first, only A/X counts of the registers: compiled code loads Y first as
// an offset or a count for the routine it calls. A half that the code, or the routine it is
// passed to, goes by as an index is an offset, no half. Two unrelated constants (a value for
// $4017, then one for the stack pointer) are no pair. The analysis finds the pair; whether its value is
// a place worth a name (the start of an item, a given name) the writer's plan judges, which
// knows the items and the names.
// That the value lands on an item is no evidence: two loads are an address only where the
// program then uses them as one. Stored to N and N+1, where the program goes through N as a
// pointer (`(N),y`, `(N,x)`, `jmp (N)`, a copy of N that it goes through, N and N+1 read back
// into A/X and used there as one address), N is an instruction's operand or a vector of the
// machine's; passed in registers to a ROM routine whose
// table says it takes an address there, or to a routine of the program that does one of these
// with them. A character and a count passed to a routine that prints the one and counts down
// the other, two key codes stored side by side and compared one by one, stay numbers.
// That the value is a routine's entry is no evidence either: compiled code's function pointers
// are found by their use (stored, read back, called through), and hand-written code loads round
// numbers such as $1000 or $C000, often a routine's entry too, as counts and values to print.

#include "PlatformNames.h"
#include "PointerPlaces.h"
#include "SourceItems.h"
#include "TraceFindings.h"

#include <cstddef>
#include <span>
#include <vector>

// The items that may hold the low half: LDA, LDX and LDY immediate, and ADC and SBC immediate
// (an address added to A/X), as instructions. Asked of every item, so written to take no call.
inline bool MayStartAddressPair(const WalkedItem &item)
{
    const unsigned opcode = item.statementTemplate;
    return (opcode == 0xA9 || opcode == 0xA2 || opcode == 0xA0 || opcode == 0x69 || opcode == 0xE9) &&
           item.statement == Statement::Instruction;
}

// The items of two immediate loads that are the halves of one address, by their indices.
struct AddressPair {
    std::size_t low = 0;
    std::size_t high = 0; // the same as low where there is no pair
    // Used in registers (passed on, an offset added), not stored to N and N+1 nor traced.
    bool inRegisters = false;
    // Loaded high half first: in registers, the way compilers load a number (`ldx #$FF` `lda
    // #$9C` is -100), so only an address of the range is a place for it, not a given name
    // outside it that the number happens to meet.
    bool highFirst = false;
    // Passed to a routine that stores it into a pointer and goes through it: an address,
    // wherever it lies, even inside an item.
    bool goneThrough = false;
    // The low half is 0 and its register the index too (`ldy #0` `sty p` `lda #>page` `sta
    // p+1` `lda (p),y`): only the high half is written as the address's, the page of a table.
    bool highOnly = false;
    bool Found() const { return low != high; }
};

// A ROM routine, outside the range, that takes an address in two registers.
struct RoutineTakingAddress {
    std::int32_t address = 0;
    AddressRegisters in = AddressRegisters::None;
};

// What the rest of the program says of how it uses two loads, gathered by the plan.
struct PairEvidence {
    const std::vector<TraceCodePointer> *traced = nullptr; // the tracer's code pointers, or none
    // What the instructions say of pointers (PointerPlaces.h), found at the first pair that
    // needs it, which most programs' first pairs do not; then the machine's vectors join its
    // places, and the copies into any of them: the program uses the two bytes from such a place
    // N as an address. The reloads are judged where asked.
    PointerUses *uses = nullptr;
    bool pointersFilled = false;
    std::span<const std::uint16_t> vectors;
    std::span<const RoutineTakingAddress> routines; // in address order
    // The blocks that the program copies out and runs there, written for their run address:
    // an operand of one is changed at its run address.
    std::span<const TraceRelocatedBlock> relocated;
    Cpu cpu = Cpu::Nmos6502;                        // whose instructions write their operands
};

// Whether the program uses the two bytes at `address` as an address: a place of the evidence's
// pointers (filled here the first time), or the operand of an instruction of three bytes (an
// operand the program changes, where it lies or where a copy of it runs), which is asked of the
// items only where a pair needs it, as most instructions have one.
bool UsedAsPointer(const WalkedItem *items, std::size_t count, PairEvidence &evidence, std::int32_t address);

// The pair that items[first] starts: with the load, among the few after it, of the other half of
// the same address (an immediate load into another register, or into the same one once the first
// has been stored), where the code then uses the two as one address (above) or the tracer's
// code pointers hold the pair. The first load is the low half where either order would do.
AddressPair AddressPairAt(const WalkedItem *items, std::size_t first, std::size_t count, PairEvidence &evidence);

// Whether items[index], an immediate load, is the high half of a pointer's address alone: stored
// to N+1 just after, where the program goes through N (`lda #>page` `sta p+1`, its low half set
// elsewhere).
bool LoadsPointerHigh(const WalkedItem *items, std::size_t index, std::size_t count, PairEvidence &evidence);

// The address the two loads build.
std::int32_t PairValue(const WalkedItem &low, const WalkedItem &high);
