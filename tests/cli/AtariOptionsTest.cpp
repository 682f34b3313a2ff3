// --all-segments, --list and --file over Atari binary load files and ATR disks built from their
// layouts: what is read, what the user is told, and each misplaced option or bad file refused
// with a message naming the file, and its exit status.

#include "AtariImages.h"
#include "ListerProcess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the lister over Atari load files and ATR disks made in memory and checks its exit status,
// listing and messages. Write saves an image in the test's own folder and gives back its path,
// which goes last in the options passed to List; List returns the status and both output streams
// of one run. The tests go from a good load file, through overlapping segments and the ways to
// choose a file on a disk, to input that must be refused. Listings are mostly checked by their
// first characters, messages by their exact words.
class AtariOptions : public TempFolderTest {
protected:
    std::string Write(const std::string &name, const AtariBytes &bytes) { return WriteBytes(dir + "/" + name, bytes); }
    ListerRun List(const std::vector<std::string> &args)
    {
        ListerRun run{0, {}, {}};
        run.code = RunLister(args, run.out, run.err);
        return run;
    }
};

TEST_F(AtariOptions, AllSegmentsListsEverySegmentAndTracesFromInitadAndRunad)
{
    // The four segments are two of code, at $2000 and $3000, and the two vectors, INITAD at $02E2
    // and RUNAD at $02E0.
    const std::string xex = Write("four.xex", FourSegments());
    const ListerRun first = List({xex});
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out.substr(0, 13), "2000 LDA #$01");
    EXPECT_EQ(first.out.find("3000"), std::string::npos) << "without --all-segments, the first segment alone";

    // The trace has to start from the addresses stored in the vector segments, $3000 and $2000.
    // The vectors themselves must come out as words that refer to the labels L3000 and L2000, not
    // as plain numbers.
    const ListerRun all = List({"--all-segments", "--trace", "--format", "acme", xex});
    EXPECT_EQ(all.code, 0) << all.err;
    EXPECT_EQ(all.err, "");
    for (const char *line : {"; input: " , "; 4 segments: $2000-$2008, $3000-$3002, $02E2-$02E3 (INITAD), $02E0-$02E1 (RUNAD)",
                             ";   traced from $3000 (INITAD), $2000 (RUNAD)", "INITAD\n\t!word L3000", "RUNAD\n\t!word L2000"})
        EXPECT_NE(all.out.find(line), std::string::npos) << line << "\n" << all.out;
}

TEST_F(AtariOptions, SegmentsThatOverlapAreWarnedOfAndTheSourceSaysItBuildsMemory)
{
    // The first segment fills $2000-$2002 and the second writes one byte over $2001. Loaded in
    // file order, memory ends up as $EA $60 $60, which is why the source can rebuild the memory
    // but not the file.
    const std::string xex = Write("over.xex", Joined({XexSegmentBytes(0x2000, {0xEA, 0xEA, 0x60}, true),
                                                      XexSegmentBytes(0x2001, {0x60})}));
    const ListerRun run = List({"--all-segments", "--format", "ca65", xex});
    EXPECT_EQ(run.code, 0) << run.err;
    // An overlap is no error: the status stays 0 and the two warnings, in this order, are all that
    // standard error may hold.
    EXPECT_EQ(run.err, xex + ": warning: segments 1 ($2000-$2002) and 2 ($2001-$2001) overlap; memory holds the later one's "
                             "bytes there\n" +
                           xex + ": warning: the source builds the bytes in memory, $2000-$2002, not the XEX: its segments overlap\n");
}

TEST_F(AtariOptions, AnAtrIsListedAndItsFileOrItsBootChosen)
{
    const std::string dos = Write("dos.atr", AtariDisk().bytes);
    const ListerRun listed = List({"--list", dos});
    EXPECT_EQ(listed.code, 0) << listed.err;
    // The boot sectors are listed as #0 ahead of the directory's files, so GAME.XEX keeps #1 as
    // its place.
    EXPECT_EQ(listed.out, "ATR image " + dos + ": 720 sectors of 128 bytes, Atari DOS 2\n"
                          "#0   \"#boot\"            BOOT  2 blocks     $0700\n"
                          "#1   \"GAME.XEX\"         BIN   2 blocks     $2000\n");
    struct Case {
        const char *what;
        std::vector<std::string> options;
        const char *firstRow;
    };
    // With no option the one binary file is read from its first segment at $2000. With
    // --all-segments the same file starts at $02E0, since its vector lies below the code and the
    // listing goes by address.
    const Case cases[] = {
        {"the one binary file", {}, "2000 LDA #$01"},
        {"by name and pattern", {"--file", "GAME.*"}, "2000 LDA #$01"},
        {"its place", {"--file", "#1"}, "2000 LDA #$01"},
        {"the boot sectors", {"--file", "#boot"}, "0700 DEF"},
        {"the boot sectors, either case", {"--file", "#BOOT"}, "0700 DEF"},
        {"every segment", {"--all-segments"}, "02E0 DEF"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back(dos);
        const ListerRun run = List(args);
        EXPECT_EQ(run.code, 0) << c.what << ": " << run.err;
        // Only as many characters as firstRow has are compared, so "0700 DEF" accepts whatever
        // kind of data row follows.
        EXPECT_EQ(run.out.substr(0, std::string(c.firstRow).size()), c.firstRow) << c.what;
    }
    // A disk with no DOS directory reads its boot sectors without --file.
    const ListerRun boot = List({"--format", "ca65", Write("boot.atr", AtariDisk(false, 128, 40).bytes)});
    EXPECT_EQ(boot.code, 0) << boot.err;
    EXPECT_NE(boot.out.find("file \"#boot\" (#0 of 1): the boot sectors, 2 sectors, init address $070C, at $0700"),
              std::string::npos)
        << boot.out;
}

TEST_F(AtariOptions, EachMisplacedOptionOrBadFileIsRefusedNamingIt)
{
    const std::string dos = Write("dos.atr", AtariDisk().bytes);
    AtariDisk looped;
    // Sector 5 is made to point back to sector 4, where the file starts, so the loop shows after 2
    // sectors.
    looped.Link(5, 0, 4, 10);
    const std::string loop = Write("loop.atr", looped.bytes);
    AtariDisk empty;
    // The new entry takes the place of GAME.XEX in slot 0, which leaves the disk without a binary
    // file. The name is padded to 8 characters and followed by the 3 of its extension.
    empty.Entry(0, 0x42, 1, 6, "NOTES   TXT");
    // A next sector of 0 ends the chain, so NOTES.TXT is a sound file of one sector and the
    // refusal can only come from its type.
    empty.Link(6, 0, 0, 3);
    const std::string notes = Write("notes.atr", empty.bytes);
    struct Case {
        const char *what;
        std::vector<std::string> args;
        int code;
        std::string message; // the first line of standard error
    };
    // The first two bytes are the load address $C000, low byte first, and the third is an RTS.
    const std::string prg = Write("game.prg", {0x00, 0xC0, 0x60});
    // After the two $FF bytes that mark the format, the segment gives $2000 as its start and $1FFF
    // as its end. The message says "at byte 2" because those two marker bytes come before it.
    const std::string backwards = Write("back.xex", {0xFF, 0xFF, 0x00, 0x20, 0xFF, 0x1F});
    const Case cases[] = {
        {"--all-segments of a PRG", {"--all-segments", prg}, 2,
         "kelvane-list: --all-segments is for an XEX file or a binary file of an ATR disk; " + prg + " is neither"},
        {"--all-segments of the boot", {"--all-segments", "--file", "#boot", dos}, 2,
         "kelvane-list: --all-segments is for an XEX file or a binary file of an ATR disk; ATR image " + dos +
             ", file \"#boot\" is neither"},
        {"an XEX ending before its start", {"--all-segments", backwards}, 1,
         "not .xex file:" + backwards + ": segment 1 (at byte 2) ends at $1FFF, before its start $2000"},
        {"a chain that loops", {loop}, 1,
         "ATR image " + loop + ", file \"GAME.XEX\": the chain loops back to sector 4 from sector 5, after 2 sectors"},
        {"a disk of no binary file", {notes}, 2,
         "kelvane-list: ATR image " + notes + " holds no binary file; --file chooses one of:"},
    };
    for (const Case &c : cases) {
        const ListerRun run = List(c.args);
        EXPECT_EQ(run.code, c.code) << c.what << ": " << run.err;
        // Only the first line is compared; a list of files or the usage may follow it. If there is
        // no line end, find gives npos and substr takes the whole text.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.message) << c.what;
    }
}

} // namespace
