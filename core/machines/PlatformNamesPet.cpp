// Commodore PET and CBM (BASIC 2 and 4): the RAM vectors of IRQ, BRK and NMI in page zero, a
// few system variables, the screen, the two 6520 PIAs, the 6522 VIA, the 6545 CRTC of the
// 12-inch models, the KERNAL jump table from OPEN on, and the 6502's vectors.
//
// References:
// - PET/CBM Personal Computer Guide (Osborne/McGraw-Hill, 1980 and later editions): the memory
//   maps of BASIC 2 and 4, the I/O chips.
// - Programming the PET/CBM (Raeto West, Level Ltd, 1982): the ROM entry points and the names
//   of the zero-page vectors.

#include "PlatformEntries.h"

namespace {

using namespace platform_rows;

constexpr PlatformEntry PetEntries[] = {
    Var(0x008D, 3, "TIME"), Vec(0x0090, "CINV"), Vec(0x0092, "CBINV"), Vec(0x0094, "NMINV"),
    Var(0x009E, 1, "NDX"), Var(0x026F, 10, "KEYD"), Var(0x8000, 0x800, "VIDRAM"),
    // PIA 1: the keyboard's row select and read, the cassette and the screen's retrace;
    // PIA 2: the IEEE-488 data lines.
    Reg(0xE810, "PIA1PA"), Reg(0xE811, "PIA1CRA"), Reg(0xE812, "PIA1PB"), Reg(0xE813, "PIA1CRB"),
    Reg(0xE820, "PIA2PA"), Reg(0xE821, "PIA2CRA"), Reg(0xE822, "PIA2PB"), Reg(0xE823, "PIA2CRB"),
    // The VIA: the IEEE-488 handshake, the user port, the cassette motor, the timers.
    Reg(0xE840, "VIAPB"), Reg(0xE841, "VIAPA"), Reg(0xE842, "VIADDRB"), Reg(0xE843, "VIADDRA"),
    Reg(0xE844, "VIAT1CL"), Reg(0xE845, "VIAT1CH"), Reg(0xE846, "VIAT1LL"), Reg(0xE847, "VIAT1LH"),
    Reg(0xE848, "VIAT2CL"), Reg(0xE849, "VIAT2CH"), Reg(0xE84A, "VIASR"), Reg(0xE84B, "VIAACR"),
    Reg(0xE84C, "VIAPCR"), Reg(0xE84D, "VIAIFR"), Reg(0xE84E, "VIAIER"), Reg(0xE84F, "VIAPANH"),
    // The CRTC: a register number is written to the first address, its value to the second.
    Reg(0xE880, "CRTCADR"), Reg(0xE881, "CRTCDAT"),
    Rom(0xFFC0, "OPEN"), Rom(0xFFC3, "CLOSE"), Rom(0xFFC6, "CHKIN"), Rom(0xFFC9, "CHKOUT"),
    Rom(0xFFCC, "CLRCHN"), Rom(0xFFCF, "CHRIN"), Rom(0xFFD2, "CHROUT"), Rom(0xFFD5, "LOAD"),
    Rom(0xFFD8, "SAVE"), Rom(0xFFDB, "VERIFY"), Rom(0xFFDE, "SYS"), Rom(0xFFE1, "STOP"),
    Rom(0xFFE4, "GETIN"), Rom(0xFFE7, "CLALL"), Rom(0xFFEA, "UDTIM"),
};

constexpr auto PetAll = JoinRows(PetEntries, ProcessorVectors);

constexpr const char *PetReferences[] = {
    "PET/CBM Personal Computer Guide (Osborne/McGraw-Hill)",
    "Programming the PET/CBM (Raeto West, Level Ltd, 1982)",
};

} // namespace

extern const Platform PetPlatform = {"pet", "Commodore PET/CBM", PetReferences, PetAll};
