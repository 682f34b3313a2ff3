/*
 * Builds the three CMOS opcode tables in a chain, each from the one before. The 65C02 set is
 * written out in full; WithRows copies it and overwrites the Rockwell rows, and the WDC table
 * comes from that result in the same way, so a change to a base row reaches every later table that
 * does not replace it. The working tables and row lists are private to this translation unit, and
 * the three constants at the end publish the results under the names the header declares. Lookup
 * and instruction length then work as for the NMOS table: index by opcode, pass the mode to
 * OperandBytes.
 */
#include "OpcodeTable.h"

// The CMOS parts' sets. The 65C02's in full, indexed by opcode; the comment names the opcode so
// the table can be checked row by row against the part's printed opcode matrix. A reserved
// opcode is a NOP of the length the part gives it, Undocumented. The Rockwell R65C02 and the WDC
// W65C02S differ from it in the rows of their own instructions, listed after it; each of their
// tables is the one before with those rows, put together at compile time.

namespace {

// The position of a row is its opcode, so a row added or dropped in the middle moves all those
// after it. Too many rows fail to compile, but too few do compile: the end of the array is then
// filled with zeros, giving entries with an empty mnemonic and mode Implied. Every opcode with
// both low bits set, 64 in all, is a one-byte reserved NOP here. The other 14 reserved ones have a
// longer mode: Immediate at $02, ZeroPage at $44, ZeroPageX at $54 and Absolute at $5C, for
// example. The NOP at $EA is the documented one.
constexpr OpcodeMap Cmos65C02 = {{
    {"BRK",  Implied,                 Documented  },  // $00
    {"ORA",  IndexedIndirectX,        Documented  },  // $01
    {"NOP",  Immediate,               Undocumented},  // $02
    {"NOP",  Implied,                 Undocumented},  // $03
    {"TSB",  ZeroPage,                Documented  },  // $04
    {"ORA",  ZeroPage,                Documented  },  // $05
    {"ASL",  ZeroPage,                Documented  },  // $06
    {"NOP",  Implied,                 Undocumented},  // $07
    {"PHP",  Implied,                 Documented  },  // $08
    {"ORA",  Immediate,               Documented  },  // $09
    {"ASL",  Accumulator,             Documented  },  // $0A
    {"NOP",  Implied,                 Undocumented},  // $0B
    {"TSB",  Absolute,                Documented  },  // $0C
    {"ORA",  Absolute,                Documented  },  // $0D
    {"ASL",  Absolute,                Documented  },  // $0E
    {"NOP",  Implied,                 Undocumented},  // $0F
    {"BPL",  Relative,                Documented  },  // $10
    {"ORA",  IndirectIndexedY,        Documented  },  // $11
    {"ORA",  ZeroPageIndirect,        Documented  },  // $12
    {"NOP",  Implied,                 Undocumented},  // $13
    {"TRB",  ZeroPage,                Documented  },  // $14
    {"ORA",  ZeroPageX,               Documented  },  // $15
    {"ASL",  ZeroPageX,               Documented  },  // $16
    {"NOP",  Implied,                 Undocumented},  // $17
    {"CLC",  Implied,                 Documented  },  // $18
    {"ORA",  AbsoluteY,               Documented  },  // $19
    {"INC",  Accumulator,             Documented  },  // $1A
    {"NOP",  Implied,                 Undocumented},  // $1B
    {"TRB",  Absolute,                Documented  },  // $1C
    {"ORA",  AbsoluteX,               Documented  },  // $1D
    {"ASL",  AbsoluteX,               Documented  },  // $1E
    {"NOP",  Implied,                 Undocumented},  // $1F
    {"JSR",  Absolute,                Documented  },  // $20
    {"AND",  IndexedIndirectX,        Documented  },  // $21
    {"NOP",  Immediate,               Undocumented},  // $22
    {"NOP",  Implied,                 Undocumented},  // $23
    {"BIT",  ZeroPage,                Documented  },  // $24
    {"AND",  ZeroPage,                Documented  },  // $25
    {"ROL",  ZeroPage,                Documented  },  // $26
    {"NOP",  Implied,                 Undocumented},  // $27
    {"PLP",  Implied,                 Documented  },  // $28
    {"AND",  Immediate,               Documented  },  // $29
    {"ROL",  Accumulator,             Documented  },  // $2A
    {"NOP",  Implied,                 Undocumented},  // $2B
    {"BIT",  Absolute,                Documented  },  // $2C
    {"AND",  Absolute,                Documented  },  // $2D
    {"ROL",  Absolute,                Documented  },  // $2E
    {"NOP",  Implied,                 Undocumented},  // $2F
    {"BMI",  Relative,                Documented  },  // $30
    {"AND",  IndirectIndexedY,        Documented  },  // $31
    {"AND",  ZeroPageIndirect,        Documented  },  // $32
    {"NOP",  Implied,                 Undocumented},  // $33
    {"BIT",  ZeroPageX,               Documented  },  // $34
    {"AND",  ZeroPageX,               Documented  },  // $35
    {"ROL",  ZeroPageX,               Documented  },  // $36
    {"NOP",  Implied,                 Undocumented},  // $37
    {"SEC",  Implied,                 Documented  },  // $38
    {"AND",  AbsoluteY,               Documented  },  // $39
    {"DEC",  Accumulator,             Documented  },  // $3A
    {"NOP",  Implied,                 Undocumented},  // $3B
    {"BIT",  AbsoluteX,               Documented  },  // $3C
    {"AND",  AbsoluteX,               Documented  },  // $3D
    {"ROL",  AbsoluteX,               Documented  },  // $3E
    {"NOP",  Implied,                 Undocumented},  // $3F
    {"RTI",  Implied,                 Documented  },  // $40
    {"EOR",  IndexedIndirectX,        Documented  },  // $41
    {"NOP",  Immediate,               Undocumented},  // $42
    {"NOP",  Implied,                 Undocumented},  // $43
    {"NOP",  ZeroPage,                Undocumented},  // $44
    {"EOR",  ZeroPage,                Documented  },  // $45
    {"LSR",  ZeroPage,                Documented  },  // $46
    {"NOP",  Implied,                 Undocumented},  // $47
    {"PHA",  Implied,                 Documented  },  // $48
    {"EOR",  Immediate,               Documented  },  // $49
    {"LSR",  Accumulator,             Documented  },  // $4A
    {"NOP",  Implied,                 Undocumented},  // $4B
    {"JMP",  Absolute,                Documented  },  // $4C
    {"EOR",  Absolute,                Documented  },  // $4D
    {"LSR",  Absolute,                Documented  },  // $4E
    {"NOP",  Implied,                 Undocumented},  // $4F
    {"BVC",  Relative,                Documented  },  // $50
    {"EOR",  IndirectIndexedY,        Documented  },  // $51
    {"EOR",  ZeroPageIndirect,        Documented  },  // $52
    {"NOP",  Implied,                 Undocumented},  // $53
    {"NOP",  ZeroPageX,               Undocumented},  // $54
    {"EOR",  ZeroPageX,               Documented  },  // $55
    {"LSR",  ZeroPageX,               Documented  },  // $56
    {"NOP",  Implied,                 Undocumented},  // $57
    {"CLI",  Implied,                 Documented  },  // $58
    {"EOR",  AbsoluteY,               Documented  },  // $59
    {"PHY",  Implied,                 Documented  },  // $5A
    {"NOP",  Implied,                 Undocumented},  // $5B
    {"NOP",  Absolute,                Undocumented},  // $5C
    {"EOR",  AbsoluteX,               Documented  },  // $5D
    {"LSR",  AbsoluteX,               Documented  },  // $5E
    {"NOP",  Implied,                 Undocumented},  // $5F
    {"RTS",  Implied,                 Documented  },  // $60
    {"ADC",  IndexedIndirectX,        Documented  },  // $61
    {"NOP",  Immediate,               Undocumented},  // $62
    {"NOP",  Implied,                 Undocumented},  // $63
    {"STZ",  ZeroPage,                Documented  },  // $64
    {"ADC",  ZeroPage,                Documented  },  // $65
    {"ROR",  ZeroPage,                Documented  },  // $66
    {"NOP",  Implied,                 Undocumented},  // $67
    {"PLA",  Implied,                 Documented  },  // $68
    {"ADC",  Immediate,               Documented  },  // $69
    {"ROR",  Accumulator,             Documented  },  // $6A
    {"NOP",  Implied,                 Undocumented},  // $6B
    {"JMP",  Indirect,                Documented  },  // $6C
    {"ADC",  Absolute,                Documented  },  // $6D
    {"ROR",  Absolute,                Documented  },  // $6E
    {"NOP",  Implied,                 Undocumented},  // $6F
    {"BVS",  Relative,                Documented  },  // $70
    {"ADC",  IndirectIndexedY,        Documented  },  // $71
    {"ADC",  ZeroPageIndirect,        Documented  },  // $72
    {"NOP",  Implied,                 Undocumented},  // $73
    {"STZ",  ZeroPageX,               Documented  },  // $74
    {"ADC",  ZeroPageX,               Documented  },  // $75
    {"ROR",  ZeroPageX,               Documented  },  // $76
    {"NOP",  Implied,                 Undocumented},  // $77
    {"SEI",  Implied,                 Documented  },  // $78
    {"ADC",  AbsoluteY,               Documented  },  // $79
    {"PLY",  Implied,                 Documented  },  // $7A
    {"NOP",  Implied,                 Undocumented},  // $7B
    {"JMP",  AbsoluteIndexedIndirect, Documented  },  // $7C
    {"ADC",  AbsoluteX,               Documented  },  // $7D
    {"ROR",  AbsoluteX,               Documented  },  // $7E
    {"NOP",  Implied,                 Undocumented},  // $7F
    {"BRA",  Relative,                Documented  },  // $80
    {"STA",  IndexedIndirectX,        Documented  },  // $81
    {"NOP",  Immediate,               Undocumented},  // $82
    {"NOP",  Implied,                 Undocumented},  // $83
    {"STY",  ZeroPage,                Documented  },  // $84
    {"STA",  ZeroPage,                Documented  },  // $85
    {"STX",  ZeroPage,                Documented  },  // $86
    {"NOP",  Implied,                 Undocumented},  // $87
    {"DEY",  Implied,                 Documented  },  // $88
    {"BIT",  Immediate,               Documented  },  // $89
    {"TXA",  Implied,                 Documented  },  // $8A
    {"NOP",  Implied,                 Undocumented},  // $8B
    {"STY",  Absolute,                Documented  },  // $8C
    {"STA",  Absolute,                Documented  },  // $8D
    {"STX",  Absolute,                Documented  },  // $8E
    {"NOP",  Implied,                 Undocumented},  // $8F
    {"BCC",  Relative,                Documented  },  // $90
    {"STA",  IndirectIndexedY,        Documented  },  // $91
    {"STA",  ZeroPageIndirect,        Documented  },  // $92
    {"NOP",  Implied,                 Undocumented},  // $93
    {"STY",  ZeroPageX,               Documented  },  // $94
    {"STA",  ZeroPageX,               Documented  },  // $95
    {"STX",  ZeroPageY,               Documented  },  // $96
    {"NOP",  Implied,                 Undocumented},  // $97
    {"TYA",  Implied,                 Documented  },  // $98
    {"STA",  AbsoluteY,               Documented  },  // $99
    {"TXS",  Implied,                 Documented  },  // $9A
    {"NOP",  Implied,                 Undocumented},  // $9B
    {"STZ",  Absolute,                Documented  },  // $9C
    {"STA",  AbsoluteX,               Documented  },  // $9D
    {"STZ",  AbsoluteX,               Documented  },  // $9E
    {"NOP",  Implied,                 Undocumented},  // $9F
    {"LDY",  Immediate,               Documented  },  // $A0
    {"LDA",  IndexedIndirectX,        Documented  },  // $A1
    {"LDX",  Immediate,               Documented  },  // $A2
    {"NOP",  Implied,                 Undocumented},  // $A3
    {"LDY",  ZeroPage,                Documented  },  // $A4
    {"LDA",  ZeroPage,                Documented  },  // $A5
    {"LDX",  ZeroPage,                Documented  },  // $A6
    {"NOP",  Implied,                 Undocumented},  // $A7
    {"TAY",  Implied,                 Documented  },  // $A8
    {"LDA",  Immediate,               Documented  },  // $A9
    {"TAX",  Implied,                 Documented  },  // $AA
    {"NOP",  Implied,                 Undocumented},  // $AB
    {"LDY",  Absolute,                Documented  },  // $AC
    {"LDA",  Absolute,                Documented  },  // $AD
    {"LDX",  Absolute,                Documented  },  // $AE
    {"NOP",  Implied,                 Undocumented},  // $AF
    {"BCS",  Relative,                Documented  },  // $B0
    {"LDA",  IndirectIndexedY,        Documented  },  // $B1
    {"LDA",  ZeroPageIndirect,        Documented  },  // $B2
    {"NOP",  Implied,                 Undocumented},  // $B3
    {"LDY",  ZeroPageX,               Documented  },  // $B4
    {"LDA",  ZeroPageX,               Documented  },  // $B5
    {"LDX",  ZeroPageY,               Documented  },  // $B6
    {"NOP",  Implied,                 Undocumented},  // $B7
    {"CLV",  Implied,                 Documented  },  // $B8
    {"LDA",  AbsoluteY,               Documented  },  // $B9
    {"TSX",  Implied,                 Documented  },  // $BA
    {"NOP",  Implied,                 Undocumented},  // $BB
    {"LDY",  AbsoluteX,               Documented  },  // $BC
    {"LDA",  AbsoluteX,               Documented  },  // $BD
    {"LDX",  AbsoluteY,               Documented  },  // $BE
    {"NOP",  Implied,                 Undocumented},  // $BF
    {"CPY",  Immediate,               Documented  },  // $C0
    {"CMP",  IndexedIndirectX,        Documented  },  // $C1
    {"NOP",  Immediate,               Undocumented},  // $C2
    {"NOP",  Implied,                 Undocumented},  // $C3
    {"CPY",  ZeroPage,                Documented  },  // $C4
    {"CMP",  ZeroPage,                Documented  },  // $C5
    {"DEC",  ZeroPage,                Documented  },  // $C6
    {"NOP",  Implied,                 Undocumented},  // $C7
    {"INY",  Implied,                 Documented  },  // $C8
    {"CMP",  Immediate,               Documented  },  // $C9
    {"DEX",  Implied,                 Documented  },  // $CA
    {"NOP",  Implied,                 Undocumented},  // $CB
    {"CPY",  Absolute,                Documented  },  // $CC
    {"CMP",  Absolute,                Documented  },  // $CD
    {"DEC",  Absolute,                Documented  },  // $CE
    {"NOP",  Implied,                 Undocumented},  // $CF
    {"BNE",  Relative,                Documented  },  // $D0
    {"CMP",  IndirectIndexedY,        Documented  },  // $D1
    {"CMP",  ZeroPageIndirect,        Documented  },  // $D2
    {"NOP",  Implied,                 Undocumented},  // $D3
    {"NOP",  ZeroPageX,               Undocumented},  // $D4
    {"CMP",  ZeroPageX,               Documented  },  // $D5
    {"DEC",  ZeroPageX,               Documented  },  // $D6
    {"NOP",  Implied,                 Undocumented},  // $D7
    {"CLD",  Implied,                 Documented  },  // $D8
    {"CMP",  AbsoluteY,               Documented  },  // $D9
    {"PHX",  Implied,                 Documented  },  // $DA
    {"NOP",  Implied,                 Undocumented},  // $DB
    {"NOP",  Absolute,                Undocumented},  // $DC
    {"CMP",  AbsoluteX,               Documented  },  // $DD
    {"DEC",  AbsoluteX,               Documented  },  // $DE
    {"NOP",  Implied,                 Undocumented},  // $DF
    {"CPX",  Immediate,               Documented  },  // $E0
    {"SBC",  IndexedIndirectX,        Documented  },  // $E1
    {"NOP",  Immediate,               Undocumented},  // $E2
    {"NOP",  Implied,                 Undocumented},  // $E3
    {"CPX",  ZeroPage,                Documented  },  // $E4
    {"SBC",  ZeroPage,                Documented  },  // $E5
    {"INC",  ZeroPage,                Documented  },  // $E6
    {"NOP",  Implied,                 Undocumented},  // $E7
    {"INX",  Implied,                 Documented  },  // $E8
    {"SBC",  Immediate,               Documented  },  // $E9
    {"NOP",  Implied,                 Documented  },  // $EA
    {"NOP",  Implied,                 Undocumented},  // $EB
    {"CPX",  Absolute,                Documented  },  // $EC
    {"SBC",  Absolute,                Documented  },  // $ED
    {"INC",  Absolute,                Documented  },  // $EE
    {"NOP",  Implied,                 Undocumented},  // $EF
    {"BEQ",  Relative,                Documented  },  // $F0
    {"SBC",  IndirectIndexedY,        Documented  },  // $F1
    {"SBC",  ZeroPageIndirect,        Documented  },  // $F2
    {"NOP",  Implied,                 Undocumented},  // $F3
    {"NOP",  ZeroPageX,               Undocumented},  // $F4
    {"SBC",  ZeroPageX,               Documented  },  // $F5
    {"INC",  ZeroPageX,               Documented  },  // $F6
    {"NOP",  Implied,                 Undocumented},  // $F7
    {"SED",  Implied,                 Documented  },  // $F8
    {"SBC",  AbsoluteY,               Documented  },  // $F9
    {"PLX",  Implied,                 Documented  },  // $FA
    {"NOP",  Implied,                 Undocumented},  // $FB
    {"NOP",  Absolute,                Undocumented},  // $FC
    {"SBC",  AbsoluteX,               Documented  },  // $FD
    {"INC",  AbsoluteX,               Documented  },  // $FE
    {"NOP",  Implied,                 Undocumented},  // $FF
}};

// Pairs an entry with its opcode, because the lists below hold a few scattered opcodes and
// position can no longer stand for the value as it does in the full table. The Rockwell list is
// regular, which helps in checking it: for bit n, RMB is at $07 + $10 * n and BBR at $0F + $10 *
// n, while SMB and BBS are $80 higher. For bit 5 that gives RMB5 at $57, BBR5 at $5F, SMB5 at $D7
// and BBS5 at $DF, as listed.
struct OpcodeRow {
    // The index of the row to replace. Its eight bits cover 0 to 255, exactly the indexes of an
    // OpcodeMap, so no value it can hold reaches outside the table. A larger constant in a row's
    // braces, such as 0x107, does not compile, because list initialization refuses a narrowing
    // conversion.
    std::uint8_t opcode;
    // Replaces the old entry whole, so mnemonic, mode and mark must all be given even when one of
    // them stays the same. WAI at $CB keeps the mode Implied of the NOP it displaces and changes
    // the mnemonic and the mark. A four-character mnemonic such as RMB0 fills the five-byte array
    // together with its terminator; a fifth character would not compile.
    OpcodeEntry entry;
};

// The R65C02's bit instructions, in its columns 7 and F: NOPs of one byte on the 65C02.
constexpr OpcodeRow Rockwell65C02Rows[] = {
    {0x07, {"RMB0", ZeroPage,         Documented}},
    {0x0F, {"BBR0", ZeroPageRelative, Documented}},
    {0x17, {"RMB1", ZeroPage,         Documented}},
    {0x1F, {"BBR1", ZeroPageRelative, Documented}},
    {0x27, {"RMB2", ZeroPage,         Documented}},
    {0x2F, {"BBR2", ZeroPageRelative, Documented}},
    {0x37, {"RMB3", ZeroPage,         Documented}},
    {0x3F, {"BBR3", ZeroPageRelative, Documented}},
    {0x47, {"RMB4", ZeroPage,         Documented}},
    {0x4F, {"BBR4", ZeroPageRelative, Documented}},
    {0x57, {"RMB5", ZeroPage,         Documented}},
    {0x5F, {"BBR5", ZeroPageRelative, Documented}},
    {0x67, {"RMB6", ZeroPage,         Documented}},
    {0x6F, {"BBR6", ZeroPageRelative, Documented}},
    {0x77, {"RMB7", ZeroPage,         Documented}},
    {0x7F, {"BBR7", ZeroPageRelative, Documented}},
    {0x87, {"SMB0", ZeroPage,         Documented}},
    {0x8F, {"BBS0", ZeroPageRelative, Documented}},
    {0x97, {"SMB1", ZeroPage,         Documented}},
    {0x9F, {"BBS1", ZeroPageRelative, Documented}},
    {0xA7, {"SMB2", ZeroPage,         Documented}},
    {0xAF, {"BBS2", ZeroPageRelative, Documented}},
    {0xB7, {"SMB3", ZeroPage,         Documented}},
    {0xBF, {"BBS3", ZeroPageRelative, Documented}},
    {0xC7, {"SMB4", ZeroPage,         Documented}},
    {0xCF, {"BBS4", ZeroPageRelative, Documented}},
    {0xD7, {"SMB5", ZeroPage,         Documented}},
    {0xDF, {"BBS5", ZeroPageRelative, Documented}},
    {0xE7, {"SMB6", ZeroPage,         Documented}},
    {0xEF, {"BBS6", ZeroPageRelative, Documented}},
    {0xF7, {"SMB7", ZeroPage,         Documented}},
    {0xFF, {"BBS7", ZeroPageRelative, Documented}},
};

// The W65C02S's WAI and STP, NOPs of one byte on the R65C02.
constexpr OpcodeRow Wdc65C02Rows[] = {
    {0xCB, {"WAI",  Implied,          Documented}},
    {0xDB, {"STP",  Implied,          Documented}},
};

// Takes the table by value, so the changes go into a copy and the table passed in stays as it was;
// that lets Cmos65C02 serve both as a published set and as the base of the next. The rows come as
// a reference to an array, from which the compiler deduces Count, so adding a row to a list needs
// no length changed elsewhere. Being constexpr, the function can run while compiling, and the
// constants below require it to, so the finished tables are in place before any dynamic
// initialization begins.
template <std::size_t Count>
constexpr OpcodeMap WithRows(OpcodeMap table, const OpcodeRow (&rows)[Count])
{
    // Rows may stand in any order as long as no opcode occurs twice; if one did, the later row
    // would win without a message. Traced for two Rockwell rows: $07 goes from NOP, Implied to
    // RMB0, ZeroPage, and its operand count from 0 to 1; $0F goes from NOP, Implied to BBR0,
    // ZeroPageRelative, and its count from 0 to 2. The same bytes therefore split into
    // instructions differently depending on the table in use. Opcodes without a row keep the entry
    // of the table passed in.
    for (const OpcodeRow &row : rows)
        table[row.opcode] = row.entry;
    // Hands back the full 256 entries, replaced and untouched alike, so the result can be indexed
    // by any byte and can also be the base of a further call.
    return table;
}

// Named separately because it is needed twice: published as the Rockwell table and used as the
// base of the WDC one. The 32 rows all fall on one-byte NOPs of the 65C02, in columns 7 and F, so
// no instruction documented there is lost. The number of reserved opcodes drops from 78 to 46,
// leaving the one-byte ones in columns 3 and B and the 14 longer ones.
constexpr OpcodeMap Rockwell65C02 = WithRows(Cmos65C02, Rockwell65C02Rows);

} // namespace

// The header's extern declaration, seen first, is what gives this constant and the two below
// external linkage. A constexpr variable at namespace scope is const and would otherwise be
// visible in this translation unit alone, and uses elsewhere would not link; the name and type
// must therefore stay in step with the header. This is a copy of the private table, a separate
// object with equal contents, and it serves for the 65SC02 too.
constexpr OpcodeMap Cmos65C02OpcodeTable = Cmos65C02;
// Contains the 65C02's documented instructions as well as the bit instructions, so code for a
// Rockwell part is looked up here alone, with no second look in the 65C02 table.
constexpr OpcodeMap Rockwell65C02OpcodeTable = Rockwell65C02;
// Starts from the Rockwell table, not from Cmos65C02, so the bit instructions are carried over;
// with the plain 65C02 as base, $07 would still be a NOP here instead of RMB0. Its two rows
// replace one-byte NOPs at $CB and $DB with instructions that are also Implied, so code splits
// into instructions exactly as it does with the Rockwell table, and only those two mnemonics and
// marks differ. That leaves 44 reserved opcodes.
constexpr OpcodeMap Wdc65C02OpcodeTable = WithRows(Rockwell65C02, Wdc65C02Rows);
