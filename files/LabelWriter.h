#pragma once
// Writes the names in force as the label files of the assemblers and the emulators' debuggers,
// each name made one that the target holds in the way the source makes names (a character it
// cannot hold as '_', "N" before a name that starts with none of its letters, "_" after a
// reserved word, "_2", "_3" after a name taken), and the comments where the format has room.

#include "LabelFile.h"
#include "RomPlaces.h"

#include <span>
#include <string>
#include <vector>

struct LabelFileText {
    std::string path;
    std::string text;
};

struct LabelWriting {
    std::vector<LabelFileText> files;
    std::size_t changed = 0;  // names written otherwise than given
    std::string changedCases; // the first few: "9lives as N9lives, a as a_"
    std::size_t leftOut = 0;  // names that no file holds: from $8000 on, where no bank of the ROM shows
};

// The files `format` writes for `path`: the one path, but for FCEUX one file for the RAM and
// one for each bank that `rom` shows, named as FCEUX looks for them beside the ROM named
// `path` ("game.nes.ram.nl", "game.nes.0.nl", the bank in hexadecimal).
std::vector<std::string> LabelFileNames(LabelFormat format, const std::string &path, std::span<const RomPlace> rom);

// Every name of `names`, the first of each address, with `comments` joined to their address's
// name (or alone where the format holds a comment without a name). `rom` says where an iNES
// file's PRG ROM shows, for Mesen's offsets and FCEUX's banks.
LabelWriting WriteLabelFiles(const SourceNames &names, const std::vector<LabelComment> &comments, LabelFormat format,
                             const std::string &path, std::span<const RomPlace> rom);
