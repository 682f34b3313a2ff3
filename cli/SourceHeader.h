#pragma once
// The lines of the source's header that say what it was made from: the input file, the kind it
// was read as and the range loaded, the entries given, the options that shaped the source and,
// with --trace, the entries the code was traced from, each with where it came from.

#include "AddressSpace.h"
#include "SourceNames.h"
#include "TraceFindings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// "input: game.prg (PRG), $0801-$11D8 loaded" and, where entries were given, "entries: $C000
// ..." in address order. A marks file saved from a run gives the same lines again: it keeps the
// entries.
std::vector<std::string> SourceHeaderLines(const std::string &path, std::string_view kindName, const LoadedRange &range,
                                           const std::vector<std::int32_t> &entries);

// An entry and where it came from: "--entry", a marks file's name, "SYS", "RESET", "in CINV".
struct TracedEntry {
    std::int32_t address = 0;
    std::string from;
};

// The last part of a path, the file's own name: where a marks file's entries came from.
std::string FileNameOf(std::string_view path);

// Where the tracer started, in its order: the entries given (each with where it came from),
// then the SYS address of a BASIC start or, where neither is, the first address; the targets
// of the 6502's vectors that the range holds; the handlers the program installs, by the name of
// their vector or ROM routine where `names` has one. Each address once; none outside the range.
std::vector<TracedEntry> TracedEntries(const ProgramState &state, const std::vector<TracedEntry> &given,
                                       const TraceFindings &findings, const SourceNames &names);

// The entries the source labels: those given and a BASIC line's SYS address, which a run
// without --trace knows as well as one with it (so that a saved marks file gives the same
// labels). Those of the tracer's own finding are labelled by their references.
std::vector<std::uint16_t> SourceEntries(const ProgramState &state, const std::vector<std::int32_t> &given);

// An option as the options line writes it: its value quoted where it is empty or holds a blank
// or a quote, so that the line reads back as the words given.
std::string OptionText(std::string_view option, std::string_view value = {});

// "options: --format ca65 --trace --labels game.lbl", and with traced entries "traced from
// $080D (SYS), $C000 $C010 (--entry), $C00C (in CINV)", entries of one origin together;
// wrapped at 96 columns, each line after the first indented.
std::vector<std::string> SourceOptionLines(const std::vector<std::string> &options, const std::vector<TracedEntry> &traced);
