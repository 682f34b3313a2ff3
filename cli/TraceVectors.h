#pragma once
// The vectors in RAM through which a machine's operating system calls a program's handlers,
// for the tracer: an address the program stores into one is an entry.

#include "Trace.h"

#include <string>

// The vectors of `platform` (from its table), those of them that BRK goes through and the ROM
// routines that install handlers; with no platform, the C64's for a program loaded where a
// Commodore machine keeps BASIC.
void AddTraceVectors(TraceInput &input, const std::string &platform, const ProgramState &state);
