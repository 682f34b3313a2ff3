#pragma once
// Marks files: a piece of work on a program (marks, remarks, labels, entry points) kept as 8-bit
// text, one directive a line, so that it can be resumed, edited by hand and shared.
//
//   code ADDR | byte ADDR | word ADDR     the popup's three commands; also as ranges A-B
//   remark ADDR TEXT                      the Remark of the row that starts at ADDR
//   comment ADDR TEXT                     a comment line above that row in assembler source
//   text [SET] ADDR-ADDR [ENDING]         byte marks whose bytes source writes as text (MarksText.h)
//   number ADDR-ADDR                      words there are no addresses, bytes no text
//   label ADDR NAME [SIZE]                a name for ADDR in assembler source, covering SIZE bytes
//   entry ADDR                            where the tracer starts
//   operand ADDR FORM                     the form of the operand of the item at ADDR
//                                         (MarksOperands.h)
//   not code FIRST-LAST | not entry ADDR  where the tracer guessed wrong (MarksCorrections.h)
//   align ADDR                            a table the program needs on a page's first byte
// and the tracer's findings, one directive for each kind (MarksDirectives.cpp): tables,
// pointers, inline data, BIT skips, relocated blocks, handlers, BASIC lines.
//
// A line whose first non-blank is "#" is a comment, and so is what follows "#" after the
// fields of every directive but remark, whose text runs to the end of the line.

#include "AddressSpace.h"
#include "SourceOptions.h"
#include "TraceFindings.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One code, byte or word directive: `first` to `last` inclusive (equal for a single address).
// A word range marks every second address from `first` on.
struct MarksRange {
    MarkKind kind = MarkKind::Code;
    std::int32_t first = 0;
    std::int32_t last = 0;
    bool text = false; // a text directive: byte marks whose bytes are text
    bool screen = false; // text in screen codes rather than the machine's character set
    // The byte that ends the text, the last of the range, written as a number; -1 for none.
    std::int32_t end = -1;
    std::int8_t set = -1;  // a character set given for the text (SourceCharset), -1 the machine's own
    bool counted = false;  // the first byte is the length of the text after it
    bool flipped = false;  // the last byte, which ends it, is a character with its high bit flipped
    // A number directive: no mark; the words in it are numbers, not addresses, and its bytes
    // numbers, not text.
    bool number = false;
};

// Where a directive was read, for messages that name its line.
struct MarksSource {
    std::string file;
    int line = 0;
};

struct MarksRemark {
    std::int32_t address = 0;
    std::string text;
    MarksSource source;
};

struct MarksLabel {
    std::int32_t address = 0;
    std::string name;
    std::int32_t size = 1; // the bytes it covers: a pointer 2, a table its length
    MarksSource source;
};

// An operand directive: the form a person gives to the operand of the item at `address`.
struct MarksOperandForm {
    std::int32_t address = 0;
    OperandForm form = OperandForm::Hex;
    std::string targetName; // the name given for the label or half, or empty where an address was
    std::int32_t target = 0; // the address given, where no name was
    std::int32_t offset = 0;
    MarksSource source;
};

// The label in force at each address, and the address each of those names, for the first
// `counted` labels read: kept from file to file, so that a name taken is found at once however
// many files and labels came before.
struct LabelsInForce {
    std::unordered_map<std::int32_t, std::string> nameOf;
    std::unordered_map<std::string, std::int32_t> addressOf;
    std::size_t counted = 0;
};

// The BASIC lines a program starts with, which the tracer read as such: `first` to `last`.
struct MarksBasic {
    std::int32_t first = 0;
    std::int32_t last = 0;
};

// A correction's directive (MarksCorrections.h): not code over `first` to `last`, not entry
// or align at `first`.
struct MarksPlace {
    std::int32_t first = 0;
    std::int32_t last = 0;
    MarksSource source;
};

// What a directive says of its bytes that another may not say too (MarksContradictions.h).
enum class MarksClaimKind : std::uint8_t { Text, AddressTable, Code, NotCode, Entry, NotEntry, Relocated };
struct MarksClaim {
    MarksClaimKind kind = MarksClaimKind::Text;
    std::int32_t first = 0;
    std::int32_t last = 0;
    MarksSource source;
    const char *directive = nullptr; // its name where the kind's is not it: "table split", "handler"
};

// Everything read from the marks files of one run, in the order read. A later remark or label
// for the same address replaces an earlier one.
struct MarksFile {
    std::vector<MarksRange> marks;
    std::vector<MarksRemark> remarks;
    std::vector<MarksRemark> comments;
    std::vector<MarksLabel> labels;
    std::vector<std::int32_t> entries;
    // What the tracer found, as a run with --trace saved it or a person wrote it: read back, the
    // source is made as the tracer's findings would make it.
    TraceFindings findings;
    std::vector<MarksBasic> basic;
    std::vector<MarksOperandForm> operandForms;
    std::vector<MarksPlace> notCode;
    std::vector<MarksPlace> notEntries;
    std::vector<MarksPlace> aligned;
    std::vector<MarksClaim> claims; // in the order read
    LabelsInForce labelsInForce; // ParseMarks's own, brought up to `labels` as each file is read
};

// Reads the directives of `text` into `into`. On the first bad line returns false with
// `error` set to "FILE:LINE: what is wrong"; `into` may then hold part of the file.
bool ParseMarks(std::string_view text, const std::string &fileName, MarksFile &into, std::string &error);

// Reads the marks file at `path` into `into`: false with "Error read:" and the path when it
// cannot be read, "PATH: too large for a marks file (over 64 MiB)" when it holds more, or with
// the message of its first bad line.
bool ReadMarksFile(const std::string &path, MarksFile &into, std::string &error);

// The labels and remarks in force: the last one read for each address, in address order.
std::vector<MarksLabel> LastLabels(const MarksFile &file);
std::vector<MarksRemark> LastRemarks(const MarksFile &file);
std::vector<MarksRemark> LastComments(const MarksFile &file);

// Writes the code, byte and word directives into the mark map, in the order read.
void ApplyMarks(const MarksFile &file, MarkMap &marks);

// The text and number directives, in the order read, and the byte directives after them that
// take part of a text range back to numbers, as hints for the source.
std::vector<SourceTextHint> TextHintsOf(const MarksFile &given);

// The addresses the number directives cover, in the order read.
std::vector<std::uint16_t> NumberAddresses(const MarksFile &given);

// The findings of the tracer but those that share a byte with one of `given`, and those of
// `given`, each list in address order: a marks file's findings win over the tracer's guesses
// for their bytes.
TraceFindings FindingsOver(const TraceFindings &traced, const TraceFindings &given);

// What the analysis found beside the marks, which the source depends on.
struct MarksWork {
    const std::uint8_t *image = nullptr; // the address space, for the bytes that end text
    TraceFindings findings;
    // The hints the source takes, later ones winning; where not given, those of the marks file.
    std::optional<std::vector<SourceTextHint>> textHints;
    // The word marks known to hold addresses, as SourceOptions has them; where not given, every
    // word mark is taken for one.
    std::optional<std::vector<std::uint16_t>> addressWords;
    std::vector<MarksBasic> basic;
    // The operands' forms in force, their names resolved; where not given, those of the marks
    // file as it gives them.
    std::optional<std::vector<SourceOperandForm>> operandForms;
    // The hints that reading the saved file back gives before its text directives (of its
    // BASIC lines, its inline text, what the program copies to its screen): where given, no
    // text is saved over a table of addresses whose bytes these give the same hint.
    std::optional<std::vector<SourceTextHint>> regenerated{};
};

// The marks in force over `range` as compact directives (runs as ranges), the text in force on
// byte marks with its kind and end, the words that are no addresses, the findings of `work`, and
// the entries, labels, remarks and comments of `given`: one record a line, in address order and
// at one address in a fixed order of directives, none of them over the bytes of another of its
// concern, so that reading it alone gives the same marks, text, findings and source.
std::string MarksText(const MarkMap &marks, const LoadedRange &range, const MarksFile &given, const MarksWork &work = {});

// Replaces the file `name` with `text` once it is complete; "Error write:" and the name on
// failure.
bool SaveMarksFile(const std::string &name, const std::string &text,
                   const std::function<void(const std::string &message)> &showMessage);
