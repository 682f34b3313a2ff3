#pragma once
// The processors a program may be listed for: the NMOS 6502, whose table is the window's, and the
// CMOS parts. Each has its opcode table; the 65C02 and the 65SC02 share one, as their sets are
// the same.

#include "OpcodeTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

enum class Cpu : std::uint8_t { Nmos6502 = 0, Cmos65C02 = 1, Cmos65SC02 = 2, Rockwell65C02 = 3, Wdc65C02 = 4 };
constexpr int CpuCount = 5;

// The opcode tables, in the order of OpcodeTableIndex.
constexpr int OpcodeTableCount = 4;

constexpr int OpcodeTableIndex(Cpu cpu)
{
    switch (cpu) {
    case Cpu::Nmos6502: return 0;
    case Cpu::Cmos65C02:
    case Cpu::Cmos65SC02: return 1;
    case Cpu::Rockwell65C02: return 2;
    case Cpu::Wdc65C02: return 3;
    }
    return 0;
}

const OpcodeMap &OpcodesOf(Cpu cpu);
const OpcodeMap &OpcodesAt(int tableIndex);

// "6502", "65c02", "65sc02", "r65c02" or "w65c02", as ACME and 64tass name them; false for
// anything else.
bool ParseCpu(std::string_view text, Cpu &cpu);
std::string_view CpuName(Cpu cpu);
// The names, for a message: "6502, 65c02, 65sc02, r65c02 or w65c02".
std::string_view CpuNameList();

// What `make` works out for each opcode table, made once: the tables that each layer derives
// from the opcodes (the listing's texts, the tracer's facts, the writer's templates).
template <typename Make, std::size_t... Index>
auto EveryOpcodeTable(Make make, std::index_sequence<Index...>)
{
    return std::array{make(OpcodesAt(static_cast<int>(Index)))...};
}
template <typename Make>
auto EveryOpcodeTable(Make make)
{
    return EveryOpcodeTable(make, std::make_index_sequence<OpcodeTableCount>{});
}

// What `make` (given the table's index) works out for the processor's opcode table, made at the
// first use of that table: the writer's tables for each assembler are many, and most runs
// want one processor's. Each `make` is its own lambda, and so has its own store.
template <typename Make>
const auto &OncePerOpcodeTable(Cpu cpu, Make make)
{
    using Made = decltype(make(0));
    static std::once_flag once[OpcodeTableCount];
    static std::unique_ptr<const Made> made[OpcodeTableCount];
    const int index = OpcodeTableIndex(cpu);
    // Made in place: the tables are large, and a copy on the way would take the stack's room.
    std::call_once(once[index], [&] { made[index].reset(new const Made(make(index))); });
    return *made[index];
}
