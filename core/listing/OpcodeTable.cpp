/*
 * Describes the NMOS 6502 instruction set as a 256-entry lookup and turns an addressing mode into
 * a number of operand bytes. A byte taken as an opcode indexes the table directly; the entry found
 * gives the mnemonic, the mode and the undocumented mark, and its mode, passed to OperandBytes,
 * gives the rest of the instruction's length. The same function serves the CMOS tables, which
 * share the entry type and the modes. All of it is constant data and a pure function, so there is
 * no state to set up and no order of calls to keep.
 */
#include "OpcodeTable.h"

// Indexed by opcode; the comment names the opcode so the table can be checked row by row
// against a printed 6502 opcode map.
const OpcodeMap OpcodeTable = {{
    {"BRK", Implied,          Documented  },  // $00
    {"ORA", IndexedIndirectX, Documented  },  // $01
    {"KIL", Implied,          Undocumented},  // $02
    {"ASO", IndexedIndirectX, Undocumented},  // $03
    {"DOP", ZeroPage,         Undocumented},  // $04
    {"ORA", ZeroPage,         Documented  },  // $05
    {"ASL", ZeroPage,         Documented  },  // $06
    {"ASO", ZeroPage,         Undocumented},  // $07
    {"PHP", Implied,          Documented  },  // $08
    {"ORA", Immediate,        Documented  },  // $09
    {"ASL", Accumulator,      Documented  },  // $0A
    {"AAC", Immediate,        Undocumented},  // $0B
    {"TOP", Absolute,         Undocumented},  // $0C
    {"ORA", Absolute,         Documented  },  // $0D
    {"ASL", Absolute,         Documented  },  // $0E
    {"ASO", Absolute,         Undocumented},  // $0F
    {"BPL", Relative,         Documented  },  // $10
    {"ORA", IndirectIndexedY, Documented  },  // $11
    {"KIL", Implied,          Undocumented},  // $12
    {"ASO", IndirectIndexedY, Undocumented},  // $13
    {"DOP", ZeroPageX,        Undocumented},  // $14
    {"ORA", ZeroPageX,        Documented  },  // $15
    {"ASL", ZeroPageX,        Documented  },  // $16
    {"ASO", ZeroPageX,        Undocumented},  // $17
    {"CLC", Implied,          Documented  },  // $18
    {"ORA", AbsoluteY,        Documented  },  // $19
    {"NOP", Implied,          Undocumented},  // $1A
    {"ASO", AbsoluteY,        Undocumented},  // $1B
    {"TOP", AbsoluteX,        Undocumented},  // $1C
    {"ORA", AbsoluteX,        Documented  },  // $1D
    {"ASL", AbsoluteX,        Documented  },  // $1E
    {"ASO", AbsoluteX,        Undocumented},  // $1F
    {"JSR", Absolute,         Documented  },  // $20
    {"AND", IndexedIndirectX, Documented  },  // $21
    {"KIL", Implied,          Undocumented},  // $22
    {"RLA", IndexedIndirectX, Undocumented},  // $23
    {"BIT", ZeroPage,         Documented  },  // $24
    {"AND", ZeroPage,         Documented  },  // $25
    {"ROL", ZeroPage,         Documented  },  // $26
    {"RLA", ZeroPage,         Undocumented},  // $27
    {"PLP", Implied,          Documented  },  // $28
    {"AND", Immediate,        Documented  },  // $29
    {"ROL", Accumulator,      Documented  },  // $2A
    {"AAC", Immediate,        Undocumented},  // $2B
    {"BIT", Absolute,         Documented  },  // $2C
    {"AND", Absolute,         Documented  },  // $2D
    {"ROL", Absolute,         Documented  },  // $2E
    {"RLA", Absolute,         Undocumented},  // $2F
    {"BMI", Relative,         Documented  },  // $30
    {"AND", IndirectIndexedY, Documented  },  // $31
    {"KIL", Implied,          Undocumented},  // $32
    {"RLA", IndirectIndexedY, Undocumented},  // $33
    {"DOP", ZeroPageX,        Undocumented},  // $34
    {"AND", ZeroPageX,        Documented  },  // $35
    {"ROL", ZeroPageX,        Documented  },  // $36
    {"RLA", ZeroPageX,        Undocumented},  // $37
    {"SEC", Implied,          Documented  },  // $38
    {"AND", AbsoluteY,        Documented  },  // $39
    {"NOP", Implied,          Undocumented},  // $3A
    {"RLA", AbsoluteY,        Undocumented},  // $3B
    {"TOP", AbsoluteX,        Undocumented},  // $3C
    {"AND", AbsoluteX,        Documented  },  // $3D
    {"ROL", AbsoluteX,        Documented  },  // $3E
    {"RLA", AbsoluteX,        Undocumented},  // $3F
    {"RTI", Implied,          Documented  },  // $40
    {"EOR", IndexedIndirectX, Documented  },  // $41
    {"KIL", Implied,          Undocumented},  // $42
    {"SRE", IndexedIndirectX, Undocumented},  // $43
    {"DOP", ZeroPage,         Undocumented},  // $44
    {"EOR", ZeroPage,         Documented  },  // $45
    {"LSR", ZeroPage,         Documented  },  // $46
    {"SRE", ZeroPage,         Undocumented},  // $47
    {"PHA", Implied,          Documented  },  // $48
    {"EOR", Immediate,        Documented  },  // $49
    {"LSR", Accumulator,      Documented  },  // $4A
    {"ASR", Immediate,        Undocumented},  // $4B
    {"JMP", Absolute,         Documented  },  // $4C
    {"EOR", Absolute,         Documented  },  // $4D
    {"LSR", Absolute,         Documented  },  // $4E
    {"SRE", Absolute,         Undocumented},  // $4F
    {"BVC", Relative,         Documented  },  // $50
    {"EOR", IndirectIndexedY, Documented  },  // $51
    {"KIL", Implied,          Undocumented},  // $52
    {"SRE", IndirectIndexedY, Undocumented},  // $53
    {"DOP", ZeroPageX,        Undocumented},  // $54
    {"EOR", ZeroPageX,        Documented  },  // $55
    {"LSR", ZeroPageX,        Documented  },  // $56
    {"SRE", ZeroPageX,        Undocumented},  // $57
    {"CLI", Implied,          Documented  },  // $58
    {"EOR", AbsoluteY,        Documented  },  // $59
    {"NOP", Implied,          Undocumented},  // $5A
    {"SRE", AbsoluteY,        Undocumented},  // $5B
    {"TOP", AbsoluteX,        Undocumented},  // $5C
    {"EOR", AbsoluteX,        Documented  },  // $5D
    {"LSR", AbsoluteX,        Documented  },  // $5E
    {"SRE", AbsoluteX,        Undocumented},  // $5F
    {"RTS", Implied,          Documented  },  // $60
    {"ADC", IndexedIndirectX, Documented  },  // $61
    {"KIL", Implied,          Undocumented},  // $62
    {"RRA", IndexedIndirectX, Undocumented},  // $63
    {"DOP", ZeroPage,         Undocumented},  // $64
    {"ADC", ZeroPage,         Documented  },  // $65
    {"ROR", ZeroPage,         Documented  },  // $66
    {"RRA", ZeroPage,         Undocumented},  // $67
    {"PLA", Implied,          Documented  },  // $68
    {"ADC", Immediate,        Documented  },  // $69
    {"ROR", Accumulator,      Documented  },  // $6A
    {"ARR", Immediate,        Undocumented},  // $6B
    {"JMP", Indirect,         Documented  },  // $6C
    {"ADC", Absolute,         Documented  },  // $6D
    {"ROR", Absolute,         Documented  },  // $6E
    {"RRA", Absolute,         Undocumented},  // $6F
    {"BVS", Relative,         Documented  },  // $70
    {"ADC", IndirectIndexedY, Documented  },  // $71
    {"KIL", Implied,          Undocumented},  // $72
    {"RRA", IndirectIndexedY, Undocumented},  // $73
    {"DOP", ZeroPageX,        Undocumented},  // $74
    {"ADC", ZeroPageX,        Documented  },  // $75
    {"ROR", ZeroPageX,        Documented  },  // $76
    {"RRA", ZeroPageX,        Undocumented},  // $77
    {"SEI", Implied,          Documented  },  // $78
    {"ADC", AbsoluteY,        Documented  },  // $79
    {"NOP", Implied,          Undocumented},  // $7A
    {"RRA", AbsoluteY,        Undocumented},  // $7B
    {"NOP", AbsoluteX,        Undocumented},  // $7C
    {"ADC", AbsoluteX,        Documented  },  // $7D
    {"ROR", AbsoluteX,        Documented  },  // $7E
    {"RRA", AbsoluteX,        Undocumented},  // $7F
    {"DOP", Immediate,        Undocumented},  // $80
    {"STA", IndexedIndirectX, Documented  },  // $81
    {"DOP", Immediate,        Undocumented},  // $82
    {"AAX", IndexedIndirectX, Undocumented},  // $83
    {"STY", ZeroPage,         Documented  },  // $84
    {"STA", ZeroPage,         Documented  },  // $85
    {"STX", ZeroPage,         Documented  },  // $86
    {"AAX", ZeroPage,         Undocumented},  // $87
    {"DEY", Implied,          Documented  },  // $88
    {"DOP", Immediate,        Undocumented},  // $89
    {"TXA", Implied,          Documented  },  // $8A
    {"XAA", Immediate,        Undocumented},  // $8B
    {"STY", Absolute,         Documented  },  // $8C
    {"STA", Absolute,         Documented  },  // $8D
    {"STX", Absolute,         Documented  },  // $8E
    {"AAX", Absolute,         Undocumented},  // $8F
    {"BCC", Relative,         Documented  },  // $90
    {"STA", IndirectIndexedY, Documented  },  // $91
    {"KIL", Implied,          Undocumented},  // $92
    {"AXA", IndirectIndexedY, Undocumented},  // $93
    {"STY", ZeroPageX,        Documented  },  // $94
    {"STA", ZeroPageX,        Documented  },  // $95
    {"STX", ZeroPageY,        Documented  },  // $96
    {"AAX", ZeroPageY,        Undocumented},  // $97
    {"TYA", Implied,          Documented  },  // $98
    {"STA", AbsoluteY,        Documented  },  // $99
    {"TXS", Implied,          Documented  },  // $9A
    {"XAS", AbsoluteY,        Undocumented},  // $9B
    {"SYA", AbsoluteX,        Undocumented},  // $9C
    {"STA", AbsoluteX,        Documented  },  // $9D
    {"SXA", AbsoluteY,        Undocumented},  // $9E
    {"AXA", AbsoluteY,        Undocumented},  // $9F
    {"LDY", Immediate,        Documented  },  // $A0
    {"LDA", IndexedIndirectX, Documented  },  // $A1
    {"LDX", Immediate,        Documented  },  // $A2
    {"LAX", IndexedIndirectX, Undocumented},  // $A3
    {"LDY", ZeroPage,         Documented  },  // $A4
    {"LDA", ZeroPage,         Documented  },  // $A5
    {"LDX", ZeroPage,         Documented  },  // $A6
    {"LAX", ZeroPage,         Undocumented},  // $A7
    {"TAY", Implied,          Documented  },  // $A8
    {"LDA", Immediate,        Documented  },  // $A9
    {"TAX", Implied,          Documented  },  // $AA
    {"ATX", Immediate,        Undocumented},  // $AB
    {"LDY", Absolute,         Documented  },  // $AC
    {"LDA", Absolute,         Documented  },  // $AD
    {"LDX", Absolute,         Documented  },  // $AE
    {"LAX", Absolute,         Undocumented},  // $AF
    {"BCS", Relative,         Documented  },  // $B0
    {"LDA", IndirectIndexedY, Documented  },  // $B1
    {"KIL", Implied,          Undocumented},  // $B2
    {"LAX", IndirectIndexedY, Undocumented},  // $B3
    {"LDY", ZeroPageX,        Documented  },  // $B4
    {"LDA", ZeroPageX,        Documented  },  // $B5
    {"LDX", ZeroPageY,        Documented  },  // $B6
    {"LAX", ZeroPageY,        Undocumented},  // $B7
    {"CLV", Implied,          Documented  },  // $B8
    {"LDA", AbsoluteY,        Documented  },  // $B9
    {"TSX", Implied,          Documented  },  // $BA
    {"LAR", AbsoluteY,        Undocumented},  // $BB
    {"LDY", AbsoluteX,        Documented  },  // $BC
    {"LDA", AbsoluteX,        Documented  },  // $BD
    {"LDX", AbsoluteY,        Documented  },  // $BE
    {"LAX", AbsoluteY,        Undocumented},  // $BF
    {"CPY", Immediate,        Documented  },  // $C0
    {"CMP", IndexedIndirectX, Documented  },  // $C1
    {"DOP", Immediate,        Undocumented},  // $C2
    {"DCP", IndexedIndirectX, Undocumented},  // $C3
    {"CPY", ZeroPage,         Documented  },  // $C4
    {"CMP", ZeroPage,         Documented  },  // $C5
    {"DEC", ZeroPage,         Documented  },  // $C6
    {"DCP", ZeroPage,         Undocumented},  // $C7
    {"INY", Implied,          Documented  },  // $C8
    {"CMP", Immediate,        Documented  },  // $C9
    {"DEX", Implied,          Documented  },  // $CA
    {"AXS", Immediate,        Undocumented},  // $CB
    {"CPY", Absolute,         Documented  },  // $CC
    {"CMP", Absolute,         Documented  },  // $CD
    {"DEC", Absolute,         Documented  },  // $CE
    {"DCP", Absolute,         Undocumented},  // $CF
    {"BNE", Relative,         Documented  },  // $D0
    {"CMP", IndirectIndexedY, Documented  },  // $D1
    {"KIL", Implied,          Undocumented},  // $D2
    {"DCP", IndirectIndexedY, Undocumented},  // $D3
    {"DOP", ZeroPageX,        Undocumented},  // $D4
    {"CMP", ZeroPageX,        Documented  },  // $D5
    {"DEC", ZeroPageX,        Documented  },  // $D6
    {"DCP", ZeroPageX,        Undocumented},  // $D7
    {"CLD", Implied,          Documented  },  // $D8
    {"CMP", AbsoluteY,        Documented  },  // $D9
    {"NOP", Implied,          Undocumented},  // $DA
    {"DCP", AbsoluteY,        Undocumented},  // $DB
    {"NOP", AbsoluteX,        Undocumented},  // $DC
    {"CMP", AbsoluteX,        Documented  },  // $DD
    {"DEC", AbsoluteX,        Documented  },  // $DE
    {"DCP", AbsoluteX,        Undocumented},  // $DF
    {"CPX", Immediate,        Documented  },  // $E0
    {"SBC", IndexedIndirectX, Documented  },  // $E1
    {"DOP", Immediate,        Undocumented},  // $E2
    {"ISB", IndexedIndirectX, Undocumented},  // $E3
    {"CPX", ZeroPage,         Documented  },  // $E4
    {"SBC", ZeroPage,         Documented  },  // $E5
    {"INC", ZeroPage,         Documented  },  // $E6
    {"ISB", ZeroPage,         Undocumented},  // $E7
    {"INX", Implied,          Documented  },  // $E8
    {"SBC", Immediate,        Documented  },  // $E9
    {"NOP", Implied,          Documented  },  // $EA
    {"SBC", Immediate,        Undocumented},  // $EB
    {"CPX", Absolute,         Documented  },  // $EC
    {"SBC", Absolute,         Documented  },  // $ED
    {"INC", Absolute,         Documented  },  // $EE
    {"ISB", Absolute,         Undocumented},  // $EF
    {"BEQ", Relative,         Documented  },  // $F0
    {"SBC", IndirectIndexedY, Documented  },  // $F1
    {"KIL", Implied,          Undocumented},  // $F2
    {"ISB", IndirectIndexedY, Undocumented},  // $F3
    {"DOP", ZeroPageX,        Undocumented},  // $F4
    {"SBC", ZeroPageX,        Documented  },  // $F5
    {"INC", ZeroPageX,        Documented  },  // $F6
    {"ISB", ZeroPageX,        Undocumented},  // $F7
    {"SED", Implied,          Documented  },  // $F8
    {"SBC", AbsoluteY,        Documented  },  // $F9
    {"NOP", Implied,          Undocumented},  // $FA
    {"ISB", AbsoluteY,        Undocumented},  // $FB
    {"NOP", AbsoluteX,        Undocumented},  // $FC
    {"SBC", AbsoluteX,        Documented  },  // $FD
    {"INC", AbsoluteX,        Documented  },  // $FE
    {"ISB", AbsoluteX,        Undocumented},  // $FF
}};

// Works from the mode alone, so it needs neither the opcode nor the table the entry came from. The
// opcode byte itself is not counted: an instruction occupies 1 + OperandBytes(mode) bytes. For $AD
// the NMOS table holds Absolute, the result is 2 and the instruction takes three bytes; for $A9 it
// holds Immediate, the result is 1 and it takes two; for $60 it holds Implied, the result is 0 and
// it takes one. A mode set wrongly in a table row therefore also shifts where the next instruction
// is taken to begin.
int OperandBytes(AddressingMode mode)
{
    // The modes fall into three groups by length: two with no operand, six with two bytes, and the
    // remaining eight through the default. Length has to come from the mode and not from the
    // mnemonic, because one mnemonic may have several lengths: LDA is two bytes at $A9 and three
    // at $AD, and in the CMOS tables a reserved NOP is one byte at $03, two at $02 and three at
    // $5C.
    switch (mode) {
    // Implied also covers instructions whose work is on the stack or the program counter, such as
    // PHA and RTS, as well as KIL and the one-byte reserved NOPs of the CMOS parts. BRK is in this
    // group too: the processor pushes a return address two past the BRK, yet the byte after it is
    // not counted here, so BRK has length one. Implied is also the enum's value 0, the mode that a
    // zero-filled entry would have.
    case Implied:
    // Kept apart from Implied in the enum although the length is the same, so that an entry still
    // says its operand is the A register: ASL is Accumulator at $0A but ZeroPage at $06. The CMOS
    // tables use it for INC at $1A and DEC at $3A as well.
    case Accumulator:
        return 0;
    // The length counts what is stored after the opcode, not what the processor reads while
    // running. JMP ($1234) is stored as 6C 34 12: two bytes of pointer address, low byte first.
    // The two bytes fetched from $1234 and the one after it are data elsewhere in memory and add
    // nothing here.
    case Indirect:
    // Appears in the CMOS tables at $7C, the indexed JMP; no row of the NMOS table has it. The
    // base address takes two bytes as in Indirect, and the X register added to it is not encoded
    // in an operand byte.
    case AbsoluteIndexedIndirect:
    // The two bytes are separate one-byte operands, not a 16-bit address, so the count matches
    // Absolute while the meaning does not. For example, 0F 12 05 at $1000 is BBR0 on zero-page
    // address $12; the displacement counts from the next instruction at $1003, so the target is
    // $1003 + 5 = $1008. The mode must be named in this group, since the default would give 1 and
    // leave the displacement byte to be read as the next opcode.
    case ZeroPageRelative: // the zero-page address, then the branch's displacement
    // A full 16-bit address follows the opcode, low byte first: AD 34 12 is LDA $1234. The X and Y
    // forms below have the same length because the opcode itself selects the index register, as in
    // BD 34 12 for LDA $1234,X.
    case Absolute:
    case AbsoluteY:
    case AbsoluteX:
        // The count says nothing about where those bytes lie. An instruction with two operand
        // bytes that starts at $FFFE has its second one past $FFFF, so the reader of the bytes has
        // to wrap the address to $0000, as the listing's reads do.
        return 2;
    // Takes the modes with a single operand byte: Immediate, Relative, ZeroPage with its X and Y
    // forms, both indirect modes that go through a zero-page pointer with an index, and the CMOS
    // parts' ZeroPageIndirect. A mode added to the enum lands here without notice, as does a value
    // outside the enum, so a new mode with no operand or two bytes of it needs its own case above.
    default:
        // For Relative this byte is a signed displacement from the following instruction, not an
        // address: D0 FE at $1000 counts from $1002, and $FE is -2, so the branch goes back to
        // $1000. For the zero-page modes it is the low half of an address whose high byte is zero,
        // which is why one byte is enough.
        return 1;
    }
}
