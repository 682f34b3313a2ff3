#pragma once
// A 6502 that runs the documented instructions, decimal mode included, on a memory its owner
// gives, as the NMOS part or as one of the CMOS parts, whose own instructions it runs too: the tracer runs a routine on it to learn where the routine returns, and the tests'
// machine runs whole programs. The owner looks at each instruction before it runs, for what it
// wants to handle itself (an undocumented opcode, a call of a ROM it does not have, BRK).
// `Memory` has std::uint8_t Read(std::uint16_t) and void Write(std::uint16_t, std::uint8_t).

#include "CpuFamily.h"

#include <array>
#include <cstdint>

enum class CpuOperation : std::uint8_t {
    ADC, AND, ASL, BCC, BCS, BEQ, BIT, BMI, BNE, BPL, BRK, BVC, BVS, CLC, CLD, CLI, CLV, CMP, CPX, CPY,
    DEC, DEX, DEY, EOR, INC, INX, INY, JMP, JSR, LDA, LDX, LDY, LSR, NOP, ORA, PHA, PHP, PLA, PLP, ROL,
    ROR, RTI, RTS, SBC, SEC, SED, SEI, STA, STX, STY, TAX, TAY, TSX, TXA, TXS, TYA,
    // The CMOS parts' own.
    BRA, PHX, PHY, PLX, PLY, STZ, TRB, TSB, RMB, SMB, BBR, BBS, WAI, STP,
    Unknown, // an undocumented opcode
};

// The operation of each opcode byte of each opcode table, by OpcodeTableIndex. The tables are
// ready only once the program runs; what is built before (another table) asks CpuOperationOf.
using CpuOperationMap = std::array<CpuOperation, 256>;
extern const std::array<CpuOperationMap, OpcodeTableCount> CpuOperationTables;
CpuOperation CpuOperationOf(const OpcodeEntry &entry);

inline const CpuOperationMap &CpuOperationsOf(Cpu cpu)
{
    return CpuOperationTables[static_cast<std::size_t>(OpcodeTableIndex(cpu))];
}

constexpr std::uint8_t FlagC = 0x01, FlagZ = 0x02, FlagI = 0x04, FlagD = 0x08, FlagB = 0x10, FlagV = 0x40, FlagN = 0x80;

struct Cpu6502 {
    std::uint16_t pc = 0;
    std::uint8_t a = 0, x = 0, y = 0, s = 0xFD, p = 0x24;
    Cpu model = Cpu::Nmos6502;
};

namespace cpu6502 {

inline void SetFlag(Cpu6502 &cpu, std::uint8_t flag, bool on)
{
    cpu.p = static_cast<std::uint8_t>(on ? cpu.p | flag : cpu.p & ~flag);
}

inline void SetZN(Cpu6502 &cpu, std::uint8_t value)
{
    cpu.p = static_cast<std::uint8_t>((cpu.p & ~(FlagZ | FlagN)) | (value == 0 ? FlagZ : 0) | (value & FlagN));
}

inline void Compare(Cpu6502 &cpu, std::uint8_t reg, std::uint8_t value)
{
    SetFlag(cpu, FlagC, reg >= value);
    SetZN(cpu, static_cast<std::uint8_t>(reg - value));
}

void AddWithCarry(Cpu6502 &cpu, std::uint8_t value);
void SubtractWithBorrow(Cpu6502 &cpu, std::uint8_t value);

} // namespace cpu6502

template <typename Memory>
void CpuPush(Cpu6502 &cpu, Memory &memory, std::uint8_t value)
{
    memory.Write(static_cast<std::uint16_t>(0x100u + cpu.s), value);
    --cpu.s;
}

template <typename Memory>
std::uint8_t CpuPull(Cpu6502 &cpu, Memory &memory)
{
    ++cpu.s;
    return memory.Read(static_cast<std::uint16_t>(0x100u + cpu.s));
}

// The address that the operand of the instruction at cpu.pc names: the data's address, a
// branch's or an indirect jump's target; 0 for modes without one.
template <typename Memory>
std::uint16_t CpuOperandAddress(const Cpu6502 &cpu, Memory &memory)
{
    const std::uint16_t at = cpu.pc;
    const AddressingMode mode = OpcodesOf(cpu.model)[memory.Read(at)].mode;
    const std::uint8_t b1 = memory.Read(static_cast<std::uint16_t>(at + 1));
    const std::uint16_t word = static_cast<std::uint16_t>(b1 | memory.Read(static_cast<std::uint16_t>(at + 2)) << 8);
    auto pointer = [&](std::uint8_t zp) {
        return static_cast<std::uint16_t>(memory.Read(zp) | memory.Read(static_cast<std::uint8_t>(zp + 1)) << 8);
    };
    switch (mode) {
    case ZeroPage: return b1;
    case ZeroPageX: return static_cast<std::uint8_t>(b1 + cpu.x);
    case ZeroPageY: return static_cast<std::uint8_t>(b1 + cpu.y);
    case Absolute: return word;
    case AbsoluteX: return static_cast<std::uint16_t>(word + cpu.x);
    case AbsoluteY: return static_cast<std::uint16_t>(word + cpu.y);
    case IndexedIndirectX: return pointer(static_cast<std::uint8_t>(b1 + cpu.x));
    case IndirectIndexedY: return static_cast<std::uint16_t>(pointer(b1) + cpu.y);
    case Indirect: // the NMOS 6502 takes the high byte from the same page, the CMOS parts from the next
        if (cpu.model != Cpu::Nmos6502)
            return static_cast<std::uint16_t>(memory.Read(word) | memory.Read(static_cast<std::uint16_t>(word + 1)) << 8);
        return static_cast<std::uint16_t>(memory.Read(word) |
                                          memory.Read(static_cast<std::uint16_t>((word & 0xFF00) | ((word + 1) & 0xFF))) << 8);
    case ZeroPageIndirect: return pointer(b1);
    case AbsoluteIndexedIndirect: {
        const auto vector = static_cast<std::uint16_t>(word + cpu.x);
        return static_cast<std::uint16_t>(memory.Read(vector) | memory.Read(static_cast<std::uint16_t>(vector + 1)) << 8);
    }
    case ZeroPageRelative: return b1; // the byte whose bit is tested
    case Relative: return static_cast<std::uint16_t>(at + 2 + static_cast<std::int8_t>(b1));
    default: return 0;
    }
}

// Runs the instruction at cpu.pc. BRK pushes the address after its signature byte and goes
// through $FFFE; an undocumented opcode only moves on by its length. STP stays where it is, as
// the part does until it is reset; WAI goes on, as though the interrupt it waits for came.
template <typename Memory>
void CpuStep(Cpu6502 &c, Memory &memory)
{
    using namespace cpu6502;
    const std::uint16_t at = c.pc;
    const std::uint8_t opcode = memory.Read(at);
    const OpcodeEntry &entry = OpcodesOf(c.model)[opcode];
    const int length = 1 + OperandBytes(entry.mode);
    const std::uint16_t address = CpuOperandAddress(c, memory);
    const std::uint8_t b1 = memory.Read(static_cast<std::uint16_t>(at + 1));
    const bool immediate = entry.mode == Immediate;
    const bool accumulator = entry.mode == Accumulator;
    auto operand = [&]() { return immediate ? b1 : memory.Read(address); };
    auto modify = [&](auto change) {
        const std::uint8_t value = change(accumulator ? c.a : memory.Read(address));
        if (accumulator)
            c.a = value;
        else
            memory.Write(address, value);
        SetZN(c, value);
    };
    auto branch = [&](bool taken) {
        if (taken)
            c.pc = address;
    };
    c.pc = static_cast<std::uint16_t>(at + length);

    switch (CpuOperationsOf(c.model)[opcode]) {
    case CpuOperation::ADC: AddWithCarry(c, operand()); break;
    case CpuOperation::SBC: SubtractWithBorrow(c, operand()); break;
    case CpuOperation::AND: c.a &= operand(); SetZN(c, c.a); break;
    case CpuOperation::ORA: c.a |= operand(); SetZN(c, c.a); break;
    case CpuOperation::EOR: c.a ^= operand(); SetZN(c, c.a); break;
    case CpuOperation::ASL: modify([&](std::uint8_t v) { SetFlag(c, FlagC, v & 0x80); return static_cast<std::uint8_t>(v << 1); }); break;
    case CpuOperation::LSR: modify([&](std::uint8_t v) { SetFlag(c, FlagC, v & 0x01); return static_cast<std::uint8_t>(v >> 1); }); break;
    case CpuOperation::ROL: modify([&](std::uint8_t v) { const int carry = c.p & FlagC; SetFlag(c, FlagC, v & 0x80); return static_cast<std::uint8_t>(v << 1 | carry); }); break;
    case CpuOperation::ROR: modify([&](std::uint8_t v) { const int carry = c.p & FlagC; SetFlag(c, FlagC, v & 0x01); return static_cast<std::uint8_t>(v >> 1 | carry << 7); }); break;
    case CpuOperation::INC: modify([](std::uint8_t v) { return static_cast<std::uint8_t>(v + 1); }); break;
    case CpuOperation::DEC: modify([](std::uint8_t v) { return static_cast<std::uint8_t>(v - 1); }); break;
    case CpuOperation::BIT: {
        const std::uint8_t v = operand();
        SetFlag(c, FlagZ, (c.a & v) == 0);
        if (immediate) // the CMOS parts' BIT # sets Z alone
            break;
        SetFlag(c, FlagN, v & 0x80);
        SetFlag(c, FlagV, v & 0x40);
        break;
    }
    case CpuOperation::BCC: branch(!(c.p & FlagC)); break;
    case CpuOperation::BCS: branch(c.p & FlagC); break;
    case CpuOperation::BEQ: branch(c.p & FlagZ); break;
    case CpuOperation::BNE: branch(!(c.p & FlagZ)); break;
    case CpuOperation::BMI: branch(c.p & FlagN); break;
    case CpuOperation::BPL: branch(!(c.p & FlagN)); break;
    case CpuOperation::BVC: branch(!(c.p & FlagV)); break;
    case CpuOperation::BVS: branch(c.p & FlagV); break;
    case CpuOperation::CLC: SetFlag(c, FlagC, false); break;
    case CpuOperation::CLD: SetFlag(c, FlagD, false); break;
    case CpuOperation::CLI: SetFlag(c, FlagI, false); break;
    case CpuOperation::CLV: SetFlag(c, FlagV, false); break;
    case CpuOperation::SEC: SetFlag(c, FlagC, true); break;
    case CpuOperation::SED: SetFlag(c, FlagD, true); break;
    case CpuOperation::SEI: SetFlag(c, FlagI, true); break;
    case CpuOperation::CMP: Compare(c, c.a, operand()); break;
    case CpuOperation::CPX: Compare(c, c.x, operand()); break;
    case CpuOperation::CPY: Compare(c, c.y, operand()); break;
    case CpuOperation::DEX: SetZN(c, --c.x); break;
    case CpuOperation::DEY: SetZN(c, --c.y); break;
    case CpuOperation::INX: SetZN(c, ++c.x); break;
    case CpuOperation::INY: SetZN(c, ++c.y); break;
    case CpuOperation::LDA: c.a = operand(); SetZN(c, c.a); break;
    case CpuOperation::LDX: c.x = operand(); SetZN(c, c.x); break;
    case CpuOperation::LDY: c.y = operand(); SetZN(c, c.y); break;
    case CpuOperation::STA: memory.Write(address, c.a); break;
    case CpuOperation::STX: memory.Write(address, c.x); break;
    case CpuOperation::STY: memory.Write(address, c.y); break;
    case CpuOperation::TAX: c.x = c.a; SetZN(c, c.x); break;
    case CpuOperation::TAY: c.y = c.a; SetZN(c, c.y); break;
    case CpuOperation::TXA: c.a = c.x; SetZN(c, c.a); break;
    case CpuOperation::TYA: c.a = c.y; SetZN(c, c.a); break;
    case CpuOperation::TSX: c.x = c.s; SetZN(c, c.x); break;
    case CpuOperation::TXS: c.s = c.x; break;
    case CpuOperation::PHA: CpuPush(c, memory, c.a); break;
    case CpuOperation::PHP: CpuPush(c, memory, static_cast<std::uint8_t>(c.p | 0x30)); break;
    case CpuOperation::PLA: c.a = CpuPull(c, memory); SetZN(c, c.a); break;
    case CpuOperation::PLP: c.p = static_cast<std::uint8_t>((CpuPull(c, memory) & ~FlagB) | 0x20); break;
    case CpuOperation::NOP: break;
    case CpuOperation::JMP: c.pc = entry.mode != Absolute ? address : static_cast<std::uint16_t>(b1 | memory.Read(static_cast<std::uint16_t>(at + 2)) << 8); break;
    case CpuOperation::JSR:
        CpuPush(c, memory, static_cast<std::uint8_t>((at + 2) >> 8));
        CpuPush(c, memory, static_cast<std::uint8_t>(at + 2));
        c.pc = address;
        break;
    case CpuOperation::RTS: {
        const std::uint8_t low = CpuPull(c, memory);
        c.pc = static_cast<std::uint16_t>((low | CpuPull(c, memory) << 8) + 1);
        break;
    }
    case CpuOperation::RTI: {
        c.p = static_cast<std::uint8_t>((CpuPull(c, memory) & ~FlagB) | 0x20);
        const std::uint8_t low = CpuPull(c, memory);
        c.pc = static_cast<std::uint16_t>(low | CpuPull(c, memory) << 8);
        break;
    }
    case CpuOperation::BRK: {
        const std::uint16_t next = static_cast<std::uint16_t>(at + 2);
        CpuPush(c, memory, static_cast<std::uint8_t>(next >> 8));
        CpuPush(c, memory, static_cast<std::uint8_t>(next));
        CpuPush(c, memory, static_cast<std::uint8_t>(c.p | 0x30));
        SetFlag(c, FlagI, true);
        if (c.model != Cpu::Nmos6502)
            SetFlag(c, FlagD, false);
        c.pc = static_cast<std::uint16_t>(memory.Read(0xFFFE) | memory.Read(0xFFFF) << 8);
        break;
    }
    case CpuOperation::BRA: c.pc = address; break;
    case CpuOperation::PHX: CpuPush(c, memory, c.x); break;
    case CpuOperation::PHY: CpuPush(c, memory, c.y); break;
    case CpuOperation::PLX: c.x = CpuPull(c, memory); SetZN(c, c.x); break;
    case CpuOperation::PLY: c.y = CpuPull(c, memory); SetZN(c, c.y); break;
    case CpuOperation::STZ: memory.Write(address, 0); break;
    case CpuOperation::TRB:
    case CpuOperation::TSB: {
        const std::uint8_t v = memory.Read(address);
        SetFlag(c, FlagZ, (c.a & v) == 0);
        const bool set = CpuOperationsOf(c.model)[opcode] == CpuOperation::TSB;
        memory.Write(address, static_cast<std::uint8_t>(set ? v | c.a : v & ~c.a));
        break;
    }
    // The bit number is in the opcode's top bits after the first: RMB0 $07, RMB7 $77, SMB0 $87.
    case CpuOperation::RMB: memory.Write(address, static_cast<std::uint8_t>(memory.Read(address) & ~(1 << ((opcode >> 4) & 7)))); break;
    case CpuOperation::SMB: memory.Write(address, static_cast<std::uint8_t>(memory.Read(address) | 1 << ((opcode >> 4) & 7))); break;
    case CpuOperation::BBR:
    case CpuOperation::BBS: {
        const bool bit = (memory.Read(address) >> ((opcode >> 4) & 7)) & 1;
        if (bit == (opcode >= 0x80))
            c.pc = static_cast<std::uint16_t>(at + 3 + static_cast<std::int8_t>(memory.Read(static_cast<std::uint16_t>(at + 2))));
        break;
    }
    case CpuOperation::WAI: break;
    case CpuOperation::STP: c.pc = at; break;
    case CpuOperation::Unknown: break;
    }
}

// An interrupt request or NMI taken: the return address and the flags pushed (B clear), I set,
// and on through `vector`.
template <typename Memory>
void CpuInterrupt(Cpu6502 &c, Memory &memory, std::uint16_t vector)
{
    CpuPush(c, memory, static_cast<std::uint8_t>(c.pc >> 8));
    CpuPush(c, memory, static_cast<std::uint8_t>(c.pc));
    CpuPush(c, memory, static_cast<std::uint8_t>((c.p & ~FlagB) | 0x20));
    cpu6502::SetFlag(c, FlagI, true);
    c.pc = static_cast<std::uint16_t>(memory.Read(vector) | memory.Read(static_cast<std::uint16_t>(vector + 1)) << 8);
}
