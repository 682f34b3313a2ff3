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
    // The index of the first entry: the code reads both halves from `indexFrom` bytes before
    // them (`lda lows-1,x` for a table indexed from one).
    std::int32_t indexFrom = 0;
};

// A run of words, entry i at start + 2 * i, each the address of code less `bias`.
struct TraceWordTable {
    std::int32_t start = 0;
    std::int32_t count = 0;
    std::int32_t bias = 0; // 0, or 1 for RTS dispatch
    std::int32_t indexFrom = 0; // the index of the first entry: the code reads from start - 2 * indexFrom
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

// The BIT skip: a BIT opcode ($2C, or $24) whose operand is an instruction of its own that
// another way enters (`lda #1` / `.byte $2C` / `two: lda #2`). Run from before, the BIT reads
// an address and changes only flags, which skips that instruction; its operand is no address.
struct TraceBitSkip {
    std::int32_t at = 0;      // the BIT opcode
    std::int32_t skipped = 0; // the bytes it skips: 2 for BIT abs, 1 for BIT zp
};

// Bytes the program copies out of the range and runs there: `length` bytes from `source` in the
// range to `run`, where they are code as traced at `run`.
struct TraceRelocatedBlock {
    std::int32_t source = 0;
    std::int32_t run = 0;
    std::int32_t length = 0;
};

// The name in a dictionary header of threaded code (a Forth's word), after its length byte:
// text that the program compares with what it reads.
struct TraceHeaderName {
    std::int32_t start = 0;
    std::int32_t end = 0; // one past its last character
};

struct TraceFindings {
    std::vector<TraceSplitTable> splitTables;
    std::vector<TraceWordTable> wordTables;
    std::vector<TraceCodePointer> codePointers;
    std::vector<TraceInlineData> inlineData;
    std::vector<TraceHandler> handlers;
    std::vector<TraceBitSkip> bitSkips;
    std::vector<TraceRelocatedBlock> relocatedBlocks;
    // The low bytes of the words in the data that hold the address of other data in the range,
    // which the program uses as a pointer (reads into a pointer of zero page, or passes on to a
    // routine that does), in address order.
    std::vector<std::int32_t> dataPointers;
    std::vector<TraceHeaderName> headerNames;
};
