// The readers of Apple II disks (DOS 3.3 and ProDOS, in either sector order) and of the BBC
// Micro's DFS disks, over images built here from the published layouts: what each lists and
// reads, and every kind of bad image refused with its own message, or read with a warning
// where the bytes still say what the file is.

#include "AcornDfs.h"
#include "AppleBbcImages.h"
#include "AppleDisk.h"
#include "Container.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds small Apple II and BBC Micro disk images in memory, runs them through a list function and
// then a read function, and compares exact text, bytes and addresses. Most tests either read a
// good image or damage one field of a good image per table row. ReadNamed carries an image through
// both steps into a Read, and OutcomeOf boils that down to one problem or one warning for the
// tables. An entry handed to a reader comes from a listing of the same image, so listing has to
// succeed first.
struct Read {
    ContainerListing listing;
    ContainerFile file;
};

// The listing, and the entry named `name` read (or the first where no name is given).
Read ReadNamed(const Bytes &image, ContainerListing (*list)(ImageBytes), ContainerFile (*read)(ImageBytes, const ContainerEntry &),
               const char *name = nullptr)
{
    Read result;
    result.listing = list(image);
    // A refused or empty listing returns before any entry is touched, since front() on an empty
    // vector is undefined. The file then keeps its default state, and a refusal is found in
    // listing.problem.
    if (!result.listing.ok || result.listing.entries.empty())
        return result;
    // The entry points into result.listing.entries, so the listing must stay unchanged until the
    // read below is done.
    const ContainerEntry *entry = name == nullptr ? &result.listing.entries.front() : ChooseEntry(result.listing, name);
    // A name that matches no entry becomes the file's problem, so a mistyped name in a table shows
    // up as a mismatch in the message rather than as a null dereference.
    if (entry != nullptr)
        result.file = read(image, *entry);
    else
        result.file.problem = std::string("no entry ") + name;
    return result;
}

// Renders each entry as its printed line, so a comparison checks numbering, column widths, type,
// size and address at once. A change to the layout in EntryLine breaks these tests as well.
std::vector<std::string> Lines(const ContainerListing &listing)
{
    std::vector<std::string> lines;
    for (const ContainerEntry &entry : listing.entries)
        lines.push_back(EntryLine(entry, false));
    return lines;
}

// What a bad image gives: its problem (of the directory or the file), or the file read with
// its first warning.
struct Outcome {
    // Either this or the warning is filled, not both: OutcomeOf leaves the warning empty as soon
    // as there is a problem. Both are empty for an image read without complaint.
    std::string problem;
    std::string warning;
};

// Looks for trouble in the order the work was done: the listing's problem, then the file's, then
// the first warning. Warnings that accompany a problem are dropped, so a table row that expects a
// problem expects an empty warning.
Outcome OutcomeOf(const Read &read)
{
    if (!read.listing.ok)
        return {read.listing.problem, ""};
    if (!read.file.ok)
        return {read.file.problem, ""};
    std::vector<std::string> warnings = read.listing.warnings;
    // The listing's warnings go ahead of the file's, so where both have some, front() gives one
    // about the directory. Later ones are not compared, and a row should therefore cause one
    // warning or expect the first.
    warnings.insert(warnings.end(), read.file.warnings.begin(), read.file.warnings.end());
    return {"", warnings.empty() ? std::string() : warnings.front()};
}

TEST(AppleDos33, AGoodDiskListsAndReadsItsBinaryFile)
{
    const Dos33Disk disk;
    const Read read = ReadNamed(disk.bytes, ListAppleDisk, ReadAppleDiskFile);
    ASSERT_TRUE(read.listing.ok) << read.listing.problem;
    EXPECT_EQ(read.listing.title, "DOS 3.3 volume 254, 35 tracks");
    // The 2 sectors are the track/sector list at track 18 sector 0 and the one data sector it
    // names, although the program has just three bytes.
    EXPECT_EQ(Lines(read.listing), (std::vector<std::string>{"#1   \"HELLO\"            B     2 sectors    $6000"}));
    ASSERT_TRUE(read.file.ok) << read.file.problem;
    // The data sector opens with a header of four bytes, address then length, both low byte first.
    // They give $6000 and $0003 and are left out of the file's bytes.
    EXPECT_EQ(read.file.bytes, (Bytes{0xA9, 0x01, 0x60}));
    EXPECT_EQ(read.file.loadAddress, 0x6000);
    EXPECT_EQ(read.file.platform, "apple2");
    EXPECT_EQ(read.file.detail, "B, 2 sectors, $0003 bytes");
    EXPECT_TRUE(read.file.warnings.empty());
}

TEST(AppleDos33, EachBadDiskIsRefusedOrWarnedAboutByItsOwnMessage)
{
    struct Case {
        const char *what;
        // A lambda that captures nothing converts to this plain function pointer, so a row can
        // change only the disk it is handed.
        void (*spoil)(Dos33Disk &);
        Outcome outcome;
    };
    // The expected numbers follow from the damage. Setting byte 3 of the data sector to 2 turns
    // the length $0003 into $0203, while one sector holds 256 - 4 = 252 bytes after the header.
    // Three bytes from $FFFE would end at $10000, one past the top of memory. Clearing byte 2
    // makes the length 0, because its high byte is 0 already.
    const Case cases[] = {
        {"a catalog that loops", [](Dos33Disk &d) { d.Link(17, 15, 17, 15); },
         {"the catalog loops back to track 17 sector 15 from track 17 sector 15", ""}},
        {"a catalog that leaves the disk", [](Dos33Disk &d) { d.Link(17, 15, 40, 0); },
         {"the catalog leaves the disk at track 40 sector 0, from track 17 sector 15", ""}},
        {"a VTOC that names a sector past the track", [](Dos33Disk &d) { d.At(17, 0)[2] = 16; },
         {"neither a DOS 3.3 VTOC at track 17 sector 0 nor a ProDOS volume directory at block 2, in DOS or ProDOS order", ""}},
        {"lists that loop", [](Dos33Disk &d) { d.Link(18, 0, 18, 0); },
         {"the chain of track/sector lists loops back to track 18 sector 0 from track 18 sector 0", ""}},
        {"a first list off the disk", [](Dos33Disk &d) { d.Entry(0, 35, 0, 0x04, "HELLO", 2); },
         {"the chain of track/sector lists leaves the disk at track 35 sector 0, from its catalog entry", ""}},
        {"a next list off the disk", [](Dos33Disk &d) { d.Link(18, 0, 20, 16); },
         {"the chain of track/sector lists leaves the disk at track 20 sector 16, from track 18 sector 0", ""}},
        {"a data sector off the disk", [](Dos33Disk &d) { d.Pair(18, 0, 0, 18, 16); },
         {"the track/sector list at track 18 sector 0 names track 18 sector 16, off the disk", ""}},
        {"a file of no sectors", [](Dos33Disk &d) { d.Pair(18, 0, 0, 0, 0); },
         {"a file of no sectors: its track/sector lists name none", ""}},
        {"a length past the sectors", [](Dos33Disk &d) { d.At(18, 1)[3] = 0x02; },
         {"the file ends early: its header gives $0203 bytes at $6000, but its sectors hold 252 after the header", ""}},
        {"a length of 0", [](Dos33Disk &d) { d.At(18, 1)[2] = 0x00; },
         {"its header gives a length of 0: no program follows", ""}},
        {"a file past $FFFF", [](Dos33Disk &d) { d.At(18, 1)[1] = 0xFF, d.At(18, 1)[0] = 0xFE; },
         {"does not fit in memory: $0003 bytes at $FFFE pass $FFFF", ""}},
        {"a sector count that lies", [](Dos33Disk &d) { d.Entry(0, 18, 0, 0x04, "HELLO", 9); },
         {"", "the catalog gives 9 sectors, but its track/sector lists name 2 with themselves; the lists are read"}},
        {"sectors past the length",
         [](Dos33Disk &d) {
             // Two more data sectors join the list, which makes three: 3 * 256 - 4 = 764 bytes
             // after the header, against a length of 3.
             d.Pair(18, 0, 1, 18, 2);
             d.Pair(18, 0, 2, 18, 3);
             // The catalog's count goes up to 4, the list and its three data sectors. Left at 2 it
             // would disagree with the list and bring in a warning about the count, and OutcomeOf
             // keeps just the first warning.
             d.Entry(0, 18, 0, 0x04, "HELLO", 4);
         },
         {"", "its sectors hold 764 bytes after the header, a sector or more past its length $0003; the length is read"}},
    };
    for (const Case &c : cases) {
        // A new disk for each row keeps the damage of one case out of the next.
        Dos33Disk disk;
        c.spoil(disk);
        const Outcome outcome = OutcomeOf(ReadNamed(disk.bytes, ListAppleDisk, ReadAppleDiskFile));
        EXPECT_EQ(outcome.problem, c.outcome.problem) << c.what;
        EXPECT_EQ(outcome.warning, c.outcome.warning) << c.what;
    }
}

TEST(AppleDos33, EveryTypeIsListedAndOnlyBinaryFilesAreProgramsByDefault)
{
    Dos33Disk disk;
    // The added entries share the list at track 18 sector 0 with HELLO. That is enough here, as
    // they differ in the type byte, which is what the listing is checked for.
    disk.Entry(1, 18, 0, 0x00, "NOTES", 2);
    disk.Entry(2, 18, 0, 0x01, "INTEGER", 2);
    disk.Entry(3, 18, 0, 0x02, "APPLESOFT", 2);
    // $84 is the lock bit $80 over the binary type $04. The lock shows as an asterisk before the
    // type and does not stop the file from counting as a program.
    disk.Entry(4, 18, 0, 0x84, "LOCKED", 2);
    disk.Entry(5, 18, 0, 0x48, "NEWB", 2); // the later type $40 beside S
    disk.Entry(6, 0xFF, 0, 0x04, "GONE", 2); // deleted
    const ContainerListing listing = ListAppleDisk(disk.bytes);
    ASSERT_TRUE(listing.ok) << listing.problem;
    std::vector<std::string> types;
    std::vector<bool> programs;
    for (const ContainerEntry &entry : listing.entries) {
        types.push_back(entry.name + " " + entry.type);
        programs.push_back(entry.program);
    }
    // Seven catalog slots are filled but six names are expected, because the entry whose track is
    // $FF counts as deleted and is skipped.
    EXPECT_EQ(types, (std::vector<std::string>{"HELLO B", "NOTES T", "INTEGER I", "APPLESOFT A", "LOCKED *B", "NEWB b"}));
    EXPECT_EQ(programs, (std::vector<bool>{true, false, false, false, true, false}));
    // A text file has no address: its sectors are read whole, at --start.
    const ContainerFile text = ReadAppleDiskFile(disk.bytes, listing.entries[1]);
    ASSERT_TRUE(text.ok) << text.problem;
    // An address of -1 means that the file gives none. The size below is the whole sector of 256
    // bytes, the same one that yields three bytes when HELLO is read as a binary file.
    EXPECT_EQ(text.loadAddress, -1);
    EXPECT_EQ(text.bytes.size(), 256u);
    EXPECT_EQ(text.detail, "T, 2 sectors");
}

TEST(AppleDisk, TheSizeAndTheDirectorySayTheFileSystem)
{
    // The size alone decides here, as no contents are passed: 35 tracks of 16 sectors of 256 bytes
    // make 143360, and one byte more is turned down.
    EXPECT_TRUE(RecogniseAppleDisk(143360, {}));
    EXPECT_FALSE(RecogniseAppleDisk(143361, {}));
    const struct {
        std::size_t size;
        std::string problem;
    } cases[] = {
        {143360, "neither a DOS 3.3 VTOC at track 17 sector 0 nor a ProDOS volume directory at block 2, in DOS or ProDOS order"},
        {819200, "no ProDOS volume directory at block 2"},
        {1000, "an image of 1000 bytes, where a 5.25\" disk has 143360 and a ProDOS volume a multiple of 512 from 1536 on"},
        {1024, "an image of 1024 bytes, where a 5.25\" disk has 143360 and a ProDOS volume a multiple of 512 from 1536 on"},
    };
    // The images are all zeros, so no directory can be found and the size picks the message. At
    // 143360 both file systems are possible; 819200, or 1600 blocks of 512, leaves ProDOS alone.
    // 1024 is a multiple of 512 but has just blocks 0 and 1, and the volume directory sits at
    // block 2.
    for (const auto &c : cases)
        EXPECT_EQ(ListAppleDisk(Bytes(c.size, 0)).problem, c.problem) << c.size;
}

TEST(ProDos, AVolumeInEitherOrderListsItsFilesAndSubdirectories)
{
    // The default volume has 280 blocks of 512 bytes, which is 143360, the same size as a DOS 3.3
    // disk. The sector order therefore has to be found from the contents.
    const ProDosVolume volume;
    const ProDosVolume big(1600); // a 3.5" disk
    const struct {
        const char *what;
        Bytes image;
        std::string title;
    } cases[] = {
        {"ProDOS order", volume.bytes, "ProDOS volume /TEST, 280 blocks, in ProDOS order"},
        {"DOS order", volume.InDosOrder(), "ProDOS volume /TEST, 280 blocks, in DOS order"},
        {"an 800 KiB volume", big.bytes, "ProDOS volume /TEST, 1600 blocks, in ProDOS order"},
    };
    for (const auto &c : cases) {
        const ContainerListing listing = ListAppleDisk(c.image);
        ASSERT_TRUE(listing.ok) << c.what << ": " << listing.problem;
        EXPECT_EQ(listing.title, c.title) << c.what;
        // One expectation serves all three images, since sector order and volume size must not
        // change what is listed. LOADER takes 3 blocks for 600 bytes: an index block and two data
        // blocks, of which the second holds 88 bytes.
        EXPECT_EQ(Lines(listing), (std::vector<std::string>{"#1   \"HELLO\"            BIN   1 block      $6000",
                                                            "#2   \"GAMES\"            DIR   1 block      -",
                                                            "#3   \"GAMES/LOADER\"     SYS   3 blocks     $2000"}))
            << c.what;
        const ContainerFile hello = ReadAppleDiskFile(c.image, listing.entries[0]);
        ASSERT_TRUE(hello.ok) << c.what << ": " << hello.problem;
        EXPECT_EQ(hello.bytes, (Bytes{0xA9, 0x01, 0x60})) << c.what;
        EXPECT_EQ(hello.loadAddress, 0x6000) << c.what;
        // The path is asked for in lower case and finds GAMES/LOADER, so ChooseEntry matches
        // without regard to case and takes the directory as part of the name.
        const ContainerFile loader = ReadAppleDiskFile(c.image, *ChooseEntry(listing, "games/loader"));
        ASSERT_TRUE(loader.ok) << c.what << ": " << loader.problem;
        // An assertion rather than an expectation, because the lines below index up to byte 599.
        // That last byte lies at offset 87 of the second data block, so it is right only if both
        // pointers of the index were followed.
        ASSERT_EQ(loader.bytes.size(), 600u) << c.what;
        EXPECT_EQ(loader.bytes[0], 0xA2) << c.what;
        EXPECT_EQ(loader.bytes[599], 0xEA) << c.what;
        EXPECT_EQ(loader.loadAddress, 0x2000) << c.what;
        EXPECT_EQ(loader.detail, "SYS, 3 blocks, 600 bytes") << c.what;
        // A directory is listed beside the files, yet asking for its contents as a file has to
        // fail.
        EXPECT_FALSE(ReadAppleDiskFile(c.image, listing.entries[1]).ok) << c.what;
    }
}

TEST(ProDos, TreeAndSparseFilesReadThroughTheirIndexes)
{
    ProDosVolume volume;
    // A tree: master index 12 names index 13, which names block 14 and, sparse, none for the second.
    volume.Entry(2, 3, 0x3, 0x06, "TREE", 12, 3, 515, 0x0300);
    // Slot 0 of the master index at block 12 leads to the index at block 13, whose slot 0 leads to
    // the data at block 14. Slot 1 of block 13 stays 0, which stands for a hole.
    volume.Index(12, 0, 13);
    volume.Index(13, 0, 14);
    volume.Block(14)[0] = 0x60;
    const ContainerListing listing = ListAppleDisk(volume.bytes);
    ASSERT_TRUE(listing.ok) << listing.problem;
    const ContainerFile tree = ReadAppleDiskFile(volume.bytes, *ChooseEntry(listing, "TREE"));
    ASSERT_TRUE(tree.ok) << tree.problem;
    // 515 bytes are one full block and three more, so the read reaches into the hole. Byte 514
    // must come out as 0 although no block on the disk holds it.
    ASSERT_EQ(tree.bytes.size(), 515u);
    EXPECT_EQ(tree.bytes[0], 0x60);
    EXPECT_EQ(tree.bytes[514], 0x00);
    EXPECT_EQ(tree.loadAddress, 0x0300);
    // The entry's count of 3 covers both indexes and the one data block, with the hole left out,
    // so no warning about the count is due. The message is evaluated only on failure, when front()
    // has an element.
    EXPECT_TRUE(tree.warnings.empty()) << tree.warnings.front();
}

TEST(ProDos, EachBadVolumeIsRefusedOrWarnedAboutByItsOwnMessage)
{
    struct Case {
        const char *what;
        void (*spoil)(ProDosVolume &);
        // Null in the rows where the listing itself is refused, as no file is reached there. The
        // other rows name the damaged file, and for LOADER that matters because null would pick
        // HELLO.
        const char *file;
        Outcome outcome;
    };
    // Each row changes a link, an entry, an index slot or a header field. Pointing GAMES at block
    // 2 makes it its own ancestor, which is reported as a loop. In the last row the volume claims
    // 1600 blocks, but HELLO's block 7 is inside the 280 present, so it is still read, with a
    // warning.
    const Case cases[] = {
        {"a directory that loops", [](ProDosVolume &v) { v.Link(2, 2); }, nullptr,
         {"the directory /TEST loops back to block 2 from block 2", ""}},
        {"a directory that leaves the image", [](ProDosVolume &v) { v.Link(2, 900); }, nullptr,
         {"the directory /TEST leaves the image at block 900, from block 2; the image holds 280 blocks", ""}},
        {"a subdirectory that leads back", [](ProDosVolume &v) { v.Entry(2, 2, 0xD, 0x0F, "GAMES", 2, 1, 512, 0); }, nullptr,
         {"the directory /TEST/GAMES loops back to block 2 from its entry in its parent", ""}},
        {"a subdirectory of no block", [](ProDosVolume &v) { v.Entry(2, 2, 0xD, 0x0F, "GAMES", 0, 1, 512, 0); }, nullptr,
         {"the directory /TEST/GAMES has no key block: its entry in its parent names block 0", ""}},
        {"a subdirectory with no header", [](ProDosVolume &v) { v.Block(8)[4] = 0; }, nullptr,
         {"the directory /TEST/GAMES has no subdirectory's header at its key block 8", ""}},
        {"a key block outside", [](ProDosVolume &v) { v.Entry(2, 1, 0x1, 0x06, "HELLO", 999, 1, 3, 0x6000); }, "HELLO",
         {"block 999, named by its directory entry, lies outside the image of 280 blocks", ""}},
        {"an index naming a block outside", [](ProDosVolume &v) { v.Index(9, 1, 5000); }, "GAMES/LOADER",
         {"block 5000, named by the index at block 9, lies outside the image of 280 blocks", ""}},
        {"an end of file of 0", [](ProDosVolume &v) { v.Entry(2, 1, 0x1, 0x06, "HELLO", 7, 1, 0, 0x6000); }, "HELLO",
         {"a file of no bytes: its end of file is 0", ""}},
        {"an end of file past memory", [](ProDosVolume &v) { v.Entry(8, 1, 0x2, 0xFF, "LOADER", 9, 3, 0x20000, 0); },
         "GAMES/LOADER", {"does not fit in memory: its end of file is 131072 bytes", ""}},
        {"a seedling longer than its block", [](ProDosVolume &v) { v.Entry(2, 1, 0x1, 0x06, "HELLO", 7, 1, 600, 0x6000); },
         "HELLO", {"a seedling file holds one block, but its end of file is 600 bytes", ""}},
        {"an aux type that runs past $FFFF", [](ProDosVolume &v) { v.Entry(2, 1, 0x1, 0x06, "HELLO", 7, 1, 3, 0xFFFE); },
         "HELLO", {"does not fit in memory: 3 bytes at $FFFE (its aux type) pass $FFFF", ""}},
        {"a file of two forks", [](ProDosVolume &v) { v.Entry(2, 1, 0x5, 0x06, "HELLO", 7, 1, 3, 0x6000); }, "HELLO",
         {"a file of two forks holds no program; seedling, sapling and tree files are read", ""}},
        {"a block count that lies", [](ProDosVolume &v) { v.Entry(2, 1, 0x1, 0x06, "HELLO", 7, 5, 3, 0x6000); }, "HELLO",
         {"", "the directory gives 5 blocks, but its index names 1 up to its end of file; the index is read"}},
        {"a volume bigger than its image", [](ProDosVolume &v) { v.Word(v.Block(2) + 4 + 0x25, 1600); }, "HELLO",
         {"", "the volume directory gives 1600 blocks, but the image holds 280; a block past the image is refused"}},
    };
    for (const Case &c : cases) {
        ProDosVolume volume;
        c.spoil(volume);
        const Outcome outcome = OutcomeOf(ReadNamed(volume.bytes, ListAppleDisk, ReadAppleDiskFile, c.file));
        EXPECT_EQ(outcome.problem, c.outcome.problem) << c.what;
        EXPECT_EQ(outcome.warning, c.outcome.warning) << c.what;
    }
}

// "GAME" at $1900, run at $1903 (NOP x3, RTS), and a locked data file in the directory B.
DfsDisk TwoFiles(int sides = 1)
{
    DfsDisk disk(sides);
    // Sector 2 is the first one after the catalogue, which fills sectors 0 and 1. The run address
    // $1903 is the last of the four bytes.
    disk.File(0, '$', "GAME", 0x1900, 0x1903, {0xEA, 0xEA, 0xEA, 0x60}, 2);
    // 300 bytes take up sector 3 and 44 bytes of sector 4. The tests below that cut the image or
    // share a sector count on these positions.
    disk.File(0, 'B', "DATA", 0x3000, 0, Bytes(300, 0x11), 3, true);
    return disk;
}

TEST(AcornDfs, ACatalogueListsItsFilesWithTheirAddresses)
{
    const DfsDisk disk = TwoFiles();
    const ContainerListing listing = ListSsd(disk.bytes);
    ASSERT_TRUE(listing.ok) << listing.problem;
    EXPECT_EQ(listing.title, "\"TESTDISK\", 400 sectors, no boot");
    EXPECT_EQ(Lines(listing), (std::vector<std::string>{"#1   \"GAME\"                   4 bytes      $1900 run $1903",
                                                        "#2   \"B.DATA\"           L     300 bytes    $3000 run $0000"}));
    // A file counts as a program when its run address falls within its own bytes: $1903 is inside
    // $1900-$1903, while $0000 is outside $3000-$312B.
    EXPECT_TRUE(listing.entries[0].program);
    EXPECT_FALSE(listing.entries[1].program) << "its execution address lies outside its bytes";
    const ContainerFile game = ReadDfsFile(disk.bytes, listing.entries[0]);
    ASSERT_TRUE(game.ok) << game.problem;
    EXPECT_EQ(game.bytes, (Bytes{0xEA, 0xEA, 0xEA, 0x60}));
    EXPECT_EQ(game.loadAddress, 0x1900);
    EXPECT_EQ(game.platform, "bbc");
    // The run address becomes an entry point. DATA gets none, for the same reason that it is not
    // listed as a program.
    ASSERT_EQ(game.entries.size(), 1u);
    EXPECT_EQ(game.entries[0].address, 0x1903);
    const ContainerFile data = ReadDfsFile(disk.bytes, listing.entries[1]);
    ASSERT_TRUE(data.ok) << data.problem;
    EXPECT_EQ(data.bytes, Bytes(300, 0x11)) << "across two sectors";
    EXPECT_TRUE(data.entries.empty());
}

TEST(AcornDfs, TheHighBitsAndTheSecondSideAreRead)
{
    DfsDisk disk = TwoFiles(2);
    // The I/O processor's address &FF1900 keeps its bits 16 and 17 in the packed byte.
    disk.File(1, '$', "GAME2", 0x31900, 0x31900, Bytes(2600, 0x22), 12);
    // The boot option sits in bits 4 and 5 of this byte, so $20 sets option 2. The builder numbers
    // sides from 0, hence At(1, 1) is sector 1 of the second side.
    disk.At(1, 1)[6] |= 0x20; // side 2 boots with *RUN
    const ContainerListing listing = ListDsd(disk.bytes);
    ASSERT_TRUE(listing.ok) << listing.problem;
    EXPECT_EQ(listing.title, "\"TESTDISK\", 400 sectors, no boot; side 2 \"TESTDISK\", 400 sectors, boot *RUN");
    const ContainerEntry *second = ChooseEntry(listing, ":2.GAME2");
    ASSERT_NE(second, nullptr);
    // $31900 without its bits 16 and 17 is $1900, the address in the 64 KiB the processor sees.
    EXPECT_EQ(second->loadAddress, 0x1900);
    EXPECT_EQ(second->runAddress, 0x1900);
    const ContainerFile file = ReadDfsFile(disk.bytes, *second);
    ASSERT_TRUE(file.ok) << file.problem;
    // 2600 bytes are ten sectors of 256 and 40 bytes more. With ten sectors to a track the file
    // crosses from sector 19 to 20, where the reader has to step over a track of side 1, as the
    // image alternates the sides track by track.
    EXPECT_EQ(file.bytes, Bytes(2600, 0x22)) << "sectors 12 to 22, tracks 1 and 2 of side 2";
    const ContainerFile first = ReadDfsFile(disk.bytes, listing.entries[0]);
    ASSERT_TRUE(first.ok) << first.problem;
    EXPECT_EQ(first.bytes.back(), 0x60);
}

TEST(AcornDfs, EachBadCatalogueOrFileIsRefusedOrWarnedAboutByItsOwnMessage)
{
    struct Case {
        const char *what;
        Bytes image;
        Outcome outcome;
    };
    DfsDisk odd = TwoFiles();
    // Two files use 16 bytes of entries, 8 each; $11 is 17, which leaves one byte over.
    odd.At(0, 1)[5] = 0x11;
    DfsDisk empty;
    empty.File(0, '$', "NONE", 0x1900, 0x1900, {}, 2);
    DfsDisk inCatalogue;
    inCatalogue.File(0, '$', "CAT", 0x1900, 0x1900, {0x60}, 1);
    DfsDisk tooBig;
    // The last argument sets the length in the catalogue apart from the one byte stored: $10100 is
    // 65792, more than the 65536 bytes of memory.
    tooBig.File(0, '$', "BIG", 0x1900, 0x1900, {0x60}, 2, false, 0x10100);
    DfsDisk pastTop;
    pastTop.File(0, '$', "TOP", 0xFFF0, 0xFFF0, Bytes(32, 0x60), 2);
    DfsDisk shared = TwoFiles();
    // Sector 3 is where B.DATA begins, so both files claim it. Each can still be read, and the
    // result is a warning from the listing.
    shared.File(0, '$', "OVER", 0x2000, 0x2000, {0x60}, 3);
    Bytes cut = TwoFiles().bytes;
    // The cut falls 100 bytes into sector 3, so sector 4, the second of B.DATA, is missing
    // altogether and the message names a sector.
    cut.resize(3 * 256 + 100);
    DfsDisk one;
    one.File(0, '$', "GAME", 0x1900, 0x1903, {0xEA, 0xEA, 0xEA, 0x60}, 2);
    Bytes cutInSector = one.bytes;
    // Here the cut falls inside the file's one sector, two bytes in, so the message counts bytes
    // instead. GAME is alone on this disk, which makes it the last entry that the loop reads.
    cutInSector.resize(2 * 256 + 2);
    const Case cases[] = {
        {"entries of no whole number", odd.bytes, {"the catalogue gives 17 bytes of entries (sector 1 byte 5), not 8 for each of at most 31 files", ""}},
        {"a file of no bytes", empty.bytes, {"a file of no bytes", ""}},
        {"a file in the catalogue", inCatalogue.bytes, {"it starts at sector 1, inside the catalogue", ""}},
        {"a length past memory", tooBig.bytes, {"does not fit in memory: 65792 bytes at $1900 pass $FFFF", ""}},
        {"a file past $FFFF", pastTop.bytes, {"does not fit in memory: 32 bytes at $FFF0 pass $FFFF", ""}},
        {"an image cut before the file's end", cut,
         {"the image ends early: the file runs to sector 4, but sector 4 lies past the image's end", ""}},
        {"an image cut inside the file's sector", cutInSector, {"the image ends early: it holds 2 of the file's 4 bytes", ""}},
        {"two files in one sector", shared.bytes, {"", "\"B.DATA\" and \"OVER\" share sector 3"}},
        {"an image short of its catalogue", Bytes(300, 0),
         {"an image of 300 bytes, short of the catalogue in sectors 0 and 1 of track 0", ""}},
    };
    for (const Case &c : cases) {
        // The file of the case is the catalogue's last.
        Read read;
        read.listing = ListSsd(c.image);
        // Both conditions guard back(): a refused catalogue has its problem in the listing, and
        // OutcomeOf looks there first.
        if (read.listing.ok && !read.listing.entries.empty())
            read.file = ReadDfsFile(c.image, read.listing.entries.back());
        const Outcome outcome = OutcomeOf(read);
        EXPECT_EQ(outcome.problem, c.outcome.problem) << c.what;
        EXPECT_EQ(outcome.warning, c.outcome.warning) << c.what;
    }
    Bytes shortDouble = TwoFiles(2).bytes;
    // 2560 bytes are track 0 of side 1. The 300 after it fall short of the 512 that side 2's
    // catalogue needs, so the listing fails although side 1's catalogue is complete.
    shortDouble.resize(2560 + 300);
    EXPECT_EQ(ListDsd(shortDouble).problem, "an image of 2860 bytes, short of side 2's catalogue in sectors 0 and 1 of track 0");
}

} // namespace
