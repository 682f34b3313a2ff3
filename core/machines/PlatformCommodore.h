#pragma once
// What the Commodore machines share: the KERNAL jump table, which the VIC-20, the C64, the
// C128 and the Plus/4 keep at the same addresses (the VIC-20 from RESTOR on), the KERNAL's and
// BASIC's RAM vectors and BASIC V2's system variables.
//
// References: the Commodore 64 Programmer's Reference Guide, chapter 5 (the KERNAL routines);
// the VIC-20 Programmer's Reference Guide (Commodore, 1982), chapter 4; the Commodore 128
// Programmer's Reference Guide (Commodore, 1986), chapter 13.

#include "PlatformEntries.h"


namespace platform_rows {

// CINT, IOINIT and RAMTAS: the start-up calls that the VIC-20 does not have in its table.
inline constexpr PlatformEntry KernalStartCalls[] = {
    Rom(0xFF81, "CINT"), Rom(0xFF84, "IOINIT"), Rom(0xFF87, "RAMTAS"),
};

// From RESTOR to IOBASE. SETNAM takes the name's address in X/Y, LOAD the address to load to
// (where the secondary address is 0), SAVE the end of what it saves.
inline constexpr PlatformEntry KernalCalls[] = {
    Rom(0xFF8A, "RESTOR"), Rom(0xFF8D, "VECTOR"), Rom(0xFF90, "SETMSG"), Rom(0xFF93, "SECOND"),
    Rom(0xFF96, "TKSA"), Rom(0xFF99, "MEMTOP"), Rom(0xFF9C, "MEMBOT"), Rom(0xFF9F, "SCNKEY"),
    Rom(0xFFA2, "SETTMO"), Rom(0xFFA5, "ACPTR"), Rom(0xFFA8, "CIOUT"), Rom(0xFFAB, "UNTLK"),
    Rom(0xFFAE, "UNLSN"), Rom(0xFFB1, "LISTEN"), Rom(0xFFB4, "TALK"), Rom(0xFFB7, "READST"),
    Rom(0xFFBA, "SETLFS"), RomTaking(0xFFBD, "SETNAM", AddressRegisters::XY), Rom(0xFFC0, "OPEN"), Rom(0xFFC3, "CLOSE"),
    Rom(0xFFC6, "CHKIN"), Rom(0xFFC9, "CHKOUT"), Rom(0xFFCC, "CLRCHN"), Rom(0xFFCF, "CHRIN"),
    Rom(0xFFD2, "CHROUT"), RomTaking(0xFFD5, "LOAD", AddressRegisters::XY), RomTaking(0xFFD8, "SAVE", AddressRegisters::XY), Rom(0xFFDB, "SETTIM"),
    Rom(0xFFDE, "RDTIM"), Rom(0xFFE1, "STOP"), Rom(0xFFE4, "GETIN"), Rom(0xFFE7, "CLALL"),
    Rom(0xFFEA, "UDTIM"), Rom(0xFFED, "SCREEN"), Rom(0xFFF0, "PLOT"), Rom(0xFFF3, "IOBASE"),
};

// The KERNAL's RAM vectors of the I/O calls, from OPEN to CLALL, and of LOAD and SAVE: the
// same on the VIC-20, the C64 and the C128.
inline constexpr PlatformEntry KernalIoVectors[] = {
    Vec(0x031A, "IOPEN"), Vec(0x031C, "ICLOSE"), Vec(0x031E, "ICHKIN"), Vec(0x0320, "ICKOUT"),
    Vec(0x0322, "ICLRCH"), Vec(0x0324, "IBASIN"), Vec(0x0326, "IBSOUT"), Vec(0x0328, "ISTOP"),
    Vec(0x032A, "IGETIN"), Vec(0x032C, "ICLALL"), Vec(0x0330, "ILOAD"), Vec(0x0332, "ISAVE"),
};

// BASIC V2's and V7's RAM vectors at $0300: the error message, the main loop, tokenizing,
// listing a token, executing one and evaluating an expression.
inline constexpr PlatformEntry BasicVectors[] = {
    Vec(0x0300, "IERROR"), Vec(0x0302, "IMAIN"), Vec(0x0304, "ICRNCH"),
    Vec(0x0306, "IQPLOP"), Vec(0x0308, "IGONE"), Vec(0x030A, "IEVAL"),
};

// The system variables that BASIC V2 and the KERNAL keep at the same places on the VIC-20 and
// the C64: the BASIC program's and variables' starts and the top of memory, the jiffy clock,
// the keyboard buffer, the cursor, the colour and the screen's page.
inline constexpr PlatformEntry BasicV2Variables[] = {
    Var(0x002B, 2, "TXTTAB"), Var(0x002D, 2, "VARTAB"), Var(0x0037, 2, "MEMSIZ"), Var(0x00A0, 3, "TIME"),
    Var(0x00C5, 1, "LSTX"), Var(0x00C6, 1, "NDX"), Var(0x00C7, 1, "RVS"), Var(0x00CC, 1, "BLNSW"),
    Var(0x00D1, 2, "PNT"), Var(0x00D3, 1, "PNTR"), Var(0x00D6, 1, "TBLX"), Var(0x0277, 10, "KEYD"),
    Var(0x0286, 1, "COLOR"), Var(0x0288, 1, "HIBASE"), Var(0x028D, 1, "SHFLAG"),
};

} // namespace platform_rows
