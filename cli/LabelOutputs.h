#pragma once
// The lister's label files: "--labels [FORMAT:]FILE" read in order, the names at places in a
// cartridge's ROM placed once the program is loaded, and "--save-labels [FORMAT:]FILE" written
// with the comments in force, each target's changed names reported once.

#include "LabelFile.h"
#include "LabelWriter.h"
#include "MarksFile.h"

#include <span>
#include <string>
#include <vector>

struct LabelFileArgument {
    LabelFormat format = LabelFormat::Guess;
    std::string path;
    std::string argument; // as given, for messages
};

// "--labels" (the format guessed without a prefix) or "--save-labels" (VICE without one).
LabelFileArgument LabelFileArgumentOf(const std::string &argument, bool written);

// Reads each file in order into `names` and `read`, its warnings on `err`, then one warning
// for each kind of clash between the files (and the marks files' labels that the caller added
// to read.acrossFiles); false with the message of the first that cannot be read or has a bad line.
bool ReadLabelArguments(const std::vector<LabelFileArgument> &files, SourceNames &names, LabelFileRead &read,
                        std::string &err);

// The names and comments that the files gave by ROM offset, at the address where the loaded
// bank shows them; a warning on `err` for those of banks not loaded.
void PlaceRomLabels(const LabelFileRead &read, std::span<const RomPlace> rom, SourceNames &names,
                    std::vector<LabelComment> &comments, std::string &err);

// The comments in force for the label files written: the marks files' comment lines and
// remarks, then the label files' comments.
std::vector<LabelComment> CommentsInForce(const MarksFile &given, const std::vector<LabelComment> &read);

// The files of every target, and a warning on `err` for each whose names it changed or left out.
// Where the program was chosen from a container, `chosen` names it ("D64 image game.d64, file
// \"GAME\""), and the files of the formats with a comment line of their own (the assemblers'
// includes) say so first.
std::vector<LabelFileText> LabelOutputs(const std::vector<LabelFileArgument> &targets, const SourceNames &names,
                                        const std::vector<LabelComment> &comments, std::span<const RomPlace> rom,
                                        std::string &err, std::string_view chosen = {});
