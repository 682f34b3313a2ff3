// For each machine a small program of its own, in its own file kind, touching its registers and
// ROM routines: assembled by ACME, traced and written by the lister for each assembler with the
// machine's names, and assembled back to exactly the bytes loaded, where the file's layout put
// them (a mirrored cartridge twice).

#include "Assemble.h"
#include "AssemblerTables.h"
#include "Lister.h"
#include "PlatformNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::string Programs = PROGRAMS;

struct MachineProgram {
    const char *source;     // in programs/, for ACME
    const char *acmeFormat; // "cbm" writes the load address first
    const char *fileName;
    std::vector<std::string> options;
    const char *origin; // of the source, four digits
    // The pieces of the file that are loaded, one after the other: offset and length (npos for
    // the rest of the file); a mirror repeats one.
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    const char *comment;         // a line the source header must have, or nullptr
    std::vector<std::string> statements; // lines the source must have, and names it defines
    std::vector<std::string> strings = {}; // texts the source must hold in quotes, in every assembler
    // The processor the platform implies: an assembler that has none of it refuses to write
    // for it, naming the machine, and the others write its directive.
    Cpu cpu = Cpu::Nmos6502;
};

const MachineProgram MachinePrograms[] = {
    {"c64.a", "cbm", "c64.prg", {}, "0801", {{2, std::string::npos}},
     "; names of the Commodore 64: the load address $0801 is the C64's BASIC start",
     {"sta CINV", "sta CIAICR", "sta IRQMSK", "sta RASTER", "jsr CHROUT", "jsr GETIN", "inc EXTCOL", "lda VICIRQ",
      "sta VICIRQ", "lda RANDOM", "sta BGCOL0", "jmp IRQRTN"},
     // Screen codes copied to the screen.
     {"kelvane on the c64"}},
    {"vic20.a", "cbm", "vic20.prg", {}, "1201", {{2, std::string::npos}},
     "; names of the Commodore VIC-20: the load address $1201 is the BASIC start of a VIC-20 with 8 KiB or more added",
     {"sta VICCRF", "sta VICCRE", "sta VICCRC", "lda VICCR4", "lda VIA1PA1", "jsr CHROUT", "jmp CLRCHN",
      "sta CINV", "sta CINV+1", "inc VICCRF", "jmp IRQRTN"}},
    {"c128.a", "cbm", "c128.prg", {}, "1C01", {{2, std::string::npos}},
     "; names of the Commodore 128: the load address $1C01 is the C128's BASIC start",
     {"sta MMUCR", "sta CLKRATE", "stx VDCADR", "bit VDCSTAT", "lda VDCDAT", "sta EXTCOL", "lda MCR", "jsr GETCFG",
      "jmp CHROUT"}},
    {"pet.a", "cbm", "pet.prg", {"--platform", "pet"}, "0401", {{2, std::string::npos}}, nullptr,
     {"sta CINV", "sta PIA1PA", "lda PIA1PB", "sta VIDRAM", "sta CRTCADR", "sta CRTCDAT", "jmp CHROUT",
      "jmp (CBINV)"}},
    {"plus4.a", "cbm", "plus4.prg", {"--platform", "plus4"}, "1001", {{2, std::string::npos}}, nullptr,
     {"sta TEDBORDER", "sta TEDBGCOL0", "lda TEDVLINEL", "sta TEDVOICE1L", "sta TEDSOUND", "sta RAMON", "sta ROMON",
      "lda ACIASTATUS", "lda IBSOUT", "ldx IBSOUT+1", "jsr GETIN"}},
    {"atari.a", "plain", "atari.xex", {"--platform", "atari"}, "2000", {{6, std::string::npos}}, nullptr,
     {"sta VDSLST", "sta NMIEN", "sta COLOR4", "sta HPOSP0", "lda M0PF", "sta HITCLR", "sta ICCOM,x", "jsr CIOV"}},
    {"bbc.a", "plain", "bbc.bin", {"--platform", "bbc", "--start", "$1900"}, "1900", {{0, std::string::npos}}, nullptr,
     {"jsr OSWRCH", "jsr OSASCI", "jsr OSBYTE", "sta EVNTV", "lda SYSVIAT1CL", "sta VIDPAL"}},
    {"apple2.a", "plain", "apple2.bin", {"--platform", "apple2"}, "0803", {{4, std::string::npos}},
     "; DOS 3.3 binary file: $007E bytes at $0803",
     {"jsr HOME", "sta BRKV", "jsr COUT", "lda KBD", "sta KBDSTRB", "sta CLR80COL", "lda SPKR", "jmp MONZ",
      "sta A1L", "sta A1L+1", "sta A2L", "sta A4L+1", "jsr MOVE", "jsr TABV"},
     // The Apple's own text, every high bit set, and plain ASCII beside it.
     {"HELLO FROM THE APPLE II", "APPLE"}},
    {"nes.a", "plain", "nes.nes", {"--platform", "nes"}, "8000", {{16, 0x4000}, {16, 0x4000}},
     "; iNES file: mapper 0, PRG ROM 16 KiB at $8000, mirrored at $C000",
     {"stx APU_FRAME", "stx PPUCTRL", "stx PPUMASK", "bit PPUSTATUS", "sta PPUADDR", "sta PPUDATA", "sta SND_CHN",
      "sta OAMDMA", "sta JOY1", "lda JOY1", "lda JOY2",
      // Two constants, not the halves of an address: the second goes to the stack pointer.
      "ldx #$40\n\tstx APU_FRAME\n\tldx #$FF\n\ttxs"}},
    {"nes-uxrom.a", "plain", "uxrom.nes", {"--platform", "nes", "--bank", "1"}, "8000",
     {{16 + 0x4000, 0x4000}, {16 + 0x8000, 0x4000}},
     "; iNES file: mapper 2, PRG ROM 48 KiB, bank 2 (the last) at $C000, bank 1 at $8000",
     {"sta SQ1_VOL", "sta SQ1_LO", "sta SQ1_HI", "jsr L8000", "bit PPUSTATUS",
      // Stores to $4000 and $4002, no neighbours: no address between them.
      "lda #$3F\n\tsta SQ1_VOL\n\tlda #$FB\n\tsta SQ1_LO"}},
    {"a2600.a", "plain", "a2600.bin", {"--platform", "a2600"}, "F000", {{0, std::string::npos}, {0, std::string::npos}},
     "; 2600 cartridge: 2 KiB at $F000, mirrored at $F800",
     {"sta VSYNC", "sta WSYNC", "sta TIM64T", "lda INTIM", "lda SWCHB", "sta COLUBK", "bit CXM0P", "bit INPT4",
      "sta CXCLR"}},
    // Read through the TIA's mirror at $30, which takes the read names there; the one read at
    // the TIA's own address takes the name after it.
    {"a2600-mirror.a", "plain", "a2600-mirror.bin", {"--platform", "a2600"}, "F000", {{0, std::string::npos}},
     "; 2600 cartridge: 4 KiB at $F000",
     {"sta VSYNC", "sta VBLANK", "sta TIM8T", "bit TIMINT", "sta T1024T", "bit CXPPMM", "sta COLUBK", "lda INPT4",
      "lda CXM0P", "ora CXP0FB", "sta COLUP0", "bit INPT5", "lda INPT4_2", "sta COLUPF", "sta CXCLR", "lda INTIM",
      "CXPPMM = $37", "INPT4 = $3C", "INPT4_2 = $0C", "VSYNC = $00"}},
    // A WDC 65C02 program, which the platform says: r0 and r1 by their halves, the scan line
    // read and the raster line written at one address, a load inside the banked RAM's window.
    {"x16.a", "cbm", "x16.prg", {"--platform", "x16"}, "0801", {{2, std::string::npos}}, nullptr,
     {"sta RAM_BANK", "stz VERA_CTRL", "stz VERA_ADDR_L", "sta VERA_ADDR_H", "sta VERA_DATA0", "stz r0", "sta r0+1",
      "stz r1", "sta r1+1", "jsr MEMORY_FILL", "lda BANKED_RAM+16", "sta VERA_DC_BORDER", "sta VERA_IEN", "lda VERA_ISR",
      "lda VERA_SCANLINE_L", "sta VERA_IRQLINE_L", "jsr JOYSTICK_GET", "phx", "stx VIA1PB", "jsr CHROUT", "jsr GETIN",
      "VERA_IRQLINE_L = $9F28", "r0 = $02"},
     {},
     Cpu::Wdc65C02},
};

using MachineProgramTest = SourceFolderTest;

TEST_F(MachineProgramTest, TracedWithTheMachinesNamesAndAssembledBack)
{
    for (const MachineProgram &m : MachinePrograms) {
        SCOPED_TRACE(m.source);
        const std::string file = dir + "/" + m.fileName;
        const std::string log = dir + "/acme.log";
        ASSERT_EQ(std::system(("acme -f " + std::string(m.acmeFormat) + " -o '" + file + "' '" + Programs + "/" +
                               m.source + "' >'" + log + "' 2>&1")
                                  .c_str()),
                  0)
            << ReadWholeFile(log);
        const std::string bytes = ReadWholeFile(file);
        std::string loaded;
        for (const auto &[offset, length] : m.pieces)
            loaded += bytes.substr(offset, length);
        for (SourceFormat format : AllFormats) {
            SCOPED_TRACE(SourceFormatName(format));
            std::vector<std::string> args = {"--trace", "--format", std::string(SourceFormatName(format))};
            args.insert(args.end(), m.options.begin(), m.options.end());
            args.push_back(file);
            std::string source, err;
            if (!TableOf(format).cpuLines[static_cast<std::size_t>(m.cpu)].written) {
                const std::string platform = *(std::find(m.options.begin(), m.options.end(), "--platform") + 1);
                EXPECT_EQ(RunLister(args, source, err), 2);
                EXPECT_NE(err.find(std::string(SourceFormatName(format)) + " has no " + std::string(CpuName(m.cpu)) + " (the " +
                                   FindPlatform(platform)->machine + "'s, which --platform " + platform + " implies)"),
                          std::string::npos)
                    << err;
                continue;
            }
            ASSERT_EQ(RunLister(args, source, err), 0) << err;
            if (m.comment != nullptr) {
                // xa reads a colon as the start of a statement even in a comment: it is a blank there.
                std::string comment = m.comment;
                if (format == SourceFormat::Xa)
                    std::replace(comment.begin() + 1, comment.end(), ':', ' ');
                EXPECT_NE(source.find("\n" + comment + "\n"), std::string::npos) << source;
            }
            const std::string origin = format == SourceFormat::Ca65   ? "\t.org $"
                                       : format == SourceFormat::Dasm ? "\torg $"
                                                                      : "\t* = $";
            EXPECT_NE(source.find(origin + m.origin + "\n"), std::string::npos) << source;
            // A name's definition stands at the start of its line, a statement after a tab.
            for (const std::string &statement : m.statements)
                EXPECT_NE(source.find((statement.find(" = ") != std::string::npos ? "\n" : "\t") + statement + "\n"),
                          std::string::npos)
                    << statement << "\n" << source;
            for (const std::string &text : m.strings)
                EXPECT_NE(source.find("\"" + text + "\""), std::string::npos) << text << "\n" << source;
            const Assembled assembled = Assemble(format, source, dir);
            EXPECT_TRUE(assembled.ok) << assembled.log;
            EXPECT_TRUE(assembled.bytes == loaded) << assembled.bytes.size() << " bytes for " << loaded.size() << "\n"
                                                   << source;
        }
    }
}

} // namespace
