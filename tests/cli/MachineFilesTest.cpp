// The file kinds that the lister reads only where its options ask: iNES files, 2600 cartridges,
// DOS 3.3 binary files, slices of any file; each refusal with its message and exit status; and
// the machine a PRG's load address says, named in the source header.

#include "ListerProcess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the lister once and returns its exit status together with what it wrote to standard output
// and to standard error, so a test can check the three separately.
ListerRun List(const std::vector<std::string> &args)
{
    ListerRun run{0, {}, {}};
    run.code = RunLister(args, run.out, run.err);
    return run;
}

// Rows of the listing with bytes, by address: the bytes and the instruction after the address.
std::map<int, std::string> RowsOf(const std::string &listing)
{
    // The map sorts by address, so its first and last keys are the lowest and highest rows,
    // whatever the order of the lines. Should two lines give the same address, the later one
    // replaces the earlier.
    std::map<int, std::string> rows;
    std::size_t at = 0;
    while (at < listing.size()) {
        // Rows end in CR LF. On a last line without one, `end` is npos, and `substr` cuts the
        // oversized count down to what is left.
        const std::size_t end = listing.find("\r\n", at);
        const std::string line = listing.substr(at, end - at);
        // "8000 A9 01     LDA #$01" gives key 0x8000 and the text from "A9" on: four hex digits,
        // one space, the rest. A line that does not start with a hex number makes `stoi` throw, so
        // the listing passed in must hold rows alone.
        rows[std::stoi(line.substr(0, 4), nullptr, 16)] = line.substr(5);
        at = end == std::string::npos ? listing.size() : end + 2;
    }
    return rows;
}

// A bank of 16 KiB that starts with LDA #n and is otherwise NOPs.
Bytes Bank(std::uint8_t n)
{
    // NOP is a single byte, so each address after the LDA gets a row of its own and a full bank's
    // last row falls exactly on its last byte. The operand n tells which bank landed at an
    // address.
    Bytes bank(0x4000, 0xEA);
    bank[0] = 0xA9;
    bank[1] = n;
    return bank;
}

// Builds a 16-byte header followed by the banks. `prgUnits` is written as given and not compared
// with `banks`, so a test can make a header that disagrees with its file. The mapper's low nibble
// is the high nibble of `flags6` and its high nibble that of `flags7`: a `flags6` of 0x20 is
// mapper 2.
Bytes INes(std::uint8_t prgUnits, std::uint8_t flags6, std::uint8_t flags7, const std::vector<Bytes> &banks)
{
    Bytes file = {'N', 'E', 'S', 0x1A, prgUnits, 0, flags6, flags7, 0, 0, 0, 0, 0, 0, 0, 0};
    // Bit 2 of flags 6 announces a 512-byte trainer between the header and the PRG ROM. It is
    // filled with zeros, so a reader that failed to skip it would show 00 at $8000 instead of the
    // bank's A9.
    if (flags6 & 0x04)
        file.insert(file.end(), 512, 0x00);
    for (const Bytes &bank : banks)
        file.insert(file.end(), bank.begin(), bank.end());
    return file;
}

// A NES 2.0 header: the PRG ROM's size byte and the byte of the sizes' high bits (the PRG ROM's
// in its low nibble, $F for an exponent and multiplier), a mapper of up to 12 bits.
Bytes Nes20(std::uint8_t size, std::uint8_t sizeHigh, unsigned mapper, const std::vector<Bytes> &pieces)
{
    // The mapper number is split over three bytes: bits 0-3 in the high nibble of byte 6, bits 4-7
    // in that of byte 7, bits 8-11 in the low nibble of byte 8. The 0x08 in byte 7 marks the
    // header as NES 2.0. Mapper 0x10C becomes C0, 08, 01.
    Bytes file = {'N', 'E', 'S', 0x1A, size, 0, static_cast<std::uint8_t>((mapper & 0x0F) << 4),
                  static_cast<std::uint8_t>(0x08 | (mapper & 0xF0)), static_cast<std::uint8_t>(mapper >> 8 & 0x0F),
                  sizeHigh, 0, 0, 0, 0, 0, 0};
    for (const Bytes &piece : pieces)
        file.insert(file.end(), piece.begin(), piece.end());
    return file;
}

// `size` bytes of NOPs that start with LDA #n.
Bytes Rom(std::size_t size, std::uint8_t n)
{
    // `size` must be at least 2, since the LDA and its operand are stored without a check. Serves
    // the ROMs that are not made of whole 16 KiB banks.
    Bytes rom(size, 0xEA);
    rom[0] = 0xA9;
    rom[1] = n;
    return rom;
}

class MachineFiles : public TempFolderTest {
protected:
    // Returns the path that the tests then pass to the lister as its file argument.
    std::string Write(const std::string &name, const Bytes &bytes) { return WriteBytes(dir + "/" + name, bytes); }
};

// Each case: the file, the options, and the first and last rows with what they hold.
TEST_F(MachineFiles, EachKindLoadsWhereItsLayoutSays)
{
    // The nine letters, without the closing NUL, fill bytes 7 to 15, the end of the header. Byte 7
    // is then 'D', 0x44, whose high nibble would make this mapper 64 if it were believed.
    // Expecting rows from $8000 on shows that it was read as mapper 0.
    Bytes signed16 = INes(1, 0x00, 'D', {Bank(1)});
    const char signature[] = "DiskDude!";
    std::copy(signature, signature + 9, signed16.begin() + 7);
    Bytes cart2k(0x800, 0xEA);
    cart2k[0] = 0xA2;
    cart2k[1] = 0x22;
    // The mark sits in the second half, at offset $800, so it must appear at $F800. If the first 2
    // KiB were repeated there, as for the smaller cartridge, the row would be a NOP.
    Bytes cart4k(0x1000, 0xEA);
    cart4k[0x800] = 0xA0;
    cart4k[0x801] = 0x44;
    // Both header words are low byte first: load address $6000, then length $0003, then the three
    // bytes LDA #$07 and RTS.
    const Bytes dos = {0x00, 0x60, 0x03, 0x00, 0xA9, 0x07, 0x60};
    // Load address $0803 and length 2, so LDX #$05 is the whole program. The zeros added next must
    // not be listed, which is why this case expects $0803 as both first and last row.
    Bytes padded = {0x03, 0x08, 0x02, 0x00, 0xA2, 0x05};
    padded.insert(padded.end(), 200, 0x00); // the rest of the last sector
    const Bytes noHeader = {0xA9, 0x01, 0x60, 0xEA, 0xEA}; // its "length" $EA60 is no length of it
    // The $FF bytes around LDA #$33 and RTS show where a slice begins and ends: offset 3 with
    // length 3 leaves them out, while offset 3 alone runs on and lists the last one at $C003.
    const Bytes sliced = {0xFF, 0xFF, 0xFF, 0xA9, 0x33, 0x60, 0xFF};
    struct Case {
        const char *what;
        Bytes file;
        std::vector<std::string> options;
        int first, last;                             // rows of the listing
        std::vector<std::pair<int, std::string>> rows; // rows that must read so
    };
    // For mappers 1 and 2 the first row tells whether a bank was chosen: without --bank the
    // listing starts at $C000 with the last bank, and with it at $8000. The numbers in the options
    // also vary in notation, such as 3, $3 and %11.
    const Case cases[] = {
        {"mapper 0, 16 KiB: at $8000 and again at $C000", INes(1, 0x00, 0x00, {Bank(1)}), {"--platform", "nes"},
         0x8000, 0xFFFF, {{0x8000, "A9 01     LDA #$01"}, {0xC000, "A9 01     LDA #$01"}, {0xBFFF, "EA        NOP"}}},
        {"mapper 0, 32 KiB", INes(2, 0x00, 0x00, {Bank(1), Bank(2)}), {"--platform", "nes"}, 0x8000, 0xFFFF,
         {{0x8000, "A9 01     LDA #$01"}, {0xC000, "A9 02     LDA #$02"}}},
        {"a trainer before the PRG ROM", INes(1, 0x04, 0x00, {Bank(5)}), {"--platform", "nes"}, 0x8000, 0xFFFF,
         {{0x8000, "A9 05     LDA #$05"}}},
        {"an old dump's signature is no mapper", signed16, {"--platform", "nes"}, 0x8000, 0xFFFF,
         {{0xC000, "A9 01     LDA #$01"}}},
        {"mapper 2, the last bank at $C000", INes(4, 0x20, 0x00, {Bank(0), Bank(1), Bank(2), Bank(3)}),
         {"--platform", "nes"}, 0xC000, 0xFFFF, {{0xC000, "A9 03     LDA #$03"}}},
        {"mapper 2, --bank at $8000", INes(4, 0x20, 0x00, {Bank(0), Bank(1), Bank(2), Bank(3)}),
         {"--platform", "nes", "--bank", "1"}, 0x8000, 0xFFFF,
         {{0x8000, "A9 01     LDA #$01"}, {0xC000, "A9 03     LDA #$03"}}},
        {"mapper 1 by the high nibble of flags 7", INes(2, 0x10, 0x00, {Bank(0), Bank(1)}), {"--platform", "nes"},
         0xC000, 0xFFFF, {{0xC000, "A9 01     LDA #$01"}}},
        {"2600, 2 KiB: at $F000 and again at $F800", cart2k, {"--platform", "a2600"}, 0xF000, 0xFFFF,
         {{0xF000, "A2 22     LDX #$22"}, {0xF800, "A2 22     LDX #$22"}}},
        {"2600, 4 KiB", cart4k, {"--platform", "a2600"}, 0xF000, 0xFFFF, {{0xF800, "A0 44     LDY #$44"}}},
        {"DOS 3.3 binary file", dos, {"--platform", "apple2"}, 0x6000, 0x6002,
         {{0x6000, "A9 07     LDA #$07"}, {0x6002, "60        RTS"}}},
        {"DOS 3.3 file with the rest of its sector", padded, {"--platform", "apple2"}, 0x0803, 0x0803,
         {{0x0803, "A2 05     LDX #$05"}}},
        {"Apple II file without a header is raw", noHeader, {"--platform", "apple2", "--start", "$0300"}, 0x0300,
         0x0304, {{0x0300, "A9 01     LDA #$01"}}},
        {"a slice of a raw file", sliced, {"--offset", "3", "--length", "$3", "--start", "$C000"}, 0xC000, 0xC002,
         {{0xC000, "A9 33     LDA #$33"}, {0xC002, "60        RTS"}}},
        {"a slice to the end of the file", sliced, {"--offset=%11", "--start", "$C000"}, 0xC000, 0xC003,
         {{0xC000, "A9 33     LDA #$33"}, {0xC003, "FF"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("program.bin", c.file);
        std::vector<std::string> args = c.options;
        // --bytes puts the bytes between the address and the instruction, the form in which the
        // expected rows are written.
        args.insert(args.end(), {"--bytes", path});
        const ListerRun run = List(args);
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::map<int, std::string> rows = RowsOf(run.out);
        // Stops the test before `begin` and `rbegin` are dereferenced, which an empty map does not
        // allow.
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.begin()->first, c.first);
        EXPECT_EQ(rows.rbegin()->first, c.last);
        for (const auto &[address, text] : c.rows) {
            ASSERT_TRUE(rows.count(address)) << std::hex << address;
            // Compares only the start of the row, so an expected text may stop early: "FF" checks
            // the byte and leaves the instruction after it open.
            EXPECT_EQ(rows.at(address).substr(0, text.size()), text) << std::hex << address;
        }
    }
}

// NES 2.0 headers by their PRG ROM's size, in 16 KiB units with high bits or as 2^E * (2M + 1)
// bytes, and by their mapper of twelve bits: where the ROM lands and what the source header says.
TEST_F(MachineFiles, Nes20HeadersGiveThePrgRomSizeInEitherForm)
{
    // Bank n starts with LDA #n, so the 4 MiB file shows which of its 256 banks was mapped: bank
    // 254 reads A9 FE and bank 255 reads A9 FF.
    std::vector<Bytes> banks256;
    for (int n = 0; n < 256; ++n)
        banks256.push_back(Bank(static_cast<std::uint8_t>(n)));
    // The last 16 KiB of a 24 KiB ROM start at offset $6000 - $4000 = $2000. The second LDA is put
    // there, so $C000 must show A9 02, and A9 01 would mean that the ROM was mapped from its
    // beginning.
    Bytes rom24k = Rom(0x6000, 1);
    rom24k[0x2000] = 0xA9;
    rom24k[0x2001] = 0x02;
    // The high nibble 1 and size byte 1 make $101 units, far more than the one bank in the file.
    // Taken as an older header, the size byte alone says 1 unit, which does fit.
    Bytes tooBigFor20 = Nes20(1, 0x01, 0, {Bank(3)}); // 257 units: not NES 2.0 after all
    struct Case {
        const char *what;
        Bytes file;
        std::vector<std::string> options;
        std::string howRead; // the source header's line
        int first;
        std::vector<std::pair<int, std::string>> rows;
    };
    // In the exponent form the size byte holds E in its upper six bits and M in its lower two.
    // 0x39 is 001110 01, so E = 14 and M = 1, giving 2^14 * 3 = 48 KiB; 0x24 is 001001 00, giving
    // 2^9 = 512 bytes.
    const Case cases[] = {
        {"16 KiB units with high bits", Nes20(0x00, 0x01, 2, banks256), {"--bank", "254"},
         "iNES file: mapper 2, PRG ROM 4096 KiB, bank 255 (the last) at $C000, bank 254 at $8000", 0x8000,
         {{0x8000, "A9 FE"}, {0xC000, "A9 FF"}}},
        {"2^13: 8 KiB, four times", Nes20(0x34, 0x0F, 0, {Rom(0x2000, 7)}), {},
         "iNES file: mapper 0, PRG ROM 8 KiB at $8000, mirrored at $A000, $C000 and $E000", 0x8000,
         {{0x8000, "A9 07"}, {0xA000, "A9 07"}, {0xC000, "A9 07"}, {0xE000, "A9 07"}}},
        {"2^15: 32 KiB of mapper 0", Nes20(0x3C, 0x0F, 0, {Bank(1), Bank(2)}), {},
         "iNES file: mapper 0, PRG ROM 32 KiB at $8000", 0x8000, {{0x8000, "A9 01"}, {0xC000, "A9 02"}}},
        {"2^14 * 3: 48 KiB", Nes20(0x39, 0x0F, 2, {Bank(0), Bank(1), Bank(2)}), {"--bank", "1"},
         "iNES file: mapper 2, PRG ROM 48 KiB, bank 2 (the last) at $C000, bank 1 at $8000", 0x8000,
         {{0x8000, "A9 01"}, {0xC000, "A9 02"}}},
        {"2^13 * 3: 24 KiB, its last 16 KiB", Nes20(0x35, 0x0F, 2, {rom24k}), {},
         "iNES file: mapper 2, PRG ROM 24 KiB, its last 16 KiB at $C000", 0xC000, {{0xC000, "A9 02"}}},
        {"2^9: 512 bytes, again and again", Nes20(0x24, 0x0F, 0, {Rom(0x200, 9)}), {},
         "iNES file: mapper 0, PRG ROM 512 bytes at $8000, mirrored every $0200 bytes up to $FFFF", 0x8000,
         {{0x8000, "A9 09"}, {0xFE00, "A9 09"}}},
        {"a mapper above 255", Nes20(2, 0x00, 0x10C, {Bank(0), Bank(1)}), {},
         "iNES file: mapper 268, PRG ROM 32 KiB, bank 1 (the last) at $C000", 0xC000, {{0xC000, "A9 01"}}},
        {"marked NES 2.0, sizes past the file: an older header", tooBigFor20, {},
         "iNES file: mapper 0, PRG ROM 16 KiB at $8000, mirrored at $C000", 0x8000, {{0xC000, "A9 03"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("program.nes", c.file);
        std::vector<std::string> args = {"--platform", "nes"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // Copied before the output options are added, so the listing and the later source run
        // share the same platform and bank options.
        std::vector<std::string> listing = args;
        listing.insert(listing.end(), {"--bytes", path});
        const ListerRun listed = List(listing);
        ASSERT_EQ(listed.code, 0) << listed.err;
        const std::map<int, std::string> rows = RowsOf(listed.out);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.begin()->first, c.first);
        // Whatever the ROM's size, its last copy or last bank ends at the top of memory, so one
        // value serves these cases.
        EXPECT_EQ(rows.rbegin()->first, 0xFFFF);
        for (const auto &[address, text] : c.rows) {
            ASSERT_TRUE(rows.count(address)) << std::hex << address;
            EXPECT_EQ(rows.at(address).substr(0, text.size()), text) << std::hex << address;
        }
        args.insert(args.end(), {"--format", "acme", path});
        const ListerRun source = List(args);
        ASSERT_EQ(source.code, 0) << source.err;
        // The line breaks on both sides make this a match of the whole line. A header that left
        // out "mirrored at $C000", or added something to the line, would not pass.
        EXPECT_NE(source.out.find("\n; " + c.howRead + "\n"), std::string::npos) << source.out.substr(0, 300);
    }
}

// Every bad header and every bad request: the message, the exit status and nothing listed.
TEST_F(MachineFiles, BadHeadersAndRequestsAreRefusedWithTheirMessages)
{
    // 16 bytes of header and $4000 of PRG ROM make 16400 bytes, the size that the messages about
    // offsets and lengths quote below.
    const Bytes good = INes(1, 0x00, 0x00, {Bank(1)});
    Bytes badMagic = good;
    badMagic[3] = 0x1B;
    Bytes truncated = good;
    // One byte less than the header promises, the smallest shortage there can be.
    truncated.resize(16 + 0x3FFF);
    const Bytes noPrg = INes(0, 0x00, 0x00, {});
    const Bytes banked = INes(4, 0x20, 0x00, {Bank(0), Bank(1), Bank(2), Bank(3)});
    const Bytes past = {0x00, 0xF0, 0x00, 0x20, 0xEA}; // $2000 bytes at $F000
    // The file really holds the $2000 bytes its header gives, so the length agrees and what
    // remains to refuse is the range: $F000 + $2000 = $11000 runs past $FFFF.
    Bytes pastFile = past;
    pastFile.resize(4 + 0x2000, 0xEA);
    struct Case {
        const char *what;
        Bytes file;
        std::vector<std::string> options;
        // 1 where the file's contents cannot be loaded, 2 where the options ask for something
        // impossible. In the cases with 2 the usage text follows the message.
        int code;
        std::string message; // PATH stands for the file's path
    };
    const std::string usage = "usage: kelvane-list";
    // Several cases sit just past a limit: offset 16000 with length 401 ends at 16401 in a file of
    // 16400 bytes, bank 4 follows the last bank 3, and $10001 bytes are one more than memory
    // holds. In the last case --offset has no value of its own and swallows the path.
    const Case cases[] = {
        {"no iNES magic", badMagic, {"--platform", "nes"}, 1, "not .nes file:PATH\n"},
        {"a header alone", Bytes(good.begin(), good.begin() + 12), {"--platform", "nes"}, 1, "not .nes file:PATH\n"},
        {"PRG ROM shorter than the header says", truncated, {"--platform", "nes"}, 1, "not .nes file:PATH\n"},
        {"no PRG ROM", noPrg, {"--platform", "nes"}, 1, "not .nes file:PATH\n"},
        {"NES 2.0: no PRG ROM", Nes20(0, 0x00, 0, {}), {"--platform", "nes"}, 1, "not .nes file:PATH\n"},
        {"NES 2.0: 2^63 bytes", Nes20(0xFC, 0x0F, 0, {Bank(1)}), {"--platform", "nes"}, 1, "not .nes file:PATH\n"},
        {"NES 2.0: 2^16 bytes in a file of 16 KiB", Nes20(0x40, 0x0F, 0, {Bank(1)}), {"--platform", "nes"}, 1,
         "not .nes file:PATH\n"},
        {"a bank of an 8 KiB PRG ROM", Nes20(0x34, 0x0F, 2, {Rom(0x2000, 7)}), {"--platform", "nes", "--bank", "0"}, 2,
         "kelvane-list: --bank 0: a PRG ROM of 8 KiB has no banks to choose (PATH)\n" + usage},
        {"a bank that is not there", banked, {"--platform", "nes", "--bank", "4"}, 2,
         "kelvane-list: --bank 4: the PRG ROM has 16 KiB banks 0 to 3 (PATH)\n" + usage},
        {"a bank of mapper 0", good, {"--platform", "nes", "--bank", "0"}, 2,
         "kelvane-list: --bank 0: mapper 0 has no banks to choose (PATH)\n" + usage},
        {"--bank for another machine", banked, {"--platform", "c64", "--bank", "1"}, 2,
         "kelvane-list: --bank is for --platform nes or a CRT cartridge\n" + usage},
        {"a 3 KiB cartridge", Bytes(0xC00, 0xEA), {"--platform", "a2600"}, 1,
         "not 2 KiB or 4 KiB 2600 cartridge:PATH\n"},
        {"an 8 KiB cartridge", Bytes(0x2000, 0xEA), {"--platform", "a2600"}, 1,
         "not 2 KiB or 4 KiB 2600 cartridge:PATH\n"},
        {"a DOS 3.3 file past $FFFF", pastFile, {"--platform", "apple2"}, 1, "Does not fit in memory:PATH\n"},
        {"an offset past the end", good, {"--offset", "100000"}, 2,
         "kelvane-list: --offset 100000 lies beyond the end of PATH (16400 bytes)\n" + usage},
        {"a length past the end", good, {"--offset", "16000", "--length", "401"}, 2,
         "kelvane-list: --offset 16000 with --length 401 lies beyond the end of PATH (16400 bytes)\n" + usage},
        {"a slice too big for memory", Bytes(0x10001, 0xEA), {"--offset", "0", "--start", "0"}, 1,
         "Does not fit in memory:PATH\n"},
        {"a negative offset", good, {"--offset", "-1"}, 2,
         "kelvane-list: bad offset '-1': 0 or more, decimal, $hex or %binary\n" + usage},
        {"an offset that is no number", good, {"--offset", "12x"}, 2,
         "kelvane-list: bad offset '12x': 0 or more, decimal, $hex or %binary\n" + usage},
        {"an empty length", good, {"--length="}, 2,
         "kelvane-list: bad length '': 1 or more, decimal, $hex or %binary\n" + usage},
        {"a length of nothing", good, {"--length", "0"}, 2,
         "kelvane-list: bad length '0': 1 or more, decimal, $hex or %binary\n" + usage},
        {"a bank that is no number", banked, {"--platform", "nes", "--bank", "$"}, 2,
         "kelvane-list: bad bank '$': 0 or more, decimal, $hex or %binary, or all\n" + usage},
        {"an offset that takes the file for its value", good, {"--offset"}, 2,
         "kelvane-list: bad offset 'PATH': 0 or more, decimal, $hex or %binary\n" + usage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("program.bin", c.file);
        std::vector<std::string> args = c.options;
        args.push_back(path);
        const ListerRun run = List(args);
        EXPECT_EQ(run.code, c.code);
        std::string expected = c.message;
        // Not each message names the file, and `replace` at npos would throw. One replacement is
        // enough, as no message has PATH twice.
        if (expected.find("PATH") != std::string::npos)
            expected.replace(expected.find("PATH"), 4, path);
        // Compares the start of standard error, because `usage` is just the opening words of a
        // longer text.
        EXPECT_EQ(run.err.substr(0, expected.size()), expected);
        EXPECT_EQ(run.out, "");
    }
}

// The source header's first line says the kind the file was read as, not the one its name says,
// and only a file read as a PRG is told how to be built with its load address first.
TEST_F(MachineFiles, SourceHeaderSaysTheKindTheFileWasReadAs)
{
    const Bytes dos = {0x00, 0x60, 0x03, 0x00, 0xA9, 0x07, 0x60};
    const Bytes prg = {0x00, 0xC0, 0xA9, 0x07, 0x60};
    struct Case {
        // Chosen to mislead in some cases: an iNES file is called game.prg, so a header that went
        // by the extension would say PRG.
        const char *name;
        Bytes file;
        std::vector<std::string> options;
        std::string kind;
        bool prgHint;
    };
    // The same PRG bytes come twice. With --offset 2 the load address is cut off, so the file
    // counts as raw, --start supplies the address and no hint is due; without options it is a PRG
    // and the hint must appear.
    const Case cases[] = {
        {"game.prg", INes(1, 0x00, 0x00, {Bank(1)}), {"--platform", "nes"}, "iNES", false},
        {"game.bin", Bytes(0x800, 0xEA), {"--platform", "a2600"}, "2600 cartridge", false},
        {"game.bin", dos, {"--platform", "apple2"}, "DOS 3.3 binary", false},
        {"game.bin", {0xA9, 0x01, 0x60, 0xEA, 0xEA}, {"--platform", "apple2", "--start", "$0300"}, "raw", false},
        {"game.prg", prg, {"--offset", "2", "--start", "$C000"}, "raw", false},
        {"game.prg", prg, {}, "PRG", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string path = Write(c.name, c.file);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--format", "acme", path});
        const ListerRun run = List(args);
        ASSERT_EQ(run.code, 0) << run.err;
        // The text ends at the "$" that begins the loaded range, so the kind is checked in its
        // brackets without fixing the addresses.
        EXPECT_NE(run.out.find("\n; input: " + path + " (" + c.kind + "), $"), std::string::npos) << run.out.substr(0, 300);
        // Compares two truth values, so a hint that appears where none is due fails just as a
        // missing one does.
        EXPECT_EQ(run.out.find("load address first") != std::string::npos, c.prgHint) << run.out.substr(0, 300);
    }
}

// A PRG without --platform takes the machine its load address says, and the source header says
// which, or says that the address is more than one machine's.
TEST_F(MachineFiles, LoadAddressSaysTheMachineInTheSourceHeader)
{
    // Two stores tell the machines apart: the C64 and C128 names cover $D020, the VIC-20's cover
    // $900F. Where no machine is settled, the operand must stay a plain number.
    const Bytes program = {0x8D, 0x20, 0xD0, 0x8D, 0x0F, 0x90, 0x60}; // sta $D020, sta $900F, rts
    struct Case {
        // High byte of the load address; the low byte is $01 in each case, so 0x12 means $1201.
        std::uint8_t high;
        std::vector<std::string> options;
        std::string comment; // empty where there is none
        std::string named;   // a name that must be used
    };
    // $1001 comes twice: alone it fits more than one machine and no names are used, but with
    // --platform vic20 the choice is made and the explaining comment goes away. $C001 is given as
    // no machine's BASIC start, so it gets neither comment nor names.
    const Case cases[] = {
        {0x08, {}, "; names of the Commodore 64: the load address $0801 is the C64's BASIC start\n", "sta EXTCOL"},
        {0x1C, {}, "; names of the Commodore 128: the load address $1C01 is the C128's BASIC start\n", "sta EXTCOL"},
        {0x12, {}, "; names of the Commodore VIC-20: the load address $1201 is the BASIC start of a VIC-20 with 8 KiB or more added\n",
         "sta VICCRF"},
        {0x10, {}, "; no machine's names: the load address $1001 is the BASIC start of the Plus/4 and the C16, and of an unexpanded VIC-20; --platform chooses\n",
         "sta $900F"},
        {0x04, {}, "; no machine's names: the load address $0401 is the BASIC start of the PET, and of a VIC-20 with 3 KiB added; --platform chooses\n",
         "sta $D020"},
        {0x10, {"--platform", "vic20"}, "", "sta VICCRF"},
        {0xC0, {}, "", "sta $D020"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.high);
        Bytes file = {0x01, c.high};
        file.insert(file.end(), program.begin(), program.end());
        const std::string path = Write("program.prg", file);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--format", "acme", path});
        const ListerRun run = List(args);
        ASSERT_EQ(run.code, 0) << run.err;
        // The commands, the CPU, what the source was made from, whose names it uses, the options.
        const std::string commands = "; acme -f plain -o OUT FILE\n"
                                     "; the PRG with its load address first: acme -f cbm -o OUT.prg FILE\n"
                                     "\t!cpu 6510\n"
                                     "; input: " + path + " (PRG), $";
        // Must hold before going on, since the checks below count positions from the " loaded"
        // that ends the input line.
        ASSERT_EQ(run.out.substr(0, commands.size()), commands);
        const std::size_t made = run.out.find(" loaded\n");
        ASSERT_NE(made, std::string::npos);
        // " loaded" and its line break are 8 characters, so `header` is the start of the next
        // line.
        const std::size_t header = made + 8;
        // With an empty comment this compares nothing. That no comment was written is shown by the
        // next check, which then expects the options line right here.
        EXPECT_EQ(run.out.substr(header, c.comment.size()), c.comment);
        // Then the options, and nothing else.
        std::string options = "; options:";
        // The header repeats the options in the order given and leaves out the file's path: ";
        // options: --platform vic20 --format acme".
        for (const std::string &option : c.options)
            options += " " + option;
        options += " --format acme\n";
        EXPECT_EQ(run.out.substr(header + c.comment.size(), options.size()), options);
        // The character after the options line must not open another comment, so an extra header
        // line would be noticed.
        EXPECT_NE(run.out[header + c.comment.size() + options.size()], ';');
        // The tab and the line break enclose the whole instruction, so a longer operand that
        // merely starts with the expected name does not match.
        EXPECT_NE(run.out.find("\t" + c.named + "\n"), std::string::npos) << run.out;
    }
}

} // namespace
