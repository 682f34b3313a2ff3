#include "MachineFiles.h"

#include "AppleBinaryHeader.h"
#include "Listing.h"
#include "SystemFiles.h"
#include "WholeCartridge.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

namespace {

// The largest file read: an iNES file of the biggest mappers is a few MiB.
constexpr long long FileLimit = 64LL << 20;
constexpr std::size_t Kib16 = 0x4000;

// Where the bytes go: pieces of the file, each at an address (a small ROM mirrored many times).
struct Placement {
    struct Piece {
        std::span<const std::uint8_t> bytes;
        std::int32_t address;
    };
    std::vector<Piece> pieces;
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::string howRead;
    std::vector<RomPlace> rom; // an iNES file's PRG ROM, for the emulators' label files
};

void Place(Placement &placement, std::span<const std::uint8_t> bytes, std::int32_t address)
{
    placement.pieces.push_back({bytes, address});
}

// An iNES header: "NES" $1A, the PRG ROM in 16 KiB units, the CHR ROM in 8 KiB units, two bytes
// of flags (a 512-byte trainer, the mapper's low and high nibbles). NES 2.0 (flags 7 bits 2-3
// are 2) adds the mapper's bits 8-11 in byte 8 and the sizes' high bits in byte 9, where $F
// says that the size's byte is an exponent and a multiplier instead: 2^E * (2M + 1) bytes.
// Old dumps carry a signature in bytes 7 to 15, whose mapper nibble is no mapper's.
enum class INesProblem { None, NotINes, BadBank, FixedBank };

// The PRG ROM's size in bytes by the header; more than any file holds where it says so.
std::uint64_t PrgRomBytes(std::span<const std::uint8_t> header, bool nes20)
{
    const unsigned high = nes20 ? header[9] & 0x0FU : 0;
    if (high != 0x0F)
        return static_cast<std::uint64_t>(header[4] | high << 8) * Kib16;
    const unsigned exponent = header[4] >> 2;
    const unsigned multiplier = (header[4] & 0x03U) * 2 + 1;
    if (exponent >= 40) // beyond any file read, and beyond what 64 bits hold
        return ~std::uint64_t{0};
    return (std::uint64_t{1} << exponent) * multiplier;
}

// "16 KiB", or the bytes where the size is no whole number of KiB.
std::string SizeText(std::size_t bytes)
{
    return bytes % 1024 == 0 ? std::to_string(bytes / 1024) + " KiB" : std::to_string(bytes) + " bytes";
}

// Where an iNES file's PRG ROM lies (after the header and a trainer) and its mapper.
struct INesLayout {
    std::size_t prgStart = 0;
    std::size_t prgSize = 0;
    unsigned mapper = 0;
};

bool ReadINesLayout(std::span<const std::uint8_t> file, INesLayout &layout)
{
    constexpr std::uint8_t Magic[] = {'N', 'E', 'S', 0x1A};
    if (file.size() < 16 || !std::equal(std::begin(Magic), std::end(Magic), file.begin()))
        return false;
    const std::size_t prgStart = 16 + ((file[6] & 0x04) ? 512 : 0);
    const std::size_t after = file.size() < prgStart ? 0 : file.size() - prgStart;
    // A header marked NES 2.0 whose sizes do not fit the file is an older one with other bytes
    // there, as the format's own rule says.
    const bool nes20 = (file[7] & 0x0C) == 0x08 && PrgRomBytes(file, true) <= after;
    const bool signature = !nes20 && ((file[7] & 0x0C) != 0 ||
                                      std::any_of(file.begin() + 12, file.begin() + 16, [](std::uint8_t b) { return b != 0; }));
    layout.mapper = (file[6] >> 4) | (signature ? 0U : file[7] & 0xF0U) | (nes20 ? (file[8] & 0x0FU) << 8 : 0U);
    const std::uint64_t prgBytes = PrgRomBytes(file, nes20);
    if (prgBytes == 0 || prgBytes > after)
        return false;
    layout.prgStart = prgStart;
    layout.prgSize = static_cast<std::size_t>(prgBytes);
    return true;
}

std::string INesHead(const INesLayout &layout)
{
    return "iNES file: mapper " + std::to_string(layout.mapper) + ", PRG ROM " + SizeText(layout.prgSize);
}

INesProblem PlaceINes(std::span<const std::uint8_t> file, int bank, Placement &placement, std::string &problem)
{
    INesLayout layout;
    if (!ReadINesLayout(file, layout))
        return INesProblem::NotINes;
    const unsigned mapper = layout.mapper;
    const std::size_t prgSize = layout.prgSize;
    const std::span<const std::uint8_t> prg = file.subspan(layout.prgStart, prgSize);
    const std::string head = INesHead(layout);
    // The cartridge's 32 KiB window at $8000 holds a small ROM as often as it fits, its address
    // lines above the ROM's size left unconnected.
    if ((mapper == 0 && prgSize <= 2 * Kib16) || prgSize < Kib16) {
        if (bank >= 0) {
            problem = "--bank " + std::to_string(bank) + ": " +
                      (mapper == 0 ? "mapper 0 has no banks to choose" : "a PRG ROM of " + SizeText(prgSize) + " has no banks to choose");
            return INesProblem::FixedBank;
        }
        for (std::size_t at = 0x8000; at < 0x10000; at += prgSize) {
            Place(placement, prg.first(std::min(prgSize, 0x10000 - at)), static_cast<std::int32_t>(at));
            placement.rom.push_back({static_cast<std::int32_t>(at), static_cast<std::int32_t>(std::min(prgSize, 0x10000 - at)), 0});
        }
        placement.start = 0x8000;
        placement.end = 0x10000;
        const std::size_t copies = placement.pieces.size();
        std::string mirrors;
        if (copies > 4) {
            mirrors = ", mirrored every " + Dollar4(static_cast<int>(prgSize)) + " bytes up to $FFFF";
        } else {
            for (std::size_t i = 1; i < copies; ++i)
                mirrors += (i == 1 ? ", mirrored at " : i + 1 == copies ? " and " : ", ") +
                           Dollar4(static_cast<int>(placement.pieces[i].address));
        }
        placement.howRead = head + " at $8000" + mirrors;
        return INesProblem::None;
    }
    // The last 16 KiB at $C000, where the mappers keep the ROM that starts the machine.
    const std::size_t banks = prgSize / Kib16;
    if (bank >= 0 && static_cast<std::size_t>(bank) >= banks) {
        problem = "--bank " + std::to_string(bank) + ": the PRG ROM has 16 KiB banks 0 to " + std::to_string(banks - 1);
        return INesProblem::BadBank;
    }
    placement.howRead = head + (prgSize % Kib16 == 0 ? ", bank " + std::to_string(banks - 1) + " (the last) at $C000"
                                                     : ", its last 16 KiB at $C000");
    placement.start = 0xC000;
    if (bank >= 0) {
        Place(placement, prg.subspan(static_cast<std::size_t>(bank) * Kib16, Kib16), 0x8000);
        placement.rom.push_back({0x8000, static_cast<std::int32_t>(Kib16), static_cast<std::int64_t>(bank) * static_cast<std::int64_t>(Kib16)});
        placement.start = 0x8000;
        placement.howRead += ", bank " + std::to_string(bank) + " at $8000";
    }
    Place(placement, prg.subspan(prgSize - Kib16, Kib16), 0xC000);
    placement.rom.push_back({0xC000, static_cast<std::int32_t>(Kib16), static_cast<std::int64_t>(prgSize - Kib16)});
    placement.end = 0x10000;
    return INesProblem::None;
}

// How a mapper's PRG ROM is read whole: at the top of memory where it has no banks; in 16 KiB
// banks at $8000 with the last one fixed at $C000, where the machine starts; or in 32 KiB
// banks at $8000, each shown alone.
enum class INesBanking : std::uint8_t { None, Last16KFixed, Whole32K };

struct MapperBanking {
    unsigned mapper;
    INesBanking banking;
};

constexpr MapperBanking MapperBankings[] = {
    {0, INesBanking::None},          // NROM
    {1, INesBanking::Last16KFixed},  // MMC1, in the mode its boards start in
    {2, INesBanking::Last16KFixed},  // UxROM
    {3, INesBanking::None},          // CNROM: only its CHR ROM is banked
    {7, INesBanking::Whole32K},      // AxROM
    {34, INesBanking::Whole32K},     // BNROM
    {71, INesBanking::Last16KFixed}, // Camerica
};

const MapperBanking *BankingOf(unsigned mapper)
{
    for (const MapperBanking &entry : MapperBankings)
        if (entry.mapper == mapper)
            return &entry;
    return nullptr;
}

std::string MappersReadWhole()
{
    std::string list;
    for (const MapperBanking &entry : MapperBankings)
        list += (list.empty() ? "" : &entry == std::end(MapperBankings) - 1 ? " and " : ", ") + std::to_string(entry.mapper);
    return list;
}

void AddPiece(WholeCartridge &cartridge, std::size_t offset, std::size_t size, std::string segment)
{
    CartridgePiece piece;
    piece.offset = offset;
    piece.size = size;
    piece.segment = std::move(segment);
    cartridge.pieces.push_back(std::move(piece));
}

void AddBank(WholeCartridge &cartridge, std::size_t offset, std::size_t size, std::int32_t address, int bank, bool fixed)
{
    AddPiece(cartridge, offset, size, bank < 0 ? "PRG" : "BANK" + std::to_string(bank));
    CartridgePiece &piece = cartridge.pieces.back();
    piece.runs = true;
    piece.address = address;
    piece.bank = bank;
    piece.fixed = fixed;
}

// First words that would make a DOS 3.3 header but for a length the file belies: they name a
// block of the RAM a BLOAD fills (below the I/O at $C000). Such a file was cut short or carries
// more than a sector after its program, or is a raw program whose first bytes happen to read so;
// the file is read as raw all the same, and the user hears why.
bool DosHeaderThatLies(const AppleBinaryHeader &header)
{
    return (header.fit == AppleBinaryFit::Short || header.fit == AppleBinaryFit::Long) &&
           header.address + header.length <= 0xC000;
}

// The most bytes a file of `kind` may hold: a DOS 3.3 file its header, a whole memory and the
// rest of its last sector.
long long MostBytesOf(MachineFileKind kind)
{
    switch (kind) {
    case MachineFileKind::INes:
        return FileLimit;
    case MachineFileKind::Cart2600:
        return 0x1000;
    case MachineFileKind::AppleDos:
        return 4 + AddressSpaceSize + 255;
    case MachineFileKind::Raw:
        break;
    }
    return AddressSpaceSize;
}

} // namespace

bool INesWhole(std::span<const std::uint8_t> file, WholeCartridge &cartridge, std::string &problem, bool &notINes)
{
    INesLayout layout;
    notINes = !ReadINesLayout(file, layout);
    if (notINes)
        return false;
    const MapperBanking *banking = BankingOf(layout.mapper);
    const std::size_t prgSize = layout.prgSize;
    if (banking == nullptr) {
        problem = "mapper " + std::to_string(layout.mapper) + " is not read whole (mappers " + MappersReadWhole() +
                  " are); --bank N reads one 16 KiB bank at $8000 beside the last";
        return false;
    }
    const std::size_t bankSize = banking->banking == INesBanking::Whole32K ? 2 * Kib16 : Kib16;
    const bool unbanked = prgSize <= bankSize || (banking->banking == INesBanking::None && prgSize <= 2 * Kib16);
    if (!unbanked && banking->banking == INesBanking::None) {
        problem = "mapper " + std::to_string(layout.mapper) + " holds at most 32 KiB of PRG ROM, and this one has " +
                  SizeText(prgSize);
        return false;
    }
    if (!unbanked && prgSize % bankSize != 0) {
        problem = "a PRG ROM of " + SizeText(prgSize) + " is no whole number of " + SizeText(bankSize) + " banks of mapper " +
                  std::to_string(layout.mapper);
        return false;
    }
    cartridge.file.assign(file.begin(), file.end());
    cartridge.kindName = "iNES";
    cartridge.platform = "nes";
    AddPiece(cartridge, 0, 16, "HEADER");
    if (layout.prgStart > 16)
        AddPiece(cartridge, 16, layout.prgStart - 16, "TRAINER");
    const std::string head = INesHead(layout);
    if (unbanked) {
        // Where the vectors show it: a small ROM is mirrored up to the top of memory.
        const auto address = static_cast<std::int32_t>(0x10000 - prgSize);
        AddBank(cartridge, layout.prgStart, prgSize, address, -1, false);
        cartridge.howRead = head + ", at " + Dollar4(address) + ", the whole file";
    } else {
        const std::size_t banks = prgSize / bankSize;
        const bool lastFixed = banking->banking == INesBanking::Last16KFixed;
        for (std::size_t i = 0; i < banks; ++i) {
            const bool fixed = lastFixed && i + 1 == banks;
            AddBank(cartridge, layout.prgStart + i * bankSize, bankSize, fixed ? 0xC000 : 0x8000, static_cast<int>(i), fixed);
        }
        cartridge.howRead = head + (lastFixed ? ", banks 0 to " + std::to_string(banks - 2) + " at $8000, each beside bank " +
                                                    std::to_string(banks - 1) + " (the last) at $C000"
                                              : ", banks 0 to " + std::to_string(banks - 1) + " of 32 KiB at $8000") +
                            ", the whole file";
    }
    const std::size_t after = layout.prgStart + prgSize;
    if (after < file.size())
        AddPiece(cartridge, after, file.size() - after, "CHR");
    return true;
}

MachineLoadResult LoadMachineFile(ProgramState &state, const std::string &path, const MachineFileRequest &request,
                                  const LoaderDialogs &dialogs)
{
    MachineLoadResult result;
    auto fail = [&](const char *phrase) {
        dialogs.showMessage(phrase + path);
        return result;
    };
    // Only what the slice asks for is read, and never more than a file of the kind holds, so
    // that a slice of a huge file loads and an endless device (/dev/zero) ends.
    const long long most = MostBytesOf(request.kind);
    const long long wanted = request.length > 0 ? std::min(request.length, most + 1) : most + 1;
    std::string text;
    long long reached = 0;
    if (!ReadInputPart(path, request.offset, wanted, text, reached))
        return fail("Error read:");
    if (reached == 0)
        return fail("Empty file:");
    if (reached <= request.offset || (request.length > 0 && static_cast<long long>(text.size()) < wanted)) {
        result.outcome = MachineLoad::BadRequest;
        result.problem = "--offset " + std::to_string(request.offset) +
                         (request.length > 0 ? " with --length " + std::to_string(request.length) : std::string()) +
                         " lies beyond the end of " + path + " (" + std::to_string(reached) + " bytes)";
        return result;
    }
    const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());

    Placement placement;
    MachineFileKind kind = request.kind;
    if (kind == MachineFileKind::INes) {
        if (static_cast<long long>(file.size()) > most)
            return fail("Does not fit in memory:");
        std::string problem;
        switch (PlaceINes(file, request.bank, placement, problem)) {
        case INesProblem::None:
            result.kindName = "iNES";
            break;
        case INesProblem::NotINes:
            return fail("not .nes file:");
        case INesProblem::BadBank:
        case INesProblem::FixedBank:
            result.outcome = MachineLoad::BadRequest;
            result.problem = problem + " (" + path + ")";
            return result;
        }
    } else if (kind == MachineFileKind::Cart2600) {
        if (file.size() != 0x800 && file.size() != 0x1000)
            return fail("not 2 KiB or 4 KiB 2600 cartridge:");
        Place(placement, file, 0xF000);
        if (file.size() == 0x800)
            Place(placement, file, 0xF800);
        placement.start = 0xF000;
        placement.end = 0x10000;
        result.kindName = "2600 cartridge";
        placement.howRead = file.size() == 0x800 ? "2600 cartridge: 2 KiB at $F000, mirrored at $F800"
                                                 : "2600 cartridge: 4 KiB at $F000";
    } else if (const AppleBinaryHeader dos = ReadAppleBinaryHeader(file);
               kind == MachineFileKind::AppleDos && dos.fit == AppleBinaryFit::Fits) {
        const unsigned address = dos.address;
        const unsigned length = dos.length;
        if (address + length > AddressSpaceSize)
            return fail("Does not fit in memory:");
        Place(placement, file.subspan(4, length), static_cast<std::int32_t>(address));
        placement.start = static_cast<std::int32_t>(address);
        placement.end = static_cast<std::int32_t>(address + length);
        result.kindName = "DOS 3.3 binary";
        placement.howRead =
            "DOS 3.3 binary file: " + Dollar4(static_cast<int>(length)) + " bytes at " + Dollar4(static_cast<int>(address));
    } else {
        if (file.size() > AddressSpaceSize)
            return fail("Does not fit in memory:");
        const std::string answer = dialogs.askText(StartAddressTitle, StartAddressPrompt, StartAddressDefault);
        if (answer.empty()) {
            dialogs.showMessage("Cancelled");
            return result;
        }
        const long long start = ParseNumber(answer);
        if (start < 0 || start > 0xFFFF || start + static_cast<long long>(file.size()) > AddressSpaceSize)
            return fail("Does not fit in memory:");
        Place(placement, file, static_cast<std::int32_t>(start));
        placement.start = static_cast<std::int32_t>(start);
        placement.end = static_cast<std::int32_t>(start + static_cast<long long>(file.size()));
        if (kind == MachineFileKind::AppleDos && DosHeaderThatLies(dos))
            result.warning = "the first four bytes read as a DOS 3.3 header of " + Dollar4(static_cast<int>(dos.length)) +
                             " bytes at " + Dollar4(static_cast<int>(dos.address)) + ", but " +
                             Dollar4(static_cast<int>(file.size() - 4)) + " bytes follow them; the file is read as raw at " +
                             Dollar4(static_cast<int>(start));
        if (request.offset > 0 || request.length > 0)
            placement.howRead = Dollar4(static_cast<int>(file.size())) + " bytes from offset " +
                                std::to_string(request.offset) + " of the file, at " + Dollar4(static_cast<int>(start));
    }

    for (const Placement::Piece &piece : placement.pieces)
        std::copy(piece.bytes.begin(), piece.bytes.end(), state.addressSpace.begin() + piece.address);
    state.range.RangeStart = placement.start;
    state.range.RangeEnd = placement.end;
    result.outcome = MachineLoad::Loaded;
    result.howRead = std::move(placement.howRead);
    result.rom = std::move(placement.rom);
    return result;
}
