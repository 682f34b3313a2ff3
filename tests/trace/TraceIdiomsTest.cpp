// The tracer on the idioms of hand-written programs, each on a fixture of a few bytes: split
// tables indexed from one, an instruction the program switches on, code copied out of the range
// and run there, and the BIT that skips an instruction.

#include "TraceFixtures.h"

#include <gtest/gtest.h>

TEST(Tracer, FindsEveryEntryOfSplitRtsTablesIndexedFromOne)
{
    // The command number in X counts from one, so the code reads the tables from one byte
    // before each: the low table's base is a variable, the high table's the last low byte.
    // Entry 0 builds no address of code; entries 1 to 4 are the four routines.
    const std::vector<std::uint8_t> bytes = {
        0xAE, 0x14, 0xC0,       // C000 LDX $C014  the command
        0xBD, 0x18, 0xC0,       // C003 LDA $C018,X  highs-1
        0x48,                   // C006 PHA
        0xBD, 0x14, 0xC0,       // C007 LDA $C014,X  lows-1
        0x48,                   // C00A PHA
        0x60,                   // C00B RTS
        0xE8, 0x60, 0xC8, 0x60, // C00C INX RTS, INY RTS
        0xCA, 0x60, 0x88, 0x60, // C010 DEX RTS, DEY RTS
        0x01,                   // C014 the command
        0x0B, 0x0D, 0x0F, 0x11, // C015 lows of each routine less one
        0xC0, 0xC0, 0xC0, 0xC0, // C019 highs
    };
    auto state = Program(0xC000, bytes);
    const TraceFindings findings = TraceProgram(*state, {});
    const std::string text = Text(*state);
    EXPECT_NE(text.find("C012 DEY\nC013 RTS\nC014 DEFB $01\n"), std::string::npos) << text;
    ASSERT_EQ(findings.splitTables.size(), 1u);
    EXPECT_EQ(findings.splitTables[0].low, 0xC015);
    EXPECT_EQ(findings.splitTables[0].high, 0xC019);
    EXPECT_EQ(findings.splitTables[0].count, 4);
    EXPECT_EQ(findings.splitTables[0].indexFrom, 1);
}

TEST(Tracer, CodeAfterAnInstructionThatTheProgramSwitchesOnIsCode)
{
    // The program stores NOP over its own RTS, or BIT over its own JMP, and calls the routine
    // again: the code after the patched instruction runs. A constant of another opcode (LDA #)
    // switches nothing on, and the bytes after the RTS stay data.
    auto program = [](std::uint8_t patch, std::uint8_t patched) {
        const bool jump = patched == 0x4C;
        std::vector<std::uint8_t> bytes = {
            0x20, 0x0C, 0xC0, // C000 JSR $C00C
            0xA9, patch,      // C003 LDA #patch
            0x8D, 0x0C, 0xC0, // C005 STA $C00C
            0x20, 0x0C, 0xC0, // C008 JSR $C00C
            0x60,             // C00B RTS
            patched,          // C00C RTS, or JMP $C011
        };
        // One byte at a time: mingw's GCC 12 warns falsely of a list inserted at the end.
        for (const std::uint8_t byte : jump ? std::vector<std::uint8_t>{0x11, 0xC0, 0xE8, 0x60}
                                            : std::vector<std::uint8_t>{0xE8, 0x60}) // (the JMP's operand,) INX, RTS
            bytes.push_back(byte);
        return bytes;
    };
    EXPECT_NE(Traced(0xC000, program(0xEA, 0x60)).find("C00C RTS\nC00D INX\nC00E RTS\n"), std::string::npos);
    EXPECT_NE(Traced(0xC000, program(0x2C, 0x4C)).find("C00C JMP $C011\nC00F INX\nC010 RTS\n"), std::string::npos);
    const std::string unswitched = Traced(0xC000, program(0xA9, 0x60));
    EXPECT_NE(unswitched.find("C00C RTS\nC00D DEFB $E8\n"), std::string::npos) << unswitched;
}

TEST(Tracer, CodeCopiedOutOfTheRangeIsTracedWhereItRuns)
{
    // A loop copies seven bytes from $0811 to $C000 and calls them there; they call back into
    // the program at $080F and jump within themselves by their run address. Traced at $C000,
    // the bytes are code, and the routine they call is an entry.
    const std::vector<std::uint8_t> bytes = {
        0xA2, 0x07,       // 0800 LDX #7
        0xBD, 0x10, 0x08, // 0802 LDA $0810,X
        0x9D, 0xFF, 0xBF, // 0805 STA $BFFF,X
        0xCA,             // 0808 DEX
        0xD0, 0xF7,       // 0809 BNE $0802
        0x20, 0x00, 0xC0, // 080B JSR $C000
        0x60,             // 080E RTS
        0xE8, 0x60,       // 080F INX, RTS: called from the copy
        0x20, 0x0F, 0x08, // 0811 (C000) JSR $080F
        0x4C, 0x06, 0xC0, // 0814 (C003) JMP $C006
        0x60,             // 0817 (C006) RTS
    };
    auto state = Program(0x0800, bytes);
    const TraceFindings findings = TraceProgram(*state, {});
    const std::string text = Text(*state);
    EXPECT_NE(text.find("080F INX\n0810 RTS\n0811 JSR $080F\n0814 JMP $C006\n0817 RTS\n"), std::string::npos) << text;
    ASSERT_EQ(findings.relocatedBlocks.size(), 1u);
    EXPECT_EQ(findings.relocatedBlocks[0].source, 0x0811);
    EXPECT_EQ(findings.relocatedBlocks[0].run, 0xC000);
    EXPECT_EQ(findings.relocatedBlocks[0].length, 7);
}

// The same into zero page, by STA zp,X: the routine at $0073 steps its own operand and reads
// through it. A copy whose index would carry the store past $00FF (where STA zp,X wraps) is no
// block of one piece, and its bytes stay data.
TEST(Tracer, CodeCopiedIntoZeroPageIsTracedWhereItRuns)
{
    auto program = [](std::uint8_t destination) {
        return std::vector<std::uint8_t>{
            0xA2, 0x07,             // 0800 LDX #7
            0xBD, 0x0D, 0x08,       // 0802 LDA $080D,X
            0x95, destination,      // 0805 STA dst-1,X
            0xCA,                   // 0807 DEX
            0xD0, 0xF8,             // 0808 BNE $0802
            0x20, static_cast<std::uint8_t>(destination + 1), 0x00, // 080A JSR dst
            0x60,                   // 080D RTS
            0xE6, 0x76,             // 080E (0073) INC $76
            0xAD, 0xFF, 0xFF,       // 0810 (0075) LDA $FFFF
            0x60,                   // 0813 (0078) RTS
            0x00,                   // 0814 not copied
        };
    };
    auto state = Program(0x0800, program(0x72));
    const TraceFindings findings = TraceProgram(*state, {});
    const std::string text = Text(*state);
    EXPECT_NE(text.find("080E INC $76\n0810 LDA $FFFF\n0813 RTS\n"), std::string::npos) << text;
    ASSERT_EQ(findings.relocatedBlocks.size(), 1u);
    EXPECT_EQ(findings.relocatedBlocks[0].source, 0x080E);
    EXPECT_EQ(findings.relocatedBlocks[0].run, 0x0073);
    EXPECT_EQ(findings.relocatedBlocks[0].length, 7);

    auto wrapping = Program(0x0800, program(0xFA));
    EXPECT_TRUE(TraceProgram(*wrapping, {}).relocatedBlocks.empty());
    EXPECT_NE(Text(*wrapping).find("080E DEFB $E6\n"), std::string::npos) << Text(*wrapping);
}

// A BIT opcode whose operand is an instruction another way enters is a skip: BIT abs before an
// instruction of two bytes, BIT zp before one of one, whichever way in the paths take first.
// Before an instruction of three bytes $2C is no skip. The BIT stays code in the listing, as
// the way from above runs it.
TEST(Tracer, FindsTheBitThatSkipsTheInstructionInItsOperand)
{
    const struct {
        const char *name;
        std::vector<std::uint8_t> bytes; // at $C000: JSR one, JSR two, RTS, then the routine
        std::vector<TraceBitSkip> skips;
    } cases[] = {
        {"lda #1 / BIT abs / two: lda #2",
         {0x20, 0x07, 0xC0, 0x20, 0x0A, 0xC0, 0x60, 0xA9, 0x01, 0x2C, 0xA9, 0x02, 0x60},
         {{0xC009, 2}}},
        {"the same entered at two first",
         {0x20, 0x0A, 0xC0, 0x20, 0x07, 0xC0, 0x60, 0xA9, 0x01, 0x2C, 0xA9, 0x02, 0x60},
         {{0xC009, 2}}},
        {"clc / BIT zp / two: sec", {0x20, 0x07, 0xC0, 0x20, 0x09, 0xC0, 0x60, 0x18, 0x24, 0x38, 0x60}, {{0xC008, 1}}},
        {"lda #1 / $2C / two: lda $C000", {0x20, 0x07, 0xC0, 0x20, 0x0A, 0xC0, 0x60, 0xA9, 0x01, 0x2C, 0xAD, 0x00, 0xC0, 0x60},
         {}},
        {"BIT abs that no way enters inside", {0x20, 0x07, 0xC0, 0x60, 0x00, 0x00, 0x00, 0x2C, 0xA9, 0x02, 0x60}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto state = Program(0xC000, c.bytes);
        const TraceFindings findings = TraceProgram(*state, {});
        ASSERT_EQ(findings.bitSkips.size(), c.skips.size());
        for (std::size_t i = 0; i < c.skips.size(); ++i) {
            EXPECT_EQ(findings.bitSkips[i].at, c.skips[i].at);
            EXPECT_EQ(findings.bitSkips[i].skipped, c.skips[i].skipped);
            EXPECT_EQ(state->markMap[static_cast<std::size_t>(c.skips[i].at)], MarkKind::Code);
        }
    }
}

// An interpreter pushes a statement's address less one and jumps to the routine that fetches
// the next character, whose RTS enters the statement: the table's entries are code where the
// routine jumped to returns (one of the machine's is taken to), and stay data where it never
// does.
TEST(Tracer, RoutinesPushedBeforeAJumpAreEnteredByTheReturnOfTheRoutineJumpedTo)
{
    const struct {
        std::uint16_t target;
        bool entered;
    } cases[] = {
        {0xC00D, true},  // RTS
        {0xFFE4, true},  // the machine's
        {0xC00E, false}, // JMP to itself
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        const std::vector<std::uint8_t> bytes = {
            0x0A,             // C000 ASL A
            0xAA,             // C001 TAX
            0xBD, 0x12, 0xC0, // C002 LDA $C012,X  the high bytes
            0x48,             // C005 PHA
            0xBD, 0x11, 0xC0, // C006 LDA $C011,X  the low bytes
            0x48,             // C009 PHA
            0x4C, static_cast<std::uint8_t>(c.target), static_cast<std::uint8_t>(c.target >> 8), // C00A JMP
            0x60,             // C00D RTS
            0x4C, 0x0E, 0xC0, // C00E JMP $C00E
            0x14, 0xC0,       // C011 $C015 - 1
            0x16, 0xC0,       // C013 $C017 - 1
            0xE8, 0x60,       // C015 INX, RTS
            0xC8, 0x60,       // C017 INY, RTS
        };
        const std::string text = Traced(0xC000, bytes);
        const std::string routines = c.entered ? "C015 INX\nC016 RTS\nC017 INY\nC018 RTS\n" : "C015 DEFB $E8\n";
        EXPECT_NE(text.find(routines), std::string::npos) << text;
    }
}
