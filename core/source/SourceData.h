#pragma once
// The analysis of data for source: runs of byte marks become text, fills and statements of
// several bytes, runs of word marks word lists; a new statement starts wherever the program
// refers, a name stands or a remark is kept. It decides what each run is; the writer spells it.

#include "SourceItems.h"
#include "TextRuns.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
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
// what the program says of it: that it copies it to the screen, as screen codes. Text in a
// character set given for it is SetHint plus the set.
enum DataHint : std::uint8_t { NoHint = 0, TextHint = 1, NumbersHint = 2, ScreenHint = 3, SetHint = 4 };

// What the analysis of data reads: the whole address space, its PlaceBits with every reference
// set, the machine's character set, and a hint per address (nullptr where none is given).
struct DataView {
    const std::uint8_t *image = nullptr;
    const std::uint8_t *places = nullptr;
    SourceCharset charset = SourceCharset::Ascii;
    const std::uint8_t *hints = nullptr;
    // Whether a short run of numbers may be one statement of Numbers: not where every line
    // shows its own bytes, nor where comment lines go above rows.
    bool numbersWhole = false;
};

// Decides the statements of the run of byte marks at items[first], a byte mark that no statement
// covers yet, in place: text, fills, numbers. The first item of each statement takes its kind and
// its length (see ItemsCovered); the items after it stay as they are and are passed over.
// `count` is the number of items. The writer asks as it comes to the data, which costs a pass
// over the items less.
void GroupBytesAt(WalkedItem *items, std::size_t first, std::size_t count, const DataView &view);

// The same for the word mark at items[first]: one word list, of the words after it up to the
// most a statement holds or the first whose bytes break a statement (a word of a long name
// starts a list of its own, which the writer makes room for apart).
inline void GroupWordsAt(WalkedItem *items, std::size_t first, std::size_t count, const std::uint8_t *places)
{
    std::size_t end = first + 1;
    const std::size_t most = std::min(count, first + WordsPerStatement);
    while (end < most && items[end].statement == Statement::Word) {
        std::uint16_t both = 0;
        std::memcpy(&both, places + items[end].address, sizeof both);
        if ((both & (StatementBreaks | LongOperand | StatementBreaks << 8)) != 0)
            break;
        ++end;
    }
    items[first].statement = Statement::Words;
    items[first].length = static_cast<std::uint16_t>(2 * (end - first));
}
