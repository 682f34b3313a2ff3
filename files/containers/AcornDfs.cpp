/*
 * Lists and reads the files of DFS disk images. Both listing calls go through ListSides, which has
 * ListSide decode one catalogue per side into a shared listing. Each entry's place records side,
 * start sector and number of sides, and that is what ReadDfsFile later uses to find the bytes
 * without decoding the catalogue again. Offset is the one place that knows how the sides
 * interleave, so listing and reading agree on where a sector lies.
 */
#include "AcornDfs.h"

#include "Listing.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::size_t SectorBytes = 256;
constexpr long long SectorsPerTrack = 10;
constexpr std::size_t MostFiles = 31;

// Where logical sector `sector` of `side` starts in an image of `sides` sides.
long long Offset(long long sides, long long side, long long sector)
{
    // On two sides a track of each alternates, so the side's track is doubled before the side is
    // added. Sector 12 of side 1 of 2 is (1 * 2 + 1) * 10 + 2 = 32 sectors in, at byte 8192. With
    // one side this comes to sector * 256.
    return ((sector / SectorsPerTrack * sides + side) * SectorsPerTrack + sector % SectorsPerTrack) *
           static_cast<long long>(SectorBytes);
}

// Of a field of the catalogue: its characters without their top bits, less the padding.
std::string Text(ImageBytes field)
{
    std::string text;
    for (const std::uint8_t b : field)
        text += static_cast<char>(b & 0x7F);
    // Names may be padded with blanks or zeros, so both go, from the end only: a blank inside a
    // title stays.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// Indexed by a two-bit field of the catalogue, so there must be four entries, in this order.
constexpr const char *BootOptions[] = {"no boot", "boot *LOAD", "boot *RUN", "boot *EXEC"};

// The sectors a file takes, as a half-open range, kept only to look for files that overlap.
struct Span {
    long long first;
    long long end; // the sector after its last
    std::string name;
};

// Adds one side's title, entries and warnings to `listing`. Returns false with `problem` set when
// the catalogue is cut short or its count of entries is wrong.
bool ListSide(ImageBytes image, long long sides, long long side, ContainerListing &listing)
{
    const long long at = Offset(sides, side, 0);
    const std::string which = sides == 2 ? (side == 0 ? "side 0's " : "side 2's ") : "";
    // Both catalogue sectors must be in the image before the subspans below are taken. Later
    // sectors may be missing, which ReadDfsFile finds out for each file.
    if (static_cast<long long>(image.size()) < at + 2 * static_cast<long long>(SectorBytes)) {
        listing.problem = "an image of " + std::to_string(image.size()) + " bytes, short of " + (which.empty() ? "the " : which) +
                          "catalogue in sectors 0 and 1 of track 0";
        return false;
    }
    const ImageBytes names = image.subspan(static_cast<std::size_t>(at), SectorBytes);
    const ImageBytes facts = image.subspan(static_cast<std::size_t>(at) + SectorBytes, SectorBytes);
    const std::size_t count = facts[5] / 8U;
    // The byte counts entries in eights: 24 means three files. More than 31 would also run past
    // the end of the 256-byte sectors, since 8 + 8 * 31 = 256.
    if (facts[5] % 8 != 0 || count > MostFiles) {
        listing.problem = (which.empty() ? "the " : which) + "catalogue gives " + std::to_string(facts[5]) +
                          " bytes of entries (sector 1 byte 5), not 8 for each of at most 31 files";
        return false;
    }
    // A ten-bit number: its top two bits share byte 6 with the boot option in bits 4 and 5.
    const long long sectors = (facts[6] & 0x03) << 8 | facts[7];
    std::string title = QuotedName(ShownAscii(Text(names.first(8)) + Text(facts.first(4)))) + ", " +
                        std::to_string(sectors) + " sectors, " + BootOptions[(facts[6] >> 4) & 0x03];
    listing.title += listing.title.empty() ? title : "; side 2 " + title;
    std::vector<Span> spans;
    for (std::size_t file = 0; file < count; ++file) {
        const ImageBytes name = names.subspan(8 + 8 * file, 8);
        const ImageBytes info = facts.subspan(8 + 8 * file, 8);
        const std::uint8_t packed = info[6];
        ContainerEntry entry;
        // The listing is shared by both sides, so the second side's numbers go on from the
        // first's.
        entry.index = static_cast<int>(listing.entries.size()) + 1;
        const char directory = static_cast<char>(name[7] & 0x7F);
        entry.name = (side == 0 ? "" : ":2.") + (directory == '$' ? "" : std::string(1, directory) + ".") + Text(name.first(7));
        entry.shownName = ShownAscii(entry.name);
        // The directory letter's top bit is the lock, which is why the letter itself was masked
        // above.
        entry.type = (name[7] & 0x80) != 0 ? "L" : "";
        // The addresses' bits 16 and 17 say which processor's memory; a 6502's is the low 16.
        entry.loadAddress = info[0] | info[1] << 8;
        entry.runAddress = info[2] | info[3] << 8;
        // The length has 18 bits, the top two from bits 4 and 5 of the packed byte: bytes $00 and
        // $20 with $10 packed make $12000.
        entry.size = info[4] | info[5] << 8 | ((packed >> 4) & 0x03) << 16;
        // The start sector's bits 8 and 9 are the packed byte's lowest two: $01 packed with $05
        // gives sector 261.
        const long long start = info[7] | (packed & 0x03) << 8;
        entry.place = {side, start, sides};
        // A program that *RUN starts: its execution address lies in its own bytes. BASIC's
        // programs run in the BASIC ROM, text and data at no address of theirs.
        entry.program = entry.size > 0 && entry.runAddress >= entry.loadAddress && entry.runAddress < entry.loadAddress + entry.size;
        // The size is rounded up to whole sectors: 300 bytes from sector 2 give the range 2 to 4,
        // and an empty file gives an empty range. This must come before the entry is moved away.
        spans.push_back({start, start + (entry.size + 255) / 256, entry.shownName});
        listing.entries.push_back(std::move(entry));
    }
    // Sorted by start, so that the loop can compare each range with the one just before it.
    std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) { return a.first < b.first; });
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].end)
            listing.warnings.push_back(QuotedName(spans[i - 1].name) + " and " + QuotedName(spans[i].name) + " share sector " +
                                       std::to_string(spans[i].first) + (side == 0 ? "" : " of side 2"));
    return true;
}

ContainerListing ListSides(ImageBytes image, long long sides)
{
    ContainerListing listing;
    listing.programKind = "machine-code";
    // The first side that fails ends the listing, and `ok` is set only when each side has been
    // read.
    for (long long side = 0; side < sides; ++side)
        if (!ListSide(image, sides, side, listing))
            return listing;
    listing.ok = true;
    return listing;
}

} // namespace

bool RecogniseDfs(long long, ImageBytes)
{
    // Nothing in a DFS catalogue sets it apart from other bytes: only the name says.
    return false;
}

ContainerListing ListSsd(ImageBytes image)
{
    return ListSides(image, 1);
}

ContainerListing ListDsd(ImageBytes image)
{
    return ListSides(image, 2);
}

ContainerFile ReadDfsFile(ImageBytes image, const ContainerEntry &entry)
{
    ContainerFile file;
    file.platform = "bbc";
    const long long side = entry.place[0];
    const long long start = entry.place[1];
    const long long sides = entry.place[2];
    const long long length = entry.size;
    // Tested first, as the last sector is worked out below from length - 1.
    if (length == 0) {
        file.problem = "a file of no bytes";
        return file;
    }
    if (start < 2) {
        file.problem = "it starts at sector " + std::to_string(start) + ", inside the catalogue";
        return file;
    }
    // The end may be exactly $10000: 256 bytes at $FF00 fit, 257 do not.
    if (entry.loadAddress + length > 0x10000) {
        file.problem = "does not fit in memory: " + std::to_string(length) + " bytes at " + Dollar4(entry.loadAddress) +
                       " pass $FFFF";
        return file;
    }
    const long long last = start + (length - 1) / 256;
    // Taken sector by sector because on a two-sided image a file's sectors stop being adjacent at
    // the end of a track.
    for (long long sector = start; sector <= last; ++sector) {
        const long long at = Offset(sides, side, sector);
        if (at >= static_cast<long long>(image.size())) {
            file.problem = "the image ends early: the file runs to sector " + std::to_string(last) + ", but sector " +
                           std::to_string(sector) + " lies past the image's end";
            return file;
        }
        // The last sector gives only what is left of the length: of 300 bytes the first gives 256
        // and the second 44. The third bound keeps the copy inside an image cut in the middle of a
        // sector.
        const long long take = std::min<long long>({static_cast<long long>(SectorBytes), length - (sector - start) * 256,
                                                    static_cast<long long>(image.size()) - at});
        file.bytes.insert(file.bytes.end(), image.begin() + at, image.begin() + at + take);
    }
    // Reached when the image stops inside the file's last sector. The partial bytes are dropped,
    // so a failed read hands none back.
    if (static_cast<long long>(file.bytes.size()) < length) {
        file.problem = "the image ends early: it holds " + std::to_string(file.bytes.size()) + " of the file's " +
                       std::to_string(length) + " bytes";
        file.bytes.clear();
        return file;
    }
    file.loadAddress = entry.loadAddress;
    file.detail = std::to_string(length) + " bytes from sector " + std::to_string(start) + ", run " + Dollar4(entry.runAddress);
    // Only a run address inside the file's own bytes becomes an entry point; for others it appears
    // just in `detail`.
    if (entry.program)
        file.entries.push_back({entry.runAddress, "execution address"});
    file.ok = true;
    return file;
}
