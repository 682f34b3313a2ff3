#include "Machine.h"

#include "OpcodeTable.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

enum Operation : std::uint8_t {
    ADC, AND, ASL, BCC, BCS, BEQ, BIT, BMI, BNE, BPL, BRK, BVC, BVS, CLC, CLD, CLI, CLV, CMP, CPX, CPY,
    DEC, DEX, DEY, EOR, INC, INX, INY, JMP, JSR, LDA, LDX, LDY, LSR, NOP, ORA, PHA, PHP, PLA, PLP, ROL,
    ROR, RTI, RTS, SBC, SEC, SED, SEI, STA, STX, STY, TAX, TAY, TSX, TXA, TXS, TYA, Unknown,
};

constexpr const char *OperationNames[] = {
    "ADC", "AND", "ASL", "BCC", "BCS", "BEQ", "BIT", "BMI", "BNE", "BPL", "BRK", "BVC", "BVS", "CLC", "CLD", "CLI", "CLV", "CMP", "CPX", "CPY",
    "DEC", "DEX", "DEY", "EOR", "INC", "INX", "INY", "JMP", "JSR", "LDA", "LDX", "LDY", "LSR", "NOP", "ORA", "PHA", "PHP", "PLA", "PLP", "ROL",
    "ROR", "RTI", "RTS", "SBC", "SEC", "SED", "SEI", "STA", "STX", "STY", "TAX", "TAY", "TSX", "TXA", "TXS", "TYA",
};

std::array<Operation, 256> MakeOperations()
{
    std::array<Operation, 256> operations{};
    for (int op = 0; op < 256; ++op) {
        operations[static_cast<std::size_t>(op)] = Unknown;
        const OpcodeEntry &entry = OpcodeTable[static_cast<std::size_t>(op)];
        if (entry.undocumented == Undocumented)
            continue;
        for (int i = 0; i < Unknown; ++i)
            if (std::strcmp(entry.mnemonic, OperationNames[i]) == 0)
                operations[static_cast<std::size_t>(op)] = static_cast<Operation>(i);
    }
    return operations;
}

constexpr std::uint8_t FlagC = 0x01, FlagZ = 0x02, FlagI = 0x04, FlagD = 0x08, FlagV = 0x40, FlagN = 0x80;

struct Cpu {
    std::array<std::uint8_t, AddressSpaceSize> memory{};
    std::uint16_t pc = 0;
    std::uint8_t a = 0, x = 0, y = 0, s = 0xFD, p = 0x24;
    std::uint8_t raster = 0;
};

std::uint8_t Read(Cpu &cpu, std::uint32_t address)
{
    address &= 0xFFFF;
    if (address == 0xD012) // the raster line moves on, so waiting for one ends
        return ++cpu.raster;
    return cpu.memory[address];
}

void Write(Cpu &cpu, std::uint32_t address, std::uint8_t value)
{
    cpu.memory[address & 0xFFFF] = value;
}

void Push(Cpu &cpu, std::uint8_t value)
{
    cpu.memory[0x100u + cpu.s] = value;
    --cpu.s;
}

std::uint8_t Pull(Cpu &cpu)
{
    ++cpu.s;
    return cpu.memory[0x100u + cpu.s];
}

void SetZN(Cpu &cpu, std::uint8_t value)
{
    cpu.p = static_cast<std::uint8_t>((cpu.p & ~(FlagZ | FlagN)) | (value == 0 ? FlagZ : 0) | (value & FlagN));
}

void SetFlag(Cpu &cpu, std::uint8_t flag, bool on)
{
    cpu.p = static_cast<std::uint8_t>(on ? cpu.p | flag : cpu.p & ~flag);
}

void Compare(Cpu &cpu, std::uint8_t reg, std::uint8_t value)
{
    SetFlag(cpu, FlagC, reg >= value);
    SetZN(cpu, static_cast<std::uint8_t>(reg - value));
}

void AddWithCarry(Cpu &cpu, std::uint8_t value)
{
    const unsigned sum = cpu.a + value + (cpu.p & FlagC);
    SetFlag(cpu, FlagV, (~(cpu.a ^ value) & (cpu.a ^ sum) & 0x80) != 0);
    if (cpu.p & FlagD) {
        unsigned low = (cpu.a & 0x0F) + (value & 0x0F) + (cpu.p & FlagC);
        unsigned high = (cpu.a & 0xF0) + (value & 0xF0);
        if (low > 9) {
            low += 6;
            high += 0x10;
        }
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

void SubtractWithBorrow(Cpu &cpu, std::uint8_t value)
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
        SetFlag(cpu, FlagC, difference < 0x100);
        if (high < 0)
            high += 10;
        cpu.a = static_cast<std::uint8_t>((high << 4) | (low & 0x0F));
        SetZN(cpu, cpu.a);
        return;
    }
    AddWithCarry(cpu, static_cast<std::uint8_t>(~value));
}

std::string Hex4Text(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
    return text;
}

} // namespace

MachineRun RunMachine(const ProgramState &state, std::int32_t entry, long long limit)
{
    static const std::array<Operation, 256> operations = MakeOperations();
    MachineRun run;
    run.executed.assign(AddressSpaceSize, false);
    auto cpu = std::make_unique<Cpu>();
    std::memcpy(cpu->memory.data(), state.addressSpace.data(), AddressSpaceSize);
    const std::int32_t start = state.range.RangeStart;
    const std::int32_t end = state.range.RangeEnd;
    auto inRange = [&](std::uint32_t address) { return static_cast<std::int32_t>(address) >= start && static_cast<std::int32_t>(address) < end; };
    // What the C64's KERNAL would have set up before SYS: the screen and colour line pointers
    // of the top line, the cursor at its start, the screen at $0400.
    auto pointRow = [](Cpu &c) {
        const unsigned line = 40u * c.memory[0xD6];
        c.memory[0xD1] = static_cast<std::uint8_t>(line);
        c.memory[0xD2] = static_cast<std::uint8_t>(0x04 + (line >> 8));
        c.memory[0xF3] = static_cast<std::uint8_t>(line);
        c.memory[0xF4] = static_cast<std::uint8_t>(0xD8 + (line >> 8));
    };
    cpu->memory[0xD3] = 0;
    cpu->memory[0xD6] = 0;
    cpu->memory[0x0288] = 0x04;
    cpu->memory[0x0286] = 0x0E;
    pointRow(*cpu);
    // The ROM routines whose answers the cc65 library relies on; every other one does nothing.
    auto callRom = [&](std::uint16_t routine) {
        Cpu &c = *cpu;
        if (routine == 0xFFED) { // SCREEN: 40 columns, 25 rows
            c.x = 40;
            c.y = 25;
        } else if (routine == 0xFFF0 && (c.p & FlagC)) { // PLOT, read the cursor
            c.x = c.memory[0xD6];
            c.y = c.memory[0xD3];
        } else if (routine == 0xFFF0) { // PLOT, set the cursor
            c.memory[0xD6] = static_cast<std::uint8_t>(c.x % 25);
            c.memory[0xD3] = static_cast<std::uint8_t>(c.y % 40);
            pointRow(c);
        } else {
            c.a = 0;
        }
        SetFlag(c, FlagC, false);
    };
    const std::uint8_t entryStack = cpu->s;
    cpu->pc = static_cast<std::uint16_t>(entry);

    // Leaving the program other than by JSR: a jump into the ROM ends in that routine's RTS,
    // and a return to where the program was started from ends the run.
    auto leaveProgram = [&]() {
        if (cpu->s == entryStack)
            return false;
        callRom(cpu->pc);
        const std::uint8_t low = Pull(*cpu);
        cpu->pc = static_cast<std::uint16_t>((low | Pull(*cpu) << 8) + 1);
        return true;
    };

    // The last instructions run, for telling why a run went astray.
    std::array<std::uint16_t, 16> recent{};
    for (; run.instructions < limit; ++run.instructions) {
        if (!inRange(cpu->pc)) {
            if (!leaveProgram()) {
                run.stoppedBy = "returned";
                return run;
            }
            continue;
        }
        Cpu &c = *cpu;
        const std::uint16_t at = c.pc;
        const std::uint8_t opcode = c.memory[at];
        const OpcodeEntry &entryInfo = OpcodeTable[opcode];
        const Operation operation = operations[opcode];
        const int length = 1 + OperandBytes(entryInfo.mode);
        if (operation == Unknown || operation == BRK) {
            run.stoppedBy = std::string("opcode ") + entryInfo.mnemonic + " at $" + Hex4Text(at) + " after";
            for (std::size_t i = 0; i < recent.size(); ++i)
                run.stoppedBy += " $" + Hex4Text(recent[(static_cast<std::size_t>(run.instructions) + i) % recent.size()]);
            return run;
        }
        recent[static_cast<std::size_t>(run.instructions) % recent.size()] = at;
        for (int i = 0; i < length; ++i)
            if (inRange(at + static_cast<unsigned>(i)))
                run.executed[at + static_cast<unsigned>(i)] = true;

        const std::uint8_t b1 = c.memory[(at + 1) & 0xFFFF];
        const std::uint16_t word = static_cast<std::uint16_t>(b1 | c.memory[(at + 2) & 0xFFFF] << 8);
        std::uint32_t address = 0;
        switch (entryInfo.mode) {
        case ZeroPage: address = b1; break;
        case ZeroPageX: address = (b1 + c.x) & 0xFF; break;
        case ZeroPageY: address = (b1 + c.y) & 0xFF; break;
        case Absolute: address = word; break;
        case AbsoluteX: address = (word + c.x) & 0xFFFF; break;
        case AbsoluteY: address = (word + c.y) & 0xFFFF; break;
        case IndexedIndirectX: {
            const std::uint8_t pointer = static_cast<std::uint8_t>(b1 + c.x);
            address = c.memory[pointer] | c.memory[static_cast<std::uint8_t>(pointer + 1)] << 8;
            break;
        }
        case IndirectIndexedY:
            address = ((c.memory[b1] | c.memory[static_cast<std::uint8_t>(b1 + 1)] << 8) + c.y) & 0xFFFF;
            break;
        case Indirect: // the 6502 takes the high byte from the same page
            address = c.memory[word] | c.memory[(word & 0xFF00) | ((word + 1) & 0xFF)] << 8;
            break;
        case Relative: address = (at + 2 + static_cast<std::int8_t>(b1)) & 0xFFFF; break;
        default: break;
        }
        const bool immediate = entryInfo.mode == Immediate;
        const bool accumulator = entryInfo.mode == Accumulator;
        auto operand = [&]() { return immediate ? b1 : Read(c, address); };
        auto modify = [&](auto change) {
            const std::uint8_t value = change(accumulator ? c.a : Read(c, address));
            if (accumulator)
                c.a = value;
            else
                Write(c, address, value);
            SetZN(c, value);
        };
        auto branch = [&](bool taken) {
            if (taken)
                c.pc = static_cast<std::uint16_t>(address);
        };
        c.pc = static_cast<std::uint16_t>(at + length);

        switch (operation) {
        case ADC: AddWithCarry(c, operand()); break;
        case SBC: SubtractWithBorrow(c, operand()); break;
        case AND: c.a &= operand(); SetZN(c, c.a); break;
        case ORA: c.a |= operand(); SetZN(c, c.a); break;
        case EOR: c.a ^= operand(); SetZN(c, c.a); break;
        case ASL: modify([&](std::uint8_t v) { SetFlag(c, FlagC, v & 0x80); return static_cast<std::uint8_t>(v << 1); }); break;
        case LSR: modify([&](std::uint8_t v) { SetFlag(c, FlagC, v & 0x01); return static_cast<std::uint8_t>(v >> 1); }); break;
        case ROL: modify([&](std::uint8_t v) { const int carry = c.p & FlagC; SetFlag(c, FlagC, v & 0x80); return static_cast<std::uint8_t>(v << 1 | carry); }); break;
        case ROR: modify([&](std::uint8_t v) { const int carry = c.p & FlagC; SetFlag(c, FlagC, v & 0x01); return static_cast<std::uint8_t>(v >> 1 | carry << 7); }); break;
        case INC: modify([](std::uint8_t v) { return static_cast<std::uint8_t>(v + 1); }); break;
        case DEC: modify([](std::uint8_t v) { return static_cast<std::uint8_t>(v - 1); }); break;
        case BIT: {
            const std::uint8_t v = operand();
            SetFlag(c, FlagZ, (c.a & v) == 0);
            SetFlag(c, FlagN, v & 0x80);
            SetFlag(c, FlagV, v & 0x40);
            break;
        }
        case BCC: branch(!(c.p & FlagC)); break;
        case BCS: branch(c.p & FlagC); break;
        case BEQ: branch(c.p & FlagZ); break;
        case BNE: branch(!(c.p & FlagZ)); break;
        case BMI: branch(c.p & FlagN); break;
        case BPL: branch(!(c.p & FlagN)); break;
        case BVC: branch(!(c.p & FlagV)); break;
        case BVS: branch(c.p & FlagV); break;
        case CLC: SetFlag(c, FlagC, false); break;
        case CLD: SetFlag(c, FlagD, false); break;
        case CLI: SetFlag(c, FlagI, false); break;
        case CLV: SetFlag(c, FlagV, false); break;
        case SEC: SetFlag(c, FlagC, true); break;
        case SED: SetFlag(c, FlagD, true); break;
        case SEI: SetFlag(c, FlagI, true); break;
        case CMP: Compare(c, c.a, operand()); break;
        case CPX: Compare(c, c.x, operand()); break;
        case CPY: Compare(c, c.y, operand()); break;
        case DEX: SetZN(c, --c.x); break;
        case DEY: SetZN(c, --c.y); break;
        case INX: SetZN(c, ++c.x); break;
        case INY: SetZN(c, ++c.y); break;
        case LDA: c.a = operand(); SetZN(c, c.a); break;
        case LDX: c.x = operand(); SetZN(c, c.x); break;
        case LDY: c.y = operand(); SetZN(c, c.y); break;
        case STA: Write(c, address, c.a); break;
        case STX: Write(c, address, c.x); break;
        case STY: Write(c, address, c.y); break;
        case TAX: c.x = c.a; SetZN(c, c.x); break;
        case TAY: c.y = c.a; SetZN(c, c.y); break;
        case TXA: c.a = c.x; SetZN(c, c.a); break;
        case TYA: c.a = c.y; SetZN(c, c.a); break;
        case TSX: c.x = c.s; SetZN(c, c.x); break;
        case TXS: c.s = c.x; break;
        case PHA: Push(c, c.a); break;
        case PHP: Push(c, c.p | 0x30); break;
        case PLA: c.a = Pull(c); SetZN(c, c.a); break;
        case PLP: c.p = static_cast<std::uint8_t>((Pull(c) & ~0x10) | 0x20); break;
        case NOP: break;
        case JMP: c.pc = static_cast<std::uint16_t>(entryInfo.mode == Indirect ? address : word); break;
        case JSR:
            if (!inRange(word)) {
                callRom(word);
                break;
            }
            Push(c, static_cast<std::uint8_t>((at + 2) >> 8));
            Push(c, static_cast<std::uint8_t>(at + 2));
            c.pc = word;
            break;
        case RTS: {
            if (c.s == entryStack) {
                run.stoppedBy = "returned";
                return run;
            }
            const std::uint8_t low = Pull(c);
            c.pc = static_cast<std::uint16_t>((low | Pull(c) << 8) + 1);
            break;
        }
        case RTI: {
            c.p = static_cast<std::uint8_t>((Pull(c) & ~0x10) | 0x20);
            const std::uint8_t low = Pull(c);
            c.pc = static_cast<std::uint16_t>(low | Pull(c) << 8);
            break;
        }
        case BRK:
        case Unknown: break;
        }
    }
    run.stoppedBy = "limit";
    return run;
}
