#include "Machine.h"

#include "Cpu6502.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct Ram {
    std::array<std::uint8_t, AddressSpaceSize> bytes{};
    std::uint8_t raster = 0;
    const std::vector<MachineArea> *watched = nullptr;
    std::vector<MachineWrite> *writes = nullptr;

    std::uint8_t Read(std::uint16_t address)
    {
        if (address == 0xD012) // the raster line moves on, so waiting for one ends
            return ++raster;
        return bytes[address];
    }
    void Write(std::uint16_t address, std::uint8_t value)
    {
        bytes[address] = value;
        for (const MachineArea &area : *watched)
            if (address >= area.first && address <= area.last)
                writes->push_back({address, value});
    }
};

// Where the C64's KERNAL ends its interrupt handling: the registers it saved pulled, then RTI.
bool IsKernalInterruptExit(std::uint16_t address)
{
    return address == 0xEA31 || address == 0xEA81 || address == 0xFEBC;
}

std::string Hex4Text(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
    return text;
}

} // namespace

MachineRun RunMachine(const ProgramState &state, std::int32_t entry, long long limit, const MachineOptions &options)
{
    MachineRun run;
    run.executed.assign(AddressSpaceSize, false);
    run.read.assign(AddressSpaceSize, false);
    auto ram = std::make_unique<Ram>();
    Ram &memory = *ram;
    memory.watched = &options.watched;
    memory.writes = &run.writes;
    std::memcpy(memory.bytes.data(), state.addressSpace.data(), AddressSpaceSize);
    Cpu6502 cpu;
    cpu.model = state.cpu;
    const std::int32_t start = state.range.RangeStart;
    const std::int32_t end = state.range.RangeEnd;
    auto inRange = [&](std::uint32_t address) { return static_cast<std::int32_t>(address) >= start && static_cast<std::int32_t>(address) < end; };
    auto runsAt = [&](std::uint32_t address) {
        for (const MachineArea &area : options.runnable)
            if (address >= area.first && address <= area.last)
                return true;
        return inRange(address);
    };
    auto vectorAt = [&](std::uint16_t vector) {
        return static_cast<std::uint16_t>(memory.bytes[vector] | memory.bytes[static_cast<std::uint16_t>(vector + 1)] << 8);
    };
    // What the C64's KERNAL would have set up before SYS: the screen and colour line pointers
    // of the top line, the cursor at its start, the screen at $0400, and its own handlers in
    // the RAM vectors.
    auto pointRow = [&]() {
        const unsigned line = 40u * memory.bytes[0xD6];
        memory.bytes[0xD1] = static_cast<std::uint8_t>(line);
        memory.bytes[0xD2] = static_cast<std::uint8_t>(0x04 + (line >> 8));
        memory.bytes[0xF3] = static_cast<std::uint8_t>(line);
        memory.bytes[0xF4] = static_cast<std::uint8_t>(0xD8 + (line >> 8));
    };
    if (!options.flat && !options.atari) {
        memory.bytes[0xD3] = 0;
        memory.bytes[0xD6] = 0;
        memory.bytes[0x0288] = 0x04;
        memory.bytes[0x0286] = 0x0E;
        pointRow();
        const std::uint8_t handlers[] = {0x31, 0xEA, 0x66, 0xFE, 0x47, 0xFE}; // IRQ, BRK, NMI
        for (std::size_t i = 0; i < sizeof handlers; ++i)
            if (!inRange(0x0314 + static_cast<unsigned>(i)))
                memory.bytes[0x0314 + i] = handlers[i];
    }
    // A put of the Atari's CIO on the channel in X: of A alone where the buffer's length is 0,
    // otherwise of the buffer, a record ending at its EOL.
    auto printCio = [&]() {
        const unsigned channel = cpu.x & 0x70;
        const std::uint8_t command = memory.bytes[0x0342 + channel];
        if (command != 0x09 && command != 0x0B)
            return;
        const unsigned length = memory.bytes[0x0348 + channel] | memory.bytes[0x0349 + channel] << 8;
        if (length == 0) {
            run.printed += static_cast<char>(cpu.a);
            return;
        }
        const unsigned buffer = memory.bytes[0x0344 + channel] | memory.bytes[0x0345 + channel] << 8;
        for (unsigned i = 0; i < length; ++i) {
            const std::uint8_t c = memory.bytes[(buffer + i) & 0xFFFF];
            run.printed += static_cast<char>(c);
            if (command == 0x09 && c == 0x9B)
                break;
        }
    };
    // The ROM routines whose answers the cc65 library relies on; every other one does nothing.
    auto callRom = [&](std::uint16_t routine) {
        if (!options.flat && !options.atari && routine == 0xFFD2) // CHROUT
            run.printed += static_cast<char>(cpu.a);
        if (options.atari && routine == 0xE456)
            printCio();
        if (routine == 0xFFED) { // SCREEN: 40 columns, 25 rows
            cpu.x = 40;
            cpu.y = 25;
        } else if (routine == 0xFFF0 && (cpu.p & FlagC)) { // PLOT, read the cursor
            cpu.x = memory.bytes[0xD6];
            cpu.y = memory.bytes[0xD3];
        } else if (routine == 0xFFF0) { // PLOT, set the cursor
            memory.bytes[0xD6] = static_cast<std::uint8_t>(cpu.x % 25);
            memory.bytes[0xD3] = static_cast<std::uint8_t>(cpu.y % 40);
            pointRow();
        } else if (options.atari && routine == 0xE45C && (cpu.a == 6 || cpu.a == 7)) { // SETVBV
            const std::uint16_t vector = cpu.a == 6 ? 0x0222 : 0x0224; // VVBLKI, VVBLKD
            memory.bytes[vector] = cpu.y;
            memory.bytes[vector + 1] = cpu.x;
        } else {
            cpu.a = 0;
        }
        cpu6502::SetFlag(cpu, FlagC, false);
    };
    const std::uint8_t entryStack = cpu.s;
    cpu.pc = static_cast<std::uint16_t>(entry);
    // The KERNAL's way into a handler of the program: the registers saved after what the 6502
    // pushed, then on through the RAM vector.
    auto kernalHandler = [&](std::uint16_t vector) {
        CpuPush(cpu, memory, cpu.a);
        CpuPush(cpu, memory, cpu.x);
        CpuPush(cpu, memory, cpu.y);
        cpu.pc = vectorAt(vector);
    };

    // Leaving the program other than by JSR: the KERNAL's end of an interrupt pulls what its
    // start saved and returns from it; a jump into the ROM ends in that routine's RTS; a
    // return to where the program was started from ends the run.
    auto leaveProgram = [&]() {
        if (options.flat)
            return false;
        if (options.atari && cpu.pc == 0xE45F) { // SYSVBV: on to the deferred handler, if any
            cpu.pc = inRange(vectorAt(0x0224)) ? vectorAt(0x0224) : 0xE462;
            return true;
        }
        if (options.atari ? cpu.pc == 0xE462 : IsKernalInterruptExit(cpu.pc)) {
            cpu.y = CpuPull(cpu, memory);
            cpu.x = CpuPull(cpu, memory);
            cpu.a = CpuPull(cpu, memory);
            cpu.p = static_cast<std::uint8_t>((CpuPull(cpu, memory) & ~FlagB) | 0x20);
            const std::uint8_t low = CpuPull(cpu, memory);
            cpu.pc = static_cast<std::uint16_t>(low | CpuPull(cpu, memory) << 8);
            return true;
        }
        // A jump into the ROM from the top level still does the routine's work, then returns.
        callRom(cpu.pc);
        if (cpu.s == entryStack)
            return false;
        const std::uint8_t low = CpuPull(cpu, memory);
        cpu.pc = static_cast<std::uint16_t>((low | CpuPull(cpu, memory) << 8) + 1);
        return true;
    };

    // The last instructions run, for telling why a run went astray.
    std::array<std::uint16_t, 16> recent{};
    auto stop = [&](const std::string &why) {
        run.stoppedBy = why + " after";
        for (std::size_t i = 0; i < recent.size(); ++i)
            run.stoppedBy += " $" + Hex4Text(recent[(static_cast<std::size_t>(run.instructions) + i) % recent.size()]);
    };
    for (; run.instructions < limit; ++run.instructions) {
        if (options.trap >= 0 && cpu.pc == options.trap) {
            run.stoppedBy = "trap";
            return run;
        }
        const long long counted = run.instructions - options.irqDelay;
        const bool due = options.irqEvery > 0 && counted >= 0 && counted % options.irqEvery == options.irqEvery - 1;
        if (due && (options.atari || !(cpu.p & FlagI))) {
            if (options.flat) {
                CpuInterrupt(cpu, memory, 0xFFFE);
            } else if (options.atari) {
                // The vertical blank: an NMI, whatever I says, where the program has a handler.
                const std::uint16_t vector = inRange(vectorAt(0x0222)) ? 0x0222 : 0x0224;
                if (inRange(vectorAt(vector))) {
                    CpuInterrupt(cpu, memory, 0xFFFA);
                    kernalHandler(vector);
                }
            } else if (inRange(vectorAt(0x0314))) {
                CpuInterrupt(cpu, memory, 0xFFFE);
                kernalHandler(0x0314);
            }
        }
        if (!runsAt(cpu.pc)) {
            if (!leaveProgram()) {
                run.stoppedBy = options.flat ? "left the program" : "returned";
                return run;
            }
            continue;
        }
        const std::uint16_t at = cpu.pc;
        const std::uint8_t opcode = memory.bytes[at];
        const OpcodeEntry &entryInfo = OpcodesOf(state.cpu)[opcode];
        const CpuOperation operation = CpuOperationsOf(state.cpu)[opcode];
        const int length = 1 + OperandBytes(entryInfo.mode);
        if (operation == CpuOperation::Unknown || operation == CpuOperation::STP) {
            stop(std::string("opcode ") + entryInfo.mnemonic + " at $" + Hex4Text(at));
            return run;
        }
        recent[static_cast<std::size_t>(run.instructions) % recent.size()] = at;
        if (options.recordPath)
            run.path.push_back(at);
        for (int i = 0; i < length; ++i)
            if (inRange(at + static_cast<unsigned>(i)))
                run.executed[at + static_cast<unsigned>(i)] = true;
        const std::uint16_t word = static_cast<std::uint16_t>(memory.bytes[(at + 1) & 0xFFFF] | memory.bytes[(at + 2) & 0xFFFF] << 8);
        if (operation == CpuOperation::JMP && entryInfo.mode == Absolute && word == at) {
            run.stoppedBy = "trap"; // JMP to itself: the end of a test, waiting for ever
            return run;
        }
        if (operation == CpuOperation::BRK && !options.flat) {
            // The KERNAL's BRK: the handler in its vector, or BASIC's warm start, which ends the run.
            CpuStep(cpu, memory);
            if (!inRange(vectorAt(0x0316))) {
                stop("BRK at $" + Hex4Text(at));
                return run;
            }
            kernalHandler(0x0316);
            continue;
        }
        if (operation == CpuOperation::JSR && !runsAt(word) && !options.flat) {
            callRom(word);
            cpu.pc = static_cast<std::uint16_t>(at + 3);
            continue;
        }
        if (operation == CpuOperation::RTS && cpu.s == entryStack && !options.flat) {
            run.stoppedBy = "returned";
            return run;
        }
        const bool readsOperand = entryInfo.mode != Implied && entryInfo.mode != Immediate && entryInfo.mode != Accumulator &&
                                  entryInfo.mode != Relative && operation != CpuOperation::JMP && operation != CpuOperation::JSR &&
                                  operation != CpuOperation::STA && operation != CpuOperation::STX && operation != CpuOperation::STY &&
                                  operation != CpuOperation::STZ;
        if (readsOperand)
            run.read[CpuOperandAddress(cpu, memory)] = true;
        CpuStep(cpu, memory);
    }
    run.stoppedBy = "limit";
    return run;
}
