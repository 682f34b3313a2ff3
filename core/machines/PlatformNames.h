#pragma once
// What Kelvane knows of the machines the 6502 ran in: for each, one constant table of its
// hardware registers, ROM entry points, vectors and pointers, by the names its programmers know
// them by, each with its size, a name for writing where the hardware gives writing another
// meaning, and whether the tracer takes the word it holds as an entry. One file per machine
// (PlatformNamesC64.cpp, ...), a list of the references its names come from at the top.

#include "CpuFamily.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class PlatformKind : std::uint8_t {
    Register,   // hardware: a chip's register or a soft switch
    RomRoutine, // an entry point of the ROM, called with JSR (or JMP)
    Vector,     // a word (or a JMP instruction) holding the address of a handler
    Pointer,    // a system variable: a pointer, a shadow register, a flag
};

// The two registers in which a ROM routine takes an address, the low half's first (the
// Commodore KERNAL's SETNAM: X low, Y high; the Atari's SETVBV: Y low, X high), for the analysis
// of source, to which two constants passed there are an address and any other a number.
enum class AddressRegisters : std::uint8_t { None, AX, AY, XY, YX };

struct PlatformEntry {
    std::uint16_t address;
    std::uint16_t size;      // in bytes
    const char *readName;    // the name for reading, and for writing where writeName is null
    const char *writeName;   // nullptr where writing does not make it another register
    PlatformKind kind;
    bool traceEntry;         // a vector whose handler the tracer follows
    // A register read again at another address, which the chip does not tell apart (the 2600's
    // TIA reads at $30 what it reads at $00): the register's read name once more.
    bool mirror = false;
    AddressRegisters addressIn = AddressRegisters::None; // of a ROM routine
};

struct Platform {
    const char *name;    // as --platform takes it
    const char *machine; // the machine's own name, for the source header
    std::span<const char *const> references;
    std::span<const PlatformEntry> entries;
    // The processor the machine is built with, which the lister takes where --cpu is not
    // given. The machines that came with either part (the Apple II, the BBC) keep the NMOS 6502
    // here and leave the CMOS part to --cpu.
    Cpu cpu = Cpu::Nmos6502;
};

// Every machine, in the order --platform lists them.
std::span<const Platform *const> Platforms();

// The machine of that --platform name; nullptr for an unknown one.
const Platform *FindPlatform(std::string_view name);

// "c64, atari, ..." (with `last` before the last name: "c64 or atari"), for messages.
std::string PlatformNameList(std::string_view last = "or");

// The addresses of the words that hold a handler's address, for the tracer: the machine's RAM
// vectors (of a JMP instruction kept as a vector, the word after its opcode) and the 6502's
// own at $FFFA, $FFFC and $FFFE. In address order; empty for an unknown platform.
std::vector<std::uint16_t> PlatformVectors(std::string_view platform);

// What a PRG's load address says of its machine: where each Commodore machine keeps BASIC's
// program, which a program started by SYS is saved from.
struct LoadAddressMachine {
    std::uint16_t address;
    const char *platform; // nullptr where machines share the address
    const char *machines; // whose address it is, for the source header
};

// The machine of a PRG loaded at `address`; nullptr for an address that says nothing.
const LoadAddressMachine *MachineOfLoadAddress(std::int32_t address);
