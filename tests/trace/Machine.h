#pragma once
// A small 6502 machine for judging the tracer: 64 KiB of RAM holding one program, no ROM. As a
// C64 (the default), a JSR or JMP out of the program's range (and out of the RAM it is told the
// program runs code in) is taken as a call of the KERNAL, which returns at once with A = 0 and
// the carry clear (GETIN finds no key, CHROUT prints nowhere); BRK and interrupts go through the KERNAL's RAM vectors at $0314 and $0316
// with the registers saved as the KERNAL saves them, and a jump to the KERNAL's end of an
// interrupt returns from it; a return past the entry's caller, or a jump into the ROM from the
// entry's own level (once the routine is done), ends the run. With a flat map
// there is no KERNAL: BRK and interrupts go through $FFFE, and leaving the range ends the run.
// As an Atari, the OS's SETVBV ($E45C) installs the vertical blank handlers (A 6 immediate,
// 7 deferred; Y low, X high) that the interrupts run, A, X and Y saved as the OS saves them;
// SYSVBV ($E45F) goes on to the deferred handler and XITVBV ($E462) returns from it.
// It records every byte of every instruction it executes and, for telling two builds of one
// program apart by what a person sees, the writes to the hardware areas it is given and the
// characters printed: the A of each call of CHROUT ($FFD2) on the C64, the characters each
// put of the Atari's CIO ($E456) sends.

#include "AddressSpace.h"

#include <cstdint>
#include <string>
#include <vector>

struct MachineWrite {
    std::uint16_t address = 0;
    std::uint8_t value = 0;
    bool operator==(const MachineWrite &) const = default;
};

struct MachineArea {
    std::uint16_t first = 0, last = 0; // inclusive
};

struct MachineRun {
    std::vector<bool> executed;   // by address: a byte of an instruction that ran
    std::vector<bool> read;       // by address: read by an instruction as its data
    long long instructions = 0;
    std::string stoppedBy;        // "returned", "limit", "trap", or what the machine could not run
    std::vector<MachineWrite> writes; // to the areas watched, in order
    std::string printed;
    std::vector<std::uint16_t> path; // the address of each instruction run, where asked
};

struct MachineOptions {
    bool flat = false;          // no KERNAL: see above
    bool atari = false;         // the Atari's OS instead of the C64's KERNAL: see above
    long long irqEvery = 0;     // an interrupt request after every so many instructions while I is clear
    std::int32_t trap = -1;     // the run stops when it gets here (and at a JMP to itself)
    long long irqDelay = 0;     // the interrupt requests come so many instructions later
    std::vector<MachineArea> watched; // the areas whose writes the run records
    bool recordPath = false;
    std::vector<MachineArea> runnable; // RAM outside the program where it runs code it copied there
};

// Runs the program in `state` from `entry` for at most `limit` instructions.
MachineRun RunMachine(const ProgramState &state, std::int32_t entry, long long limit, const MachineOptions &options = {});
