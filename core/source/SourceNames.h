#pragma once
// Names for addresses in source: what a caller gives (label files, marks files, a platform's
// table), and the one valid, unshared name per address that the writer puts in the source.

#include "CpuFamily.h"
#include "PlatformNames.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class SourceFormat : std::uint8_t; // SourceFormat.h

// A name the caller gives to an address: from a label file, a marks file or a platform's
// built-in table. The text is taken as given; the writer makes it valid for each assembler.
struct SourceName {
    std::uint16_t address = 0;
    std::string name;
    // A platform's built-in name, which a program may hold as a number as often as mean the
    // place: it covers the byte after it only where the program goes through it as a pointer,
    // and an address pair or an absolute address below $100 takes it only where it is plainly
    // that register. (Any name outside the range becomes a constant only where it is used.)
    bool onlyWhereUsed = false;
    // The bytes the name covers: two for a vector or a pointer, more for a block of registers.
    std::uint16_t size = 1;
    // Where writing the address reaches another register than reading it (the Atari's GTIA,
    // the 2600's TIA), the name that an instruction writing it takes; empty where it is the
    // same. The name itself is then the one for reading.
    std::string writeName;
    // A ROM routine's: the registers in which it takes an address; two constants passed to it
    // there are the halves of one, any others numbers.
    AddressRegisters addressIn = AddressRegisters::None;
    // A vector of the machine's: two constants stored into it are a handler's address.
    bool vector = false;
};

// Every name given, in the order given. The first name of an address wins, except that a
// name of ld65's own __NAME__ form (a segment's start or size) gives way to any other.
struct SourceNames {
    std::vector<SourceName> entries;
};

// The longest name taken. dasm reads lines of at most 511 characters (a longer one crashes it),
// and a line holds a name with its instruction, an offset and the bytes as a comment; ca65,
// ACME, 64tass and xa take names of 100,000 characters and more. A name far longer than any
// a reader would write also multiplies the source by every place that uses it.
inline constexpr std::size_t LongestName = 200;

// What is wrong with a name over LongestName: "a name of 250 characters (200 at most)".
std::string NameTooLong(std::string_view name);

// Adds one name. Fails, saying why in `problem`, where the address lies outside 0..65,535 or
// the name is empty, longer than LongestName or holds a blank or a control character; an
// address that already has a name keeps it, and that is no failure.
bool AddSourceName(SourceNames &names, std::int32_t address, std::string_view name, std::string &problem,
                   bool onlyWhereUsed = false);

// One name per named address (and one more for writing, where given), valid for `format` (no reserved word, register or mnemonic, only
// characters it takes, no leading character it reads as local) and no two alike, case ignored,
// since 64tass matches names without regard to case. In address order. The time grows with
// the number and the length of the names given, however many share a name.
// The mnemonics of `cpu` are reserved too.
std::vector<SourceName> ValidSourceNames(const SourceNames &names, SourceFormat format, Cpu cpu = Cpu::Nmos6502);

// The same of the names of `names` and then those of `more`, as of one list, without copying
// them into one; those whose name `leaveOut` holds true of, where given, are passed over.
std::vector<SourceName> ValidSourceNames(std::span<const SourceName> names, std::span<const SourceName> more,
                                         SourceFormat format, Cpu cpu = Cpu::Nmos6502,
                                         bool (*leaveOut)(std::string_view name) = nullptr);

// The name with its letters in lower case, as the names are compared.
std::string LowerCaseName(std::string_view name);

// True where `name` may stand as a global label or constant of `format`.
bool IsValidSourceName(std::string_view name, SourceFormat format, Cpu cpu = Cpu::Nmos6502);
