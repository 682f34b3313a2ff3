#pragma once
// What the tracer learns about the program beyond its marks, for whoever writes it out as
// source: which data holds addresses of code, in which shape, and which bytes after a call are
// the call's own data. Every address is inside the traced range unless said otherwise; lists
// are in address order of their first field.

#include <cstdint>
#include <vector>

// Two tables of the same length, one of low bytes and one of high bytes: entry i holds the
// address (low[i] | high[i] << 8) + bias. A bias of 1 is a table for RTS dispatch, which keeps
// each routine's address less one.
struct TraceSplitTable {
    std::int32_t low = 0;  // the first low byte
    std::int32_t high = 0; // the first high byte
    std::int32_t count = 0;
    std::int32_t bias = 0; // 0, or 1 for RTS dispatch
};

// A run of words, entry i at start + 2 * i, each the address of code less `bias`.
struct TraceWordTable {
    std::int32_t start = 0;
    std::int32_t count = 0;
    std::int32_t bias = 0; // 0, or 1 for RTS dispatch
};

// One address of code that the program keeps or builds out of two bytes: a word (high is
// low + 1), the operands of two immediate loads, or the two bytes a handler's address is
// stored from into a vector. The two bytes hold target - bias.
struct TraceCodePointer {
    std::int32_t low = 0;    // the byte that holds the low half
    std::int32_t high = 0;   // the byte that holds the high half
    std::int32_t target = 0; // the code
    std::int32_t bias = 0;   // 0, or 1 where the address goes through RTS
    // Two immediate loads that build the address, passed on or stored side by side, where the
    // code there is reached another way too: no more than the loads themselves tell, which a
    // count and a character passed to a routine tell as well.
    bool loadsOnly = false;
};

// Bytes right after a JSR that the routine called reads as its own (text to print, arguments)
// and returns past.
struct TraceInlineData {
    std::int32_t call = 0;  // the JSR
    std::int32_t start = 0; // call + 3
    std::int32_t end = 0;   // one past the last byte: where the routine returns to
    bool text = false;      // the bytes read as text (PETSCII or ASCII), a closing 0 allowed
};

// A handler whose address the code installs with constants: stored into one of the machine's
// vectors, or given to a routine of its ROM that installs it. An entry the tracer found.
struct TraceHandler {
    std::int32_t target = 0; // the handler
    std::int32_t via = 0;    // the vector stored into, or the ROM routine called (outside the range)
    bool romCall = false;
};

struct TraceFindings {
    std::vector<TraceSplitTable> splitTables;
    std::vector<TraceWordTable> wordTables;
    std::vector<TraceCodePointer> codePointers;
    std::vector<TraceInlineData> inlineData;
    std::vector<TraceHandler> handlers;
};
