/*
 * Ties the opcode tables to the operations that CpuStep switches on, and does the arithmetic of
 * ADC and SBC, binary and decimal. Each table entry is matched by its mnemonic once, as the
 * program starts, so that a step only looks its opcode up.
 */
#include "Cpu6502.h"

#include <string_view>

namespace {

// In the order of CpuOperation, as an index here is cast to the enumerator; Unknown, the last, has
// no name and ends the search.
constexpr const char *OperationNames[] = {
    "ADC", "AND", "ASL", "BCC", "BCS", "BEQ", "BIT", "BMI", "BNE", "BPL", "BRK", "BVC", "BVS", "CLC", "CLD", "CLI", "CLV", "CMP", "CPX", "CPY",
    "DEC", "DEX", "DEY", "EOR", "INC", "INX", "INY", "JMP", "JSR", "LDA", "LDX", "LDY", "LSR", "NOP", "ORA", "PHA", "PHP", "PLA", "PLP", "ROL",
    "ROR", "RTI", "RTS", "SBC", "SEC", "SED", "SEI", "STA", "STX", "STY", "TAX", "TAY", "TSX", "TXA", "TXS", "TYA",
    "BRA", "PHX", "PHY", "PLX", "PLY", "STZ", "TRB", "TSB", "RMB", "SMB", "BBR", "BBS", "WAI", "STP",
};

CpuOperationMap MakeOperations(const OpcodeMap &opcodes)
{
    CpuOperationMap operations{};
    for (int op = 0; op < 256; ++op)
        operations[static_cast<std::size_t>(op)] = CpuOperationOf(opcodes[static_cast<std::size_t>(op)]);
    return operations;
}

} // namespace

CpuOperation CpuOperationOf(const OpcodeEntry &entry)
{
    // Tested before the name, so an undocumented entry stays Unknown even where its mnemonic
    // matches one in the list.
    if (entry.undocumented == Undocumented)
        return CpuOperation::Unknown;
    // A bit instruction's name is the operation's and its bit number: RMB0 is RMB.
    const std::string_view name(entry.mnemonic, 3);
    for (int i = 0; i < static_cast<int>(CpuOperation::Unknown); ++i)
        if (name == OperationNames[i])
            return static_cast<CpuOperation>(i);
    return CpuOperation::Unknown;
}

// Built from the opcode tables, which are constant data and so ready before this.
const std::array<CpuOperationMap, OpcodeTableCount> CpuOperationTables = EveryOpcodeTable(MakeOperations);

namespace cpu6502 {

void AddWithCarry(Cpu6502 &cpu, std::uint8_t value)
{
    // FlagC is bit 0, so the masked flag is the carry itself. V comes from this binary sum in
    // decimal mode too.
    const unsigned sum = cpu.a + value + (cpu.p & FlagC);
    SetFlag(cpu, FlagV, (~(cpu.a ^ value) & (cpu.a ^ sum) & 0x80) != 0);
    if (cpu.p & FlagD) {
        unsigned low = (cpu.a & 0x0F) + (value & 0x0F) + (cpu.p & FlagC);
        unsigned high = (cpu.a & 0xF0) + (value & 0xF0);
        if (low > 9) {
            low += 6;
            high += 0x10;
        }
        // $58 + $46 with carry: low 15 becomes 21, high $A0 becomes $100, which leaves $05 and C
        // set.
        if (high > 0x90)
            high += 0x60;
        SetFlag(cpu, FlagC, high > 0xFF);
        cpu.a = static_cast<std::uint8_t>((high & 0xF0) | (low & 0x0F));
    } else {
        SetFlag(cpu, FlagC, sum > 0xFF);
        cpu.a = static_cast<std::uint8_t>(sum);
    }
    SetZN(cpu, cpu.a);
}

void SubtractWithBorrow(Cpu6502 &cpu, std::uint8_t value)
{
    if (cpu.p & FlagD) {
        const int borrow = (cpu.p & FlagC) ? 0 : 1;
        int low = (cpu.a & 0x0F) - (value & 0x0F) - borrow;
        int high = (cpu.a >> 4) - (value >> 4);
        if (low < 0) {
            low += 10;
            --high;
        }
        const unsigned difference = static_cast<unsigned>(cpu.a - value - borrow);
        SetFlag(cpu, FlagV, ((cpu.a ^ value) & (cpu.a ^ difference) & 0x80) != 0);
        // A negative difference wraps to a huge unsigned value, so C is clear on a borrow: $12 -
        // $21 gives $91.
        SetFlag(cpu, FlagC, difference < 0x100);
        if (high < 0)
            high += 10;
        cpu.a = static_cast<std::uint8_t>((high << 4) | (low & 0x0F));
        SetZN(cpu, cpu.a);
        return;
    }
    // A - value - 1 + C equals A + ~value + C; D is clear here, so the binary branch runs.
    AddWithCarry(cpu, static_cast<std::uint8_t>(~value));
}

} // namespace cpu6502
