// Fuzz target for the program loader, refusals of files that do not fit the image included,
// and for the readers of disk images, tapes and cartridges, and of every segment of an XEX.
//
// Input layout:
//   byte 0        the name ending, an index into Endings (modulo its size)
//   byte 1        n = length of the typed start address (modulo 24); 0 answers the dialog empty
//   n bytes       the typed text
//   the rest      the file's bytes; for a disk image's ending, a byte that chooses one of the
//                 image sizes of the kind (modulo their number), then bytes repeated to fill an
//                 image of that size, so that short inputs reach every sector (the Commodore
//                 and the Apple II disks; a DFS disk's bytes are the image, cut where they end)
//
// The bytes are written to a file named "in" + ending in a per-process temporary folder and
// loaded over a state that already holds a program. The outcome is compared with a model of
// the loader written out independently: success or the exact message with the path, the
// new range, the image inside and outside it, marks and selection untouched, the state
// unchanged after every failure, the dialog asked only for a raw file, and the listing of the
// loaded state checked row by row. A container's file is listed and every entry read (each
// refusal with its message, each file inside memory), and loaded as the lister loads it.

#include "ContainerLoad.h"
#include "XexSegments.h"
#include "FuzzCheck.h"
#include "ListingInvariants.h"
#include "ProgramLoader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr const char *Endings[] = {".prg", ".PRG", ".Prg", "prg",  ".xex", ".XEX", ".Xex", "xex",  ".bin", ".raw", ".prg2",
                                   ".lst", "",     ".p",   "rg",   ".xe",  ".d64", ".d71", ".d81", ".t64", ".crt", ".atr",
                                   ".dsk", ".do",  ".po",  ".ssd", ".dsd"};
// Where the Apple II endings begin among them, and the sizes of their images: a 5.25" disk
// mostly, a 3.5" ProDOS volume at times.
constexpr std::size_t FirstAppleEnding = 22;
constexpr std::size_t AppleSizes[] = {143360, 143360, 143360, 819200};
// The sizes of the disk images, with and without their error bytes.
constexpr std::size_t DiskSizes[][4] = {
    {683 * 256, 683 * 257, 768 * 256, 768 * 257}, // D64: 35 and 40 tracks
    {1366 * 256, 1366 * 257, 1366 * 256, 1366 * 257},
    {3200 * 256, 3200 * 257, 3200 * 256, 3200 * 257},
};
constexpr std::size_t EndingCount = sizeof Endings / sizeof Endings[0];

std::string &TempFolder()
{
    static std::string folder;
    return folder;
}

void RemoveTempFolder()
{
    const std::string &folder = TempFolder();
    if (folder.empty())
        return;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

const std::string &Folder()
{
    std::string &folder = TempFolder();
    if (folder.empty()) {
        // In the system's temporary folder ($TMPDIR on POSIX), under a name of this process's own.
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        std::random_device random;
        for (int attempt = 0; attempt < 100 && folder.empty() && !error; ++attempt) {
            const std::filesystem::path candidate = base / ("kelvane-fuzz-loader." + std::to_string(random()));
            if (std::filesystem::create_directory(candidate, error))
                folder = candidate.generic_string();
        }
        FUZZ_CHECK(!folder.empty(), "a temporary folder for the fuzzed files");
        std::atexit(RemoveTempFolder);
    }
    return folder;
}

void WriteFile(const std::string &path, const std::uint8_t *data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    FUZZ_CHECK(out.is_open(), "the fuzzed file can be created");
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    out.close();
    FUZZ_CHECK(out.good(), "the fuzzed file is written and closed");
}

// The program that is already loaded when the fuzzed file arrives.
const ProgramState &Before()
{
    static const ProgramState *state = [] {
        auto *s = new ProgramState;
        for (std::size_t i = 0; i < s->addressSpace.size(); ++i)
            s->addressSpace[i] = static_cast<std::uint8_t>(i * 31 + 7);
        for (std::int32_t a = 0; a < AddressSpaceSize; a += 7)
            SetMark(s->markMap, a, static_cast<MarkKind>(a % 3));
        s->range = {0x1000, 0x1234};
        s->selectedAddress = 0x1100;
        return s;
    }();
    return *state;
}

struct Expected {
    bool ok = false;
    bool asks = false;
    std::string message;
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::size_t offset = 0; // where the program bytes begin in the file
};

Expected Model(FileKind kind, const std::string &path, std::string_view file, const std::string &answer)
{
    Expected e;
    const std::size_t size = file.size();
    auto byteAt = [&](std::size_t i) -> std::int64_t { return i < size ? static_cast<std::uint8_t>(file[i]) : 0; };
    auto word = [&](std::size_t i) { return byteAt(i) | (byteAt(i + 1) << 8); };
    auto fail = [&](const char *phrase) {
        e.ok = false;
        e.message = phrase + path;
        return e;
    };
    if (size == 0)
        return fail("Empty file:");
    if (kind == FileKind::Prg) {
        if (size < 2)
            return fail("not .prg file:");
        e.start = word(0);
        e.end = e.start + static_cast<std::int64_t>(size) - 2;
        e.offset = 2;
        if (e.end > AddressSpaceSize)
            return fail("Does not fit in memory:");
    } else if (kind == FileKind::Xex) {
        if (word(0) != 0xFFFF)
            return fail("not .xex file:");
        e.start = word(2);
        e.end = word(4) + 1;
        e.offset = 6;
        if (e.end < e.start)
            return fail("not .xex file:");
    } else {
        if (size > static_cast<std::size_t>(AddressSpaceSize))
            return fail("Does not fit in memory:");
        e.asks = true;
        if (answer.empty()) {
            e.message = "Cancelled";
            return e;
        }
        e.start = ParseNumber(answer);
        e.end = e.start + static_cast<std::int64_t>(size);
        if (e.start < 0 || e.start > 0xFFFF || e.end > AddressSpaceSize)
            return fail("Does not fit in memory:");
    }
    e.ok = true;
    return e;
}

// The file a disk image's input stands for: its bytes after the first repeated up to the size
// the first chooses of `sizes`.
std::string DiskImageOf(const std::size_t (&sizes)[4], std::string_view input)
{
    const std::size_t size = sizes[input.empty() ? 0 : static_cast<std::uint8_t>(input[0]) % 4];
    const std::string_view tile = input.empty() ? std::string_view() : input.substr(1);
    std::string image(size, '\0');
    if (!tile.empty())
        for (std::size_t at = 0; at < size; ++at)
            image[at] = tile[at % tile.size()];
    return image;
}

bool Printable(const std::string &text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// Every segment of a binary load file placed, as --all-segments places them: inside memory, each
// warning and entry said, the overlaps found.
void CheckXex(std::span<const std::uint8_t> file)
{
    const XexFile xex = ReadXexSegments(file);
    FUZZ_CHECK(xex.ok != !xex.problem.empty(), "a binary load file is read, or refused with its problem");
    if (!xex.ok)
        return;
    static AddressSpace image;
    const XexPlaced placed = PlaceXexSegments(image, file, xex, false);
    FUZZ_CHECK(0 <= placed.range.RangeStart && placed.range.RangeStart <= placed.range.RangeEnd &&
                   placed.range.RangeEnd <= AddressSpaceSize,
               "the segments lie within memory");
    FUZZ_CHECK((placed.loaded == 0) == (placed.range.RangeStart == placed.range.RangeEnd), "a segment placed holds a byte");
    FUZZ_CHECK(placed.overlaps == !placed.warnings.empty(), "an overlap is warned of");
    FUZZ_CHECK(placed.entries.size() <= xex.segments.size() + 1, "an entry is a segment's INITAD or the RUNAD");
    for (const std::string &warning : xex.warnings)
        FUZZ_CHECK(Printable(warning), "a warning is printable");
}

void CheckContainer(const std::string &path, const std::string &file, const std::string &answer)
{
    const ImageBytes image(reinterpret_cast<const std::uint8_t *>(file.data()), file.size());
    const ContainerFormat *format = ContainerOfPath(path);
    FUZZ_CHECK(format != nullptr && NameEndsWith(path, format->extension), "a container's ending names its format");
    const ContainerListing listing = format->list(image);
    FUZZ_CHECK(listing.ok != !listing.problem.empty(), "a directory is read, or refused with its problem");
    FUZZ_CHECK(Printable(listing.title), "the title is printable");
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        const ContainerEntry &entry = listing.entries[i];
        // An ATR's boot sectors come first, numbered 0.
        const int first = listing.entries.front().index == 0 ? 0 : 1;
        FUZZ_CHECK(entry.index == static_cast<int>(i) + first, "entries are numbered from 1 in the directory's order");
        FUZZ_CHECK(Printable(entry.shownName) && Printable(entry.type), "names and types are shown printable");
        std::string place = "#";
        place += std::to_string(entry.index);
        FUZZ_CHECK(ChooseEntry(listing, place) == &entry, "#N chooses the Nth entry");
        if (i >= 64) // a directory of thousands of slots: the first ones stand for the rest
            continue;
        const ContainerFile read = format->read(image, entry);
        FUZZ_CHECK(read.ok != !read.problem.empty(), "a file is read, or refused with its problem");
        if (!read.ok)
            continue;
        FUZZ_CHECK(!read.bytes.empty(), "a file read holds a byte");
        FUZZ_CHECK(read.loadAddress < AddressSpaceSize, "a load address is an address");
        if (read.binaryLoad)
            CheckXex(read.bytes);
    }

    std::string text;
    std::string problem;
    std::vector<std::string> warnings;
    const bool listed = ContainerDirectoryText(path, *format, text, warnings, problem);
    FUZZ_CHECK(listed == listing.ok && listed != !problem.empty(), "--list writes the directory the reader lists");
    FUZZ_CHECK(!listed || static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) == listing.entries.size() + 1,
               "--list writes the title and a line an entry");

    // As the lister loads it: the only program, or a usage error; the state changes only on success.
    static ProgramState state;
    state = Before();
    int told = 0;
    LoaderDialogs dialogs;
    dialogs.askText = [&](std::string_view, std::string_view, std::string_view) { return answer; };
    dialogs.showMessage = [&](const std::string &) { ++told; };
    const ContainerLoadResult loaded = LoadContainerFile(state, path, *format, ContainerRequest{}, dialogs);
    const LoadedRange &range = state.range;
    FUZZ_CHECK(0 <= range.RangeStart && range.RangeStart < range.RangeEnd && range.RangeEnd <= AddressSpaceSize,
               "the range lies within memory and holds a byte");
    if (loaded.outcome != ContainerLoad::Loaded) {
        FUZZ_CHECK(told == (loaded.outcome == ContainerLoad::Failed ? 1 : 0), "a failure is told once, a usage error not");
        FUZZ_CHECK(loaded.outcome == ContainerLoad::Failed || !loaded.problem.empty(), "a usage error says why");
        FUZZ_CHECK(state.addressSpace == Before().addressSpace && range.RangeStart == Before().range.RangeStart &&
                       range.RangeEnd == Before().range.RangeEnd,
                   "a failed load keeps the image and the range");
        return;
    }
    FUZZ_CHECK(told == 0, "a successful load says nothing");
    FUZZ_CHECK(loaded.howRead.rfind(loaded.chosen, 0) == 0, "the header names the file chosen");
    static Listing rows;
    BuildListingRows(state, rows);
    CheckListingRows(state, rows);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::size_t at = 0;
    const char *ending = Endings[size > 0 ? data[at++] % EndingCount : 0];
    const std::size_t answerLength = at < size ? data[at++] % 24 : 0;
    const std::size_t taken = answerLength < size - at ? answerLength : size - at;
    const std::string answer(reinterpret_cast<const char *>(data + at), taken);
    at += taken;
    const std::string_view file(reinterpret_cast<const char *>(data + at), size - at);

    const std::string path = Folder() + "/in" + ending;
    const std::size_t endingIndex = static_cast<std::size_t>(std::find(std::begin(Endings), std::end(Endings), ending) - Endings);
    if (endingIndex >= 16) {
        const bool apple = endingIndex >= FirstAppleEnding && endingIndex < FirstAppleEnding + 3;
        const std::string image = endingIndex < 19 ? DiskImageOf(DiskSizes[endingIndex - 16], file)
                                  : apple          ? DiskImageOf(AppleSizes, file)
                                                   : std::string(file);
        WriteFile(path, reinterpret_cast<const std::uint8_t *>(image.data()), image.size());
        if (!image.empty())
            CheckContainer(path, image, answer);
        std::error_code removed;
        std::filesystem::remove(path, removed);
        return 0;
    }
    WriteFile(path, data + at, size - at);

    static ProgramState state;
    const ProgramState &before = Before();
    state = before;

    int asked = 0;
    int told = 0;
    std::string message;
    LoaderDialogs dialogs;
    dialogs.askText = [&](std::string_view title, std::string_view prompt, std::string_view defaultText) {
        ++asked;
        FUZZ_CHECK(title == "Starting Address", "dialog title");
        FUZZ_CHECK(prompt == "input address($ for hex)", "dialog prompt");
        FUZZ_CHECK(defaultText == "0000", "dialog default text");
        return answer;
    };
    dialogs.showMessage = [&](const std::string &text) {
        ++told;
        message = text;
    };

    const FileKind kind = FileKindOf(path);
    if (kind == FileKind::Xex)
        CheckXex({data + at, size - at});
    const Expected expected = Model(kind, path, file, answer);
    const bool ok = LoadProgramFile(state, path, dialogs);
    std::error_code removed;
    std::filesystem::remove(path, removed);

    FUZZ_CHECK(asked == (expected.asks ? 1 : 0), "the start-address dialog is shown for a raw file only, once");
    FUZZ_CHECK(ok == expected.ok, "success exactly when the model says so");
    const LoadedRange &range = state.range;
    FUZZ_CHECK(0 <= range.RangeStart && range.RangeStart <= range.RangeEnd && range.RangeEnd <= AddressSpaceSize,
               "0 <= RangeStart <= RangeEnd <= 65,536 after every load");
    FUZZ_CHECK(state.markMap == before.markMap, "a load never touches the marks");
    FUZZ_CHECK(state.selectedAddress == before.selectedAddress, "a load never touches the selection");

    if (!ok) {
        FUZZ_CHECK(told == 1, "a failed load tells the user once");
        FUZZ_CHECK(message == expected.message, "the failure's message is the fixed phrase and the path");
        FUZZ_CHECK(range.RangeStart == before.range.RangeStart && range.RangeEnd == before.range.RangeEnd,
                   "a failed load keeps the range");
        FUZZ_CHECK(state.addressSpace == before.addressSpace, "a failed load keeps the image");
        return 0;
    }

    FUZZ_CHECK(told == 0, "a successful load says nothing");
    FUZZ_CHECK(range.RangeStart == expected.start && range.RangeEnd == expected.end, "the new range");
    const std::int64_t available = static_cast<std::int64_t>(file.size()) - static_cast<std::int64_t>(expected.offset);
    const std::int64_t delivered = available < expected.end - expected.start ? (available > 0 ? available : 0)
                                                                             : expected.end - expected.start;
    for (std::int64_t a = 0; a < AddressSpaceSize; ++a) {
        const std::uint8_t got = state.addressSpace[static_cast<std::size_t>(a)];
        if (a >= expected.start && a < expected.start + delivered)
            FUZZ_CHECK(got == static_cast<std::uint8_t>(file[static_cast<std::size_t>(expected.offset + (a - expected.start))]),
                       "the file's bytes land at their addresses");
        else
            FUZZ_CHECK(got == before.addressSpace[static_cast<std::size_t>(a)],
                       "addresses the file does not reach keep their bytes");
    }

    static Listing rows;
    BuildListingRows(state, rows);
    CheckListingRows(state, rows);
    return 0;
}
