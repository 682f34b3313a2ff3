/*
 * Runs the lister over small fixture and temporary files and compares exit status, standard output
 * and standard error with exact or partial expected text. Tests of option handling call RunLister
 * inside the test process through List, while those about the process boundary (line ends, stream
 * separation, names from the system) go through Execute and a shell. Exit status splits the
 * outcomes throughout: 0 for a listing, help or version text, 1 for a load, write or cancelled
 * run, 2 for a usage error. Tests share constants only, so they can run in any order; those that
 * write files make their own temporary folder and remove it at the end.
 */
#include "ListerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// A std::string, so that `Fixtures + "/name"` joins text, which two character literals held in
// pointers could not do.
const std::string Fixtures = FIXTURES;

// No shell takes part here, so an empty argument or one with a `$` reaches RunLister unchanged,
// and output is compared before any stream could alter it.
ListerRun List(std::vector<std::string> args)
{
    ListerRun run;
    run.code = RunLister(args, run.out, run.err);
    return run;
}

// The last three lines are data only because the caller marks $C009 as a word and $C00B and $C00C
// as bytes; a test that compares the whole text must pass those three marks. The branch shows how
// targets are worked out: D0 FA at $C006 counts from $C008, and FA is -6, which gives $C002.
const char *BorderWithBytes = "C000 A2 00     LDX #$00\r\n"
                              "C002 EE 20 D0  INC $D020\r\n"
                              "C005 CA        DEX\r\n"
                              "C006 D0 FA     BNE $C002\r\n"
                              "C008 60        RTS\r\n"
                              "C009 C000      DEFW C000\r\n"
                              "C00B 48        DEFB $48; H\r\n"
                              "C00C 49        DEFB $49; I\r\n";

} // namespace

// The three marks use both number forms: 49163 is $C00B in decimal, so it must land on the same
// line as the hexadecimal form does in the output file test.
TEST(Lister, ExecutableWritesTheSavedListingByteForByte)
{
    // CR LF arrives as it is: on Windows too, standard output does not add a CR of its own.
    const ListerRun run = Execute({"--bytes", "--mark", "word:$C009", "--mark", "byte:49163", "--mark", "byte:$C00C", Fixtures + "/border.prg"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, BorderWithBytes);
    EXPECT_EQ(run.err, "");
}

// Standard output must stay empty on failure, and the message ends in a bare LF, unlike the CR LF
// of a listing.
TEST(Lister, ExecutableReportsLoadFailuresOnStandardError)
{
    const ListerRun run = Execute({Fixtures + "/missing.prg"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Error read:" + Fixtures + "/missing.prg\n");
}

TEST(Lister, FileKindsAndStartAddress)
{
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // The .xex brings its own address, while rom.bin starts at 0 unless --start moves it. The
    // relative branch proves that the start shifts targets too: it sits 6 bytes in and goes back
    // to byte 1, so it reads $E001 from $E000, $0002 from %1 (binary) and $0001 by default.
    const Case cases[] = {
        {{Fixtures + "/two.xex"}, "2000 LDA #$41\r\n2002 *ASO $10\r\n"},
        {{"--start", "$E000", Fixtures + "/rom.bin"},
         "E000 *KIL\r\nE001 *ASO ($10,X)\r\nE003 *SBC #$01\r\nE005 *NOP\r\nE006 BPL $E001\r\n"},
        {{"--start=%1", Fixtures + "/rom.bin"}, "0001 *KIL\r\n0002 *ASO ($10,X)\r\n0004 *SBC #$01\r\n0006 *NOP\r\n0007 BPL $0002\r\n"},
        {{Fixtures + "/rom.bin"}, "0000 *KIL\r\n0001 *ASO ($10,X)\r\n0003 *SBC #$01\r\n0005 *NOP\r\n0006 BPL $0001\r\n"},
    };
    for (const Case &c : cases) {
        const ListerRun run = List(c.args);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

TEST(Lister, EmptyStartIsTheCancelledQuestion)
{
    // An empty value differs from a missing one: `--start` with nothing after it is a usage error
    // with status 2, while this ends with status 1 and no usage text.
    const ListerRun run = List({"--start", "", Fixtures + "/rom.bin"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Cancelled\n");
}

TEST(Lister, OutputFileFollowsTheWriterRules)
{
    const std::string dir = MakeTempFolder("kelvane-cli-");
    // With an empty folder name the paths below would point at the root, such as /out.lst, so the
    // test must stop here.
    ASSERT_FALSE(dir.empty());
    const ListerRun run = List({"--bytes", "--mark", "word:$C009", "--mark", "byte:$C00B", "--mark", "byte:$C00C", "-o", dir + "/out",
                          Fixtures + "/border.prg"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // The name was given as `out`; the writer adds .lst where there is no extension.
    EXPECT_EQ(ReadAll(dir + "/out.lst"), BorderWithBytes);

    const ListerRun failed = List({"-o", dir + "/no/such/dir/x.lst", Fixtures + "/border.prg"});
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(failed.err, "Error write:" + dir + "/no/such/dir/x.lst\n");
    // The error_code overload keeps a failed clean-up from throwing and failing the test.
    std::error_code error;
    std::filesystem::remove_all(FsPath(dir), error);
}

// The names come from the system's command line, not through the ANSI code page.
TEST(Lister, ExecutableTakesNamesOutsideTheAnsiCodePage)
{
    const std::string dir = MakeTempFolder("kelvane-cli-");
    ASSERT_FALSE(dir.empty());
    const std::string input = dir + "/\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1-\xE6\x97\xA5\xE6\x9C\xAC.prg";
    std::filesystem::copy_file(FsPath(Fixtures + "/border.prg"), FsPath(input));
    const ListerRun run = Execute({"--bytes", "-o", dir + "/\xF0\x9F\x98\x80", input});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The first 25 characters are the first line with its CR LF. No marks are given here, so the
    // data lines would not match BorderWithBytes.
    EXPECT_EQ(ReadAll(dir + "/\xF0\x9F\x98\x80.lst").substr(0, 25), "C000 A2 00     LDX #$00\r\n");
    const ListerRun missing = Execute({dir + "/\xE6\x97\xA5.prg"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, "Error read:" + dir + "/\xE6\x97\xA5.prg\n");
    std::error_code error;
    std::filesystem::remove_all(FsPath(dir), error);
}

TEST(Lister, BadCommandLinesAreUsageErrors)
{
    // $10000 is 65536, one past the last 16-bit address. The remaining cases cover a negative
    // address, an unknown kind, a mark without an address, options without their value, an unknown
    // option and two inputs.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--mark", "word:$10000", "a.prg"},
        {"--mark", "word:-1", "a.prg"},
        {"--mark", "data:$C000", "a.prg"},
        {"--mark", "byte", "a.prg"},
        {"--start"},
        {"-o"},
        {"--frobnicate", "a.prg"},
        {"a.prg", "b.prg"},
    };
    for (const auto &args : cases) {
        const ListerRun run = List(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("usage: kelvane-list"), std::string::npos);
    }
}

TEST(Lister, HelpAndVersion)
{
    const ListerRun help = List({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char *option : {"--bytes", "--start", "--mark", "--cpu", "--all-segments", "#boot", "-o", "--version", "Exit status"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const ListerRun version = List({"--version"});
    EXPECT_EQ(version.code, 0);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // version number free.
    EXPECT_EQ(version.out.rfind("kelvane-list ", 0), 0u);
}

// --cpu picks the opcode table: the same bytes are other instructions on each part, and the
// 6502 is the default.
TEST(Lister, CpuPicksTheOpcodeTable)
{
    const std::string dir = MakeTempFolder("kelvane-cpu-");
    const std::string file = dir + "/code.bin";
    std::ofstream(file, std::ios::binary) << std::string("\x80\x02\x12\x34\x0F\x12\xFD\xDB", 8);
    struct Case {
        std::vector<std::string> cpu;
        const char *listing;
    };
    // Lengths differ by part, so the tables fall out of step after the first bytes. 12 is a
    // one-byte *KIL on the 6502 but takes 34 as its operand on the CMOS parts. 0F 12 FD is a *NOP
    // and then ORA ($FD) on the 65c02, but one BBR0 on the others, whose target is $1007 - 3 =
    // $1004. The 6502 reading ends in an SBC whose high byte lies past the end of the file and is
    // shown as 00.
    const Case cases[] = {
        {{}, "1000 *DOP #$02\r\n1002 *KIL\r\n1003 *DOP $0F,X\r\n1005 *KIL\r\n1006 SBC $00DB,X\r\n"},
        {{"--cpu", "6502"}, "1000 *DOP #$02\r\n1002 *KIL\r\n1003 *DOP $0F,X\r\n1005 *KIL\r\n1006 SBC $00DB,X\r\n"},
        {{"--cpu", "65c02"}, "1000 BRA $1004\r\n1002 ORA ($34)\r\n1004 *NOP\r\n1005 ORA ($FD)\r\n1007 *NOP\r\n"},
        {{"--cpu", "r65c02"}, "1000 BRA $1004\r\n1002 ORA ($34)\r\n1004 BBR0 $12,$1004\r\n1007 *NOP\r\n"},
        {{"--cpu=w65c02"}, "1000 BRA $1004\r\n1002 ORA ($34)\r\n1004 BBR0 $12,$1004\r\n1007 STP\r\n"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"--start", "$1000"};
        args.insert(args.end(), c.cpu.begin(), c.cpu.end());
        args.push_back(file);
        const ListerRun run = List(args);
        EXPECT_EQ(run.code, 0) << run.err;
        // back() on an empty vector is undefined, hence the separate label for the default case.
        EXPECT_EQ(run.out, c.listing) << (c.cpu.empty() ? "default" : c.cpu.back());
    }
    std::filesystem::remove_all(dir);
}

// A machine built with a CMOS part implies it; a --cpu given wins, and where it names another
// part than the machine's a warning says which the machine has. A machine that came with either
// part implies none.
TEST(Lister, PlatformImpliesItsProcessorUnlessCpuIsGiven)
{
    const std::string dir = MakeTempFolder("kelvane-cpu-");
    const std::string file = dir + "/code.bin";
    std::ofstream(file, std::ios::binary) << std::string("\x80\x02\x12\x34\x0F\x12\xFD\xDB", 8);
    // The r65c02 listing differs from Wdc only in its last line, *NOP in place of STP, so that
    // line tells the two parts apart.
    constexpr const char *Nmos = "1000 *DOP #$02\r\n1002 *KIL\r\n1003 *DOP $0F,X\r\n1005 *KIL\r\n1006 SBC $00DB,X\r\n";
    constexpr const char *Wdc = "1000 BRA $1004\r\n1002 ORA ($34)\r\n1004 BBR0 $12,$1004\r\n1007 STP\r\n";
    struct Case {
        std::vector<std::string> options;
        const char *listing;
        const char *warning;
    };
    // Both option orders appear, since a given --cpu must win wherever it stands. Naming the
    // machine's own part gives no warning, and bbc falls back to the 6502 default silently.
    const Case cases[] = {
        {{"--platform", "x16"}, Wdc, ""},
        {{"--cpu", "w65c02", "--platform", "x16"}, Wdc, ""},
        {{"--platform", "x16", "--cpu", "6502"}, Nmos,
         "kelvane-list: warning: the Commander X16 runs a w65c02; the program is read as --cpu 6502 says\n"},
        {{"--platform", "x16", "--cpu", "r65c02"}, "1000 BRA $1004\r\n1002 ORA ($34)\r\n1004 BBR0 $12,$1004\r\n1007 *NOP\r\n",
         "kelvane-list: warning: the Commander X16 runs a w65c02; the program is read as --cpu r65c02 says\n"},
        {{"--platform", "bbc"}, Nmos, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.back());
        std::vector<std::string> args = {"--start", "$1000"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(file);
        const ListerRun run = List(args);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, c.listing);
        // The warning leaves the status at 0 and goes to standard error alone, so the listing is
        // the same as without it.
        EXPECT_EQ(run.err, c.warning);
    }
    // The NMOS part given, dasm writes the machine's program.
    const ListerRun dasm = List({"--start", "$1000", "--platform", "x16", "--cpu", "6502", "--format", "dasm", file});
    EXPECT_EQ(dasm.code, 0) << dasm.err;
    EXPECT_NE(dasm.out.find("\tprocessor 6502\n"), std::string::npos) << dasm.out;
    std::filesystem::remove_all(dir);
}

// An unknown part, and a part the assembler cannot write for, are usage errors that say what
// would do.
TEST(Lister, CpuThatCannotBeHadIsAUsageError)
{
    struct Case {
        std::vector<std::string> args;
        const char *message;
    };
    // Part names are case-sensitive, so 65C02 is refused. The dasm cases put --cpu on either side
    // of --format, because the two can be checked against each other only once both are known; the
    // last one gets its part from the platform, and the message has to say so.
    const Case cases[] = {
        {{"--cpu", "z80", "a.prg"}, "unknown cpu 'z80': 6502, 65c02, 65sc02, r65c02 or w65c02\n"},
        {{"--cpu", "65C02", "a.prg"}, "unknown cpu '65C02'"},
        {{"--cpu"}, "--cpu needs 6502, 65c02, 65sc02, r65c02 or w65c02\n"},
        {{"--format", "dasm", "--cpu", "65c02", "a.prg"}, "dasm has no 65c02; ca65, acme, 64tass and xa write source for it\n"},
        {{"--cpu", "w65c02", "--format", "dasm", "a.prg"}, "dasm has no w65c02;"},
        {{"--platform", "x16", "--format", "dasm", "a.prg"},
         "dasm has no w65c02 (the Commander X16's, which --platform x16 implies); ca65, acme, 64tass and xa write source "
         "for it\n"},
    };
    for (const Case &c : cases) {
        const ListerRun run = List(c.args);
        EXPECT_EQ(run.code, 2) << c.message;
        EXPECT_EQ(run.out, "");
        // Searched for rather than compared whole, because the usage text is in the same output
        // and some cases give only the start of their message.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("usage: kelvane-list"), std::string::npos);
    }
}
