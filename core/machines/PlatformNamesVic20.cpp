// Commodore VIC-20: the BASIC and KERNAL RAM vectors and system variables, the 6560/6561 VIC's
// sixteen control registers, the two 6522 VIAs, the KERNAL's IRQ handler, the KERNAL jump table
// and the 6502's vectors.
//
// References:
// - VIC-20 Programmer's Reference Guide (Commodore, 1982): the memory map, the VIC chip's
//   registers, the 6522s and chapter 4 (the KERNAL routines by name).
// - Mapping the VIC (Russ Davies, Compute! Books, 1984): the names VICCR0 to VICCRF and the
//   VIA registers' names.

#include "PlatformCommodore.h"

namespace {

using namespace platform_rows;

constexpr PlatformEntry Vic20Own[] = {
    Vec(0x0314, "CINV"), Vec(0x0316, "CBINV"), Vec(0x0318, "NMINV"), Vec(0x032E, "USRCMD"),
    // The VIC: screen origin and size, raster, light pen, paddles, the four voices, volume
    // and colours.
    Reg(0x9000, "VICCR0"), Reg(0x9001, "VICCR1"), Reg(0x9002, "VICCR2"), Reg(0x9003, "VICCR3"),
    Reg(0x9004, "VICCR4"), Reg(0x9005, "VICCR5"), Reg(0x9006, "VICCR6"), Reg(0x9007, "VICCR7"),
    Reg(0x9008, "VICCR8"), Reg(0x9009, "VICCR9"), Reg(0x900A, "VICCRA"), Reg(0x900B, "VICCRB"),
    Reg(0x900C, "VICCRC"), Reg(0x900D, "VICCRD"), Reg(0x900E, "VICCRE"), Reg(0x900F, "VICCRF"),
    // VIA 1 (the NMI's: RESTORE, the user port, the joystick's switches) and VIA 2 (the IRQ's:
    // the keyboard, the jiffy timer, the cassette).
    Reg(0x9110, "VIA1PB"), Reg(0x9111, "VIA1PA1"), Reg(0x9112, "VIA1DDRB"), Reg(0x9113, "VIA1DDRA"),
    Reg(0x9114, "VIA1T1CL"), Reg(0x9115, "VIA1T1CH"), Reg(0x9116, "VIA1T1LL"), Reg(0x9117, "VIA1T1LH"),
    Reg(0x9118, "VIA1T2CL"), Reg(0x9119, "VIA1T2CH"), Reg(0x911A, "VIA1SR"), Reg(0x911B, "VIA1ACR"),
    Reg(0x911C, "VIA1PCR"), Reg(0x911D, "VIA1IFR"), Reg(0x911E, "VIA1IER"), Reg(0x911F, "VIA1PA2"),
    Reg(0x9120, "VIA2PB"), Reg(0x9121, "VIA2PA1"), Reg(0x9122, "VIA2DDRB"), Reg(0x9123, "VIA2DDRA"),
    Reg(0x9124, "VIA2T1CL"), Reg(0x9125, "VIA2T1CH"), Reg(0x9126, "VIA2T1LL"), Reg(0x9127, "VIA2T1LH"),
    Reg(0x9128, "VIA2T2CL"), Reg(0x9129, "VIA2T2CH"), Reg(0x912A, "VIA2SR"), Reg(0x912B, "VIA2ACR"),
    Reg(0x912C, "VIA2PCR"), Reg(0x912D, "VIA2IFR"), Reg(0x912E, "VIA2IER"), Reg(0x912F, "VIA2PA2"),
    // The KERNAL's IRQ handler, where CINV points, which a program's own handler goes on to.
    Rom(0xEABF, "IRQRTN"),
};

constexpr auto Vic20Entries = JoinRows(Vic20Own, KernalIoVectors, BasicVectors, BasicV2Variables, KernalCalls,
                                       ProcessorVectors);

constexpr const char *Vic20References[] = {
    "VIC-20 Programmer's Reference Guide (Commodore, 1982)",
    "Mapping the VIC (Russ Davies, Compute! Books, 1984)",
};

} // namespace

extern const Platform Vic20Platform = {"vic20", "Commodore VIC-20", Vic20References, Vic20Entries};
