// kelvane-list's --trace, --entry, --marks and --save-marks, on the border fixture:
// C000 LDX #$00, C002 INC $D020, C005 DEX, C006 BNE $C002, C008 RTS, then the bytes 00 C0 48 49.

#include "Lister.h"
#include "TempFolder.h"

#include "../source/Assemble.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Runs the lister on a small program and compares its exit code, output and errors with exact
// texts, mostly whole listings or their first rows. Lister adds the border fixture as the last
// argument; the two tests of installed handlers write programs of their own and call RunLister
// directly. Marks files go through the fixture's folder: Write makes one and returns its path for
// the arguments, and Read takes back what --save-marks wrote. Several tests run twice, the second
// time on the saved marks without --trace, to show that these stand in for the tracer.
const std::string Border = std::string(FIXTURES) + "/border.prg";

struct ListerResult {
    int code = 0;
    std::string out, err;
};

// Takes the arguments by value, since it appends the program's path to them. A test that needs
// another program must call RunLister itself, or the border program would be added as well.
ListerResult Lister(std::vector<std::string> args)
{
    args.push_back(Border);
    ListerResult run;
    run.code = RunLister(args, run.out, run.err);
    return run;
}

struct TraceOptions : TempFolderTest {
    // Returns the path so that a call can stand right inside an argument list. Binary mode keeps
    // line ends as given, and the stream is closed before the path is returned.
    std::string Write(const std::string &name, const std::string &text)
    {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A file that cannot be opened reads as an empty string, so a missing file shows up as a
    // failed comparison and not as an error of its own.
    static std::string Read(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// The tracer follows the code from $C000 to the RTS at $C008; the four bytes after it are reached
// by no path and become one data row each. Bytes that are letters show them after a semicolon.
const char *TracedBorder = "C000 LDX #$00\r\n"
                           "C002 INC $D020\r\n"
                           "C005 DEX\r\n"
                           "C006 BNE $C002\r\n"
                           "C008 RTS\r\n"
                           "C009 DEFB $00\r\n"
                           "C00A DEFB $C0\r\n"
                           "C00B DEFB $48; H\r\n"
                           "C00C DEFB $49; I\r\n";

} // namespace

TEST_F(TraceOptions, TraceMarksWhatNoPathReachesAsData)
{
    const ListerResult run = Lister({"--trace"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, TracedBorder);
    EXPECT_EQ(run.err, "");
}

TEST_F(TraceOptions, EntriesFromTheCommandLineAndFromMarksFilesReplaceTheFirstAddress)
{
    // From $C005 the branch at $C006 leads back to $C002, so INC $D020 is still code, but nothing
    // leads to $C000 and its two bytes turn into data. Only these first four rows are compared.
    const char *fromC005 = "C000 DEFB $A2\r\n"
                           "C001 DEFB $00\r\n"
                           "C002 INC $D020\r\n"
                           "C005 DEX\r\n";
    EXPECT_EQ(Lister({"--trace", "--entry", "$C005"}).out.substr(0, std::string(fromC005).size()), fromC005);
    // The same entry in decimal: 49157 is $C005.
    EXPECT_EQ(Lister({"--trace", "--marks", Write("e.marks", "entry 49157\n")}).out.substr(0, std::string(fromC005).size()),
              fromC005);
    // 70000 is above $FFFF, the last address. A bad option value ends with code 2, where a bad
    // marks file ends with 1.
    const ListerResult bad = Lister({"--trace", "--entry", "70000"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(bad.out, "");
}

TEST_F(TraceOptions, MarksFilesCorrectTheTracerAndMarkOptionsCorrectTheFiles)
{
    const std::string first = Write("first.marks", "word $C009\nbyte $C005\n");
    const std::string second = Write("second.marks", "byte $C006-$C008\n");
    // Each layer overrides the one before: the tracer finds code up to $C008, the files make
    // $C005-$C008 bytes, and the options turn $C005 and $C008 back into code. Just $C006 and
    // $C007, the branch, stay data. The word at $C009 takes the bytes 00 C0, low byte first, as
    // C000.
    const ListerResult run = Lister({"--trace", "--marks", first, "--marks", second, "--mark", "code:$C005", "--mark", "code:$C008"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "C000 LDX #$00\r\n"
                       "C002 INC $D020\r\n"
                       "C005 DEX\r\n"
                       "C006 DEFB $D0\r\n"
                       "C007 DEFB $FA\r\n"
                       "C008 RTS\r\n"
                       "C009 DEFW C000\r\n"
                       "C00B DEFB $48; H\r\n"
                       "C00C DEFB $49; I\r\n");
}

TEST_F(TraceOptions, RemarksGoOnTheirRowsAndARemarkWithoutARowIsOnlyAWarning)
{
    // $C001 is the operand byte of LDX #$00, so no row starts there. The second remark has a # in
    // it, which must stay part of its text.
    const std::string marks = Write("r.marks", "remark $C001 inside an instruction\nremark $C000 black # border\n");
    const ListerResult run = Lister({"--trace", "--marks", marks});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, marks + ":1: warning: no row starts at $C001; the remark is left out\n");
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), "C000 LDX #$00 ; black # border\r\n");
}

TEST_F(TraceOptions, ABadOrUnreadableMarksFileWritesNothing)
{
    const std::string listing = dir + "/out.lst";
    const std::string saved = dir + "/saved.marks";
    struct Case {
        std::string marks;
        std::string err;
    };
    // The first line is valid and the second is not, so this also holds that no part of a file is
    // used when a later line fails.
    const std::string bad = Write("bad.marks", "code $C000\nbyte $C00C-$C00B\n");
    // The last case gives the folder itself as the marks file: it exists but cannot be read as a
    // file.
    const std::vector<Case> cases = {
        {bad, bad + ":2: the range $C00C-$C00B ends before it starts\n"},
        {dir + "/missing.marks", "Error read:" + dir + "/missing.marks\n"},
        {dir, "Error read:" + dir + "\n"},
    };
    for (const Case &c : cases) {
        // Both ways out are tried, since standard output must stay empty and a file named with -o
        // must not even be created.
        for (const bool toFile : {false, true}) {
            std::vector<std::string> args = {"--trace", "--marks", c.marks, "--save-marks", saved};
            if (toFile)
                args.insert(args.end(), {"-o", listing});
            const ListerResult run = Lister(args);
            EXPECT_EQ(run.code, 1) << c.marks;
            EXPECT_EQ(run.out, "") << c.marks;
            EXPECT_EQ(run.err, c.err) << c.marks;
            EXPECT_FALSE(std::filesystem::exists(listing)) << c.marks;
            EXPECT_FALSE(std::filesystem::exists(saved)) << c.marks;
        }
    }
}

TEST_F(TraceOptions, SavedMarksAloneGiveTheSameListingByteForByte)
{
    const std::string extra = Write("extra.marks", "remark $C002 flash\nremark $C00B the text\nlabel $C002 loop\nentry $C000\n");
    const std::string saved = dir + "/saved.marks";
    // The mark on $C009 covers two bytes, so the tracer's data that is left is $C00B-$C00C, saved
    // as one range.
    const ListerResult first = Lister({"--bytes", "--trace", "--marks", extra, "--mark", "word:$C009", "--save-marks", saved});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(Read(saved), "# Kelvane marks: marks, text, findings, entries, labels, remarks; in address order\n"
                           "code $C000-$C008\n"
                           "entry $C000\n"
                           "label $C002 loop\n"
                           "remark $C002 flash\n"
                           "word $C009\n"
                           "byte $C00B-$C00C\n"
                           "remark $C00B the text\n");
    // No --trace here: the saved code and byte lines must carry all that the tracer found. --bytes
    // is given again because it shapes the listing and is not kept in the marks.
    const ListerResult again = Lister({"--bytes", "--marks", saved});
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(again.out, first.out);
    // A remark follows the letter that the row already shows, each after its own semicolon.
    EXPECT_NE(again.out.find("C00B 48        DEFB $48; H ; the text\r\n"), std::string::npos) << again.out;
}

TEST_F(TraceOptions, MarksThatCannotBeSavedAreErrorWrite)
{
    // The folder stands in for a file that cannot be written. The listing is held back too, so a
    // failed save leaves no output that looks complete.
    const ListerResult run = Lister({"--trace", "--save-marks", dir});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "Error write:" + dir + "\n");
    EXPECT_EQ(run.out, "");
    // Lister appends the program's path, which --save-marks takes as its value, so no program is
    // left to list.
    const ListerResult missing = Lister({"--save-marks"});
    EXPECT_EQ(missing.code, 2);
}

TEST_F(TraceOptions, LabelsAndRemarksOfMarksFilesReachTheSourceAndTheSavedMarksGiveItAgain)
{
    const std::string marks = Write("l.marks", "label $C002 flash\nremark $C002 next colour\nword $C009\n");
    const std::string saved = dir + "/saved.marks";
    const ListerResult first = Lister({"--format", "acme", "--trace", "--marks", marks, "--save-marks", saved});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_NE(first.out.find("flash\n\tinc $D020"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("bne flash\n"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("; next colour\n"), std::string::npos) << first.out;
    // The word holds $C000, the program's own first address, so it is written as a label and not
    // as a number.
    EXPECT_NE(first.out.find("!word LC000\n"), std::string::npos) << first.out;

#ifndef _WIN32
    // acme gives back the program's bytes, after its two-byte load address. (It is the build
    // machine's program, which the Windows build cannot start.)
    const Assembled assembled = Assemble(SourceFormat::Acme, first.out, dir);
    EXPECT_TRUE(assembled.ok) << assembled.log;
    // The first two bytes of the .prg are its load address, which the assembled bytes do not hold.
    EXPECT_EQ(assembled.bytes, Read(Border).substr(2));
#endif

    // The same source but for the line of the options, which says how each was made.
    const ListerResult again = Lister({"--format", "acme", "--marks", saved});
    EXPECT_EQ(again.code, 0) << again.err;
    const std::string firstOptions = "; options: --format acme --trace --marks " + marks + "\n;   traced from $C000 (first address)\n";
    const std::string againOptions = "; options: --format acme --marks " + saved + "\n";
    // Both texts must be found before they are cut out below: erase at npos would throw.
    ASSERT_NE(first.out.find(firstOptions), std::string::npos) << first.out;
    ASSERT_NE(again.out.find(againOptions), std::string::npos) << again.out;
    // The first run's header has one more line than the second's, the tracer's entries, so both
    // lines are cut from it before the comparison.
    EXPECT_EQ(std::string(again.out).erase(again.out.find(againOptions), againOptions.size()),
              std::string(first.out).erase(first.out.find(firstOptions), firstOptions.size()));
}

TEST_F(TraceOptions, AHandlerStoredIntoAVectorOfThePlatformIsAnEntry)
{
    // At $C000: the address $C00C stored into the C64's IRQ vector at $0314, RTS, a stray byte,
    // then the handler: INC $D020, JMP $EA31.
    const std::string bytes = {0x00, static_cast<char>(0xC0), static_cast<char>(0xA9), 0x0C, static_cast<char>(0x8D), 0x14, 0x03,
                               static_cast<char>(0xA9), static_cast<char>(0xC0), static_cast<char>(0x8D), 0x15, 0x03, 0x60,
                               static_cast<char>(0xFF), static_cast<char>(0xEE), 0x20, static_cast<char>(0xD0), 0x4C, 0x31,
                               static_cast<char>(0xEA)};
    const std::string prg = Write("irq.prg", bytes);
    struct Case {
        std::vector<std::string> options;
        bool followed;
    };
    const Case cases[] = {
        {{"--platform", "c64"}, true},
        {{"--platform", "atari"}, false}, // $0314 is no vector there
        {{}, false},                      // not at a Commodore load address
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"--trace"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(prg);
        ListerResult run;
        run.code = RunLister(args, run.out, run.err);
        EXPECT_EQ(run.code, 0);
        // The handler is reached only through the vector: $0C goes to $0314 and $C0 to $0315,
        // which makes $C00C. Where the store means nothing, its bytes stay data and the INC row is
        // missing.
        EXPECT_EQ(run.out.find("C00C INC $D020\r\n") != std::string::npos, c.followed) << run.out;
    }
}

TEST_F(TraceOptions, AHandlerInstalledByARomCallOfThePlatformIsAnEntry)
{
    // At $C000: LDA #a, LDX #$C0, LDY #$0B, JSR SETVBV ($E45C), RTS, a stray byte, then the
    // handler at $C00B: INC $D01A, JMP XITVBV ($E462).
    auto image = [](char a) {
        return std::string{0x00, static_cast<char>(0xC0), static_cast<char>(0xA9), a, static_cast<char>(0xA2), static_cast<char>(0xC0),
                           static_cast<char>(0xA0), 0x0B, 0x20, 0x5C, static_cast<char>(0xE4), 0x60, static_cast<char>(0xFF),
                           static_cast<char>(0xEE), 0x1A, static_cast<char>(0xD0), 0x4C, 0x62, static_cast<char>(0xE4)};
    };
    struct Case {
        char a;
        const char *platform;
        bool followed;
    };
    const Case cases[] = {
        {7, "atari", true},  // the deferred vertical blank handler
        {6, "atari", true},  // the immediate one
        {1, "atari", false}, // timer 1's count, no address
        {7, "c64", false},   // $E45C is no such routine there
    };
    for (const Case &c : cases) {
        const std::string prg = Write("vbi.prg", image(c.a));
        ListerResult run;
        run.code = RunLister({"--trace", "--platform", c.platform, prg}, run.out, run.err);
        EXPECT_EQ(run.code, 0);
        // The selector is printed as an int, since as a char it would be a control character.
        EXPECT_EQ(run.out.find("C00B INC $D01A\r\n") != std::string::npos, c.followed) << int{c.a} << " " << c.platform << "\n" << run.out;
        // In source, the handler's address is the pair of X (high) and Y (low) that SETVBV
        // takes, with its label; the selector in A stays a number, no half of $C0xx.
        if (!c.followed)
            continue;
        ListerResult source;
        source.code = RunLister({"--trace", "--platform", c.platform, "--format", "ca65", prg}, source.out, source.err);
        EXPECT_EQ(source.code, 0);
        // The selector is written after a fixed $0, which fits only values of one digit, as in the
        // cases here.
        const std::string loads = "\tlda #$0" + std::to_string(int{c.a}) + "\n\tldx #>LC00B\n\tldy #<LC00B\n\tjsr SETVBV\n";
        EXPECT_NE(source.out.find(loads), std::string::npos) << source.out;
        EXPECT_NE(source.out.find("\nLC00B:\n"), std::string::npos) << source.out;
    }
}
