#pragma once
// Reads names for addresses from label files: VICE label lines ("al C:0801 .name", as ld65's
// -Ln writes them) and assignment lines ("NAME = $D020", the form of include files for ca65,
// ACME and 64tass).

#include "SourceWriter.h"

#include <string>
#include <string_view>

// Adds the names of `text` to `names`. Blank lines and lines that start with ";" or "#" are
// skipped. On a bad line it returns false with `message` "FILE:LINE: what is wrong", FILE
// being `fileName`; `names` then holds nothing of this text.
bool ParseLabelText(std::string_view text, std::string_view fileName, SourceNames &names, std::string &message);

// Reads the file at `path` and parses it; a file that cannot be read gives "Error read:" and
// the path, one over 64 MiB "PATH: too large for a label file (over 64 MiB)".
bool ReadLabelFile(const std::string &path, SourceNames &names, std::string &message);
