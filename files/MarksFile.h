#pragma once
// Marks files: a piece of work on a program (marks, remarks, labels, entry points) kept as 8-bit
// text, one directive a line, so that it can be resumed, edited by hand and shared.
//
//   code ADDR | byte ADDR | word ADDR     the popup's three commands; also as ranges A-B
//   remark ADDR TEXT                      the Remark of the row that starts at ADDR
//   comment ADDR TEXT                     a comment line above that row in assembler source
//   text ADDR-ADDR                        byte marks whose bytes source writes as text
//   label ADDR NAME [SIZE]                a name for ADDR in assembler source, covering SIZE bytes
//   entry ADDR                            where the tracer starts
//
// A line whose first non-blank is "#" is a comment, and so is what follows "#" after the
// fields of every directive but remark, whose text runs to the end of the line.

#include "AddressSpace.h"

#include <cstdint>
#include <functional>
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

// The label in force at each address, and the address each of those names, for the first
// `counted` labels read: kept from file to file, so that a name taken is found at once however
// many files and labels came before.
struct LabelsInForce {
    std::unordered_map<std::int32_t, std::string> nameOf;
    std::unordered_map<std::string, std::int32_t> addressOf;
    std::size_t counted = 0;
};

// Everything read from the marks files of one run, in the order read. A later remark or label
// for the same address replaces an earlier one.
struct MarksFile {
    std::vector<MarksRange> marks;
    std::vector<MarksRemark> remarks;
    std::vector<MarksRemark> comments;
    std::vector<MarksLabel> labels;
    std::vector<std::int32_t> entries;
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

// The marks in force over `range`, as compact directives (runs as ranges), then the text
// directives of `given` with every directive after the first of them, then the entries, labels
// and remarks of `given`; reading it alone gives the same marks over the range and the same text.
std::string MarksText(const MarkMap &marks, const LoadedRange &range, const MarksFile &given);

// Replaces the file `name` with `text` once it is complete; "Error write:" and the name on
// failure.
bool SaveMarksFile(const std::string &name, const std::string &text,
                   const std::function<void(const std::string &message)> &showMessage);
