#pragma once
// Directives that cannot both hold: text over the bytes of a table of addresses, code over
// bytes a file says are no code, an entry where a file says there is none or in no code, two
// relocated blocks over the same bytes. A later mark over an earlier one is no contradiction:
// it corrects it, in the order given.

#include "MarksFile.h"

#include <cstddef>
#include <string>

// The claims a finding's directive makes, for the findings added to `findings` since `before`
// of each kind were held: its tables' bytes, its relocated block's, its handler's entry.
struct FindingCounts {
    std::size_t wordTables = 0, splitTables = 0, relocatedBlocks = 0, handlers = 0;
};
FindingCounts CountFindings(const TraceFindings &findings);
void ClaimFindings(const TraceFindings &findings, const FindingCounts &before, const MarksSource &source,
                   std::vector<MarksClaim> &claims);

// False where two of the claims of `file` contradict each other, with `error` set to
// "FILE:LINE: DIRECTIVE contradicts FILE:LINE DIRECTIVE: ...", the later line first.
bool FindContradiction(const MarksFile &file, std::string &error);
