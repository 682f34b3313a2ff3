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

// Replaces `text` with the source of the loaded range, lines ended by LF; the string's room is
// used again, as the listing builder uses its rows again.
void WriteSourceText(const ProgramState &state, const SourceNames &names, const SourceRemarks &remarks,
                     const SourceOptions &options, std::string &text);

// The same, as a new string.
std::string SourceText(const ProgramState &state, const SourceNames &names, const SourceRemarks &remarks,
                       const SourceOptions &options);
