#pragma once
// The directives of a marks file that hold the tracer's findings, one row for each kind of
// finding: how a finding is written as a line, how a line is read back into one, and which
// bytes it speaks for. Adding a kind of finding adds a row (MarksDirectives.cpp).
//
//   table words FIRST-LAST [rts] [from N]           words of addresses (rts: each one less)
//   table split LOW-LAST HIGH-LAST [rts] [from N]   low bytes, high bytes, as many of each
//   pointer code LOW [HIGH] to TARGET [rts] [loads-only]
//                                                   the two bytes of a code address (HIGH is
//                                                   LOW+1 unless given: the operands of two loads)
//   pointer data ADDR                               a word that points at the program's data
//   inline FIRST-LAST [text]                        the bytes after the JSR at FIRST-3
//   skip ADDR BYTES                                 a BIT opcode that skips BYTES bytes
//   relocated FIRST-LAST at RUN                     bytes the program copies to RUN and runs there
//   handler ADDR in VECTOR | handler ADDR by ROUTINE
//                                                   a handler installed in a vector or by a ROM routine
//
// "from N": the code reads the table from N entries before it (indexed from 1, say).

#include "TraceFindings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A line's fields after its keyword, read one at a time; a field that starts with "#" ends them.
struct MarksFields {
    std::string_view rest;
};

// The next field of `rest`, a comment's "#..." too, taken off it.
std::string_view TakeMarksField(std::string_view &rest);

// The next field, or empty where none (or a comment) is left.
std::string_view NextMarksField(MarksFields &fields);

// Nothing but blanks, or a comment, is left.
bool OnlyCommentLeft(std::string_view rest);

// Reads an address, or FIRST-LAST where `range` (a single address gives FIRST = LAST): the empty
// string when it is good, otherwise what is wrong with the field.
std::string ReadMarksAddress(std::string_view field, std::int32_t &address);
std::string ReadMarksRange(std::string_view field, std::int32_t &first, std::int32_t &last);

// One line of a saved marks file, with what it is sorted by: its address, then the order of
// its kind of directive, then its text.
struct MarksRecord {
    std::int32_t address = 0;
    int order = 0;
    std::string line; // without its line end
};

// Where a kind of directive stands among those at one address: marks first, then what the
// source makes of their bytes, then the findings, then names and remarks.
enum MarksOrder : int {
    MarkOrder = 0,
    TextOrder,
    FindingOrder,
    OperandOrder,
    BasicOrder,
    EntryOrder,
    LabelOrder,
    RemarkOrder,
    CommentOrder,
    NotCodeOrder,
    NotEntryOrder,
    AlignOrder,
};

// Whether `keyword` starts a finding's directive.
bool IsFindingKeyword(std::string_view keyword);

// Reads the fields after a finding's keyword into `into`: the empty string when it is good,
// otherwise what is wrong.
std::string ReadFinding(std::string_view keyword, MarksFields &fields, TraceFindings &into);

// A record for each finding of `findings`.
void FindingRecords(const TraceFindings &findings, std::vector<MarksRecord> &records);

// The keywords of the findings' directives, for the message of an unknown directive: "table,
// pointer, ... or handler".
std::string FindingKeywords();
