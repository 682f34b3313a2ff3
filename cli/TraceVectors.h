#pragma once
// The vectors in RAM through which a machine's operating system calls a program's handlers,
// for the tracer: an address the program stores into one is an entry.

#include "Trace.h"

#include <string>

// The vectors of `platform` ("c64", "atari"); with no platform, the C64's for a program loaded
// where a Commodore machine keeps BASIC (the VIC-20 has the same vectors at the same places).
void AddTraceVectors(TraceInput &input, const std::string &platform, const ProgramState &state);
