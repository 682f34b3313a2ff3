/*
 * Recognises a ProDOS volume in a disk image, lists its files and reads one of them into memory.
 * HoldsProDos is the test to pass before ListProDos, which takes block 2 for the volume directory
 * without checking its header again. ListProDos walks the directories and packs each entry's key
 * block, storage type and file type into `place`; ReadProDosFile works from those three numbers,
 * the size and the load address, and doesn't return to the directory. Damage that stops the work
 * is told in `problem`, with `ok` left unset; lesser disagreements become warnings.
 */
#include "ProDos.h"

#include "Listing.h"

#include <vector>

namespace {

constexpr long long VolumeDirectory = 2;
constexpr std::size_t EntryBytes = 0x27;
// Thirteen entries of 39 bytes after the 4 bytes of links take 4 + 507 = 511 bytes, so an entry at
// any slot below 13 lies wholly inside its block.
constexpr std::size_t EntriesPerBlock = 13;

// The high four bits of an entry's first byte. Only seedlings, saplings and trees have their data
// read; a subdirectory is followed while listing, and the others are listed as unreadable.
enum Storage : int {
    Deleted = 0x0,
    Seedling = 0x1,
    Sapling = 0x2,
    Tree = 0x3,
    PascalArea = 0x4,
    Forked = 0x5,
    Subdirectory = 0xD,
    SubdirectoryHeader = 0xE,
    VolumeHeader = 0xF,
};

constexpr int BinType = 0x06;
constexpr int SysType = 0xFF;
constexpr int SysLoadAddress = 0x2000;

struct FileTypeName {
    int type;
    const char *name;
};

// The names ProDOS's CATALOG gives the common file types; the rest are shown by number.
constexpr FileTypeName FileTypeNames[] = {
    {0x00, "NON"}, {0x01, "BAD"}, {0x04, "TXT"}, {0x06, "BIN"}, {0x0F, "DIR"}, {0x19, "ADB"},
    {0x1A, "AWP"}, {0x1B, "ASP"}, {0xB3, "S16"}, {0xEF, "PAS"}, {0xF0, "CMD"}, {0xFA, "INT"},
    {0xFB, "IVR"}, {0xFC, "BAS"}, {0xFD, "VAR"}, {0xFE, "REL"}, {0xFF, "SYS"},
};

std::string TypeName(int type)
{
    for (const FileTypeName &each : FileTypeNames)
        if (each.type == type)
            return each.name;
    // Built by appending: GCC 12 warns falsely of overlap where "$" is put before a new string.
    std::string name = "$";
    name += Hex2(static_cast<std::uint8_t>(type));
    return name;
}

unsigned Word(const AppleBlock &block, std::size_t at)
{
    // Low byte first; the caller keeps `at + 1` inside the block.
    return block[at] | static_cast<unsigned>(block[at + 1]) << 8;
}

std::string NameAt(const AppleBlock &block, std::size_t at)
{
    // The byte before the name holds the storage type in its high half and the length in its low
    // half, so a name has at most 15 characters: $25 is a sapling with a name of 5.
    const std::size_t length = block[at] & 0x0FU;
    return {reinterpret_cast<const char *>(block.data() + at + 1), length};
}

std::string BlockPlace(long long block)
{
    return "block " + std::to_string(block);
}

std::string Blocks(long long count)
{
    return std::to_string(count) + (count == 1 ? " block" : " blocks");
}

bool IsHeader(const AppleBlock &block, int storage)
{
    // A first block has no block before it, so its back link must be 0. The header's own entry
    // length and entries per block must equal the constants here, because the listing steps
    // through slots with those constants and not with the header's figures.
    return Word(block, 0) == 0 && (block[4] >> 4) == storage && (block[4] & 0x0F) != 0 && block[4 + 0x1F] == EntryBytes &&
           block[4 + 0x20] == EntriesPerBlock;
}

struct Directory {
    long long key;
    std::string path; // "/VOLUME" or "/VOLUME/GAMES", for the messages
    std::string prefix; // "" or "GAMES/", before its files' names
};

} // namespace

bool HoldsProDos(const AppleImage &disk)
{
    // The size is tested first, so that block 2 is asked for only where the image has one.
    return disk.Blocks() > VolumeDirectory && IsHeader(disk.Block(VolumeDirectory), VolumeHeader);
}

ContainerListing ListProDos(const AppleImage &disk)
{
    ContainerListing listing;
    const AppleBlock header = disk.Block(VolumeDirectory);
    std::string volume = "/";
    volume += ShownAscii(NameAt(header, 4));
    const long long total = Word(header, 4 + 0x25);
    listing.programKind = "BIN or SYS";
    listing.title = "ProDOS volume " + volume + ", " + Blocks(total) + ", in " + (disk.dosOrder ? "DOS" : "ProDOS") + " order";
    // Too large a total is no reason to stop: each block number is checked against the image where
    // it is used.
    if (total > disk.Blocks())
        listing.warnings.push_back("the volume directory gives " + Blocks(total) + ", but the image holds " +
                                   std::to_string(disk.Blocks()) + "; a block past the image is refused");
    std::vector<bool> seen(static_cast<std::size_t>(disk.Blocks()), false);
    // Each directory once, breadth first: the shared map of blocks seen ends a subdirectory
    // that leads back to a directory already read.
    std::vector<Directory> directories = {{VolumeDirectory, volume, ""}};
    for (std::size_t next = 0; next < directories.size(); ++next) {
        // A copy, not a reference: the push_back further down may move the vector's elements while
        // this directory is still being read.
        const Directory directory = directories[next];
        long long block = directory.key;
        std::string from = next == 0 ? std::string("the volume's start") : "its entry in its parent";
        bool first = true;
        // Without this test a key of 0 would pass for the end of a chain, and the directory would
        // look empty instead of damaged.
        if (block == 0) {
            listing.problem = "the directory " + directory.path + " has no key block: its entry in its parent names block 0";
            return listing;
        }
        // Follows the chain by each block's forward link until it is 0. Both checks come before
        // the read, and a block is marked as seen before its link is followed, so the walk ends
        // after at most as many blocks as the image has.
        while (block != 0) {
            if (block >= disk.Blocks()) {
                listing.problem = "the directory " + directory.path + " leaves the image at " + BlockPlace(block) + ", from " + from +
                                  "; the image holds " + Blocks(disk.Blocks());
                return listing;
            }
            if (seen[static_cast<std::size_t>(block)]) {
                listing.problem = "the directory " + directory.path + " loops back to " + BlockPlace(block) + " from " + from;
                return listing;
            }
            seen[static_cast<std::size_t>(block)] = true;
            const AppleBlock bytes = disk.Block(block);
            if (first && next > 0 && !IsHeader(bytes, SubdirectoryHeader)) {
                listing.problem = "the directory " + directory.path + " has no subdirectory's header at its key " + BlockPlace(block);
                return listing;
            }
            // Slot 0 of a directory's first block is its header, not a file. Later blocks have no
            // header and start at slot 0.
            for (std::size_t slot = first ? 1 : 0; slot < EntriesPerBlock; ++slot) {
                const std::size_t at = 4 + slot * EntryBytes;
                const int storage = bytes[at] >> 4;
                if (storage == Deleted)
                    continue;
                ContainerEntry entry;
                // Numbered from 1 across the whole volume, without gaps for deleted slots.
                entry.index = static_cast<int>(listing.entries.size()) + 1;
                entry.name = directory.prefix + NameAt(bytes, at);
                entry.shownName = ShownAscii(entry.name);
                const int type = bytes[at + 0x10];
                const long long key = Word(bytes, at + 0x11);
                entry.blocks = Word(bytes, at + 0x13);
                // The end of file has three bytes, low one first: $34 $12 $01 gives $011234, or
                // 70196.
                entry.size = Word(bytes, at + 0x15) | static_cast<long long>(bytes[at + 0x17]) << 16;
                entry.place = {key, storage, type};
                entry.readable = storage == Seedling || storage == Sapling || storage == Tree;
                if (storage == Subdirectory) {
                    entry.type = "DIR";
                    // Queued at the end, so its files are listed after those of the directories
                    // already waiting. The path is made printable for messages, while the prefix
                    // keeps the name's raw bytes.
                    directories.push_back({key, directory.path + "/" + ShownAscii(NameAt(bytes, at)), entry.name + "/"});
                } else {
                    entry.type = TypeName(type);
                }
                if (entry.readable && (type == BinType || type == SysType)) {
                    entry.program = true;
                    // A BIN file's load address is its aux type, in the entry's bytes $1F and $20;
                    // a SYS file's aux type is not consulted.
                    entry.loadAddress = type == BinType ? static_cast<int>(Word(bytes, at + 0x1F)) : SysLoadAddress;
                }
                listing.entries.push_back(std::move(entry));
            }
            first = false;
            from = BlockPlace(block);
            block = Word(bytes, 2);
        }
    }
    listing.ok = true;
    return listing;
}

// Reads exactly `size` bytes by walking the file's block numbers in order. The entry is checked
// against this image again as its blocks are used, so a bad number ends in a `problem` and not in
// a read outside the disk.
ContainerFile ReadProDosFile(const AppleImage &disk, const ContainerEntry &entry)
{
    ContainerFile file;
    const long long key = entry.place[0];
    const int storage = static_cast<int>(entry.place[1]);
    const int type = static_cast<int>(entry.place[2]);
    const long long length = entry.size;
    if (storage != Seedling && storage != Sapling && storage != Tree) {
        file.problem = std::string(storage == Subdirectory ? "a directory" : storage == PascalArea ? "a Pascal area"
                                   : storage == Forked                     ? "a file of two forks"
                                                                           : "an entry of an unknown storage type") +
                       " holds no program; seedling, sapling and tree files are read";
        return file;
    }
    if (length == 0) {
        file.problem = "a file of no bytes: its end of file is 0";
        return file;
    }
    // Refused before any block is read, which also bounds the loop below: $10000 bytes, the most
    // allowed, are 128 blocks.
    if (length > 0x10000) {
        file.problem = "does not fit in memory: its end of file is " + std::to_string(length) + " bytes";
        return file;
    }
    // Rounded up: 512 bytes need one block, 513 need two.
    const long long dataBlocks = (length + AppleBlockBytes - 1) / AppleBlockBytes;
    if (storage == Seedling && dataBlocks > 1) {
        file.problem = "a seedling file holds one block, but its end of file is " + std::to_string(length) + " bytes";
        return file;
    }
    auto outside = [&](long long block, const std::string &from) {
        file.problem = BlockPlace(block) + ", named by " + from + ", lies outside the image of " + Blocks(disk.Blocks());
        return file;
    };
    // A key of 0 is an error, unlike a 0 inside an index, which stands for a hole.
    if (key == 0 || key >= disk.Blocks())
        return outside(key, "its directory entry");
    // The key block counts from the start, whether it is a seedling's data, a sapling's index or a
    // tree's master index.
    long long used = 1;
    std::vector<std::uint8_t> bytes;
    const AppleBlock top = disk.Block(key);
    AppleBlock index{};
    long long indexAt = -1;
    for (long long n = 0; n < dataBlocks; ++n) {
        long long block = key;
        std::string from = "its directory entry";
        // Loads an index block only when n passes into another group of 256; indexAt starts at -1
        // so that the first pass loads one. With at most 128 data blocks, only the master index's
        // first number is needed.
        if (storage == Tree && n / 256 != indexAt) {
            indexAt = n / 256;
            // An index keeps the low bytes of its block numbers in its first 256 bytes and the
            // high bytes in its second: $2A at byte 3 and $01 at byte 259 make number 3 block
            // $012A.
            const long long indexBlock = top[static_cast<std::size_t>(indexAt)] | top[static_cast<std::size_t>(256 + indexAt)] << 8;
            if (indexBlock != 0 && indexBlock >= disk.Blocks())
                return outside(indexBlock, "the master index at " + BlockPlace(key));
            // A missing index block becomes a list of zeros, so all the data blocks it would name
            // read as holes.
            index = indexBlock == 0 ? AppleBlock{} : disk.Block(indexBlock);
            used += indexBlock == 0 ? 0 : 1;
        }
        if (storage != Seedling) {
            const AppleBlock &list = storage == Tree ? index : top;
            const auto at = static_cast<std::size_t>(n % 256);
            block = list[at] | list[256 + at] << 8;
            from = "the index at " + BlockPlace(key);
        }
        // A block of 0 was never written: a sparse file reads zeros there.
        AppleBlock data{};
        if (block != 0) {
            if (block >= disk.Blocks())
                return outside(block, from);
            data = disk.Block(block);
            used += storage == Seedling ? 0 : 1;
        }
        // The last block gives only what is left: of 700 bytes, the second block supplies 188.
        const long long take = std::min<long long>(AppleBlockBytes, length - n * AppleBlockBytes);
        bytes.insert(bytes.end(), data.begin(), data.begin() + take);
    }
    // Holes are not counted, as they take no block. A sapling of 1000 bytes without holes uses 3:
    // its index and two of data.
    if (entry.blocks != used)
        file.warnings.push_back("the directory gives " + Blocks(entry.blocks) + ", but its index names " + std::to_string(used) +
                                " up to its end of file; the index is read");
    file.detail = entry.type + ", " + Blocks(used) + ", " + std::to_string(length) + " bytes";
    if (entry.loadAddress >= 0) {
        // A file may end exactly at the top of memory: $E000 bytes at $2000 reach $10000 and pass,
        // one more is refused.
        if (entry.loadAddress + length > 0x10000) {
            file.problem = "does not fit in memory: " + std::to_string(length) + " bytes at " + Dollar4(entry.loadAddress) +
                           (type == BinType ? " (its aux type)" : "") + " pass $FFFF";
            return file;
        }
        file.loadAddress = entry.loadAddress;
    }
    file.bytes = std::move(bytes);
    file.ok = true;
    return file;
}
