/*
 * Runs tables of inputs through ParseNumber and FileKindOf and compares each result with the
 * listed value.
 */
#include "ProgramLoader.h"

#include <gtest/gtest.h>

TEST(ParseNumber, TypedTexts)
{
    struct Case {
        const char *text;
        std::int32_t value;
    };
    // Parsing stops at the first character that is no digit of the base: 12AB gives 12 and %102
    // gives 2. Large values wrap to 32 bits, so $FFFFFFFF is -1 and 4294967296 is 0.
    const Case cases[] = {
        {"0000", 0},       {"1000", 1000},     {"$1000", 4096},    {"$c000", 49152},   {"$C000", 49152},
        {"C000", 0},       {"12AB", 12},       {"%1010", 10},      {"-$10", -16},      {"$", 0},
        {"", 0},           {"  \t42", 42},     {"+7", 7},          {"- 5", 0},         {"$ 10", 0},
        {"%102", 2},       {"$FFFFFFFF", -1},  {"4294967296", 0},  {"2147483648", INT32_MIN},
        {"$1g", 1},        {"-0", 0},          {"\t$ff rest", 255},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(FileKind, LastThreeLettersDecideIgnoringCase)
{
    struct Case {
        const char *name;
        FileKind kind;
    };
    // The dot plays no part, so gameprg is Prg, while a.prg2 ends in rg2 and is Raw.
    const Case cases[] = {
        {"game.prg", FileKind::Prg}, {"GAME.PRG", FileKind::Prg}, {"x.Prg", FileKind::Prg},
        {"gameprg", FileKind::Prg},  {"a.XEX", FileKind::Xex},    {"demo.xex", FileKind::Xex},
        {"a.prg2", FileKind::Raw},   {"rom.bin", FileKind::Raw},  {"rg", FileKind::Raw},
        {"", FileKind::Raw},         {"/d.prg/x", FileKind::Raw}, {"xex", FileKind::Xex},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileKindOf(c.name), c.kind) << c.name;
}
