#pragma once
// An immediate that the code stores into one byte of an instruction's operand, the other byte
// kept as the program has it (`lda #<(vectors+2)` `sta pick+1` ... `pick jmp (vectors)`): with
// that byte, it makes the address the instruction then names, the low half or the high half of
// it. Where that address lies in the program, the immediate is its half, written `#<(vectors+2)`
// so that an edit which moves the table moves the address picked with it; an address outside
// the program (a column of the screen an instruction writes to) stays a number. Where the code
// writes both bytes of the operand, the other byte is no constant, and two immediates stored
// there are an address pair (AddressPairs.h).

#include "SourceItems.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The addresses of the range that instructions write as a whole (STA, STX, STY, INC, DEC and
// the shifts, absolute), in address order: gathered at the first immediate stored into code,
// which most programs have none of.
struct CodeWrites {
    std::vector<std::int32_t> addresses;
    bool filled = false;
};

// The address that the immediate load items[index] makes with the operand byte it is stored
// beside, or -1: stored, along the straight run of stores after the load, into the first or the
// second operand byte of an instruction of three bytes in [start, end) whose other operand byte
// no instruction writes, the address made lying in [start, end). `high` says which half the
// immediate is. `image` is the whole address space.
std::int32_t OperandHalfAt(const WalkedItem *items, std::size_t index, std::size_t count, const std::uint8_t *image,
                           std::int32_t start, std::int32_t end, CodeWrites &writes, bool &high);
