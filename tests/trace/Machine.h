#pragma once
// A small 6502 machine for judging the tracer: 64 KiB of RAM holding one program, no ROM. As a
// C64 (the default), a JSR or JMP out of the program's range is taken as a call of the
// KERNAL, which returns at once with A = 0 and the carry clear (GETIN finds no key, CHROUT
// prints nowhere); BRK and interrupts go through the KERNAL's RAM vectors at $0314 and $0316
// with the registers saved as the KERNAL saves them, and a jump to the KERNAL's end of an
// interrupt returns from it; a return past the entry's caller ends the run. With a flat map
// there is no KERNAL: BRK and interrupts go through $FFFE, and leaving the range ends the run.
// As an Atari, the OS's SETVBV ($E45C) installs the vertical blank handlers (A 6 immediate,
// 7 deferred; Y low, X high) that the interrupts run, A, X and Y saved as the OS saves them;
// SYSVBV ($E45F) goes on to the deferred handler and XITVBV ($E462) returns from it.
// It records every byte of every instruction it executes.

#include "AddressSpace.h"

#include <cstdint>
#include <string>
#include <vector>

struct MachineRun {
    std::vector<bool> executed;   // by address: a byte of an instruction that ran
    std::vector<bool> read;       // by address: read by an instruction as its data
    long long instructions = 0;
    std::string stoppedBy;        // "returned", "limit", "trap", or what the machine could not run
};

struct MachineOptions {
    bool flat = false;          // no KERNAL: see above
    bool atari = false;         // the Atari's OS instead of the C64's KERNAL: see above
    long long irqEvery = 0;     // an interrupt request after every so many instructions while I is clear
    std::int32_t trap = -1;     // the run stops when it gets here (and at a JMP to itself)
};

// Runs the program in `state` from `entry` for at most `limit` instructions.
MachineRun RunMachine(const ProgramState &state, std::int32_t entry, long long limit, const MachineOptions &options = {});
