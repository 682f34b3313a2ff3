#pragma once
// A small 6502 machine for judging the tracer: 64 KiB of RAM holding one program, no ROM. A
// JSR or JMP out of the program's range is taken as a call of the machine's ROM, which returns
// at once with A = 0 and the carry clear (GETIN finds no key, CHROUT prints nowhere); a return
// past the entry's caller ends the run. It records every byte of every instruction it executes.

#include "AddressSpace.h"

#include <cstdint>
#include <string>
#include <vector>

struct MachineRun {
    std::vector<bool> executed;   // by address: a byte of an instruction that ran
    long long instructions = 0;
    std::string stoppedBy;        // "returned", "limit", or what the machine could not run
};

// Runs the program in `state` from `entry` for at most `limit` instructions.
MachineRun RunMachine(const ProgramState &state, std::int32_t entry, long long limit);
