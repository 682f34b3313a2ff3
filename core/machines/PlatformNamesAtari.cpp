// Atari 400/800 and XL/XE: the OS's page zero and page two variables, shadow registers and
// vectors, the GTIA, POKEY, PIA and ANTIC registers (a name for reading and one for writing
// where the chip gives the address two meanings), the OS jump vectors and the 6502's vectors.
//
// References:
// - Atari Home Computer System Technical Reference Notes: the Operating System User's Manual
//   and the Hardware Manual (Atari, 1982), with the OS equates listing of its appendices.
// - Mapping the Atari (Ian Chadwick, Compute! Books, revised 1985).

#include "PlatformEntries.h"

namespace {

using namespace platform_rows;

constexpr PlatformEntry AtariOwn[] = {
    // Page zero and page two: the OS's variables, shadow registers and vectors.
    Var(0x0008, 1, "WARMST"), Vec(0x000A, "DOSVEC"), Vec(0x000C, "DOSINI"), Var(0x0010, 1, "POKMSK"),
    Var(0x0011, 1, "BRKKEY"), Var(0x0012, 3, "RTCLOK"), Var(0x0042, 1, "CRITIC"),
    Var(0x004D, 1, "ATRACT"), Var(0x0058, 2, "SAVMSC"),
    // The interrupt vectors of page two, the system timers' counters and two of their vectors.
    Vec(0x0200, "VDSLST"), Vec(0x0202, "VPRCED"), Vec(0x0204, "VINTER"), Vec(0x0206, "VBREAK"),
    Vec(0x0208, "VKEYBD"), Vec(0x020A, "VSERIN"), Vec(0x020C, "VSEROR"), Vec(0x020E, "VSEROC"),
    Vec(0x0210, "VTIMR1"), Vec(0x0212, "VTIMR2"), Vec(0x0214, "VTIMR4"), Vec(0x0216, "VIMIRQ"),
    Var(0x0218, 2, "CDTMV1"), Var(0x021A, 2, "CDTMV2"), Var(0x021C, 2, "CDTMV3"), Var(0x021E, 2, "CDTMV4"),
    Var(0x0220, 2, "CDTMV5"), Vec(0x0222, "VVBLKI"), Vec(0x0224, "VVBLKD"), Vec(0x0226, "CDTMA1"),
    Vec(0x0228, "CDTMA2"), Var(0x022F, 1, "SDMCTL"), Var(0x0230, 1, "SDLSTL"), Var(0x0231, 1, "SDLSTH"),
    Var(0x0232, 1, "SSKCTL"), Var(0x0244, 1, "COLDST"), Var(0x026F, 1, "GPRIOR"), Var(0x0270, 1, "PADDL0"),
    Var(0x0278, 1, "STICK0"), Var(0x0279, 1, "STICK1"), Var(0x0284, 1, "STRIG0"), Var(0x0285, 1, "STRIG1"),
    Var(0x02C0, 1, "PCOLR0"),
    Var(0x02C1, 1, "PCOLR1"), Var(0x02C2, 1, "PCOLR2"), Var(0x02C3, 1, "PCOLR3"), Var(0x02C4, 1, "COLOR0"),
    Var(0x02C5, 1, "COLOR1"), Var(0x02C6, 1, "COLOR2"), Var(0x02C7, 1, "COLOR3"), Var(0x02C8, 1, "COLOR4"),
    Vec(0x02E0, "RUNAD"), Vec(0x02E2, "INITAD"), Var(0x02E5, 2, "MEMTOP"), Var(0x02E7, 2, "MEMLO"),
    Var(0x02F3, 1, "CHACT"), Var(0x02F4, 1, "CHBAS"), Var(0x02FC, 1, "CH"),
    // The first I/O control block, by its fields, which the program indexes by the block's
    // number times 16 for the others (`sta ICCOM,x`).
    Var(0x0340, 1, "ICHID"), Var(0x0341, 1, "ICDNO"), Var(0x0342, 1, "ICCOM"), Var(0x0343, 1, "ICSTA"),
    Var(0x0344, 1, "ICBAL"), Var(0x0345, 1, "ICBAH"), Var(0x0346, 1, "ICPTL"), Var(0x0347, 1, "ICPTH"),
    Var(0x0348, 1, "ICBLL"), Var(0x0349, 1, "ICBLH"), Var(0x034A, 1, "ICAX1"), Var(0x034B, 1, "ICAX2"),
    Var(0x034C, 1, "ICAX3"), Var(0x034D, 1, "ICAX4"), Var(0x034E, 1, "ICAX5"), Var(0x034F, 1, "ICAX6"),
    // The end of a cartridge in the left slot: its start address, a zero byte, its flags and
    // its initialisation address.
    Vec(0xBFFA, "CARTCS"), Var(0xBFFC, 1, "CART"), Var(0xBFFD, 1, "CARTFG"), Vec(0xBFFE, "CARTAD"),
    // GTIA: collisions and triggers when read, positions, sizes, graphics and colours when written.
    ReadWrite(0xD000, "M0PF", "HPOSP0"), ReadWrite(0xD001, "M1PF", "HPOSP1"), ReadWrite(0xD002, "M2PF", "HPOSP2"),
    ReadWrite(0xD003, "M3PF", "HPOSP3"), ReadWrite(0xD004, "P0PF", "HPOSM0"), ReadWrite(0xD005, "P1PF", "HPOSM1"),
    ReadWrite(0xD006, "P2PF", "HPOSM2"), ReadWrite(0xD007, "P3PF", "HPOSM3"), ReadWrite(0xD008, "M0PL", "SIZEP0"),
    ReadWrite(0xD009, "M1PL", "SIZEP1"), ReadWrite(0xD00A, "M2PL", "SIZEP2"), ReadWrite(0xD00B, "M3PL", "SIZEP3"),
    ReadWrite(0xD00C, "P0PL", "SIZEM"), ReadWrite(0xD00D, "P1PL", "GRAFP0"), ReadWrite(0xD00E, "P2PL", "GRAFP1"),
    ReadWrite(0xD00F, "P3PL", "GRAFP2"), ReadWrite(0xD010, "TRIG0", "GRAFP3"), ReadWrite(0xD011, "TRIG1", "GRAFM"),
    ReadWrite(0xD012, "TRIG2", "COLPM0"), ReadWrite(0xD013, "TRIG3", "COLPM1"), ReadWrite(0xD014, "PAL", "COLPM2"),
    Reg(0xD015, "COLPM3"), Reg(0xD016, "COLPF0"), Reg(0xD017, "COLPF1"), Reg(0xD018, "COLPF2"),
    Reg(0xD019, "COLPF3"), Reg(0xD01A, "COLBK"), Reg(0xD01B, "PRIOR"), Reg(0xD01C, "VDELAY"),
    Reg(0xD01D, "GRACTL"), Reg(0xD01E, "HITCLR"), Reg(0xD01F, "CONSOL"),
    // POKEY: paddles, keyboard, random numbers and status when read, sound and serial control
    // when written.
    ReadWrite(0xD200, "POT0", "AUDF1"), ReadWrite(0xD201, "POT1", "AUDC1"), ReadWrite(0xD202, "POT2", "AUDF2"),
    ReadWrite(0xD203, "POT3", "AUDC2"), ReadWrite(0xD204, "POT4", "AUDF3"), ReadWrite(0xD205, "POT5", "AUDC3"),
    ReadWrite(0xD206, "POT6", "AUDF4"), ReadWrite(0xD207, "POT7", "AUDC4"), ReadWrite(0xD208, "ALLPOT", "AUDCTL"),
    ReadWrite(0xD209, "KBCODE", "STIMER"), ReadWrite(0xD20A, "RANDOM", "SKREST"), Reg(0xD20B, "POTGO"),
    ReadWrite(0xD20D, "SERIN", "SEROUT"), ReadWrite(0xD20E, "IRQST", "IRQEN"), ReadWrite(0xD20F, "SKSTAT", "SKCTL"),
    // PIA: the joystick ports (and on the XL/XE, port B selects the memory banks).
    Reg(0xD300, "PORTA"), Reg(0xD301, "PORTB"), Reg(0xD302, "PACTL"), Reg(0xD303, "PBCTL"),
    // ANTIC.
    Reg(0xD400, "DMACTL"), Reg(0xD401, "CHACTL"), Reg(0xD402, "DLISTL"), Reg(0xD403, "DLISTH"),
    Reg(0xD404, "HSCROL"), Reg(0xD405, "VSCROL"), Reg(0xD407, "PMBASE"), Reg(0xD409, "CHBASE"),
    Reg(0xD40A, "WSYNC"), Reg(0xD40B, "VCOUNT"), Reg(0xD40C, "PENH"), Reg(0xD40D, "PENV"),
    Reg(0xD40E, "NMIEN"), ReadWrite(0xD40F, "NMIST", "NMIRES"),
    // The OS's jump vectors, each a JMP to the routine.
    Rom(0xE450, "DISKIV"), Rom(0xE453, "DSKINV"), Rom(0xE456, "CIOV"), Rom(0xE459, "SIOV"),
    RomTaking(0xE45C, "SETVBV", AddressRegisters::YX), Rom(0xE45F, "SYSVBV"), Rom(0xE462, "XITVBV"), Rom(0xE465, "SIOINV"),
    Rom(0xE468, "SENDEV"), Rom(0xE46B, "INTINV"), Rom(0xE46E, "CIOINV"), Rom(0xE471, "BLKBDV"),
    Rom(0xE474, "WARMSV"), Rom(0xE477, "COLDSV"),
};

constexpr auto AtariEntries = JoinRows(AtariOwn, ProcessorVectors);

constexpr const char *AtariReferences[] = {
    "Atari Home Computer System Technical Reference Notes (Atari, 1982): OS User's Manual, Hardware Manual",
    "Mapping the Atari (Ian Chadwick, Compute! Books, revised 1985)",
};

} // namespace

extern const Platform AtariPlatform = {"atari", "Atari 8-bit", AtariReferences, AtariEntries};
