#pragma once
// What the disassembler knows of the 6502 instruction set: one entry per opcode byte value,
// the 105 undocumented opcodes included; and of the CMOS parts' sets, one table each, whose
// reserved opcodes are NOPs of one, two or three bytes.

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
    // The CMOS parts' own: LDA (zp), JMP (abs,X), and BBR/BBS zp,target.
    ZeroPageIndirect = 13,
    AbsoluteIndexedIndirect = 14,
    ZeroPageRelative = 15,
};
constexpr int AddressingModeCount = 16;

constexpr char Documented = ' ';
constexpr char Undocumented = '*';

struct OpcodeEntry {
    // Three upper-case letters and a terminator; the Rockwell bit instructions carry their
    // bit number as a fourth character (RMB0, BBS7).
    char mnemonic[5];
    AddressingMode mode;
    char undocumented; // Undocumented ('*') or Documented (' ')
};

using OpcodeMap = std::array<OpcodeEntry, 256>;

// The NMOS 6502's, and the CMOS parts': the 65C02 (and the 65SC02, which has the same set), the
// Rockwell R65C02 with its bit instructions, and the WDC W65C02S with WAI and STP besides.
extern const OpcodeMap OpcodeTable;
extern const OpcodeMap Cmos65C02OpcodeTable;
extern const OpcodeMap Rockwell65C02OpcodeTable;
extern const OpcodeMap Wdc65C02OpcodeTable;

// Bytes that follow the opcode in the given mode: 0, 1 or 2.
int OperandBytes(AddressingMode mode);
