// Names for addresses: the label-file reader, names made valid for each assembler, and how the
// writer places labels, constants, remarks and comments; the lister's options and bad input.

#include "Assemble.h"

#include "LabelFile.h"
#include "Lister.h"
#include "PlatformSourceNames.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {

TEST(LabelFile, ReadsViceLinesAndAssignments)
{
    const std::string text = "; written by hand\r\n"
                             "al C:0801 .basic\n"
                             "al 00C000 .start\n"
                             "\n"
                             "# a comment\n"
                             "BORDER = $D020 ; the frame\n"
                             "SCREEN := 1024\n"
                             "FLAGS = %00000011\n"
                             "VECTOR = 0xFFFE\n"
                             "al C:0801 .second_name_of_basic\n"
                             "al C:C100 .__CODE_SIZE__\n"
                             "al C:C100 .loop\n"
                             "al C:080D .__HEADER_LAST__\n"
                             "al C:080D .__MAIN_START__\n";
    SourceNames names;
    std::string message;
    ASSERT_TRUE(ParseLabelText(text, "x.lbl", names, message)) << message;
    const std::vector<std::pair<int, std::string>> expected = {
        {0x0801, "basic"}, {0xC000, "start"}, {0xD020, "BORDER"}, {0x0400, "SCREEN"},
        {0x0003, "FLAGS"}, {0xFFFE, "VECTOR"}, {0x0801, "second_name_of_basic"}, {0xC100, "__CODE_SIZE__"},
        {0xC100, "loop"}, {0x080D, "__HEADER_LAST__"}, {0x080D, "__MAIN_START__"}};
    ASSERT_EQ(names.entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(names.entries[i].address, expected[i].first) << i;
        EXPECT_EQ(names.entries[i].name, expected[i].second) << i;
    }
    // The first name of an address wins.
    const std::vector<SourceName> valid = ValidSourceNames(names, SourceFormat::Ca65);
    EXPECT_EQ(valid.front().name, "FLAGS");
    EXPECT_EQ(std::count_if(valid.begin(), valid.end(), [](const SourceName &n) { return n.address == 0x0801; }), 1);
    EXPECT_EQ(std::find_if(valid.begin(), valid.end(), [](const SourceName &n) { return n.address == 0x0801; })->name, "basic");
    // ld65's own __NAME__ values give way to the program's names.
    EXPECT_EQ(std::find_if(valid.begin(), valid.end(), [](const SourceName &n) { return n.address == 0xC100; })->name, "loop");
    // The end of one thing gives way to the start of the next.
    EXPECT_EQ(std::find_if(valid.begin(), valid.end(), [](const SourceName &n) { return n.address == 0x080D; })->name,
              "__MAIN_START__");
}

TEST(LabelFile, BadLineSaysFileLineAndWhatAndAddsNothing)
{
    const std::pair<const char *, const char *> cases[] = {
        {"al C:0801\n", "x.lbl:1: expected \"al ADDRESS .NAME\""},
        {"\nal C:1G00 .x\n", "x.lbl:2: bad address 'C:1G00'"},
        {"al 010000 .high\n", "x.lbl:1: bad address '010000'"},
        {"NAME = $10000\n", "x.lbl:1: bad value '$10000' (0 to $FFFF)"},
        {"NAME = -1\n", "x.lbl:1: bad value '-1' (0 to $FFFF)"},
        {"NAME = \n", "x.lbl:1: expected \"al ADDRESS .NAME\" or \"NAME = VALUE\""},
        {"lda #$00\n", "x.lbl:1: expected \"al ADDRESS .NAME\" or \"NAME = VALUE\""},
        {"ok = 1\nNAME equ 5\n", "x.lbl:2: expected \"al ADDRESS .NAME\" or \"NAME = VALUE\""},
        {"al C:0801 .\x01\n", "x.lbl:1: blank or control character in name"},
        {"al C:08\xEF" "1 .x\n", "x.lbl:1: bad address byte $EF"},
        {"NAME = $10\xBB\n", "x.lbl:1: bad value byte $BB (0 to $FFFF)"},
        {"ok = 1\n\xEF\xBB\xBF" "al C:0801 .x\n", "x.lbl:2: expected \"al ADDRESS .NAME\" or \"NAME = VALUE\""},
    };
    for (const auto &[text, expected] : cases) {
        SourceNames names;
        AddPlatformNames(names, "c64");
        const std::size_t before = names.entries.size();
        std::string message;
        EXPECT_FALSE(ParseLabelText(text, "x.lbl", names, message)) << text;
        EXPECT_EQ(message, expected) << text;
        EXPECT_EQ(names.entries.size(), before) << text;
    }
}

// A byte-order mark, as some editors write before UTF-8 text, is skipped at the start: it
// would otherwise become part of the first name.
TEST(LabelFile, AByteOrderMarkAtTheStartIsSkipped)
{
    for (const std::string line : {"FOO = $1000\n", "al C:1000 .FOO\n"}) {
        SourceNames names;
        std::string message;
        ASSERT_TRUE(ParseLabelText("\xEF\xBB\xBF" + line, "x.lbl", names, message)) << message;
        ASSERT_EQ(names.entries.size(), 1u);
        EXPECT_EQ(names.entries[0].name, "FOO");
        EXPECT_EQ(names.entries[0].address, 0x1000);
    }
}

TEST(LabelFile, FileThatCannotBeReadIsErrorRead)
{
    for (const std::string path : {"/nonexistent/labels.lbl", "/tmp"}) {
        SourceNames names;
        std::string message;
        EXPECT_FALSE(ReadLabelFile(path, names, message));
        EXPECT_EQ(message, "Error read:" + path);
    }
}

TEST(SourceNames, AwkwardNamesAreMadeValidAndNeverShared)
{
    const char *const given[] = {"a",     "X",      "lda",  "JMP",  "lax",     "lxa", "sbx", "axs", "geq",
                                 "not",   "_local", "@cheap", ".dot", "9lives", "with-dash", "LC000",
                                 "l0010", "dup",    "DUP",  "dup",  "_",       "ok"};
    SourceNames names;
    std::string problem;
    for (std::size_t i = 0; i < std::size(given); ++i)
        ASSERT_TRUE(AddSourceName(names, static_cast<std::int32_t>(0x1000 + i), given[i], problem));
    for (SourceFormat format : AllFormats) {
        const std::vector<SourceName> valid = ValidSourceNames(names, format);
        ASSERT_EQ(valid.size(), std::size(given));
        std::set<std::string> seen;
        for (const SourceName &name : valid) {
            EXPECT_TRUE(IsValidSourceName(name.name, format)) << name.name << " " << SourceFormatName(format);
            std::string lower = name.name;
            std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
            EXPECT_TRUE(seen.insert(lower).second) << name.name << " shared";
        }
        EXPECT_EQ(valid.back().name, "ok");
        EXPECT_EQ(valid[2].name, "lda_");
        EXPECT_EQ(valid[15].name, "LC000_"); // the writer's own label form
    }
    EXPECT_EQ(ValidSourceNames(names, SourceFormat::Ca65)[10].name, "_local");
    EXPECT_EQ(ValidSourceNames(names, SourceFormat::Tass64)[10].name, "N_local"); // 64tass reads _ as local
}

// Names alike, case ignored, are numbered in the order given, skipping the numbered forms
// that are given names of their own, however many there are: a name given at many addresses
// and many spellings of one name.
TEST(SourceNames, NamesAlikeAreNumberedInTheOrderGivenSkippingTakenNumbers)
{
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
        {{"x1", "X1", "x1_2", "x1"}, {"x1", "X1_2", "x1_2_2", "x1_3"}},
        {{"a_3", "a", "A", "a", "a"}, {"a_3", "a_", "A__2", "a__3", "a__4"}}, // "a" is reserved
        {{"loop_2", "loop", "LOOP", "Loop"}, {"loop_2", "loop", "LOOP_3", "Loop_4"}},
    };
    for (const auto &[given, expected] : cases) {
        SourceNames names;
        std::string problem;
        for (std::size_t i = 0; i < given.size(); ++i)
            ASSERT_TRUE(AddSourceName(names, static_cast<std::int32_t>(0x2000 + i), given[i], problem));
        const std::vector<SourceName> valid = ValidSourceNames(names, SourceFormat::Ca65);
        ASSERT_EQ(valid.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(valid[i].name, expected[i]) << given[i];
    }
    SourceNames many;
    std::string problem;
    for (std::int32_t address = 0; address < 0x10000; ++address) {
        std::string name = "name";
        for (int bit = 0; bit < 4; ++bit)
            if (address >> bit & 1)
                name[static_cast<std::size_t>(bit)] = static_cast<char>(name[static_cast<std::size_t>(bit)] - 'a' + 'A');
        ASSERT_TRUE(AddSourceName(many, address, name, problem));
    }
    const std::vector<SourceName> valid = ValidSourceNames(many, SourceFormat::Tass64);
    ASSERT_EQ(valid.size(), 0x10000u);
    EXPECT_EQ(valid[0].name, "name");
    EXPECT_EQ(valid[1].name, "Name_2");
    EXPECT_EQ(valid[0xFFFF].name, "NAME_65536");
}

TEST(SourceNames, BadNamesAndAddressesAreRefused)
{
    SourceNames names;
    std::string problem;
    EXPECT_FALSE(AddSourceName(names, -1, "x", problem));
    EXPECT_FALSE(AddSourceName(names, 0x10000, "x", problem));
    EXPECT_EQ(problem, "address out of range");
    EXPECT_FALSE(AddSourceName(names, 0, "", problem));
    EXPECT_FALSE(AddSourceName(names, 0, "two words", problem));
    EXPECT_TRUE(names.entries.empty());
}

// What a reader sees: the build commands, the CPU, only the constants the program uses (of the
// machine's and of its own files alike),
// labels where the program refers, label plus offset inside an item, data for an instruction
// no text gives, a remark, and the bytes comment.
using SourceTextTest = SourceFolderTest;

TEST_F(SourceTextTest, ReadsAsAProgrammerWouldWriteIt)
{
    auto state = std::make_unique<ProgramState>();
    const std::uint8_t program[] = {
        0xAD, 0x20, 0xD0, // C000 lda EXTCOL
        0x8D, 0x0A, 0xC0, // C003 sta table+1 (inside the word at C009)
        0xD0, 0xF8,       // C006 bne C000
        0x1A,             // C008 nop, $1A: no assembler writes it
        0x00, 0xC0,       // C009 word C000
        0xA5, 0x12,       // C00B lda pointer
        0xAD, 0x12, 0x00, // C00D lda $0012, absolute: no place in zero page
        0x20,             // C010 jsr cut off by the end of the range
    };
    std::copy(std::begin(program), std::end(program), state->addressSpace.begin() + 0xC000);
    state->range = {0xC000, 0xC000 + static_cast<std::int32_t>(sizeof program)};
    SetMark(state->markMap, 0xC009, MarkKind::Word);
    SourceNames names;
    std::string problem;
    ASSERT_TRUE(AddSourceName(names, 0xC009, "table", problem));
    ASSERT_TRUE(AddSourceName(names, 0x0012, "pointer", problem));
    ASSERT_TRUE(AddSourceName(names, 0x0400, "unused", problem));
    AddPlatformNames(names, "c64");
    SourceOptions options;
    options.includeBytes = true;
    options.crossReferences = true;
    const std::string text = SourceText(*state, names, {{0xC006, "again"}}, options);
    EXPECT_EQ(text, "; ca65 -o OUT.o FILE && ld65 -C CFG -o OUT OUT.o, with CFG the one line below\n"
                    "; MEMORY { M: start = $C000, size = $4000, file = %O; } SEGMENTS { CODE: load = M; }\n"
                    "\t.setcpu \"6502X\"\n"
                    "pointer = $12\n"
                    "EXTCOL = $D020\n"
                    "\t.segment \"CODE\"\n"
                    "\t.org $C000\n"
                    "; bne from $C006\n"
                    "LC000:\n"
                    "\tlda EXTCOL                      ; C000 AD 20 D0\n"
                    "\tsta table+1                     ; C003 8D 0A C0\n"
                    "\tbne LC000                       ; C006 D0 F8 again\n"
                    "\t.byte $1A                       ; C008 1A nop\n"
                    "table:\n"
                    "\t.word LC000                     ; C009 00 C0\n"
                    "\tlda pointer                     ; C00B A5 12\n"
                    "\tlda a:$0012                     ; C00D AD 12 00\n"
                    "\t.byte $20                       ; C010 20\n");
    options.includeBytes = false;
    options.format = SourceFormat::Acme;
    const std::string acme = SourceText(*state, names, {}, options);
    EXPECT_NE(acme.find("\t!cpu 6510\n"), std::string::npos);
    EXPECT_NE(acme.find("\tlda pointer\n\tlda+2 $0012\n"), std::string::npos);
    EXPECT_NE(acme.find("\n\t* = $C000\n"), std::string::npos);
    options.format = SourceFormat::Tass64;
    const std::string tass = SourceText(*state, names, {}, options);
    EXPECT_NE(tass.find("\t.cpu \"6502i\"\n"), std::string::npos);
    EXPECT_NE(tass.find("\tlda pointer\n\tlda @w $0012\n"), std::string::npos);
    options.format = SourceFormat::Dasm;
    const std::string dasm = SourceText(*state, names, {}, options);
    EXPECT_NE(dasm.find("\tprocessor 6502\n"), std::string::npos);
    EXPECT_NE(dasm.find("\tlda pointer\n\tlda.w $0012\n"), std::string::npos);
    EXPECT_NE(dasm.find("\n\torg $C000\n; bne from $C006\nLC000\n"), std::string::npos);
    options.format = SourceFormat::Xa;
    const std::string xa = SourceText(*state, names, {}, options);
    EXPECT_NE(xa.find("\tlda pointer\n\tlda !$0012\n"), std::string::npos);
    EXPECT_NE(xa.find("\t.byt $1A                        ; nop\n"), std::string::npos);
    EXPECT_NE(xa.find("\n#ifdef PRG\n\t.word $C000\n#endif\n\t* = $C000\n; bne from $C006\nLC000:\n"), std::string::npos);
    for (SourceFormat format : AllFormats)
        ExpectRoundTrip(*state, names, format, dir, "the reader's program", true);
}

// The bytes comment adds to each statement and changes nothing else: each line of source with
// it, that comment taken out, is the line without it. Random bytes under random marks, with
// names inside and outside the range, so that labels, names, offsets, forced sizes, values,
// data that no text gives and items cut off at the end all appear.
// A register that is another one when written is named by the instruction: a load, a BIT or
// a compare takes the read name, a store or a read-modify-write the write name, and only the
// names the program uses are defined.
TEST_F(SourceTextTest, ReadAndWriteNamesFollowTheInstruction)
{
    auto state = std::make_unique<ProgramState>();
    const std::uint8_t program[] = {
        0xAD, 0x00, 0xD0, // lda M0PF
        0x8D, 0x00, 0xD0, // sta HPOSP0
        0xEE, 0x0D, 0xD0, // inc GRAFP0
        0x2C, 0x10, 0xD0, // bit TRIG0
        0x8D, 0x1F, 0xD0, // sta CONSOL, one name for both
        0xCD, 0x1F, 0xD0, // cmp CONSOL
        0xAD, 0x0A, 0xD2, // lda RANDOM; SKREST is never written
        0x4C, 0x56, 0xE4, // jmp CIOV
    };
    std::copy(std::begin(program), std::end(program), state->addressSpace.begin() + 0x2000);
    state->range = {0x2000, 0x2000 + static_cast<std::int32_t>(sizeof program)};
    SourceNames names;
    ASSERT_TRUE(AddPlatformNames(names, "atari"));
    SourceOptions options;
    options.format = SourceFormat::Acme;
    EXPECT_EQ(SourceText(*state, names, {}, options), "; acme -f plain -o OUT FILE\n"
                                                      "\t!cpu 6510\n"
                                                      "M0PF = $D000\n"
                                                      "HPOSP0 = $D000\n"
                                                      "GRAFP0 = $D00D\n"
                                                      "TRIG0 = $D010\n"
                                                      "CONSOL = $D01F\n"
                                                      "RANDOM = $D20A\n"
                                                      "CIOV = $E456\n"
                                                      "\t* = $2000\n"
                                                      "\tlda M0PF\n"
                                                      "\tsta HPOSP0\n"
                                                      "\tinc GRAFP0\n"
                                                      "\tbit TRIG0\n"
                                                      "\tsta CONSOL\n"
                                                      "\tcmp CONSOL\n"
                                                      "\tlda RANDOM\n"
                                                      "\tjmp CIOV\n\n");
    for (SourceFormat format : AllFormats)
        ExpectRoundTrip(*state, names, format, dir, "read and write names");
}

TEST_F(SourceTextTest, BytesCommentChangesNothingElse)
{
    std::mt19937 random(2024);
    auto state = std::make_unique<ProgramState>();
    for (auto &byte : state->addressSpace)
        byte = static_cast<std::uint8_t>(random());
    state->range = {0xBF00, 0xC700};
    for (int i = 0; i < 600; ++i)
        SetMark(state->markMap, 0xBF00 + static_cast<std::int32_t>(random() % 0x800), static_cast<MarkKind>(random() % 3));
    SourceNames names;
    std::string problem;
    for (int i = 0; i < 80; ++i)
        ASSERT_TRUE(AddSourceName(names, i % 2 ? 0xBF00 + static_cast<std::int32_t>(random() % 0x800)
                                               : static_cast<std::int32_t>(random() % 0x10000),
                                  "n" + std::to_string(i), problem));
    // A statement's comment starts at its first ';': no statement holds one.
    const auto withoutBytes = [](const std::string &line) {
        const std::size_t comment = line.find(';');
        if (comment == std::string::npos)
            return line;
        std::size_t end = comment + 1 + 5; // " C000"
        while (end + 3 <= line.size() && line[end] == ' ' && std::isxdigit(static_cast<unsigned char>(line[end + 1])) &&
               std::isxdigit(static_cast<unsigned char>(line[end + 2])) && (end + 3 == line.size() || line[end + 3] == ' '))
            end += 3;
        if (end < line.size())
            return line.substr(0, comment + 1) + line.substr(end);
        return line.substr(0, line.find_last_not_of(' ', comment - 1) + 1);
    };
    for (SourceFormat format : AllFormats) {
        SCOPED_TRACE(std::string(SourceFormatName(format)));
        SourceOptions options;
        options.format = format;
        std::istringstream plain(SourceText(*state, names, {}, options));
        options.includeBytes = true;
        std::istringstream withBytes(SourceText(*state, names, {}, options));
        std::string expected, line;
        int lines = 0;
        while (std::getline(plain, expected)) {
            ASSERT_TRUE(std::getline(withBytes, line)) << "ends before: " << expected;
            ASSERT_EQ(line.rfind('\t', 0) == 0 ? withoutBytes(line) : line, expected) << "as written: " << line;
            ++lines;
        }
        EXPECT_FALSE(std::getline(withBytes, line)) << "goes on: " << line;
        EXPECT_GT(lines, 900);
    }
}

// A name far longer than a line's room is written whole wherever it stands: the source with
// long names is, each put back to a short one, the source with the short names (but for the
// blanks that line comments up, which a long name pushes along).
TEST_F(SourceTextTest, LongNamesAreWrittenWholeAndChangeNothingElse)
{
    std::mt19937 random(6502);
    auto state = std::make_unique<ProgramState>();
    for (auto &byte : state->addressSpace)
        byte = static_cast<std::uint8_t>(random());
    state->range = {0x1000, 0x1800};
    for (int i = 0; i < 300; ++i)
        SetMark(state->markMap, 0x1000 + static_cast<std::int32_t>(random() % 0x800), static_cast<MarkKind>(random() % 3));
    const std::string longTail(100000, 'q');
    SourceNames shortNames, longNames;
    std::string problem;
    for (int i = 0; i < 200; ++i) {
        const std::int32_t address = i % 2 ? 0x1000 + static_cast<std::int32_t>(random() % 0x800)
                                           : static_cast<std::int32_t>(random() % 0x10000);
        const std::string name = "n" + std::to_string(i) + "_";
        ASSERT_TRUE(AddSourceName(shortNames, address, name, problem));
        // Given to the writer as they are: the readers hold names to LongestName, the writer
        // takes any length its callers give.
        SourceName given;
        given.address = static_cast<std::uint16_t>(address);
        given.name = i % 3 ? name : name + longTail;
        longNames.entries.push_back(given);
    }
    const auto oneBlank = [](std::string text) {
        text.erase(std::unique(text.begin(), text.end(), [](char a, char b) { return a == ' ' && b == ' '; }), text.end());
        return text;
    };
    for (const bool includeBytes : {false, true}) {
        SourceOptions options;
        options.includeBytes = includeBytes;
        std::string written = SourceText(*state, longNames, {{0x1000, "remark"}}, options);
        EXPECT_GT(written.size(), 10 * longTail.size()); // the labels and the names used outside the range
        std::string shortened;
        std::size_t from = 0;
        for (std::size_t at = written.find(longTail); at != std::string::npos; at = written.find(longTail, from)) {
            shortened.append(written, from, at - from);
            from = at + longTail.size();
        }
        shortened.append(written, from);
        EXPECT_EQ(oneBlank(shortened), oneBlank(SourceText(*state, shortNames, {{0x1000, "remark"}}, options)));
    }
}

// The lister: formats and names from the command line, and its bad input.
using SourceLister = ListerFolderTest;

TEST_F(SourceLister, WritesSourceToStandardOutputOrToTheNamedFile)
{
    const std::string program = std::string(FIXTURES) + "/border.prg";
    ASSERT_EQ(List({"--format", "acme", program}), 0) << err;
    const std::string written = out;
    EXPECT_EQ(written.rfind("; acme -f plain -o OUT FILE\n", 0), 0u);
    WriteWholeFile(dir + "/old.a", "old");
    ASSERT_EQ(List({"--format=acme", "-o", dir + "/old.a", program}), 0) << err;
    EXPECT_EQ(ReadWholeFile(dir + "/old.a"), written);
    struct stat info {};
    EXPECT_NE(stat((dir + "/old.a.lst").c_str(), &info), 0);
    ASSERT_EQ(List({"--format", "lst", program}), 0);
    EXPECT_EQ(out.rfind("C000 LDX #$00\r\n", 0), 0u);
}

TEST_F(SourceLister, BadInputWritesNothing)
{
    const std::string program = std::string(FIXTURES) + "/border.prg";
    const std::string output = dir + "/out.s";
    WriteWholeFile(dir + "/bad.lbl", "ok = $10\nal C:xyz .bad\n");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {{"--format", "tasm", "-o", output, program}, 2,
         "kelvane-list: unknown format 'tasm': lst, ca65, acme, 64tass, dasm or xa\n"},
        {{"--format", "ca65", "--platform", "c65", "-o", output, program}, 2,
         "kelvane-list: unknown platform 'c65': c64, atari, vic20, c128, pet, plus4, apple2, nes, bbc, a2600 or x16\n"},
        {{"--format", "ca65", "--labels", dir + "/none.lbl", "-o", output, program}, 1, "Error read:" + dir + "/none.lbl\n"},
        {{"--format", "ca65", "--labels", dir + "/bad.lbl", "-o", output, program}, 1,
         dir + "/bad.lbl:2: bad address 'C:xyz'\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(List(c.args), c.code) << c.message;
        EXPECT_EQ(err.substr(0, c.message.size()), c.message);
        EXPECT_TRUE(out.empty());
        struct stat info {};
        EXPECT_NE(stat(output.c_str(), &info), 0) << c.message;
    }
}

} // namespace
