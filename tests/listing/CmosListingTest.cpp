// The CMOS parts' tables and their listing: the counts of each table, the opcodes the parts
// differ in, and the rows of their own instructions and modes in the window's format.

#include "CpuFamily.h"
#include "Listing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the parts' opcode matrices give: 178 instructions on the 65C02, the 32 bit instructions
// more on the R65C02, WAI and STP more on the W65C02S; every other opcode a NOP.
TEST(CmosOpcodeTables, CountsOfEachPart)
{
    struct Case {
        Cpu cpu;
        int documented;
        int oneByteNops, twoByteNops, threeByteNops;
    };
    const Case cases[] = {
        {Cpu::Cmos65C02, 178, 64, 11, 3},
        {Cpu::Cmos65SC02, 178, 64, 11, 3},
        {Cpu::Rockwell65C02, 210, 32, 11, 3},
        {Cpu::Wdc65C02, 212, 30, 11, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(CpuName(c.cpu)));
        int documented = 0;
        int nops[4] = {};
        for (const OpcodeEntry &entry : OpcodesOf(c.cpu)) {
            ASSERT_TRUE(std::strlen(entry.mnemonic) == 3 || std::strlen(entry.mnemonic) == 4) << entry.mnemonic;
            if (entry.undocumented == Documented)
                ++documented;
            else if (std::string(entry.mnemonic) == "NOP")
                ++nops[1 + OperandBytes(entry.mode)];
            else
                ADD_FAILURE() << "a reserved opcode that is no NOP: " << entry.mnemonic;
        }
        EXPECT_EQ(documented, c.documented);
        EXPECT_EQ(nops[1], c.oneByteNops);
        EXPECT_EQ(nops[2], c.twoByteNops);
        EXPECT_EQ(nops[3], c.threeByteNops);
    }
}

// The NMOS table is the window's, whatever the others hold; the 65SC02 has the 65C02's.
TEST(CmosOpcodeTables, EachNameHasItsTable)
{
    EXPECT_EQ(&OpcodesOf(Cpu::Nmos6502), &OpcodeTable);
    EXPECT_EQ(&OpcodesOf(Cpu::Cmos65SC02), &OpcodesOf(Cpu::Cmos65C02));
    for (int i = 0; i < CpuCount; ++i) {
        Cpu parsed = Cpu::Nmos6502;
        ASSERT_TRUE(ParseCpu(CpuName(static_cast<Cpu>(i)), parsed));
        EXPECT_EQ(parsed, static_cast<Cpu>(i));
    }
    Cpu unchanged = Cpu::Wdc65C02;
    for (const char *wrong : {"", "65C02", "6510", "65816", "w65c02s", "nmos"})
        EXPECT_FALSE(ParseCpu(wrong, unchanged)) << wrong;
    EXPECT_EQ(unchanged, Cpu::Wdc65C02);
}

std::string CodeOf(Cpu cpu, const std::vector<int> &bytes, std::string *byteText = nullptr)
{
    auto state = std::make_unique<ProgramState>();
    state->cpu = cpu;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        state->addressSpace[0xC000 + i] = static_cast<std::uint8_t>(bytes[i]);
    state->range = {0xC000, 0xC000 + static_cast<int>(bytes.size())};
    Listing rows;
    BuildListingRows(*state, rows);
    EXPECT_EQ(rows.size(), 1u);
    if (rows.empty())
        return {};
    if (byteText != nullptr)
        *byteText = std::string(CellText(rows[0], ColumnByte));
    return std::string(CellText(rows[0], ColumnCode));
}

// One instruction at $C000 per case, as each part lists it.
TEST(CmosListing, OperandTextOfTheirInstructionsAndModes)
{
    struct Case {
        Cpu cpu;
        std::vector<int> bytes;
        const char *byte;
        const char *code;
    };
    const Case cases[] = {
        {Cpu::Cmos65C02, {0x80, 0xFE}, "80 FE    ", "BRA $C000"},
        {Cpu::Cmos65C02, {0xB2, 0x12}, "B2 12    ", "LDA ($12)"},
        {Cpu::Cmos65C02, {0x92, 0xFB}, "92 FB    ", "STA ($FB)"},
        {Cpu::Cmos65C02, {0x7C, 0x34, 0x12}, "7C 34 12 ", "JMP ($1234,X)"},
        {Cpu::Cmos65C02, {0x6C, 0xFF, 0x12}, "6C FF 12 ", "JMP ($12FF)"},
        {Cpu::Cmos65C02, {0x1A}, "1A       ", "INC A"},
        {Cpu::Cmos65C02, {0x3A}, "3A       ", "DEC A"},
        {Cpu::Cmos65C02, {0x89, 0x40}, "89 40    ", "BIT #$40"},
        {Cpu::Cmos65C02, {0x34, 0x10}, "34 10    ", "BIT $10,X"},
        {Cpu::Cmos65C02, {0x3C, 0x00, 0xD0}, "3C 00 D0 ", "BIT $D000,X"},
        {Cpu::Cmos65C02, {0x9E, 0x00, 0x04}, "9E 00 04 ", "STZ $0400,X"},
        {Cpu::Cmos65C02, {0x04, 0x20}, "04 20    ", "TSB $20"},
        {Cpu::Cmos65C02, {0x1C, 0x20, 0xD0}, "1C 20 D0 ", "TRB $D020"},
        {Cpu::Cmos65C02, {0xDA}, "DA       ", "PHX"},
        {Cpu::Cmos65C02, {0x7A}, "7A       ", "PLY"},
        // The reserved opcodes: NOPs of the part's lengths, never the NMOS part's instructions.
        {Cpu::Cmos65C02, {0x02, 0x12}, "02 12    ", "*NOP #$12"},
        {Cpu::Cmos65C02, {0x44, 0x12}, "44 12    ", "*NOP $12"},
        {Cpu::Cmos65C02, {0xF4, 0x12}, "F4 12    ", "*NOP $12,X"},
        {Cpu::Cmos65C02, {0x5C, 0x34, 0x12}, "5C 34 12 ", "*NOP $1234"},
        {Cpu::Cmos65C02, {0xFC, 0x34, 0x12}, "FC 34 12 ", "*NOP $1234"},
        {Cpu::Cmos65C02, {0x03}, "03       ", "*NOP"},
        {Cpu::Cmos65C02, {0x07}, "07       ", "*NOP"},
        {Cpu::Cmos65C02, {0xFF}, "FF       ", "*NOP"},
        {Cpu::Cmos65C02, {0xCB}, "CB       ", "*NOP"},
        {Cpu::Cmos65SC02, {0x0F}, "0F       ", "*NOP"},
        // The Rockwell bit instructions: BBR and BBS of three bytes, the zero page and the target.
        {Cpu::Rockwell65C02, {0x07, 0x12}, "07 12    ", "RMB0 $12"},
        {Cpu::Rockwell65C02, {0xF7, 0xFF}, "F7 FF    ", "SMB7 $FF"},
        {Cpu::Rockwell65C02, {0x0F, 0x12, 0xFD}, "0F 12 FD ", "BBR0 $12,$C000"},
        {Cpu::Rockwell65C02, {0xFF, 0x80, 0x7F}, "FF 80 7F ", "BBS7 $80,$C082"},
        {Cpu::Rockwell65C02, {0xCB}, "CB       ", "*NOP"},
        {Cpu::Rockwell65C02, {0xDB}, "DB       ", "*NOP"},
        {Cpu::Wdc65C02, {0xCB}, "CB       ", "WAI"},
        {Cpu::Wdc65C02, {0xDB}, "DB       ", "STP"},
        {Cpu::Wdc65C02, {0x9F, 0x00, 0x00}, "9F 00 00 ", "BBS1 $00,$C003"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(CpuName(c.cpu)) + " " + c.code);
        std::string byte;
        EXPECT_EQ(CodeOf(c.cpu, c.bytes, &byte), c.code);
        EXPECT_EQ(byte, c.byte);
    }
}

// A bit branch's target wraps around memory as any branch's does.
TEST(CmosListing, BitBranchTargetsWrapAroundMemory)
{
    struct Case {
        int address, displacement;
        const char *code;
    };
    const Case cases[] = {{0xFFF0, 0x7F, "BBR0 $12,$0072"}, {0x0000, 0x80, "BBR0 $12,$FF83"}, {0xFFFD, 0x00, "BBR0 $12,$0000"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        auto state = std::make_unique<ProgramState>();
        state->cpu = Cpu::Rockwell65C02;
        state->addressSpace[static_cast<std::size_t>(c.address)] = 0x0F;
        state->addressSpace[static_cast<std::size_t>(c.address + 1) & 0xFFFF] = 0x12;
        state->addressSpace[static_cast<std::size_t>(c.address + 2) & 0xFFFF] = static_cast<std::uint8_t>(c.displacement);
        state->range = {c.address, c.address + 3};
        Listing rows;
        BuildListingRows(*state, rows);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(CellText(rows[0], ColumnCode), c.code);
    }
}

} // namespace
