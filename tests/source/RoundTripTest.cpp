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
#include <map>
#include <memory>
#include <sstream>

namespace {

const std::string Fixtures = FIXTURES;
const std::string Examples = EXAMPLES;
const std::string ListerPath = LISTER_PATH;

bool Load(ProgramState &state, const std::string &path, const std::string &start = StartAddressDefault)
{
    LoaderDialogs dialogs;
    dialogs.askText = [start](std::string_view, std::string_view, std::string_view) { return start; };
    dialogs.showMessage = [](const std::string &message) { ADD_FAILURE() << message; };
    return LoadProgramFile(state, path, dialogs);
}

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
    auto state = std::make_unique<ProgramState>();
    for (auto &byte : state->addressSpace)
        byte = static_cast<std::uint8_t>(random());
    for (int i = 0; i < 2000; ++i)
        SetMark(state->markMap, static_cast<std::int32_t>(random() % 65536),
                static_cast<MarkKind>(random() % 3));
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
        auto state = std::make_unique<ProgramState>();
        for (auto &byte : state->addressSpace)
            byte = static_cast<std::uint8_t>(random());
        const std::int32_t length = 1 + static_cast<std::int32_t>(random() % 3000);
        // Now and then the range starts in zero page or ends at the top of memory.
        std::int32_t start = static_cast<std::int32_t>(random() % (65536 - length + 1));
        if (round % 4 == 1)
            start = static_cast<std::int32_t>(random() % 0x100);
        if (round % 4 == 2)
            start = 65536 - length;
        state->range = {start, start + length};
        for (int i = length / 4; i > 0; --i)
            SetMark(state->markMap, start + static_cast<std::int32_t>(random() % static_cast<unsigned>(length)),
                    static_cast<MarkKind>(random() % 3));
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

struct Ld65Program {
    std::string program; // a PRG or an XEX of one segment
    std::string labels;  // the VICE label file ld65 wrote
};

// Builds `source` with cl65 for `target`. An Atari program is an XEX of several segments, of
// which the loader reads the first: the program's own (the largest) is kept alone.
Ld65Program BuildWithCc65(const std::string &dir, const std::string &target, const std::string &source)
{
    const std::string base = dir + "/" + target;
    WriteWholeFile(base + ".c", source);
    const std::string output = base + (target == "atari" ? ".xex" : ".prg");
    const std::string command = "cl65 -O -t " + target + " -Ln '" + base + ".lbl' -o '" + output + "' '" + base + ".c' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    if (target == "atari") {
        const std::string xex = ReadWholeFile(output);
        std::string largest;
        std::size_t at = 0;
        while (at + 4 <= xex.size()) {
            if (static_cast<unsigned char>(xex[at]) == 0xFF && static_cast<unsigned char>(xex[at + 1]) == 0xFF)
                at += 2;
            const auto word = [&](std::size_t i) {
                return static_cast<unsigned char>(xex[i]) | static_cast<unsigned char>(xex[i + 1]) << 8;
            };
            const std::size_t first = word(at), last = word(at + 2);
            const std::string segment = xex.substr(at, 4 + last - first + 1);
            if (segment.size() > largest.size())
                largest = segment;
            at += 4 + last - first + 1;
        }
        WriteWholeFile(base + "-main.xex", "\xFF\xFF" + largest);
        return {base + "-main.xex", base + ".lbl"};
    }
    return {output, base + ".lbl"};
}

const char *const CPrograms[] = {
    R"(#include <stdio.h>
#include <string.h>
static const char *const words[] = {"one", "two", "three", "four"};
static unsigned char table[64];
int main(void)
{
    unsigned i, sum = 0;
    for (i = 0; i < 4; ++i) {
        printf("%s %u\n", words[i], (unsigned)strlen(words[i]));
        sum += i * 7;
    }
    for (i = 0; i < sizeof table; ++i)
        table[i] = (unsigned char)(i * i);
    return (sum + table[9]) & 1;
}
)",
    R"(#include <stdlib.h>
static int compare(const void *a, const void *b) { return *(const int *)a - *(const int *)b; }
static void (*volatile hook)(void);
static void nothing(void) {}
int main(void)
{
    int values[16];
    unsigned char i;
    hook = nothing;
    for (i = 0; i < 16; ++i)
        values[i] = rand() % 1000;
    qsort(values, 16, sizeof values[0], compare);
    hook();
    return values[0] > values[15];
}
)",
};

// Programs built with cc65, listed by the lister itself with the label files ld65 wrote and
// the platform's names, as a user would.
TEST_F(RoundTrip, Cc65ProgramsWithTheirLabelFiles)
{
    for (const std::string target : {"c64", "atari"}) {
        for (const char *program : CPrograms) {
            const Ld65Program built = BuildWithCc65(dir, target, program);
            auto state = std::make_unique<ProgramState>();
            ASSERT_TRUE(Load(*state, built.program));
            ASSERT_GT(state->range.RangeEnd - state->range.RangeStart, 1000);
            // Untraced, all code; traced, with the data found as data, its strings as text.
            for (int run = 0; run < 2 * 3; ++run) {
                const SourceFormat format = AllFormats[run % 3];
                const std::string trace = run >= 3 ? " --trace" : "";
                const std::string sourceFile = dir + "/listed.src";
                const std::string command = ListerPath + trace + " --format " + std::string(SourceFormatName(format)) +
                                            " --labels '" + built.labels + "' --platform " + target + " -o '" +
                                            sourceFile + "' '" + built.program + "'";
                ASSERT_EQ(std::system(command.c_str()), 0) << command;
                const std::string source = ReadWholeFile(sourceFile);
                // The names of the label file are there, as labels and as constants.
                EXPECT_NE(source.find("_exit"), std::string::npos) << target;
                const Assembled assembled = Assemble(format, source, dir);
                EXPECT_TRUE(assembled.ok) << target << " " << SourceFormatName(format) << ": " << assembled.log;
                EXPECT_EQ(assembled.bytes, RangeBytes(*state)) << target << " " << SourceFormatName(format);
                if (HasFailure())
                    return;
            }
        }
    }
}

// The string literals of a C source, as the characters a PETSCII literal holds: each literal
// cut into its runs of such characters (escapes and the characters PETSCII has no plain one for
// end a run). Runs without a letter are left out: "%4d" alone is no text to any reader.
std::vector<std::string> LiteralRuns(const std::string &withComments)
{
    // The comments out first: a quote in a comment is no literal.
    std::string source;
    for (std::size_t at = 0; at < withComments.size();) {
        if (withComments.compare(at, 2, "/*") == 0) {
            const std::size_t end = withComments.find("*/", at + 2);
            at = end == std::string::npos ? withComments.size() : end + 2;
        } else if (withComments.compare(at, 2, "//") == 0) {
            at = withComments.find('\n', at);
        } else {
            source += withComments[at++];
        }
    }
    std::vector<std::string> runs;
    std::istringstream lines(source);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("#include") != std::string::npos)
            continue;
        for (std::size_t at = line.find('"'); at != std::string::npos && at < line.size();) {
            std::string run;
            const auto flush = [&] {
                if (std::any_of(run.begin(), run.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
                    runs.push_back(run);
                run.clear();
            };
            std::size_t i = at + 1;
            for (; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\') {
                    flush();
                    ++i;
                    continue;
                }
                if (LiteralCharacter(SourceCharset::Petscii, static_cast<std::uint8_t>(std::isalpha(static_cast<unsigned char>(line[i]))
                                         ? (std::islower(static_cast<unsigned char>(line[i])) ? line[i] - 0x20 : line[i] + 0x80)
                                         : line[i])) == '\0')
                    flush();
                else
                    run += line[i];
            }
            flush();
            at = i + 1 < line.size() ? line.find('"', i + 1) : std::string::npos;
        }
    }
    return runs;
}

// The quoted parts of every string statement, one after the other.
std::string QuotedText(const std::string &source)
{
    std::string quoted;
    bool inside = false;
    bool statement = false;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '\n')
            inside = statement = false;
        else if (source[i] == ';' && !inside)
            statement = false;
        if (source[i] == '\t' && (i == 0 || source[i - 1] == '\n'))
            statement = true;
        if (statement && source[i] == '"') {
            inside = !inside;
            continue;
        }
        if (inside)
            quoted += source[i];
    }
    return quoted;
}

// cc65 programs traced and listed for the C64 by the lister, read for what their C sources say:
// every string literal is text, every address an immediate pair builds in the program is
// symbolic, every routine called or jumped to names each caller, and no size is an operand.
TEST_F(RoundTrip, Cc65ProgramsReadAsTheirSources)
{
    std::vector<std::string> sources;
    for (const char *sample : {"hello.c", "sieve.c", "ascii.c", "fire.c", "plasma.c", "mandelbrot.c", "gunzip65.c", "nachtm.c"})
        sources.push_back(ReadWholeFile(std::string("/usr/share/cc65/samples/") + sample));
    for (const char *own : {"formats.c", "pointers.c", "switches.c", "loops.c"})
        sources.push_back(ReadWholeFile(Fixtures + "/../trace/programs/" + own));
    sources.insert(sources.end(), std::begin(CPrograms), std::end(CPrograms));
    for (const std::string &c : sources) {
        ASSERT_FALSE(c.empty());
        const Ld65Program built = BuildWithCc65(dir, "c64", c);
        auto state = std::make_unique<ProgramState>();
        ASSERT_TRUE(Load(*state, built.program));
        const std::string sourceFile = dir + "/read.s";
        const std::string command = ListerPath + " --trace --format ca65 --labels '" + built.labels +
                                    "' --platform c64 -o '" + sourceFile + "' '" + built.program + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string source = ReadWholeFile(sourceFile);
        const std::string what = c.substr(0, c.find('\n'));
        std::vector<bool> linkerNamed(AddressSpaceSize, false);
        std::multimap<std::int32_t, std::string> namesAt;
        std::map<std::string, std::int32_t> valueOf;
        {
            std::istringstream labels(ReadWholeFile(built.labels));
            std::string al, address, name;
            while (labels >> al >> address >> name) {
                const auto value = static_cast<std::int32_t>(std::strtol(address.c_str(), nullptr, 16) & 0xFFFF);
                if (name.find("SIZE__") == std::string::npos)
                    linkerNamed[static_cast<std::size_t>(value)] = true;
                namesAt.insert({value, name.substr(1)});
                valueOf.insert({name.substr(1), value});
            }
        }
        // ld65's tables of constructors and destructors: each entry a word of the routine's name.
        std::vector<std::string> wordOperands;
        {
            std::istringstream lines(source);
            std::string line;
            while (std::getline(lines, line))
                if (line.rfind("\t.word ", 0) == 0)
                    for (std::size_t from = 7; from <= line.size();) {
                        const std::size_t comma = std::min(line.find(',', from), line.size());
                        wordOperands.push_back(line.substr(from, comma - from));
                        from = comma + 1;
                    }
        }
        for (const std::string kind : {"CONSTRUCTOR", "DESTRUCTOR"}) {
            const auto table = valueOf.find("__" + kind + "_TABLE__");
            const auto count = valueOf.find("__" + kind + "_COUNT__");
            for (std::int32_t i = 0; table != valueOf.end() && count != valueOf.end() && i < count->second; ++i) {
                const std::size_t at = static_cast<std::size_t>(table->second + 2 * i);
                const std::int32_t routine = state->addressSpace[at] | state->addressSpace[at + 1] << 8;
                std::vector<std::string> names{"L" + Hex4(routine)};
                for (auto [n, end] = namesAt.equal_range(routine); n != end; ++n)
                    names.push_back(n->second);
                EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const std::string &name) {
                    return std::find(wordOperands.begin(), wordOperands.end(), name) != wordOperands.end();
                })) << what << ": the " << kind << " at $" << Hex4(routine) << " is no word of its name";
            }
        }
        const std::string quoted = QuotedText(source);
        for (const std::string &run : LiteralRuns(c))
            EXPECT_NE(quoted.find(run), std::string::npos) << what << ": the literal's \"" << run << "\" is no text";
        std::istringstream lines(source);
        std::string line, previous;
        std::map<std::string, int> calls;     // "jsr name", "jmp name": how many
        std::map<std::string, int> named;     // the same, as the comments above the labels count them
        std::string comment;
        std::pair<std::string, int> lowInX; // the operand of the last `ldx #<`, and the statements since
        while (std::getline(lines, line)) {
            EXPECT_EQ(line.find("SIZE__"), std::string::npos) << what << ": " << line;
            // An immediate pair of numbers may not build an address that ld65 named in the program.
            if (previous.rfind("\tlda #$", 0) == 0 && line.rfind("\tldx #$", 0) == 0) {
                const long value = std::strtol(previous.c_str() + 7, nullptr, 16) | std::strtol(line.c_str() + 7, nullptr, 16) << 8;
                EXPECT_FALSE(value >= state->range.RangeStart && value < state->range.RangeEnd && linkerNamed[static_cast<std::size_t>(value)])
                    << what << ": " << previous << " / " << line;
            }
            // cc65 passes an address in A/X, never its low half in X and the high one in A: such
            // a pair is two constants that the loads after a pair's end were taken for.
            if (line.rfind("\tldx #<", 0) == 0)
                lowInX = {line.substr(7), 0};
            else if (line.rfind("\t", 0) == 0 && !lowInX.first.empty() && ++lowInX.second > 4)
                lowInX = {};
            if (line.rfind("\tlda #>", 0) == 0 && !lowInX.first.empty()) {
                EXPECT_NE(line.substr(7), lowInX.first) << what << ": a pair of X low and A high";
            }
            if (line.rfind("\tjsr ", 0) == 0 || line.rfind("\tjmp ", 0) == 0)
                ++calls[line.substr(1)];
            if (line.rfind(";", 0) == 0 && (line.find(" from $") != std::string::npos || !comment.empty())) {
                comment += line.substr(1); // a wrapped line goes on with the places
            } else if (!line.empty() && line.back() == ':') {
                const std::string label = line.substr(0, line.size() - 1);
                // "jsr from $0816 $0A40, jmp from $09CE": the places after each mnemonic.
                for (const char *how : {"jsr", "jmp"}) {
                    const std::size_t at = comment.find(std::string(how) + " from");
                    if (at == std::string::npos)
                        continue;
                    const std::size_t end = comment.find(',', at);
                    const std::string places = comment.substr(at, end == std::string::npos ? std::string::npos : end - at);
                    named[std::string(how) + " " + label] += static_cast<int>(std::count(places.begin(), places.end(), '$'));
                }
                comment.clear();
            } else if (line.rfind(";", 0) != 0) {
                comment.clear();
            }
            previous = line;
        }
        for (const auto &[call, count] : calls) {
            const std::string target = call.substr(4);
            if (target.find_first_of("$+(") != std::string::npos || source.find("\n" + target + ":\n") == std::string::npos)
                continue; // outside the program, or into an item
            EXPECT_EQ(named[call], count) << what << ": " << call;
        }
        if (HasFailure())
            return;
    }
}

} // namespace
