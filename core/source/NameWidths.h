#pragma once
// How far a name reaches and where it may stand: a name covers as many bytes as it has (a
// vector or a pointer two), so that an operand inside it is the name plus an offset (`sta
// CINV+1`); a zero-page address that the program uses as a pointer covers the byte after it
// too (`inc ptr1+1`). And what is no place at all: ld65's size symbols, and zero-page names
// where the value is used as an absolute address, a jump target or a data word.

#include "SourceItems.h"

#include <array>
#include <cstddef>
#include <string_view>

// ld65's __NAME_SIZE__ (and cc65's __STACKSIZE__): the size of a segment, a memory area or the
// stack, a number, never an address.
bool IsSizeSymbol(std::string_view name);

// What an operand below $100 is, per statement template (the opcode for an instruction, the
// walk's templates of a byte and a word above it; 258 entries): a zero-page address, where a
// zero-page name stands (so does the vector of an indirect JMP); an absolute address; or a jump
// target or a data word, which is no place in zero page. One more bit says that the instruction
// goes through its zero-page operand as a pointer, (zp),y or (zp,x); another that it is LDA, LDX
// or LDY immediate, which may hold the low half of an address pair; another that it branches;
// another that it reads an absolute indexed operand; another that it goes to its operand as a
// branch or a JMP does, the only uses a local label takes; another that it is CMP, CPX, CPY,
// LDA, LDX or LDY immediate, whose value may be a character of a text: one look-up for all,
// made for every item.
enum ZeroPageUse : std::uint8_t {
    NoAddressUse = 0,
    AbsoluteAddressUse = 1,
    ZeroPageAddressUse = 2,
    UseMask = 3,
    PointerUse = 4,
    PairLoadUse = 8,
    BranchUse = 16,
    IndexedUse = 32,
    LocalReachUse = 64,
    CharacterUse = 128,
};
const std::uint8_t *ZeroPageUses(Cpu cpu);

// The bytes a name at `address` of `size` covers, at least its own and never past the top of
// memory. (A zero-page pointer's name covers two, which the writer finds from the references.)
std::size_t CoveredBytes(std::uint16_t address, std::uint16_t size);
