/*
 * Recognises a T64 tape archive, lists its directory and copies out one file. Since the
 * directory's lengths are often wrong, ListT64 first gathers the offsets of all used slots and
 * then bounds each file by the next higher offset or the archive's end. It stores the offset, the
 * length chosen and the length declared in `place`, and ReadT64File relies on these having come
 * from the same image: it tests the offset again, but not the length against the image.
 */
#include "TapeT64.h"

#include "Listing.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::size_t HeaderBytes = 64;
constexpr std::size_t EntryBytes = 32;

unsigned Word(ImageBytes bytes, std::size_t at)
{
    return bytes[at] | static_cast<unsigned>(bytes[at + 1]) << 8;
}

unsigned long long Long(ImageBytes bytes, std::size_t at)
{
    // Four bytes, low one first, as two words; the high one is widened before the shift.
    return Word(bytes, at) | static_cast<unsigned long long>(Word(bytes, at + 2)) << 16;
}

// Names are padded with blanks (some tools pad with $A0 or zeros, as a disk would).
std::string TapeName(ImageBytes field)
{
    // Trims from the end only, so blanks inside a name stay. A field of nothing but padding gives
    // an empty name.
    std::size_t length = field.size();
    while (length > 0 && (field[length - 1] == 0x20 || field[length - 1] == 0xA0 || field[length - 1] == 0x00))
        --length;
    return {reinterpret_cast<const char *>(field.data()), length};
}

// Indexed by the low three bits of the 1541 type, so $82 gives PRG and $81 SEQ. A type of 0 is
// shown as PRG too.
constexpr const char *FileKinds[] = {"PRG", "SEQ", "PRG", "USR", "REL", "?5", "?6", "?7"};

// The bytes an entry declares: its end address is the one after its last byte, $0000 for a
// file that reaches $FFFF.
long long Declared(unsigned start, unsigned end)
{
    // For $0801 to $0000 this gives 65536 - 2049 = 63487. An end at or before the start, other
    // than $0000, gives zero or less, which callers take as no usable length.
    return (end == 0 ? 0x10000LL : static_cast<long long>(end)) - start;
}

} // namespace

bool RecogniseT64(long long size, ImageBytes head)
{
    if (size < static_cast<long long>(HeaderBytes) || head.size() < 32)
        return false;
    const std::string_view signature(reinterpret_cast<const char *>(head.data()), 32);
    return signature.starts_with("C64") && (signature.find("tape") != std::string_view::npos ||
                                            signature.find("TAPE") != std::string_view::npos);
}

ContainerListing ListT64(ImageBytes image)
{
    ContainerListing listing;
    // This makes the fixed header reads below possible and leaves room for at least one slot, so
    // `fit` is never 0.
    if (image.size() < HeaderBytes + EntryBytes) {
        listing.problem = "a tape of " + std::to_string(image.size()) + " bytes, short of a header and one entry (96 bytes)";
        return listing;
    }
    listing.title = QuotedName(ShownPetscii(TapeName(image.subspan(0x28, 24))));
    const std::size_t given = Word(image, 0x22);
    const std::size_t used = Word(image, 0x24);
    const std::size_t fit = (image.size() - HeaderBytes) / EntryBytes;
    // Some tools leave the number of slots at 0, or below the slots used.
    std::size_t slots = std::max<std::size_t>({given, used, 1});
    if (slots > fit) {
        listing.warnings.push_back("the header gives " + std::to_string(slots) + " directory entries, but " +
                                   std::to_string(fit) + " fit in the tape; those are read");
        slots = fit;
    }
    // All offsets are needed before any file can be measured, because the directory's order need
    // not be the order of the data.
    std::vector<unsigned long long> offsets;
    for (std::size_t slot = 0; slot < slots; ++slot)
        if (image[HeaderBytes + slot * EntryBytes] != 0)
            offsets.push_back(Long(image, HeaderBytes + slot * EntryBytes + 8));
    std::sort(offsets.begin(), offsets.end());
    for (std::size_t slot = 0; slot < slots; ++slot) {
        const std::size_t at = HeaderBytes + slot * EntryBytes;
        const std::uint8_t kind = image[at];
        if (kind == 0) // a free slot
            continue;
        ContainerEntry entry;
        entry.index = static_cast<int>(listing.entries.size()) + 1;
        entry.name = TapeName(image.subspan(at + 16, 16));
        entry.shownName = ShownPetscii(entry.name);
        if (kind == 1 || kind == 3) {
            entry.type = kind == 1 ? FileKinds[image[at + 1] & 0x07] : "FRZ";
        } else {
            entry.type.assign(1, '?');
            entry.type += std::to_string(kind);
        }
        const unsigned start = Word(image, at + 2);
        const unsigned long long offset = Long(image, at + 8);
        // A file runs up to the next one's offset or the tape's end; many tools wrote one end
        // address for every file, so the directory's length is believed only where it fits.
        const auto next = std::upper_bound(offsets.begin(), offsets.end(), offset);
        const unsigned long long bound = next == offsets.end() ? image.size() : *next;
        // The next offset may itself lie past the end, hence the minimum. An offset outside the
        // tape gets no room, which also keeps the unsigned subtraction from wrapping.
        const long long room = offset < image.size() ? static_cast<long long>(std::min<unsigned long long>(bound, image.size()) - offset) : 0;
        const long long declared = Declared(start, Word(image, at + 4));
        // With offsets 1024 and 3000 the room is 1976: a declared 500 is kept, while a declared
        // 2000, or one of zero or less, is replaced by 1976.
        entry.size = declared > 0 && declared <= room ? declared : room;
        entry.loadAddress = static_cast<int>(start);
        entry.program = true;
        entry.place = {static_cast<long long>(std::min<unsigned long long>(offset, 1ULL << 40)), entry.size, declared};
        listing.entries.push_back(std::move(entry));
    }
    listing.ok = true;
    return listing;
}

ContainerFile ReadT64File(ImageBytes image, const ContainerEntry &entry)
{
    ContainerFile file;
    const long long offset = entry.place[0];
    const long long length = entry.place[1];
    const long long declared = entry.place[2];
    const int start = entry.loadAddress;
    if (offset >= static_cast<long long>(image.size())) {
        file.problem = "its offset " + std::to_string(offset) + " lies beyond the tape's end (" + std::to_string(image.size()) +
                       " bytes)";
        return file;
    }
    if (length == 0) {
        file.problem = "it holds no byte: the next file starts at its own offset";
        return file;
    }
    // A difference means that ListT64 put the room in place of the declared length. The range
    // shown includes its last byte, so an end address of $0900 appears as $08FF.
    if (length != declared) {
        const std::string range = declared > 0 ? Dollar4(start) + "-" + Dollar4(static_cast<int>((start + declared - 1) & 0xFFFF))
                                               : "an end address at or before its start " + Dollar4(start);
        file.warnings.push_back("the directory gives " + range + ", but " + std::to_string(length) +
                                (length == 1 ? " byte lies" : " bytes lie") +
                                " between its offset and the next file or the tape's end; those are read");
    }
    // A length taken from a usable declaration, or cut below one, ends by $10000. This catches
    // files whose end address was unusable and whose room in the tape is larger than the memory
    // above their start.
    if (start + length > 0x10000) {
        file.problem = "does not fit in memory: " + std::to_string(length) + " bytes at " + Dollar4(start) + " pass $FFFF";
        return file;
    }
    const auto first = image.begin() + offset;
    file.bytes.assign(first, first + length);
    file.loadAddress = start;
    file.detail = entry.type + ", " + std::to_string(length) + " bytes";
    file.ok = true;
    return file;
}
