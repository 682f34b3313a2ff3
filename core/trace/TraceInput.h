#pragma once
// What the tracer is given besides the image: the entries, the machine's vectors and the ROM
// routines that install handlers. A header of its own, so that the tracer's shared state
// (TraceWork.h) holds it without the tracer's entry points, which are built on that state.

#include "TraceFindings.h"

#include <cstdint>
#include <vector>

// A routine of the machine's ROM that installs a handler whose address the call gets in two
// registers (the Atari's SETVBV: Y low, X high, with 6 or 7 in A): a JSR to it with both
// registers loaded with constants, and A in its range, makes the address an entry.
struct TraceHandlerCall {
    std::int32_t routine = 0;
    std::uint8_t lowRegister = 0, highRegister = 0; // 0 A, 1 X, 2 Y
    // A constant in A from this to this selects a handler; -1: A does not matter.
    std::int16_t selectorFrom = -1, selectorTo = -1;
};

// Addresses `first` to `last`, inclusive.
struct TraceSpan {
    std::int32_t first = 0;
    std::int32_t last = 0;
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
    // The range is a block that a program copies out of itself, traced where it runs: copies
    // out of it again are not followed, so that a block that copies itself ends.
    bool copiedBlock = false;
    // Where the user says the tracer guessed wrong: bytes that are no code, which no path runs
    // into or starts in; and addresses that are no entry, where no path starts, though one may
    // run on into them from the instruction before.
    std::vector<TraceSpan> notCode{};
    std::vector<std::int32_t> notEntries{};
};
