#pragma once
// Finds the code of a program by following it from its entry points, and marks the rest as data.

#include "AddressSpace.h"
#include "TraceFindings.h"
#include "TraceInput.h"

#include <cstdint>
#include <vector>

// A BASIC program at the start of a PRG whose first line is SYS n, as the C64, VIC-20, C16,
// Plus/4, C128 and PET load them. Its lines are data; n is where the machine code starts.
struct BasicStart {
    bool found = false;
    std::int32_t sysAddress = 0; // n, 0 to 65,535
    std::int32_t end = 0;        // one past the BASIC program's closing null link
    // The first address of each line, the closing null link included; its link and line
    // number are words, the rest of the line bytes.
    std::vector<std::int32_t> lineStarts;
};

// Load addresses at which these machines' BASIC keeps its program.
inline constexpr std::int32_t BasicLoadAddresses[] = {
    0x0801, // C64
    0x1001, // VIC-20 unexpanded, C16, Plus/4
    0x0401, // VIC-20 with 3 KiB, PET
    0x1201, // VIC-20 with 8 KiB or more
    0x1C01, // C128
};

// Looks for such a program at RangeStart. The SYS number is read as BASIC reads it: blanks
// anywhere among the digits are skipped, a fraction is dropped, and a number above 65,535
// (which BASIC refuses) is no start.
BasicStart FindBasicStart(const ProgramState &state);

// True where the range holds the RESET vector at $FFFC and the address it names: the machine
// starts there (a cartridge, a ROM), whatever lies at the range's first address.
bool RangeHoldsReset(const ProgramState &state);

// Where the tracer starts when it is given no entries: the SYS address of a BASIC start when it
// lies inside the range, otherwise RangeStart unless the range holds the RESET vector (none
// then). The NMI, RESET and IRQ vectors are always added by TraceProgram where the range holds
// them.
std::vector<std::int32_t> DefaultEntries(const ProgramState &state);

// Marks the loaded range from what the program's paths reach: every byte of an instruction
// reached is marked Code, every byte no path reaches Byte, and the words found on the way
// (vectors, address tables, BASIC links and line numbers) Word. Paths start at the entries
// (addresses outside the range are skipped) and at the targets of the 6502's vectors at $FFFA
// to $FFFF. Marks outside the range are left alone. Returns what it found of the data's shape.
TraceFindings TraceProgram(ProgramState &state, const TraceInput &input = {});
