#pragma once
// The label files Kelvane reads and writes: those of the assemblers, the linker and the
// emulators' debuggers, each with the name that "--labels FORMAT:FILE" and
// "--save-labels FORMAT:FILE" give it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class LabelFormat : std::uint8_t {
    Guess,     // read: found from the first line that is neither blank nor a comment
    Vice,      // "al C:0801 .name" (VICE's monitor, ld65's -Ln)
    Ca65,      // "NAME = $ADDR", an include for ca65 (and a plain list for the others)
    Ld65Debug, // ld65's --dbgfile: symbols with sizes
    Ld65Map,   // ld65's map file (-m): its lists of exports
    Acme,      // acme -l: "<tab>NAME<tab>= $ADDR<tab>; unused"
    Tass64,    // 64tass -l: "NAME<tab><tab>= VALUE"
    Dasm,      // dasm -s, which Stella reads too
    Xa,        // xa -l: "NAME, 0xADDR, LEVEL, 0x0000"
    Mesen,     // Mesen's .mlb: "P:OFFSET:NAME:COMMENT" by the kind of memory
    Fceux,     // FCEUX's .nl: "$ADDR#NAME#COMMENT", one file per bank
};

struct LabelFormatRow {
    LabelFormat format;
    const char *name;
    bool written; // --save-labels writes it
};

std::span<const LabelFormatRow> LabelFormats();

const char *LabelFormatName(LabelFormat format);

// The format that "FORMAT:FILE" names, with FILE in `path`; where the text before the first
// colon is no format's name (read, or written where `written`), `otherwise` and the whole text,
// so that "C:\x.lbl" stays a path.
LabelFormat SplitLabelArgument(std::string_view argument, bool written, LabelFormat otherwise, std::string &path);
