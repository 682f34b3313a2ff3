/*
 * Lists the files of three kinds of Commodore disk image and reads one of them. The image's size
 * alone tells the kind and whether error bytes follow the sectors; OpenDisk turns it into the
 * table of track starts that sector lookups use. ListDisk follows the directory's chain of blocks
 * and stores a file's first track, first sector and kind in place; ReadCbmDiskFile opens the image
 * again and follows the file's chain from there. Both walks check a link with Holds before they
 * use it and mark visited sectors, so a broken chain ends in a problem and not in an endless loop.
 */
#include "CbmDisk.h"

#include "Listing.h"

#include <vector>

namespace {

enum class DiskKind { D64, D71, D81 };

constexpr std::size_t SectorBytes = 256;
// 17 tracks of 21, 7 of 19, 6 of 18 and 5 of 17 make 357 + 133 + 108 + 85 = 683; five more tracks
// of 17 make the 768.
constexpr int D64Sectors35 = 683;
constexpr int D64Sectors40 = 768;
constexpr int D71Sectors = 2 * D64Sectors35;
constexpr int D81Sectors = 80 * 40;

// The 1541 writes more sectors on the longer outer tracks: 21 up to track 17, 19 to 24, 18 to
// 30, 17 beyond; the 1571's second side repeats the first, the 1581 has 40 on every track.
int SectorsOn(DiskKind kind, int track)
{
    if (kind == DiskKind::D81)
        return 40;
    // Track 36 becomes 1, and 53 becomes 18 with its 19 sectors.
    if (kind == DiskKind::D71 && track > 35)
        track -= 35;
    return track <= 17 ? 21 : track <= 24 ? 19 : track <= 30 ? 18 : 17;
}

// OpenDisk fills it. Index, Sector and ErrorCode check nothing, so a track and sector taken from
// the image go through Holds first.
struct Disk {
    DiskKind kind = DiskKind::D64;
    ImageBytes image;
    int tracks = 0;
    int sectors = 0;
    bool errorBytes = false;
    std::vector<int> firstOfTrack; // the index of each track's sector 0, by track from 1

    bool Holds(int track, int sector) const
    {
        return track >= 1 && track <= tracks && sector >= 0 && sector < SectorsOn(kind, track);
    }
    // Track 18 sector 0 of a D64 is 17 * 21 = 357, so its bytes begin at 357 * 256 = 91392.
    int Index(int track, int sector) const { return firstOfTrack[static_cast<std::size_t>(track)] + sector; }
    ImageBytes Sector(int track, int sector) const
    {
        return image.subspan(static_cast<std::size_t>(Index(track, sector)) * SectorBytes, SectorBytes);
    }
    // The error code the drive gave the sector when the image was made; 1 (and 0) for none.
    int ErrorCode(int track, int sector) const
    {
        // The error bytes come after the last sector, one for each sector in the same order: with
        // 683 sectors, that of track 18 sector 0 is at 174848 + 357.
        return errorBytes ? image[static_cast<std::size_t>(sectors) * SectorBytes + static_cast<std::size_t>(Index(track, sector))]
                          : 1;
    }
};

// The sizes an image of the kind comes in: its tracks, with and without the error bytes.
struct DiskSize {
    DiskKind kind;
    int tracks;
    int sectors;
};

// No size, with or without error bytes, occurs for two rows, which lets KindOfImage find the kind
// from the size alone. SizesOf repeats these sizes in words, by the order of DiskKind, and must
// change with them.
constexpr DiskSize DiskSizes[] = {
    {DiskKind::D64, 35, D64Sectors35},
    {DiskKind::D64, 40, D64Sectors40},
    {DiskKind::D71, 70, D71Sectors},
    {DiskKind::D81, 80, D81Sectors},
};

bool OpenDisk(ImageBytes image, DiskKind kind, Disk &disk)
{
    for (const DiskSize &size : DiskSizes) {
        const std::size_t plain = static_cast<std::size_t>(size.sectors) * SectorBytes;
        if (size.kind != kind || (image.size() != plain && image.size() != plain + static_cast<std::size_t>(size.sectors)))
            continue;
        disk.kind = kind;
        disk.image = image;
        disk.tracks = size.tracks;
        disk.sectors = size.sectors;
        disk.errorBytes = image.size() != plain;
        // One more than the tracks, so that the track number is itself the index; slot 0 is not
        // used.
        disk.firstOfTrack.assign(static_cast<std::size_t>(size.tracks) + 1, 0);
        int first = 0;
        for (int track = 1; track <= size.tracks; ++track) {
            disk.firstOfTrack[static_cast<std::size_t>(track)] = first;
            first += SectorsOn(kind, track);
        }
        return true;
    }
    return false;
}

bool RecogniseSize(DiskKind kind, long long size)
{
    for (const DiskSize &each : DiskSizes)
        if (each.kind == kind && (size == each.sectors * 256LL || size == each.sectors * 257LL))
            return true;
    return false;
}

std::string Blocks(long long count)
{
    return std::to_string(count) + (count == 1 ? " block" : " blocks");
}

std::string Place(int track, int sector)
{
    return "track " + std::to_string(track) + " sector " + std::to_string(sector);
}

const char *const SizesOf[] = {
    "174848 or 175531 bytes for 35 tracks, 196608 or 197376 for 40",
    "349696 or 351062 bytes",
    "819200 or 822400 bytes",
};

// Indexed by the low three bits of a directory entry's type byte, so eight names cover what they
// can hold.
constexpr const char *FileKinds[] = {"DEL", "SEQ", "PRG", "USR", "REL", "CBM", "?6", "?7"};
constexpr int Seq = 1, Prg = 2, Usr = 3;

ContainerListing ListDisk(ImageBytes image, DiskKind kind)
{
    ContainerListing listing;
    Disk disk;
    if (!OpenDisk(image, kind, disk)) {
        listing.problem = "an image of " + std::to_string(image.size()) + " bytes, where one of the kind has " +
                          SizesOf[static_cast<int>(kind)];
        return listing;
    }
    // The header: the first directory block's link, the disk's name and its id.
    const int headerTrack = kind == DiskKind::D81 ? 40 : 18;
    // Needs no Holds: every size in the table has this track.
    const ImageBytes header = disk.Sector(headerTrack, 0);
    const std::size_t nameAt = kind == DiskKind::D81 ? 0x04 : 0x90;
    const std::size_t idAt = kind == DiskKind::D81 ? 0x16 : 0xA2;
    listing.title = QuotedName(ShownPetscii(CbmName(header.subspan(nameAt, 16)))) + " " +
                    ShownPetscii(std::string_view(reinterpret_cast<const char *>(header.data() + idAt), 2)) + ", " +
                    std::to_string(disk.tracks) + " tracks" + (disk.errorBytes ? ", with error bytes" : "");

    std::vector<bool> seen(static_cast<std::size_t>(disk.sectors), false);
    int track = header[0];
    int sector = header[1];
    std::string from = Place(headerTrack, 0);
    // A link to track 0 ends the directory, so an image whose header has 0 there gives an empty
    // list with no problem.
    while (track != 0) {
        if (!disk.Holds(track, sector)) {
            listing.problem = "the directory leaves the disk at " + Place(track, sector) + ", from " + from;
            return listing;
        }
        if (seen[static_cast<std::size_t>(disk.Index(track, sector))]) {
            listing.problem = "the directory loops back to " + Place(track, sector) + " from " + from;
            return listing;
        }
        seen[static_cast<std::size_t>(disk.Index(track, sector))] = true;
        const ImageBytes block = disk.Sector(track, sector);
        // Eight entries of 32 bytes. The block's link takes the first two bytes of the first one,
        // which is why an entry's own fields start at 2.
        for (std::size_t at = 0; at < SectorBytes; at += 32) {
            const std::uint8_t type = block[at + 2];
            if (type == 0) // never used, or scratched
                continue;
            ContainerEntry entry;
            entry.index = static_cast<int>(listing.entries.size()) + 1;
            entry.name = CbmName(block.subspan(at + 5, 16));
            entry.shownName = ShownPetscii(entry.name);
            const int kindOfFile = type & 0x07;
            const bool closed = (type & 0x80) != 0;
            // $82 is shown as PRG, $02, a file never closed, as *PRG, and $C2, a locked one, as
            // PRG<.
            entry.type = std::string(closed ? "" : "*") + FileKinds[kindOfFile] + ((type & 0x40) ? "<" : "");
            entry.blocks = block[at + 30] | block[at + 31] << 8;
            entry.place = {block[at + 3], block[at + 4], kindOfFile};
            entry.readable = kindOfFile == Seq || kindOfFile == Prg || kindOfFile == Usr;
            // A file not closed can still be read, but is not counted as a program.
            entry.program = kindOfFile == Prg && closed;
            const int first = block[at + 3];
            const int second = block[at + 4];
            if (kindOfFile == Prg && disk.Holds(first, second)) {
                const ImageBytes data = disk.Sector(first, second);
                // The load address takes bytes 2 and 3. A block that links on is full; in a last
                // block the second byte gives the place of the last byte, which must be 3 or more
                // for both to be there. Otherwise the entry keeps its default address.
                if (data[0] != 0 || data[1] >= 3)
                    entry.loadAddress = data[2] | data[3] << 8;
            }
            listing.entries.push_back(std::move(entry));
        }
        from = Place(track, sector);
        track = block[0];
        sector = block[1];
    }
    listing.ok = true;
    return listing;
}

DiskKind KindOfImage(std::size_t size)
{
    for (const DiskSize &each : DiskSizes)
        if (size == static_cast<std::size_t>(each.sectors) * 256 || size == static_cast<std::size_t>(each.sectors) * 257)
            return each.kind;
    // For a size not in the table the kind does not matter, as OpenDisk refuses it in any case.
    return DiskKind::D64;
}

} // namespace

std::string CbmName(ImageBytes field)
{
    std::string name;
    for (const std::uint8_t b : field) {
        if (b == 0xA0) // the padding, and the end of the name as the drive compares it
            break;
        name += static_cast<char>(b);
    }
    return name;
}

bool RecogniseD64(long long size, ImageBytes)
{
    return RecogniseSize(DiskKind::D64, size);
}

bool RecogniseD71(long long size, ImageBytes)
{
    return RecogniseSize(DiskKind::D71, size);
}

bool RecogniseD81(long long size, ImageBytes)
{
    return RecogniseSize(DiskKind::D81, size);
}

ContainerListing ListD64(ImageBytes image)
{
    return ListDisk(image, DiskKind::D64);
}

ContainerListing ListD71(ImageBytes image)
{
    return ListDisk(image, DiskKind::D71);
}

ContainerListing ListD81(ImageBytes image)
{
    return ListDisk(image, DiskKind::D81);
}

ContainerFile ReadCbmDiskFile(ImageBytes image, const ContainerEntry &entry)
{
    ContainerFile file;
    Disk disk;
    if (!OpenDisk(image, KindOfImage(image.size()), disk)) {
        file.problem = "the image is of no disk's size";
        return file;
    }
    const int kindOfFile = static_cast<int>(entry.place[2]);
    if (kindOfFile != Seq && kindOfFile != Prg && kindOfFile != Usr) {
        file.problem = std::string("a ") + FileKinds[kindOfFile] + " file holds no program; PRG, SEQ and USR files are read";
        return file;
    }
    int track = static_cast<int>(entry.place[0]);
    int sector = static_cast<int>(entry.place[1]);
    // Asked before the loop, where Holds would refuse track 0 as a chain that leaves the disk.
    if (track == 0) {
        file.problem = "a file of no blocks: its directory entry names no first block";
        return file;
    }
    std::vector<bool> seen(static_cast<std::size_t>(disk.sectors), false);
    std::string errors;
    long long blocks = 0;
    std::string from = "its directory entry";
    while (true) {
        if (!disk.Holds(track, sector)) {
            file.problem = "the chain leaves the disk at " + Place(track, sector) + ", from " + from;
            return file;
        }
        if (seen[static_cast<std::size_t>(disk.Index(track, sector))]) {
            file.problem = "the chain loops back to " + Place(track, sector) + " from " + from + ", after " + Blocks(blocks);
            return file;
        }
        seen[static_cast<std::size_t>(disk.Index(track, sector))] = true;
        ++blocks;
        // A sector with an error is noted and still read.
        if (const int code = disk.ErrorCode(track, sector); code > 1)
            errors += (errors.empty() ? "" : ", ") + Place(track, sector) + " (error " + std::to_string(code) + ")";
        const ImageBytes block = disk.Sector(track, sector);
        // With 4 as its second byte the last block gives bytes 2, 3 and 4; with $FF it gives 254,
        // as a full block does. With 0 or 1 it gives none but still counts as a block.
        if (block[0] == 0) {
            // The last block: its second byte is the place of its last byte, from 2 on.
            if (block[1] >= 2)
                file.bytes.insert(file.bytes.end(), block.begin() + 2, block.begin() + block[1] + 1);
            break;
        }
        file.bytes.insert(file.bytes.end(), block.begin() + 2, block.end());
        from = Place(track, sector);
        track = block[0];
        sector = block[1];
    }
    // Only a warning, since the walk follows the links and never the directory's count.
    if (entry.blocks != blocks)
        file.warnings.push_back("the directory gives " + Blocks(entry.blocks) + ", but the chain has " + std::to_string(blocks) +
                                "; the chain is read");
    if (!errors.empty())
        file.warnings.push_back("the drive could not read " + errors + " when the image was made; their bytes may be wrong");
    file.detail = std::string(FileKinds[kindOfFile]) + ", " + Blocks(blocks);
    if (kindOfFile == Prg) {
        // Two bytes of address and at least one of program.
        if (file.bytes.size() < 3) {
            file.problem = "the chain ends early: " + std::to_string(file.bytes.size()) +
                           " bytes, short of a load address and a program";
            return file;
        }
        file.loadAddress = file.bytes[0] | file.bytes[1] << 8;
        file.loadAddressInFile = true;
        // The address leaves the bytes once it has been read: $01 $08 gives $0801, and the first
        // byte kept is the one that loads there. SEQ and USR files keep their bytes whole.
        file.bytes.erase(file.bytes.begin(), file.bytes.begin() + 2);
    } else if (file.bytes.empty()) {
        file.problem = "the chain ends early: its blocks hold no byte";
        return file;
    }
    file.ok = true;
    return file;
}
