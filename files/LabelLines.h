#pragma once
// One line of a label file, by the rules of its format: what each format's lines say, for the
// reader in LabelFile.cpp, which keeps the names, the comments and the line numbers.

#include "LabelFormat.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct LabelLine {
    bool named = false;     // a name for `value`
    bool rom = false;       // `value` is an offset into the cartridge's PRG ROM, not an address
    bool continues = false; // FCEUX's "\" line: `comment` goes on the comment of the line before
    std::int64_t value = 0;
    std::string name;       // blanks, which no name in source holds, made '_'
    std::uint16_t size = 1; // the bytes the name covers
    std::string comment;    // the debugger's comment for the place (also without a name)
};

// The format of a file whose first line that is neither blank nor a comment is `line`: the
// guessed reader of VICE lines and assignments (Guess) where no other format's shape is seen.
LabelFormat GuessLabelFormat(std::string_view line);

// The bank an FCEUX file holds by its name ("game.nes.3.nl", the number in hexadecimal); -1 for
// its RAM file ("game.nes.ram.nl") and any other name, whose addresses are the 6502's.
int FceuxBankOfFile(std::string_view fileName);

// Reads `line` of `format` into `out` (nothing named for a line that names no address, such as
// a constant of a string); false with `why` naming the field that is wrong. `fceuxBank` is the
// bank of an FCEUX file, -1 for none.
bool ParseLabelLine(LabelFormat format, std::string_view line, int fceuxBank, LabelLine &out, std::string &why);

// Reads a line of ld65's map file into `out`: the names of its lists of exports ("NAME  VALUE
// FLAGS", two to a line), nothing for the other parts. `inExports` says, from line to line,
// whether the part that the last heading opened is such a list.
bool ParseLd65MapLine(std::string_view line, bool &inExports, std::vector<LabelLine> &out, std::string &why);
