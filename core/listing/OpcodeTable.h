#pragma once
// What the disassembler knows of the 6502 instruction set: one entry per opcode byte value,
// the 105 undocumented opcodes included.

#include <array>
#include <cstdint>

enum AddressingMode : std::uint8_t {
    Implied = 0,
    IndexedIndirectX = 1,
    ZeroPage = 2,
    Immediate = 3,
    Accumulator = 4,
    Indirect = 5,
    Absolute = 6,
    Relative = 7,
    IndirectIndexedY = 8,
    ZeroPageX = 9,
    ZeroPageY = 10,
    AbsoluteY = 11,
    AbsoluteX = 12,
};
constexpr int AddressingModeCount = 13;

constexpr char Documented = ' ';
constexpr char Undocumented = '*';

struct OpcodeEntry {
    char mnemonic[4];  // three upper-case letters and a terminator
    AddressingMode mode;
    char undocumented; // Undocumented ('*') or Documented (' ')
};

extern const std::array<OpcodeEntry, 256> OpcodeTable;

// Bytes that follow the opcode in the given mode: 0, 1 or 2.
int OperandBytes(AddressingMode mode);
