#pragma once
// Writes the loaded range as assembler source for ca65, ACME, 64tass, dasm or xa that
// assembles back to exactly the bytes of the range: the same walk and the same marks as the
// listing, one statement per item, labels where the program refers to an item, names where the
// caller has given them.

#include "AddressSpace.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class SourceFormat : std::uint8_t { Ca65 = 0, Acme = 1, Tass64 = 2, Dasm = 3, Xa = 4 };
constexpr int SourceFormatCount = 5;

// "ca65", "acme", "64tass", "dasm" or "xa"; false for anything else.
bool ParseSourceFormat(std::string_view text, SourceFormat &format);
std::string_view SourceFormatName(SourceFormat format);

// A name the caller gives to an address: from a label file, a marks file or a platform's
// built-in table. The text is taken as given; the writer makes it valid for each assembler.
struct SourceName {
    std::uint16_t address = 0;
    std::string name;
    // Built-in names of a platform become constants only where the program uses them, so
    // that a short program does not open with a page of hardware registers.
    bool onlyWhereUsed = false;
};

// Every name given, in the order given. The first name of an address wins, except that a
// name of ld65's own __NAME__ form (a segment's start or size) gives way to any other.
struct SourceNames {
    std::vector<SourceName> entries;
};

// Adds one name. Fails, saying why in `problem`, where the address lies outside 0..65,535 or
// the name is empty or holds a blank or a control character; an address that already has a
// name keeps it, and that is no failure.
bool AddSourceName(SourceNames &names, std::int32_t address, std::string_view name, std::string &problem,
                   bool onlyWhereUsed = false);

// A remark for the item that starts at `address`, written as a comment on its line.
struct SourceRemark {
    std::uint16_t address = 0;
    std::string text;
};
using SourceRemarks = std::vector<SourceRemark>;

// One name per named address, valid for `format` (no reserved word, register or mnemonic, only
// characters it takes, no leading character it reads as local) and no two alike, case ignored,
// since 64tass matches names without regard to case. In address order.
std::vector<SourceName> ValidSourceNames(const SourceNames &names, SourceFormat format);

// True where `name` may stand as a global label or constant of `format`.
bool IsValidSourceName(std::string_view name, SourceFormat format);

struct SourceOptions {
    SourceFormat format = SourceFormat::Ca65;
    bool includeBytes = false; // "; C000 A9 00" after each statement
};

// Replaces `text` with the source of the loaded range, lines ended by LF; the string's room is
// used again, as the listing builder uses its rows again.
void WriteSourceText(const ProgramState &state, const SourceNames &names, const SourceRemarks &remarks,
                     const SourceOptions &options, std::string &text);

// The same, as a new string.
std::string SourceText(const ProgramState &state, const SourceNames &names, const SourceRemarks &remarks,
                       const SourceOptions &options);
