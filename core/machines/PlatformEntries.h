#pragma once
// Shorthands for the rows of the machines' tables, so that each row reads as a line of the
// reference it comes from: the address, the name, and only what differs from the usual; and
// a machine's table put together from its own rows and shared ones at compile time.

#include "PlatformNames.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace platform_rows {

// A register of one byte, the same name for reading and writing.
constexpr PlatformEntry Reg(std::uint16_t address, const char *name)
{
    return {address, 1, name, nullptr, PlatformKind::Register, false};
}

// A register that is another one when written: the read name, then the write name.
constexpr PlatformEntry ReadWrite(std::uint16_t address, const char *readName, const char *writeName)
{
    return {address, 1, readName, writeName, PlatformKind::Register, false};
}

// A read register's mirror at another address: its read name again, which the program's reads
// there take (writing there reaches no register of its own).
constexpr PlatformEntry ReadMirror(std::uint16_t address, const char *readName)
{
    return {address, 1, readName, nullptr, PlatformKind::Register, false, true};
}

// A register of more than one byte (a 16-bit counter, a block of a chip).
constexpr PlatformEntry Regs(std::uint16_t address, std::uint16_t size, const char *name)
{
    return {address, size, name, nullptr, PlatformKind::Register, false};
}

// An entry point of the ROM.
constexpr PlatformEntry Rom(std::uint16_t address, const char *name)
{
    return {address, 1, name, nullptr, PlatformKind::RomRoutine, false};
}

// An entry point of the ROM that takes an address in two registers.
constexpr PlatformEntry RomTaking(std::uint16_t address, const char *name, AddressRegisters in)
{
    return {address, 1, name, nullptr, PlatformKind::RomRoutine, false, false, in};
}

// A vector of two bytes whose handler the tracer follows.
constexpr PlatformEntry Vec(std::uint16_t address, const char *name)
{
    return {address, 2, name, nullptr, PlatformKind::Vector, true};
}

// A JMP instruction kept in RAM as a vector: the tracer follows the word after its opcode.
constexpr PlatformEntry JumpVec(std::uint16_t address, const char *name)
{
    return {address, 3, name, nullptr, PlatformKind::Vector, true};
}

// A system variable of `size` bytes: a pointer, a shadow register, a counter, a flag.
constexpr PlatformEntry Var(std::uint16_t address, std::uint16_t size, const char *name)
{
    return {address, size, name, nullptr, PlatformKind::Pointer, false};
}

// The 6502's own vectors, of NMI, RESET and IRQ (with BRK), the same in every machine.
inline constexpr PlatformEntry ProcessorVectors[] = {
    Vec(0xFFFA, "NMIVEC"),
    Vec(0xFFFC, "RESVEC"),
    Vec(0xFFFE, "IRQVEC"),
};

// The rows of several tables, one after the other, as one array.
template <std::size_t... Sizes>
constexpr auto JoinRows(const PlatformEntry (&...parts)[Sizes])
{
    std::array<PlatformEntry, (Sizes + ...)> all{};
    std::size_t at = 0;
    ((std::copy(std::begin(parts), std::end(parts), all.begin() + static_cast<std::ptrdiff_t>(at)), at += Sizes), ...);
    return all;
}

} // namespace platform_rows
