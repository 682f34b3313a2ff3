#pragma once
// What the caller asks of the source beside the image and the names: the assembler, the
// comments and remarks, the hints of marks files and the tracer's findings. Apart from the
// writer's entry points, for the writer's plan holds them and the writer is built on the plan.

#include "OperandForms.h"
#include "SourceFormat.h"
#include "TextRuns.h"
#include "TraceFindings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A remark for the item that starts at `address`, written as a comment on its line.
struct SourceRemark {
    std::uint16_t address = 0;
    std::string text;
};
using SourceRemarks = std::vector<SourceRemark>;

// What a marks file says of a range of byte marks: write it as text, or keep it numbers.
struct SourceTextHint {
    std::uint16_t first = 0;
    std::uint16_t last = 0; // inclusive
    bool text = true;
    bool screen = false; // text the program copies to screen memory: screen codes
    // The last byte is the one the program stops at (a zero, the $FF or "#" its loop compares
    // with), which ends the string: a number, though the set has a character for it.
    bool ended = false;
    // A character set given for the text, other than screen codes (above): -1 for the
    // machine's own.
    std::int8_t set = -1;
    bool counted = false; // the first byte is the length of the text after it: a number
    bool flipped = false; // the last byte, which ends it, is a character with its high bit flipped
};

// One piece of a file that loads in pieces (an Atari binary load file), in the file's order:
// its header (the $FFFF that may open it, its first and last address) and its bytes, at
// addresses from `first` to `last` of the image.
struct SourceSegment {
    std::uint16_t first = 0;
    std::uint16_t last = 0; // inclusive
    bool marker = false;    // $FFFF before its addresses
    // The last address as the file's header gives it, where the file ends before it; -1 where the
    // header says `last`.
    std::int32_t declaredLast = -1;
};

struct SourceOptions {
    SourceFormat format = SourceFormat::Ca65;
    bool includeBytes = false; // "; C000 A9 00" after each statement
    // Above each label of code, who refers to it: "; jsr from $0816 $0A40, jmp from $09CE". The
    // lister always asks for them; they cost most where every instruction is a label.
    bool crossReferences = false;
    // Comment lines after the CPU line, each as "; " and the text: how the file was read, whose
    // names the source uses.
    std::vector<std::string> headerComments;
    // Comment lines above the items starting at their addresses, in address order; each starts
    // a statement there.
    SourceRemarks commentLines;
    std::vector<SourceTextHint> textHints; // later ones win
    // The range came from a PRG: the header also says how to build the whole file, its load
    // address first.
    bool prgFile = false;
    // The tracer's tables of addresses: split tables of low and high bytes, and tables of words
    // that hold each address less one. Their entries are written as the addresses they build.
    std::vector<TraceSplitTable> splitTables;
    std::vector<TraceWordTable> wordTables;
    // The tracer's addresses of code built of two bytes: two immediate loads among them are the
    // halves of an address, however the code goes on to use them.
    std::vector<TraceCodePointer> codePointers;
    // The tracer's BIT skips: each BIT opcode is written as a byte with a remark, and the
    // instruction it skips under a label of its own, where the marks make it code.
    std::vector<TraceBitSkip> bitSkips;
    // The tracer's blocks of code that the program copies elsewhere and runs there: each is
    // written as a block assembled for its run address, its labels those of the run addresses.
    std::vector<TraceRelocatedBlock> relocatedBlocks;
    // The machine's character set, in which data that reads as text is written as strings.
    SourceCharset charset = SourceCharset::Ascii;
    // Where given, the word marks known to hold addresses (the tracer followed them, they are
    // vectors or links, the user marked them): only these are written as labels or names, every
    // other word as its number. Where not given, every word is taken for an address.
    std::optional<std::vector<std::uint16_t>> addressWords;
    // Where the program starts (a BASIC line's SYS address, the entries given): each is labelled
    // where an item starts there, as the start of a routine, though nothing in the program
    // refers to it.
    std::vector<std::uint16_t> entries;
    // The operands' forms the user gave, later ones winning: each over every guess for its item,
    // where it gives the item's bytes back.
    std::vector<SourceOperandForm> operandForms;
    // Tables the program needs on a page's first byte, each such an address, as the user says:
    // the fill before each is written as the assembler's align, as for those the analysis finds.
    std::vector<std::uint16_t> alignedTables;
    // Where given, the file is these pieces, in its order, and no byte of the range between them
    // is in the file: the source writes each piece's header as words and its bytes as a block
    // assembled for its addresses, so that it builds the whole file; the range's other
    // addresses that are referred to are names. Segments of the range that do not overlap.
    std::vector<SourceSegment> segments;
};
