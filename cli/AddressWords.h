#pragma once
// Which word marks of a traced program hold addresses, for the source writer: those the tracer
// found to point at code (tables of routines, stored code addresses) or to be pointers to the
// program's data, the vectors it was given
// and the 6502's own, the links of the BASIC lines to the next, and every word the user marked.
// Any other word the tracer made (a BASIC line number, the closing null link) is written as its
// number.

#include "MarksFile.h"
#include "Trace.h"

#include <cstdint>
#include <utility>
#include <vector>

std::vector<std::uint16_t> KnownAddressWords(const ProgramState &state, const TraceInput &input,
                                             const TraceFindings &findings, const MarksFile &given,
                                             const std::vector<std::pair<MarkKind, std::int32_t>> &marks);
