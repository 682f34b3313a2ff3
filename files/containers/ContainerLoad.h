#pragma once
// Reads one file of a disk image, a tape or a cartridge into the address space, as the
// lister's --file and --bank choose it, and the directory for --list.

#include "AddressSpace.h"
#include "Container.h"
#include "ProgramLoader.h"
#include "XexSegments.h"

#include <cstdint>
#include <string>
#include <vector>

struct ContainerRequest {
    bool fileGiven = false;
    std::string file; // --file: a name with the drive's patterns, or "#N"
    int bank = -1;    // --bank
    bool allSegments = false; // a binary load file's every segment, not its first alone
};

enum class ContainerLoad : std::uint8_t {
    Loaded,
    Failed,     // the image or the file could not be read; said through the dialogs
    BadRequest, // the choice does not fit the image: said in `problem`, for a usage error
};

struct ContainerLoadResult {
    ContainerLoad outcome = ContainerLoad::Failed;
    std::string problem;  // for BadRequest
    std::string chosen;   // what was read: "D64 image game.d64, file \"GAME\""
    std::string howRead;  // for the source's header: chosen, then how the file was read
    std::vector<std::string> warnings;
    bool loadAddressInFile = false; // the file began with its load address, as a PRG does
    std::string platform;           // the machine the format says, where it says one
    std::vector<ContainerEntryPoint> entries; // where the machine starts what was read
    std::vector<std::int32_t> byteMarks, wordMarks; // a header's data in front of the program
    // The file was an Atari binary load file: its segments, and how they were placed.
    bool binaryLoad = false;
    XexFile xex;
    XexPlaced placed;
};

// The path's container, found by its name or its contents (a file the window's rule reads as
// raw only); null for none. Reads at most the file's first bytes.
const ContainerFormat *ContainerOfPath(const std::string &path);

// On any failure the state stays exactly as it was.
ContainerLoadResult LoadContainerFile(ProgramState &state, const std::string &path, const ContainerFormat &format,
                                      const ContainerRequest &request, const LoaderDialogs &dialogs);

// The directory as --list writes it: the image and its title, then one line an entry. False
// with `problem` (naming the image) where the image cannot be read.
bool ContainerDirectoryText(const std::string &path, const ContainerFormat &format, std::string &text,
                            std::vector<std::string> &warnings, std::string &problem);
