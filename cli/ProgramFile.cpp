/*
 * Loads the input into a ProgramState and gathers in a ProgramFileRead what the listing needs
 * beside the bytes: header comments, warnings, entry points, marks and the platform whose names
 * apply. ReadProgramFile picks one of four routes: a container, a machine's layout or a slice, a
 * whole XEX, or the window's own loader. A failure travels in `exitCode`, with its text in
 * `problem` or already shown through the dialogs, so the code has to be looked at before the rest
 * is used. A platform given by option wins over one found in the file. ListContainer stands apart
 * and prints only a container's directory.
 */
#include "ProgramFile.h"

#include "ContainerLoad.h"
#include "Listing.h"
#include "MachineFiles.h"
#include "PlatformNames.h"
#include "SystemFiles.h"

#include <algorithm>
#include <memory>

namespace {

// The machines whose program files the lister reads by their own layout.
struct PlatformFileKind {
    const char *platform;
    MachineFileKind kind;
};

constexpr PlatformFileKind PlatformFileKinds[] = {
    {"nes", MachineFileKind::INes},
    {"apple2", MachineFileKind::AppleDos},
    {"a2600", MachineFileKind::Cart2600},
};

// The name has to match exactly. Null means the platform has no layout of its own here, which is
// also the answer for the empty name of a run without --platform.
const PlatformFileKind *FileKindOfPlatform(std::string_view platform)
{
    for (const PlatformFileKind &entry : PlatformFileKinds)
        if (platform == entry.platform)
            return &entry;
    return nullptr;
}

// The window lists the range its loader sets, which for an XEX segment cut short takes in
// addresses the file never reached (holding the image's bytes from before) and may be empty.
// The lister lists only bytes the file holds, and a program of none is no success.
bool KeepHeldBytes(ProgramState &state, const std::string &path, FileKind kind, long long fileSize,
                   const LoaderDialogs &dialogs, std::vector<std::string> &warnings)
{
    // `RangeEnd` is one past the last byte, so the messages below print it less one.
    LoadedRange &range = state.range;
    if (kind == FileKind::Xex) {
        constexpr long long SegmentHead = 6; // $FFFF, the first address, the last
        // A shorter file has no complete head, and the subtraction below would go negative.
        if (fileSize < SegmentHead) {
            dialogs.showMessage("not .xex file:" + path);
            return false;
        }
        const long long declared = range.RangeEnd - range.RangeStart;
        // Example: a segment declared $2000-$2FFF has 4096 bytes. In a file of 1030 bytes 1024 are
        // held, so the range ends at $2400 and the warning says $2000-$23FF is listed.
        const long long held = std::min(declared, fileSize - SegmentHead);
        // With nothing held there is no warning, as the empty range is reported as an error below.
        if (held > 0 && held < declared)
            warnings.push_back("the XEX segment " + Dollar4(range.RangeStart) + "-" + Dollar4(range.RangeEnd - 1) +
                               " holds " + Dollar4(static_cast<std::int32_t>(held)) + " of its " +
                               Dollar4(static_cast<std::int32_t>(declared)) + " bytes; " + Dollar4(range.RangeStart) +
                               "-" + Dollar4(range.RangeStart + static_cast<std::int32_t>(held) - 1) + " is listed");
        range.RangeEnd = range.RangeStart + static_cast<std::int32_t>(held);
    }
    if (range.RangeEnd > range.RangeStart)
        return true;
    dialogs.showMessage("Empty program:" + path);
    return false;
}

// Without --platform, a load address may say the machine.
void TakeMachineOfLoadAddress(ProgramFileRead &read, std::int32_t loadAddress)
{
    // Three outcomes: a machine with names sets the platform, an address known but without one
    // platform only leaves a comment that points to --platform, and an unknown address adds
    // nothing. A platform named by this table must also be known to FindPlatform, whose result is
    // used unchecked.
    const LoadAddressMachine *machine = MachineOfLoadAddress(loadAddress);
    const std::string address = Dollar4(loadAddress);
    if (machine != nullptr && machine->platform != nullptr) {
        read.platform = machine->platform;
        read.headerComments.push_back(std::string("names of the ") + FindPlatform(machine->platform)->machine +
                                      ": the load address " + address + " is " + machine->machines);
    } else if (machine != nullptr) {
        read.headerComments.push_back("no machine's names: the load address " + address + " is " + machine->machines +
                                      "; --platform chooses");
    }
}

// An XEX is read whole, every segment at its address, where the options ask for it; no XEX is
// larger than a few disks.
constexpr long long XexLargest = 16LL << 20;
// Keeps the header line short: a file of 11 segments shows 8 and then "and 3 more".
constexpr std::size_t ShownSegments = 8;

// "3 segments: $2000-$2035, $02E0-$02E1 (RUNAD), ...": what the source's header says of them.
std::string SegmentsLine(const XexFile &xex)
{
    std::string line = std::to_string(xex.segments.size()) + (xex.segments.size() == 1 ? " segment:" : " segments:");
    for (std::size_t i = 0; i < xex.segments.size() && i < ShownSegments; ++i) {
        const XexSegment &segment = xex.segments[i];
        line += i == 0 ? " " : ", ";
        line += Dollar4(segment.first) + "-" + Dollar4(segment.last);
        // Labels only segments that lie within the two vectors: $02E0-$02E1 is RUNAD, $02E0-$02E3
        // both, $02E2-$02E3 INITAD. One that starts at $02E0 but runs past $02E3 is taken as
        // ordinary data and gets no label.
        if (segment.first == 0x02E0 && segment.last <= 0x02E3)
            line += segment.last >= 0x02E2 ? " (RUNAD, INITAD)" : " (RUNAD)";
        else if (segment.first == 0x02E2 && segment.last <= 0x02E3)
            line += " (INITAD)";
    }
    if (xex.segments.size() > ShownSegments)
        line += " and " + std::to_string(xex.segments.size() - ShownSegments) + " more";
    return line;
}

// What every segment of an XEX gives the lister beside its bytes: the places DOS starts it at,
// the words that hold them, and the segments in the file's order, from which the source builds
// the file again where it can.
void TakeXexSegments(ProgramFileRead &read, const XexFile &xex, const XexPlaced &placed)
{
    for (const ContainerEntryPoint &entry : placed.entries)
        read.entries.push_back({entry.address, entry.from});
    read.wordMarks = placed.vectorWords;
    read.headerComments.push_back(SegmentsLine(xex));
    std::size_t fileBytes = 0;
    for (const XexSegment &segment : xex.segments) {
        // A segment with no bytes in the file would get a last address below its first.
        if (segment.held == 0)
            continue;
        SourceSegment piece;
        piece.first = static_cast<std::uint16_t>(segment.first);
        // The piece ends at the last byte held, not the last declared. If $2000-$20FF holds 16
        // bytes, `last` is $200F and `declaredLast` $20FF; a complete segment has -1 there.
        piece.last = static_cast<std::uint16_t>(segment.first + segment.held - 1);
        piece.marker = segment.marker;
        piece.declaredLast = segment.held < segment.last - segment.first + 1 ? segment.last : -1;
        read.segments.push_back(piece);
        // Counts the segment's size in the file: two addresses of two bytes each, two more for a
        // $FFFF marker, then the bytes held.
        fileBytes += (segment.marker ? 6U : 4U) + static_cast<std::size_t>(segment.held);
    }
    // The source writes each address once, and the file from $0000 on.
    const std::string memory = "the source builds the bytes in memory, " + Dollar4(placed.range.RangeStart) + "-" +
                               Dollar4(placed.range.RangeEnd - 1) + ", not the XEX: ";
    // Either case empties `segments`, which leaves the source to be built from the memory range
    // instead of the file's pieces. The warning tells the user of that change.
    if (placed.overlaps) {
        read.warnings.push_back(memory + "its segments overlap");
        read.segments.clear();
    } else if (fileBytes > static_cast<std::size_t>(AddressSpaceSize)) {
        read.warnings.push_back(memory + "it is more than 64 KiB");
        read.segments.clear();
    }
    // Only fills a gap: a platform from --platform stays, and no comment is added then.
    if (read.platform.empty()) {
        read.platform = "atari";
        read.headerComments.push_back(std::string("names of the ") + FindPlatform("atari")->machine +
                                      ": a binary load file is the Atari's");
    }
}

std::string AllSegmentsMisplaced(const std::string &what)
{
    return "--all-segments is for an XEX file or a binary file of an ATR disk; " + what + " is neither";
}

// Parses and places the segments on a copy, and writes to `state` only once at least one byte has
// landed. A failure therefore leaves the program state as it was.
bool ReadWholeXex(ProgramState &state, const std::string &path, const LoaderDialogs &dialogs, ProgramFileRead &read)
{
    std::string bytes;
    switch (ReadWholeInput(path, XexLargest, bytes)) {
    case InputRead::Failed:
        dialogs.showMessage("Error read:" + path);
        return false;
    case InputRead::TooLarge:
        dialogs.showMessage(path + ": over " + std::to_string(XexLargest) + " bytes, more than an XEX holds");
        return false;
    case InputRead::Done:
        break;
    }
    if (bytes.empty()) {
        dialogs.showMessage("Empty file:" + path);
        return false;
    }
    const ImageBytes file(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    const XexFile xex = ReadXexSegments(file);
    if (!xex.ok) {
        dialogs.showMessage("not .xex file:" + path + ": " + xex.problem);
        return false;
    }
    // Starts from the present image, so addresses no segment covers keep their bytes. It is on the
    // heap because a whole address space is large for the stack.
    const auto image = std::make_unique<AddressSpace>(state.addressSpace);
    const XexPlaced placed = PlaceXexSegments(*image, file, xex, false);
    if (placed.loaded == 0) {
        dialogs.showMessage("Empty program:" + path);
        return false;
    }
    state.addressSpace = *image;
    state.range = placed.range;
    read.kindName = "XEX";
    // This assignment replaces the list, so it has to come before TakeXexSegments, which appends
    // warnings of its own.
    read.warnings = xex.warnings;
    read.warnings.insert(read.warnings.end(), placed.warnings.begin(), placed.warnings.end());
    TakeXexSegments(read, xex, placed);
    return true;
}

// The caller ignores the returned bool and passes `read` on, so each failure must set `exitCode`:
// 2 for a request that does not fit the container, 1 for a load that failed.
bool ReadContainerFile(ProgramState &state, const std::string &path, const ContainerFormat &format,
                       const ProgramFileOptions &options, const LoaderDialogs &dialogs, ProgramFileRead &read)
{
    ContainerRequest request;
    request.fileGiven = options.fileGiven;
    request.file = options.file;
    request.bank = options.bank;
    request.allSegments = options.allSegments;
    const ContainerLoadResult loaded = LoadContainerFile(state, path, format, request, dialogs);
    if (loaded.outcome != ContainerLoad::Loaded) {
        read.exitCode = loaded.outcome == ContainerLoad::BadRequest ? 2 : 1;
        read.problem = loaded.problem;
        return false;
    }
    read.kindName = format.name;
    read.chosen = loaded.chosen;
    read.prg = loaded.loadAddressInFile;
    read.headerComments.push_back(loaded.howRead);
    read.warnings = loaded.warnings;
    for (const ContainerEntryPoint &entry : loaded.entries)
        read.entries.push_back({entry.address, entry.from});
    read.byteMarks = loaded.byteMarks;
    read.wordMarks = loaded.wordMarks;
    // Can be tested only after the load, since only then is it known whether the chosen file is a
    // binary load file. By this point `state` has already been handed to the loader.
    if (options.allSegments && !loaded.binaryLoad) {
        read.exitCode = 2;
        read.problem = AllSegmentsMisplaced(loaded.chosen);
        return false;
    }
    if (loaded.binaryLoad) {
        read.prg = false;
        // TakeXexSegments adds the entry points from `placed`, so those copied above go first or
        // they could appear twice. Without --all-segments a binary file ends with none.
        read.entries.clear();
        if (options.allSegments) {
            TakeXexSegments(read, loaded.xex, loaded.placed);
            // The platform choice below is not needed here, as TakeXexSegments has already filled
            // in an empty one.
            return true;
        }
    }
    if (!read.platform.empty())
        return true;
    // Every cartridge of the format is the C64's, every Atari, Apple II or BBC disk its machine's; a
    // file of a Commodore disk or a tape says its machine by its load address, as a PRG does.
    if (!loaded.platform.empty()) {
        read.platform = loaded.platform;
        read.headerComments.push_back(std::string("names of the ") + FindPlatform(loaded.platform)->machine +
                                      ", whose disk it is; --platform chooses another");
    } else if (format.banked) {
        read.platform = "c64";
        read.headerComments.push_back(std::string("names of the ") + FindPlatform("c64")->machine + ": a " + format.name +
                                      " is the C64's");
    } else {
        TakeMachineOfLoadAddress(read, state.range.RangeStart);
    }
    return true;
}

} // namespace

// Returns the exit code: 2 where the file has no directory to show, 1 where reading it failed, 0
// when done. The text is built apart and added to `out` only on success, and warnings go to `err`,
// so `out` gets the directory alone.
int ListContainer(const std::string &path, const ProgramFileOptions &options, std::string &out, std::string &err)
{
    // --offset or --length means the file is taken as plain bytes, so its container format is not
    // even looked up.
    const ContainerFormat *format = options.sliced ? nullptr : ContainerOfPath(path);
    if (format == nullptr) {
        err += "kelvane-list: --list is for a disk image, a tape or a cartridge (" + ContainerKindNames(true) + "); " + path +
               (options.sliced ? " is read as a slice" : " is none") + "\n";
        return 2;
    }
    std::string problem;
    std::vector<std::string> warnings;
    std::string text;
    if (!ContainerDirectoryText(path, *format, text, warnings, problem)) {
        err += problem + "\n";
        return 1;
    }
    for (const std::string &warning : warnings)
        err += path + ": warning: " + warning + "\n";
    out += text;
    return 0;
}

// Takes decimal, $hexadecimal or %binary up to 0x7FFFFFFF, with no sign or spaces. `value` may
// hold a partial number after a failure, so it counts only when the result is true.
bool ParseByteCount(std::string_view text, long long &value)
{
    unsigned base = 10;
    if (!text.empty() && (text[0] == '$' || text[0] == '%')) {
        base = text[0] == '$' ? 16 : 2;
        text.remove_prefix(1);
    }
    // Catches the empty text and also a lone "$" or "%", whose prefix has just been removed.
    if (text.empty())
        return false;
    value = 0;
    for (char c : text) {
        // 16 stands for "no digit": it is not below any of the bases, so the one test below
        // refuses both foreign characters and digits too large for the base, such as 'a' in
        // decimal.
        unsigned digit = 16;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        if (digit >= base)
            return false;
        // "$1F" gives 1, then 1 * 16 + 15 = 31. As the limit is tested after each digit, the
        // product stays far inside a long long however long the text is.
        value = value * base + digit;
        if (value > 0x7FFFFFFF)
            return false;
    }
    return true;
}

ProgramFileRead ReadProgramFile(ProgramState &state, const std::string &path, const ProgramFileOptions &options,
                                const LoaderDialogs &dialogs)
{
    ProgramFileRead read;
    read.platform = options.platform;
    // A container is known by its path and comes before any platform layout, unless a slice was
    // asked for.
    if (const ContainerFormat *format = options.sliced ? nullptr : ContainerOfPath(path)) {
        ReadContainerFile(state, path, *format, options, dialogs, read);
        return read;
    }
    const PlatformFileKind *machineKind = FileKindOfPlatform(options.platform);
    // From here on the file is no container, or is read as a slice, so --file has no meaning and a
    // bank number fits only the NES layout. Refusing before any load leaves `state` untouched.
    if (options.fileGiven || (options.bank >= 0 && (machineKind == nullptr || machineKind->kind != MachineFileKind::INes))) {
        read.exitCode = 2;
        read.problem = options.fileGiven ? "--file is for a disk image or a tape (" + ContainerKindNames(false) + "); " + path + " is none"
                                         : std::string("--bank is for --platform nes or a CRT cartridge");
        return read;
    }
    // --all-segments needs an XEX read by its own layout, so a platform with its own file kind or
    // a slice rules it out: "--platform nes --all-segments" is refused even for an .xex path.
    if (options.allSegments && (machineKind != nullptr || options.sliced || FileKindOf(path) != FileKind::Xex)) {
        read.exitCode = 2;
        read.problem = AllSegmentsMisplaced(path);
        return read;
    }
    if (machineKind != nullptr || options.sliced) {
        MachineFileRequest request;
        // A platform's layout wins over the raw kind, and the offset and length are handed on with
        // it; Raw is used when only a slice was asked for.
        request.kind = machineKind != nullptr ? machineKind->kind : MachineFileKind::Raw;
        request.offset = options.offset;
        request.length = options.length;
        request.bank = options.bank;
        const MachineLoadResult loaded = LoadMachineFile(state, path, request, dialogs);
        if (loaded.outcome == MachineLoad::Failed) {
            read.exitCode = 1;
            return read;
        }
        if (loaded.outcome == MachineLoad::BadRequest) {
            read.exitCode = 2;
            read.problem = loaded.problem;
            return read;
        }
        read.kindName = loaded.kindName;
        read.rom = loaded.rom;
        if (!loaded.howRead.empty())
            read.headerComments.push_back(loaded.howRead);
        if (!loaded.warning.empty() && !options.startGiven)
            read.warnings.push_back(loaded.warning);
    } else {
        const long long fileSize = QueryPath(path).size; // as the loader measures the file
        const FileKind kind = FileKindOf(path);
        // The check further up lets only an XEX path get here with this option.
        if (options.allSegments) {
            if (!ReadWholeXex(state, path, dialogs, read))
                read.exitCode = 1;
            return read;
        }
        // The order matters: KeepHeldBytes trims the range that LoadProgramFile has just set, and
        // is not run when the load fails.
        if (!LoadProgramFile(state, path, dialogs) || !KeepHeldBytes(state, path, kind, fileSize, dialogs, read.warnings)) {
            read.exitCode = 1;
            return read;
        }
        read.prg = kind == FileKind::Prg;
        read.kindName = kind == FileKind::Prg ? "PRG" : kind == FileKind::Xex ? "XEX" : "raw";
        // Without --platform, a PRG's load address may say the machine.
        if (read.platform.empty() && read.prg)
            TakeMachineOfLoadAddress(read, state.range.RangeStart);
    }
    return read;
}
