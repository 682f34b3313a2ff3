#include "ProgramFile.h"

#include "ContainerLoad.h"
#include "Listing.h"
#include "MachineFiles.h"
#include "PlatformNames.h"
#include "SystemFiles.h"

#include <algorithm>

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
    LoadedRange &range = state.range;
    if (kind == FileKind::Xex) {
        constexpr long long SegmentHead = 6; // $FFFF, the first address, the last
        if (fileSize < SegmentHead) {
            dialogs.showMessage("not .xex file:" + path);
            return false;
        }
        const long long declared = range.RangeEnd - range.RangeStart;
        const long long held = std::min(declared, fileSize - SegmentHead);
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

bool ReadContainerFile(ProgramState &state, const std::string &path, const ContainerFormat &format,
                       const ProgramFileOptions &options, const LoaderDialogs &dialogs, ProgramFileRead &read)
{
    ContainerRequest request;
    request.fileGiven = options.fileGiven;
    request.file = options.file;
    request.bank = options.bank;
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
    if (!read.platform.empty())
        return true;
    // Every cartridge of the format is the C64's, every Apple II or BBC disk its machine's; a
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

int ListContainer(const std::string &path, const ProgramFileOptions &options, std::string &out, std::string &err)
{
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

bool ParseByteCount(std::string_view text, long long &value)
{
    unsigned base = 10;
    if (!text.empty() && (text[0] == '$' || text[0] == '%')) {
        base = text[0] == '$' ? 16 : 2;
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    value = 0;
    for (char c : text) {
        unsigned digit = 16;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        if (digit >= base)
            return false;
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
    if (const ContainerFormat *format = options.sliced ? nullptr : ContainerOfPath(path)) {
        ReadContainerFile(state, path, *format, options, dialogs, read);
        return read;
    }
    const PlatformFileKind *machineKind = FileKindOfPlatform(options.platform);
    if (options.fileGiven || (options.bank >= 0 && (machineKind == nullptr || machineKind->kind != MachineFileKind::INes))) {
        read.exitCode = 2;
        read.problem = options.fileGiven ? "--file is for a disk image or a tape (" + ContainerKindNames(false) + "); " + path + " is none"
                                         : std::string("--bank is for --platform nes or a CRT cartridge");
        return read;
    }
    if (machineKind != nullptr || options.sliced) {
        MachineFileRequest request;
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
