#pragma once
// How the lister reads its FILE: a file of a disk image, a tape or a cartridge (by the image's
// name or contents), by the window's rule of the last three letters, or where the options ask
// for it, as a slice of the file or as the file kind of the --platform's machine (an iNES file,
// a DOS 3.3 binary file, a 2600 cartridge); and whose names and vectors apply, the platform
// given or the one a PRG's load address says.

#include "AddressSpace.h"
#include "ProgramLoader.h"
#include "RomPlaces.h"
#include "SourceOptions.h"
#include "SourceHeader.h"

#include <string>
#include <string_view>
#include <vector>

// --bank all: the whole cartridge, every bank at its run address.
inline constexpr int AllBanks = -2;

struct ProgramFileOptions {
    std::string platform; // as --platform gave it; empty for none
    bool sliced = false;  // --offset or --length given
    long long offset = 0;
    long long length = -1;
    int bank = -1;        // --bank; AllBanks for "all"
    bool fileGiven = false; // --file given
    std::string file;       // --file: a name of a disk's or a tape's file, or "#N"
    bool startGiven = false; // --start given: a file without its machine's header is raw by the user's word
    bool allSegments = false; // --all-segments: every segment of an XEX, not the first alone
};

// An address the machine starts the program at, and what says so ("RUNAD", "boot").
struct ProgramEntry {
    std::int32_t address = 0;
    std::string from;
};

struct ProgramFileRead {
    int exitCode = 0;     // 0 loaded, 1 failed (said through the dialogs), 2 a bad command line
    std::string problem;  // for 2
    std::string platform; // whose names and vectors apply; empty for none
    std::vector<std::string> headerComments; // how the file was read, whose names are used
    std::vector<std::string> warnings;       // where the file was read otherwise than it seems to say
    const char *kindName = "raw"; // the kind it was read as, for the source header: "PRG", "iNES", ...
    bool prg = false;             // read as a PRG, whose load address the source can write first
    std::vector<RomPlace> rom;    // an iNES file's PRG ROM in memory, for the emulators' label files
    std::string chosen;           // the file read from a container: "D64 image game.d64, file \"GAME\""
    std::vector<ProgramEntry> entries;     // for the tracer, and labelled in the source
    std::vector<std::int32_t> wordMarks;   // words that hold addresses (RUNAD, INITAD, a boot header's)
    std::vector<std::int32_t> byteMarks;   // a boot header's flags and count
    std::vector<SourceSegment> segments;   // an XEX's, in its order, for the source to build it whole
};

ProgramFileRead ReadProgramFile(ProgramState &state, const std::string &path, const ProgramFileOptions &options,
                                const LoaderDialogs &dialogs);

// --list: the directory of the disk image, tape or cartridge at `path` on `out`, its warnings
// and failures on `err`; the exit status (2 where the file is no container).
int ListContainer(const std::string &path, const ProgramFileOptions &options, std::string &out, std::string &err);

// A count of bytes: decimal, $hexadecimal or %binary, nothing else in the text, 0 to 2^31-1.
bool ParseByteCount(std::string_view text, long long &value);
