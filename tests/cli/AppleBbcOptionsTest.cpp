// --list and --file over Apple II and BBC Micro disks built from their layouts: the machine
// each disk implies, the path of a file in a ProDOS subdirectory, a DFS execution address
// traced, and bad disks refused naming the image and the file.

#include "AppleBbcImages.h"
#include "ListerProcess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds small disk images in memory, some of them broken on purpose, and checks what the lister
// prints and returns for them. Each test holds a table of cases; a loop saves the image under the
// case's name through Write, hands the options and the path to List, and compares the exit status,
// standard output and standard error. Expected texts hold the word PATH where the image's path
// belongs, because the folder is known only at run time, and the loop swaps it in before
// comparing. List starts from empty texts on each call, so no run sees the output of another.
ListerRun List(const std::vector<std::string> &args)
{
    ListerRun run{0, {}, {}};
    run.code = RunLister(args, run.out, run.err);
    return run;
}

class AppleBbcOptions : public TempFolderTest {
protected:
    std::string Write(const std::string &name, const Bytes &bytes) { return WriteBytes(dir + "/" + name, bytes); }
};

// HELLO: STA SPKR, RTS at $6000.
Dos33Disk Speaker()
{
    // A new disk already has a HELLO at $6000 in entry 0, as the two-program case further down
    // relies on. Writing entry 0 again replaces it, so this disk still holds a single B file.
    Dos33Disk disk;
    // Track 18 holds the file's track/sector list, the one the looping-list case links to itself.
    // The first three bytes are STA $C030 with the address low byte first, and the 4 bytes are the
    // $0004 that the source header reports.
    disk.Binary(0, "HELLO", 18, 0x6000, {0x8D, 0x30, 0xC0, 0x60});
    return disk;
}

// The output is compared whole, so the column widths, singular and plural (1 byte, 3 blocks) and
// the dash a directory shows for its address are all part of what is tested.
TEST_F(AppleBbcOptions, ListWritesEachDisksCatalogue)
{
    DfsDisk dfs;
    // One byte, loaded and run at $1900, with its data in sector 2, the first sector after the two
    // of the DFS catalogue.
    dfs.File(0, '$', "GAME", 0x1900, 0x1900, {0x60}, 2);
    const struct {
        const char *name;
        Bytes image;
        std::string out;
    } cases[] = {
        {"hello.dsk", Speaker().bytes, "Apple II disk PATH: DOS 3.3 volume 254, 35 tracks\n"
                                       "#1   \"HELLO\"            B     2 sectors    $6000\n"},
        {"volume.po", ProDosVolume().bytes, "Apple II disk PATH: ProDOS volume /TEST, 280 blocks, in ProDOS order\n"
                                            "#1   \"HELLO\"            BIN   1 block      $6000\n"
                                            "#2   \"GAMES\"            DIR   1 block      -\n"
                                            "#3   \"GAMES/LOADER\"     SYS   3 blocks     $2000\n"},
        {"game.ssd", dfs.bytes, "DFS disk PATH: \"TESTDISK\", 400 sectors, no boot\n"
                                "#1   \"GAME\"                   1 byte       $1900 run $1900\n"},
    };
    for (const auto &c : cases) {
        const std::string path = Write(c.name, c.image);
        const ListerRun run = List({"--list", path});
        EXPECT_EQ(run.code, 0) << c.name << ": " << run.err;
        std::string expected = c.out;
        // Each expected text must hold PATH, and only once: without it find gives npos and replace
        // throws, and a second one would be left as it is.
        expected.replace(expected.find("PATH"), 4, path);
        EXPECT_EQ(run.out, expected) << c.name;
    }
}

// Each case: the image, the options, and lines the source must hold (PATH for the image's path).
TEST_F(AppleBbcOptions, EachDiskImpliesItsMachineAndReadsItsFileAtItsAddress)
{
    DfsDisk dfs;
    // LDA #$41, JSR OSWRCH, RTS at $1900, run at $1900; a text file beside it.
    dfs.File(0, '$', "GAME", 0x1900, 0x1900, {0xA9, 0x41, 0x20, 0xEE, 0xFF, 0x60}, 2);
    // The disk now holds two files, yet its case gives no --file: !BOOT must not count as machine
    // code, which leaves GAME as the only choice.
    dfs.File(0, '$', "!BOOT", 0, 0xFFFFFF, {'*', 'R', 'U', 'N', 13}, 3);
    ProDosVolume volume;
    const Bytes spkr = {0x8D, 0x30, 0xC0, 0x60};
    // Block 10 is where the data of GAMES/LOADER begins, so these bytes become its first
    // instructions at $2000. They must go in before the table below calls InDosOrder. The file's
    // 600 bytes need two blocks of 512, and its index block makes the 3 blocks the header reports.
    std::copy(spkr.begin(), spkr.end(), volume.Block(10));
    const struct {
        const char *what;
        const char *name;
        Bytes image;
        std::vector<std::string> options;
        std::vector<std::string> lines;
    } cases[] = {
        {"a DOS 3.3 disk's one B file", "hello.do", Speaker().bytes, {},
         {"; Apple II disk PATH, file \"HELLO\" (#1 of 1): B, 2 sectors, $0004 bytes, at $6000\n",
          "; names of the Apple II, whose disk it is; --platform chooses another\n", "sta SPKR"}},
        {"a ProDOS file in a subdirectory, in DOS order", "volume.dsk", volume.InDosOrder(), {"--file", "games/loader"},
         {"; Apple II disk PATH, file \"GAMES/LOADER\" (#3 of 3): SYS, 3 blocks, 600 bytes, at $2000\n", "sta SPKR"}},
        {"a DFS disk's one machine-code file, traced from its execution address", "game.ssd", dfs.bytes, {"--trace"},
         {"; DFS disk PATH, file \"GAME\" (#1 of 2): 6 bytes from sector 2, run $1900, at $1900\n",
          "; names of the Acorn BBC Micro, whose disk it is; --platform chooses another\n",
          "traced from $1900 (execution address)", "jsr OSWRCH"}},
    };
    for (const auto &c : cases) {
        const std::string path = Write(c.name, c.image);
        std::vector<std::string> args = {"--format", "ca65"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(path);
        const ListerRun run = List(args);
        // A failed run ends the test here, since the source lines looked for below would not be
        // there.
        ASSERT_EQ(run.code, 0) << c.what << ": " << run.err;
        EXPECT_EQ(run.err, "") << c.what;
        // The line is copied because PATH is replaced in it; a line without PATH is looked for as
        // it stands. It may be anywhere in the source, so the rest of the layout can change
        // without breaking this test.
        for (std::string line : c.lines) {
            if (const std::size_t at = line.find("PATH"); at != std::string::npos)
                line.replace(at, 4, path);
            EXPECT_NE(run.out.find(line), std::string::npos) << c.what << ": " << line << "\n" << run.out;
        }
    }
    // A --platform given wins over the disk's machine.
    const std::string path = Write("hello.dsk", Speaker().bytes);
    // The program still stores to $C030, but under c64 neither the header nor the operand may use
    // the Apple II's names.
    const ListerRun run = List({"--format", "ca65", "--platform", "c64", path});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.find("names of the Apple II"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("SPKR"), std::string::npos) << run.out;
}

// Each case: the file, the options, the exit status and what standard error says (PATH for the
// image's path).
TEST_F(AppleBbcOptions, EachBadDiskOrChoiceIsRefusedNamingTheImageAndTheFile)
{
    Dos33Disk looping;
    // The catalog sector is linked to itself, so a reader that kept no record of the sectors it
    // had visited would go round without end.
    looping.Link(17, 15, 17, 15);
    Dos33Disk lists;
    lists.Link(18, 0, 18, 0);
    Dos33Disk two;
    // Entry 1 joins the HELLO the disk already has in entry 0, so two B files are there to choose
    // from.
    two.Binary(1, "HELLO2", 19, 0x7000, {0x60});
    ProDosVolume outside;
    // Entry 1 of the index at block 9, which stands for the file's second data block, now names
    // block 5000 on a volume of 280 blocks.
    outside.Index(9, 1, 5000);
    DfsDisk cut;
    cut.File(0, '$', "GAME", 0x1900, 0x1900, Bytes(600, 0x60), 2);
    Bytes cutBytes = cut.bytes;
    // The 600 bytes fill sectors 2 and 3 and 88 bytes of sector 4. Keeping 4 * 256 = 1024 bytes
    // leaves sectors 0 to 3, so the catalogue can be read but the file lacks its last sector.
    cutBytes.resize(4 * 256);
    const struct {
        const char *what;
        const char *name;
        Bytes image;
        std::vector<std::string> options;
        int code;
        std::string err;
    } cases[] = {
        {"a catalog that loops", "loop.dsk", looping.bytes, {"--list"}, 1,
         "Apple II disk PATH: the catalog loops back to track 17 sector 15 from track 17 sector 15\n"},
        {"track/sector lists that loop", "lists.dsk", lists.bytes, {}, 1,
         "Apple II disk PATH, file \"HELLO\": the chain of track/sector lists loops back to track 18 sector 0 from track 18 "
         "sector 0\n"},
        {"an index naming a block outside", "out.po", outside.bytes, {"--file", "GAMES/*"}, 1,
         "Apple II disk PATH, file \"GAMES/LOADER\": block 5000, named by the index at block 9, lies outside the image of 280 "
         "blocks\n"},
        {"an image cut short", "cut.ssd", cutBytes, {}, 1,
         "DFS disk PATH, file \"GAME\": the image ends early: the file runs to sector 4, but sector 4 lies past the image's "
         "end\n"},
        {"a wrong size", "short.po", Bytes(1000, 0), {}, 1,
         "Apple II disk PATH: an image of 1000 bytes, where a 5.25\" disk has 143360 and a ProDOS volume a multiple of 512 "
         "from 1536 on\n"},
        {"two programs and no --file", "two.dsk", two.bytes, {}, 2,
         "kelvane-list: Apple II disk PATH holds 2 B files; --file chooses one of:\n"
         "  #1   \"HELLO\"            B     2 sectors    $6000\n"
         "  #2   \"HELLO2\"           B     2 sectors    $7000\n"},
        {"two ProDOS programs and no --file", "two.po", ProDosVolume().bytes, {}, 2,
         "kelvane-list: Apple II disk PATH holds 2 BIN or SYS files; --file chooses one of:\n"
         "  #1   \"HELLO\"            BIN   1 block      $6000\n"
         "  #3   \"GAMES/LOADER\"     SYS   3 blocks     $2000\n"},
    };
    for (const auto &c : cases) {
        const std::string path = Write(c.name, c.image);
        std::vector<std::string> args = c.options;
        args.push_back(path);
        const ListerRun run = List(args);
        // The cases expect 1 for an image that cannot be read and 2 where the user still has to
        // choose a file.
        EXPECT_EQ(run.code, c.code) << c.what;
        std::string expected = c.err;
        expected.replace(expected.find("PATH"), 4, path);
        // A usage error ends with the usage lines.
        EXPECT_EQ(run.err.substr(0, expected.size()), expected) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
    }
}

} // namespace
