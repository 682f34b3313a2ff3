// Commodore 64: the processor port, the BASIC and KERNAL RAM vectors and system variables, the VIC-II, SID and CIA registers,
// the KERNAL jump table and the 6502's vectors.
//
// References:
// - Commodore 64 Programmer's Reference Guide (Commodore, 1982): appendix G (the memory map),
//   appendix M (the VIC-II and SID registers), appendix N (the CIA registers) and chapter 5
//   (the KERNAL routines by name).
// - Mapping the Commodore 64 (Sheldon Leemon, Compute! Books, 1984): the RAM vectors at $0314.

#include "PlatformCommodore.h"
#include "PlatformCommodoreIo.h"

namespace {

using namespace platform_rows;

constexpr PlatformEntry C64Own[] = {
    Reg(0x0000, "D6510"), Reg(0x0001, "R6510"), Vec(0x0314, "CINV"), Vec(0x0316, "CBINV"),
    Vec(0x0318, "NMINV"), Vec(0x032E, "USRCMD"),
    Rom(0xEA31, "IRQRTN"), Rom(0xEA81, "IRQEXIT"),
};

constexpr auto C64Entries = JoinRows(C64Own, VicSidCiaRegisters, VicScreenMemory, KernalIoVectors, BasicVectors, BasicV2Variables,
                                     KernalStartCalls, KernalCalls, ProcessorVectors);

constexpr const char *C64References[] = {
    "Commodore 64 Programmer's Reference Guide (Commodore, 1982), appendices G, M and N, chapter 5",
    "Mapping the Commodore 64 (Sheldon Leemon, Compute! Books, 1984)",
};

} // namespace

extern const Platform C64Platform = {"c64", "Commodore 64", C64References, C64Entries};
