#pragma once
// Program files that the lister reads only where its options ask for them, beside the three
// kinds the window reads by the name: a slice of any file (a ROM inside a bigger file, a file
// behind a header of any format), an iNES file of the NES, an Apple II DOS 3.3 binary file and
// an Atari 2600 cartridge.

#include "AddressSpace.h"
#include "ProgramLoader.h"
#include "RomPlaces.h"

#include <cstdint>
#include <string>
#include <vector>

enum class MachineFileKind : std::uint8_t {
    Raw,       // the bytes alone, at the address the start question gives
    INes,      // "NES" $1A, the sizes and the mapper, then the PRG ROM
    AppleDos,  // a DOS 3.3 binary file's load address and length, where the file has them
    Cart2600,  // 2 KiB or 4 KiB at $F000
};

struct MachineFileRequest {
    MachineFileKind kind = MachineFileKind::Raw;
    long long offset = 0;  // bytes of the file skipped
    long long length = -1; // bytes taken after them; -1 for the rest of the file
    int bank = -1;         // iNES: the 16 KiB bank at $8000 of a banked cartridge; -1 for none
};

enum class MachineLoad : std::uint8_t {
    Loaded,
    Failed,     // the file could not be read, or is not of its kind; said through the dialogs
    BadRequest, // the slice or the bank does not exist in this file; said in `problem`
};

struct MachineLoadResult {
    MachineLoad outcome = MachineLoad::Failed;
    std::string howRead; // how the file was read, for the source's header: "iNES file: ..."
    const char *kindName = "raw"; // the kind it was read as: "iNES", "DOS 3.3 binary", "2600 cartridge", "raw"
    std::string problem; // for BadRequest
    std::string warning; // loaded, but not as the file seems to say: a DOS 3.3 header whose length the file belies
    std::vector<RomPlace> rom; // iNES: where its PRG ROM shows; empty for the other kinds
};

// Reads the file by the request into the address space and sets the loaded range. On any
// failure the state stays exactly as it was.
MachineLoadResult LoadMachineFile(ProgramState &state, const std::string &path, const MachineFileRequest &request,
                                  const LoaderDialogs &dialogs);
