/*
 * Holds the 256-entry opcode table to fixed facts: the form of every entry, totals over the whole
 * table, chosen entries in full, and the exact set of KIL opcodes. The opcode is the index into
 * the table, so the order of the entries matters as much as their content. The totals notice a
 * change in any part of the table but do not say where; the chosen entries name the opcode at
 * fault. The tests only read the table and can run in any order.
 */
#include "OpcodeTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <string>

TEST(OpcodeTable, EveryEntryIsWellFormed)
{
    for (int opcode = 0; opcode < 256; ++opcode) {
        const OpcodeEntry &entry = OpcodeTable[opcode];
        SCOPED_TRACE(opcode);
        // Stops the test on a wrong length, since the loop below reads three characters.
        ASSERT_EQ(std::strlen(entry.mnemonic), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(entry.mnemonic[i] >= 'A' && entry.mnemonic[i] <= 'Z');
        // The mode serves as an array index in the count below, so it must stay under the number
        // of modes.
        EXPECT_LT(entry.mode, AddressingModeCount);
        EXPECT_TRUE(entry.undocumented == Undocumented || entry.undocumented == Documented);
    }
}

TEST(OpcodeTable, WholeTableCounts)
{
    int marked = 0;
    std::set<std::string> mnemonics, documented, undocumented;
    std::array<int, AddressingModeCount> perMode{};
    for (const OpcodeEntry &entry : OpcodeTable) {
        mnemonics.insert(entry.mnemonic);
        (entry.undocumented == Undocumented ? undocumented : documented).insert(entry.mnemonic);
        marked += entry.undocumented == Undocumented;
        ++perMode[entry.mode];
    }
    EXPECT_EQ(marked, 105);
    EXPECT_EQ(256 - marked, 151);
    // 56 documented and 24 undocumented names make 80; NOP and SBC are in both sets, which leaves
    // 78.
    EXPECT_EQ(mnemonics.size(), 78u);
    EXPECT_EQ(documented.size(), 56u);
    EXPECT_EQ(undocumented.size(), 24u); // 22 of their own, plus NOP and SBC
    // In the order of the mode values. The numbers add up to 256, so an entry given another mode
    // changes two of them.
    const std::array<int, AddressingModeCount> expected = {43, 16, 32, 24, 4, 1, 32, 8, 16, 28, 4, 20, 28};
    EXPECT_EQ(perMode, expected);
}

TEST(OpcodeTable, EntriesWorthNoting)
{
    struct Case {
        int opcode;
        const char *mnemonic;
        AddressingMode mode;
        bool undocumented;
        int length;
    };
    // $EA and $1A, like $E9 and $EB, differ only in the undocumented flag. BRK counts as one byte,
    // so the byte after it starts an item of its own.
    const Case cases[] = {
        {0x00, "BRK", Implied, false, 1},          {0x6C, "JMP", Indirect, false, 3},
        {0x4C, "JMP", Absolute, false, 3},         {0x0A, "ASL", Accumulator, false, 1},
        {0xEA, "NOP", Implied, false, 1},          {0x1A, "NOP", Implied, true, 1},
        {0xEB, "SBC", Immediate, true, 2},         {0xE9, "SBC", Immediate, false, 2},
        {0x7C, "NOP", AbsoluteX, true, 3},         {0x1C, "TOP", AbsoluteX, true, 3},
        {0x0C, "TOP", Absolute, true, 3},          {0x02, "KIL", Implied, true, 1},
        {0x89, "DOP", Immediate, true, 2},         {0x96, "STX", ZeroPageY, false, 2},
        {0xB6, "LDX", ZeroPageY, false, 2},        {0xBE, "LDX", AbsoluteY, false, 3},
        {0x9E, "SXA", AbsoluteY, true, 3},         {0x9C, "SYA", AbsoluteX, true, 3},
        {0x20, "JSR", Absolute, false, 3},         {0xD0, "BNE", Relative, false, 2},
        {0x97, "AAX", ZeroPageY, true, 2},         {0xB7, "LAX", ZeroPageY, true, 2},
        {0xF2, "KIL", Implied, true, 1},           {0x03, "ASO", IndexedIndirectX, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.opcode);
        const OpcodeEntry &entry = OpcodeTable[c.opcode];
        // Compares the characters; EXPECT_EQ on C strings would compare pointers.
        EXPECT_STREQ(entry.mnemonic, c.mnemonic);
        EXPECT_EQ(entry.mode, c.mode);
        EXPECT_EQ(entry.undocumented == Undocumented, c.undocumented);
        EXPECT_EQ(1 + OperandBytes(entry.mode), c.length);
    }
}

TEST(OpcodeTable, KilIsExactlyTheTwelveJamOpcodes)
{
    std::set<int> kil;
    for (int opcode = 0; opcode < 256; ++opcode)
        if (std::string(OpcodeTable[opcode].mnemonic) == "KIL")
            kil.insert(opcode);
    // Comparing whole sets catches an extra KIL as well as a missing one, such as at $82 or $A2,
    // which break the pattern of the low digit 2.
    EXPECT_EQ(kil, (std::set<int>{0x02, 0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72, 0x92, 0xB2, 0xD2, 0xF2}));
}
