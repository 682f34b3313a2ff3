#pragma once
// The directives of a marks file that correct a guess the tracer or the layout would make:
//
//   not code FIRST-LAST   bytes that are no code: no path of the tracer runs into them or
//                         starts in them, and where nothing marks them otherwise they are bytes
//   not entry ADDR        no path starts at ADDR (a vector, a table, a stored address), though
//                         one may run into it from the instruction before
//   align ADDR            a table the program needs on a page's first byte (ADDR is one): the
//                         fill before it is written as the assembler's align

#include "MarksDirectives.h"
#include "MarksFile.h"
#include "TraceInput.h"

#include <string>
#include <string_view>
#include <vector>

bool IsCorrectionKeyword(std::string_view keyword);

// Reads the fields after a correction's keyword into `into`: the empty string when it is
// good, otherwise what is wrong.
std::string ReadCorrection(std::string_view keyword, MarksFields &fields, const MarksSource &source, MarksFile &into);

// The stops of `given` for the tracer.
void AddTraceStops(const MarksFile &given, TraceInput &input);

// The addresses of the align directives, in address order.
std::vector<std::uint16_t> AlignedAddresses(const MarksFile &given);

// A record for each correction in force: the not code runs but where a code mark came after
// them (an option's), the not entries but where an entry is given, the aligns.
void CorrectionRecords(const MarksFile &given, const MarkMap &marks, const LoadedRange &range, std::vector<MarksRecord> &records);
