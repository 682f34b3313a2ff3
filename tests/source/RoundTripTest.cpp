// Source of real programs, of the top of memory, of a full image and of random images under
// random marks and names assembles back to exactly the bytes of the range.

#include "Assemble.h"

#include "LabelFile.h"
#include "Listing.h"
#include "PlatformNames.h"
#include "PlatformSourceNames.h"
#include "ProgramLoader.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace {

const std::string Fixtures = FIXTURES;
const std::string Examples = EXAMPLES;
const std::string ListerPath = LISTER_PATH;

using RoundTrip = SourceFolderTest;

TEST_F(RoundTrip, FixturesUnderTheirMarks)
{
    struct Case {
        std::string file;
        std::vector<std::pair<MarkKind, std::int32_t>> marks;
    };
    const Case cases[] = {
        {Fixtures + "/border.prg", {{MarkKind::Word, 0xC009}, {MarkKind::Byte, 0xC00B}, {MarkKind::Byte, 0xC00C}}},
        {Fixtures + "/border.prg", {}},
        {Fixtures + "/rom.bin", {{MarkKind::Word, 0xC010}}},
        {Fixtures + "/two.xex", {}},
        {Examples + "/border.prg", {}},
    };
    for (const Case &c : cases) {
        auto state = std::make_unique<ProgramState>();
        for (const auto &[kind, address] : c.marks)
            SetMark(state->markMap, address, kind);
        ASSERT_TRUE(Load(*state, c.file, "$C000"));
        SourceNames names;
        AddPlatformNames(names, "c64");
        for (SourceFormat format : AllFormats) {
            ExpectRoundTrip(*state, names, format, dir, c.file);
            ExpectRoundTrip(*state, {}, format, dir, c.file + " with bytes", true);
        }
    }
}

// The other command of the header of dasm and of xa builds a PRG: the load address, then the
// bytes, as the file that was listed.
TEST_F(RoundTrip, PrgFileRebuiltWithItsLoadAddress)
{
    for (const std::string &file : {Examples + "/border.prg", Fixtures + "/border.prg"}) {
        auto state = std::make_unique<ProgramState>();
        ASSERT_TRUE(Load(*state, file));
        SourceOptions options;
        const std::string out = dir + "/out.prg";
        const std::pair<SourceFormat, std::string> commands[] = {
            {SourceFormat::Dasm, "dasm '" + dir + "/src.asm' -f1 '-o" + out + "'"},
            {SourceFormat::Xa, "xa -DPRG -o '" + out + "' '" + dir + "/src.asm'"},
        };
        for (const auto &[format, command] : commands) {
            options.format = format;
            WriteWholeFile(dir + "/src.asm", SourceText(*state, {}, {}, options));
            std::remove(out.c_str());
            EXPECT_EQ(std::system((command + " >/dev/null").c_str()), 0) << command;
            EXPECT_EQ(ReadWholeFile(out), ReadWholeFile(file)) << command;
        }
    }
}

// Remarks are comments, whatever characters they hold: every byte value but the line ends,
// which end a comment everywhere, and $FF, which ca65 takes for the end of its input.
TEST_F(RoundTrip, RemarksOfEveryCharacter)
{
    auto state = std::make_unique<ProgramState>();
    ASSERT_TRUE(Load(*state, Examples + "/border.prg"));
    std::string every;
    for (int c = 1; c < 256; ++c)
        every += static_cast<char>(c);
    const SourceRemarks remarks = {{0xC000, every}, {0xC002, "\xFF"}, {0xC005, "last \xFF\xFF remark"}};
    for (SourceFormat format : AllFormats)
        for (bool includeBytes : {false, true})
            ExpectRoundTrip(*state, {}, format, dir, "remarks of every character", includeBytes, remarks);
}

// The top of memory: the last item ends exactly at $FFFF, and an instruction cut off there is
// written as the bytes the range holds.
TEST_F(RoundTrip, RangeEndingAtTheTopOfMemory)
{
    auto state = std::make_unique<ProgramState>();
    std::mt19937 random(7);
    for (int a = 0xF000; a < 0x10000; ++a)
        state->addressSpace[static_cast<std::size_t>(a)] = static_cast<std::uint8_t>(random());
    state->range = {0xF000, 0x10000};
    for (int last : {0x20, 0xAD, 0xEA}) { // JSR and LDA abs cut off, a NOP that fits
        state->addressSpace[0xFFFF] = static_cast<std::uint8_t>(last);
        for (SourceFormat format : AllFormats)
            ExpectRoundTrip(*state, {}, format, dir, "range $F000-$FFFF ending in $" + Hex2(last));
    }
}

// Small images that random ones once got wrong, each with the range and the marks that showed
// the fault, written for every assembler with and without names.
TEST_F(RoundTrip, FixedCasesThatRandomImagesFound)
{
    struct Case {
        const char *what;
        std::int32_t start;
        std::vector<std::uint8_t> bytes;
        std::vector<std::pair<MarkKind, std::int32_t>> marks;
    };
    const Case cases[] = {
        // An item at $00FE runs into page one: $0100 is its label plus 2, a label in zero page
        // that 64tass would keep there and wrap (`ldx $00,y`) unless forced.
        {"label in zero page plus an offset into page one",
         0x00FC,
         {0xEA, 0xEA, 0xAD, 0x34, 0x12, 0xBE, 0x00, 0x01, 0xBD, 0x00, 0x01, 0xB9, 0x00, 0x01, 0xAD, 0x00, 0x01,
          0xBE, 0xFF, 0x00, 0xB6, 0xFF, 0x60},
         {}},
        // dasm gives each forward zero-page operand forced as a byte three bytes on its first
        // pass, which puts the label past zero page there; forced so, it refuses the operand.
        {"forward zero-page labels near the top of page zero", 0x00F6,
         {0xA5, 0xFD, 0xA5, 0xFD, 0xA5, 0xFD, 0xEA, 0xEA, 0xEA}, {}},
        {"word at $00FF referred to by its second byte", 0x00FA,
         {0xEA, 0xBE, 0x00, 0x01, 0xEA, 0x00, 0x01, 0xEA}, {{MarkKind::Word, 0x00FF}}},
        // A branch below $0000 is written as its bytes, an item of two: a reference to its
        // second byte is its label plus one, beside data made statements by the analysis.
        {"branch across the bottom of memory referred to by its second byte", 0x0000,
         {0xB0, 0xD6, 0x01, 0x02, 0xAD, 0x01, 0x00, 0x60}, {{MarkKind::Byte, 0x0002}, {MarkKind::Byte, 0x0003}}},
    };
    for (const Case &c : cases) {
        auto state = std::make_unique<ProgramState>();
        for (std::size_t i = 0; i < c.bytes.size(); ++i)
            state->addressSpace[static_cast<std::size_t>(c.start) + i] = c.bytes[i];
        state->range = {c.start, c.start + static_cast<std::int32_t>(c.bytes.size())};
        for (const auto &[kind, address] : c.marks)
            SetMark(state->markMap, address, kind);
        SourceNames names;
        AddPlatformNames(names, "c64");
        for (SourceFormat format : AllFormats) {
            ExpectRoundTrip(*state, {}, format, dir, c.what);
            ExpectRoundTrip(*state, names, format, dir, std::string(c.what) + " with names", true);
        }
    }
}

// A full image from $0000: zero-page labels, every opcode many times, and for ca65 a memory
// area of $10000 bytes. xa, which cannot hold the source of so much, takes the image in two
// overlapping parts as long as it holds, from the bottom and up to the top of memory.
TEST_F(RoundTrip, FullImageOfRandomBytesUnderRandomMarks)
{
    const unsigned seed = TestSeed("full image");
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto state = FullImageUnderRandomMarks(random);
    for (SourceFormat format : AllFormats) {
        const std::int32_t largest = LargestRange(format);
        for (const std::int32_t start : {0, 0x10000 - largest}) {
            state->range = {start, start + largest};
            ExpectRoundTrip(*state, {}, format, dir, "full image from $" + Hex4(start));
            if (largest == 0x10000)
                break;
        }
    }
}

// A string that held other source takes the new source exactly, whether it held more or less:
// the writer writes over the old characters and keeps none of them.
TEST(SourceText, WrittenOverOlderSourceIsTheSameAsFresh)
{
    auto state = std::make_unique<ProgramState>();
    std::mt19937 random(6502);
    for (auto &byte : state->addressSpace)
        byte = static_cast<std::uint8_t>(random());
    std::string text;
    for (const LoadedRange range : {LoadedRange{0, 0x10000}, LoadedRange{0x1000, 0x1010}, LoadedRange{0x2000, 0x6000}}) {
        state->range = range;
        WriteSourceText(*state, {}, {}, SourceOptions{}, text);
        EXPECT_EQ(text, SourceText(*state, {}, {}, SourceOptions{})) << Hex4(range.RangeStart);
    }
}

// Names that some assembler does not take as they are: reserved words, registers, mnemonics
// (xa's of the 65C02 and the 65816 too), directives, local leaders, foreign characters, the
// writer's own label form and names given twice.
const char *const AwkwardNames[] = {
    "a", "X", "y", "z", "s", "lda", "JMP", "nop", "lax", "lxa", "sbx", "axs", "geq", "not", "and", "_local",
    "@cheap", ".dot", "9lives", "naïve", "with-dash", "LC000", "l0010", "dup", "DUP", "dup", "__STARTUP__", "_",
    "phx", "BRA", "xce", "stz", "org", "END", "processor", "byt", "shs", "isb",
};

std::string RandomName(std::mt19937 &random)
{
    if (random() % 2 == 0)
        return AwkwardNames[random() % std::size(AwkwardNames)];
    std::string name = "n";
    for (int i = random() % 6; i >= 0; --i)
        name += static_cast<char>('a' + random() % 26);
    return name;
}

TEST_F(RoundTrip, RandomImagesUnderRandomMarksAndNames)
{
    const unsigned seed = TestSeed("random images");
    std::mt19937 random(seed);
    // Three rounds for each assembler, which meet the other conditions in turn.
    for (int round = 0; round < 15; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        const auto state = RandomImageUnderRandomMarks(random, round);
        const std::int32_t start = state->range.RangeStart;
        const std::int32_t length = state->range.RangeEnd - start;
        SourceNames names;
        std::string problem;
        for (int i = 0; i < 60; ++i) {
            // Half of them inside the range, where the program's references fall.
            const std::int32_t address = i % 2 ? start + static_cast<std::int32_t>(random() % static_cast<unsigned>(length))
                                               : static_cast<std::int32_t>(random() % 65536);
            const std::string name = RandomName(random);
            const std::size_t before = names.entries.size();
            ASSERT_TRUE(AddSourceName(names, address, name, problem)) << name << ": " << problem;
            // A third of them with a size, as a marks file gives one, covering what follows.
            if (names.entries.size() > before && i % 3 == 0)
                names.entries.back().size = static_cast<std::uint16_t>(1 + random() % 48);
        }
        if (round % 3 == 0)
            AddPlatformNames(names, round % 2 ? "atari" : "c64");
        // Each assembler meets each character set once in the rounds.
        ExpectRoundTrip(*state, names, AllFormats[round % std::size(AllFormats)], dir,
                        "range $" + Hex4(start) + " length " + std::to_string(length), round % 2 == 0, {},
                        AllCharsets[round / std::size(AllFormats) % std::size(AllCharsets)]);
        if (HasFailure())
            return;
    }
}

// Ranges cut out of one image at addresses inside the items that the whole image's walk
// makes: the range's first item is one the whole walk never had, and its last may be cut off.
TEST_F(RoundTrip, RandomRangesThatStartOrEndInsideItems)
{
    const unsigned seed = TestSeed("ranges inside items");
    std::mt19937 random(seed);
    auto state = std::make_unique<ProgramState>();
    for (auto &byte : state->addressSpace)
        byte = static_cast<std::uint8_t>(random());
    for (int i = 0; i < 4000; ++i)
        SetMark(state->markMap, static_cast<std::int32_t>(random() % 65536), static_cast<MarkKind>(random() % 3));
    state->range = {0, 0x10000};
    Listing rows;
    BuildListingRows(*state, rows);
    // The addresses one or two bytes into an item of two or three bytes.
    std::vector<std::int32_t> inside;
    for (std::size_t i = 0; i + 1 < rows.size(); ++i)
        for (std::int32_t a = RowAddress(rows[i]) + 1; a < RowAddress(rows[i + 1]); ++a)
            inside.push_back(a);
    ASSERT_GT(inside.size(), 1000U);
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        const std::int32_t first = inside[random() % inside.size()];
        std::int32_t last = inside[random() % inside.size()];
        // Short ranges too, where the start and the end meet within a few items.
        if (round % 2)
            last = std::min<std::int32_t>(0xFFFF, first + static_cast<std::int32_t>(random() % 12));
        auto cut = std::make_unique<ProgramState>(*state);
        const SourceFormat format = AllFormats[round % std::size(AllFormats)];
        cut->range = {std::min(first, last), std::max(first, last) + 1};
        cut->range.RangeEnd = std::min(cut->range.RangeEnd, cut->range.RangeStart + LargestRange(format));
        SourceNames names;
        std::string problem;
        for (std::int32_t a : {cut->range.RangeStart - 1, cut->range.RangeStart, cut->range.RangeEnd - 1,
                               cut->range.RangeEnd, first + 1, last - 1})
            if (a >= 0 && a <= 0xFFFF && random() % 2) {
                ASSERT_TRUE(AddSourceName(names, a, RandomName(random), problem)) << problem;
            }
        ExpectRoundTrip(*cut, names, format, dir,
                        "range $" + Hex4(cut->range.RangeStart) + "-$" + Hex4(cut->range.RangeEnd - 1), round % 4 == 0);
        if (HasFailure())
            return;
    }
}

// Images whose operands point mostly near the places where a size or a label is decided: the
// ends of zero page, the range's own ends and the top of memory; names there and inside items.
TEST_F(RoundTrip, ZeroPageHeavyImagesWithNamesAtTheEdges)
{
    const unsigned seed = TestSeed("zero page heavy");
    std::mt19937 random(seed);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        auto state = std::make_unique<ProgramState>();
        const std::int32_t length = 1 + static_cast<std::int32_t>(random() % 1200);
        const std::int32_t starts[] = {0, static_cast<std::int32_t>(random() % 0x100), 0xF0 + static_cast<std::int32_t>(random() % 0x20),
                                       0x10000 - length};
        const std::int32_t start = std::min(starts[round % 4], 0x10000 - length);
        const std::int32_t end = start + length;
        state->range = {start, end};
        const unsigned edges[] = {0x0000, 0x00FE, 0x00FF, 0x0100, 0x0101, 0xFFFF, 0xFFFE,
                                  static_cast<unsigned>(start), static_cast<unsigned>(end), static_cast<unsigned>(end - 1),
                                  static_cast<unsigned>(start + 1), static_cast<unsigned>(start - 1)};
        // Every byte either random or a low or high byte of an address near an edge, so that
        // opcodes, zero-page operands and absolute ones all fall there often.
        for (std::int32_t a = start; a < end; ++a) {
            const unsigned pick = random() % 4;
            const unsigned edge = edges[random() % std::size(edges)] + random() % 3 - 1;
            state->addressSpace[static_cast<std::size_t>(a)] =
                static_cast<std::uint8_t>(pick == 0 ? random() : pick == 1 ? edge >> 8 : edge);
        }
        for (int i = length / 3; i > 0; --i)
            SetMark(state->markMap, start + static_cast<std::int32_t>(random() % static_cast<unsigned>(length)),
                    static_cast<MarkKind>(random() % 3));
        SourceNames names;
        std::string problem;
        for (int i = 0; i < 16; ++i) {
            const std::int32_t a = static_cast<std::int32_t>(edges[random() % std::size(edges)] + random() % 5 - 2) & 0xFFFF;
            ASSERT_TRUE(AddSourceName(names, a, RandomName(random), problem)) << problem;
        }
        if (round % 3 == 1)
            AddPlatformNames(names, round % 2 ? "atari" : "c64");
        for (SourceFormat format : AllFormats)
            ExpectRoundTrip(*state, round % 2 ? names : SourceNames{}, format, dir,
                            "range $" + Hex4(start) + " length " + std::to_string(length), round % 4 == 3);
        if (HasFailure())
            return;
    }
}

// Every built-in name of each platform, each used once by an absolute load and once by an
// absolute store, is taken by each assembler as it is written, the names for writing too.
TEST_F(RoundTrip, EveryPlatformNameIsTakenByEveryAssembler)
{
    for (const Platform *platform : Platforms()) {
        SourceNames names;
        ASSERT_TRUE(AddPlatformNames(names, platform->name));
        auto state = std::make_unique<ProgramState>();
        std::int32_t address = 0x0400;
        for (const SourceName &name : names.entries)
            for (std::uint8_t opcode : {0xAD, 0x8D}) { // LDA abs, STA abs
                state->addressSpace[static_cast<std::size_t>(address)] = opcode;
                state->addressSpace[static_cast<std::size_t>(address + 1)] = static_cast<std::uint8_t>(name.address);
                state->addressSpace[static_cast<std::size_t>(address + 2)] = static_cast<std::uint8_t>(name.address >> 8);
                address += 3;
            }
        state->range = {0x0400, address};
        for (SourceFormat format : AllFormats) {
            SourceOptions options;
            options.format = format;
            const std::string source = SourceText(*state, names, {}, options);
            for (const SourceName &name : ValidSourceNames(names, format)) {
                if (name.address >= 0x0400 && name.address < address)
                    continue; // a label of the program itself
                EXPECT_NE(source.find("\n" + name.name + " = $"), std::string::npos) << name.name;
                if (!name.writeName.empty()) {
                    EXPECT_NE(source.find("\n" + name.writeName + " = $"), std::string::npos) << name.writeName;
                }
            }
            ExpectRoundTrip(*state, names, format, dir, platform->name);
        }
    }
}

} // namespace
