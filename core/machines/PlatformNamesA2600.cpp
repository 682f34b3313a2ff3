// Atari 2600 (VCS): the TIA, whose first fourteen addresses are collision latches and inputs
// when read and the video sync, sizes and colours when written, its sound, graphics and
// motion registers beyond, the same fourteen read again at $30-$3D (the TIA tells reads apart
// by the low four address bits alone, and programs read it there, as dasm's vcs.h does with
// TIA_BASE_READ_ADDRESS set to $30), the 6532 RIOT's ports and timer, and the 6502's vectors, which lie in
// the cartridge.
//
// References:
// - Stella Programmer's Guide (Steve Wright, Atari, 1979): the TIA's and the PIA's registers
//   by the names every 2600 program uses, and how the chips decode their addresses.
// - vcs.h, the register definitions that come with dasm (its TIA_BASE_READ_ADDRESS).

#include "PlatformEntries.h"

namespace {

using namespace platform_rows;

constexpr PlatformEntry A2600Own[] = {
    // The TIA: the read name, then the write name.
    ReadWrite(0x0000, "CXM0P", "VSYNC"), ReadWrite(0x0001, "CXM1P", "VBLANK"), ReadWrite(0x0002, "CXP0FB", "WSYNC"),
    ReadWrite(0x0003, "CXP1FB", "RSYNC"), ReadWrite(0x0004, "CXM0FB", "NUSIZ0"), ReadWrite(0x0005, "CXM1FB", "NUSIZ1"),
    ReadWrite(0x0006, "CXBLPF", "COLUP0"), ReadWrite(0x0007, "CXPPMM", "COLUP1"), ReadWrite(0x0008, "INPT0", "COLUPF"),
    ReadWrite(0x0009, "INPT1", "COLUBK"), ReadWrite(0x000A, "INPT2", "CTRLPF"), ReadWrite(0x000B, "INPT3", "REFP0"),
    ReadWrite(0x000C, "INPT4", "REFP1"), ReadWrite(0x000D, "INPT5", "PF0"), Reg(0x000E, "PF1"),
    Reg(0x000F, "PF2"), Reg(0x0010, "RESP0"), Reg(0x0011, "RESP1"),
    Reg(0x0012, "RESM0"), Reg(0x0013, "RESM1"), Reg(0x0014, "RESBL"),
    Reg(0x0015, "AUDC0"), Reg(0x0016, "AUDC1"), Reg(0x0017, "AUDF0"),
    Reg(0x0018, "AUDF1"), Reg(0x0019, "AUDV0"), Reg(0x001A, "AUDV1"),
    Reg(0x001B, "GRP0"), Reg(0x001C, "GRP1"), Reg(0x001D, "ENAM0"),
    Reg(0x001E, "ENAM1"), Reg(0x001F, "ENABL"), Reg(0x0020, "HMP0"),
    Reg(0x0021, "HMP1"), Reg(0x0022, "HMM0"), Reg(0x0023, "HMM1"),
    Reg(0x0024, "HMBL"), Reg(0x0025, "VDELP0"), Reg(0x0026, "VDELP1"),
    Reg(0x0027, "VDELBL"), Reg(0x0028, "RESMP0"), Reg(0x0029, "RESMP1"),
    Reg(0x002A, "HMOVE"), Reg(0x002B, "HMCLR"), Reg(0x002C, "CXCLR"),
    // The TIA's reads through their mirror at $30.
    ReadMirror(0x0030, "CXM0P"), ReadMirror(0x0031, "CXM1P"), ReadMirror(0x0032, "CXP0FB"), ReadMirror(0x0033, "CXP1FB"),
    ReadMirror(0x0034, "CXM0FB"), ReadMirror(0x0035, "CXM1FB"), ReadMirror(0x0036, "CXBLPF"), ReadMirror(0x0037, "CXPPMM"),
    ReadMirror(0x0038, "INPT0"), ReadMirror(0x0039, "INPT1"), ReadMirror(0x003A, "INPT2"), ReadMirror(0x003B, "INPT3"),
    ReadMirror(0x003C, "INPT4"), ReadMirror(0x003D, "INPT5"),
    // The RIOT: the joysticks' and the console switches' ports and their directions, the timer
    // read, and the timer set at one of four rates when written.
    Reg(0x0280, "SWCHA"), Reg(0x0281, "SWACNT"), Reg(0x0282, "SWCHB"), Reg(0x0283, "SWBCNT"),
    Reg(0x0284, "INTIM"), Reg(0x0285, "TIMINT"), Reg(0x0294, "TIM1T"), Reg(0x0295, "TIM8T"),
    Reg(0x0296, "TIM64T"), Reg(0x0297, "T1024T"),
};

constexpr auto A2600Entries = JoinRows(A2600Own, ProcessorVectors);

constexpr const char *A2600References[] = {
    "Stella Programmer's Guide (Steve Wright, Atari, 1979)",
    "vcs.h of dasm (TIA_BASE_READ_ADDRESS)",
};

} // namespace

extern const Platform A2600Platform = {"a2600", "Atari 2600", A2600References, A2600Entries};
