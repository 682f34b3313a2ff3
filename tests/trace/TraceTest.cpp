// The tracer's rules, each on a fixture of a few bytes, judged by the listing it gives.

#include "TraceFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

TEST(Tracer, FollowsABranchBothWaysAndLeavesWhatNoPathReachesAsData)
{
    EXPECT_EQ(Traced(0xC000, {0xD0, 0x03, 0xA9, 0x01, 0x60, 0xA9, 0x02, 0x60, 0xA9, 0x41}),
              "C000 BNE $C005\n"
              "C002 LDA #$01\n"
              "C004 RTS\n"
              "C005 LDA #$02\n"
              "C007 RTS\n"
              "C008 DEFB $A9\n"
              "C009 DEFB $41; A\n");
}

TEST(Tracer, FollowsAJsrAndGoesOnAfterItWhenTheRoutineReturns)
{
    EXPECT_EQ(Traced(0xC000, {0x20, 0x05, 0xC0, 0xEA, 0x60, 0xA9, 0x00, 0x60}),
              "C000 JSR $C005\n"
              "C003 NOP\n"
              "C004 RTS\n"
              "C005 LDA #$00\n"
              "C007 RTS\n");
}

TEST(Tracer, CodeAfterAJumpThatNothingReachesIsData)
{
    EXPECT_EQ(Traced(0xC000, {0x4C, 0x05, 0xC0, 0xA9, 0x41, 0x60}),
              "C000 JMP $C005\n"
              "C003 DEFB $A9\n"
              "C004 DEFB $41; A\n"
              "C005 RTS\n");
}

TEST(Tracer, EndsPathsAtKilIndirectJumpRtiAndTheEndOfTheRange)
{
    struct Case {
        const char *what;
        std::vector<std::uint8_t> bytes;
        std::string listing;
    };
    const std::vector<Case> cases = {
        {"KIL", {0x02, 0xEA}, "C000 *KIL\nC001 DEFB $EA\n"},
        {"RTI", {0x40, 0xEA}, "C000 RTI\nC001 DEFB $EA\n"},
        {"JMP through a vector outside the range", {0x6C, 0x00, 0x03, 0xEA}, "C000 JMP ($0300)\nC003 DEFB $EA\n"},
        {"an instruction cut off by the range's end", {0xEA, 0xAD, 0x00}, "C000 NOP\nC001 DEFB $AD\nC002 DEFB $00\n"},
        {"a branch out of the range", {0x10, 0x80, 0x60}, "C000 BPL $BF82\nC002 RTS\n"},
        {"a JSR out of the range returns", {0x20, 0xD2, 0xFF, 0x60}, "C000 JSR $FFD2\nC003 RTS\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Traced(0xC000, c.bytes), c.listing) << c.what;
}

TEST(Tracer, AJsrToARoutineThatNeverReturnsEndsThePath)
{
    // The routine at $C005 loops for ever, so the two bytes after the JSR are no code.
    EXPECT_EQ(Traced(0xC000, {0x20, 0x05, 0xC0, 0xA9, 0x41, 0xEE, 0x20, 0xD0, 0x4C, 0x05, 0xC0}),
              "C000 JSR $C005\n"
              "C003 DEFB $A9\n"
              "C004 DEFB $41; A\n"
              "C005 INC $D020\n"
              "C008 JMP $C005\n");
    // Returning through another routine that returns counts.
    EXPECT_EQ(Traced(0xC000, {0x20, 0x04, 0xC0, 0x60, 0x4C, 0x07, 0xC0, 0x60}),
              "C000 JSR $C004\n"
              "C003 RTS\n"
              "C004 JMP $C007\n"
              "C007 RTS\n");
}

TEST(Tracer, FollowsAnIndirectJumpThroughAVectorInsideTheRange)
{
    EXPECT_EQ(Traced(0xC000, {0x6C, 0x03, 0xC0, 0x05, 0xC0, 0x60}),
              "C000 JMP ($C003)\n"
              "C003 DEFW C005\n"
              "C005 RTS\n");
    // A vector whose word points at no plausible code stays data.
    EXPECT_EQ(Traced(0xC000, {0x6C, 0x03, 0xC0, 0x05, 0xC0, 0x02}),
              "C000 JMP ($C003)\n"
              "C003 DEFB $05\n"
              "C004 DEFB $C0\n"
              "C005 DEFB $02\n");
}

TEST(Tracer, FollowsAnAddressBuiltByTwoImmediateLoads)
{
    // LDA #<routine, LDX #>routine, JSR into the machine's ROM; the routine follows the RTS.
    const std::vector<std::uint8_t> program = {0xA9, 0x08, 0xA2, 0xC0, 0x20, 0x00, 0xE0, 0x60, 0xA9, 0x01, 0x60};
    EXPECT_EQ(Traced(0xC000, program),
              "C000 LDA #$08\n"
              "C002 LDX #$C0\n"
              "C004 JSR $E000\n"
              "C007 RTS\n"
              "C008 LDA #$01\n"
              "C00A RTS\n");
    // The same register twice, stored to neighbouring addresses, high byte first.
    EXPECT_EQ(Traced(0xC000, {0xA9, 0xC0, 0x85, 0xFC, 0xA9, 0x09, 0x85, 0xFB, 0x60, 0xA2, 0x00, 0x60}),
              "C000 LDA #$C0\n"
              "C002 STA $FC\n"
              "C004 LDA #$09\n"
              "C006 STA $FB\n"
              "C008 RTS\n"
              "C009 LDX #$00\n"
              "C00B RTS\n");
    // Both are reported as code pointers by the places of their halves.
    auto state = Program(0xC000, program);
    const TraceFindings findings = TraceProgram(*state, {});
    ASSERT_EQ(findings.codePointers.size(), 1u);
    EXPECT_EQ(findings.codePointers[0].low, 0xC001);
    EXPECT_EQ(findings.codePointers[0].high, 0xC003);
    EXPECT_EQ(findings.codePointers[0].target, 0xC008);
    auto highFirst = Program(0xC000, {0xA9, 0xC0, 0x85, 0xFC, 0xA9, 0x09, 0x85, 0xFB, 0x60, 0xA2, 0x00, 0x60});
    const TraceFindings reversed = TraceProgram(*highFirst, {});
    ASSERT_EQ(reversed.codePointers.size(), 1u);
    EXPECT_EQ(reversed.codePointers[0].low, 0xC005);
    EXPECT_EQ(reversed.codePointers[0].high, 0xC001);
    EXPECT_EQ(reversed.codePointers[0].target, 0xC009);
}

// A word in the data through which a routine was found is its address where the code names
// the word or a place a few bytes before it (a structure's field); the same word deep in a
// table that the code names only far before it stays bytes, the routine code all the same.
TEST(Tracer, MakesTheWordThatARoutineWasFoundThroughAWordWhereTheCodeNamesItsPlace)
{
    // LDA $C007,Y, RTS; the routine LDA #$01, RTS; a structure of a byte and the routine's word.
    const std::vector<std::uint8_t> field = {0xB9, 0x07, 0xC0, 0x60, 0xA9, 0x01, 0x60, 0x00, 0x04, 0xC0};
    EXPECT_EQ(Traced(0xC000, field),
              "C000 LDA $C007,Y\n"
              "C003 RTS\n"
              "C004 LDA #$01\n"
              "C006 RTS\n"
              "C007 DEFB $00\n"
              "C008 DEFW C004\n");
    // Each code pointer as "low high target", in hexadecimal.
    const auto pointers = [](ProgramState &state) {
        std::string text;
        char line[32];
        for (const TraceCodePointer &p : TraceProgram(state, {}).codePointers)
            text += (std::snprintf(line, sizeof line, "%04X %04X %04X;", p.low, p.high, p.target), line);
        return text;
    };
    EXPECT_EQ(pointers(*Program(0xC000, field)), "C008 C009 C004;");
    // Nine bytes of the table before the word.
    std::vector<std::uint8_t> deep = {0xB9, 0x07, 0xC0, 0x60, 0xA9, 0x01, 0x60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x04, 0xC0};
    auto far = Program(0xC000, deep);
    EXPECT_EQ(pointers(*far), "");
    EXPECT_EQ(far->markMap[0xC004], MarkKind::Code);
    EXPECT_EQ(far->markMap[0xC010], MarkKind::Byte);
}

TEST(Tracer, TakesNoCandidateThatDoesNotDecodeAsPlausibleCode)
{
    struct Case {
        const char *what;
        std::vector<std::uint8_t> target; // placed at $C008, right after the loader's RTS
    };
    const std::vector<Case> cases = {
        {"a C string", {'H', 'E', 'L', 'L', 'O', 0x00}},
        {"KIL on the way", {0xA9, 0x01, 0x02, 0x10, 0x60}},
        {"an undocumented opcode whose effect the chip decides", {0xA9, 0x01, 0x8B, 0x10, 0x60}},
        {"BRK first", {0x00, 0x00}},
        {"BRK without a BRK handler", {0xA9, 0x01, 0x00, 0x10, 0x60}},
        {"running off the end of the range", {0xA9, 0x01, 0xEA}},
        {"a branch out of the range", {0xD0, 0x80, 0x60}},
    };
    for (const Case &c : cases) {
        std::vector<std::uint8_t> program = {0xA9, 0x08, 0xA2, 0xC0, 0x20, 0x00, 0xE0, 0x60};
        program.insert(program.end(), c.target.begin(), c.target.end());
        const std::string listing = Traced(0xC000, program);
        EXPECT_EQ(listing.substr(listing.find("C008")).substr(0, 9), "C008 DEFB") << c.what << "\n" << listing;
    }
}

TEST(Tracer, FollowsAnAddressKeptInDataAndTablesOfRoutines)
{
    // RTS, then a routine that only the word at $C004 names.
    EXPECT_EQ(Traced(0xC000, {0x60, 0xA9, 0x01, 0x60, 0x01, 0xC0}),
              "C000 RTS\n"
              "C001 LDA #$01\n"
              "C003 RTS\n"
              "C004 DEFB $01\n"
              "C005 DEFB $C0\n");
    // A table of three routines, two of them known: the third is taken too, although nothing
    // marks where it starts, and the table becomes words.
    EXPECT_EQ(Traced(0xC000, {0x20, 0x0A, 0xC0, 0x20, 0x0B, 0xC0, 0x60, 0x00, 0x00, 0x00, 0x60, 0x60, 0xEA, 0xA2,
                              0x02, 0x60, 0x0A, 0xC0, 0x0B, 0xC0, 0x0D, 0xC0}),
              "C000 JSR $C00A\n"
              "C003 JSR $C00B\n"
              "C006 RTS\n"
              "C007 DEFB $00\n"
              "C008 DEFB $00\n"
              "C009 DEFB $00\n"
              "C00A RTS\n"
              "C00B RTS\n"
              "C00C DEFB $EA\n"
              "C00D LDX #$02\n"
              "C00F RTS\n"
              "C010 DEFW C00A\n"
              "C012 DEFW C00B\n"
              "C014 DEFW C00D\n");
}

// Data left over is a table of words only where each word is the address of a routine's
// start (or one before it) and they are not all one value: a table of character classes or of
// pairs of small numbers reads as addresses into code as often as not.
TEST(Tracer, MakesWordsOnlyOfTablesOfRoutineStarts)
{
    struct Case {
        const char *what;
        std::vector<std::uint8_t> table; // at $C009, after JSR $C007 / LDX #$02 / INX / RTS / DEX / RTS
        bool words;
    };
    const std::vector<Case> cases = {
        {"the entry and a called routine", {0x07, 0xC0, 0x00, 0xC0, 0x07, 0xC0}, true},
        {"one before each, as for RTS", {0x06, 0xC0, 0xFF, 0xBF, 0x06, 0xC0}, true},
        {"inside routines", {0x04, 0xC0, 0x05, 0xC0, 0x06, 0xC0}, false},
        {"one routine over and over", {0x07, 0xC0, 0x07, 0xC0, 0x07, 0xC0}, false},
    };
    for (const Case &c : cases) {
        std::vector<std::uint8_t> program = {0x20, 0x07, 0xC0, 0xA2, 0x02, 0xE8, 0x60, 0xCA, 0x60};
        program.insert(program.end(), c.table.begin(), c.table.end());
        const std::string listing = Traced(0xC000, program);
        EXPECT_EQ(listing.substr(listing.find("C009")).substr(0, 9), c.words ? "C009 DEFW" : "C009 DEFB") << c.what << "\n" << listing;
    }
}

TEST(Tracer, StartsAtTheEntriesGivenAndAtTheVectors)
{
    EXPECT_EQ(Traced(0xC000, {0xEA, 0x60, 0xA9, 0x00, 0x60}, {0xC002}),
              "C000 DEFB $EA\n"
              "C001 DEFB $60; `\n"
              "C002 LDA #$00\n"
              "C004 RTS\n");
    // A ROM's top: NMI at $FFF0, RESET at $FFF1, IRQ at $FFF3, and an entry outside the range.
    const std::string rom = Traced(0xFFF0, {0x40, 0xEA, 0x60, 0x40, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xF0, 0xFF, 0xF1, 0xFF, 0xF3, 0xFF},
                                   {0x1000});
    EXPECT_EQ(rom,
              "FFF0 RTI\n"
              "FFF1 NOP\n"
              "FFF2 RTS\n"
              "FFF3 RTI\n"
              "FFF4 DEFB $EA\n"
              "FFF5 DEFB $EA\n"
              "FFF6 DEFB $EA\n"
              "FFF7 DEFB $EA\n"
              "FFF8 DEFB $EA\n"
              "FFF9 DEFB $EA\n"
              "FFFA DEFW FFF0\n"
              "FFFC DEFW FFF1\n"
              "FFFE DEFW FFF3\n");
    // With no entry given, a range holding the RESET vector starts where it points, not at its
    // first address (a cartridge's first bytes are often data).
    EXPECT_EQ(Traced(0xFFF6, {0xA9, 0x60, 0xEA, 0xEA, 0xF7, 0xFF, 0xF7, 0xFF, 0xF7, 0xFF}),
              "FFF6 DEFB $A9\n"
              "FFF7 RTS\n"
              "FFF8 DEFB $EA\n"
              "FFF9 DEFB $EA\n"
              "FFFA DEFW FFF7\n"
              "FFFC DEFW FFF7\n"
              "FFFE DEFW FFF7\n");
    EXPECT_EQ(DefaultEntries(*Program(0xFFF6, {0xA9, 0x60, 0xEA, 0xEA, 0xF7, 0xFF, 0xF7, 0xFF, 0xF7, 0xFF})),
              std::vector<std::int32_t>{});
    // A range holding only part of the vectors marks only the vectors it holds whole.
    EXPECT_EQ(Traced(0xFFF9, {0x60, 0xF9, 0xFF, 0xEA}),
              "FFF9 RTS\n"
              "FFFA DEFW FFF9\n"
              "FFFC DEFB $EA\n");
}

// The linker's tables of routines that the library calls one by one: each word an address,
// each routine an entry; a table that runs past the range is left alone.
TEST(Tracer, StartsAtTheRoutinesOfTablesTheLinkerGives)
{
    auto state = Program(0xC000, {0x60, 0x05, 0xC0, 0x08, 0xC0, 0xA9, 0x01, 0x60, 0xE8, 0x60});
    TraceInput input;
    input.routineTables = {{0xC001, 2, 0}, {0xC008, 2, 0}};
    const TraceFindings findings = TraceProgram(*state, input);
    EXPECT_EQ(Text(*state), "C000 RTS\n"
                            "C001 DEFW C005\n"
                            "C003 DEFW C008\n"
                            "C005 LDA #$01\n"
                            "C007 RTS\n"
                            "C008 INX\n"
                            "C009 RTS\n");
    ASSERT_EQ(findings.wordTables.size(), 1u);
    EXPECT_EQ(findings.wordTables[0].start, 0xC001);
    EXPECT_EQ(findings.wordTables[0].count, 2);
}

TEST(Tracer, MarksOnlyTheRangeAndListsEveryByteOfIt)
{
    auto state = Program(0xC000, {0x60, 0x00});
    SetMark(state->markMap, 0xBFFF, MarkKind::Word);
    SetMark(state->markMap, 0xC002, MarkKind::Byte);
    TraceProgram(*state, {});
    EXPECT_EQ(state->markMap[0xBFFF], MarkKind::Word);
    EXPECT_EQ(state->markMap[0xC000], MarkKind::Code);
    EXPECT_EQ(state->markMap[0xC001], MarkKind::Byte);
    EXPECT_EQ(state->markMap[0xC002], MarkKind::Byte);
    // An empty range changes nothing.
    auto empty = Program(0xC000, {});
    TraceProgram(*empty, {{0xC000}, {}, {}, {}, {}});
    EXPECT_EQ(Text(*empty), "");
}

namespace {

// A one-line BASIC program at `load`: 10 SYS followed by `number`, then the closing link.
std::vector<std::uint8_t> SysLine(std::int32_t load, const std::string &number)
{
    const std::int32_t next = load + 4 + 1 + static_cast<std::int32_t>(number.size()) + 1;
    std::string bytes = {static_cast<char>(next), static_cast<char>(next >> 8), 10, 0, static_cast<char>(0x9E)};
    bytes += number;
    bytes.append(3, '\0');
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

} // namespace

TEST(Tracer, StartsAtTheSysAddressOfABasicLineOnEachMachine)
{
    struct Case {
        const char *machine;
        std::int32_t load;
    };
    const Case cases[] = {{"C64", 0x0801}, {"VIC-20 and C16 and Plus/4", 0x1001}, {"VIC-20 +3K and PET", 0x0401},
                          {"VIC-20 +8K", 0x1201}, {"C128", 0x1C01}};
    for (const Case &c : cases) {
        std::vector<std::uint8_t> bytes = SysLine(c.load, std::to_string(c.load + 13));
        bytes.insert(bytes.end(), {0xEA, 0x60}); // padding that nothing reaches, then the code at load + 13
        bytes.resize(13);
        bytes.insert(bytes.end(), {0xA9, 0x00, 0x60});
        auto state = Program(c.load, bytes);
        const BasicStart basic = FindBasicStart(*state);
        ASSERT_TRUE(basic.found) << c.machine;
        EXPECT_EQ(basic.sysAddress, c.load + 13) << c.machine;
        EXPECT_EQ(DefaultEntries(*state), std::vector<std::int32_t>{c.load + 13}) << c.machine;
        TraceProgram(*state, {});
        const std::string expected = Hex4(c.load) + " DEFW " + Hex4(c.load + 10) + "\n" + // the link
                                     Hex4(c.load + 2) + " DEFW 000A\n" +                   // line 10
                                     Hex4(c.load + 4) + " DEFB $9E\n";                     // SYS
        EXPECT_EQ(Text(*state).substr(0, expected.size()), expected) << c.machine;
        EXPECT_NE(Text(*state).find(Hex4(c.load + 10) + " DEFW 0000\n"), std::string::npos) << c.machine;
        EXPECT_NE(Text(*state).find(Hex4(c.load + 13) + " LDA #$00\n"), std::string::npos) << c.machine;
    }
}

TEST(Tracer, ReadsTheSysNumberAsBasicDoes)
{
    struct Case {
        std::string number;
        std::int32_t sys; // -1: no start
    };
    const std::vector<Case> cases = {
        {"2061", 2061},  {" 2061", 2061}, {"2 0 6 1", 2061}, {"2061:REM", 2061}, {"2061.9", 2061},
        {"65535", 65535}, {"65536", -1},  {"99999999", -1},  {"", -1},          {"X", -1},
    };
    for (const Case &c : cases) {
        auto state = Program(0x0801, SysLine(0x0801, c.number));
        const BasicStart basic = FindBasicStart(*state);
        EXPECT_EQ(basic.found ? basic.sysAddress : -1, c.sys) << "SYS" << c.number;
    }
    // Not at a BASIC start address, not SYS first, or no end to the line: no BASIC start.
    EXPECT_FALSE(FindBasicStart(*Program(0x0800, SysLine(0x0800, "2061"))).found);
    std::vector<std::uint8_t> print = SysLine(0x0801, "2061");
    print[4] = 0x99; // PRINT
    EXPECT_FALSE(FindBasicStart(*Program(0x0801, print)).found);
    EXPECT_FALSE(FindBasicStart(*Program(0x0801, {0x0B, 0x08, 0x0A, 0x00, 0x9E, '2', '0'})).found);
    // Without a SYS start the range's first address is the entry.
    EXPECT_EQ(DefaultEntries(*Program(0xC000, {0x60})), std::vector<std::int32_t>{0xC000});
}

TEST(Tracer, EntriesGivenAddToTheSysLineAndTheVectors)
{
    // 10 SYS2061, then at $080D the SYS code, at $0810 a routine only an entry names, and at
    // $0812 a handler only the IRQ vector names.
    std::vector<std::uint8_t> bytes = SysLine(0x0801, "2061");
    bytes.insert(bytes.end(), {0xA9, 0x00, 0x60, 0xE8, 0x60, 0x40});
    auto state = Program(0x0801, bytes);
    TraceProgram(*state, {{0x0810}, {}, {}, {}, {}});
    const std::string text = Text(*state);
    EXPECT_NE(text.find("080D LDA #$00\n080F RTS\n0810 INX\n0811 RTS\n"), std::string::npos) << text;
    EXPECT_NE(text.find("0812 DEFB $40"), std::string::npos) << text;
    // A ROM whose range holds the vectors: an entry given adds to them.
    const std::string rom = Traced(0xFFF4, {0xE8, 0x60, 0x40, 0xEA, 0x60, 0xEA, 0xF6, 0xFF, 0xF8, 0xFF, 0xF6, 0xFF}, {0xFFF4});
    EXPECT_EQ(rom,
              "FFF4 INX\n"
              "FFF5 RTS\n"
              "FFF6 RTI\n"
              "FFF7 DEFB $EA\n"
              "FFF8 RTS\n"
              "FFF9 DEFB $EA\n"
              "FFFA DEFW FFF6\n"
              "FFFC DEFW FFF8\n"
              "FFFE DEFW FFF6\n");
}

TEST(Tracer, FollowsAHandlerStoredIntoAVectorOfTheMachine)
{
    struct Case {
        const char *what;
        std::vector<std::uint8_t> install; // at $2000, followed by RTS and the handler at install + 1
        std::vector<std::int32_t> vectors;
    };
    // The handler's address is $2000 + size + 1; each install stores it.
    auto handlerLow = [](std::size_t size) { return static_cast<std::uint8_t>(0x00 + size + 1); };
    const std::vector<Case> cases = {
        {"LDA/STA into the C64's IRQ vector", {0xA9, handlerLow(10), 0x8D, 0x14, 0x03, 0xA9, 0x20, 0x8D, 0x15, 0x03}, {0x0314}},
        {"LDX/LDY, high half first", {0xA0, 0x20, 0x8C, 0x17, 0x03, 0xA2, handlerLow(10), 0x8E, 0x16, 0x03}, {0x0316}},
        {"the Atari's VVBLKI", {0xA9, handlerLow(10), 0x8D, 0x22, 0x02, 0xA9, 0x20, 0x8D, 0x23, 0x02}, {0x0222}},
        {"a zero-page vector", {0xA9, handlerLow(8), 0x85, 0x0A, 0xA9, 0x20, 0x85, 0x0B}, {0x000A}},
        {"the 6502's own IRQ vector, in RAM outside the range", {0xA9, handlerLow(10), 0x8D, 0xFE, 0xFF, 0xA9, 0x20, 0x8D, 0xFF, 0xFF}, {}},
    };
    for (const Case &c : cases) {
        std::vector<std::uint8_t> bytes = c.install;
        bytes.push_back(0x60);                             // RTS
        bytes.insert(bytes.end(), {0xEE, 0x20, 0xD0, 0x40}); // INC $D020, RTI
        TraceInput input;
        input.vectors = c.vectors;
        const std::string text = TracedWith(0x2000, bytes, input);
        const std::string handler = Hex4(0x2000 + static_cast<std::int32_t>(c.install.size()) + 1) + " INC $D020\n";
        EXPECT_NE(text.find(handler), std::string::npos) << c.what << "\n" << text;
    }
}

TEST(Tracer, BrkGoesOnPastItsSignatureWhereThereIsABrkHandler)
{
    // At $FFF0: BRK, its signature $42, INX, RTS; the handler at $FFF6 is an RTI.
    const std::vector<std::uint8_t> rom = {0x00, 0x42, 0xE8, 0x60, 0xEA, 0xEA, 0x40, 0xEA, 0xEA, 0xEA,
                                           0xF6, 0xFF, 0xF0, 0xFF, 0xF6, 0xFF};
    EXPECT_EQ(Traced(0xFFF0, rom),
              "FFF0 BRK\n"
              "FFF1 DEFB $42; B\n"
              "FFF2 INX\n"
              "FFF3 RTS\n"
              "FFF4 DEFB $EA\n"
              "FFF5 DEFB $EA\n"
              "FFF6 RTI\n"
              "FFF7 DEFB $EA\n"
              "FFF8 DEFB $EA\n"
              "FFF9 DEFB $EA\n"
              "FFFA DEFW FFF6\n"
              "FFFC DEFW FFF0\n"
              "FFFE DEFW FFF6\n");
    // Without a handler BRK ends the path, as BASIC's warm start ends the program.
    EXPECT_EQ(Traced(0xC000, {0x00, 0x42, 0xE8, 0x60}),
              "C000 BRK\n"
              "C001 DEFB $42; B\n"
              "C002 DEFB $E8\n"
              "C003 DEFB $60; `\n");
    // A handler installed in the BRK vector opens the way past every BRK.
    TraceInput input;
    input.vectors = {0x0316};
    input.brkVectors = {0x0316};
    EXPECT_EQ(TracedWith(0xC000, {0xA9, 0x0D, 0x8D, 0x16, 0x03, 0xA9, 0xC0, 0x8D, 0x17, 0x03, 0x00, 0x07, 0x60, 0x40}, input),
              "C000 LDA #$0D\n"
              "C002 STA $0316\n"
              "C005 LDA #$C0\n"
              "C007 STA $0317\n"
              "C00A BRK\n"
              "C00B DEFB $07\n"
              "C00C RTS\n"
              "C00D RTI\n");
}

TEST(Tracer, ABranchWhoseFlagIsKnownGoesOneWay)
{
    struct Case {
        const char *what;
        std::vector<std::uint8_t> skip; // at $C000, jumping to $C000 + skip size + 3 (past three data bytes)
    };
    const std::vector<Case> cases = {
        {"CLC, BCC", {0x18, 0x90, 0x03}},
        {"SEC, BCS", {0x38, 0xB0, 0x03}},
        {"CLV, BVC", {0xB8, 0x50, 0x03}},
        {"LDA #0, BEQ", {0xA9, 0x00, 0xF0, 0x03}},
        {"LDX #$80, BMI", {0xA2, 0x80, 0x30, 0x03}},
        {"LDY #1, BNE", {0xA0, 0x01, 0xD0, 0x03}},
        {"BEQ, then BNE", {0xAD, 0x12, 0xD0, 0xF0, 0x05, 0xD0, 0x03}},
        {"LDA #5, CMP #5, BEQ", {0xA9, 0x05, 0xC9, 0x05, 0xF0, 0x03}},
    };
    for (const Case &c : cases) {
        std::vector<std::uint8_t> bytes = c.skip;
        bytes.insert(bytes.end(), {0x4C, 0x00, 0xC0, 0x60}); // JMP $C000 read as code would be wrong
        const std::string text = Traced(0xC000, bytes);
        const std::string data = Hex4(0xC000 + static_cast<std::int32_t>(c.skip.size())) + " DEFB $4C; L\n";
        EXPECT_NE(text.find(data), std::string::npos) << c.what << "\n" << text;
        EXPECT_NE(text.find(Hex4(0xC000 + static_cast<std::int32_t>(c.skip.size()) + 3) + " RTS\n"), std::string::npos) << c.what << "\n" << text;
    }
    // A constant that the code writes over decides nothing: LDY #0 whose operand STY changes.
    EXPECT_EQ(Traced(0xC000, {0x8C, 0x05, 0xC0, 0xC8, 0xA0, 0x00, 0xF0, 0xF8, 0x60}),
              "C000 STY $C005\n"
              "C003 INY\n"
              "C004 LDY #$00\n"
              "C006 BEQ $C000\n"
              "C008 RTS\n");
}

TEST(Tracer, FollowsRoutinesPushedForRts)
{
    // A command number checked against 2, then the routine's address less one pushed from two
    // tables: the tables are data, each entry + 1 is code.
    const std::vector<std::uint8_t> bytes = {
        0xC9, 0x02,       // C000 CMP #2
        0xB0, 0x09,       // C002 BCS $C00D
        0xAA,             // C004 TAX
        0xBD, 0x14, 0xC0, // C005 LDA $C014,X  highs
        0x48,             // C008 PHA
        0xBD, 0x12, 0xC0, // C009 LDA $C012,X  lows
        0x48,             // C00C PHA
        0x60,             // C00D RTS
        0xE8, 0x60,       // C00E INX, RTS
        0xC8, 0x60,       // C010 INY, RTS
        0x0D, 0x0F,       // C012 lows of $C00E - 1 and $C010 - 1
        0xC0, 0xC0,       // C014 highs
    };
    auto state = Program(0xC000, bytes);
    const TraceFindings findings = TraceProgram(*state, {});
    EXPECT_EQ(Text(*state).substr(Text(*state).find("C00E")),
              "C00E INX\n"
              "C00F RTS\n"
              "C010 INY\n"
              "C011 RTS\n"
              "C012 DEFB $0D\n"
              "C013 DEFB $0F\n"
              "C014 DEFB $C0\n"
              "C015 DEFB $C0\n");
    // Two constants pushed: the address less one, for RTS to go to.
    EXPECT_EQ(Traced(0xC000, {0xA9, 0xC0, 0x48, 0xA9, 0x07, 0x48, 0x60, 0xEA, 0xE8, 0x60}),
              "C000 LDA #$C0\n"
              "C002 PHA\n"
              "C003 LDA #$07\n"
              "C005 PHA\n"
              "C006 RTS\n"
              "C007 DEFB $EA\n"
              "C008 INX\n"
              "C009 RTS\n");
    ASSERT_EQ(findings.splitTables.size(), 1u);
    EXPECT_EQ(findings.splitTables[0].low, 0xC012);
    EXPECT_EQ(findings.splitTables[0].high, 0xC014);
    EXPECT_EQ(findings.splitTables[0].count, 2);
    EXPECT_EQ(findings.splitTables[0].bias, 1);
}

TEST(Tracer, ABoundOnAnIndexGoesWithThePathWhereEveryWayInBringsIt)
{
    // CMP #2 / BCC to the pick from a table of three words (address less one): the bound gives
    // two entries, and the third routine is data; where a JMP also goes to the pick without the
    // check, its entries are taken while they are plausible, all three.
    auto program = [](bool unchecked) {
        return std::vector<std::uint8_t>{
            0xC9, 0x02,                                            // C000 CMP #2
            0x90, 0x03,                                            // C002 BCC $C007
            unchecked ? std::uint8_t{0x4C} : std::uint8_t{0x60},   // C004 JMP $C007, or RTS
            0x07, 0xC0,                                            //      and two bytes nothing reaches
            0x0A,                                                  // C007 ASL A
            0xA8,                                                  // C008 TAY
            0xB9, 0x14, 0xC0,                                      // C009 LDA $C014,Y
            0x48,                                                  // C00C PHA
            0xB9, 0x13, 0xC0,                                      // C00D LDA $C013,Y
            0x48,                                                  // C010 PHA
            0x60,                                                  // C011 RTS
            0xEA,                                                  // C012 a byte nothing reaches
            0x18, 0xC0, 0x1A, 0xC0, 0x1C, 0xC0,                    // C013 $C019 - 1, $C01B - 1, $C01D - 1
            0xE8, 0x60, 0xC8, 0x60, 0xCA, 0x60,                    // C019 INX RTS, INY RTS, DEX RTS
        };
    };
    const std::string checked = Traced(0xC000, program(false));
    EXPECT_NE(checked.find("C01B INY\nC01C RTS\nC01D DEFB $CA\nC01E DEFB $60; `\n"), std::string::npos) << checked;
    const std::string unchecked = Traced(0xC000, program(true));
    EXPECT_NE(unchecked.find("C01B INY\nC01C RTS\nC01D DEX\nC01E RTS\n"), std::string::npos) << unchecked;
}

TEST(Tracer, ARoutineThatSavesARegisterOnTheStackReturnsRightAfterItsCall)
{
    // JSR $C005; INX; RTS; then PHA, a wait for raster line $80, PLA, RTS: its PLA takes back
    // what it pushed, so the bytes after the call are code.
    EXPECT_EQ(Traced(0xC000, {0x20, 0x05, 0xC0, 0xE8, 0x60, 0x48, 0xAD, 0x12, 0xD0, 0xC9, 0x80, 0xD0, 0xF9, 0x68, 0x60}),
              "C000 JSR $C005\n"
              "C003 INX\n"
              "C004 RTS\n"
              "C005 PHA\n"
              "C006 LDA $D012\n"
              "C009 CMP #$80\n"
              "C00B BNE $C006\n"
              "C00D PLA\n"
              "C00E RTS\n");
    // A routine that takes its return address off the stack and then waits on the hardware,
    // which the run does not have: where it returns is not learnt, and the path goes on after
    // the call.
    EXPECT_EQ(Traced(0xC000, {0x20, 0x05, 0xC0, 0xE8, 0x60, 0x68, 0x48, 0xAD, 0x12, 0xD0, 0xC9, 0x80, 0xD0, 0xF9, 0x60}),
              "C000 JSR $C005\n"
              "C003 INX\n"
              "C004 RTS\n"
              "C005 PLA\n"
              "C006 PHA\n"
              "C007 LDA $D012\n"
              "C00A CMP #$80\n"
              "C00C BNE $C007\n"
              "C00E RTS\n");
}
