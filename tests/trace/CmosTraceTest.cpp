// The tracer on the CMOS parts' own instructions, each on a fixture of a few bytes: BRA always
// goes, BBR and BBS go both ways, JMP (table,X) goes through a table of routines, STP ends a
// path and WAI does not, and the run of a routine that reads its inline data goes by the part's
// own instructions and modes.

#include "TraceFixtures.h"

#include <gtest/gtest.h>

namespace {

std::string TracedOn(Cpu cpu, std::int32_t start, const std::vector<std::uint8_t> &bytes, TraceFindings *findings = nullptr)
{
    auto state = Program(start, bytes);
    state->cpu = cpu;
    const TraceFindings found = TraceProgram(*state, {});
    if (findings != nullptr)
        *findings = found;
    return Text(*state);
}

// The same bytes on two parts that read them otherwise: each traced as its own part runs them.
TEST(CmosTracer, FollowsEachPartsOwnFlow)
{
    struct Case {
        const char *what;
        Cpu cpu;
        std::vector<std::uint8_t> bytes;
        const char *listed;
    };
    const Case cases[] = {
        // BRA goes to its target only: the bytes after it are data.
        {"BRA always goes", Cpu::Cmos65C02, {0x80, 0x03, 0x00, 0x01, 0x02, 0x60},
         "C000 BRA $C005\nC002 DEFB $00\nC003 DEFB $01\nC004 DEFB $02\nC005 RTS\n"},
        // BBR goes both ways: on past it and to its target.
        {"BBR goes both ways", Cpu::Rockwell65C02, {0x0F, 0x12, 0x02, 0xE8, 0x60, 0xC8, 0x60},
         "C000 BBR0 $12,$C005\nC003 INX\nC004 RTS\nC005 INY\nC006 RTS\n"},
        {"BBS goes both ways", Cpu::Wdc65C02, {0xFF, 0x12, 0x02, 0xE8, 0x60, 0xC8, 0x60},
         "C000 BBS7 $12,$C005\nC003 INX\nC004 RTS\nC005 INY\nC006 RTS\n"},
        // On the 65C02 the same byte is a NOP of one byte, and the two after it are code.
        {"no BBR on the 65C02", Cpu::Cmos65C02, {0x0F, 0xE8, 0x60},
         "C000 *NOP\nC001 INX\nC002 RTS\n"},
        // STP stops the part: what follows is not reached. On the R65C02 $DB is a NOP.
        {"STP ends the path", Cpu::Wdc65C02, {0xE8, 0xDB, 0xE8, 0x60}, "C000 INX\nC001 STP\nC002 DEFB $E8\nC003 DEFB $60; `\n"},
        {"no STP on the R65C02", Cpu::Rockwell65C02, {0xE8, 0xDB, 0xE8, 0x60}, "C000 INX\nC001 *NOP\nC002 INX\nC003 RTS\n"},
        // WAI returns once an interrupt comes.
        {"WAI goes on", Cpu::Wdc65C02, {0xCB, 0xE8, 0x60}, "C000 WAI\nC001 INX\nC002 RTS\n"},
        // An address pushed with PHX and PHY and RTS: the routine there is code.
        {"PHX PHY RTS", Cpu::Cmos65C02, {0xA2, 0xC0, 0xDA, 0xA0, 0x08, 0x5A, 0x60, 0x00, 0x00, 0xE8, 0x60},
         "C000 LDX #$C0\nC002 PHX\nC003 LDY #$08\nC005 PHY\nC006 RTS\nC007 DEFB $00\nC008 DEFB $00\nC009 INX\nC00A RTS\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TracedOn(c.cpu, 0xC000, c.bytes), c.listed);
    }
}

// JMP (table,X) with X doubled and checked below 6: the three words of the table are routines,
// as those of a JMP (vector) whose vector the code picks from a table.
TEST(CmosTracer, FollowsTheRoutinesOfAnIndexedIndirectJump)
{
    const std::vector<std::uint8_t> bytes = {
        0xAD, 0x20, 0xC0,             // C000 LDA $C020  the command
        0x0A,                         // C003 ASL A
        0xAA,                         // C004 TAX
        0xE0, 0x06,                   // C005 CPX #6
        0xB0, 0x03,                   // C007 BCS $C00C
        0x7C, 0x10, 0xC0,             // C009 JMP ($C010,X)
        0x60,                         // C00C RTS
        0x00, 0x00, 0x00,             // C00D
        0x16, 0xC0, 0x18, 0xC0, 0x1A, 0xC0, // C010 the table
        0xE8, 0x60, 0xC8, 0x60, 0xCA, 0x60, // C016 INX RTS, INY RTS, DEX RTS
        0x00, 0x00, 0x00, 0x00,       // C01C
        0x01,                         // C020 the command
    };
    TraceFindings findings;
    const std::string text = TracedOn(Cpu::Cmos65C02, 0xC000, bytes, &findings);
    EXPECT_NE(text.find("C009 JMP ($C010,X)\nC00C RTS\n"), std::string::npos) << text;
    EXPECT_NE(text.find("C010 DEFW C016\nC012 DEFW C018\nC014 DEFW C01A\nC016 INX\nC017 RTS\nC018 INY\nC019 RTS\nC01A DEX\nC01B RTS\n"),
              std::string::npos)
        << text;
    ASSERT_EQ(findings.wordTables.size(), 1u);
    EXPECT_EQ(findings.wordTables[0].start, 0xC010);
    EXPECT_EQ(findings.wordTables[0].count, 3);
}

// A routine that takes its return address with PLY and PLX and reads the text after its call
// through a pointer with LDA (zp): run on the 65C02, it returns past the text, which is data.
TEST(CmosTracer, RunsAnInlineDataRoutineWithThePartsOwnInstructions)
{
    const std::vector<std::uint8_t> bytes = {
        0x20, 0x07, 0xC0, // C000 JSR $C007
        0x48, 0x49, 0x00, // C003 "HI", 0
        0x60,             // C006 RTS
        0x7A,             // C007 PLY  the return address, less one
        0xFA,             // C008 PLX
        0x84, 0xF0,       // C009 STY $F0
        0x86, 0xF1,       // C00B STX $F1
        0xE6, 0xF0,       // C00D INC $F0
        0xD0, 0x02,       // C00F BNE $C013
        0xE6, 0xF1,       // C011 INC $F1
        0xB2, 0xF0,       // C013 LDA ($F0)
        0xD0, 0xF6,       // C015 BNE $C00D
        0xA5, 0xF1,       // C017 LDA $F1
        0x48,             // C019 PHA
        0xA5, 0xF0,       // C01A LDA $F0
        0x48,             // C01C PHA
        0x60,             // C01D RTS  past the text's zero
    };
    TraceFindings findings;
    const std::string text = TracedOn(Cpu::Cmos65C02, 0xC000, bytes, &findings);
    EXPECT_NE(text.find("C000 JSR $C007\nC003 DEFB $48; H\nC004 DEFB $49; I\nC005 DEFB $00\nC006 RTS\nC007 PLY\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("C013 LDA ($F0)\n"), std::string::npos) << text;
}

} // namespace
