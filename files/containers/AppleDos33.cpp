/*
 * Lists a DOS 3.3 disk's catalog and reads its files. ListDos33 follows the chain of catalog
 * sectors from the VTOC and keeps each file's first track/sector list and type in the entry's
 * place. ReadDos33File starts from that place, has ReadDataSectors gather the data sectors, and
 * cuts a binary file to the length its header gives. Both chains go through Visit, so a damaged
 * disk ends in a problem and not in an endless loop. HoldsDos33 must have returned true before the
 * listing is asked for.
 */
#include "AppleDos33.h"

#include "AppleBinaryHeader.h"
#include "Listing.h"

#include <vector>

namespace {

constexpr int Tracks = 35;
constexpr int SectorsPerTrack = 16;
// Seven entries of 35 bytes from byte 11 fill the catalog sector exactly: 11 + 7 * 35 = 256.
constexpr std::size_t EntriesAt = 0x0B;
constexpr std::size_t EntryBytes = 0x23;
constexpr std::size_t PairsAt = 0x0C;
// The pairs too end with their sector: 12 + 2 * 122 = 256.
constexpr std::size_t PairsPerList = 122;
// More data than this holds no program of memory's size, with its header and a last sector.
constexpr std::size_t MostData = 4 + 0x10000 + 256;

// Compared with the lock bit, $80, masked off.
constexpr std::uint8_t BinaryType = 0x04;

// The types by their bit, as CATALOG shows them; $20 and $40 are the later "new A" and
// "new B", shown small. A type of no bit is a text file.
struct TypeLetter {
    // One bit of the type byte; the lock bit is left to TypeOf.
    std::uint8_t bit;
    const char *letter;
};
constexpr TypeLetter TypeLetters[] = {
    {0x01, "I"}, {0x02, "A"}, {0x04, "B"}, {0x08, "S"}, {0x10, "R"}, {0x20, "a"}, {0x40, "b"},
};

std::string TypeOf(std::uint8_t type)
{
    // Stays "T" when no bit matches. Where several type bits are set, the last match in the table
    // wins. A locked binary file, $84, gives "*B".
    std::string letter = "T";
    for (const TypeLetter &each : TypeLetters)
        if ((type & each.bit) != 0)
            letter = each.letter;
    return ((type & 0x80) != 0 ? "*" : "") + letter;
}

int Index(int track, int sector)
{
    // Numbers the disk's sectors from 0 to 559 for the `seen` flags: track 17 sector 0 is 272.
    return track * SectorsPerTrack + sector;
}

// The name without its high bits and its padding of blanks.
std::string NameOf(ImageBytes field)
{
    std::string name;
    for (const std::uint8_t b : field)
        name += static_cast<char>(b & 0x7F);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

// One step along a chain of sectors: false, with the problem, where the chain leaves the disk
// or comes back to a sector it has passed.
bool Visit(const AppleImage &disk, std::vector<bool> &seen, int track, int sector, const std::string &chain,
           const std::string &from, std::string &problem)
{
    // Tested before `seen` is indexed, since the track and sector come straight from the disk and
    // could lie past its 560 flags.
    if (!disk.HoldsSector(track, sector)) {
        problem = chain + " leaves the disk at " + SectorPlace(track, sector) + ", from " + from;
        return false;
    }
    if (seen[static_cast<std::size_t>(Index(track, sector))]) {
        problem = chain + " loops back to " + SectorPlace(track, sector) + " from " + from;
        return false;
    }
    // Marked once and never cleared, so a chain can take at most 560 steps.
    seen[static_cast<std::size_t>(Index(track, sector))] = true;
    return true;
}

std::string Sectors(long long count)
{
    return std::to_string(count) + (count == 1 ? " sector" : " sectors");
}

// The data sectors a file's track/sector lists name, in order, with the lists themselves.
struct DataSectors {
    // Whole sectors, header and padding included. When `problem` is set they are only what was
    // gathered up to then.
    std::vector<std::uint8_t> bytes;
    long long lists = 0;
    long long data = 0;
    std::string problem;
};

DataSectors ReadDataSectors(const AppleImage &disk, int track, int sector)
{
    DataSectors read;
    std::vector<bool> seen(static_cast<std::size_t>(Tracks * SectorsPerTrack), false);
    std::string from = "its catalog entry";
    // Counted across lists, so a gap that begins in one list and ends in the next keeps its full
    // length.
    std::size_t holes = 0; // sectors never written, zeros where a later one follows
    // Track 0 ends the chain, so it is tested before Visit, which would accept track 0 as a place
    // on the disk.
    while (track != 0) {
        if (!Visit(disk, seen, track, sector, "the chain of track/sector lists", from, read.problem))
            return read;
        ++read.lists;
        const ImageBytes list = disk.Sector(track, sector);
        for (std::size_t pair = 0; pair < PairsPerList; ++pair) {
            const int dataTrack = list[PairsAt + 2 * pair];
            const int dataSector = list[PairsAt + 2 * pair + 1];
            // Sector 0 of track 0 is not a data sector here but a gap. The scan goes on, as later
            // pairs may still name data.
            if (dataTrack == 0) {
                ++holes;
                continue;
            }
            if (!disk.HoldsSector(dataTrack, dataSector)) {
                read.problem = "the track/sector list at " + SectorPlace(track, sector) + " names " +
                               SectorPlace(dataTrack, dataSector) + ", off the disk";
                return read;
            }
            // The gap is counted before it is filled, so a long run of holes fails before its
            // zeros are stored. With no holes, 257 sectors, 65792 bytes, are the most that pass.
            if (read.bytes.size() + (holes + 1) * 256 > MostData) {
                read.problem = "does not fit in memory: its lists name more than 64 KiB of sectors";
                return read;
            }
            // The zeros go in only now that a real sector follows. Pairs of data, hole, data give
            // 768 bytes, while holes after the last data sector add nothing.
            read.bytes.insert(read.bytes.end(), holes * 256, 0);
            holes = 0;
            const ImageBytes data = disk.Sector(dataTrack, dataSector);
            read.bytes.insert(read.bytes.end(), data.begin(), data.end());
            ++read.data;
        }
        // Remembered before the link is followed, so that a message can say which sector held the
        // bad link.
        from = SectorPlace(track, sector);
        track = list[1];
        sector = list[2];
    }
    return read;
}

} // namespace

bool HoldsDos33(const AppleImage &disk)
{
    // True only for an image of exactly 143,360 bytes, so Sector below stays inside it.
    if (!disk.HoldsSector(17, 0))
        return false;
    const ImageBytes vtoc = disk.Sector(17, 0);
    // Bytes $36 and $37 are the sector size, low byte first: $00 $01 is 256. The catalog's track
    // must be at least 1, since 0 would end its chain at once.
    return vtoc[0x35] == SectorsPerTrack && vtoc[0x36] == 0x00 && vtoc[0x37] == 0x01 && vtoc[1] >= 1 && vtoc[1] < Tracks &&
           vtoc[2] < SectorsPerTrack;
}

ContainerListing ListDos33(const AppleImage &disk)
{
    ContainerListing listing;
    const ImageBytes vtoc = disk.Sector(17, 0);
    listing.programKind = "B";
    listing.title = "DOS 3.3 volume " + std::to_string(vtoc[6]) + ", 35 tracks";
    // A fresh set of flags for the catalog's chain alone; a file's chain of lists has its own.
    std::vector<bool> seen(static_cast<std::size_t>(Tracks * SectorsPerTrack), false);
    int track = vtoc[1];
    int sector = vtoc[2];
    std::string from = "the VTOC at track 17 sector 0";
    while (track != 0) {
        // On a broken chain the entries found so far stay in the listing, but `ok` is not set.
        if (!Visit(disk, seen, track, sector, "the catalog", from, listing.problem))
            return listing;
        const ImageBytes catalog = disk.Sector(track, sector);
        for (std::size_t at = EntriesAt; at + EntryBytes <= 256; at += EntryBytes) {
            const int listTrack = catalog[at];
            // 0: never used; $FF: deleted, its track kept in the name's last byte.
            if (listTrack == 0 || listTrack == 0xFF)
                continue;
            const std::uint8_t type = catalog[at + 2];
            ContainerEntry entry;
            entry.index = static_cast<int>(listing.entries.size()) + 1;
            entry.name = NameOf(catalog.subspan(at + 3, 30));
            entry.shownName = ShownAscii(entry.name);
            entry.type = TypeOf(type);
            // The sector count is stored low byte first. It is only a claim, which ReadDos33File
            // compares with what the lists name.
            entry.blocks = catalog[at + 0x21] | catalog[at + 0x22] << 8;
            entry.unit = "sector";
            entry.place = {listTrack, catalog[at + 1], type};
            entry.program = (type & 0x7F) == BinaryType;
            // A binary file's load address is the first word of its first data sector.
            if (entry.program && disk.HoldsSector(listTrack, catalog[at + 1])) {
                const ImageBytes list = disk.Sector(listTrack, catalog[at + 1]);
                // Track 0 in the first pair means the first sector was never written, so there is
                // no header to take an address from. A bad place is passed over here, and reading
                // the file reports it.
                if (disk.HoldsSector(list[PairsAt], list[PairsAt + 1]) && list[PairsAt] != 0) {
                    const ImageBytes data = disk.Sector(list[PairsAt], list[PairsAt + 1]);
                    entry.loadAddress = data[0] | data[1] << 8;
                }
            }
            listing.entries.push_back(std::move(entry));
        }
        from = SectorPlace(track, sector);
        track = catalog[1];
        sector = catalog[2];
    }
    // Reached only when the chain has ended at track 0.
    listing.ok = true;
    return listing;
}

ContainerFile ReadDos33File(const AppleImage &disk, const ContainerEntry &entry)
{
    ContainerFile file;
    const DataSectors read = ReadDataSectors(disk, static_cast<int>(entry.place[0]), static_cast<int>(entry.place[1]));
    if (!read.problem.empty()) {
        file.problem = read.problem;
        return file;
    }
    // With at least one data sector there are at least 256 bytes, so the header can be read and
    // the size less 4 below cannot wrap.
    if (read.data == 0) {
        file.problem = "a file of no sectors: its track/sector lists name none";
        return file;
    }
    // The catalog's count includes the lists: one list naming five data sectors makes 6. A
    // difference only warns, as the lists say where the data is.
    const long long used = read.lists + read.data;
    if (entry.blocks != used)
        file.warnings.push_back("the catalog gives " + Sectors(entry.blocks) + ", but its track/sector lists name " +
                                std::to_string(used) + " with themselves; the lists are read");
    // The type was kept in the entry's place, so the catalog need not be read again.
    const auto type = static_cast<std::uint8_t>(entry.place[2]);
    file.detail = TypeOf(type) + ", " + Sectors(used);
    if ((type & 0x7F) != BinaryType) {
        // Its bytes as the sectors hold them, at --start: the other types have no address.
        file.bytes = read.bytes;
        file.ok = true;
        return file;
    }
    const AppleBinaryHeader header = ReadAppleBinaryHeader(read.bytes);
    // What the sectors can hold of the program once the two header words, address and length, are
    // taken off.
    const std::size_t after = read.bytes.size() - 4;
    switch (header.fit) {
    case AppleBinaryFit::None:
        file.problem = "its header gives a length of 0: no program follows";
        return file;
    case AppleBinaryFit::Short:
        file.problem = "the file ends early: its header gives " + Dollar4(static_cast<int>(header.length)) + " bytes at " +
                       Dollar4(static_cast<int>(header.address)) + ", but its sectors hold " +
                       std::to_string(after) + " after the header";
        return file;
    case AppleBinaryFit::Long:
        file.warnings.push_back("its sectors hold " + std::to_string(after) + " bytes after the header, a sector or more past its length " +
                                Dollar4(static_cast<int>(header.length)) + "; the length is read");
        break;
    case AppleBinaryFit::Fits:
        break;
    }
    // The end may be exactly $10000, so a program may fill memory up to $FFFF.
    if (header.address + header.length > 0x10000) {
        file.problem = "does not fit in memory: " + Dollar4(static_cast<int>(header.length)) + " bytes at " +
                       Dollar4(static_cast<int>(header.address)) + " pass $FFFF";
        return file;
    }
    // Skips the header and drops the rest of the last sector: a length of 300 in two sectors takes
    // bytes 4 to 303 of 512.
    file.bytes.assign(read.bytes.begin() + 4, read.bytes.begin() + 4 + header.length);
    file.loadAddress = static_cast<int>(header.address);
    file.detail += ", " + Dollar4(static_cast<int>(header.length)) + " bytes";
    file.ok = true;
    return file;
}
