/*
 * Checks a C64 cartridge image and offers it in two ways: bank by bank, or as one run of pieces
 * that covers the whole file. ParseCartridge does the checking and gives the packets in file
 * order; ListCrt, ReadCrtBank and CrtWhole each parse the image anew, so nothing passes between
 * calls but the bank number that ListCrt puts in place[0] and ReadCrtBank looks for. What they
 * then do with offsets and addresses rests on the limits ParseCartridge has checked. A packet's
 * image size, not its stated length, decides where the next packet begins.
 */
#include "CartridgeCrt.h"

#include "Listing.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::size_t HeaderBytes = 0x40;
constexpr std::size_t ChipHeaderBytes = 0x10;

// The hardware types of the C64's cartridges, by number, as the format's published table
// names them.
constexpr const char *HardwareNames[] = {
    "normal cartridge",                   // 0
    "Action Replay",                      // 1
    "KCS Power Cartridge",                // 2
    "Final Cartridge III",                // 3
    "Simons' BASIC",                      // 4
    "Ocean type 1",                       // 5
    "Expert Cartridge",                   // 6
    "Fun Play, Power Play",               // 7
    "Super Games",                        // 8
    "Atomic Power",                       // 9
    "Epyx Fastload",                      // 10
    "Westermann Learning",                // 11
    "Rex Utility",                        // 12
    "Final Cartridge I",                  // 13
    "Magic Formel",                       // 14
    "C64 Game System, System 3",          // 15
    "Warp Speed",                         // 16
    "Dinamic",                            // 17
    "Zaxxon / Super Zaxxon (Sega)",       // 18
    "Magic Desk, Domark, HES Australia",  // 19
    "Super Snapshot V5",                  // 20
    "Comal-80",                           // 21
    "Structured BASIC",                   // 22
    "Ross",                               // 23
    "Dela EP64",                          // 24
    "Dela EP7x8",                         // 25
    "Dela EP256",                         // 26
    "Rex EP256",                          // 27
    "Mikro Assembler",                    // 28
    "Final Cartridge Plus",               // 29
    "Action Replay 4",                    // 30
    "Stardos",                            // 31
    "EasyFlash",                          // 32
    "EasyFlash Xbank",                    // 33
    "Capture",                            // 34
    "Action Replay 3",                    // 35
    "Retro Replay",                       // 36
    "MMC64",                              // 37
    "MMC Replay",                         // 38
    "IDE64",                              // 39
    "Super Snapshot V4",                  // 40
    "IEEE-488",                           // 41
    "Game Killer",                        // 42
    "Prophet64",                          // 43
    "EXOS",                               // 44
    "Freeze Frame",                       // 45
    "Freeze Machine",                     // 46
    "Snapshot64",                         // 47
    "Super Explode V5.0",                 // 48
    "Magic Voice",                        // 49
    "Action Replay 2",                    // 50
    "MACH 5",                             // 51
    "Diashow-Maker",                      // 52
    "Pagefox",                            // 53
    "Kingsoft",                           // 54
    "Silverrock 128K Cartridge",          // 55
    "Formel 64",                          // 56
    "RGCD",                               // 57
    "RR-Net MK3",                         // 58
    "EasyCalc",                           // 59
    "GMod2",                              // 60
    "MAX Basic",                          // 61
    "GMod3",                              // 62
    "ZIPP-CODE 48",                       // 63
    "Blackbox V8",                        // 64
    "Blackbox V3",                        // 65
    "Blackbox V4",                        // 66
    "REX RAM-Floppy",                     // 67
    "BIS-Plus",                           // 68
    "SD-BOX",                             // 69
    "MultiMAX",                           // 70
    "Blackbox V9",                        // 71
    "Lt. Kernal Host Adaptor",            // 72
    "RAMLink",                            // 73
    "H.E.R.O.",                           // 74
    "IEEE Flash! 64",                     // 75
    "Turtle Graphics II",                 // 76
    "Freeze Frame MK2",                   // 77
};

constexpr const char *ChipKinds[] = {"ROM", "RAM", "FLASH", "EEPROM"};

// Big16 and Big32 check no bounds, so the caller makes sure first that two or four bytes lie at
// the offset. The bytes $80 $00 give $8000.
unsigned Big16(ImageBytes bytes, std::size_t at)
{
    return static_cast<unsigned>(bytes[at]) << 8 | bytes[at + 1];
}

unsigned long long Big32(ImageBytes bytes, std::size_t at)
{
    return static_cast<unsigned long long>(Big16(bytes, at)) << 16 | Big16(bytes, at + 2);
}

// One packet as read. Once ParseCartridge has put it in the list, data + size stays within the
// file and address + size is at most $10000, so the readers copy and subtract with no check of
// their own. A size of 0 is allowed.
struct Chip {
    std::size_t data = 0; // the offset of its bytes in the file
    unsigned kind = 0;
    unsigned bank = 0;
    unsigned address = 0;
    unsigned size = 0;
};

// When ok is true there is at least one chip, so front() and back() may be used; when it is false,
// problem says why. The chips stay in file order, on which CrtWhole depends.
struct Cartridge {
    bool ok = false;
    std::string problem;
    std::string title;
    std::vector<Chip> chips;
    std::vector<std::string> warnings;
};

std::string Offset(std::size_t at)
{
    return "offset " + std::to_string(at);
}

// The header and every packet, each checked against the file's end: a length that runs past
// it is refused, one that falls short of its image is passed over by the image's size.
Cartridge ParseCartridge(ImageBytes image)
{
    Cartridge cart;
    if (image.size() < HeaderBytes) {
        cart.problem = "a cartridge of " + std::to_string(image.size()) + " bytes, short of its header of 64";
        return cart;
    }
    std::size_t at = HeaderBytes;
    const unsigned long long headerLength = Big32(image, 0x10);
    // Compared before the length is narrowed to size_t below. A length equal to the file's size
    // passes here and ends at the check for no packets; one below 64 is taken as 64.
    if (headerLength > image.size()) {
        cart.problem = "its header gives a length of " + std::to_string(headerLength) + ", beyond the file's end";
        return cart;
    }
    if (headerLength > HeaderBytes)
        at = static_cast<std::size_t>(headerLength);
    const unsigned type = Big16(image, 0x16);
    // The name field runs from $20 to $3F, the end of the 64 bytes checked above. It is cut at its
    // first zero; a name that fills all 32 bytes has none and is kept whole.
    std::string name(reinterpret_cast<const char *>(image.data() + 0x20), 32);
    name.erase(std::find(name.begin(), name.end(), '\0'), name.end());
    const char *hardware = CrtHardwareName(static_cast<int>(type));
    cart.title = QuotedName(ShownPetscii(name)) + ", hardware type " + std::to_string(type) + " (" +
                 (hardware != nullptr ? hardware : "not in the table") + ")";
    // Only type 0 has its two lines turned into a memory layout: EXROM 0 and GAME 1 give 8 KiB, 0
    // and 0 give 16 KiB, 1 and 0 give Ultimax.
    if (type == 0) {
        const bool exrom = image[0x18] != 0;
        const bool game = image[0x19] != 0;
        cart.title += exrom ? (game ? ", EXROM and GAME high" : ", Ultimax") : (game ? ", 8 KiB" : ", 16 KiB");
    }
    // A round needs a full packet header, which keeps the reads up to at + 15 inside the file.
    // Each round moves on by at least 16 bytes, even for an image of size 0, so the loop ends.
    while (at + ChipHeaderBytes <= image.size()) {
        if (!std::equal(image.begin() + static_cast<std::ptrdiff_t>(at), image.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                        "CHIP")) {
            cart.problem = "no CHIP packet at " + Offset(at);
            return cart;
        }
        Chip chip;
        const unsigned long long length = Big32(image, at + 4);
        chip.kind = Big16(image, at + 8);
        chip.bank = Big16(image, at + 10);
        chip.address = Big16(image, at + 12);
        chip.size = Big16(image, at + 14);
        chip.data = at + ChipHeaderBytes;
        const std::string packet = "the packet at " + Offset(at) + " (bank " + std::to_string(chip.bank) + ")";
        if (chip.data + chip.size > image.size()) {
            cart.problem = packet + " holds " + std::to_string(chip.size) + " bytes, but the file ends " +
                           std::to_string(image.size() - chip.data) + " bytes after its header";
            return cart;
        }
        // The end may be $10000 itself: $2000 bytes at $E000 fill the space up to $FFFF and pass.
        if (chip.address + chip.size > 0x10000) {
            cart.problem = packet + " puts " + std::to_string(chip.size) + " bytes at " + Dollar4(static_cast<int>(chip.address)) +
                           ", past $FFFF";
            return cart;
        }
        // The length counts the packet's header too, so an image of $2000 bytes goes with a length
        // of $2010. Another length only warns, because the step to the next packet does not use
        // it.
        if (length != ChipHeaderBytes + chip.size)
            cart.warnings.push_back(packet + " gives a length of " + std::to_string(length) + " for an image of " +
                                    std::to_string(chip.size) + " bytes; the image's size is taken");
        cart.chips.push_back(chip);
        at = chip.data + chip.size;
    }
    // Fewer than 16 bytes can be left here, since a longer rest would have been read as a packet
    // or refused.
    if (at < image.size())
        cart.warnings.push_back(std::to_string(image.size() - at) + " bytes after the last packet are no packet; they are left out");
    if (cart.chips.empty()) {
        cart.problem = "it holds no CHIP packet";
        return cart;
    }
    cart.ok = true;
    return cart;
}

std::string KindOf(unsigned kind)
{
    if (kind < std::size(ChipKinds))
        return ChipKinds[kind];
    std::string unknown = "?";
    unknown += std::to_string(kind);
    return unknown;
}

} // namespace

// The number is the index into the table, so a name put in or taken out in the middle would shift
// those after it. Negative numbers and those from 78 on give null.
const char *CrtHardwareName(int type)
{
    return type >= 0 && static_cast<std::size_t>(type) < std::size(HardwareNames) ? HardwareNames[type] : nullptr;
}

// The signature alone decides, its three trailing spaces included; the size is not looked at. A
// head shorter than 16 bytes is no match.
bool RecogniseCrt(long long, ImageBytes head)
{
    return head.size() >= 16 && std::equal(head.begin(), head.begin() + 16, "C64 CARTRIDGE   ");
}

ContainerListing ListCrt(ImageBytes image)
{
    ContainerListing listing;
    Cartridge cart = ParseCartridge(image);
    // Title and warnings are handed over before the check of ok, so a refused cartridge still
    // shows what was learnt of it.
    listing.title = cart.title;
    listing.warnings = std::move(cart.warnings);
    if (!cart.ok) {
        listing.problem = cart.problem;
        return listing;
    }
    std::vector<Chip> chips = cart.chips;
    // Sorting brings a bank's packets together, which the comparison with the last entry below
    // needs. A stable sort keeps the packets of one bank in file order, so the entry takes its
    // first kind from the earliest.
    std::stable_sort(chips.begin(), chips.end(), [](const Chip &a, const Chip &b) { return a.bank < b.bank; });
    for (const Chip &chip : chips) {
        if (listing.entries.empty() || listing.entries.back().place[0] != chip.bank) {
            ContainerEntry entry;
            entry.index = static_cast<int>(listing.entries.size()) + 1;
            entry.name = entry.shownName = "bank " + std::to_string(chip.bank);
            entry.type = KindOf(chip.kind);
            entry.size = 0;
            entry.loadAddress = static_cast<int>(chip.address);
            entry.program = true;
            entry.place = {chip.bank, 0, 0};
            listing.entries.push_back(std::move(entry));
        }
        ContainerEntry &entry = listing.entries.back();
        // The sum of the images, without gaps: $2000 bytes at $8000 and $2000 at $E000 are listed
        // as 16384, while ReadCrtBank returns the 32768 from $8000 to $FFFF.
        entry.size += chip.size;
        entry.loadAddress = std::min(entry.loadAddress, static_cast<int>(chip.address));
        if (entry.type.find(KindOf(chip.kind)) == std::string::npos) {
            entry.type += '+';
            entry.type += KindOf(chip.kind);
        }
    }
    listing.ok = true;
    return listing;
}

ContainerFile ReadCrtBank(ImageBytes image, const ContainerEntry &entry)
{
    ContainerFile file;
    const Cartridge cart = ParseCartridge(image);
    if (!cart.ok) {
        file.problem = cart.problem;
        return file;
    }
    // low starts above and high below what a packet with bytes can give, so they stay crossed when
    // the bank has none or does not exist. held sums the sizes, to tell whether there are gaps.
    unsigned low = 0x10000;
    unsigned high = 0;
    unsigned held = 0;
    for (const Chip &chip : cart.chips)
        if (chip.bank == entry.place[0] && chip.size > 0) {
            low = std::min(low, chip.address);
            high = std::max(high, chip.address + chip.size);
            held += chip.size;
        }
    if (high <= low) {
        file.problem = "the bank holds no byte";
        return file;
    }
    // The packets of the bank, each at its address; a gap between them (an Ultimax cartridge's
    // $8000 and $E000) reads as zeros.
    file.bytes.assign(high - low, 0);
    std::vector<bool> taken(high - low, false);
    bool overlap = false;
    std::string pieces;
    for (const Chip &chip : cart.chips) {
        if (chip.bank != entry.place[0] || chip.size == 0)
            continue;
        for (unsigned i = 0; i < chip.size; ++i) {
            overlap |= taken[chip.address - low + i];
            taken[chip.address - low + i] = true;
        }
        // Packets are copied in file order, so where two cover an address the later one's byte
        // stays. The target is the distance from the bank's lowest address: with low $8000, a
        // packet at $A000 goes to $2000.
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(chip.data), chip.size, file.bytes.begin() + (chip.address - low));
        pieces += (pieces.empty() ? "" : ", ") + KindOf(chip.kind) + " " + Dollar4(static_cast<int>(chip.address)) + "-" +
                  Dollar4(static_cast<int>(chip.address + chip.size - 1));
    }
    // Overlap is asked first because held then counts shared bytes twice and no longer tells
    // whether there are gaps. Without overlap, held equals high - low exactly when the packets
    // meet end to end.
    if (overlap)
        file.warnings.push_back("packets of the bank overlap; the later packet's bytes are read");
    else if (held < high - low)
        file.warnings.push_back("the bank's packets leave gaps between " + Dollar4(static_cast<int>(low)) + " and " +
                                Dollar4(static_cast<int>(high - 1)) + "; they are listed as zeros");
    file.loadAddress = static_cast<int>(low);
    file.detail = pieces;
    file.ok = true;
    return file;
}

// The pieces follow the order of the file and join without a gap. They are added to those already
// in the cartridge, so the caller passes an empty one; when the last check returns false, it has
// already been filled in part.
bool CrtWhole(ImageBytes image, WholeCartridge &cartridge, std::string &problem)
{
    const Cartridge cart = ParseCartridge(image);
    if (!cart.ok) {
        problem = cart.problem;
        return false;
    }
    cartridge.file.assign(image.begin(), image.end());
    cartridge.kindName = "CRT";
    cartridge.platform = "c64";
    cartridge.warnings = cart.warnings;
    const auto bytes = [&cartridge](std::size_t offset, std::size_t size, std::string segment) {
        CartridgePiece piece;
        piece.offset = offset;
        piece.size = size;
        piece.segment = std::move(segment);
        cartridge.pieces.push_back(std::move(piece));
    };
    const std::size_t first = cart.chips.front().data - ChipHeaderBytes;
    bytes(0, first, "HEADER");
    std::size_t banks = 0;
    for (std::size_t i = 0; i < cart.chips.size(); ++i) {
        const Chip &chip = cart.chips[i];
        const auto ofBank = [&chip](const Chip &other) { return other.bank == chip.bank && other.size > 0; };
        const bool alone = std::count_if(cart.chips.begin(), cart.chips.end(), ofBank) == 1;
        const bool firstOfBank = std::find_if(cart.chips.begin(), cart.chips.end(), ofBank) == cart.chips.begin() + static_cast<std::ptrdiff_t>(i);
        std::string name = "BANK" + std::to_string(chip.bank);
        // A bank with one image is named by its number alone; with several, each name takes the
        // load address too, to tell them apart. Empty packets do not count, as they get no bank
        // piece.
        if (!alone) {
            name += '_';
            name += Hex4(static_cast<int>(chip.address));
        }
        bytes(chip.data - ChipHeaderBytes, ChipHeaderBytes, "CHIP" + std::to_string(i));
        if (chip.size == 0)
            continue;
        banks += firstOfBank ? 1 : 0;
        bytes(chip.data, chip.size, name);
        CartridgePiece &piece = cartridge.pieces.back();
        piece.runs = true;
        piece.address = static_cast<std::int32_t>(chip.address);
        piece.bank = static_cast<int>(chip.bank);
    }
    const std::size_t end = cart.chips.back().data + cart.chips.back().size;
    if (end < image.size())
        bytes(end, image.size() - end, "REST");
    // Two packets of one bank at one address would give one label twice.
    for (std::size_t i = 0; i < cartridge.pieces.size(); ++i)
        for (std::size_t j = i + 1; j < cartridge.pieces.size(); ++j)
            if (cartridge.pieces[i].runs && cartridge.pieces[i].segment == cartridge.pieces[j].segment) {
                // Only bank pieces can meet here, as the other names begin with HEADER, CHIP or
                // REST. Equal names mean an equal bank and address, which ReadCrtBank can settle
                // by file order but a label cannot.
                problem = "two packets of bank " + std::to_string(cartridge.pieces[i].bank) + " load at " +
                          Dollar4(cartridge.pieces[i].address) + "; --bank N reads the bank, the later packet's bytes over the earlier";
                return false;
            }
    cartridge.howRead = "CRT cartridge: " + cart.title + ", " + std::to_string(cart.chips.size()) + " packets in " +
                        std::to_string(banks) + (banks == 1 ? " bank" : " banks") + ", each at its load address, the whole file";
    return true;
}
