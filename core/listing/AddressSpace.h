#pragma once
// The state every command works on: the image of the 6502 address space, one mark per address,
// the range the loaded program occupies, the address picked by the last right-click and the
// processor.

#include "CpuFamily.h"

#include <array>
#include <cstdint>

enum class MarkKind : std::uint8_t { Code = 0, Byte = 1, Word = 2 };

constexpr std::int32_t AddressSpaceSize = 65536;
// One entry more than there are addresses; the last one is never read or written.
constexpr std::int32_t MarkMapSize = 65537;

using AddressSpace = std::array<std::uint8_t, AddressSpaceSize>;
using MarkMap = std::array<MarkKind, MarkMapSize>;

// The program occupies RangeStart up to RangeEnd - 1; 0 <= RangeStart <= RangeEnd <= 65,536.
struct LoadedRange {
    std::int32_t RangeStart = 0;
    std::int32_t RangeEnd = 0;
};

// Everything the shell owns about the program. Zero image, all marks Code, nothing loaded,
// nothing selected. About 128 KiB: keep one per run (or per test), never copy it in a hot path.
struct ProgramState {
    AddressSpace addressSpace{};
    MarkMap markMap{};
    LoadedRange range{};
    std::int32_t selectedAddress = -1;
    // The processor the program runs on, whose opcode table every layer reads: the window's is
    // always the NMOS 6502; kelvane-list's --cpu picks another.
    Cpu cpu = Cpu::Nmos6502;
};

// Writes the mark(s) of one mark command at `address` (0..65,535). A word mark also claims the
// next address, wrapping at the top of memory, so the walk lists the word as one item.
void SetMark(MarkMap &marks, std::int32_t address, MarkKind kind);
