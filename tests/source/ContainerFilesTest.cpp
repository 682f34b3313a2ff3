// Programs on the disk images cc1541 writes, on a tape, on a cartridge and on Apple II and BBC
// disks built from their layouts, as a user gets them:
// listed, chosen and written as source that every assembler rebuilds byte for byte.

#include "Assemble.h"
#include "AppleBbcImages.h"
#include "ContainerImages.h"

#include "Lister.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string Fixtures = FIXTURES;

using ContainerFiles = SourceFolderTest;

struct ListerRun {
    int code = 0;
    std::string out, err;
};

ListerRun List(const std::vector<std::string> &args)
{
    ListerRun run;
    run.code = RunLister(args, run.out, run.err);
    return run;
}

// The source of `args` in every format, each assembled: the bytes must be `expected`.
void ExpectRebuilt(const std::vector<std::string> &args, const std::string &expected, const std::string &dir,
                   const std::string &what)
{
    for (const SourceFormat format : AllFormats) {
        std::vector<std::string> withFormat = {"--format", std::string(SourceFormatName(format))};
        withFormat.insert(withFormat.end(), args.begin(), args.end());
        const ListerRun run = List(withFormat);
        ASSERT_EQ(run.code, 0) << what << ": " << run.err;
        const Assembled assembled = Assemble(format, run.out, dir);
        EXPECT_TRUE(assembled.ok) << what << " (" << SourceFormatName(format) << "): " << assembled.log;
        EXPECT_EQ(assembled.bytes, expected) << what << " (" << SourceFormatName(format) << ")";
    }
}

// A line of --list for a file of `bytes` bytes as the drive stores them, 254 in a block.
std::string Line(const std::string &place, const std::string &name, const std::string &type, std::size_t bytes,
                 const std::string &load)
{
    const std::size_t blocks = (bytes + 253) / 254;
    std::string size = std::to_string(blocks) + (blocks == 1 ? " block" : " blocks");
    size.resize(12, ' ');
    std::string quoted = "\"" + name + "\"";
    quoted.resize(18, ' ');
    return place + "   " + quoted + " " + type + "   " + size + " " + load + "\n";
}

TEST_F(ContainerFiles, ProgramsOnEveryKindOfDiskAreListedAndRebuilt)
{
    if (std::system("command -v cc1541 > /dev/null") != 0)
        GTEST_SKIP() << "cc1541 is not installed (scripts/deps installs it)";
    // Two programs: one of many blocks at the BASIC start, one small at $C000 kept on the last
    // tracks where the disk has them (a 40-track disk's extra tracks, a D71's second side).
    const std::string hello = dir + "/hello.prg";
    WriteWholeFile(dir + "/hello.c", "#include <stdio.h>\nint main(void) { printf(\"hello from a disk\\n\"); return 0; }\n");
    ASSERT_EQ(std::system(("cl65 -O -t c64 -o '" + hello + "' '" + dir + "/hello.c' 2>&1").c_str()), 0);
    const std::string border = Fixtures + "/border.prg";
    WriteWholeFile(dir + "/notes.txt", "NOTES ARE NO PROGRAM\r");
    const std::string helloBytes = ReadWholeFile(hello);
    const std::string borderBytes = ReadWholeFile(border);

    struct Kind {
        const char *what;
        const char *name;
        const char *options; // of cc1541: the tracks, and where the second program goes
        const char *title;
    };
    const Kind kinds[] = {
        {"D64 image", "disk.d64", "-r 31", "35 tracks"},
        {"D64 image", "disk40.d64", "-4 -r 36", "40 tracks"},
        {"D71 image", "disk.d71", "-r 36", "70 tracks"},
        {"D81 image", "disk.d81", "-r 41", "80 tracks"},
    };
    for (const Kind &kind : kinds) {
        const std::string image = dir + "/" + kind.name;
        const std::string command = "cc1541 -q -n KELVANE -i 64 -f HELLO -w '" + hello + "' " + kind.options +
                                    " -f BORDER -w '" + border + "' -T SEQ -f NOTES -w '" + dir + "/notes.txt' '" + image +
                                    "' > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<std::string> images = {image};
        if (std::string(kind.name) == "disk.d64") { // the same with a byte of error code per sector
            const std::string withErrors = dir + "/errors.d64";
            WriteWholeFile(withErrors, ReadWholeFile(image) + std::string(683, '\x01'));
            images.push_back(withErrors);
        }
        for (const std::string &path : images) {
            const std::string what = std::string(kind.what) + " " + path;
            const ListerRun listed = List({"--list", path});
            EXPECT_EQ(listed.code, 0) << what << ": " << listed.err;
            EXPECT_EQ(listed.out, std::string(kind.what) + " " + path + ": \"KELVANE\" 64, " + kind.title +
                                      (path == images.back() && images.size() > 1 ? ", with error bytes" : "") + "\n" +
                                      Line("#1", "HELLO", "PRG", helloBytes.size(), "$0801") +
                                      Line("#2", "BORDER", "PRG", borderBytes.size(), "$C000") +
                                      Line("#3", "NOTES", "SEQ", 21, "-"))
                << what;
            ExpectRebuilt({"--file", "hello", path}, helloBytes.substr(2), dir, what + ", HELLO");
            ExpectRebuilt({"--file", "#2", path}, borderBytes.substr(2), dir, what + ", BORDER");
        }
    }
}

TEST_F(ContainerFiles, TheOnlyProgramIsReadWithoutFileAndItsCountsChecked)
{
    if (std::system("command -v cc1541 > /dev/null") != 0)
        GTEST_SKIP() << "cc1541 is not installed (scripts/deps installs it)";
    const std::string border = Fixtures + "/border.prg";
    const std::string image = dir + "/lying.d64";
    // A block count that lies, and a second file of the same name.
    const std::string command = "cc1541 -q -m -B 99 -f BORDER -w '" + border + "' -N -f BORDER -w '" + border + "' '" + image +
                                "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const ListerRun run = List({"--file", "BORDER", image});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, image + ": warning: 2 files are named \"BORDER\" (#1, #2); #1 is read\n" + image +
                           ": warning: file \"BORDER\": the directory gives 99 blocks, but the chain has 1; the chain is read\n");
    const std::string single = dir + "/single.d64";
    ASSERT_EQ(std::system(("cc1541 -q -f BORDER -w '" + border + "' '" + single + "' > /dev/null").c_str()), 0);
    ExpectRebuilt({single}, ReadWholeFile(border).substr(2), dir, "the only PRG of a disk");
}

TEST_F(ContainerFiles, ATapesFileAndACartridgesBankAreRebuilt)
{
    const std::string program = ReadWholeFile(Fixtures + "/border.prg");
    Tape tape(2);
    tape.Entry(0, 0x0801, 0x0804, {0xA9, 0x01, 0x60}, "FIRST");
    tape.Entry(1, 0xC000, 0xC3C6, Bytes(program.begin() + 2, program.end()), "BORDER"); // an end address that lies
    const std::string tapePath = dir + "/game.t64";
    WriteWholeFile(tapePath, std::string(tape.bytes.begin(), tape.bytes.end()));
    ExpectRebuilt({"--file", "BORDER", tapePath}, program.substr(2), dir, "a T64 file");

    // An Ocean cartridge of two banks: bank 1 holds a program at $8000.
    Bytes cart = Cartridge(5, 0, 0, {{0, 0x8000, 0x2000}, {1, 0x8000, 0x2000}});
    const Bytes code = {0xA9, 0x05, 0x8D, 0x20, 0xD0, 0x4C, 0x00, 0x80};
    std::copy(code.begin(), code.end(), cart.end() - 0x2000);
    const std::string cartPath = dir + "/game.crt";
    WriteWholeFile(cartPath, std::string(cart.begin(), cart.end()));
    ExpectRebuilt({"--bank", "1", "--trace", "--entry", "$8000", cartPath}, std::string(cart.end() - 0x2000, cart.end()), dir,
                  "a CRT bank");
    const ListerRun run = List({"--format", "ca65", "--bank", "1", "--trace", "--entry", "$8000", cartPath});
    EXPECT_NE(run.out.find("names of the Commodore 64: a CRT cartridge is the C64's"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("sta EXTCOL"), std::string::npos) << run.out;
}

// A C program built by cc65 for the Apple II, of several sectors and blocks, on each kind of
// Apple II disk and on a DFS disk: read without --file as the disk's one program.
TEST_F(ContainerFiles, ProgramsOnAppleAndBbcDisksAreRebuilt)
{
    WriteWholeFile(dir + "/hello.c", "#include <stdio.h>\nint main(void) { puts(\"HELLO FROM A DISK\"); return 0; }\n");
    const std::string built = dir + "/hello.as";
    ASSERT_EQ(std::system(("cl65 -O -t apple2 -o '" + built + "' '" + dir + "/hello.c' 2>&1").c_str()), 0);
    // cc65 puts an AppleSingle header of $3A bytes before the program at $0803.
    const std::string program = ReadWholeFile(built).substr(0x3A);
    const Bytes bytes(program.begin(), program.end());
    ASSERT_GT(bytes.size(), 1024u) << "a program of several sectors and blocks";

    Dos33Disk dos;
    dos.Binary(0, "HELLO", 18, 0x0803, bytes);
    ProDosVolume volume;
    const int blocks = static_cast<int>((bytes.size() + 511) / 512);
    volume.Entry(2, 1, 0x1, 0x04, "HELLO", 7, 1, 3, 0); // a text file now, beside the one program
    volume.Entry(8, 1, 0x2, 0x06, "HELLO", 9, blocks + 1, static_cast<unsigned>(bytes.size()), 0x0803);
    for (int i = 0; i < blocks; ++i)
        volume.Index(9, i, 10 + i);
    std::copy(bytes.begin(), bytes.end(), volume.Block(10));
    DfsDisk dfs;
    dfs.File(0, '$', "HELLO", 0x0803, 0x0803, bytes, 2);
    const struct {
        const char *what;
        const char *name;
        Bytes image;
        std::vector<std::string> options;
    } disks[] = {
        {"a DOS 3.3 disk", "hello.dsk", dos.bytes, {}},
        {"a ProDOS volume in ProDOS order", "hello.po", volume.bytes, {}},
        {"a ProDOS volume in DOS order", "hello.do", volume.InDosOrder(), {}},
        {"a DFS disk, traced from its execution address", "hello.ssd", dfs.bytes, {"--trace"}},
    };
    for (const auto &disk : disks) {
        const std::string path = dir + "/" + disk.name;
        WriteWholeFile(path, std::string(disk.image.begin(), disk.image.end()));
        std::vector<std::string> args = disk.options;
        args.push_back(path);
        ExpectRebuilt(args, program, dir, disk.what);
    }
}

} // namespace
