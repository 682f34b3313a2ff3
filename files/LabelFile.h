#pragma once
// Reads names for addresses from label files: VICE label lines ("al C:0801 .name", as ld65's
// -Ln writes them), assignment lines ("NAME = $D020", the form of include files for ca65,
// ACME and 64tass), the symbol lists of the assemblers, ld65's debug file, and the label files
// of the emulators Mesen and FCEUX with their comments.

#include "LabelFormat.h"
#include "NameClashes.h"
#include "SourceWriter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A debugger's comment on an address.
struct LabelComment {
    std::uint16_t address = 0;
    std::string text;
};

// A name at an offset into a cartridge's PRG ROM (Mesen's P:, the bank of an FCEUX file), which
// names an address only once the program is loaded and says which bank is where.
struct RomLabel {
    std::int64_t offset = 0;
    std::string name; // empty for a comment alone
    std::uint16_t size = 1;
    std::string comment;
};

// What a label file gives besides the names of addresses.
struct LabelFileRead {
    std::vector<LabelComment> comments;
    std::vector<RomLabel> romLabels;
    // "FILE: warning: ...": names given to more than one address, and addresses given more than
    // one name, of which the source and the label files written keep only the first.
    std::vector<std::string> warnings;
    // The names of every file read into this, and of the marks files where the caller adds
    // them, for the names that clash from one file to another.
    NameClashes acrossFiles{.acrossFiles = true};
};

// Adds the names of `text` in `format` (Guess: by its first line) to `names`. Blank lines are
// skipped, and in the formats that have them lines that start with ";" or "#". On a bad line
// it returns false with `message` "FILE:LINE: what is wrong", FILE being `fileName`; `names`
// and `read` then hold nothing of this text.
bool ParseLabelText(std::string_view text, std::string_view fileName, LabelFormat format, SourceNames &names,
                    LabelFileRead &read, std::string &message);

// The same for a file of VICE lines and assignments, or of any format it can tell, whose
// comments and warnings are not wanted.
bool ParseLabelText(std::string_view text, std::string_view fileName, SourceNames &names, std::string &message);

// Reads the file at `path` and parses it; a file that cannot be read gives "Error read:" and
// the path, one over 64 MiB "PATH: too large for a label file (over 64 MiB)".
bool ReadLabelFile(const std::string &path, LabelFormat format, SourceNames &names, LabelFileRead &read,
                   std::string &message);
bool ReadLabelFile(const std::string &path, SourceNames &names, std::string &message);
