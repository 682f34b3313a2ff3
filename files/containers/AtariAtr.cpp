/*
 * Lists and reads ATR disk images, either as boot disks or as disks with an Atari DOS 2 directory.
 * OpenDisk checks the header and works out how the sectors are laid out, and the rest asks the
 * resulting Disk for sectors by number, from 1. ListAtr puts the boot sectors first as entry 0,
 * followed by the directory's files. ReadAtrFile sends entry 0 to ReadBoot and follows the chain
 * of linked sectors for the others, checking each link against the file's place in the directory.
 */
#include "AtariAtr.h"

#include "Listing.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::size_t HeaderBytes = 16;
constexpr std::size_t BootSectorBytes = 128;
constexpr int VtocSector = 360;
constexpr int FirstDirectorySector = 361;
constexpr int DirectorySectors = 8;
constexpr std::size_t EntryBytes = 16;
// The index of the boot entry. Files count from 1, so ReadAtrFile can tell the two apart by index
// alone.
constexpr int BootPlace = 0;
// Bits of an entry's first byte, which can be set together: a locked file in use has $60.
constexpr std::uint8_t InUse = 0x40, Deleted = 0x80, Locked = 0x20;

unsigned Word(ImageBytes bytes, std::size_t at)
{
    // Low byte first: $96 $02 reads as $0296. The caller sees to it that both bytes exist.
    return bytes[at] | static_cast<unsigned>(bytes[at + 1]) << 8;
}

// An opened image. The offsets hold only once OpenDisk has set the sector size, the padding and
// the count.
struct Disk {
    ImageBytes image;
    std::size_t sectorBytes = 128;
    bool padded = false; // the first three sectors of a 256-byte disk take 256 bytes each
    int sectors = 0;

    // The first three sectors hold 128 bytes at any density, even where the image keeps 256 for
    // each.
    std::size_t SizeOf(int sector) const { return sector <= 3 ? BootSectorBytes : sectorBytes; }
    std::size_t OffsetOf(int sector) const
    {
        // Sectors count from 1, so `sector` must be at least 1 or this wraps; Holds tests that.
        const auto n = static_cast<std::size_t>(sector - 1);
        if (sectorBytes == BootSectorBytes || padded)
            return HeaderBytes + n * sectorBytes;
        // With 256-byte sectors and no padding, sector 4 starts at 16 + 384 = 400. In a padded
        // image it starts at 16 + 3 * 256 = 784.
        return sector <= 3 ? HeaderBytes + n * BootSectorBytes : HeaderBytes + 3 * BootSectorBytes + (n - 3) * sectorBytes;
    }
    bool Holds(int sector) const { return sector >= 1 && sector <= sectors; }
    ImageBytes Sector(int sector) const { return image.subspan(OffsetOf(sector), SizeOf(sector)); }
};

bool OpenDisk(ImageBytes image, Disk &disk, std::string &problem)
{
    // The length is tested first, so that the words of the header can be read here and in
    // SizeWarning.
    if (image.size() < HeaderBytes || Word(image, 0) != 0x0296) {
        problem = "it does not start with the word $0296 of an ATR image";
        return false;
    }
    disk.image = image;
    disk.sectorBytes = Word(image, 4);
    if (disk.sectorBytes != 128 && disk.sectorBytes != 256) {
        problem = "a sector size of " + std::to_string(disk.sectorBytes) + " bytes, where a disk's sectors have 128 or 256";
        return false;
    }
    const std::size_t data = image.size() - HeaderBytes;
    if (disk.sectorBytes == BootSectorBytes) {
        // Rounds down, so an incomplete sector at the end is not counted and cannot be asked for.
        disk.sectors = static_cast<int>(data / BootSectorBytes);
    } else if (data >= 3 * BootSectorBytes && (data - 3 * BootSectorBytes) % disk.sectorBytes == 0) {
        // Short first sectors show in the size: 183,936 bytes less 384 are 717 sectors of 256, so
        // 720 in all. A padded disk of 720 has 184,320 bytes, and less 384 that is no multiple of
        // 256.
        disk.sectors = 3 + static_cast<int>((data - 3 * BootSectorBytes) / disk.sectorBytes);
    } else {
        // Some tools keep the first three sectors in 256 bytes each, the second half empty.
        disk.padded = true;
        disk.sectors = static_cast<int>(data / disk.sectorBytes);
    }
    // Sector 1 must exist, since BootEntry and ReadBoot take it without a test.
    if (disk.sectors == 0) {
        problem = "it holds no whole sector: " + std::to_string(data) + " bytes after its header";
        return false;
    }
    return true;
}

// The header's size of the sectors' bytes, which the image's own size wins over.
std::string SizeWarning(ImageBytes image)
{
    // The header counts in units of 16 bytes, its high byte apart at byte 6: $1680 is 5760 units,
    // or 92,160 bytes, 720 sectors of 128.
    const unsigned long long given = (Word(image, 2) | static_cast<unsigned long long>(image[6]) << 16) * 16;
    const unsigned long long held = image.size() - HeaderBytes;
    if (given == held)
        return {};
    return "the header gives " + std::to_string(given) + " bytes of sectors, but the image holds " + std::to_string(held) +
           "; those are read";
}

// A name of the directory, its blanks taken off: "GAME.XEX", or "GAME" without an extension.
std::string DosName(ImageBytes entry)
{
    // Takes a fixed-width part of the entry and trims blanks and zeros from its end.
    const auto field = [&](std::size_t at, std::size_t length) {
        std::string text(reinterpret_cast<const char *>(entry.data() + at), length);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
            text.pop_back();
        return text;
    };
    // Bytes 5 to 12 hold the name and 13 to 15 the extension; flags, count and start sector come
    // before them.
    const std::string extension = field(13, 3);
    return field(5, 8) + (extension.empty() ? "" : "." + extension);
}

std::string Sectors(long long count)
{
    return std::to_string(count) + (count == 1 ? " sector" : " sectors");
}

bool DosDisk(const Disk &disk)
{
    // Sector 368, the directory's last, is tested first. A disk that holds it also holds the VTOC
    // at 360, so that sector can then be read.
    return disk.Holds(FirstDirectorySector + DirectorySectors - 1) && disk.Sector(VtocSector)[0] == 2;
}

ContainerEntry BootEntry(const Disk &disk)
{
    const ImageBytes first = disk.Sector(1);
    ContainerEntry entry;
    entry.index = BootPlace;
    entry.name = AtrBootName;
    entry.shownName = AtrBootName;
    entry.type = "BOOT";
    // The count as the header's byte has it, so 0 stays 0 here though ReadBoot takes it as 256.
    entry.blocks = first[1];
    entry.loadAddress = static_cast<int>(Word(first, 2));
    // No directory place is negative, so -1 cannot be taken for a file's number.
    entry.place = {1, -1, 0};
    return entry;
}

// Joins the boot sectors into one block at the address their header gives, with the header left in
// as part of the loaded bytes.
ContainerFile ReadBoot(const Disk &disk)
{
    ContainerFile file;
    file.platform = "atari";
    const ImageBytes first = disk.Sector(1);
    const int count = first[1];
    const int load = static_cast<int>(Word(first, 2));
    const int init = static_cast<int>(Word(first, 4));
    // The OS reads 256 sectors where the count is 0.
    const int wanted = count == 0 ? 256 : count;
    // Tested before the loop, which then takes sectors without asking Holds.
    if (wanted > disk.sectors) {
        file.problem = "the boot header asks for " + Sectors(wanted) + ", but the disk has " + Sectors(disk.sectors);
        return file;
    }
    // The OS takes 128 bytes of each boot sector, whatever the disk's sector size.
    for (int sector = 1; sector <= wanted; ++sector) {
        const ImageBytes bytes = disk.Sector(sector).first(BootSectorBytes);
        file.bytes.insert(file.bytes.end(), bytes.begin(), bytes.end());
    }
    if (load + static_cast<long long>(file.bytes.size()) > 0x10000) {
        file.problem = "the boot sectors do not fit in memory: " + std::to_string(file.bytes.size()) + " bytes at " + Dollar4(load);
        return file;
    }
    file.loadAddress = load;
    file.detail = "the boot sectors, " + Sectors(wanted) + ", init address " + Dollar4(init);
    // After loading, the OS goes on at the seventh byte; DOSINI holds the init address for later.
    file.entries.push_back({load + 6, "boot"});
    file.entries.push_back({init, "DOSINI"});
    // Marks the flag and the count as bytes and the two addresses as words, so that the header is
    // not taken for code.
    file.byteMarks = {load, load + 1};
    file.wordMarks = {load + 2, load + 4};
    file.ok = true;
    return file;
}

} // namespace

bool RecogniseAtr(long long size, ImageBytes head)
{
    // The test of `head` comes before Word, which needs two bytes. `size` is the whole image's, as
    // `head` may be only its start.
    return size >= static_cast<long long>(HeaderBytes) && head.size() >= 2 && Word(head, 0) == 0x0296;
}

ContainerListing ListAtr(ImageBytes image)
{
    ContainerListing listing;
    listing.programKind = "binary";
    Disk disk;
    // OpenDisk writes its reason straight into the listing, so there is nothing more to set.
    if (!OpenDisk(image, disk, listing.problem))
        return listing;
    if (std::string size = SizeWarning(image); !size.empty())
        listing.warnings.push_back(std::move(size));
    const bool dos = DosDisk(disk);
    listing.title = std::to_string(disk.sectors) + " sectors of " + std::to_string(disk.sectorBytes) + " bytes, " +
                    (dos ? "Atari DOS 2" : "no DOS directory: a boot disk");
    listing.entries.push_back(BootEntry(disk));
    // The boot sectors count as a program only on a disk without a directory; with one, the files
    // are looked at instead.
    listing.entries.back().program = !dos;
    if (!dos) {
        listing.ok = true;
        return listing;
    }
    // Eight sectors of eight entries make 64 places. Place 13 is in sector 361 + 1 = 362, at byte
    // 5 * 16 = 80.
    for (int place = 0; place < DirectorySectors * 8; ++place) {
        const ImageBytes sector = disk.Sector(FirstDirectorySector + place / 8);
        const ImageBytes field = sector.subspan(static_cast<std::size_t>(place % 8) * EntryBytes, EntryBytes);
        const std::uint8_t flags = field[0];
        if (flags == 0) // never used: the directory ends here
            break;
        // A deleted entry is passed over but its place still counts, because a file's sectors
        // carry that place as their file number.
        if ((flags & Deleted) || !(flags & InUse))
            continue;
        ContainerEntry entry;
        entry.index = static_cast<int>(listing.entries.size()); // from 1, the boot before them
        entry.name = DosName(field);
        entry.shownName = ShownAscii(entry.name);
        entry.blocks = Word(field, 1);
        const int start = static_cast<int>(Word(field, 3));
        // `place`, not the index shown, is what ReadAtrFile compares with the number in each
        // sector.
        entry.place = {start, place, 0};
        // A binary load file says so by its first word, and where it goes by the next.
        bool binary = false;
        // A bad start sector does not stop the listing: the file shows as data, and reading it
        // reports the problem.
        if (disk.Holds(start)) {
            const ImageBytes first = disk.Sector(start);
            // The last three bytes of a sector are its link and count, so no more than the rest
            // can be data.
            const std::size_t held = std::min<std::size_t>(first[first.size() - 1], first.size() - 3);
            binary = held >= 2 && Word(first, 0) == 0xFFFF;
            // The address needs bytes 2 and 3, so a sector that holds less than four leaves it
            // unset.
            if (binary && held >= 4)
                entry.loadAddress = static_cast<int>(Word(first, 2));
        }
        entry.type = std::string(binary ? "BIN" : "DATA") + ((flags & Locked) ? "<" : "");
        entry.program = binary;
        listing.entries.push_back(std::move(entry));
    }
    listing.ok = true;
    return listing;
}

ContainerFile ReadAtrFile(ImageBytes image, const ContainerEntry &entry)
{
    ContainerFile file;
    file.platform = "atari";
    Disk disk;
    if (!OpenDisk(image, disk, file.problem))
        return file;
    // Comes before the chain is looked at, since boot sectors have no links and are simply read in
    // order.
    if (entry.index == BootPlace)
        return ReadBoot(disk);
    int sector = static_cast<int>(entry.place[0]);
    const long long number = entry.place[1];
    if (sector == 0 || entry.blocks == 0) {
        file.problem = "a file of no sectors: its directory entry gives " +
                       (sector == 0 ? std::string("no first sector") : std::string("a count of 0"));
        return file;
    }
    // One flag more than there are sectors, since they are numbered from 1.
    std::vector<bool> seen(static_cast<std::size_t>(disk.sectors) + 1, false);
    long long count = 0;
    std::string from = "its directory entry";
    while (sector != 0) {
        // Must come before `seen` is indexed and the sector is taken, as a link of ten bits can
        // name up to 1023.
        if (!disk.Holds(sector)) {
            file.problem = "the chain leaves the disk at sector " + std::to_string(sector) + ", from " + from + " (the disk has " +
                           Sectors(disk.sectors) + ")";
            return file;
        }
        if (seen[static_cast<std::size_t>(sector)]) {
            file.problem = "the chain loops back to sector " + std::to_string(sector) + " from " + from + ", after " + Sectors(count);
            return file;
        }
        seen[static_cast<std::size_t>(sector)] = true;
        ++count;
        const ImageBytes bytes = disk.Sector(sector);
        const std::size_t size = bytes.size();
        // The byte holds the file number in its top six bits and the next sector's high bits in
        // its low two: $16 is file 5, with $200 to add to the link. A chain that strays into
        // another file is caught here, before any of that sector's bytes are added.
        const long long owner = bytes[size - 3] >> 2;
        if (owner != number) {
            file.problem = "sector " + std::to_string(sector) + " (from " + from + ") is file " + std::to_string(owner) +
                           "'s by its file number, not this file's " + std::to_string(number);
            return file;
        }
        // DOS 2 keeps the count of a 128-byte sector in its low seven bits.
        const std::size_t held = size == BootSectorBytes ? bytes[size - 1] & 0x7F : bytes[size - 1];
        // At most 125 bytes in a sector of 128 and 253 in one of 256. A larger count would take
        // the link bytes in as data.
        if (held > size - 3) {
            file.problem = "sector " + std::to_string(sector) + " says it holds " + std::to_string(held) + " bytes, more than its " +
                           std::to_string(size - 3);
            return file;
        }
        file.bytes.insert(file.bytes.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(held));
        from = "sector " + std::to_string(sector);
        // A link of 0 ends the file. With low bits 2 and a next byte of $10 the chain goes on at
        // sector 528.
        sector = (bytes[size - 3] & 0x03) << 8 | bytes[size - 2];
    }
    // Only a warning: the chain has been followed to its end with each sector's number checked, so
    // it is preferred to the directory's count.
    if (count != entry.blocks)
        file.warnings.push_back("the directory gives " + Sectors(entry.blocks) + ", but the chain has " + std::to_string(count) +
                                "; the chain is read");
    // Sectors may each hold 0 bytes, so a chain that was followed without fault can still give
    // nothing.
    if (file.bytes.empty()) {
        file.problem = "the chain ends early: its sectors hold no byte";
        return file;
    }
    file.detail = Sectors(count);
    // The file's own first word decides this, not the type shown in the listing. No load address
    // is set here, as the bytes still have their own headers in them.
    file.binaryLoad = file.bytes.size() >= 2 && file.bytes[0] == 0xFF && file.bytes[1] == 0xFF;
    file.ok = true;
    return file;
}
