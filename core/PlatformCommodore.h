#pragma once
// What the Commodore machines share: the KERNAL jump table, which the VIC-20, the C64, the
// C128 and the Plus/4 keep at the same addresses (the VIC-20 from RESTOR on), and a way to
// put a machine's table together from its own rows and the shared ones at compile time.
//
// References: the Commodore 64 Programmer's Reference Guide, chapter 5 (the KERNAL routines);
// the VIC-20 Programmer's Reference Guide (Commodore, 1982), chapter 4; the Commodore 128
// Programmer's Reference Guide (Commodore, 1986), chapter 13.

#include "PlatformEntries.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace platform_rows {

// CINT, IOINIT and RAMTAS: the start-up calls that the VIC-20 does not have in its table.
inline constexpr PlatformEntry KernalStartCalls[] = {
    Rom(0xFF81, "CINT"), Rom(0xFF84, "IOINIT"), Rom(0xFF87, "RAMTAS"),
};

// From RESTOR to IOBASE.
inline constexpr PlatformEntry KernalCalls[] = {
    Rom(0xFF8A, "RESTOR"), Rom(0xFF8D, "VECTOR"), Rom(0xFF90, "SETMSG"), Rom(0xFF93, "SECOND"),
    Rom(0xFF96, "TKSA"), Rom(0xFF99, "MEMTOP"), Rom(0xFF9C, "MEMBOT"), Rom(0xFF9F, "SCNKEY"),
    Rom(0xFFA2, "SETTMO"), Rom(0xFFA5, "ACPTR"), Rom(0xFFA8, "CIOUT"), Rom(0xFFAB, "UNTLK"),
    Rom(0xFFAE, "UNLSN"), Rom(0xFFB1, "LISTEN"), Rom(0xFFB4, "TALK"), Rom(0xFFB7, "READST"),
    Rom(0xFFBA, "SETLFS"), Rom(0xFFBD, "SETNAM"), Rom(0xFFC0, "OPEN"), Rom(0xFFC3, "CLOSE"),
    Rom(0xFFC6, "CHKIN"), Rom(0xFFC9, "CHKOUT"), Rom(0xFFCC, "CLRCHN"), Rom(0xFFCF, "CHRIN"),
    Rom(0xFFD2, "CHROUT"), Rom(0xFFD5, "LOAD"), Rom(0xFFD8, "SAVE"), Rom(0xFFDB, "SETTIM"),
    Rom(0xFFDE, "RDTIM"), Rom(0xFFE1, "STOP"), Rom(0xFFE4, "GETIN"), Rom(0xFFE7, "CLALL"),
    Rom(0xFFEA, "UDTIM"), Rom(0xFFED, "SCREEN"), Rom(0xFFF0, "PLOT"), Rom(0xFFF3, "IOBASE"),
};

// The rows of several tables, one after the other, as one array.
template <std::size_t... Sizes>
constexpr auto JoinRows(const PlatformEntry (&...parts)[Sizes])
{
    std::array<PlatformEntry, (Sizes + ...)> all{};
    std::size_t at = 0;
    ((std::copy(std::begin(parts), std::end(parts), all.begin() + static_cast<std::ptrdiff_t>(at)), at += Sizes), ...);
    return all;
}

} // namespace platform_rows
