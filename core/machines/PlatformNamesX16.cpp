// Commander X16: the bank latches and the KERNAL's sixteen 16-bit registers in page zero, the
// KERNAL vectors at $0314, the two 6522 VIAs, VERA and the YM2151 in the I/O page at $9F00, the
// banked RAM and ROM windows, the KERNAL's jump table (the C64's calls from $FF81, the C128's
// and the X16's own below them) and the 65C02's vectors.
//
// References:
// - Commander X16 Programmer's Reference Guide (the X16 community, 2019-2024): the KERNAL
//   chapter (the table of calls by name and address, r0-r15, the version byte at $FF80), the
//   memory map (the bank latches, the windows, the I/O page), the VERA Programmer's Reference
//   (its registers by name) and the I/O chapter (the VIAs).
// - VIC-20 Programmer's Reference Guide (Commodore, 1982): the names of a 6522's registers, as
//   the VIC-20's table gives them.

#include "PlatformCommodore.h"

namespace {

using namespace platform_rows;

constexpr PlatformEntry X16Own[] = {
    // Writing $00 and $01 chooses the RAM bank seen at $A000 and the ROM bank seen at $C000.
    Reg(0x0000, "RAM_BANK"), Reg(0x0001, "ROM_BANK"),
    // The KERNAL's 16-bit registers, in which its own calls take their arguments: each a word,
    // its high byte r0+1 (the reference's r0H).
    Var(0x0002, 2, "r0"), Var(0x0004, 2, "r1"), Var(0x0006, 2, "r2"), Var(0x0008, 2, "r3"),
    Var(0x000A, 2, "r4"), Var(0x000C, 2, "r5"), Var(0x000E, 2, "r6"), Var(0x0010, 2, "r7"),
    Var(0x0012, 2, "r8"), Var(0x0014, 2, "r9"), Var(0x0016, 2, "r10"), Var(0x0018, 2, "r11"),
    Var(0x001A, 2, "r12"), Var(0x001C, 2, "r13"), Var(0x001E, 2, "r14"), Var(0x0020, 2, "r15"),
    // The vectors that the KERNAL keeps where the C64's are, which a program may rely on, and
    // those it added for a 65C816 in its place.
    Vec(0x0314, "CINV"), Vec(0x0316, "CBINV"), Vec(0x0318, "NMINV"),
    Vec(0x0334, "IECOP"), Vec(0x0336, "IEABORT"), Vec(0x0338, "INIRQ"), Vec(0x033A, "INBRK"),
    Vec(0x033C, "INNMI"), Vec(0x033E, "INCOP"), Vec(0x0340, "INABORT"),
    // VIA 1 (the I2C bus, the controllers, the serial bus) and VIA 2 (free for the user).
    Reg(0x9F00, "VIA1PB"), Reg(0x9F01, "VIA1PA1"), Reg(0x9F02, "VIA1DDRB"), Reg(0x9F03, "VIA1DDRA"),
    Reg(0x9F04, "VIA1T1CL"), Reg(0x9F05, "VIA1T1CH"), Reg(0x9F06, "VIA1T1LL"), Reg(0x9F07, "VIA1T1LH"),
    Reg(0x9F08, "VIA1T2CL"), Reg(0x9F09, "VIA1T2CH"), Reg(0x9F0A, "VIA1SR"), Reg(0x9F0B, "VIA1ACR"),
    Reg(0x9F0C, "VIA1PCR"), Reg(0x9F0D, "VIA1IFR"), Reg(0x9F0E, "VIA1IER"), Reg(0x9F0F, "VIA1PA2"),
    Reg(0x9F10, "VIA2PB"), Reg(0x9F11, "VIA2PA1"), Reg(0x9F12, "VIA2DDRB"), Reg(0x9F13, "VIA2DDRA"),
    Reg(0x9F14, "VIA2T1CL"), Reg(0x9F15, "VIA2T1CH"), Reg(0x9F16, "VIA2T1LL"), Reg(0x9F17, "VIA2T1LH"),
    Reg(0x9F18, "VIA2T2CL"), Reg(0x9F19, "VIA2T2CH"), Reg(0x9F1A, "VIA2SR"), Reg(0x9F1B, "VIA2ACR"),
    Reg(0x9F1C, "VIA2PCR"), Reg(0x9F1D, "VIA2IFR"), Reg(0x9F1E, "VIA2IER"), Reg(0x9F1F, "VIA2PA2"),
    // VERA, its names after VERA_ so that a bare CTRL or DATA0 is not mistaken for a program's
    // own. The address port is the one CTRL's ADDRSEL chooses (the reference's ADDRx_L);
    // $9F28 reads the scan line and sets the line of the raster interrupt when written. CTRL's
    // DCSEL shows other registers at $9F29-$9F2C (DC_HSTART to DC_VSTOP, the FX registers):
    // those take the names of DCSEL 0, where the machine starts.
    Reg(0x9F20, "VERA_ADDR_L"), Reg(0x9F21, "VERA_ADDR_M"), Reg(0x9F22, "VERA_ADDR_H"), Reg(0x9F23, "VERA_DATA0"),
    Reg(0x9F24, "VERA_DATA1"), Reg(0x9F25, "VERA_CTRL"), Reg(0x9F26, "VERA_IEN"), Reg(0x9F27, "VERA_ISR"),
    ReadWrite(0x9F28, "VERA_SCANLINE_L", "VERA_IRQLINE_L"), Reg(0x9F29, "VERA_DC_VIDEO"),
    Reg(0x9F2A, "VERA_DC_HSCALE"), Reg(0x9F2B, "VERA_DC_VSCALE"), Reg(0x9F2C, "VERA_DC_BORDER"),
    Reg(0x9F2D, "VERA_L0_CONFIG"), Reg(0x9F2E, "VERA_L0_MAPBASE"), Reg(0x9F2F, "VERA_L0_TILEBASE"),
    Reg(0x9F30, "VERA_L0_HSCROLL_L"), Reg(0x9F31, "VERA_L0_HSCROLL_H"), Reg(0x9F32, "VERA_L0_VSCROLL_L"),
    Reg(0x9F33, "VERA_L0_VSCROLL_H"), Reg(0x9F34, "VERA_L1_CONFIG"), Reg(0x9F35, "VERA_L1_MAPBASE"),
    Reg(0x9F36, "VERA_L1_TILEBASE"), Reg(0x9F37, "VERA_L1_HSCROLL_L"), Reg(0x9F38, "VERA_L1_HSCROLL_H"),
    Reg(0x9F39, "VERA_L1_VSCROLL_L"), Reg(0x9F3A, "VERA_L1_VSCROLL_H"), Reg(0x9F3B, "VERA_AUDIO_CTRL"),
    Reg(0x9F3C, "VERA_AUDIO_RATE"), Reg(0x9F3D, "VERA_AUDIO_DATA"), Reg(0x9F3E, "VERA_SPI_DATA"),
    Reg(0x9F3F, "VERA_SPI_CTRL"),
    // The YM2151: the number of a register, then its value.
    Reg(0x9F40, "YM_ADDRESS"), Reg(0x9F41, "YM_DATA"),
    // The windows onto the banks that RAM_BANK and ROM_BANK choose. The ROM's window is named up
    // to the KERNAL's jump table, whose calls and the vectors after them have names of their own.
    Var(0xA000, 0x2000, "BANKED_RAM"), Var(0xC000, 0xFEA8 - 0xC000, "BANKED_ROM"),
    // The X16's own calls, which take their arguments in r0-r15 besides A, X and Y, and the
    // C128's that it keeps (CLOSE_ALL, LKUPLA, LKUPSA, PRIMM; at the C128's SWAPPER, DLCHR,
    // FETCH and STASH stand calls of its own). MCIOUT and MACPTR take the address of their
    // bytes in X/Y, BSAVE the end of what it saves, as SAVE does.
    Rom(0xFEA8, "EXTAPI16"), Rom(0xFEAB, "EXTAPI"), RomTaking(0xFEB1, "MCIOUT", AddressRegisters::XY),
    Rom(0xFEB4, "I2C_BATCH_READ"), Rom(0xFEB7, "I2C_BATCH_WRITE"), RomTaking(0xFEBA, "BSAVE", AddressRegisters::XY),
    Rom(0xFEBD, "KBDBUF_PEEK"), Rom(0xFEC0, "KBDBUF_GET_MODIFIERS"), Rom(0xFEC3, "KBDBUF_PUT"),
    Rom(0xFEC6, "I2C_READ_BYTE"), Rom(0xFEC9, "I2C_WRITE_BYTE"), Rom(0xFECC, "MONITOR"), Rom(0xFECF, "ENTROPY_GET"),
    Rom(0xFED2, "KEYMAP"), Rom(0xFED5, "CONSOLE_SET_PAGING_MESSAGE"), Rom(0xFED8, "CONSOLE_PUT_IMAGE"),
    Rom(0xFEDB, "CONSOLE_INIT"), Rom(0xFEDE, "CONSOLE_PUT_CHAR"), Rom(0xFEE1, "CONSOLE_GET_CHAR"),
    Rom(0xFEE4, "MEMORY_FILL"), Rom(0xFEE7, "MEMORY_COPY"), Rom(0xFEEA, "MEMORY_CRC"),
    Rom(0xFEED, "MEMORY_DECOMPRESS"), Rom(0xFEF0, "SPRITE_SET_IMAGE"), Rom(0xFEF3, "SPRITE_SET_POSITION"),
    Rom(0xFEF6, "FB_INIT"), Rom(0xFEF9, "FB_GET_INFO"), Rom(0xFEFC, "FB_SET_PALETTE"),
    Rom(0xFEFF, "FB_CURSOR_POSITION"), Rom(0xFF02, "FB_CURSOR_NEXT_LINE"), Rom(0xFF05, "FB_GET_PIXEL"),
    Rom(0xFF08, "FB_GET_PIXELS"), Rom(0xFF0B, "FB_SET_PIXEL"), Rom(0xFF0E, "FB_SET_PIXELS"),
    Rom(0xFF11, "FB_SET_8_PIXELS"), Rom(0xFF14, "FB_SET_8_PIXELS_OPAQUE"), Rom(0xFF17, "FB_FILL_PIXELS"),
    Rom(0xFF1A, "FB_FILTER_PIXELS"), Rom(0xFF1D, "FB_MOVE_PIXELS"), Rom(0xFF20, "GRAPH_INIT"),
    Rom(0xFF23, "GRAPH_CLEAR"), Rom(0xFF26, "GRAPH_SET_WINDOW"), Rom(0xFF29, "GRAPH_SET_COLORS"),
    Rom(0xFF2C, "GRAPH_DRAW_LINE"), Rom(0xFF2F, "GRAPH_DRAW_RECT"), Rom(0xFF32, "GRAPH_MOVE_RECT"),
    Rom(0xFF35, "GRAPH_DRAW_OVAL"), Rom(0xFF38, "GRAPH_DRAW_IMAGE"), Rom(0xFF3B, "GRAPH_SET_FONT"),
    Rom(0xFF3E, "GRAPH_GET_CHAR_SIZE"), Rom(0xFF41, "GRAPH_PUT_CHAR"),
    RomTaking(0xFF44, "MACPTR", AddressRegisters::XY), Rom(0xFF47, "ENTER_BASIC"), Rom(0xFF4A, "CLOSE_ALL"),
    Rom(0xFF4D, "CLOCK_SET_DATE_TIME"), Rom(0xFF50, "CLOCK_GET_DATE_TIME"), Rom(0xFF53, "JOYSTICK_SCAN"),
    Rom(0xFF56, "JOYSTICK_GET"), Rom(0xFF59, "LKUPLA"), Rom(0xFF5C, "LKUPSA"), Rom(0xFF5F, "SCREEN_MODE"),
    Rom(0xFF62, "SCREEN_SET_CHARSET"), Rom(0xFF68, "MOUSE_CONFIG"), Rom(0xFF6B, "MOUSE_GET"), Rom(0xFF6E, "JSRFAR"),
    Rom(0xFF71, "MOUSE_SCAN"), Rom(0xFF74, "FETCH"), Rom(0xFF77, "STASH"), Rom(0xFF7D, "PRIMM"),
    // The KERNAL's build: a release's number, or a prerelease's negated.
    Var(0xFF80, 1, "KERNAL_VERSION"),
};

constexpr auto X16Entries = JoinRows(X16Own, KernalIoVectors, KernalStartCalls, KernalCalls, ProcessorVectors);

constexpr const char *X16References[] = {
    "Commander X16 Programmer's Reference Guide (the X16 community, 2019-2024): KERNAL, memory map, VERA, I/O",
    "VIC-20 Programmer's Reference Guide (Commodore, 1982)",
};

} // namespace

extern const Platform X16Platform = {"x16", "Commander X16", X16References, X16Entries, Cpu::Wdc65C02};
