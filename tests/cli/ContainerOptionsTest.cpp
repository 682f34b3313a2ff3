// --list, --file and --bank over disk images, tapes and cartridges built from their layouts:
// which file is read, what the user is told, and each bad image or bad choice refused with a
// message naming the image and the file, and its exit status.

#include "ContainerImages.h"
#include "ListerProcess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Checks how the lister finds, lists, chooses from and refuses disk, tape and cartridge images.
// Images are built in memory, some with one link or directory entry spoilt, saved through Write
// and read back by List, which returns the exit status and both output streams. ThreeFiles gives
// the disk that most tests of choosing share. In the tables, PATH stands for the saved image's
// path and USAGE for the usage text, which Usage takes from the program itself so that the tests
// need no copy of it.
ListerRun List(const std::vector<std::string> &args)
{
    ListerRun run{0, {}, {}};
    run.code = RunLister(args, run.out, run.err);
    return run;
}

// Swaps each PATH in the text for the image's path. The search goes on after the inserted path,
// not from the start, so a folder whose own name contains PATH cannot make the loop run without
// end. The text is taken by value, which leaves the case table unchanged.
std::string Replaced(std::string text, const std::string &path)
{
    for (std::size_t at = text.find("PATH"); at != std::string::npos; at = text.find("PATH", at + path.size()))
        text.replace(at, 4, path);
    return text;
}

class ContainerOptions : public TempFolderTest {
protected:
    std::string Write(const std::string &name, const Bytes &bytes) { return WriteBytes(dir + "/" + name, bytes); }
    // Gets the usage lines by running --help and cutting the text off where the description, "List
    // a 6502", begins. If those words change, find gives npos, the whole help text comes back, and
    // the cases that end in USAGE fail.
    std::string Usage()
    {
        std::string out, err;
        RunLister({"--help"}, out, err);
        return out.substr(0, out.find("List a 6502"));
    }
};

// A disk of two PRG files and a SEQ file: "GAME" (the good disk's), "GAME2" of one block at
// $D000 (LDX #$02, RTS) and "NOTES" along GAME's chain.
Disk ThreeFiles()
{
    // A new disk already holds GAME in entry 0, a PRG at $C000 whose two blocks are track 17
    // sector 0 and then sector 10. The entries added here therefore start at 1.
    Disk disk;
    // Type $82 is a closed PRG file and $81, used for NOTES, a closed SEQ file.
    disk.Entry(1, 0x82, 19, 0, "GAME2", 1);
    // Track 0 in the first byte marks the last block of a chain, and the second byte is then the
    // index of the last byte used: 6, the RTS. Bytes 2 and 3 are the load address $D000, low byte
    // first, which leaves three bytes of program, $D000-$D002.
    const Bytes game2 = {0, 6, 0x00, 0xD0, 0xA2, 0x02, 0x60};
    std::copy(game2.begin(), game2.end(), disk.At(19, 0));
    // NOTES starts at the same block as GAME, so both files have the same bytes and differ only in
    // their type.
    disk.Entry(2, 0x81, 17, 0, "NOTES", 2);
    return disk;
}

TEST_F(ContainerOptions, ListWritesTheDirectoryOneFileALine)
{
    const std::string path = Write("three.d64", ThreeFiles().bytes);
    const ListerRun run = List({"--list", path});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // NOTES has a dash for its address because a SEQ file has no load address, although its first
    // two bytes are the ones GAME uses as $C000.
    EXPECT_EQ(run.out, "D64 image " + path + ": \"TEST\" {$00}{$00}, 35 tracks\n"
                       "#1   \"GAME\"             PRG   2 blocks     $C000\n"
                       "#2   \"GAME2\"            PRG   1 block      $D000\n"
                       "#3   \"NOTES\"            SEQ   2 blocks     -\n");
}

// Each case: the image, the options, and the first row of the listing read.
TEST_F(ContainerOptions, FileChoosesByNamePatternOrPlace)
{
    struct Case {
        const char *what;
        std::vector<std::string> options;
        std::string firstRow;
    };
    // "G*" fits GAME and GAME2 and takes the first in the directory, while "?AME?" needs five
    // characters and so fits GAME2 alone. NOTES needs --start, having no load address; its first
    // byte is then content, the $00 that is the low byte of $C000 in GAME, and it lists as BRK.
    const Case cases[] = {
        {"a name", {"--file", "GAME2"}, "D000 LDX #$02"},
        {"letters of either case", {"--file", "game"}, "C000 NOP"},
        {"a pattern: the first that matches", {"--file", "G*"}, "C000 NOP"},
        {"a pattern of one character", {"--file", "?AME?"}, "D000 LDX #$02"},
        {"a place", {"--file", "#2"}, "D000 LDX #$02"},
        {"a SEQ file at --start", {"--file", "NOTES", "--start", "$1000"}, "1000 BRK"},
    };
    const std::string path = Write("three.d64", ThreeFiles().bytes);
    for (const Case &c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back(path);
        const ListerRun run = List(args);
        EXPECT_EQ(run.code, 0) << c.what << ": " << run.err;
        // Listing rows end in CR LF, so this cuts out the first row without its line end and
        // compares it whole.
        EXPECT_EQ(run.out.substr(0, run.out.find("\r\n")), c.firstRow) << c.what;
    }
}

TEST_F(ContainerOptions, SourceHeaderAndMarksFileNameTheFileChosen)
{
    const std::string path = Write("three.d64", ThreeFiles().bytes);
    const std::string marks = dir + "/game.marks";
    const std::string include = dir + "/game.inc";
    const std::string vice = dir + "/game.lbl";
    // Labels are saved twice in one run: the "ca65:" prefix names the format of the first file,
    // and the second is given by path alone.
    const ListerRun run = List({"--format", "acme", "--file", "gam?2", "--save-marks", marks, "--mark", "code:$D000",
                                "--save-labels", "ca65:" + include, "--save-labels", vice, path});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("; input: " + path + " (D64 image), $D000-$D002 loaded\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("; D64 image " + path + ", file \"GAME2\" (#2 of 3): PRG, 1 block, at $D000\n"),
              std::string::npos)
        << run.out;
    // An rfind that may only match at position 0 tests whether the text starts with these words.
    // The line gives the name from the directory, GAME2, not the pattern gam?2 that was typed.
    EXPECT_EQ(ReadAll(marks).rfind("# D64 image " + path + ", file \"GAME2\"\n", 0), 0u) << ReadAll(marks);
    // A label file names it where its format has a comment line, and reads back all the same.
    EXPECT_EQ(ReadAll(include).rfind("; D64 image " + path + ", file \"GAME2\"\n", 0), 0u) << ReadAll(include);
    EXPECT_EQ(ReadAll(vice).find("D64"), std::string::npos) << ReadAll(vice);
    // The include file written by the first run is read back as labels, so its comment line must
    // not be taken for a bad label.
    const ListerRun again = List({"--format", "acme", "--file", "gam?2", "--labels", include, path});
    EXPECT_EQ(again.code, 0) << again.err;
}

TEST_F(ContainerOptions, TwoFilesOfOneNameReadTheFirstWithAWarning)
{
    Disk disk = ThreeFiles();
    disk.Entry(1, 0x82, 17, 10, "GAME", 1); // the second block alone: no load address of $C000
    // Byte 2 is the first after the block's link and so the low byte of the second GAME's load
    // address. The block is also the second one of the first GAME, whose contents change with it;
    // that does no harm, as only the first row's address is compared.
    disk.At(17, 10)[2] = 0x00;
    const std::string path = Write("twice.d64", disk.bytes);
    const ListerRun run = List({"--file", "GAME", path});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, 4), "C000");
    // The warning gives the places of both files, so the user can reach the other one with --file
    // '#2'.
    EXPECT_EQ(run.err, path + ": warning: 2 files are named \"GAME\" (#1, #2); #1 is read\n");
    // Listing reads no file, so its warning is worded differently: it says which one --file would
    // read.
    const ListerRun listed = List({"--list", path});
    EXPECT_EQ(listed.err, path + ": warning: 2 files are named \"GAME\" (#1, #2); --file reads the first\n");
}

// Each case: the file, the options, the exit status and what standard error says (PATH for the
// image's path, USAGE for the usage lines).
TEST_F(ContainerOptions, EachBadImageOrChoiceIsRefusedNamingTheImageAndTheFile)
{
    Disk loop;
    // The second block of GAME points back to the first, so the loop is found after both blocks
    // have been read.
    loop.Link(17, 10, 17, 0);
    Disk outside;
    // The disk has 35 tracks, so a link to track 40 leads off it.
    outside.Link(17, 0, 40, 1);
    Disk directoryLoop;
    // The directory sector at track 18 sector 1 points to itself; --list has to notice this
    // without reading a file.
    directoryLoop.Link(18, 1, 18, 1);
    Disk noBlocks;
    // Track 0 sector 0 as the first block means that the entry leads to no data at all.
    noBlocks.Entry(0, 0x82, 0, 0, "GAME", 0);
    Disk onlySeq;
    // Entry 0 is GAME's, so replacing it leaves a disk with a single SEQ file.
    onlySeq.Entry(0, 0x81, 17, 0, "NOTES", 2);
    Disk empty;
    // Type $00 marks an unused directory entry, so the disk is well formed but has no file.
    empty.Entry(0, 0x00, 0, 0, "", 0);
    // Two banks of $2000 bytes, 8 KiB each, share the address $8000, so only the bank number tells
    // them apart.
    const Bytes cart = Cartridge(5, 0, 0, {{0, 0x8000, 0x2000}, {1, 0x8000, 0x2000}});
    const Bytes prg = {0x00, 0xC0, 0x60};
    struct Case {
        const char *what;
        std::string name;
        Bytes file;
        std::vector<std::string> options;
        int code;
        std::string err;
    };
    // Images that cannot be read end with status 1 and a message alone. Choices that cannot be met
    // end with 2, mostly list what could have been chosen, and close with the usage. The same
    // three-file disk serves several cases, each time written anew under the same name.
    const Case cases[] = {
        {"a chain that loops", "loop.d64", loop.bytes, {}, 1,
         "D64 image PATH, file \"GAME\": the chain loops back to track 17 sector 0 from track 17 sector 10, after 2 blocks\n"},
        {"a chain that leaves the disk", "out.d64", outside.bytes, {}, 1,
         "D64 image PATH, file \"GAME\": the chain leaves the disk at track 40 sector 1, from track 17 sector 0\n"},
        {"a directory that loops", "dir.d64", directoryLoop.bytes, {"--list"}, 1,
         "D64 image PATH: the directory loops back to track 18 sector 1 from track 18 sector 1\n"},
        {"a file of no blocks", "none.d64", noBlocks.bytes, {}, 1,
         "D64 image PATH, file \"GAME\": a file of no blocks: its directory entry names no first block\n"},
        {"a wrong size", "short.d64", Bytes(1000, 0), {}, 1,
         "D64 image PATH: an image of 1000 bytes, where one of the kind has 174848 or 175531 bytes for 35 tracks, 196608 or "
         "197376 for 40\n"},
        {"an empty image", "empty.d64", {}, {}, 1, "Empty file:PATH\n"},
        {"a disk of no file", "blank.d64", empty.bytes, {}, 1, "D64 image PATH: it holds no file\n"},
        {"two programs and no --file", "three.d64", ThreeFiles().bytes, {}, 2,
         "kelvane-list: D64 image PATH holds 2 PRG files; --file chooses one of:\n"
         "  #1   \"GAME\"             PRG   2 blocks     $C000\n"
         "  #2   \"GAME2\"            PRG   1 block      $D000\nUSAGE"},
        {"no program and no --file", "seq.d64", onlySeq.bytes, {}, 2,
         "kelvane-list: D64 image PATH holds no PRG file; --file chooses one of:\n"
         "  #1   \"NOTES\"            SEQ   2 blocks     -\nUSAGE"},
        {"a name no file has", "three.d64", ThreeFiles().bytes, {"--file", "X*"}, 2,
         "kelvane-list: --file 'X*': no file of D64 image PATH matches; it holds:\n"
         "  #1   \"GAME\"             PRG   2 blocks     $C000\n"
         "  #2   \"GAME2\"            PRG   1 block      $D000\n"
         "  #3   \"NOTES\"            SEQ   2 blocks     -\nUSAGE"},
        {"a place past the last", "three.d64", ThreeFiles().bytes, {"--file", "#4"}, 2,
         "kelvane-list: --file '#4': no file of D64 image PATH matches; it holds:\n"
         "  #1   \"GAME\"             PRG   2 blocks     $C000\n"
         "  #2   \"GAME2\"            PRG   1 block      $D000\n"
         "  #3   \"NOTES\"            SEQ   2 blocks     -\nUSAGE"},
        {"--bank of a disk", "game.d64", Disk().bytes, {"--bank", "1"}, 2,
         "kelvane-list: --bank is for --platform nes or a CRT cartridge, not D64 image PATH\nUSAGE"},
        {"--file of a PRG", "game.prg", prg, {"--file", "GAME"}, 2,
         "kelvane-list: --file is for a disk image or a tape (D64, D71, D81, T64, ATR, DSK, DO, PO, SSD, DSD); PATH is none\nUSAGE"},
        {"--list of a PRG", "game.prg", prg, {"--list"}, 2,
         "kelvane-list: --list is for a disk image, a tape or a cartridge (D64, D71, D81, T64, CRT, ATR, DSK, DO, PO, SSD, DSD); "
         "PATH is none\nUSAGE"},
        {"--list with -o", "game.d64", Disk().bytes, {"--list", "-o", "x"}, 2,
         "kelvane-list: --list writes the directory to standard output and nothing else\nUSAGE"},
        {"a bank the cartridge lacks", "ocean.crt", cart, {"--bank", "2"}, 2,
         "kelvane-list: --bank 2: CRT cartridge PATH has no such bank; it has:\n"
         "  #1   bank 0             ROM   8 KiB        $8000\n"
         "  #2   bank 1             ROM   8 KiB        $8000\nUSAGE"},
        {"--file of a cartridge", "ocean.crt", cart, {"--file", "X"}, 2,
         "kelvane-list: --file: CRT cartridge PATH holds banks, not files; --bank chooses one:\n"
         "  #1   bank 0             ROM   8 KiB        $8000\n"
         "  #2   bank 1             ROM   8 KiB        $8000\nUSAGE"},
    };
    // The usage is fetched once, before the loop, because it does not depend on the case.
    const std::string usage = Usage();
    for (const Case &c : cases) {
        const std::string path = Write(c.name, c.file);
        std::vector<std::string> args = c.options;
        args.push_back(path);
        const ListerRun run = List(args);
        EXPECT_EQ(run.code, c.code) << c.what;
        std::string expected = Replaced(c.err, path);
        // Cases with status 1 have no USAGE in their text and are compared without this step.
        if (const std::size_t at = expected.find("USAGE"); at != std::string::npos)
            expected.replace(at, 5, usage);
        // The whole of standard error is compared, so a further warning or a missing usage text
        // also fails the case.
        EXPECT_EQ(run.err, expected) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
    }
}

TEST_F(ContainerOptions, ImagesAreFoundByTheirContentsUnderAnyName)
{
    // The banks lie at different addresses here, $8000 and $A000, so the header shows by its range
    // which one was read.
    const Bytes cart = Cartridge(5, 0, 0, {{0, 0x8000, 0x2000}, {1, 0xA000, 0x2000}});
    struct Case {
        const char *what;
        std::string name;
        Bytes file;
        std::vector<std::string> options;
        std::string header; // the line of the source's header that says what was read
    };
    // The names .img and .bin say nothing of the format, so these images must be known by size or
    // signature. Without --bank the first bank is read, and the header adds that another can be
    // chosen.
    const Case cases[] = {
        {"a D64 by its size", "disk.img", Disk().bytes, {},
         "; D64 image PATH, file \"GAME\" (#1 of 1): PRG, 2 blocks, at $C000\n"},
        {"a CRT by its signature", "cart.bin", cart, {},
         "; CRT cartridge PATH, bank 0 (#1 of 2): ROM $8000-$9FFF, at $8000; 2 banks, --bank chooses another\n"},
        {"a CRT's second bank", "cart.crt", cart, {"--bank", "1"}, "; CRT cartridge PATH, bank 1 (#2 of 2): ROM $A000-$BFFF, at $A000\n"},
    };
    for (const Case &c : cases) {
        const std::string path = Write(c.name, c.file);
        std::vector<std::string> args = {"--format", "ca65"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(path);
        const ListerRun run = List(args);
        EXPECT_EQ(run.code, 0) << c.what << ": " << run.err;
        EXPECT_NE(run.out.find(Replaced(c.header, path)), std::string::npos) << c.what << "\n" << run.out;
    }
}

TEST_F(ContainerOptions, ATapeWhoseEndAddressLiesIsReadToTheNextFileWithAWarning)
{
    Tape tape(1);
    // The end address is the one after the last byte, so $C3C6 claims $0801-$C3C5, or 48069 bytes,
    // where the tape holds 3.
    tape.Entry(0, 0x0801, 0xC3C6, {0xA9, 0x01, 0x60}, "ONE");
    const std::string path = Write("game.t64", tape.bytes);
    const ListerRun run = List({path});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, path + ": warning: file \"ONE\": the directory gives $0801-$C3C5, but 3 bytes lie between its offset "
                              "and the next file or the tape's end; those are read\n");
    // Only the 3 bytes present may be listed: a two-byte LDA at $0801 and an RTS at $0803, with
    // nothing made up to reach the claimed end.
    EXPECT_EQ(run.out, "0801 LDA #$01\r\n0803 RTS\r\n");
}

} // namespace
