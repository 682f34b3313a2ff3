#pragma once
// Finds the code of a program by following it from its entry points, and marks the rest as data.

#include "AddressSpace.h"
#include "TraceFindings.h"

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

// A routine of the machine's ROM that installs a handler whose address the call gets in two
// registers (the Atari's SETVBV: Y low, X high, with 6 or 7 in A): a JSR to it with both
// registers loaded with constants, and A in its range, makes the address an entry.
struct TraceHandlerCall {
    std::int32_t routine = 0;
    std::uint8_t lowRegister = 0, highRegister = 0; // 0 A, 1 X, 2 Y
    // A constant in A from this to this selects a handler; -1: A does not matter.
    std::int16_t selectorFrom = -1, selectorTo = -1;
};

struct TraceInput {
    // Where paths start besides the automatic entries (the SYS address of a BASIC start, the
    // 6502's vectors): --entry and the marks files' entry lines. RangeStart is an entry only
    // where there is neither these nor a BASIC start.
    std::vector<std::int32_t> entries;
    // Vectors in RAM that hold a handler's address (the C64's IRQ vector at $0314, the Atari's
    // VVBLKI): an address the code stores there is an entry. The 6502's own at $FFFA, $FFFC and
    // $FFFE always count, wherever they lie.
    std::vector<std::int32_t> vectors;
    // Those vectors that BRK goes through (the C64's $0316); $FFFE always counts. Where the
    // program has a BRK handler, BRK returns past the byte after it.
    std::vector<std::int32_t> brkVectors;
    // The machine's ROM routines that install handlers.
    std::vector<TraceHandlerCall> handlerCalls;
    // Tables of routines' addresses, entry i the word at start + 2 * i, that the program's
    // library calls one by one (ld65's constructors, destructors and interruptors, where its
    // label file says where they lie and how many there are): each word is an address and each
    // routine an entry. A table not wholly in the range is left alone.
    std::vector<TraceWordTable> routineTables;
};

// Marks the loaded range from what the program's paths reach: every byte of an instruction
// reached is marked Code, every byte no path reaches Byte, and the words found on the way
// (vectors, address tables, BASIC links and line numbers) Word. Paths start at the entries
// (addresses outside the range are skipped) and at the targets of the 6502's vectors at $FFFA
// to $FFFF. Marks outside the range are left alone. Returns what it found of the data's shape.
TraceFindings TraceProgram(ProgramState &state, const TraceInput &input = {});
