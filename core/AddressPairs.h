#pragma once
// Addresses that code builds from two immediate loads, the low byte first and the high byte
// after it (`lda #<name` / `ldx #>name`, or `lda #<name` / `sta p` / `lda #>name` / `sta p+1`), as
// compilers pass the address of a string or a routine. The analysis finds the pair; whether its
// value is a place worth a name (the start of an item, a given name) the writer judges, which
// knows the items and the names.

#include "SourceItems.h"

#include <cstddef>

// The items that may hold the low half: LDA, LDX and LDY immediate, as instructions. Asked of
// every item, so written to take no call.
inline bool MayStartAddressPair(const WalkedItem &item)
{
    const unsigned opcode = item.statementTemplate;
    return (opcode == 0xA9 || opcode == 0xA2 || opcode == 0xA0) && item.statement == Statement::Instruction;
}

// The item, among the few after items[first] (a low half), that loads the high half of the same
// address: an immediate load into another register, or into the same one once the first has
// been stored; 0 where there is none.
std::size_t HighHalfOf(const WalkedItem *items, std::size_t first, std::size_t count);

// The address the two loads build.
std::int32_t PairValue(const WalkedItem &low, const WalkedItem &high);
