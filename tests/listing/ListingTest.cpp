/*
 * Turns small byte programs into listing rows and compares the exact text of each cell, padding
 * included. StateWith lays the bytes into a memory image and sets the range, BuildListingRows
 * walks that range, and Rows flattens the result to plain strings that gtest can compare and
 * print. Marks decide whether an address starts an instruction, a data byte or a data word, so a
 * test sets them before it builds the rows. The hex helpers and SetMark are also checked on their
 * own.
 */
#include "Listing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct ExpectedRow {
    std::string adr, byte, code;
};

// The range is half open: three bytes at $C000 give $C000 to $C003. Bytes past $FFFF land from
// $0000 on, but the range end is not wrapped, so two bytes at $FFFE end at 0x10000. Passing `end`
// makes the range shorter or longer than the bytes.
std::unique_ptr<ProgramState> StateWith(int start, const std::vector<int> &bytes, int end = -1)
{
    auto state = std::make_unique<ProgramState>();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        state->addressSpace[(start + i) & 0xFFFF] = static_cast<std::uint8_t>(bytes[i]);
    state->range = {start, end < 0 ? start + static_cast<int>(bytes.size()) : end};
    return state;
}

// The cell texts are copied into strings, so they outlive the local listing. The remark has no
// place in ExpectedRow and is checked here instead, for every test that uses this helper.
std::vector<ExpectedRow> Rows(const ProgramState &state)
{
    Listing rows;
    BuildListingRows(state, rows);
    std::vector<ExpectedRow> texts;
    for (const ListingRow &row : rows) {
        EXPECT_TRUE(row.remark.empty());
        texts.push_back({std::string(CellText(row, ColumnAdr)), std::string(CellText(row, ColumnByte)),
                         std::string(CellText(row, ColumnCode))});
    }
    return texts;
}

// Must stay in the namespace of ExpectedRow: the vector comparison and gtest find it, like
// PrintTo, by argument-dependent lookup.
bool operator==(const ExpectedRow &a, const ExpectedRow &b)
{
    return a.adr == b.adr && a.byte == b.byte && a.code == b.code;
}

void PrintTo(const ExpectedRow &row, std::ostream *os)
{
    *os << "{" << row.adr << "|" << row.byte << "|" << row.code << "}";
}

} // namespace

TEST(Hex, DigitsAreUpperCaseAndZeroFilled)
{
    EXPECT_EQ(Hex2(0), "00");
    EXPECT_EQ(Hex2(10), "0A");
    EXPECT_EQ(Hex2(255), "FF");
    // Larger values keep only their low digits: 0x1AB gives AB, and 0x12345 below gives 2345.
    EXPECT_EQ(Hex2(0x1AB), "AB");
    EXPECT_EQ(Hex4(0), "0000");
    EXPECT_EQ(Hex4(49152), "C000");
    EXPECT_EQ(Hex4(65535), "FFFF");
    EXPECT_EQ(Hex4(0x12345), "2345");
}

// One instruction at $C000 per case, all marked code.
TEST(BuildListing, OperandTextPerAddressingMode)
{
    // The byte column is nine characters wide whatever the item's length, so the trailing blanks
    // count. An asterisk before the mnemonic marks an undocumented opcode.
    struct Case {
        std::vector<int> bytes;
        const char *byte;
        const char *code;
    };
    // Operand words are stored low byte first, so 34 12 reads $1234. A branch counts from the
    // address after its two bytes: $FE is -2, and $C002 - 2 = $C000, while $05 leads to $C007.
    const Case cases[] = {
        {{0xEA}, "EA       ", "NOP"},
        {{0x0A}, "0A       ", "ASL A"},
        {{0xA9, 0x05}, "A9 05    ", "LDA #$05"},
        {{0x03, 0x10}, "03 10    ", "*ASO ($10,X)"},
        {{0xA5, 0x80}, "A5 80    ", "LDA $80"},
        {{0x6C, 0x34, 0x12}, "6C 34 12 ", "JMP ($1234)"},
        {{0x4C, 0x00, 0xC0}, "4C 00 C0 ", "JMP $C000"},
        {{0xD0, 0xFE}, "D0 FE    ", "BNE $C000"},
        {{0xD0, 0x05}, "D0 05    ", "BNE $C007"},
        {{0xB1, 0xFB}, "B1 FB    ", "LDA ($FB),Y"},
        {{0xB5, 0x10}, "B5 10    ", "LDA $10,X"},
        {{0xB6, 0x10}, "B6 10    ", "LDX $10,Y"},
        {{0xB9, 0x00, 0x04}, "B9 00 04 ", "LDA $0400,Y"},
        {{0x9D, 0xFF, 0xD7}, "9D FF D7 ", "STA $D7FF,X"},
        {{0x02}, "02       ", "*KIL"},
        {{0xFC, 0x01, 0x02}, "FC 01 02 ", "*NOP $0201,X"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const auto state = StateWith(0xC000, c.bytes);
        EXPECT_EQ(Rows(*state), (std::vector<ExpectedRow>{{"C000", c.byte, c.code}}));
    }
}

TEST(BuildListing, BranchTargetsWrapAroundMemory)
{
    struct Case {
        int address, displacement;
        const char *code;
    };
    // The target is cut to 16 bits: $FFF0 + 2 + $7F = $10071 gives $0071, and $0000 + 2 - 128 =
    // -126 gives $FF82.
    const Case cases[] = {{0xFFF0, 0x7F, "BPL $0071"}, {0x0000, 0x80, "BPL $FF82"}, {0xFFFE, 0x00, "BPL $0000"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const auto state = StateWith(c.address, {0x10, c.displacement});
        ASSERT_EQ(Rows(*state).size(), 1u);
        EXPECT_EQ(Rows(*state)[0].code, c.code);
    }
}

TEST(BuildListing, SmallProgramListsOneRowPerInstruction)
{
    // The lengths 2, 3 and 1 put the rows at $C000, $C002 and $C005, and the walk stops at the
    // range end, $C006.
    const auto state = StateWith(0xC000, {0xA9, 0x05, 0x8D, 0x20, 0xD0, 0x60});
    EXPECT_EQ(Rows(*state), (std::vector<ExpectedRow>{{"C000", "A9 05    ", "LDA #$05"},
                                                      {"C002", "8D 20 D0 ", "STA $D020"},
                                                      {"C005", "60       ", "RTS"}}));
}

TEST(BuildListing, DataBytesShowPrintableCharacters)
{
    struct Case {
        int value;
        std::string code;
    };
    // Both edges of the printable range: $1F and $80 get no character part, $20 gets the semicolon
    // with nothing after it, and $7F is still shown as a character.
    const Case cases[] = {{0x41, "DEFB $41; A"}, {0x20, "DEFB $20;"},   {0x7F, "DEFB $7F; \x7F"},
                          {0x1F, "DEFB $1F"},    {0x80, "DEFB $80"},    {0x21, "DEFB $21; !"},
                          {0x00, "DEFB $00"},    {0xFF, "DEFB $FF"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        auto state = StateWith(0x1000, {c.value});
        // Without the mark the value would be decoded as an opcode.
        SetMark(state->markMap, 0x1000, MarkKind::Byte);
        EXPECT_EQ(Rows(*state), (std::vector<ExpectedRow>{{"1000", Hex2(c.value) + "       ", c.code}}));
    }
}

TEST(BuildListing, DataWordShowsValueHighByteFirstAndTakesTwoAddresses)
{
    auto state = StateWith(0xC000, {0x00, 0xC0, 0xEA});
    // Written straight into the map, so $C001 gets no byte mark of its own. The word item still
    // steps over it, and the next row is $C002.
    state->markMap[0xC000] = MarkKind::Word;
    EXPECT_EQ(Rows(*state), (std::vector<ExpectedRow>{{"C000", "C000     ", "DEFW C000"}, {"C002", "EA       ", "NOP"}}));
}

TEST(BuildListing, ItemsRunningPastTheRangeTakeTheImageBytesThere)
{
    // The last byte of the range is a JMP opcode; its operand comes from an earlier load.
    auto state = StateWith(0x2000, {0xEA, 0x4C, 0x34, 0x12}, 0x2002);
    // Only the start of an item is held against the range end: $2001 lies below $2002, so the JMP
    // is listed with all three bytes.
    EXPECT_EQ(Rows(*state), (std::vector<ExpectedRow>{{"2000", "EA       ", "NOP"}, {"2001", "4C 34 12 ", "JMP $1234"}}));

    auto word = StateWith(0x2000, {0x34, 0x12}, 0x2001);
    word->markMap[0x2000] = MarkKind::Word;
    EXPECT_EQ(Rows(*word), (std::vector<ExpectedRow>{{"2000", "1234     ", "DEFW 1234"}}));
}

TEST(BuildListing, MarksApplyOnlyWhereAnItemStarts)
{
    auto state = StateWith(0x3000, {0xA9, 0x41, 0x41, 0xEA});
    state->markMap[0x3001] = MarkKind::Byte; // covered by the LDA operand: no effect
    state->markMap[0x3002] = MarkKind::Byte;
    EXPECT_EQ(Rows(*state), (std::vector<ExpectedRow>{{"3000", "A9 41    ", "LDA #$41"},
                                                      {"3002", "41       ", "DEFB $41; A"},
                                                      {"3003", "EA       ", "NOP"}}));

    // After a word mark is taken back, its second address still lists as a data byte.
    SetMark(state->markMap, 0x3003, MarkKind::Word);
    SetMark(state->markMap, 0x3003, MarkKind::Code);
    // The range ended at $3004, so it grows by one to take in that address. Its $60 would list as
    // RTS if it were code.
    state->range.RangeEnd = 0x3005;
    state->addressSpace[0x3004] = 0x60;
    EXPECT_EQ(Rows(*state).back(), (ExpectedRow{"3004", "60       ", "DEFB $60; `"}));
}

TEST(BuildListing, EmptyOrInvertedRangeListsNothing)
{
    // A new state has an empty range. An end below the start also lists nothing; it does not mean
    // a range that wraps.
    ProgramState state;
    EXPECT_TRUE(Rows(state).empty());
    state.range = {0x2000, 0x2000};
    EXPECT_TRUE(Rows(state).empty());
    state.range = {0x2001, 0x2000};
    EXPECT_TRUE(Rows(state).empty());
}

TEST(BuildListing, WalkEndsAtTheTopOfMemory)
{
    struct Case {
        int start, end;
        std::vector<int> bytes; // from `start`
        std::vector<std::string> adrs;
        std::string lastCode;
    };
    // An item may take operand bytes from $0000 on, but the walk does not go on there: after the
    // row that reaches or crosses $FFFF it is over.
    const Case cases[] = {
        // A full image of NOPs: one row per address, the last at $FFFF.
        {0xFFFE, 0x10000, {0xEA, 0xEA}, {"FFFE", "FFFF"}, "NOP"},
        // A three-byte item at $FFFE crosses $FFFF and takes its operand from $0000.
        {0xFFFE, 0xFFFF, {0x4C, 0x00, 0x00}, {"FFFE"}, "JMP $0000"},
        {0xFFFD, 0x10000, {0xEA, 0x4C, 0x34, 0x12}, {"FFFD", "FFFE"}, "JMP $1234"},
        {0xFFFF, 0x10000, {0xA9, 0x07}, {"FFFF"}, "LDA #$07"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        const auto state = StateWith(c.start, c.bytes, c.end);
        const auto rows = Rows(*state);
        std::vector<std::string> adrs;
        for (const auto &row : rows)
            adrs.push_back(row.adr);
        EXPECT_EQ(adrs, c.adrs);
        // Calling back() on an empty vector is undefined, so this check has to stop the test.
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back().code, c.lastCode);
    }

    auto full = std::make_unique<ProgramState>();
    full->addressSpace.fill(0xEA);
    full->range = {0, 0x10000};
    Listing rows;
    BuildListingRows(*full, rows);
    ASSERT_EQ(rows.size(), 65536u);
    EXPECT_EQ(CellText(rows.back(), ColumnAdr), "FFFF");
}

TEST(BuildListing, RebuildErasesRemarks)
{
    const auto state = StateWith(0xC000, {0xEA, 0xEA});
    Listing rows;
    BuildListingRows(*state, rows);
    rows[1].remark = "loop";
    // The same listing is passed again: the rows must be replaced, not appended, which would make
    // four.
    BuildListingRows(*state, rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(CellText(rows[1], ColumnRemark), "");
}

TEST(MarkMap, WordMarkClaimsTheNextAddressWrappingAtTheTop)
{
    auto state = std::make_unique<ProgramState>();
    SetMark(state->markMap, 0xFFFF, MarkKind::Word);
    EXPECT_EQ(state->markMap[0xFFFF], MarkKind::Word);
    EXPECT_EQ(state->markMap[0x0000], MarkKind::Byte);
    // The map has an entry one past the top address. The claim from $FFFF must go to $0000 and
    // leave this entry alone.
    EXPECT_EQ(state->markMap[0x10000], MarkKind::Code);

    SetMark(state->markMap, 0x1000, MarkKind::Byte);
    SetMark(state->markMap, 0x0FFF, MarkKind::Code);
    EXPECT_EQ(state->markMap[0x1000], MarkKind::Byte) << "code and byte marks leave the next address alone";
}
