// Commodore 128 (in its own mode): the BASIC and KERNAL RAM vectors, the VIC-II (with the
// keyboard's extra lines and the clock speed), SID and CIA registers, the MMU (at $D500 and its
// configuration registers at $FF00), the VDC, the KERNAL's own jump table below the common one,
// and the 6502's vectors.
//
// References:
// - Commodore 128 Programmer's Reference Guide (Commodore, 1986): chapter 13 (the memory map,
//   the MMU and the KERNAL's jump table), chapter 10 (the VDC).
// - Mapping the Commodore 128 (Ottis R. Cowper, Compute! Books, 1986).

#include "PlatformCommodore.h"
#include "PlatformCommodoreIo.h"

namespace {

using namespace platform_rows;

constexpr PlatformEntry C128Own[] = {
    Vec(0x0314, "IIRQ"), Vec(0x0316, "IBRK"), Vec(0x0318, "INMI"), Vec(0x032E, "EXMON"),
    Reg(0xD02F, "XSCAN"), Reg(0xD030, "CLKRATE"),
    // The MMU: the configuration, its four presets, the mode, the shared RAM, where pages zero
    // and one lie, and the version.
    Reg(0xD500, "CR"), Reg(0xD501, "PCRA"), Reg(0xD502, "PCRB"), Reg(0xD503, "PCRC"),
    Reg(0xD504, "PCRD"), Reg(0xD505, "MCR"), Reg(0xD506, "RCR"), Reg(0xD507, "P0L"),
    Reg(0xD508, "P0H"), Reg(0xD509, "P1L"), Reg(0xD50A, "P1H"), Reg(0xD50B, "VR"),
    // The VDC: a register number is written to the first address, whose bit 7 reads as ready;
    // the register's value goes through the second.
    ReadWrite(0xD600, "VDCSTAT", "VDCADR"), Reg(0xD601, "VDCDAT"),
    // The MMU's configuration register again, and the load configuration registers, which set
    // it to one of the presets when written.
    Reg(0xFF00, "MMUCR"), Reg(0xFF01, "LCRA"), Reg(0xFF02, "LCRB"), Reg(0xFF03, "LCRC"), Reg(0xFF04, "LCRD"),
    Rom(0xFF47, "SPIN_SPOUT"), Rom(0xFF4A, "CLOSE_ALL"), Rom(0xFF4D, "C64MODE"), Rom(0xFF50, "DMA_CALL"),
    Rom(0xFF53, "BOOT_CALL"), Rom(0xFF56, "PHOENIX"), Rom(0xFF59, "LKUPLA"), Rom(0xFF5C, "LKUPSA"),
    Rom(0xFF5F, "SWAPPER"), Rom(0xFF62, "DLCHR"), Rom(0xFF65, "PFKEY"), Rom(0xFF68, "SETBNK"),
    Rom(0xFF6B, "GETCFG"), Rom(0xFF6E, "JSRFAR"), Rom(0xFF71, "JMPFAR"), Rom(0xFF74, "INDFET"),
    Rom(0xFF77, "INDSTA"), Rom(0xFF7A, "INDCMP"), Rom(0xFF7D, "PRIMM"),
};

constexpr auto C128Entries = JoinRows(C128Own, VicSidCiaRegisters, VicScreenMemory, KernalIoVectors, BasicVectors, KernalStartCalls,
                                      KernalCalls, ProcessorVectors);

constexpr const char *C128References[] = {
    "Commodore 128 Programmer's Reference Guide (Commodore, 1986), chapters 10 and 13",
    "Mapping the Commodore 128 (Ottis R. Cowper, Compute! Books, 1986)",
};

} // namespace

extern const Platform C128Platform = {"c128", "Commodore 128", C128References, C128Entries};
