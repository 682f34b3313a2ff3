#pragma once
// Writes the loaded range as assembler source for ca65, ACME, 64tass, dasm or xa that
// assembles back to exactly the bytes of the range: the same walk and the same marks as the
// listing, one statement per item, labels where the program refers to an item, names where the
// caller has given them.

#include "AddressSpace.h"
#include "SourceFormat.h"
#include "SourceNames.h"
#include "SourceOptions.h"

#include <string>

// Where the parts of a written source start, for a caller that puts the sources of several
// ranges together: the definitions of the names outside the range, the lines that set up
// strings, the segment and origin lines, the items.
struct SourceParts {
    std::size_t names = 0;
    std::size_t setup = 0;
    std::size_t origin = 0;
    std::size_t items = 0;
};

// Replaces `text` with the source of the loaded range, lines ended by LF; the string's room is
// used again, as the listing builder uses its rows again. Where the parts are asked for, they
// are said in `parts`.
void WriteSourceText(const ProgramState &state, const SourceNames &names, const SourceRemarks &remarks,
                     const SourceOptions &options, std::string &text, SourceParts *parts = nullptr);

// The same, as a new string.
std::string SourceText(const ProgramState &state, const SourceNames &names, const SourceRemarks &remarks,
                       const SourceOptions &options);
