// Inputs that the lister once took without a word, or answered with a message that named the
// wrong problem: an empty program, a cut-short XEX, a --start that is no address, a DOS 3.3
// header that the file belies, an entry or a mark outside the program, a marks-file address
// with a dash on one side; and saved marks that read back otherwise than they were.

#include "ListerProcess.h"
#include "SourceHeader.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

ListerRun List(const std::vector<std::string> &args)
{
    ListerRun run{0, {}, {}};
    run.code = RunLister(args, run.out, run.err);
    return run;
}

// "@" in a test's text stands for the test's folder and a slash.
std::string InFolder(std::string text, const std::string &dir)
{
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + dir.size() + 1))
        text.replace(at, 1, dir + "/");
    return text;
}

std::string FirstLine(const std::string &text)
{
    return text.substr(0, text.find('\n') + 1);
}

// The source without its lines of options, which name the files and options each run was given.
std::string WithoutOptions(std::string source)
{
    const std::size_t at = source.find("; options");
    if (at == std::string::npos)
        return source;
    std::size_t end = source.find('\n', at) + 1;
    while (source.compare(end, 4, ";   ") == 0)
        end = source.find('\n', end) + 1;
    return source.erase(at, end - at);
}

struct OddInput : TempFolderTest {
    void Write(const std::string &name, const std::string &bytes)
    {
        std::ofstream(FsPath(dir + "/" + name), std::ios::binary) << bytes;
    }
    std::size_t FileCount() const
    {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(FsPath(dir)))
            ++count;
        return count;
    }
};

constexpr const char *AddressRule = " is no address (0 to 65535: decimal, $hexadecimal or %binary)";

} // namespace

// Each case as it went before: the fault, then what the lister must do now. An error names
// the problem and writes nothing; a warning goes to standard error and the run succeeds.
TEST_F(OddInput, EachOddInputIsNamedForWhatIsWrongWithIt)
{
    struct Case {
        const char *before;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> args;
        int code;
        std::string err;     // the whole of standard error; the first line of a usage error
        std::string outHas;  // a piece of standard output; empty where it must stay empty
    };
    const std::string prg("\x00\xC0\xA9\x00\x60", 5); // $C000 LDA #$00, RTS
    const std::string lie("\x00\x08\x00\x01\xA9\x01\x60\xEA", 8); // "$0100 bytes at $0800", 4 bytes after
    const std::string dosWarning = "@lie.bin: warning: the first four bytes read as a DOS 3.3 header of $0100 bytes at "
                                   "$0800, but $0004 bytes follow them; the file is read as raw at $0000\n";
    const Case cases[] = {
        {"--start 0xC000 loaded at $0000", {{"rom.bin", "\xEA"}}, {"--start", "0xC000", "@rom.bin"}, 2,
         std::string("kelvane-list: --start: '0xC000'") + AddressRule + "\n", ""},
        {"--start C000 loaded at $0000", {{"rom.bin", "\xEA"}}, {"--start", "C000", "@rom.bin"}, 2,
         std::string("kelvane-list: --start: 'C000'") + AddressRule + "\n", ""},
        {"--start hello loaded at $0000", {{"rom.bin", "\xEA"}}, {"--start=hello", "@rom.bin"}, 2,
         std::string("kelvane-list: --start: 'hello'") + AddressRule + "\n", ""},
        {"--start 4294967296 loaded at $0000", {{"rom.bin", "\xEA"}}, {"--start", "4294967296", "@rom.bin"}, 2,
         std::string("kelvane-list: --start: '4294967296'") + AddressRule + "\n", ""},
        {"--start -4294967295 loaded at $0001", {{"rom.bin", "\xEA"}}, {"--start", "-4294967295", "@rom.bin"}, 2,
         std::string("kelvane-list: --start: '-4294967295'") + AddressRule + "\n", ""},
        {"(held) an empty --start is the cancelled answer", {{"rom.bin", "\xEA"}}, {"--start", "", "@rom.bin"}, 1,
         "Cancelled\n", ""},
        {"a 2-byte PRG listed nothing, exit 0", {{"e.prg", std::string("\x00\x10", 2)}}, {"@e.prg"}, 1,
         "Empty program:@e.prg\n", ""},
        {"a 2-byte PRG with -o said \"no file written\", exit 0", {{"e.prg", std::string("\x00\x10", 2)}},
         {"-o", "@out", "@e.prg"}, 1, "Empty program:@e.prg\n", ""},
        {"an XEX whose first segment is empty listed nothing, exit 0", {{"e.xex", std::string("\xFF\xFF\x00\x20\xFF\x1F", 6)}},
         {"--format", "ca65", "@e.xex"}, 1, "Empty program:@e.xex\n", ""},
        {"an XEX segment that holds none of its bytes listed the image's byte", {{"n.xex", std::string("\xFF\xFF\x00\x20\x00\x20", 6)}},
         {"@n.xex"}, 1, "Empty program:@n.xex\n", ""},
        {"a 3-byte XEX listed a BRK at $0000 that it does not hold", {{"c.xex", std::string("\xFF\xFF\x00", 3)}},
         {"@c.xex"}, 1, "not .xex file:@c.xex\n", ""},
        {"a cut-short XEX segment listed the image's bytes past its end",
         {{"s.xex", std::string("\xFF\xFF\x00\x20\x0F\x20\xEA\xEA", 8)}}, {"@s.xex"}, 0,
         "@s.xex: warning: the XEX segment $2000-$200F holds $0002 of its $0010 bytes; $2000-$2001 is listed\n",
         "2000 NOP\r\n2001 NOP\r\n"},
        {"a cut-short XEX segment's source claimed $2000-$200F",
         {{"s.xex", std::string("\xFF\xFF\x00\x20\x0F\x20\xEA\xEA", 8)}}, {"--format", "acme", "@s.xex"}, 0,
         "@s.xex: warning: the XEX segment $2000-$200F holds $0002 of its $0010 bytes; $2000-$2001 is listed\n",
         "; input: @s.xex (XEX), $2000-$2001 loaded\n"
         "; warning: the XEX segment $2000-$200F holds $0002 of its $0010 bytes; $2000-$2001 is listed\n"},
        {"code -$1 in a marks file said '' is no address", {{"m.marks", "code -$1\n"}, {"p.prg", prg}},
         {"--marks", "@m.marks", "@p.prg"}, 1,
         "@m.marks:1: '-$1' is no address or range (ADDR or FIRST-LAST, each 0 to 65535: decimal, $hexadecimal or %binary)\n", ""},
        {"entry -$1 in a marks file said it takes no range", {{"m.marks", "entry -$1\n"}, {"p.prg", prg}},
         {"--marks", "@m.marks", "@p.prg"}, 1, "@m.marks:1: '-$1'" + std::string(AddressRule) + "\n", ""},
        {"a DOS 3.3 header that the file belies was read as raw at $0000 without a word", {{"lie.bin", lie}},
         {"--platform", "apple2", "@lie.bin"}, 0, dosWarning, "0000 BRK\r\n0001 PHP\r\n"},
        {"the source of such a file said nothing of it", {{"lie.bin", lie}}, {"--platform", "apple2", "--format", "ca65", "@lie.bin"},
         0, dosWarning,
         "; warning: the first four bytes read as a DOS 3.3 header of $0100 bytes at $0800, but $0004 bytes follow them; "
         "the file is read as raw at $0000\n"},
        {"(held) with --start the file is raw by the user's word", {{"lie.bin", lie}},
         {"--platform", "apple2", "--start", "$0300", "@lie.bin"}, 0, "", "0300 BRK\r\n0301 PHP\r\n"},
        {"(held) first words that name no block below $C000 are no header", {{"raw.bin", "\xA9\x01\x60\xEA\xEA"}},
         {"--platform", "apple2", "@raw.bin"}, 0, "", "0000 LDA #$01\r\n"},
        {"--entry outside the program was ignored without a word", {{"p.prg", prg}}, {"--trace", "--entry", "$1000", "@p.prg"}, 0,
         "kelvane-list: warning: --entry $1000 lies outside the loaded range $C000-$C002; nothing is traced from it\n",
         "C000 DEFB $A9\r\n"},
        {"--mark outside the program was ignored without a word", {{"p.prg", prg}},
         {"--mark", "byte:$C003", "--mark", "code:$C001", "--mark", "word:0", "@p.prg"}, 0,
         "kelvane-list: warning: --mark $C003 lies outside the loaded range $C000-$C002; it marks nothing listed\n"
         "kelvane-list: warning: --mark $0000 lies outside the loaded range $C000-$C002; it marks nothing listed\n",
         "C000 LDA #$00\r\nC002 RTS\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        for (const auto &[name, bytes] : c.files)
            Write(name, bytes);
        const std::size_t files = FileCount();
        std::vector<std::string> args;
        for (const std::string &arg : c.args)
            args.push_back(InFolder(arg, dir));
        const ListerRun run = List(args);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_EQ(c.code == 2 ? FirstLine(run.err) : run.err, InFolder(c.err, dir));
        if (c.outHas.empty())
            EXPECT_EQ(run.out, "");
        else
            EXPECT_NE(run.out.find(InFolder(c.outHas, dir)), std::string::npos) << run.out;
        if (c.code != 0) {
            EXPECT_EQ(FileCount(), files) << "a failed run writes nothing";
        }
    }
}

// Should a range of no bytes reach the source header (the lister refuses every program file
// that gives one), the header claims no byte loaded.
TEST(OddInputHeader, AnEmptyRangeClaimsNothingLoaded)
{
    EXPECT_EQ(SourceHeaderLines("e.prg", "PRG", {0x1000, 0x1000}, {}),
              std::vector<std::string>{"input: e.prg (PRG), nothing loaded at $1000"});
    EXPECT_EQ(SourceHeaderLines("p.prg", "PRG", {0x1000, 0x1001}, {}),
              std::vector<std::string>{"input: p.prg (PRG), $1000-$1000 loaded"});
}

// A code, byte or word mark over text, from a marks file or --mark, holds when the saved marks
// are read alone: the same marks, the same listing, the same source.
TEST_F(OddInput, SavedMarksOverTextReadBackTheSameMarksListingAndSource)
{
    struct Case {
        const char *marks;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"text $C000-$C00A\ncode $C004-$C006\n", {}},
        {"text $C000-$C00A\nbyte $C004-$C007\n", {}},
        {"text $C000-$C00A\nword $C004\n", {}},
        {"text $C000-$C00A\n", {"--mark", "code:$C004"}},
        {"text $C000-$C00A\ncode $C000-$C00D\nbyte $C002-$C005\n", {}},
        {"byte $C000-$C00A\ntext $C002-$C008\ntext $C003\ncode $C006\n", {"--mark", "word:$C008"}},
    };
    Write("t.bin", std::string("HELLO WORLD\xA9\x00\x60", 14));
    const std::string program = dir + "/t.bin";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.marks);
        Write("m.marks", c.marks);
        for (const char *format : {"lst", "ca65"}) {
            std::vector<std::string> first = {"--start", "$C000", "--format", format, "--marks", dir + "/m.marks"};
            first.insert(first.end(), c.options.begin(), c.options.end());
            first.insert(first.end(), {"--save-marks", dir + "/s.marks", program});
            const ListerRun made = List(first);
            ASSERT_EQ(made.code, 0) << made.err;
            const ListerRun again = List({"--start", "$C000", "--format", format, "--marks", dir + "/s.marks", program});
            ASSERT_EQ(again.code, 0) << again.err;
            EXPECT_EQ(WithoutOptions(again.out), WithoutOptions(made.out)) << format << "\n" << ReadAll(dir + "/s.marks");
        }
    }
}
