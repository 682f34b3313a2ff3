#pragma once
// Files that hold other files: disk images, tapes and cartridges. Each format is a row of one
// constant table: how it is recognised, how its directory is listed and how one of its files
// is read, all over the image's bytes in memory. A new format is one more reader and one more
// row; the lister's --list, --file and --bank work the same for all of them.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using ImageBytes = std::span<const std::uint8_t>;

struct ContainerEntry {
    int index = 0;          // its place in the directory, from 1
    std::string name;       // the name's bytes as the directory holds them, without the padding
    std::string shownName;  // the name for a terminal: printable, the rest as {$xx}
    std::string type;       // "PRG", "SEQ", "USR", "REL", "DEL", "*PRG" (never closed), "ROM"
    long long blocks = -1;  // as the directory counts them; -1 where it counts none
    const char *unit = "block"; // what the directory counts: a "block", a DOS 3.3 "sector"
    long long size = -1;    // bytes, where the directory says so before reading
    int loadAddress = -1;   // where known from the directory or the first block; -1 unknown
    int runAddress = -1;    // where the directory says the program starts; -1 where it says none
    bool program = false;   // read without --file when it is the image's only program
    bool readable = true;   // false for what holds no program at all (DEL, REL, a partition)
    // Where the format's reader finds the file, in the format's own terms (a track and a
    // sector, a byte offset and a length, a bank).
    std::array<long long, 3> place{};
};

struct ContainerListing {
    bool ok = false;
    std::string problem;  // for !ok: what is wrong, without the image's name
    std::string title;    // the disk's name and id, the tape's name, the cartridge's name and kind
    const char *programKind = "PRG"; // what a file read without --file is: "holds 2 PRG files"
    std::vector<ContainerEntry> entries;
    std::vector<std::string> warnings;
};

// An address the file's machine starts the program at, an entry for the tracer.
struct ContainerEntryPoint {
    int address = 0;
    std::string from; // for the source's header: "execution address"
};

struct ContainerFile {
    bool ok = false;
    std::string problem;             // for !ok, without the image's or the file's name
    std::vector<std::uint8_t> bytes; // the program, without a load address in front
    int loadAddress = -1;            // where the bytes go; -1 where the user's --start says
    bool loadAddressInFile = false;  // the file's own first two bytes gave it, as a PRG's do
    std::string detail;              // for the source's header: "PRG, 12 blocks"
    std::string platform;            // the machine whose disk it is, where the format says one
    std::vector<std::string> warnings;
    // The bytes are an Atari binary load file, whose segments say where they go (XexSegments.h).
    bool binaryLoad = false;
    std::vector<ContainerEntryPoint> entries; // where the machine starts the bytes read
    // Bytes and words of a header in front of the program (a boot sector's), which are data.
    std::vector<std::int32_t> byteMarks;
    std::vector<std::int32_t> wordMarks;
};

struct ContainerFormat {
    const char *name;        // "D64 image", as messages and the source's header name it
    const char *extension;   // the last three characters of its name ("d64", ".po")
    bool banked;             // its files are banks: --bank chooses, not --file
    long long largest;       // the most bytes an image of the format holds
    // By the contents alone: its size and its first bytes (up to ContainerHeadBytes).
    bool (*recognise)(long long size, ImageBytes head);
    ContainerListing (*list)(ImageBytes image);
    ContainerFile (*read)(ImageBytes image, const ContainerEntry &entry);
};

inline constexpr std::size_t ContainerHeadBytes = 64;

// Every format the lister reads, for the tests and the fuzz target to run through.
std::span<const ContainerFormat> ContainerFormats();

// The format of the file at `path`: by the last three letters of its name, or else by its size
// and first bytes. Null for a file that is none of them.
const ContainerFormat *FindContainerFormat(std::string_view path, long long size, ImageBytes head);

// The entry a choice names: "#N" its place in the directory, otherwise a name with the drive's
// patterns ("?" any one character, "*" the rest of the name), letters of either case. The
// first match; null where none matches.
const ContainerEntry *ChooseEntry(const ContainerListing &listing, std::string_view choice);

// True where `name` (the directory's bytes) matches `pattern` (as typed) by the drive's rules.
bool NameMatches(std::string_view name, std::string_view pattern);

// One line of --list: "#1  \"GAME\"            PRG     12 blocks  $0801".
std::string EntryLine(const ContainerEntry &entry, bool banked);

// "D64 image game.d64", "D64 image game.d64, file \"GAME\"", "CRT cartridge c.crt, bank 3":
// how every message and the source's header name what was read.
std::string ContainerWhat(const ContainerFormat &format, const std::string &path, const ContainerEntry *entry);

// "\"NAME\"": a shown name in quotes, as the directory and the messages show it.
std::string QuotedName(std::string_view shown);

// The kinds read, as messages list them: "D64, D71, ..."; the banked ones only where asked.
std::string ContainerKindNames(bool withBanked);

// A name's bytes as shown where they are ASCII: printable characters, the rest as {$xx}.
std::string ShownAscii(std::string_view name);

// A name's bytes as shown: PETSCII letters in the case the machine shows them, others by value.
std::string ShownPetscii(std::string_view name);
