#pragma once
// The VIC-II, SID and CIA registers, which the C64 and the C128 keep at the same addresses,
// by the names of the Commodore 64 Programmer's Reference Guide (appendices M and N), which
// the Commodore 128 Programmer's Reference Guide keeps; and the VIC-II's screen memory.

#include "PlatformEntries.h"

namespace platform_rows {

inline constexpr PlatformEntry VicSidCiaRegisters[] = {
    Reg(0xD000, "SP0X"), Reg(0xD001, "SP0Y"), Reg(0xD002, "SP1X"), Reg(0xD003, "SP1Y"),
    Reg(0xD004, "SP2X"), Reg(0xD005, "SP2Y"), Reg(0xD006, "SP3X"), Reg(0xD007, "SP3Y"),
    Reg(0xD008, "SP4X"), Reg(0xD009, "SP4Y"), Reg(0xD00A, "SP5X"), Reg(0xD00B, "SP5Y"),
    Reg(0xD00C, "SP6X"), Reg(0xD00D, "SP6Y"), Reg(0xD00E, "SP7X"), Reg(0xD00F, "SP7Y"),
    Reg(0xD010, "MSIGX"), Reg(0xD011, "SCROLY"), Reg(0xD012, "RASTER"), Reg(0xD013, "LPENX"),
    Reg(0xD014, "LPENY"), Reg(0xD015, "SPENA"), Reg(0xD016, "SCROLX"), Reg(0xD017, "YXPAND"),
    Reg(0xD018, "VMCSB"), Reg(0xD019, "VICIRQ"), Reg(0xD01A, "IRQMSK"), Reg(0xD01B, "SPBGPR"),
    Reg(0xD01C, "SPMC"), Reg(0xD01D, "XXPAND"), Reg(0xD01E, "SPSPCL"), Reg(0xD01F, "SPBGCL"),
    Reg(0xD020, "EXTCOL"), Reg(0xD021, "BGCOL0"), Reg(0xD022, "BGCOL1"), Reg(0xD023, "BGCOL2"),
    Reg(0xD024, "BGCOL3"), Reg(0xD025, "SPMC0"), Reg(0xD026, "SPMC1"), Reg(0xD027, "SP0COL"),
    Reg(0xD028, "SP1COL"), Reg(0xD029, "SP2COL"), Reg(0xD02A, "SP3COL"), Reg(0xD02B, "SP4COL"),
    Reg(0xD02C, "SP5COL"), Reg(0xD02D, "SP6COL"), Reg(0xD02E, "SP7COL"), Reg(0xD400, "FRELO1"),
    Reg(0xD401, "FREHI1"), Reg(0xD402, "PWLO1"), Reg(0xD403, "PWHI1"), Reg(0xD404, "VCREG1"),
    Reg(0xD405, "ATDCY1"), Reg(0xD406, "SUREL1"), Reg(0xD407, "FRELO2"), Reg(0xD408, "FREHI2"),
    Reg(0xD409, "PWLO2"), Reg(0xD40A, "PWHI2"), Reg(0xD40B, "VCREG2"), Reg(0xD40C, "ATDCY2"),
    Reg(0xD40D, "SUREL2"), Reg(0xD40E, "FRELO3"), Reg(0xD40F, "FREHI3"), Reg(0xD410, "PWLO3"),
    Reg(0xD411, "PWHI3"), Reg(0xD412, "VCREG3"), Reg(0xD413, "ATDCY3"), Reg(0xD414, "SUREL3"),
    Reg(0xD415, "CUTLO"), Reg(0xD416, "CUTHI"), Reg(0xD417, "RESON"), Reg(0xD418, "SIGVOL"),
    Reg(0xD419, "POTX"), Reg(0xD41A, "POTY"), Reg(0xD41B, "RANDOM"), Reg(0xD41C, "ENV3"),
    Reg(0xDC00, "CIAPRA"), Reg(0xDC01, "CIAPRB"), Reg(0xDC02, "CIDDRA"), Reg(0xDC03, "CIDDRB"),
    Reg(0xDC04, "TIMALO"), Reg(0xDC05, "TIMAHI"), Reg(0xDC06, "TIMBLO"), Reg(0xDC07, "TIMBHI"),
    Reg(0xDC08, "TODTEN"), Reg(0xDC09, "TODSEC"), Reg(0xDC0A, "TODMIN"), Reg(0xDC0B, "TODHRS"),
    Reg(0xDC0C, "CIASDR"), Reg(0xDC0D, "CIAICR"), Reg(0xDC0E, "CIACRA"), Reg(0xDC0F, "CIACRB"),
    Reg(0xDD00, "CI2PRA"), Reg(0xDD01, "CI2PRB"), Reg(0xDD02, "C2DDRA"), Reg(0xDD03, "C2DDRB"),
    Reg(0xDD04, "TI2ALO"), Reg(0xDD05, "TI2AHI"), Reg(0xDD06, "TI2BLO"), Reg(0xDD07, "TI2BHI"),
    Reg(0xDD08, "TO2TEN"), Reg(0xDD09, "TO2SEC"), Reg(0xDD0A, "TO2MIN"), Reg(0xDD0B, "TO2HRS"),
    Reg(0xDD0C, "CI2SDR"), Reg(0xDD0D, "CI2ICR"), Reg(0xDD0E, "CI2CRA"), Reg(0xDD0F, "CI2CRB"),
};

// The VIC-II's memory as the machine starts: the screen's 1,000 characters at $0400, the eight
// sprite pointers after them at the end of that kilobyte, and the colour RAM of 1,000 nybbles
// at $D800 (the memory maps of both guides). A program that moves the screen elsewhere (VMCSB,
// CI2PRA) addresses it by its own labels.
inline constexpr PlatformEntry VicScreenMemory[] = {
    Var(0x0400, 1000, "SCREEN_RAM"),
    Var(0x07F8, 8, "SPRITE_PTRS"),
    Regs(0xD800, 1000, "COLOR_RAM"),
};

} // namespace platform_rows
