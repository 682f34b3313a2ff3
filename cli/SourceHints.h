#pragma once
// What the marks files say to the source writer beyond the marks: comment lines, text ranges,
// labels that land inside an item (a warning, with the file and line).

#include "LabelFile.h"
#include "Listing.h"
#include "MarksFile.h"
#include "SourceWriter.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether a row of `rows` starts at `address`.
bool RowStartsAt(const Listing &rows, std::int32_t address);

// The comment lines in force whose address starts a row, in address order; a warning on `err`
// for each that does not.
SourceRemarks CommentLinesOf(const MarksFile &given, const Listing &rows, std::string &err);

// The label files' comments whose address starts a row, added to `lines` as comment lines, in
// address order; a comment elsewhere (the RAM's, a register's) is the debugger's alone.
void AddLabelCommentLines(const std::vector<LabelComment> &comments, const Listing &rows, SourceRemarks &lines);

// The text of the BASIC lines before the program that start SYS: from the token through the
// line's closing zero, so that the digits read as text (`.byte $9E,"2061",$00`; digits are the
// same in PETSCII and ASCII).
std::vector<SourceTextHint> BasicTextHints(const ProgramState &state);

// The bytes after a call that its routine reads as text (a message it prints), from the
// tracer: they are written as text, as the routine sees them.
std::vector<SourceTextHint> InlineTextHints(const std::vector<TraceInlineData> &inlineData);

// The names in a threaded program's dictionary headers, from the tracer: text, as the program
// compares them with the words it reads.
std::vector<SourceTextHint> HeaderNameHints(const std::vector<TraceHeaderName> &names);

// The BASIC lines the program starts with, as a marks file keeps them: none where it starts
// with none.
std::vector<MarksBasic> BasicLinesOf(const ProgramState &state);

// The text hints of the source, the later winning: the BASIC lines' SYS text where `basic`, the
// text after calls and the names of dictionary headers in `findings`, what a C64 program copies
// to its screen where `c64`, and the marks files' text and number directives.
std::vector<SourceTextHint> SourceTextHintsOf(const ProgramState &state, bool c64, bool basic, const TraceFindings &findings,
                                              const MarksFile &given);

// The word marks that hold addresses: where the tracer knew them (`traced`), those but the ones
// the marks files call numbers; else, where the files call some words numbers, every other word
// mark of the range; else none given, every word being taken for an address.
std::optional<std::vector<std::uint16_t>> AddressWordsOf(const ProgramState &state,
                                                         std::optional<std::vector<std::uint16_t>> traced,
                                                         const MarksFile &given);

// A warning on `err` for each label in force inside the range that no row starts at: it names
// nothing there.
void WarnLabelsInsideItems(const MarksFile &given, const Listing &rows, const LoadedRange &range, std::string &err);
