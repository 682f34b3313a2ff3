// Label files in and out: the lists that the real assemblers and ld65 write name exactly the
// addresses the assembler named; every format written reads back to the same names; the
// assemblers take the includes written; bad lines name their file, line and field; names that
// clash, or that a target cannot hold, are reported.

#include "Assemble.h"

#include "LabelFile.h"
#include "LabelWriter.h"
#include "Lister.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

using NameSet = std::set<std::pair<std::string, int>>;

NameSet NamesOf(const SourceNames &names)
{
    NameSet set;
    for (const SourceName &entry : names.entries)
        set.insert({entry.name, entry.address});
    return set;
}

bool RunIn(const std::string &command, const std::string &dir)
{
    return std::system(("cd '" + dir + "' && (" + command + ") >log.txt 2>&1").c_str()) == 0;
}

class LabelFiles : public SourceFolderTest {};

// Each assembler's list of one small program of ours: a zero-page name, a register, code
// labels, a table with its size, locals, a constant that is no address (a string, a number
// over 16 bits, a negative one), as each tool allows. The names expected are those the tool
// printed for it; each is read by the format found and by the format named.
TEST_F(LabelFiles, TheAssemblersListsNameExactlyWhatTheAssemblerNamed)
{
    struct Case {
        const char *format;
        const char *source; // file name
        std::string text;
        const char *command;
        const char *list;
        NameSet expected;
    };
    const Case cases[] = {
        // ACME's -l: "<tab>NAME<tab>= $VALUE" with "; unused" after a name nothing uses; a
        // negative constant as 32 bits, a float with its digits; the zone's "." locals are left out.
        {"acme", "p.a",
         "* = $c000\nzp = $fb\nborder = $d020\nbig = 100000\nneg = -1\nflt = 1.5\n"
         "Start\tlda zp\n\tsta border\n.loop\tinx\n\tbne .loop\n\tjmp Start\nData\t!byte 1,2,3\n",
         "acme -f plain -o p.bin -l p.sym p.a", "p.sym",
         {{"zp", 0xFB}, {"border", 0xD020}, {"Start", 0xC000}, {"Data", 0xC00B}}},
        // 64tass's -l: "NAME<tab><tab>= VALUE", the value in 64tass's own syntax (strings,
        // lists, booleans, floats); names inside a .proc are not listed.
        {"64tass", "p.t",
         "* = $c000\nzp = $fb\nborder = $d020\nbig = 100000\nneg = -1\nstr = \"hi\"\nlst = [1,2]\nbol = true\n"
         "Start\tlda zp\n\tsta border\n_loop\tinx\n\tbne _loop\n\tjsr sub\nsub\t.proc\ninner\trts\n\t.pend\nData\t.byte 1,2,3\n",
         "64tass -q --nostart -o p.bin -l p.lbl p.t", "p.lbl",
         {{"zp", 0xFB}, {"border", 0xD020}, {"Start", 0xC000}, {"sub", 0xC00B}, {"Data", 0xC00C}}},
        // dasm's -s: a header, "NAME  HEX  FLAGS", a string symbol with its text, a negative
        // value in 16 digits (neither names an address); a subroutine's locals as "0.loop", "1.loop".
        {"dasm", "p.asm",
         "\tprocessor 6502\n\torg $c000\nzp = $fb\nborder equ $d020\nbig = 100000\nneg = -1\nstr equ \"hi\"\n"
         "Start\tlda zp\n\tsta border\n.loop\tinx\n\tbne .loop\n\tsubroutine\n.loop\tdey\n\tbne .loop\nData\t.byte 1,2,3\n",
         "dasm p.asm -f3 -op.bin -sp.sym", "p.sym",
         {{"zp", 0xFB}, {"border", 0xD020}, {"Start", 0xC000}, {"0.loop", 0xC005}, {"1.loop", 0xC008},
          {"Data", 0xC00B}}},
        // xa's -l: "NAME, 0xVALUE, LEVEL, 0x0000", a block's local name at level 1 and one made
        // global from inside it at level 0.
        {"xa", "p.xa",
         "* = $c000\nzp = $fb\nborder = $d020\nStart\tlda zp\n\tsta border\nloop\tinx\n\tbne loop\n"
         ".(\n+glob\tdey\ninner\tdey\n\tbne inner\n.)\nData\t.byt 1,2,3\n",
         "xa -o p.bin -l p.lbl p.xa", "p.lbl",
         {{"zp", 0xFB}, {"border", 0xD020}, {"Start", 0xC000}, {"loop", 0xC005}, {"glob", 0xC008},
          {"inner", 0xC009}, {"Data", 0xC00C}}},
    };
    for (const Case &c : cases) {
        WriteWholeFile(dir + "/" + c.source, c.text);
        ASSERT_TRUE(RunIn(c.command, dir)) << c.format << ": " << ReadWholeFile(dir + "/log.txt");
        const std::string path = dir + "/" + c.list;
        SourceNames guessed;
        std::string message;
        ASSERT_TRUE(ReadLabelFile(path, guessed, message)) << c.format << ": " << message << "\n" << ReadWholeFile(path);
        EXPECT_EQ(NamesOf(guessed), c.expected) << c.format << "\n" << ReadWholeFile(path);
        SourceNames named;
        LabelFileRead read;
        LabelFormat format = LabelFormat::Guess;
        std::string rest;
        format = SplitLabelArgument(std::string(c.format) + ":" + path, false, LabelFormat::Guess, rest);
        ASSERT_TRUE(ReadLabelFile(rest, format, named, read, message)) << c.format << ": " << message;
        EXPECT_EQ(NamesOf(named), c.expected) << c.format;
    }
}

// ld65's debug file names its symbols with their sizes (a table's bytes, a buffer's), a label
// inside a .proc and a cheap local; its label file (-Ln) names the same addresses, an export
// twice, which is no clash.
TEST_F(LabelFiles, Ld65sDebugFileGivesTheNamesWithTheirSizes)
{
    WriteWholeFile(dir + "/c.s", ".export start\nborder = $d020\n.zeropage\nptr: .res 2\n.bss\nbuf: .res 16\n.code\n"
                                 "start:  lda #0\n        sta border\n@loop:  inx\n        bne @loop\n        jsr sub\n"
                                 "        rts\n.proc sub\ninner:  rts\n.endproc\ntable: .byte 1,2,3\n");
    WriteWholeFile(dir + "/c.cfg", "MEMORY { ZP: start=$fb, size=4, type=rw; RAM: start=$c000, size=$1000, file=%O; }\n"
                                   "SEGMENTS { ZEROPAGE: load=ZP, type=zp; CODE: load=RAM, type=ro; BSS: load=RAM, type=bss; }\n");
    ASSERT_TRUE(RunIn("ca65 -g -o c.o c.s && ld65 -C c.cfg -o c.bin --dbgfile c.dbg -Ln c.lbl c.o", dir))
        << ReadWholeFile(dir + "/log.txt");
    SourceNames debug;
    LabelFileRead read;
    std::string message;
    ASSERT_TRUE(ReadLabelFile(dir + "/c.dbg", LabelFormat::Guess, debug, read, message)) << message;
    // A .proc's name and its first label name one place: reported, as the first is used.
    ASSERT_EQ(read.warnings.size(), 1u);
    EXPECT_EQ(read.warnings[0].substr(read.warnings[0].find("warning:")),
              "warning: 1 place is given more than one name, of which the first is used: $C00C inner (line 39), not sub (line 40)");
    const std::map<std::string, std::pair<int, int>> expected = {
        {"start", {0xC000, 2}}, {"@loop", {0xC005, 1}}, {"sub", {0xC00C, 1}}, {"inner", {0xC00C, 1}},
        {"table", {0xC00D, 3}}, {"buf", {0xC010, 16}}, {"ptr", {0xFB, 2}},   {"border", {0xD020, 1}}};
    std::map<std::string, std::pair<int, int>> found;
    for (const SourceName &entry : debug.entries)
        found[entry.name] = {entry.address, entry.size};
    EXPECT_EQ(found, expected);
    SourceNames labels;
    LabelFileRead labelsRead;
    ASSERT_TRUE(ReadLabelFile(dir + "/c.lbl", LabelFormat::Guess, labels, labelsRead, message)) << message;
    // The label file holds the labels, not the constants (border).
    NameSet fromDebug = NamesOf(debug);
    fromDebug.erase({"border", 0xD020});
    EXPECT_EQ(NamesOf(labels), fromDebug);
    ASSERT_EQ(labelsRead.warnings.size(), 1u);
    EXPECT_EQ(labelsRead.warnings[0], dir + "/c.lbl: warning: 1 place is given more than one name, of which the first "
                                            "is used: $C00C inner (line 3), not sub (line 4)");
    // Both files of the one link read in one run agree: no clash from one to the other.
    SourceNames both;
    LabelFileRead bothRead;
    ASSERT_TRUE(ReadLabelFile(dir + "/c.dbg", LabelFormat::Guess, both, bothRead, message)) << message;
    ASSERT_TRUE(ReadLabelFile(dir + "/c.lbl", LabelFormat::Guess, both, bothRead, message)) << message;
    std::vector<std::string> across;
    ReportNameClashes(bothRead.acrossFiles, "", across);
    EXPECT_EQ(across, std::vector<std::string>());
}

// ld65's map file lists, by name and again by value, the exports that another module imports
// (with -vm every export): a label, a zero-page one, a constant; one over 16 bits names no
// address. Kelvane names exactly the exports listed, and nothing of the modules, segments
// and imports lists around them; the two lists name each export twice, which is no clash.
TEST_F(LabelFiles, Ld65sMapFileNamesExactlyTheExportsListed)
{
    WriteWholeFile(dir + "/c.s", ".export start, table, border, unused, far\n.exportzp ptr\nborder = $d020\nfar = $123456\n"
                                 ".zeropage\nptr: .res 2\n.code\nstart:  lda #0\n        sta border\n        rts\n"
                                 "table: .byte 1,2,3\nunused: rts\nhidden: rts\n");
    WriteWholeFile(dir + "/d.s", ".import start, table\n.importzp ptr\n.code\n        jmp start\n        lda table\n        lda ptr\n");
    WriteWholeFile(dir + "/c.cfg", "MEMORY { ZP: start=$fb, size=4, type=rw; RAM: start=$c000, size=$1000, file=%O; }\n"
                                   "SEGMENTS { ZEROPAGE: load=ZP, type=zp; CODE: load=RAM, type=ro; }\n");
    const NameSet imported = {{"start", 0xC000}, {"table", 0xC006}, {"ptr", 0xFB}};
    NameSet every = imported;
    every.insert({{"border", 0xD020}, {"unused", 0xC009}});
    const std::pair<const char *, NameSet> cases[] = {{"-m", imported}, {"-vm -m", every}};
    for (const auto &[option, expected] : cases) {
        ASSERT_TRUE(RunIn(std::string("ca65 -o c.o c.s && ca65 -o d.o d.s && ld65 -C c.cfg -o c.bin ") + option +
                              " c.map c.o d.o",
                          dir))
            << ReadWholeFile(dir + "/log.txt");
        for (const char *argument : {"", "ld65-map:"}) {
            std::string path;
            const LabelFormat format = SplitLabelArgument(argument + (dir + "/c.map"), false, LabelFormat::Guess, path);
            SourceNames names;
            LabelFileRead read;
            std::string message;
            ASSERT_TRUE(ReadLabelFile(path, format, names, read, message)) << option << ": " << message << "\n"
                                                                           << ReadWholeFile(path);
            EXPECT_EQ(NamesOf(names), expected) << option << " " << argument << "\n" << ReadWholeFile(path);
            EXPECT_EQ(read.warnings, std::vector<std::string>()) << option;
        }
    }
}

// Names with sizes, comments of one and of two lines, a comment without a name (where the
// format holds one), through every format written, read back by the format found.
TEST_F(LabelFiles, EveryFormatWrittenReadsBackToTheSameNames)
{
    SourceNames names;
    std::string problem;
    const std::vector<std::tuple<int, std::string, int>> given = {
        {0x00FB, "ptr", 2}, {0x2002, "PPUSTATUS", 1}, {0x6000, "save", 4}, {0x8000, "reset", 1},
        {0xC123, "table", 16}, {0xFFFA, "vectors", 6}};
    for (const auto &[address, name, size] : given) {
        ASSERT_TRUE(AddSourceName(names, address, name, problem));
        names.entries.back().size = static_cast<std::uint16_t>(size);
    }
    const std::vector<LabelComment> comments = {{0x00FB, "the pointer"}, {0x8000, "starts here\nafter the vectors"},
                                                {0x0300, "a comment alone"}};
    // An iNES file of four banks, bank 1 at $8000 and the last at $C000.
    const std::vector<RomPlace> rom = {{0x8000, 0x4000, 0x4000}, {0xC000, 0x4000, 0xC000}};
    for (const LabelFormatRow &row : LabelFormats()) {
        if (!row.written)
            continue;
        const LabelWriting writing = WriteLabelFiles(names, comments, row.format, dir + "/game.nes", rom);
        EXPECT_EQ(writing.changed, 0u) << row.name;
        SourceNames back;
        LabelFileRead read;
        for (const LabelFileText &file : writing.files) {
            std::string message;
            ASSERT_TRUE(ParseLabelText(file.text, file.path, LabelFormat::Guess, back, read, message))
                << row.name << ": " << message << "\n" << file.text;
        }
        for (const RomLabel &label : read.romLabels) {
            std::int32_t address = 0;
            ASSERT_TRUE(AddressOfRomOffset(rom, label.offset, address)) << row.name;
            if (!label.name.empty()) {
                ASSERT_TRUE(AddSourceName(back, address, label.name, problem));
                back.entries.back().size = label.size;
            }
            if (!label.comment.empty())
                read.comments.push_back({static_cast<std::uint16_t>(address), label.comment});
        }
        std::set<std::tuple<int, std::string, int>> expected(given.begin(), given.end()), found;
        for (const SourceName &entry : back.entries)
            found.insert({entry.address, entry.name, row.format == LabelFormat::Mesen || row.format == LabelFormat::Fceux ? entry.size : 1});
        if (row.format != LabelFormat::Mesen && row.format != LabelFormat::Fceux) {
            std::set<std::tuple<int, std::string, int>> unsized;
            for (const auto &[address, name, size] : given)
                unsized.insert({address, name, 1});
            expected = unsized;
        }
        EXPECT_EQ(found, expected) << row.name;
        // The emulators keep every comment, the one alone too; the assemblers' lists have none
        // that a reader takes back.
        std::set<std::pair<int, std::string>> commentsBack;
        for (const LabelComment &comment : read.comments)
            commentsBack.insert({comment.address, comment.text});
        const bool kept = row.format == LabelFormat::Mesen || row.format == LabelFormat::Fceux;
        EXPECT_EQ(commentsBack.size(), kept ? comments.size() : 0u) << row.name;
        for (const LabelComment &comment : comments)
            EXPECT_TRUE(!kept || commentsBack.count({comment.address, comment.text})) << row.name << " " << comment.text;
    }
}

// The formats as the emulators' documentation gives them, with a few bytes of our own.
// FCEUX: Debian's package (fceux 2.6.5) holds no page on its name files; its changelog names
// the RAM's file "ram.nl" and says the files are named after the ROM's own file. The lines, the
// bank's number in hexadecimal (upper case), the size after "/" and the comment's further lines
// after "\" are as FCEUX's own help gives them, which Debian does not carry.
// Mesen is not in Debian: its layout is the one we know, "TYPE:ADDRESS[-END]:NAME[:COMMENT]".
TEST_F(LabelFiles, TheEmulatorsFilesAreWrittenAsTheirDocumentationSays)
{
    SourceNames names;
    std::string problem;
    ASSERT_TRUE(AddSourceName(names, 0x00A5, "mic_ok", problem));
    ASSERT_TRUE(AddSourceName(names, 0x2000, "PPUCTRL", problem));
    ASSERT_TRUE(AddSourceName(names, 0x8010, "main", problem));
    ASSERT_TRUE(AddSourceName(names, 0xC000, "reset", problem));
    names.entries.back().size = 3;
    const std::vector<LabelComment> comments = {{0x00A5, "00=Not Passed, 01=Passed"}, {0xC000, "first\nsecond"}};
    const std::vector<RomPlace> rom = {{0x8000, 0x4000, 0x28000}, {0xC000, 0x4000, 0x3C000}}; // banks 10 and 15
    // FCEUX: one file for the RAM ($0000-$7FFF) and one for each 16 KiB bank, named after the
    // ROM with the bank in hexadecimal; "$ADDR/SIZE#NAME#COMMENT", the size in hexadecimal, a
    // comment's further lines each after "\".
    const LabelWriting fceux = WriteLabelFiles(names, comments, LabelFormat::Fceux, "g.nes", rom);
    ASSERT_EQ(fceux.files.size(), 3u);
    EXPECT_EQ(fceux.files[0].path, "g.nes.ram.nl");
    EXPECT_EQ(fceux.files[0].text, "$00A5#mic_ok#00=Not Passed, 01=Passed\n$2000#PPUCTRL#\n");
    EXPECT_EQ(fceux.files[1].path, "g.nes.A.nl");
    EXPECT_EQ(fceux.files[1].text, "$8010#main#\n");
    EXPECT_EQ(fceux.files[2].path, "g.nes.F.nl");
    EXPECT_EQ(fceux.files[2].text, "$C000/3#reset#first\n\\second\n");
    // Mesen: "TYPE:OFFSET[-LAST]:NAME[:COMMENT]", R the internal RAM, P an offset into the PRG
    // ROM, G a register; a line break in a comment written "\n".
    const LabelWriting mesen = WriteLabelFiles(names, comments, LabelFormat::Mesen, "g.mlb", rom);
    ASSERT_EQ(mesen.files.size(), 1u);
    EXPECT_EQ(mesen.files[0].text, "R:00A5:mic_ok:00=Not Passed, 01=Passed\nG:2000:PPUCTRL\nP:28010:main\n"
                                   "P:3C000-3C002:reset:first\\nsecond\n");
    // Without a bank at $8000-$BFFF FCEUX has no file for its names there.
    const LabelWriting fixedOnly = WriteLabelFiles(names, comments, LabelFormat::Fceux, "g.nes", std::span(rom).subspan(1));
    EXPECT_EQ(fixedOnly.files.size(), 2u);
    EXPECT_EQ(fixedOnly.leftOut, 1u);
}

// Stella: its debugger's guide (Debian's stella 6.7, debugger.html) reads the symbol file that
// dasm -s writes, and loads one named after the ROM ("game.sym" beside "game.a26") by itself;
// its own functions and pseudo-registers start with "_", and it asks that labels not. It says
// nothing of the lines, so ours are dasm's own: dasm writes the same names sorted by address
// (-T1), and its lines are ours but for the flags it adds after the value.
TEST_F(LabelFiles, TheDasmSymbolFileIsDasmsOwnAndHoldsNoNameStellaKeepsForItself)
{
    const std::vector<std::pair<int, std::string>> given = {
        {0x0080, "ptr"}, {0x0280, "SWCHA"}, {0xF000, "Start"}, {0xF010, "AVeryLongNameOfMoreThanTwentyFiveChars"},
        {0xFFFC, "Vectors"}};
    SourceNames names;
    std::string problem, source = "\tprocessor 6502\n";
    for (const auto &[address, name] : given) {
        ASSERT_TRUE(AddSourceName(names, address, name, problem));
        char value[8];
        std::snprintf(value, sizeof value, "$%04x", address);
        source += name + " = " + value + "\n";
    }
    WriteWholeFile(dir + "/q.asm", source);
    ASSERT_TRUE(RunIn("dasm q.asm -f3 -oq.bin -sq.sym -T1", dir)) << ReadWholeFile(dir + "/log.txt");
    std::string dasms;
    const std::string written = ReadWholeFile(dir + "/q.sym");
    for (std::string_view rest = written; !rest.empty();) {
        std::string_view line = rest.substr(0, rest.find('\n'));
        rest.remove_prefix(std::min(rest.size(), line.size() + 1));
        if (line.size() > 3 && line.substr(0, 3) != "---")
            line = line.substr(0, line.find_last_not_of(" ()RSU") + 1);
        dasms += std::string(line) + "\n";
    }
    const LabelWriting ours = WriteLabelFiles(names, {}, LabelFormat::Dasm, dir + "/ours.sym", {});
    ASSERT_EQ(ours.files.size(), 1u);
    EXPECT_EQ(ours.files[0].text, dasms);
    EXPECT_EQ(ours.changed, 0u);
    // A name led by "_" gets the "N" that a name led by no letter gets, and is reported.
    ASSERT_TRUE(AddSourceName(names, 0x0081, "_bank_copy", problem));
    const LabelWriting led = WriteLabelFiles(names, {}, LabelFormat::Dasm, dir + "/ours.sym", {});
    EXPECT_NE(led.files[0].text.find("\nN_bank_copy              0081\n"), std::string::npos) << led.files[0].text;
    EXPECT_EQ(led.changed, 1u);
    EXPECT_EQ(led.changedCases, "_bank_copy as N_bank_copy");
}

// ca65, ACME and 64tass take the lists written as includes of their own.
TEST_F(LabelFiles, TheAssemblersTakeTheListsWrittenAsIncludes)
{
    SourceNames names;
    std::string problem;
    ASSERT_TRUE(AddSourceName(names, 0xD020, "border", problem));
    ASSERT_TRUE(AddSourceName(names, 0x00FB, "ptr", problem));
    const std::vector<LabelComment> comments = {{0xD020, "the frame's colour\nof the C64"}};
    struct Case {
        LabelFormat format;
        const char *source;
        const char *command;
    };
    const Case cases[] = {
        {LabelFormat::Ca65, "\t.include \"names.inc\"\n\t.org $c000\n\tlda ptr\n\tsta border\n",
         "ca65 -o p.o p.s && ld65 -t none -o p.bin p.o"},
        {LabelFormat::Acme, "\t!src \"names.inc\"\n\t* = $c000\n\tlda ptr\n\tsta border\n", "acme -f plain -o p.bin p.s"},
        {LabelFormat::Tass64, "\t.include \"names.inc\"\n\t* = $c000\n\tlda ptr\n\tsta border\n",
         "64tass -q --nostart -o p.bin p.s"},
    };
    for (const Case &c : cases) {
        const LabelWriting writing = WriteLabelFiles(names, comments, c.format, dir + "/names.inc", {});
        WriteWholeFile(writing.files[0].path, writing.files[0].text);
        WriteWholeFile(dir + "/p.s", c.source);
        ASSERT_TRUE(RunIn(c.command, dir)) << LabelFormatName(c.format) << ": " << ReadWholeFile(dir + "/log.txt") << "\n"
                                         << writing.files[0].text;
        EXPECT_EQ(ReadWholeFile(dir + "/p.bin"), std::string("\xA5\xFB\x8D\x20\xD0", 5)) << LabelFormatName(c.format);
    }
}

TEST(LabelFile, AMalformedLineNamesTheFileTheLineAndTheField)
{
    const std::tuple<LabelFormat, const char *, const char *> cases[] = {
        {LabelFormat::Vice, "al C:0801 .a\nB = $10\n", "x:2: expected \"al ADDRESS .NAME\""},
        {LabelFormat::Ca65, "al C:0801 .a\n", "x:1: expected \"NAME = VALUE\""},
        {LabelFormat::Acme, "\ta\t= $10\n\tb\n", "x:2: expected \"NAME = VALUE\""},
        {LabelFormat::Dasm, "--- Symbol List\nname  c0g0\n", "x:2: bad value 'c0g0'"},
        {LabelFormat::Dasm, "--- Symbol List\nname\n", "x:2: expected \"NAME HEXADECIMAL\""},
        {LabelFormat::Xa, "a, 0x0010, 0, 0x0000\nb, 0x00z0, 0, 0x0000\n", "x:2: bad address '0x00z0'"},
        {LabelFormat::Xa, "a, 0x0010\n", "x:1: expected \"NAME, 0xADDRESS, LEVEL, 0xFLAGS\""},
        {LabelFormat::Ld65Debug, "version\tmajor=2,minor=0\nsym\tid=0,name=\"a\",val=0xC0Z0\n", "x:2: bad val field '0xC0Z0'"},
        {LabelFormat::Ld65Debug, "sym\tid=0,val=0xC000\n", "x:1: bad name field 'id=0,val=0xC000'"},
        {LabelFormat::Ld65Debug, "sym\tid=0,name=\"a\",size=x,val=0xC000\n", "x:1: bad size field 'x'"},
        {LabelFormat::Mesen, "P:0010:a\nQ:0010:b\n", "x:2: bad memory type 'Q' (P, R, S, W or G)"},
        {LabelFormat::Mesen, "R:0800:a\n", "x:1: bad address '0800'"},
        {LabelFormat::Mesen, "G:C010-C000:a\n", "x:1: bad address 'C010-C000'"},
        {LabelFormat::Mesen, "G:C010\n", "x:1: expected \"TYPE:ADDRESS:NAME[:COMMENT]\""},
        {LabelFormat::Fceux, "$C000#a#\nC002#b#\n", "x:2: expected \"$ADDRESS#NAME#COMMENT\""},
        {LabelFormat::Fceux, "$C00G#a#\n", "x:1: bad address '$C00G'"},
        {LabelFormat::Fceux, "$C000/0#a#\n", "x:1: bad size '0'"},
        {LabelFormat::Fceux, "$C000#a\x01#\n", "x:1: blank or control character in name"},
        {LabelFormat::Ld65Map, "Exports list by name:\n----\nstart 00C000 RLA table\n", "x:3: expected \"NAME VALUE FLAGS\""},
        {LabelFormat::Ld65Map, "Exports list by value:\nstart 00C0G0 RLA\n", "x:2: bad value '00C0G0'"},
        {LabelFormat::Ld65Map, "Exports list by name:\nstart 00C000 r1\n", "x:2: bad flags 'r1'"},
    };
    for (const auto &[format, text, expected] : cases) {
        SourceNames names;
        LabelFileRead read;
        std::string message;
        EXPECT_FALSE(ParseLabelText(text, "x", format, names, read, message)) << text;
        EXPECT_EQ(message, expected) << text;
        EXPECT_TRUE(names.entries.empty() && read.comments.empty() && read.romLabels.empty()) << text;
    }
}

// One name at two places (xa's locals of two blocks) and two names at one place: each kind is
// one warning for the file, with the first cases; the names are all kept.
TEST(LabelFile, NamesSharedAndPlacesNamedTwiceAreReportedOnce)
{
    const std::string text = "loop, 0xc004, 1, 0x0000\nloop, 0xc010, 1, 0x0000\nloop, 0xc020, 2, 0x0000\n"
                             "start, 0xc000, 0, 0x0000\nbegin, 0xc000, 0, 0x0000\nloop, 0xc004, 1, 0x0000\n";
    SourceNames names;
    LabelFileRead read;
    std::string message;
    ASSERT_TRUE(ParseLabelText(text, "p.lbl", LabelFormat::Guess, names, read, message)) << message;
    EXPECT_EQ(names.entries.size(), 6u);
    ASSERT_EQ(read.warnings.size(), 2u);
    EXPECT_EQ(read.warnings[0], "p.lbl: warning: 1 name names more than one place, and each place keeps a name of its own: "
                                "loop ($C004 at line 1, $C010 at line 2)");
    EXPECT_EQ(read.warnings[1], "p.lbl: warning: 1 place is given more than one name, of which the first is used: "
                                "$C000 start (line 4), not begin (line 5)");
}

// Across the files of one run: a name that another file gives to another place, and a place
// that another file names otherwise, each kind one warning for the run with the files and
// lines; a clash within one file stays that file's own; the same name at the same place again
// is none; a name in the PRG ROM is not held against an address (the bank is not known yet).
TEST(LabelFile, NamesThatClashFromOneFileToAnotherAreReportedOnceForTheRun)
{
    const std::pair<const char *, const char *> files[] = {
        {"a.lbl", "al C:C000 .start\nal C:C004 .loop\n"},
        {"b.lbl", "start = $C000\nloop = $C010\nbegin = $C004\nloop2 = $C010\n"},
        {"c.mlb", "P:0000:start\n"},
        {"d.lbl", "start = $C020\nloop = $C004\n"},
    };
    SourceNames names;
    LabelFileRead read;
    for (const auto &[file, text] : files) {
        std::string message;
        ASSERT_TRUE(ParseLabelText(text, file, LabelFormat::Guess, names, read, message)) << message;
    }
    EXPECT_EQ(read.warnings, std::vector<std::string>{"b.lbl: warning: 1 place is given more than one name, of which the first "
                                                      "is used: $C010 loop (line 2), not loop2 (line 4)"});
    std::vector<std::string> across;
    ReportNameClashes(read.acrossFiles, "run: ", across);
    EXPECT_EQ(across, (std::vector<std::string>{
                          "run: 2 names name more than one place across the files read, and each place keeps a name of its "
                          "own: loop ($C004 at a.lbl:2, $C010 at b.lbl:2), start ($C000 at a.lbl:1, $C020 at d.lbl:1)",
                          "run: 1 place is given more than one name across the files read, of which the first is used: "
                          "$C004 loop (a.lbl:2), not begin (b.lbl:3)"}));
}

using LabelLister = ListerFolderTest;

// A prefix names the format where the content cannot tell it; one that is no format's name is
// part of the path. Each --save-labels writes its own format, the changed names reported once.
TEST_F(LabelLister, FormatPrefixesReadAndWriteAndAChangedNameIsReportedOnce)
{
    const std::string program = std::string(FIXTURES) + "/border.prg";
    WriteWholeFile(dir + "/names", "9lives = $C002\nwith-dash = $D020\nok = $0400\n");
    WriteWholeFile(dir + "/C:x.lbl", "al C:C002 .flash\n");
    ASSERT_EQ(List({"--labels", "ca65:" + dir + "/names", "--save-labels", "mesen:" + dir + "/o.mlb", "--save-labels",
                    "dasm:" + dir + "/o.sym", "--save-labels", dir + "/o.vice", program}),
              0)
        << err;
    EXPECT_EQ(ReadWholeFile(dir + "/o.mlb"), "R:0400:ok\nG:C002:N9lives\nG:D020:with_dash\n");
    EXPECT_EQ(ReadWholeFile(dir + "/o.vice"), "al C:0400 .ok\nal C:C002 .N9lives\nal C:D020 .with_dash\n");
    EXPECT_EQ(err, "kelvane-list: warning: --save-labels mesen:" + dir + "/o.mlb: 2 names changed to one that mesen holds: "
                   "9lives as N9lives, with-dash as with_dash\n"
                   "kelvane-list: warning: --save-labels dasm:" + dir + "/o.sym: 2 names changed to one that dasm holds: "
                   "9lives as N9lives, with-dash as with_dash\n"
                   "kelvane-list: warning: --save-labels " + dir + "/o.vice: 2 names changed to one that vice holds: "
                   "9lives as N9lives, with-dash as with_dash\n");
    // "C:" is no format: the whole is the file's name.
    ASSERT_EQ(List({"--format", "ca65", "--labels", dir + "/C:x.lbl", program}), 0) << err;
    EXPECT_NE(out.find("flash:"), std::string::npos);
    EXPECT_EQ(List({"--labels", "mesen:" + dir + "/names", program}), 1);
    EXPECT_EQ(err, dir + "/names:1: expected \"TYPE:ADDRESS:NAME[:COMMENT]\"\n");
    EXPECT_EQ(List({"--save-labels", "mesen:", program}), 2);
    EXPECT_EQ(err.substr(0, err.find('\n')), "kelvane-list: --save-labels needs a file name after mesen:");
}

// A marks file's label and a label file's name for another place, or another name for its
// place: one warning each for the run, naming both files and lines; the marks file's name is used.
TEST_F(LabelLister, AMarksFilesLabelThatALabelFileContradictsIsReportedOnce)
{
    const std::string program = std::string(FIXTURES) + "/border.prg";
    WriteWholeFile(dir + "/m.marks", "label $C000 start\n");
    WriteWholeFile(dir + "/n.lbl", "start = $C002\nbegin = $C000\nok = $C000\n");
    ASSERT_EQ(List({"--marks", dir + "/m.marks", "--labels", dir + "/n.lbl", "--format", "ca65", program}), 0) << err;
    EXPECT_EQ(err, dir + "/n.lbl: warning: 1 place is given more than one name, of which the first is used: $C000 begin "
                         "(line 2), not ok (line 3)\n"
                         "kelvane-list: warning: 1 name names more than one place across the files read, and each place keeps "
                         "a name of its own: start ($C000 at " + dir + "/m.marks:1, $C002 at " + dir + "/n.lbl:1)\n"
                         "kelvane-list: warning: 1 place is given more than one name across the files read, of which the "
                         "first is used: $C000 start (" + dir + "/m.marks:1), not begin (" + dir + "/n.lbl:2)\n");
    EXPECT_NE(out.find("start:"), std::string::npos) << out;
}

// An iNES file of four 16 KiB banks (mapper 1) whose bank 2 is at $8000: FCEUX gets the RAM's
// file and those of banks 2 and 3, Mesen the ROM offsets; read back, each names what it named.
TEST_F(LabelLister, TheBankLoadedGoesIntoTheEmulatorsFiles)
{
    std::string rom = std::string("NES\x1A\x04\x00\x10\x00", 8) + std::string(8, '\0');
    for (int bank = 0; bank < 4; ++bank)
        rom += std::string(0x4000, static_cast<char>(0xEA));
    rom[16 + 3 * 0x4000 + 0x3FFC] = '\x00';
    rom[16 + 3 * 0x4000 + 0x3FFD] = '\xC0';
    WriteWholeFile(dir + "/g.nes", rom);
    WriteWholeFile(dir + "/n.lbl", "ram = $0010\nbanked = $8123\nfixed = $C000\n");
    const std::vector<std::string> common = {"--platform", "nes", "--bank", "2", "--labels", dir + "/n.lbl"};
    std::vector<std::string> args = common;
    args.insert(args.end(), {"--save-labels", "fceux:" + dir + "/g.nes", "--save-labels", "mesen:" + dir + "/g.mlb",
                             dir + "/g.nes"});
    ASSERT_EQ(List(args), 0) << err;
    EXPECT_EQ(ReadWholeFile(dir + "/g.nes.2.nl"), "$8123#banked#\n");
    EXPECT_EQ(ReadWholeFile(dir + "/g.nes.3.nl").substr(0, 14), "$C000#fixed#\n$");
    EXPECT_NE(ReadWholeFile(dir + "/g.nes.ram.nl").find("$0010#ram#\n"), std::string::npos);
    EXPECT_NE(ReadWholeFile(dir + "/g.mlb").find("P:8123:banked\nP:C000:fixed\n"), std::string::npos);
    // Read back into source under the same bank, and under another, which does not show them.
    for (const std::string &labels : {"fceux:" + dir + "/g.nes.2.nl", dir + "/g.mlb"}) {
        ASSERT_EQ(List({"--platform", "nes", "--bank", "2", "--format", "ca65", "--labels", labels, dir + "/g.nes"}), 0) << err;
        EXPECT_NE(out.find("banked"), std::string::npos) << labels;
        ASSERT_EQ(List({"--platform", "nes", "--bank", "1", "--format", "ca65", "--labels", labels, dir + "/g.nes"}), 0) << err;
        EXPECT_EQ(out.find("banked"), std::string::npos) << labels;
        EXPECT_NE(err.find("in the PRG ROM where no bank loaded shows (--bank) left out"), std::string::npos) << err;
    }
}

} // namespace
