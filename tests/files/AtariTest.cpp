// The Atari's binary load files and ATR disk images over files built here from the published
// layouts: the segments found and placed, the directory listed, the files and the boot sectors
// read, and every kind of bad file refused with its own message, or read with a warning where
// the bytes still say what the file is.

#include "AtariAtr.h"
#include "AtariImages.h"
#include "XexSegments.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the Atari readers on load files and disk images built in memory. A load file goes through
// two steps, ReadXexSegments to find the segments and PlaceXexSegments to copy them into an
// address space. A disk image goes through ListAtr and then ReadAtrFile, which needs an entry from
// that listing. Image turns a byte buffer into the pointer and length that these functions take.
// The tables damage one thing per row and look for a message in the problem or among the warnings.
ImageBytes Image(const AtariBytes &bytes)
{
    return {bytes.data(), bytes.size()};
}

// Matches a part of any warning, wherever it stands in the list, so a test does not depend on the
// order of warnings or on others beside the one it looks for.
bool HasWarning(const std::vector<std::string> &warnings, const std::string &part)
{
    for (const std::string &warning : warnings)
        if (warning.find(part) != std::string::npos)
            return true;
    return false;
}

TEST(XexSegments, EachSegmentIsFoundWithItsMarkerAndWhatTheFileHoldsOfIt)
{
    struct Case {
        const char *what;
        AtariBytes file;
        bool ok;
        std::size_t segments;
        // Null asks for a file without any warning.
        const char *says; // in the problem, or in a warning
    };
    // A segment cut short still counts: $3000-$300F promises 16 bytes, one follows, and two
    // segments are expected. A cut header does not, as three bytes cannot hold the two addresses
    // of two bytes each. In the last row the addresses, low byte first, read $2000 and $1FFF, an
    // end below its start.
    const Case cases[] = {
        {"four segments", FourSegments(), true, 4, nullptr},
        {"one cut short", Joined({XexSegmentBytes(0x2000, {1, 2, 3}, true), {0x00, 0x30, 0x0F, 0x30, 0xEA}}), true, 2,
         "the XEX segment $3000-$300F holds $0001 of its $0010 bytes; $3000-$3000 is listed"},
        {"a header cut short", Joined({XexSegmentBytes(0x2000, {1}, true), {0x00, 0x30, 0x01}}), true, 1,
         "the file ends inside the header of segment 2 (3 bytes at its end)"},
        {"a $FFFF alone at the end", Joined({XexSegmentBytes(0x2000, {1}, true), {0xFF, 0xFF}}), true, 1,
         "the file ends inside the header of segment 2 (2 bytes at its end)"},
        {"no $FFFF first", XexSegmentBytes(0x2000, {1}), false, 0, "does not start with $FFFF"},
        {"one byte", {0xFF}, false, 0, "does not start with $FFFF"},
        {"an end before its start", {0xFF, 0xFF, 0x00, 0x20, 0xFF, 0x1F}, false, 0,
         "segment 1 (at byte 2) ends at $1FFF, before its start $2000"},
    };
    for (const Case &c : cases) {
        const XexFile xex = ReadXexSegments(Image(c.file));
        EXPECT_EQ(xex.ok, c.ok) << c.what;
        EXPECT_EQ(xex.segments.size(), c.segments) << c.what;
        if (c.says != nullptr) {
            EXPECT_TRUE(xex.problem.find(c.says) != std::string::npos || HasWarning(xex.warnings, c.says))
                << c.what << ": " << xex.problem;
        } else {
            EXPECT_TRUE(xex.warnings.empty()) << c.what;
        }
    }
    const XexFile four = ReadXexSegments(Image(FourSegments()));
    // The $FFFF marker is required at the start of the file and optional before later segments, so
    // each segment records whether it had one.
    EXPECT_TRUE(four.segments[0].marker);
    EXPECT_FALSE(four.segments[1].marker);
    EXPECT_TRUE(four.segments[3].marker);
}

TEST(XexSegments, EverySegmentIsPlacedAndDosEntersAtInitadAndRunad)
{
    const AtariBytes file = FourSegments();
    const XexFile xex = ReadXexSegments(Image(file));
    auto image = std::make_unique<AddressSpace>();
    const XexPlaced placed = PlaceXexSegments(*image, Image(file), xex, false);
    // The last argument is false here, which places all four segments. The range runs from the
    // lowest address to the highest, $02E0 to $3003, and takes in the gaps between them.
    EXPECT_EQ(placed.loaded, 4u);
    EXPECT_EQ(placed.range.RangeStart, 0x02E0);
    EXPECT_EQ(placed.range.RangeEnd, 0x3003);
    ASSERT_EQ(placed.entries.size(), 2u);
    // The entry points come from words that the file loads at $02E2 and $02E0. DOS calls through
    // INITAD while the file is still loading and through RUNAD once it is done, and the entries
    // stand in that order.
    EXPECT_EQ(placed.entries[0].address, 0x3000);
    EXPECT_EQ(placed.entries[0].from, "INITAD");
    EXPECT_EQ(placed.entries[1].address, 0x2000);
    EXPECT_EQ(placed.entries[1].from, "RUNAD");
    EXPECT_EQ(placed.vectorWords, (std::vector<std::int32_t>{0x02E2, 0x02E0}));
    EXPECT_FALSE(placed.overlaps);
    EXPECT_EQ((*image)[0x3001], 0x02);

    // As the window reads it: the first segment alone, and nothing DOS would enter by.
    auto first = std::make_unique<AddressSpace>();
    const XexPlaced alone = PlaceXexSegments(*first, Image(file), xex, true);
    EXPECT_EQ(alone.range.RangeStart, 0x2000);
    EXPECT_EQ(alone.range.RangeEnd, 0x2009);
    EXPECT_TRUE(alone.entries.empty());
    // The address space has to be a new one: in the first, $3001 already holds $02 from the
    // placement of all segments, and this check would fail.
    EXPECT_EQ((*first)[0x3001], 0x00);
}

TEST(XexSegments, SegmentsThatOverlapAreNamedAndTheLaterWins)
{
    // Segments 1 and 3 share $2002-$2003, with an unrelated one between them in the file, so
    // comparing neighbours would not find the overlap. At $2003 the second byte of the later
    // segment, 8, replaces the 4.
    const AtariBytes file = Joined({XexSegmentBytes(0x2000, {1, 2, 3, 4}, true), XexSegmentBytes(0x4000, {9}),
                                    XexSegmentBytes(0x2002, {7, 8, 9})});
    const XexFile xex = ReadXexSegments(Image(file));
    auto image = std::make_unique<AddressSpace>();
    const XexPlaced placed = PlaceXexSegments(*image, Image(file), xex, false);
    EXPECT_TRUE(placed.overlaps);
    ASSERT_EQ(placed.warnings.size(), 1u);
    EXPECT_EQ(placed.warnings[0], "segments 1 ($2000-$2003) and 3 ($2002-$2004) overlap; memory holds the later one's bytes there");
    EXPECT_EQ((*image)[0x2003], 8);

    // Thousands of them say the first few, in time of a sort.
    AtariBytes many = XexSegmentBytes(0x2000, {1, 2}, true);
    // The 20000 added segments cover the same two addresses as the first, so each overlaps an
    // earlier one. Eight are named and the ninth warning sums up the rest: 20000 - 8 = 19992.
    for (int i = 0; i < 20000; ++i) {
        const AtariBytes again = XexSegmentBytes(0x2000, {3, 4});
        many.insert(many.end(), again.begin(), again.end());
    }
    const XexFile manyXex = ReadXexSegments(Image(many));
    auto manyImage = std::make_unique<AddressSpace>();
    const XexPlaced manyPlaced = PlaceXexSegments(*manyImage, Image(many), manyXex, false);
    ASSERT_EQ(manyPlaced.warnings.size(), 9u);
    EXPECT_EQ(manyPlaced.warnings.back(), "19992 more segments overlap an earlier one");
}

std::string Lines(const ContainerListing &listing)
{
    std::string lines;
    for (const ContainerEntry &entry : listing.entries)
        lines += EntryLine(entry, false) + "\n";
    return lines;
}

TEST(AtariAtr, ADos2DiskListsItsBootAndItsFilesAndReadsABinaryFile)
{
    for (const std::size_t size : {128u, 256u}) {
        // Adds the sector size to any failure message below, as the same checks run for both
        // sizes.
        SCOPED_TRACE(size);
        const AtariDisk disk(true, size);
        ASSERT_TRUE(RecogniseAtr(static_cast<long long>(disk.bytes.size()), Image(disk.bytes)));
        const ContainerListing listing = ListAtr(Image(disk.bytes));
        ASSERT_TRUE(listing.ok) << listing.problem;
        EXPECT_EQ(listing.title, "720 sectors of " + std::to_string(size) + " bytes, Atari DOS 2");
        EXPECT_EQ(Lines(listing), "#0   \"#boot\"            BOOT  2 blocks     $0700\n"
                                  "#1   \"GAME.XEX\"         BIN   2 blocks     $2000\n");
        // The boot sectors are listed on a DOS disk too, but they are not a program by default
        // there. On a disk without a directory, as in the next test, they are.
        EXPECT_FALSE(listing.entries[0].program);
        EXPECT_TRUE(listing.entries[1].program);
        const ContainerFile file = ReadAtrFile(Image(disk.bytes), listing.entries[1]);
        ASSERT_TRUE(file.ok) << file.problem;
        // The file comes back as a load file with its segment headers still in place, equal to
        // what was stored. It has yet to go through the segment reader to be placed in memory.
        EXPECT_TRUE(file.binaryLoad);
        EXPECT_EQ(file.bytes, FourSegments());
        EXPECT_EQ(file.detail, "2 sectors");
        EXPECT_TRUE(file.warnings.empty());
    }
}

TEST(AtariAtr, ABootDiskReadsItsBootSectorsAtTheirLoadAddress)
{
    const AtariDisk disk(false, 128, 40);
    const ContainerListing listing = ListAtr(Image(disk.bytes));
    ASSERT_TRUE(listing.ok) << listing.problem;
    EXPECT_EQ(listing.title, "40 sectors of 128 bytes, no DOS directory: a boot disk");
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_TRUE(listing.entries[0].program);
    const ContainerFile file = ReadAtrFile(Image(disk.bytes), listing.entries[0]);
    ASSERT_TRUE(file.ok) << file.problem;
    EXPECT_EQ(file.loadAddress, 0x0700);
    // Two sectors of 128 bytes. The six bytes of the boot header are part of them, so the code
    // begins at byte 6, which is $0706 in memory.
    EXPECT_EQ(file.bytes.size(), 256u);
    EXPECT_EQ(file.bytes[6], 0xA9);
    EXPECT_EQ(file.detail, "the boot sectors, 2 sectors, init address $070C");
    // One entry is the code right after the header, at $0700 + 6, and the other is the init
    // address that the header itself gives.
    ASSERT_EQ(file.entries.size(), 2u);
    EXPECT_EQ(file.entries[0].address, 0x0706);
    EXPECT_EQ(file.entries[1].address, 0x070C);
    EXPECT_EQ(file.entries[1].from, "DOSINI");
}

// Every kind of bad disk: the listing or the file refused with its message, naming the sector
// at fault, or read with a warning.
TEST(AtariAtr, EachBadDiskIsRefusedOrWarnedOfNamingTheSector)
{
    struct Case {
        const char *what;
        void (*spoil)(AtariDisk &);
        // False where ListAtr has to refuse the whole image, in which case no file is read.
        bool listed;
        const char *problem; // of the file where listed, else of the listing; null: the file is read
        const char *warning;
    };
    // The numbers come from the layout. The last three bytes of a sector hold its link, which
    // leaves 125 of 128 for data. Bytes 4 and 5 of the header give the sector size, low byte
    // first, so 0 and 2 make 512. Bytes 2 and 3 count units of 16 bytes: 92160 is $1680 of them,
    // and flipping the lowest bit gives $1681, or 92176.
    const Case cases[] = {
        {"a chain that loops", [](AtariDisk &d) { d.Link(5, 0, 4, 10); }, true,
         "the chain loops back to sector 4 from sector 5, after 2 sectors", nullptr},
        {"a chain that leaves the disk", [](AtariDisk &d) { d.Link(5, 0, 1000, 10); }, true,
         "the chain leaves the disk at sector 1000, from sector 5 (the disk has 720 sectors)", nullptr},
        {"a first sector off the disk", [](AtariDisk &d) { d.Entry(0, 0x42, 2, 900, "GAME    XEX"); }, true,
         "the chain leaves the disk at sector 900, from its directory entry (the disk has 720 sectors)", nullptr},
        {"another file's sector", [](AtariDisk &d) { d.Link(5, 3, 0, 10); }, true,
         "sector 5 (from sector 4) is file 3's by its file number, not this file's 0", nullptr},
        {"a byte count past the sector", [](AtariDisk &d) { d.Link(4, 0, 5, 126); }, true,
         "sector 4 says it holds 126 bytes, more than its 125", nullptr},
        {"a file of no sectors", [](AtariDisk &d) { d.Entry(0, 0x42, 0, 0, "GAME    XEX"); }, true,
         "a file of no sectors: its directory entry gives no first sector", nullptr},
        {"a chain of no bytes", [](AtariDisk &d) { d.Link(4, 0, 0, 0); }, true, "the chain ends early: its sectors hold no byte",
         nullptr},
        {"a count that lies", [](AtariDisk &d) { d.Entry(0, 0x42, 9, 4, "GAME    XEX"); }, true, nullptr,
         "the directory gives 9 sectors, but the chain has 2; the chain is read"},
        {"no magic", [](AtariDisk &d) { d.bytes[0] = 0; }, false, "it does not start with the word $0296 of an ATR image", nullptr},
        {"a sector size of 512", [](AtariDisk &d) { d.bytes[5] = 2; d.bytes[4] = 0; }, false,
         "a sector size of 512 bytes, where a disk's sectors have 128 or 256", nullptr},
        {"a header's size that lies", [](AtariDisk &d) { d.bytes[2] ^= 1; }, true, nullptr,
         "the header gives 92176 bytes of sectors, but the image holds 92160; those are read"},
    };
    for (const Case &c : cases) {
        AtariDisk disk;
        c.spoil(disk);
        const ContainerListing listing = ListAtr(Image(disk.bytes));
        if (!c.listed) {
            EXPECT_FALSE(listing.ok) << c.what;
            EXPECT_EQ(listing.problem, c.problem) << c.what;
            continue;
        }
        ASSERT_TRUE(listing.ok) << c.what << ": " << listing.problem;
        // Damage to the file does not change the number of entries: the boot sectors come first
        // and GAME.XEX is entry 1, which is read below.
        ASSERT_EQ(listing.entries.size(), 2u) << c.what;
        const ContainerFile file = ReadAtrFile(Image(disk.bytes), listing.entries[1]);
        // The warnings of both steps are put together, so a row need not say whether the listing
        // or the reading gives its warning.
        std::vector<std::string> warnings = listing.warnings;
        warnings.insert(warnings.end(), file.warnings.begin(), file.warnings.end());
        if (c.problem != nullptr) {
            EXPECT_FALSE(file.ok) << c.what;
            EXPECT_EQ(file.problem, c.problem) << c.what;
        } else {
            EXPECT_TRUE(file.ok) << c.what << ": " << file.problem;
        }
        if (c.warning != nullptr) {
            EXPECT_TRUE(HasWarning(warnings, c.warning)) << c.what;
        }
    }
}

TEST(AtariAtr, ABootThatAsksForMoreSectorsThanTheDiskHasIsRefused)
{
    AtariDisk disk(false, 128, 5);
    // Sectors are numbered from 1, and byte 1 of the first one is the count of boot sectors.
    disk.At(1)[1] = 9;
    const ContainerListing listing = ListAtr(Image(disk.bytes));
    // The listing still succeeds; the count is refused when the boot entry is read.
    ASSERT_TRUE(listing.ok) << listing.problem;
    const ContainerFile file = ReadAtrFile(Image(disk.bytes), listing.entries[0]);
    EXPECT_FALSE(file.ok);
    EXPECT_EQ(file.problem, "the boot header asks for 9 sectors, but the disk has 5 sectors");
}

} // namespace
