#pragma once
// A banked cartridge read whole, for one source of all of it: the file as a row of pieces in
// their order, each either bytes kept as they are (a header, a packet's header, the NES's CHR
// ROM) or a bank of program ROM at the address it runs at. A bank that shows beside every other
// (an iNES file's last bank, fixed at $C000) is marked so: the others are read with it present.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct CartridgePiece {
    std::size_t offset = 0; // in the file
    std::size_t size = 0;
    bool runs = false;      // a bank of program ROM at `address`; otherwise bytes kept as they are
    std::int32_t address = 0;
    int bank = -1;          // its number as the format counts banks; -1 in a ROM of no banks
    bool fixed = false;     // shows beside every other bank
    std::string segment;    // the source's segment that holds it: "HEADER", "BANK3", "CHR"
};

struct WholeCartridge {
    std::vector<std::uint8_t> file;
    std::vector<CartridgePiece> pieces;
    const char *kindName = "";
    std::string platform;  // whose names apply: "nes", "c64"
    std::string howRead;   // for the source's header: how the pieces were found
    std::vector<std::string> warnings;
};

// The banks that show at the same time as the bank `piece`: the fixed ones and the other
// pieces of the same bank (a CRT bank's packets at $8000 and $A000), in the file's order.
std::vector<std::size_t> CompanionPieces(const WholeCartridge &cartridge, std::size_t piece);

// The pieces of an iNES file. Fails, saying why, for a file that is no iNES file and for a
// mapper whose banks are not read whole.
bool INesWhole(std::span<const std::uint8_t> file, WholeCartridge &cartridge, std::string &problem, bool &notINes);

enum class WholeRead : std::uint8_t {
    Read,
    Failed,     // the file could not be read or is not of its kind: `problem` names it
    BadRequest, // a cartridge whose banks are not read whole: `problem` says why, a usage error
};

// Reads the file at `path` whole: an iNES file, or a CRT cartridge where `crt`.
WholeRead ReadWholeCartridge(const std::string &path, bool crt, WholeCartridge &cartridge, std::string &problem);
