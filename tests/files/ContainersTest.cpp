// The readers of disk images, tapes and cartridges over images built here from the formats'
// published layouts: what each lists and reads, and every kind of bad image refused with its
// own message, or read with a warning where the bytes still say what the file is.

#include "CartridgeCrt.h"
#include "CbmDisk.h"
#include "Container.h"
#include "ContainerImages.h"
#include "TapeT64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Keeps both results because a fault can surface at either stage: in the directory while listing,
// or in the block chain while reading. When listing fails or finds no entry, file stays
// default-constructed, so check listing.ok before reading anything into file.
struct DiskRead {
    ContainerListing listing;
    ContainerFile file;
};

DiskRead ReadFirst(const Bytes &image)
{
    DiskRead read;
    // The entry passed to ReadCbmDiskFile has to come from a listing of the same image. The empty
    // check guards front(), which is undefined on an empty vector.
    read.listing = ListD64(image);
    if (read.listing.ok && !read.listing.entries.empty())
        read.file = ReadCbmDiskFile(image, read.listing.entries.front());
    return read;
}

TEST(CbmDisk, AGoodDiskListsAndReadsItsFile)
{
    const Disk disk;
    const DiskRead read = ReadFirst(disk.bytes);
    ASSERT_TRUE(read.listing.ok) << read.listing.problem;
    // The two zero bytes after the disk's name are shown as {$00} escapes, not dropped, so a disk
    // without an id still says so in its title.
    EXPECT_EQ(read.listing.title, "\"TEST\" {$00}{$00}, 35 tracks");
    ASSERT_EQ(read.listing.entries.size(), 1u);
    EXPECT_EQ(EntryLine(read.listing.entries[0], false), "#1   \"GAME\"             PRG   2 blocks     $C000");
    ASSERT_TRUE(read.file.ok) << read.file.problem;
    EXPECT_EQ(read.file.loadAddress, 0xC000);
    EXPECT_TRUE(read.file.loadAddressInFile);
    // A block has 256 bytes, of which two link to the next block. The first block of a PRG also
    // gives up two for the load address, leaving 256 - 2 - 2 = 252. The last block adds three, so
    // the program's final bytes sit at 252 to 254.
    ASSERT_EQ(read.file.bytes.size(), 252u + 3u);
    EXPECT_EQ(read.file.bytes[252], 0xA9);
    EXPECT_EQ(read.file.bytes[254], 0x60);
    EXPECT_TRUE(read.file.warnings.empty());
}

// Each case spoils the good disk one way; the reader refuses it with its message, or reads it
// with its warning.
TEST(CbmDisk, EachBadDiskIsRefusedOrWarnedAboutByItsOwnMessage)
{
    // The spoil member is a plain function pointer, so a case can only use a lambda without
    // captures, with its numbers written in the body. The warning is compared only where problem
    // is empty.
    struct Case {
        const char *what;
        void (*spoil)(Disk &);
        std::string problem; // of the directory or of the file; empty where the file is read
        std::string warning;
    };
    // A link names the next track and sector. Track 0 ends the chain, and the second number is
    // then the index of the last used byte, with data starting at index 2. So (0, 3) leaves two
    // bytes, just the load address, and is refused. (0, 1) on the second block leaves none, yet
    // the file still reads without a warning from its first block. Sectors count from 0: track 18
    // has 19 of them, so sector 19 is already outside.
    const Case cases[] = {
        {"a chain that loops", [](Disk &d) { d.Link(17, 10, 17, 0); }, "the chain loops back to track 17 sector 0 from track 17 sector 10, after 2 blocks", ""},
        {"a chain that leaves the disk", [](Disk &d) { d.Link(17, 0, 36, 0); }, "the chain leaves the disk at track 36 sector 0, from track 17 sector 0", ""},
        {"a sector past its track", [](Disk &d) { d.Link(17, 0, 18, 19); }, "the chain leaves the disk at track 18 sector 19, from track 17 sector 0", ""},
        {"a first block outside", [](Disk &d) { d.Entry(0, 0x82, 99, 0, "GAME", 2); }, "the chain leaves the disk at track 99 sector 0, from its directory entry", ""},
        {"a file of no blocks", [](Disk &d) { d.Entry(0, 0x82, 0, 0, "GAME", 0); }, "a file of no blocks: its directory entry names no first block", ""},
        {"a PRG that ends early", [](Disk &d) { d.Link(17, 0, 0, 3); }, "the chain ends early: 2 bytes, short of a load address and a program", ""},
        {"a REL file", [](Disk &d) { d.Entry(0, 0x84, 17, 0, "GAME", 2); }, "a REL file holds no program; PRG, SEQ and USR files are read", ""},
        {"a directory that loops", [](Disk &d) { d.Link(18, 1, 18, 1); }, "the directory loops back to track 18 sector 1 from track 18 sector 1", ""},
        {"a directory outside the disk", [](Disk &d) { d.Link(18, 0, 18, 25); }, "the directory leaves the disk at track 18 sector 25, from track 18 sector 0", ""},
        {"a directory on track 0 sector 0 of no disk", [](Disk &d) { d.Link(18, 1, 41, 0); }, "the directory leaves the disk at track 41 sector 0, from track 18 sector 1", ""},
        {"a lying block count", [](Disk &d) { d.Entry(0, 0x82, 17, 0, "GAME", 9); }, "", "the directory gives 9 blocks, but the chain has 2; the chain is read"},
        {"the last block's last byte before its data", [](Disk &d) { d.Link(17, 10, 0, 1); }, "", ""},
    };
    for (const Case &c : cases) {
        // Each case gets a new disk, so one case's damage can't carry over into the next.
        Disk disk;
        c.spoil(disk);
        const DiskRead read = ReadFirst(disk.bytes);
        // A directory fault stops the listing and a chain fault stops only the reading, so the
        // message is taken from the first stage that failed.
        const std::string problem = read.listing.ok ? read.file.problem : read.listing.problem;
        EXPECT_EQ(problem, c.problem) << c.what;
        EXPECT_EQ(read.listing.ok && read.file.ok, c.problem.empty()) << c.what;
        if (c.problem.empty()) {
            const std::string warning = read.file.warnings.empty() ? std::string() : read.file.warnings.front();
            EXPECT_EQ(warning, c.warning) << c.what;
        }
    }
}

TEST(CbmDisk, TheImageSizeSaysTheTracksAndTheErrorBytes)
{
    Disk forty(40);
    forty.Link(17, 0, 38, 3); // a block on the extra tracks, which only a 40-track disk has
    // The chain now runs from track 17 sector 0 to track 38 sector 3 and stops at byte index 3.
    // The last block therefore gives the bytes at 2 and 3, and 0x02 must come out as the file's
    // last byte.
    forty.Link(38, 3, 0, 3);
    forty.At(38, 3)[2] = 0xA9;
    forty.At(38, 3)[3] = 0x02;
    DiskRead read = ReadFirst(forty.bytes);
    ASSERT_TRUE(read.file.ok) << read.file.problem;
    EXPECT_EQ(read.listing.title, "\"TEST\" {$00}{$00}, 40 tracks");
    EXPECT_EQ(read.file.bytes.back(), 0x02);

    Disk withErrors(35, true);
    // The error bytes follow all the sectors, one per sector in the same order. A 35-track disk
    // has 683 sectors, so they begin at 683 * 256 = 174848, and Index gives the sector's place
    // among them.
    withErrors.bytes[683 * 256 + withErrors.Index(17, 10)] = 5; // the drive's "data block checksum" error
    read = ReadFirst(withErrors.bytes);
    ASSERT_TRUE(read.file.ok) << read.file.problem;
    EXPECT_EQ(read.listing.title, "\"TEST\" {$00}{$00}, 35 tracks, with error bytes");
    ASSERT_EQ(read.file.warnings.size(), 1u);
    EXPECT_EQ(read.file.warnings[0],
              "the drive could not read track 17 sector 10 (error 5) when the image was made; their bytes may be wrong");

    // Two of the sizes are one byte either side of 174848, so a near miss is refused as firmly as
    // an empty image. The accepted sizes are 683 or 768 sectors of 256 bytes, with or without one
    // more byte per sector: 174848 + 683 = 175531 and 196608 + 768 = 197376.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1000}, std::size_t{174847}, std::size_t{174849}}) {
        const Bytes wrong(size, 0);
        EXPECT_EQ(ListD64(wrong).problem, "an image of " + std::to_string(size) +
                                              " bytes, where one of the kind has 174848 or 175531 bytes for 35 tracks, "
                                              "196608 or 197376 for 40")
            << size;
    }
    // The content passed is empty, so these disk images are recognised by size alone. 197377 is
    // one byte over the largest D64 and fails.
    EXPECT_TRUE(RecogniseD64(197376, {}));
    EXPECT_FALSE(RecogniseD64(197377, {}));
    EXPECT_TRUE(RecogniseD71(351062, {}));
    EXPECT_TRUE(RecogniseD81(819200, {}));
}

TEST(CbmDisk, EveryKindOfEntryIsListedAndOnlyClosedPrgFilesAreProgramsByDefault)
{
    // The second argument is the directory's type byte. Its low bits give the kind (0 DEL, 1 SEQ,
    // 2 PRG, 3 USR), bit 7 says the file was closed and bit 6 that it is locked. So 0xC3 is shown
    // as USR<, 0x02 as *PRG, and an all-zero type marks a scratched entry, which is left out.
    // Entries 1 to 3 share the chain of GAME, so their two blocks are true.
    Disk disk;
    disk.Entry(1, 0x81, 17, 0, "NOTES", 2);
    disk.Entry(2, 0x02, 17, 0, "SPLAT", 2);  // never closed
    disk.Entry(3, 0xC3, 17, 0, "LOCKED", 2); // a locked USR file
    disk.Entry(4, 0x80, 0, 0, "----", 0);    // a DEL line of directory art
    disk.Entry(5, 0x00, 17, 0, "GONE", 2);   // scratched
    const ContainerListing listing = ListD64(disk.bytes);
    ASSERT_TRUE(listing.ok);
    std::vector<std::string> types;
    std::vector<bool> programs;
    for (const ContainerEntry &entry : listing.entries) {
        types.push_back(entry.name + " " + entry.type);
        programs.push_back(entry.program);
    }
    EXPECT_EQ(types, (std::vector<std::string>{"GAME PRG", "NOTES SEQ", "SPLAT *PRG", "LOCKED USR<", "---- DEL"}));
    // SPLAT is a PRG but was never closed, so it is listed without being marked as a program.
    EXPECT_EQ(programs, (std::vector<bool>{true, false, false, false, false}));
    // The DEL line points to track 0, so there is no first block to read.
    EXPECT_FALSE(listing.entries[4].readable);
    // A SEQ file has no load address: the user's --start places it.
    const ContainerFile seq = ReadCbmDiskFile(disk.bytes, listing.entries[1]);
    ASSERT_TRUE(seq.ok);
    EXPECT_EQ(seq.loadAddress, -1);
    // Without a load address to take off, the first block gives 254 bytes and the second three.
    // The same chain read as a PRG gives 255.
    EXPECT_EQ(seq.bytes.size(), 257u);
}

TEST(Container, NamesMatchByTheDrivesPatterns)
{
    struct Case {
        const char *name;
        const char *pattern;
        bool matches;
    };
    // Case is ignored, and a shifted letter such as 0xC7 matches its plain form. A ? stands for
    // exactly one character, while * matches the rest and ends the comparison, so G*X accepts
    // GAME. The A after \xC7 is written as \x41 because a hex escape would otherwise swallow it as
    // another digit.
    const Case cases[] = {
        {"GAME", "GAME", true},     {"GAME", "game", true},     {"GAME", "GAM", false},  {"GAME", "GAMES", false},
        {"GAME", "G*", true},       {"GAME", "*", true},        {"GAME", "G?ME", true},  {"GAME", "????", true},
        {"GAME", "???", false},     {"GAME", "?????", false},   {"GAME", "G*X", true},   {"", "*", true},
        {"\xC7\x41ME", "game", true}, {"\xC7\x41ME", "GAME", true}, {"A B", "a b", true}, {"1+2", "1+2", true},
        {"GAME", "H*", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NameMatches(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;

    ContainerListing listing;
    // The two entries named GAME, at 2 and 4, test which one wins. Indexes start at 1, as a user
    // types them after #.
    for (const char *name : {"INTRO", "GAME", "GAME2", "GAME"}) {
        ContainerEntry entry;
        entry.index = static_cast<int>(listing.entries.size()) + 1;
        entry.name = name;
        listing.entries.push_back(entry);
    }
    // ChooseEntry returns null when nothing fits. Real indexes start at 1, so 0 can stand for no
    // entry.
    const auto index = [&listing](const char *choice) {
        const ContainerEntry *entry = ChooseEntry(listing, choice);
        return entry == nullptr ? 0 : entry->index;
    };
    EXPECT_EQ(index("GAME"), 2);
    // GAME2 and the second GAME fit this pattern too, but the first match in directory order is
    // taken. The later GAME can be reached only by number, as #4.
    EXPECT_EQ(index("GAME*"), 2);
    EXPECT_EQ(index("#3"), 3);
    EXPECT_EQ(index("#4"), 4);
    EXPECT_EQ(index("#5"), 0);
    EXPECT_EQ(index("#0"), 0);
    // A number too large for any integer type must count as no entry, not wrap round to a valid
    // index.
    EXPECT_EQ(index("#99999999999999999999"), 0);
    EXPECT_EQ(index("OUTRO"), 0);
}

TEST(Container, NamesAreShownAsTheMachineShowsThem)
{
    EXPECT_EQ(ShownPetscii("GAME 1"), "GAME 1");
    // One shifted letter switches the whole name to mixed case: shifted letters become capitals
    // and the others small ones. GAME 1 has none and stays in capitals.
    EXPECT_EQ(ShownPetscii("\xC2IG \xC7\x41ME"), "Big Game");
    // The quote is printable but still escaped, since listings put names between quotes and a bare
    // one would seem to end the name.
    EXPECT_EQ(ShownPetscii("A\"B\x05"), "A{$22}B{$05}");
}

TEST(TapeT64, EntriesReadAtTheirAddressesTheirLengthBoundByTheOffsets)
{
    struct Case {
        const char *what;
        Tape tape;
        std::string problem;
        std::string warning;
        std::size_t length; // of the second file where there are two, else of the first
    };
    // The end address is one past the last byte, so $0801 to $0804 is three bytes. File data
    // follows the 64-byte header and the 32-byte directory slots, each file straight after the one
    // before.
    Tape good(2);
    good.Entry(0, 0x0801, 0x0804, {0xA9, 0x01, 0x60}, "FIRST");
    good.Entry(1, 0xC000, 0xC002, {0xEA, 0x60}, "SECOND");
    Tape lying(1);
    lying.Entry(0, 0x0801, 0xC3C6, {0xA9, 0x01, 0x60}, "ONE"); // the end a well-known converter wrote for every file
    // The first entry claims $0901 - $0801 = 256 bytes, but the second file's data starts three
    // bytes on. The table reads the last file, which is sound, and the first is checked after the
    // loop.
    Tape overlapping(2);
    overlapping.Entry(0, 0x0801, 0x0901, {0xA9, 0x01, 0x60}, "FIRST");
    overlapping.Entry(1, 0xC000, 0xC002, {0xEA, 0x60}, "SECOND");
    Tape beyond(1);
    beyond.Entry(0, 0x0801, 0x0804, {0xA9, 0x01, 0x60}, "LOST");
    // The offset is little-endian, so 0x10 in its second byte adds 0x1000. The data really starts
    // at 64 + 32 = 96, and 96 + 4096 gives the 4192 in the message, on a tape of 99 bytes.
    beyond.bytes[64 + 9] = 0x10; // its offset 4 KiB on
    Tape top(1);
    top.Entry(0, 0xFFFE, 0x0000, {0xA9, 0x01, 0x60}, "TOP"); // an end of $0000 is the top of memory
    Tape past(1);
    // The end lies below the start, so it gives no length and the three bytes up to the tape's end
    // count. $FFFE + 3 passes $10000, so the file is refused, whereas TOP has a usable end and
    // takes only two of its three bytes.
    past.Entry(0, 0xFFFE, 0xFFF0, {0xA9, 0x01, 0x60}, "PAST");
    Tape tooMany(1);
    tooMany.Entry(0, 0x0801, 0x0804, {0xA9, 0x01, 0x60}, "ONE");
    // After the header 99 - 64 = 35 bytes remain, room for one slot of 32. The warning for this
    // belongs to the listing, not the file, so the table expects none and it is checked after the
    // loop.
    tooMany.bytes[0x22] = 0xFF; // 255 slots in a tape that holds one and three bytes
    const Case cases[] = {
        {"two good files", good, "", "", 2},
        {"an end address that lies", lying, "", "the directory gives $0801-$C3C5, but 3 bytes lie between its offset and the next file or the tape's end; those are read", 3},
        {"an end address past the next file", overlapping, "", "", 2},
        {"an offset beyond the tape", beyond, "its offset 4192 lies beyond the tape's end (99 bytes)", "", 0},
        {"a file up to $FFFF", top, "", "", 2},
        {"a file past $FFFF", past, "does not fit in memory: 3 bytes at $FFFE pass $FFFF", "", 0},
        {"more slots than the tape holds", tooMany, "", "", 3},
    };
    // Listing has to succeed even for tapes with a bad file. Such a fault is reported only when
    // that file is read, so the other files stay within reach.
    for (const Case &c : cases) {
        const ContainerListing listing = ListT64(c.tape.bytes);
        ASSERT_TRUE(listing.ok) << c.what << ": " << listing.problem;
        const ContainerFile file = ReadT64File(c.tape.bytes, listing.entries.back());
        EXPECT_EQ(file.problem, c.problem) << c.what;
        if (!c.problem.empty())
            continue;
        EXPECT_EQ(file.bytes.size(), c.length) << c.what;
        EXPECT_EQ(file.loadAddress, listing.entries.back().loadAddress) << c.what;
        EXPECT_EQ(file.warnings.empty() ? std::string() : file.warnings.front(), c.warning) << c.what;
    }
    const ContainerFile first = ReadT64File(overlapping.bytes, ListT64(overlapping.bytes).entries.front());
    EXPECT_EQ(first.bytes, (Bytes{0xA9, 0x01, 0x60})) << "bounded by the next file's offset";
    EXPECT_EQ(ListT64(tooMany.bytes).warnings,
              (std::vector<std::string>{"the header gives 255 directory entries, but 1 fit in the tape; those are read"}));
    EXPECT_EQ(ListT64(Bytes(95, 0)).problem, "a tape of 95 bytes, short of a header and one entry (96 bytes)");
    // The size and the leading bytes are separate arguments, and here the content decides: the
    // same size with 64 times the letter C is turned down.
    EXPECT_TRUE(RecogniseT64(96, good.bytes));
    EXPECT_FALSE(RecogniseT64(96, Bytes(64, 'C')));
}

TEST(CartridgeCrt, EachBankIsReadWithItsPacketsAtTheirAddresses)
{
    struct Case {
        const char *what;
        Bytes file;
        std::string title;
        std::vector<std::string> lines; // of --list
        unsigned bank;                  // read
        int low;
        std::size_t size;
        std::string warning;
    };
    // The second and third arguments of Cartridge are the EXROM and GAME line levels: 0 and 1 give
    // 8 KiB, 0 and 0 give 16 KiB, 1 and 0 give Ultimax. The Ultimax line shows 12 KiB because it
    // counts the packets' 4 + 8 KiB, while the bank read spans $8000 to $FFFF, 32 KiB with the 20
    // KiB gap as zeros.
    const Case cases[] = {
        {"8 KiB", Cartridge(0, 0, 1, {{0, 0x8000, 0x2000}}), "\"TEST CART\", hardware type 0 (normal cartridge), 8 KiB",
         {"#1   bank 0             ROM   8 KiB        $8000"}, 0, 0x8000, 0x2000, ""},
        {"16 KiB in two packets", Cartridge(0, 0, 0, {{0, 0x8000, 0x2000}, {0, 0xA000, 0x2000}}),
         "\"TEST CART\", hardware type 0 (normal cartridge), 16 KiB", {"#1   bank 0             ROM   16 KiB       $8000"}, 0,
         0x8000, 0x4000, ""},
        {"Ultimax", Cartridge(0, 1, 0, {{0, 0x8000, 0x1000}, {0, 0xE000, 0x2000}}),
         "\"TEST CART\", hardware type 0 (normal cartridge), Ultimax", {"#1   bank 0             ROM   12 KiB       $8000"}, 0,
         0x8000, 0x8000, "the bank's packets leave gaps between $8000 and $FFFF; they are listed as zeros"},
        {"Ocean, bank 2 of 3", Cartridge(5, 0, 0, {{0, 0x8000, 0x2000}, {1, 0x8000, 0x2000}, {2, 0xA000, 0x2000}}),
         "\"TEST CART\", hardware type 5 (Ocean type 1)",
         {"#1   bank 0             ROM   8 KiB        $8000", "#2   bank 1             ROM   8 KiB        $8000",
          "#3   bank 2             ROM   8 KiB        $A000"},
         2, 0xA000, 0x2000, ""},
        {"a type past the table", Cartridge(999, 0, 0, {{0, 0x8000, 0x2000}}),
         "\"TEST CART\", hardware type 999 (not in the table)", {"#1   bank 0             ROM   8 KiB        $8000"}, 0,
         0x8000, 0x2000, ""},
    };
    for (const Case &c : cases) {
        const ContainerListing listing = ListCrt(c.file);
        ASSERT_TRUE(listing.ok) << c.what << ": " << listing.problem;
        EXPECT_EQ(listing.title, c.title) << c.what;
        std::vector<std::string> lines;
        for (const ContainerEntry &entry : listing.entries)
            lines.push_back(EntryLine(entry, true));
        EXPECT_EQ(lines, c.lines) << c.what;
        // For a cartridge, place[0] holds the bank number. Searching by it keeps the test free of
        // the order in which banks are listed.
        const auto entry = std::find_if(listing.entries.begin(), listing.entries.end(),
                                        [&c](const ContainerEntry &e) { return e.place[0] == c.bank; });
        ASSERT_NE(entry, listing.entries.end()) << c.what;
        const ContainerFile bank = ReadCrtBank(c.file, *entry);
        ASSERT_TRUE(bank.ok) << c.what << ": " << bank.problem;
        EXPECT_EQ(bank.loadAddress, c.low) << c.what;
        EXPECT_EQ(bank.bytes.size(), c.size) << c.what;
        // The images built here begin a bank's data with its number, so the first byte shows that
        // the right bank was read.
        EXPECT_EQ(bank.bytes.front(), c.bank) << c.what;
        EXPECT_EQ(bank.warnings.empty() ? std::string() : bank.warnings.front(), c.warning) << c.what;
    }
}

TEST(CartridgeCrt, EachBadCartridgeIsRefusedByItsOwnMessage)
{
    // A packet has a 16-byte header before its data, so the good file is 64 + 16 + 8192 bytes
    // long. The broken ones are made from it by changing a single thing.
    const Bytes good = Cartridge(0, 0, 1, {{0, 0x8000, 0x2000}});
    Bytes cut = good;
    cut.resize(cut.size() - 1);
    Bytes noChip = good;
    // 0x40 is the first byte after the 64-byte header, the C of the packet's CHIP mark.
    noChip[0x40] = 'X';
    Bytes longHeader = good;
    // The header length is a big-endian number at 0x10 to 0x13, normally 0x00000040. This makes it
    // 0x00100040, the 1048640 of the message.
    longHeader[0x11] = 0x10;
    // $F000 + $2000 is $11000, beyond the 64 KiB address space.
    Bytes pastTop = Cartridge(0, 0, 1, {{0, 0xF000, 0x2000}});
    const Bytes none = Cartridge(0, 0, 1, {});
    struct Case {
        const char *what;
        Bytes file;
        std::string problem;
    };
    const Case cases[] = {
        {"a packet cut short", cut, "the packet at offset 64 (bank 0) holds 8192 bytes, but the file ends 8191 bytes after its header"},
        {"no CHIP packet", noChip, "no CHIP packet at offset 64"},
        {"a header longer than the file", longHeader, "its header gives a length of 1048640, beyond the file's end"},
        {"a packet past $FFFF", pastTop, "the packet at offset 64 (bank 0) puts 8192 bytes at $F000, past $FFFF"},
        {"no packet at all", none, "it holds no CHIP packet"},
        {"a header cut short", Bytes(good.begin(), good.begin() + 63), "a cartridge of 63 bytes, short of its header of 64"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ListCrt(c.file).problem, c.problem) << c.what;
}

// The file(1) program reads a CRT header's hardware type by the same published table: every
// name of ours must be the one it gives.
TEST(CartridgeCrt, HardwareNamesAreThoseOfThePublishedTable)
{
    if (std::system("file --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "file(1) is not installed";
    // The loop ends at the first number without a name, so names after a gap in the numbering
    // would go unchecked. Type 0 is not compared.
    for (int type = 1; CrtHardwareName(type) != nullptr; ++type) {
        const Bytes header = Cartridge(static_cast<unsigned>(type), 0, 0, {{0, 0x8000, 0x10}});
        const std::string path = ::testing::TempDir() + "kelvane-crt-type.crt";
        {
            // The file has to be closed before file(1) runs, as buffered bytes might not have
            // reached the disk yet.
            std::FILE *out = std::fopen(path.c_str(), "wb");
            ASSERT_NE(out, nullptr);
            std::fwrite(header.data(), 1, header.size(), out);
            std::fclose(out);
        }
        const std::string saidPath = path + ".txt";
        // With -b the output leaves out the path, so only what was read from the header can match
        // the name.
        ASSERT_EQ(std::system(("file -b '" + path + "' > '" + saidPath + "'").c_str()), 0);
        std::ifstream in(saidPath);
        std::string line;
        std::getline(in, line);
        const std::string said = line;
        // The leading comma and space tie the match to the start of a field, so a name that is
        // merely the tail of a longer one fails.
        EXPECT_NE(said.find(std::string(", ") + CrtHardwareName(type)), std::string::npos)
            << "type " << type << ": file(1) says " << said;
        std::remove(path.c_str());
        std::remove(saidPath.c_str());
    }
}

} // namespace
