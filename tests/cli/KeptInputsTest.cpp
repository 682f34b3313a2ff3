// What kelvane-list promises whatever it is given: no output replaces an input or another
// output, every failed write says so, addresses on the command line are read whole, and the
// files it reads are left byte for byte as they were.

#include "ListerProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

// Runs the lister on a small program and checks which files it writes, replaces or leaves alone
// when options clash, addresses are malformed or a write fails. SetUp puts the program, an old
// listing, a marks file and a label file into the test's folder; after a run, ExpectInputsKept
// compares their bytes, and in the tests of file output Files compares the names in the folder,
// which also shows any stray temporary file. List gives the exit status and both streams, and
// FirstLine takes the message from a usage error.
const std::string Border = std::string(FIXTURES) + "/border.prg";

struct KeptInputs : TempFolderTest {
    // Binary mode keeps line ends and bytes above $7F as given on each platform. The stream is a
    // temporary that closes at the end of its statement, so the file is complete before the lister
    // is started.
    std::string Write(const std::string &name, const std::string &text)
    {
        const std::string path = dir + "/" + name;
        std::ofstream(FsPath(path), std::ios::binary) << text;
        return path;
    }
    // The program, a marks file and a label file, whose bytes every case checks afterwards.
    void SetUp() override
    {
        // The base class goes first, because the Write calls below need the folder in dir.
        TempFolderTest::SetUp();
        program = ReadAll(Border);
        // A missing or changed fixture fails here, and the test body is then not run. The 15 bytes
        // are a load address of 2 and a program of 13, $C000-$C00C.
        ASSERT_EQ(program.size(), 15u);
        Write("b.prg", program);
        Write("b.lst", "old listing");
        Write("m.marks", "code $C000\n");
        Write("l.lbl", "BORDER = $D020\n");
    }
    // Uses EXPECT throughout, so one changed file does not hide another. It knows only the four
    // files of SetUp; a test that adds inputs has to compare those itself.
    void ExpectInputsKept()
    {
        EXPECT_EQ(ReadAll(dir + "/b.prg"), program);
        EXPECT_EQ(ReadAll(dir + "/b.lst"), "old listing");
        EXPECT_EQ(ReadAll(dir + "/m.marks"), "code $C000\n");
        EXPECT_EQ(ReadAll(dir + "/l.lbl"), "BORDER = $D020\n");
    }
    // Collects names only, without going into subfolders. A set compares equal whatever order the
    // file system lists them in.
    std::set<std::string> Files() const
    {
        std::set<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(FsPath(dir)))
            names.insert(entry.path().filename().string());
        return names;
    }
    // The first line of a usage error; the usage follows it.
    static std::string FirstLine(const ListerRun &run)
    {
        EXPECT_NE(run.err.find("\nusage: kelvane-list"), std::string::npos) << run.err;
        return run.err.substr(0, run.err.find('\n'));
    }
    // The fixture's bytes as SetUp read them, kept to compare b.prg with after each run.
    std::string program;
};

ListerRun List(const std::vector<std::string> &args)
{
    ListerRun run;
    run.code = RunLister(args, run.out, run.err);
    return run;
}

} // namespace

TEST_F(KeptInputs, AnOutputThatWouldReplaceAnInputIsAUsageErrorAndNothingIsWritten)
{
    const std::string b = dir + "/b.prg";
    // A vector, not an array, because the cases that differ by platform are added below. The
    // message has to repeat each path as it was typed, "./" and "../" included, though the check
    // must see through such spellings.
    std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--format", "acme", "-o", b, b}, "-o '" + b + "' would replace the input '" + b + "'"},
        {{"--format", "ca65", "-o", dir + "/./b.prg", b},
         "-o '" + dir + "/./b.prg' would replace the input '" + b + "'"},
        {{"--format", "64tass", "-o", dir + "/../" + std::filesystem::path(dir).filename().string() + "/b.prg", b},
         "-o '" + dir + "/../" + std::filesystem::path(dir).filename().string() + "/b.prg' would replace the input '" + b + "'"},
        {{"--save-marks", b, b}, "--save-marks '" + b + "' would replace the input '" + b + "'"},
        // A listing's name gets ".lst": the name written is the one checked.
        {{"-o", dir + "/b", "--start", "0", dir + "/b.lst"}, "-o '" + dir + "/b.lst' would replace the input '" + dir + "/b.lst'"},
        {{"--marks", dir + "/m.marks", "--save-marks", dir + "/m.marks", b},
         "--save-marks '" + dir + "/m.marks' would replace the input '" + dir + "/m.marks'"},
        {{"--format", "acme", "--labels", dir + "/l.lbl", "-o", dir + "/l.lbl", b},
         "-o '" + dir + "/l.lbl' would replace the input '" + dir + "/l.lbl'"},
        // Two outputs of one name, new or old.
        {{"--format", "acme", "-o", dir + "/x", "--save-marks", dir + "/x", b},
         "-o '" + dir + "/x' and --save-marks '" + dir + "/x' name one file"},
        {{"--format", "acme", "-o", dir + "/x", "--save-marks", dir + "/./x", b},
         "-o '" + dir + "/x' and --save-marks '" + dir + "/./x' name one file"},
        {{"-o", dir + "/m", "--save-marks", dir + "/m.lst", b}, "-o '" + dir + "/m.lst' and --save-marks '" + dir + "/m.lst' name one file"},
        // Every pair of the three outputs.
        {{"--save-marks", dir + "/y", "--save-labels", dir + "/y", b},
         "--save-marks '" + dir + "/y' and --save-labels '" + dir + "/y' name one file"},
        {{"--format", "acme", "-o", dir + "/y", "--save-marks", dir + "/z", "--save-labels", dir + "/./y", b},
         "-o '" + dir + "/y' and --save-labels '" + dir + "/./y' name one file"},
        {{"--labels", dir + "/l.lbl", "--save-labels", dir + "/l.lbl", b},
         "--save-labels '" + dir + "/l.lbl' would replace the input '" + dir + "/l.lbl'"},
    };
#ifndef _WIN32
    // The same file through a symbolic link and a hard link.
    std::filesystem::create_symlink("b.prg", FsPath(dir + "/soft.prg"));
    // A hard link is a second name for the same file, with nothing in the path to show it, so
    // comparing resolved paths is not enough to find this clash.
    std::filesystem::create_hard_link(FsPath(b), FsPath(dir + "/hard.prg"));
    cases.push_back({{"--format", "acme", "-o", dir + "/soft.prg", b}, "-o '" + dir + "/soft.prg' would replace the input '" + b + "'"});
    cases.push_back({{"--save-marks", dir + "/hard.prg", b}, "--save-marks '" + dir + "/hard.prg' would replace the input '" + b + "'"});
    // The other way round: the input is given through the link and the output by the real name.
    cases.push_back({{"--format", "acme", "-o", b, dir + "/soft.prg"}, "-o '" + b + "' would replace the input '" + dir + "/soft.prg'"});
#else
    // Windows matches names without regard to case.
    cases.push_back({{"--format", "acme", "-o", dir + "/B.PRG", b}, "-o '" + dir + "/B.PRG' would replace the input '" + b + "'"});
#endif
    // Taken after the links are made, so that they count as files that were there before.
    const std::set<std::string> before = Files();
    for (const auto &[args, message] : cases) {
        const ListerRun run = List(args);
        EXPECT_EQ(run.code, 2) << message;
        EXPECT_EQ(FirstLine(run), "kelvane-list: " + message);
        EXPECT_EQ(run.out, "");
        ExpectInputsKept();
        // Comparing the names after each run shows that the refusal came before any output file
        // was created.
        EXPECT_EQ(Files(), before) << message;
    }
    // Another file of the same contents is another file.
    Write("copy.prg", program);
    // The check must go by which file it is, not by its contents: copy.prg has the same bytes as
    // the input and may be overwritten.
    EXPECT_EQ(List({"--format", "acme", "-o", dir + "/copy.prg", b}).code, 0);
    ExpectInputsKept();
}

TEST_F(KeptInputs, TheSourceAndTheMarksAreBothWrittenOrNeitherReplacesItsOldFile)
{
    Write("old.s", "old source");
    Write("old.marks", "old marks");
    const std::string b = dir + "/b.prg";
    // This folder does not exist, so opening a file in it for writing fails.
    const std::string missing = dir + "/no/such/folder";
    // The options, and the file that could not be written.
    const std::pair<std::vector<std::string>, std::string> failing[] = {
        {{"--format", "ca65", "-o", missing + "/x.s", "--save-marks", dir + "/old.marks", b}, missing + "/x.s"},
        {{"--format", "ca65", "-o", dir + "/old.s", "--save-marks", missing + "/x.marks", b}, missing + "/x.marks"},
        {{"-o", missing + "/x", "--save-marks", dir + "/old.marks", b}, missing + "/x.lst"},
        // Only a regular file is replaced: a folder of the name fails the second file.
        {{"--format", "acme", "--save-marks", dir + "/old.marks", "-o", dir, b}, dir},
    };
    // Taken after old.s and old.marks are written, and used again after the successful run at the
    // end.
    const std::set<std::string> before = Files();
    // In each case one of the two outputs could be written and the other could not. Neither old
    // file may change, so an output must not be put in place until it is known that both can be.
    for (const auto &[args, failed] : failing) {
        const ListerRun run = List(args);
        EXPECT_EQ(run.code, 1) << failed;
        // The path is the one written to, so -o with a listing names x.lst, not the x that was
        // typed. There is no usage text, as the options themselves are valid.
        EXPECT_EQ(run.err, "Error write:" + failed + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(ReadAll(dir + "/old.s"), "old source");
        EXPECT_EQ(ReadAll(dir + "/old.marks"), "old marks");
        ExpectInputsKept();
        EXPECT_EQ(Files(), before) << failed; // no temporary file left
    }
    const ListerRun run = List({"--format", "ca65", "-o", dir + "/old.s", "--save-marks", dir + "/old.marks", b});
    EXPECT_EQ(run.code, 0) << run.err;
    // A match at position 0 shows that the new text has replaced the old one and was not added
    // after it.
    EXPECT_EQ(ReadAll(dir + "/old.s").rfind("; ca65", 0), 0u);
    EXPECT_EQ(ReadAll(dir + "/old.marks").rfind("# Kelvane marks", 0), 0u);
    // Both names existed before, so the set of names is unchanged unless a temporary file stayed
    // behind.
    EXPECT_EQ(Files(), before);
    ExpectInputsKept();
}

TEST_F(KeptInputs, AddressesOfStartEntryAndMarkAreReadWholeAsAMarksFileReadsThem)
{
    // The end of the message shared by nearly all the cases; the part that was refused goes in
    // front of it, in quotes.
    const std::string rule = " is no address (0 to 65535: decimal, $hexadecimal or %binary)";
    // Two of the numbers are past 32 bits: 4295016450 is 4294967296 + 49154 and would wrap to
    // $C002, and 4294967300 would wrap to 4. Others have a good start and a bad tail, such as 4x
    // and 4.9, and would pass a reader that stops at the first odd character.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--mark", "word:4295016450"}, "--mark: bad mark 'word:4295016450': '4295016450'" + rule},
        {{"--mark", "byte:4x"}, "--mark: bad mark 'byte:4x': '4x'" + rule},
        {{"--mark", "byte:0x4"}, "--mark: bad mark 'byte:0x4': '0x4'" + rule},
        {{"--mark", "byte:$"}, "--mark: bad mark 'byte:$': '$'" + rule},
        {{"--mark", "byte:4.9"}, "--mark: bad mark 'byte:4.9': '4.9'" + rule},
        {{"--mark", "byte:"}, "--mark: bad mark 'byte:': ''" + rule},
        {{"--mark", "byte"}, "--mark: bad mark 'byte': ''" + rule},
        {{"--mark", "byte: 4"}, "--mark: bad mark 'byte: 4': ' 4'" + rule},
        {{"--mark", "byte:-1"}, "--mark: bad mark 'byte:-1': '-1'" + rule},
        {{"--mark", "byte:65536"}, "--mark: bad mark 'byte:65536': '65536'" + rule},
        {{"--mark", "word:$10000"}, "--mark: bad mark 'word:$10000': '$10000'" + rule},
        {{"--mark", "data:$C000"}, "--mark: bad mark 'data:$C000': KIND:ADDR with KIND code, byte or word"},
        {{"--mark", "byte:$C0\xEF"}, "--mark: bad mark byte $EF: byte $EF" + rule},
        {{"--entry", "080D"}, "--entry: '080D'" + rule},
        {{"--entry", "4294967300"}, "--entry: '4294967300'" + rule},
        {{"--entry", ""}, "--entry: ''" + rule},
        {{"--entry", "+1"}, "--entry: '+1'" + rule},
        {{"--entry=%2"}, "--entry: '%2'" + rule},
        {{"--entry", "$C000 "}, "--entry: '$C000 '" + rule},
        // --start too, where the window's "Starting Address" would take 080D as 80 ($0050).
        {{"--start", "080D"}, "--start: '080D'" + rule},
    };
    for (const auto &[options, message] : cases) {
        std::vector<std::string> args = options;
        // A marks file is asked for in each run, so that the check further down can show that
        // nothing is written once an address is refused.
        args.push_back("--save-marks");
        args.push_back(dir + "/new.marks");
        args.push_back(dir + "/b.prg");
        const ListerRun run = List(args);
        EXPECT_EQ(run.code, 2) << message;
        EXPECT_EQ(FirstLine(run), "kelvane-list: " + message);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(std::filesystem::exists(FsPath(dir + "/new.marks")));
        ExpectInputsKept();
    }
    // What a marks file takes, leading zeros included.
    const ListerRun good = List({"--trace", "--entry", "$c000", "--entry", "49152", "--entry", "%1100000000000000", "--entry",
                                 "000049152", "--mark", "word:$0000C009", "--mark", "byte:49163", dir + "/b.prg"});
    EXPECT_EQ(good.code, 0) << good.err;
    // The four --entry values are all $C000: 49152 is its decimal form. The word mark covers
    // $C009-$C00A, so the byte mark, 49163 or $C00B, starts the very next row.
    EXPECT_NE(good.out.find("C009 DEFW C000\r\nC00B DEFB $48; H\r\n"), std::string::npos) << good.out;
}

#ifndef _WIN32
// A full disk on standard output: the message whatever went before, small output or large,
// listing or source, and exit status 1.
TEST_F(KeptInputs, AFailedWriteOfStandardOutputIsErrorWrite)
{
    // 5000 bytes of NOP give a long output that has to be written in several pieces, while that of
    // b.prg may stay in a buffer until the last flush. The two ways to fail must both be noticed.
    Write("big.bin", std::string(5000, '\xEA'));
    const std::vector<std::vector<std::string>> cases = {
        {dir + "/b.prg"},
        {"--start", "0", dir + "/big.bin"},
        {"--format", "acme", "--start", "0", dir + "/big.bin"},
        {"--help"},
        {"--save-marks", dir + "/new.marks", dir + "/b.prg"},
    };
    for (const auto &args : cases) {
        // Writing to /dev/full fails with "no space left" although opening it succeeds, so the
        // error can only be seen by checking the writes.
        const ListerRun run = Execute(args, "/dev/full");
        EXPECT_EQ(run.code, 1) << args.back();
        EXPECT_EQ(run.err, "Error write:standard output\n") << args.back();
    }
    // ExpectInputsKept does not know big.bin, so it is compared here.
    EXPECT_EQ(ReadAll(dir + "/big.bin"), std::string(5000, '\xEA'));
    ExpectInputsKept();
}
#endif

// A byte-order mark at the start of a label or marks file is skipped; a byte that is no
// printable character is named by its value; the files are read and left as they were.
TEST_F(KeptInputs, AByteOrderMarkIsSkippedAndAnUnprintableByteIsNamedByItsValue)
{
    // The literal is split after the mark because a hex escape takes in as many hex digits as
    // follow: the F of FOO would otherwise become part of \xBF.
    const std::string labels = Write("bom.lbl", "\xEF\xBB\xBF" "FOO = $D020\n");
    const std::string marks = Write("bom.marks", "\xEF\xBB\xBF" "label $C002 loop\n");
    const ListerRun good = List({"--format", "ca65", "--labels", labels, "--marks", marks, dir + "/b.prg"});
    EXPECT_EQ(good.code, 0) << good.err;
    // The name on the first line of each file must come through, which shows that only the mark
    // was skipped and not the line.
    EXPECT_NE(good.out.find("\nFOO = $D020\n"), std::string::npos) << good.out;
    EXPECT_NE(good.out.find("\nloop:\n"), std::string::npos) << good.out;
    const std::pair<std::string, std::string> bad[] = {
        {"--marks", "code $C000\n\xEF\xBB\xBF" "code $C001\n"},
        {"--labels", "al C:C0\xE9" "0 .x\n"},
    };
    // Matched with bad by index, so a case added to one array needs its message in the other. The
    // file's path goes in front, then the line number.
    const std::string messages[] = {
        ":2: unknown directive byte $EF (code, byte, word, text, number, remark, comment, label, entry, basic, operand, not, align, table, pointer, inline, skip, relocated or handler)\n",
        ":1: bad address byte $E9\n",
    };
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        const std::string path = Write("bad" + std::to_string(i), bad[i].second);
        const ListerRun run = List({bad[i].first, path, "--save-marks", dir + "/new.marks", dir + "/b.prg"});
        // A fault inside a file gives status 1 and its line, where a bad address on the command
        // line gives 2 and the usage.
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err, path + messages[i]);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(ReadAll(path), bad[i].second);
        // The marks file asked for must not appear when an input was refused.
        EXPECT_FALSE(std::filesystem::exists(FsPath(dir + "/new.marks")));
    }
    // The mark is skipped only while reading; it must still be in both files afterwards.
    EXPECT_EQ(ReadAll(labels), "\xEF\xBB\xBF" "FOO = $D020\n");
    EXPECT_EQ(ReadAll(marks), "\xEF\xBB\xBF" "label $C002 loop\n");
    ExpectInputsKept();
}
