// The corrections of a marks file: text in a set of its own and how it ends, the tracer's stops
// where it guessed wrong, the tables that stay on their page; and directives that cannot both
// hold, a bad line that names both.

#include "MarksCorrections.h"
#include "MarksFile.h"
#include "TraceFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char *Header = "# Kelvane marks: marks, text, findings, entries, labels, remarks; in address order\n";

// The listing of `bytes` at $C000 traced under the stops of `marks`, the marks file's marks
// over the tracer's.
std::string TracedUnder(const std::vector<std::uint8_t> &bytes, const std::string &marks)
{
    MarksFile file;
    std::string error;
    EXPECT_TRUE(ParseMarks(marks, "m", file, error)) << error;
    auto state = Program(0xC000, bytes);
    TraceInput input;
    AddTraceStops(file, input);
    TraceProgram(*state, input);
    ApplyMarks(file, state->markMap);
    return Text(*state);
}

} // namespace

TEST(MarksCorrections, TextInASetOfItsOwnAndItsEndReadAndSaveAsWritten)
{
    const std::string lines = "text ascii $C000-$C003 zero\n"
                              "text petscii $C004-$C009 length\n"
                              "text apple $C00A-$C00B high\n"
                              "text atascii $C00C-$C00E length end $9B\n"
                              "text screen $C00F\n";
    MarksFile file;
    std::string error;
    ASSERT_TRUE(ParseMarks(lines, "m", file, error)) << error;
    ASSERT_EQ(file.marks.size(), 5u);
    EXPECT_EQ(file.marks[0].set, static_cast<std::int8_t>(SourceCharset::Ascii));
    EXPECT_EQ(file.marks[0].end, 0);
    EXPECT_TRUE(file.marks[1].counted);
    EXPECT_EQ(file.marks[1].end, -1);
    EXPECT_EQ(file.marks[2].set, static_cast<std::int8_t>(SourceCharset::Apple2));
    EXPECT_TRUE(file.marks[2].flipped);
    EXPECT_TRUE(file.marks[3].counted);
    EXPECT_EQ(file.marks[3].end, 0x9B);
    EXPECT_TRUE(file.marks[4].screen);

    auto state = Program(0xC000, {'H', 'i', '!', 0x00, 0x05, 0x48, 0x45, 0x4C, 0x4C, 0x4F, 0xCF, 0x4B, 0x02, 'O', 0x9B, 0x01});
    ApplyMarks(file, state->markMap);
    // A zero that ends a string is the byte that ends it.
    EXPECT_EQ(MarksText(state->markMap, state->range, file, {state->addressSpace.data(), {}, {}, {}, {}, {}}),
              std::string(Header) + "byte $C000-$C00F\n"
                                    "text ascii $C000-$C003 end $00\n"
                                    "text petscii $C004-$C009 length\n"
                                    "text apple $C00A-$C00B high\n"
                                    "text atascii $C00C-$C00E length end $9B\n"
                                    "text screen $C00F\n");
}

// A JSR to a routine that never returns, before the text it does not print: the tracer takes the
// text for code, and a not code range stops it. A JMP through a vector that the program sets
// before it jumps, which the tracer follows to what the vector held first: a not entry stops it
// there. Neither stops a path that runs into the address from the instruction before.
TEST(MarksCorrections, NotCodeAndNotEntryMendTheTracersWrongGuesses)
{
    const std::vector<std::uint8_t> call = {0xA9, 0x00, 0x20, 0x00, 0xE0, 'H', 'E', 'L', 'L', 'O', 0x00};
    EXPECT_EQ(TracedUnder(call, ""), "C000 LDA #$00\nC002 JSR $E000\nC005 PHA\nC006 EOR $4C\nC008 JMP $004F\n");
    EXPECT_EQ(TracedUnder(call, "not code $C005-$C00A\n"), "C000 LDA #$00\nC002 JSR $E000\nC005 DEFB $48; H\nC006 DEFB $45; E\n"
                                                          "C007 DEFB $4C; L\nC008 DEFB $4C; L\nC009 DEFB $4F; O\nC00A DEFB $00\n");

    const std::vector<std::uint8_t> vector = {0x6C, 0x04, 0xC0, 0x00, 0x08, 0xC0, 0x00, 0x00, 0xA9, 0x01, 0x8D, 0x20, 0xD0, 0x60};
    EXPECT_NE(TracedUnder(vector, "").find("C008 LDA #$01\nC00A STA $D020\nC00D RTS\n"), std::string::npos);
    const std::string stopped = TracedUnder(vector, "not entry $C008\n");
    EXPECT_NE(stopped.find("C008 DEFB $A9\n"), std::string::npos) << stopped;
    EXPECT_NE(TracedUnder(vector, "not code $C008-$C00D\n").find("C008 DEFB $A9\n"), std::string::npos);

    // Run into from the instruction before, an address that is no entry is code all the same.
    const std::vector<std::uint8_t> straight = {0xA9, 0x01, 0x8D, 0x20, 0xD0, 0x60};
    EXPECT_EQ(TracedUnder(straight, "entry $C000\nnot entry $C002\n"), "C000 LDA #$01\nC002 STA $D020\nC005 RTS\n");
    // Bytes no code are bytes, where no directive marks them otherwise.
    EXPECT_EQ(TracedUnder(straight, "not code $C002-$C005\nword $C004\n"), "C000 LDA #$01\nC002 DEFB $8D\nC003 DEFB $20;\n"
                                                                           "C004 DEFW 60D0\n");
}

TEST(MarksCorrections, StopsAndAlignsSaveWhereTheyHold)
{
    MarksFile file;
    std::string error;
    ASSERT_TRUE(ParseMarks("not code $C008-$C00B\nnot code $C00A-$C00F\nnot entry $C004\nnot entry $C002\nalign $C100\n", "m",
                           file, error))
        << error;
    // An entry that an option gives wins over a file's not entry, as a code mark of an option
    // does over its not code.
    auto state = Program(0xC000, std::vector<std::uint8_t>(0x110, 0xEA));
    ApplyMarks(file, state->markMap);
    SetMark(state->markMap, 0xC00F, MarkKind::Code);
    file.entries.push_back(0xC004);
    EXPECT_EQ(MarksText(state->markMap, state->range, file),
              std::string(Header) + "code $C000-$C007\nnot entry $C002\nentry $C004\nbyte $C008-$C00E\nnot code $C008-$C00E\n"
                                    "code $C00F-$C10F\nalign $C100\n");
}

TEST(MarksCorrections, DirectivesThatCannotBothHoldAreABadLineNamingBoth)
{
    struct Case {
        const char *first;  // the first file
        const char *second; // the second file
        const char *message; // nullptr where both hold
    };
    const Case cases[] = {
        {"text $C000-$C00F\n", "table words $C008-$C00B\n",
         "b.marks:1: table words $C008-$C00B contradicts a.marks:1 text $C000-$C00F: both speak for $C008"},
        {"table split $C000-$C003 $C010-$C013\nbyte $C000-$C013\n", "text screen $C012-$C01F end $00\n",
         "b.marks:1: text $C012-$C01F contradicts a.marks:1 table split $C010-$C013: both speak for $C012"},
        {"code $C000-$C00F\n", "not code $C00F-$C010\n",
         "b.marks:1: not code $C00F-$C010 contradicts a.marks:1 code $C000-$C00F: both speak for $C00F"},
        {"not code $C000-$C00F\n", "# a comment\ncode $C004\n",
         "b.marks:2: code $C004 contradicts a.marks:1 not code $C000-$C00F: both speak for $C004"},
        {"not code $C000-$C00F\n", "entry $C00F\n",
         "b.marks:1: entry $C00F contradicts a.marks:1 not code $C000-$C00F: both speak for $C00F"},
        {"not code $C000-$C00F\n", "handler $C003 in $0314\n",
         "b.marks:1: handler $C003 contradicts a.marks:1 not code $C000-$C00F: both speak for $C003"},
        {"entry $C004\n", "not entry $C004\n", "b.marks:1: not entry $C004 contradicts a.marks:1 entry $C004: both speak for $C004"},
        {"relocated $C000-$C00F at $1000\nrelocated $C008-$C010 at $2000\n", "",
         "a.marks:2: relocated $C008-$C010 contradicts a.marks:1 relocated $C000-$C00F: both speak for $C008"},
        // A later directive over an earlier one corrects it.
        {"text $C000-$C00F\nbyte $C000-$C00F\ncode $C000-$C003\n", "word $C004-$C00F\ntext $C004\n", nullptr},
        {"not code $C000-$C00F\nbyte $C000-$C00F\n", "word $C000-$C00F\nnot entry $C000\ntext $C004\n", nullptr},
        {"table words $C000-$C00F\n", "table split $C000-$C003 $C004-$C007\n", nullptr},
        {"relocated $C000-$C00F at $1000\n", "relocated $C010-$C01F at $1000\nentry $C010\nnot entry $C011\n", nullptr},
    };
    for (const Case &c : cases) {
        MarksFile file;
        std::string error;
        const bool read = ParseMarks(c.first, "a.marks", file, error) && ParseMarks(c.second, "b.marks", file, error);
        EXPECT_EQ(read, c.message == nullptr) << c.first << c.second;
        EXPECT_EQ(error, c.message == nullptr ? "" : c.message) << c.first << c.second;
    }
}
