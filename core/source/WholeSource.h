#pragma once
// One source of a whole file that is made of pieces in their order: bytes kept as they are (a
// header) and pieces of code, each written by the source writer for the address it runs at.
// Each assembler puts a piece at its run address in its own way: ca65 a segment of its own
// with an origin (and the ld65 configuration that lays the segments out in the file's order),
// ACME a !pseudopc block, 64tass a .logical block, dasm a rorg block, xa an origin alone.

#include "CpuFamily.h"
#include "SourceFormat.h"
#include "SourceWriter.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct WholeSourcePiece {
    std::string segment;            // its name in the source: "HEADER", "BANK3"
    bool code = false;
    std::int32_t address = 0;       // where a piece of code runs
    std::span<const std::uint8_t> bytes; // the piece's bytes
    std::string text;               // a piece of code: the writer's source of it
    SourceParts parts;              // and where its parts start
};

// Puts `prefix` before every label of the writer's own ("L" and four digits, local ones with
// their leader) in the lines of `text` from `from` on, outside strings and comments.
void PrefixWriterLabels(std::string &text, std::size_t from, std::string_view prefix);

// The names that the writer's definitions in `text` (from its names part to its setup) define:
// "NAME = $ADDR".
std::vector<std::string> DefinedNames(const std::string &text, const SourceParts &parts);

// The source of all the pieces in `format`: the command that builds the file, the CPU line,
// `comments`, the definitions of names outside every piece (once each, leaving out those that
// `definedInPieces` holds, which a piece's label defines), then the pieces. False with a
// problem where the assembler cannot write the file (ACME's output holds at most 64 KiB).
bool WriteWholeSource(SourceFormat format, Cpu cpu, const std::vector<std::string> &comments,
                      std::span<const WholeSourcePiece> pieces, const std::vector<std::string> &definedInPieces,
                      std::string &out, std::string &problem);
