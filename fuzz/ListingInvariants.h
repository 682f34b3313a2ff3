#pragma once
// Checks a listing built from a program state against the rules of the listing builder,
// computed here independently of core/Listing.cpp. Aborts through FUZZ_CHECK on the first
// broken rule.

#include "Listing.h"

// Rows in ascending address order, starting at RangeStart, each item once, the walk ending
// after the last item that starts inside the range; "Adr" four upper-case hex digits, "Byte"
// nine characters matching the item's bytes, "Code" as the mark and the opcode table say.
void CheckListingRows(const ProgramState &state, const Listing &rows);

// The writer's text for `rows`: one CR LF line per row, Adr, bytes when asked, Code, and
// " ; remark" only for remarks with something other than spaces.
void CheckListingText(const Listing &rows, bool includeBytes);
