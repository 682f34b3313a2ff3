#pragma once
// Turns the loaded program into listing rows: one row per item, an item being an instruction,
// a data byte or a data word, as the mark at its first address says.

#include "AddressSpace.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum ListingColumn : int { ColumnAdr = 0, ColumnByte = 1, ColumnCode = 2, ColumnRemark = 3 };
constexpr int ListingColumnCount = 4;

constexpr int AdrTextLength = 4;
constexpr int ByteTextLength = 9;
constexpr int CodeTextCapacity = 16;

// One row of the listing, held compactly so a full 64 KiB listing stays small: the three built
// texts in fixed buffers, the user's remark (8-bit text) beside them.
struct ListingRow {
    char adr[AdrTextLength];
    char byte[ByteTextLength]; // always filled with spaces to its full width
    std::uint8_t codeLength;
    char code[CodeTextCapacity];
    std::string remark;
};

using Listing = std::vector<ListingRow>;

// The address a row starts at, read back from its "Adr" text.
std::int32_t RowAddress(const ListingRow &row);

// The text of one cell; empty for a column outside 0..3.
std::string_view CellText(const ListingRow &row, int column);

// Two and four upper-case hexadecimal digits of the low 8 and 16 bits.
std::string Hex2(int value);
std::string Hex4(int value);
// "$" and the four digits, as messages and source headers name an address; "$" and two, a byte.
std::string Dollar4(int value);
std::string Dollar2(int value);

// Replaces `rows` with the listing of the loaded range; every remark is gone afterwards. Items
// are walked from RangeStart; the last one may run past RangeEnd (its bytes come from whatever
// the image holds there) and reads wrap at $FFFF, but each item that starts inside the range is
// listed exactly once and the walk always ends.
void BuildListingRows(const ProgramState &state, Listing &rows);
