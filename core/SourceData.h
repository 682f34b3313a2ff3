#pragma once
// The analysis of data for source: runs of byte marks become text, fills and statements of
// several bytes, runs of word marks word lists; a new statement starts wherever the program
// refers, a name stands or a remark is kept. It decides what each run is; the writer spells it.

#include "SourceItems.h"
#include "TextRuns.h"

#include <cstddef>
#include <cstdint>

// At most this many bytes, words and characters to a statement.
constexpr std::size_t BytesPerStatement = 16;
constexpr std::size_t WordsPerStatement = 8;
constexpr std::size_t TextPerStatement = 64;
// A run of one value at least this long is a fill.
constexpr std::size_t FillAtLeast = 8;

// Where a data statement must end before an address: the program refers to it, it has a name or
// a remark (PlaceBit).
constexpr std::uint8_t StatementBreaks = Referenced | NamedItem | HasRemark;

// What a marks file says of a byte mark: nothing, that it is text, or that it stays numbers; or
// what the program says of it: that it copies it to the screen, as screen codes.
enum DataHint : std::uint8_t { NoHint = 0, TextHint = 1, NumbersHint = 2, ScreenHint = 3 };

// What the analysis of data reads: the whole address space, its PlaceBits with every reference
// set, the machine's character set, and a hint per address (nullptr where none is given).
struct DataView {
    const std::uint8_t *image = nullptr;
    const std::uint8_t *places = nullptr;
    SourceCharset charset = SourceCharset::Ascii;
    const std::uint8_t *hints = nullptr;
};

// Decides the statements of the data at items[first], a byte or a word mark that no statement
// covers yet, in place: for a byte mark, of the whole run of byte marks there; for a word mark,
// of one word list. The first item of each statement takes its kind and its length (see
// ItemsCovered); the items after it stay as they are and are passed over. `count` is the number
// of items. The writer asks as it comes to the data, which costs a pass over the items less.
void GroupDataAt(WalkedItem *items, std::size_t first, std::size_t count, const DataView &view);
