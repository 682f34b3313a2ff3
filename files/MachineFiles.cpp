#include "MachineFiles.h"

#include "Listing.h"
#include "SystemFiles.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

// The largest file read: an iNES file of the biggest mappers is a few MiB.
constexpr long long FileLimit = 64LL << 20;
constexpr std::size_t Kib16 = 0x4000;

// Where the bytes go: up to two pieces of the file, each at an address.
struct Placement {
    struct Piece {
        std::span<const std::uint8_t> bytes;
        std::int32_t address;
    };
    Piece pieces[2];
    int count = 0;
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::string howRead;
};

void Place(Placement &placement, std::span<const std::uint8_t> bytes, std::int32_t address)
{
    placement.pieces[placement.count++] = {bytes, address};
}

std::string Dollar4(unsigned value)
{
    std::string text = Hex4(static_cast<int>(value));
    text.insert(text.begin(), '$');
    return text;
}

unsigned Word(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return bytes[at] | static_cast<unsigned>(bytes[at + 1]) << 8;
}

// An iNES header: "NES" $1A, the PRG ROM in 16 KiB units, the CHR ROM in 8 KiB units, two bytes
// of flags (a 512-byte trainer, the mapper's low and high nibbles), and in NES 2.0 the sizes'
// high bits in byte 9. Old dumps carry a signature in bytes 7 to 15, whose mapper nibble is
// no mapper's.
enum class INesProblem { None, NotINes, BadBank, FixedBank };

INesProblem PlaceINes(std::span<const std::uint8_t> file, int bank, Placement &placement, std::string &problem)
{
    constexpr std::uint8_t Magic[] = {'N', 'E', 'S', 0x1A};
    if (file.size() < 16 || !std::equal(std::begin(Magic), std::end(Magic), file.begin()))
        return INesProblem::NotINes;
    const bool nes20 = (file[7] & 0x0C) == 0x08;
    std::size_t units = file[4];
    if (nes20) {
        if ((file[9] & 0x0F) == 0x0F) // the size as a power of two: no ROM of a 6502's memory
            return INesProblem::NotINes;
        units |= static_cast<std::size_t>(file[9] & 0x0F) << 8;
    }
    const bool signature = !nes20 && std::any_of(file.begin() + 12, file.begin() + 16, [](std::uint8_t b) { return b != 0; });
    const unsigned mapper = (file[6] >> 4) | (signature ? 0U : file[7] & 0xF0U);
    const std::size_t prgStart = 16 + ((file[6] & 0x04) ? 512 : 0);
    const std::size_t prgSize = units * Kib16;
    if (units == 0 || file.size() < prgStart + prgSize)
        return INesProblem::NotINes;
    const std::span<const std::uint8_t> prg = file.subspan(prgStart, prgSize);
    const std::string head = "iNES file: mapper " + std::to_string(mapper) + ", PRG ROM " + std::to_string(units * 16) + " KiB";
    if (mapper == 0 && units <= 2) {
        if (bank >= 0) {
            problem = "--bank " + std::to_string(bank) + ": mapper 0 has no banks to choose";
            return INesProblem::FixedBank;
        }
        Place(placement, prg, 0x8000);
        if (units == 1)
            Place(placement, prg, 0xC000);
        placement.start = 0x8000;
        placement.end = 0x10000;
        placement.howRead = head + (units == 1 ? " at $8000, mirrored at $C000" : " at $8000");
        return INesProblem::None;
    }
    const std::size_t banks = units;
    if (bank >= 0 && static_cast<std::size_t>(bank) >= banks) {
        problem = "--bank " + std::to_string(bank) + ": the PRG ROM has 16 KiB banks 0 to " + std::to_string(banks - 1);
        return INesProblem::BadBank;
    }
    placement.howRead = head + ", bank " + std::to_string(banks - 1) + " (the last) at $C000";
    placement.start = 0xC000;
    if (bank >= 0) {
        Place(placement, prg.subspan(static_cast<std::size_t>(bank) * Kib16, Kib16), 0x8000);
        placement.start = 0x8000;
        placement.howRead += ", bank " + std::to_string(bank) + " at $8000";
    }
    Place(placement, prg.subspan((banks - 1) * Kib16, Kib16), 0xC000);
    placement.end = 0x10000;
    return INesProblem::None;
}

// A DOS 3.3 binary file starts with its load address and its length. A file extracted from a
// disk keeps the rest of its last sector, so the length may fall short of the file by less
// than a sector of 256 bytes; a file whose first words say nothing of the kind is raw.
bool HasDosHeader(std::span<const std::uint8_t> file)
{
    if (file.size() < 5)
        return false;
    const std::size_t length = Word(file, 2);
    return length > 0 && length <= file.size() - 4 && file.size() - 4 - length < 256;
}

} // namespace

MachineLoadResult LoadMachineFile(ProgramState &state, const std::string &path, const MachineFileRequest &request,
                                  const LoaderDialogs &dialogs)
{
    MachineLoadResult result;
    auto fail = [&](const char *phrase) {
        dialogs.showMessage(phrase + path);
        return result;
    };
    const PathInfo info = QueryPath(path);
    if (info.kind == PathKind::Regular && info.size > FileLimit)
        return fail("Does not fit in memory:");
    std::string text;
    if (info.kind == PathKind::Directory || !ReadWholeInput(path, FileLimit, text))
        return fail("Error read:");
    if (text.empty())
        return fail("Empty file:");
    const std::span<const std::uint8_t> whole(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
    const long long size = static_cast<long long>(whole.size());
    if (request.offset >= size || (request.length > 0 && request.offset + request.length > size)) {
        result.outcome = MachineLoad::BadRequest;
        result.problem = "--offset " + std::to_string(request.offset) +
                         (request.length > 0 ? " with --length " + std::to_string(request.length) : std::string()) +
                         " lies beyond the end of " + path + " (" + std::to_string(size) + " bytes)";
        return result;
    }
    const std::span<const std::uint8_t> file =
        whole.subspan(static_cast<std::size_t>(request.offset),
                      request.length > 0 ? static_cast<std::size_t>(request.length) : static_cast<std::size_t>(size - request.offset));

    Placement placement;
    MachineFileKind kind = request.kind;
    if (kind == MachineFileKind::INes) {
        std::string problem;
        switch (PlaceINes(file, request.bank, placement, problem)) {
        case INesProblem::None:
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
        placement.howRead = file.size() == 0x800 ? "2600 cartridge: 2 KiB at $F000, mirrored at $F800"
                                                 : "2600 cartridge: 4 KiB at $F000";
    } else if (kind == MachineFileKind::AppleDos && HasDosHeader(file)) {
        const unsigned address = Word(file, 0);
        const unsigned length = Word(file, 2);
        if (address + length > AddressSpaceSize)
            return fail("Does not fit in memory:");
        Place(placement, file.subspan(4, length), static_cast<std::int32_t>(address));
        placement.start = static_cast<std::int32_t>(address);
        placement.end = static_cast<std::int32_t>(address + length);
        placement.howRead = "DOS 3.3 binary file: " + Dollar4(length) + " bytes at " + Dollar4(address);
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
        if (request.offset > 0 || request.length > 0)
            placement.howRead = Dollar4(static_cast<unsigned>(file.size())) + " bytes from offset " +
                                std::to_string(request.offset) + " of the file, at " + Dollar4(static_cast<unsigned>(start));
    }

    for (int i = 0; i < placement.count; ++i)
        std::copy(placement.pieces[i].bytes.begin(), placement.pieces[i].bytes.end(),
                  state.addressSpace.begin() + placement.pieces[i].address);
    state.range.RangeStart = placement.start;
    state.range.RangeEnd = placement.end;
    result.outcome = MachineLoad::Loaded;
    result.howRead = std::move(placement.howRead);
    return result;
}
