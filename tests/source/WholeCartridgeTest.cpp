// --bank all: a whole iNES file or CRT cartridge written as one source, each bank at its run
// address, which every assembler (as far as it can) builds back into the very file.

#include "Assemble.h"
#include "ContainerImages.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using WholeCartridges = ListerFolderTest;

// A UxROM game of three 16 KiB banks and 8 KiB of CHR ROM, as ACME builds it: banks 0 and 1
// each call a routine of the fixed bank 2, whose reset code switches to each and calls it.
const char *const UxRom = R"(	* = $0000
	!byte $4E,$45,$53,$1A, 3, 1, $20, 0, 0,0,0,0,0,0,0,0
	!pseudopc $8000 {
	lda #1
	jsr put
	jmp spin0
spin0	inx
	bne spin0
	rts
	!fill $4000 - (* - $8000), $ff
	}
	!pseudopc $8000 {
	lda #2
	jsr put
	ldy #0
spin1	dey
	bne spin1
	rts
	!fill $4000 - (* - $8000), $ff
	}
	!pseudopc $c000 {
reset	sei
	ldx #$ff
	txs
	lda #0
	sta $8000
	jsr $8000
	lda #1
	sta $8000
	jsr $8000
forever	jmp forever
put	sta $2007
	rts
nmi	rti
	!fill $3ffa - (* - $c000), $ea
	!word nmi, reset, nmi
	}
	!fill $2000, $55
)";

// An iNES header of `mapper`, no CHR ROM, then a PRG ROM of a 16 KiB unit for each address of
// `runAt`: each starts with a loop (inx, jmp to itself) at the address it runs at, and the
// vectors at the end point at the last one's.
std::string INesOf(unsigned mapper, const std::vector<unsigned> &runAt)
{
    std::string file = std::string("NES\x1A", 4) + static_cast<char>(runAt.size()) + '\0' +
                       static_cast<char>((mapper & 0x0F) << 4) + static_cast<char>(mapper & 0xF0) + std::string(8, '\0');
    for (std::size_t unit = 0; unit < runAt.size(); ++unit) {
        // Filled with an instruction of three bytes (ORA, ASL, AND, ROL absolute), which keeps the
        // source of a unit short.
        std::string code(0x4000, "\x0D\x0E\x2D\x2E"[unit % 4]);
        code.replace(0, 4, {'\xE8', '\x4C', static_cast<char>(runAt[unit] & 0xFF), static_cast<char>(runAt[unit] >> 8)});
        file += code;
    }
    file.replace(file.size() - 6, 6, std::string("\x00\xC0\x00\xC0\x00\xC0", 6));
    return file;
}

std::string AcmeBuilt(const std::string &source, const std::string &dir, const std::string &name)
{
    WriteWholeFile(dir + "/" + name + ".a", source);
    const std::string command = "acme -f plain -o '" + dir + "/" + name + "' '" + dir + "/" + name + ".a' >'" + dir + "/acme.log' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(dir + "/acme.log");
    return dir + "/" + name;
}

std::size_t Count(const std::string &text, const std::string &part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(WholeCartridges, EveryMapperReadWholeIsRebuiltByEveryAssembler)
{
    struct Case {
        const char *what;
        std::string file;
        const char *howRead;
        // xa keeps its whole input in a room of fixed size, which 64 KiB of statements outgrow.
        bool xaHolds = true;
    };
    const Case cases[] = {
        {"UxROM, three banks", ReadWholeFile(AcmeBuilt(UxRom, dir, "uxrom.nes")),
         "iNES file: mapper 2, PRG ROM 48 KiB, banks 0 to 1 at $8000, each beside bank 2 (the last) at $C000, the whole file"},
        {"NROM-256", INesOf(0, {0x8000, 0xC000}), "iNES file: mapper 0, PRG ROM 32 KiB, at $8000, the whole file"},
        {"NROM-128", INesOf(0, {0xC000}), "iNES file: mapper 0, PRG ROM 16 KiB, at $C000, the whole file"},
        {"MMC1, four banks", INesOf(1, {0x8000, 0x8000, 0x8000, 0xC000}),
         "iNES file: mapper 1, PRG ROM 64 KiB, banks 0 to 2 at $8000, each beside bank 3 (the last) at $C000, the whole file", false},
        {"AxROM, two banks of 32 KiB", INesOf(7, {0x8000, 0xC000, 0x8000, 0xC000}), "iNES file: mapper 7, PRG ROM 64 KiB, banks 0 to 1 of 32 KiB at $8000, the whole file", false},
    };
    for (const Case &c : cases) {
        const std::string path = dir + "/game.nes";
        WriteWholeFile(path, c.file);
        for (const bool trace : {false, true})
            for (const SourceFormat format : AllFormats) {
                std::vector<std::string> args = {"--format", std::string(SourceFormatName(format)), "--platform", "nes",
                                                 "--bank", "all", path};
                if (trace)
                    args.insert(args.begin(), "--trace");
                const int code = List(args);
                const std::string what = std::string(c.what) + (trace ? ", traced" : "") + " (" +
                                         std::string(SourceFormatName(format)) + ")";
                if (format == SourceFormat::Xa && !c.xaHolds)
                    continue;
                if (format == SourceFormat::Acme && c.file.size() > 0x10000) {
                    // ACME keeps one image of 64 KiB.
                    EXPECT_EQ(code, 2) << what;
                    EXPECT_NE(err.find("kelvane-list: --bank all: acme writes at most 64 KiB in one output, and the file holds " +
                                       std::to_string(c.file.size()) + " bytes; ca65, 64tass, dasm and xa write it\n"),
                              std::string::npos)
                        << what << ": " << err;
                    continue;
                }
                ASSERT_EQ(code, 0) << what << ": " << err;
                if (format == SourceFormat::Ca65) { // xa's comments hold no colon
                    EXPECT_NE(out.find("; " + std::string(c.howRead) + "\n"), std::string::npos) << what << "\n" << out.substr(0, 800);
                }
                const Assembled assembled = Assemble(format, out, dir);
                EXPECT_TRUE(assembled.ok) << what << ": " << assembled.log;
                EXPECT_TRUE(assembled.bytes == c.file) << what << ": " << assembled.bytes.size() << " bytes for " << c.file.size();
            }
    }
}

TEST_F(WholeCartridges, EachBankHasItsOwnLabelsAndTheFixedBanksAreShared)
{
    const std::string path = AcmeBuilt(UxRom, dir, "game.nes");
    ASSERT_EQ(List({"--format", "ca65", "--platform", "nes", "--bank", "all", "--trace", path}), 0) << err;
    // Each bank at $8000 labels its own loop; both call the fixed bank's routine by its label,
    // which the fixed bank defines once, and the fixed bank's calls into $8000 stay numbers, as
    // no bank is the one there.
    for (const char *part : {"bank0_L8008:\n\tinx\n\tbne bank0_L8008\n", "bank1_L8007:\n\tdey\n\tbne bank1_L8007\n",
                             "\tjsr $8000\n", "\t.segment \"BANK1\"\n\t.org $8000\n", "NMIVEC:\n\t.word bank2_LC01B\n"})
        EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
    EXPECT_EQ(Count(out, "\tjsr bank2_LC017\n"), 2U) << out;
    EXPECT_EQ(Count(out, "bank2_LC017:"), 1U) << out;
    EXPECT_EQ(Count(out, "bank2_LC017 ="), 0U) << out;
    EXPECT_EQ(Count(out, "PPUDATA = $2007\n"), 1U) << out;
    EXPECT_NE(out.find("; MEMORY { HEADER: start = $0000, size = $0010, fill = yes, file = %O; BANK0: start = $8000, size = "
                       "$4000, fill = yes, file = %O; BANK1: start = $8000"),
              std::string::npos)
        << out;
}

TEST_F(WholeCartridges, ACrtOfBanksIsRebuiltWithEachBanksLabels)
{
    // A Magic Desk cartridge: bank 0 starts the machine through CBM80, bank 1 holds a routine,
    // bank 2 has a packet at $8000 and one at $A000 that call each other.
    Bytes cart = Cartridge(19, 0, 1, {{0, 0x8000, 0x2000}, {1, 0x8000, 0x2000}, {2, 0x8000, 0x2000}, {2, 0xA000, 0x2000}});
    const auto put = [&cart](std::size_t packet, const Bytes &code) {
        std::copy(code.begin(), code.end(), cart.begin() + 0x40 + static_cast<std::ptrdiff_t>(packet * 0x2010 + 0x10));
    };
    put(0, {0x09, 0x80, 0x11, 0x80, 0xC3, 0xC2, 0xCD, 0x38, 0x30, // the starts $8009 and $8011, CBM80
            0xA9, 0x00, 0x8D, 0x20, 0xD0, 0x20, 0x14, 0x80,        // lda #0, sta $D020, jsr $8014
            0x4C, 0x09, 0x80, 0xA2, 0x05, 0x60});                  // jmp $8009; ldx #5, rts
    put(1, {0xA9, 0x07, 0x60});
    put(2, {0x20, 0x00, 0xA0, 0x60});       // jsr $A000, rts
    put(3, {0xA9, 0x03, 0x20, 0x00, 0x80, 0x60}); // lda #3, jsr $8000, rts
    const std::string path = dir + "/game.crt";
    WriteWholeFile(path, std::string(cart.begin(), cart.end()));
    for (const SourceFormat format : AllFormats) {
        ASSERT_EQ(List({"--format", std::string(SourceFormatName(format)), "--bank", "all", "--trace", path}), 0) << err;
        const Assembled assembled = Assemble(format, out, dir);
        EXPECT_TRUE(assembled.ok) << SourceFormatName(format) << ": " << assembled.log;
        EXPECT_TRUE(assembled.bytes == std::string(cart.begin(), cart.end())) << SourceFormatName(format);
    }
    ASSERT_EQ(List({"--format", "ca65", "--bank", "all", "--trace", path}), 0) << err;
    for (const char *part : {"\t.word bank0_L8009,bank0_L8011\n", "\tsta EXTCOL\n\tjsr bank0_L8014\n",
                             "\t.segment \"BANK2_A000\"\n\t.org $A000\nbank2_LA000:\n", "\tjsr bank2_LA000\n",
                             "\tjsr bank2_L8000\n", "hardware type 19 (Magic Desk, Domark, HES Australia), 4 packets in 3 banks"})
        EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
    // Cut short in its last packet, the cartridge is refused whole, as a bank of it would be.
    WriteWholeFile(path, std::string(cart.begin(), cart.end() - 1));
    EXPECT_EQ(List({"--format", "ca65", "--bank", "all", path}), 1);
    EXPECT_EQ(err, "CRT cartridge " + path + ": the packet at offset 24688 (bank 2) holds 8192 bytes, but the file ends 8191 "
                   "bytes after its header\n");
}

TEST_F(WholeCartridges, LabelFilesHoldEveryBank)
{
    const std::string path = AcmeBuilt(UxRom, dir, "game.nes");
    // Mesen names places in the PRG ROM by their offset: a loop in each switched bank, the
    // fixed bank's routine.
    WriteWholeFile(dir + "/in.mlb", "P:0008:spin0\nP:4007:spin1\nP:8017:put\n");
    ASSERT_EQ(List({"--format", "ca65", "--platform", "nes", "--bank", "all", "--trace", "--labels", dir + "/in.mlb",
                    "--save-labels", "mesen:" + dir + "/out.mlb", "--save-labels", "fceux:" + dir + "/out.nes",
                    "--save-labels", dir + "/out.lbl", "-o", dir + "/game.s", path}),
              0)
        << err;
    const std::string source = ReadWholeFile(dir + "/game.s");
    for (const char *part : {"bank0_spin0:\n", "bank1_spin1:\n", "\tjsr put\n", "\nput:\n"})
        EXPECT_NE(source.find(part), std::string::npos) << part << "\n" << source;
    const std::string mesen = ReadWholeFile(dir + "/out.mlb");
    for (const char *line : {"P:0008:spin0\n", "P:4007:spin1\n", "P:8017:put\n"})
        EXPECT_EQ(Count(mesen, line), 1U) << line << "\n" << mesen;
    EXPECT_NE(ReadWholeFile(dir + "/out.nes.0.nl").find("$8008#spin0#"), std::string::npos);
    EXPECT_NE(ReadWholeFile(dir + "/out.nes.1.nl").find("$8007#spin1#"), std::string::npos);
    EXPECT_NE(ReadWholeFile(dir + "/out.nes.2.nl").find("$C017#put#"), std::string::npos);
    // VICE's labels know no banks: one file for each, with the names its view shows.
    const std::string bank0 = ReadWholeFile(dir + "/out.bank0.lbl");
    const std::string bank1 = ReadWholeFile(dir + "/out.bank1.lbl");
    EXPECT_NE(bank0.find("al C:8008 .spin0\n"), std::string::npos) << bank0;
    EXPECT_NE(bank0.find("al C:C017 .put\n"), std::string::npos) << bank0;
    EXPECT_EQ(bank0.find("spin1"), std::string::npos) << bank0;
    EXPECT_NE(bank1.find("al C:8007 .spin1\n"), std::string::npos) << bank1;
}

TEST_F(WholeCartridges, WhatCannotBeReadWholeIsAUsageError)
{
    const std::string rom = AcmeBuilt(UxRom, dir, "game.nes");
    WriteWholeFile(dir + "/mmc3.nes", INesOf(4, {0x8000, 0xC000}));
    WriteWholeFile(dir + "/big.nes", INesOf(0, {0x8000, 0x8000, 0xC000}));
    WriteWholeFile(dir + "/game.prg", std::string("\x01\x08\x60", 3));
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--platform", "nes", "--bank", "x", rom}, "bad bank 'x': 0 or more, decimal, $hex or %binary, or all"},
        {{"--format", "ca65", "--bank", "all", dir + "/game.prg"},
         "--bank all: it is for --platform nes (an iNES file) or a CRT cartridge"},
        {{"--platform", "nes", "--bank", "all", rom}, "--bank all: it writes source: --format ca65, acme, 64tass, dasm or xa"},
        {{"--format", "ca65", "--platform", "nes", "--bank", "all", "--save-marks", dir + "/m.marks", rom},
         "--bank all: --save-marks keeps marks by address, which every bank holds otherwise"},
        {{"--format", "ca65", "--platform", "nes", "--bank", "all", "--offset", "16", rom},
         "--bank all: the whole file is read; --offset and --length choose none of it"},
        {{"--format", "ca65", "--platform", "nes", "--bank", "all", dir + "/mmc3.nes"},
         "--bank all: mapper 4 is not read whole (mappers 0, 1, 2, 3, 7, 34 and 71 are); --bank N reads one 16 KiB bank at "
         "$8000 beside the last (" + dir + "/mmc3.nes)"},
        {{"--format", "ca65", "--platform", "nes", "--bank", "all", dir + "/big.nes"},
         "--bank all: mapper 0 holds at most 32 KiB of PRG ROM, and this one has 48 KiB (" + dir + "/big.nes)"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(List(c.args), 2) << c.message;
        EXPECT_EQ(err.substr(0, err.find('\n')), "kelvane-list: " + c.message);
        EXPECT_TRUE(out.empty());
    }
}

} // namespace
