/*
 * Adds the well-known addresses of a chosen machine to the names the source is written with. Each
 * machine has a constant table of address and name, and Platforms ties the table to the word that
 * selects it. AddPlatformNames looks that word up and appends the whole table to the caller's
 * list. The tables are never changed, so the only state touched is the list passed in.
 */
#include "PlatformNames.h"

#include <cstdint>
#include <span>
#include <string>

namespace {

// One row of a machine's table. Both tables keep their rows in ascending address order, and an
// address without a row, such as $DD08 on the C64, simply gets no name from here.
struct PlatformName {
    // Sixteen bits, enough for the whole range from $0000 to $FFFF.
    std::uint16_t address;
    // Points to a string literal, which lives as long as the program, so nobody has to free it.
    const char *name;
};

// Commodore 64: the VIC-II, SID and CIA registers by the names of the Programmer's Reference
// Guide, the processor port, and the KERNAL jump table with the hardware vectors.
constexpr PlatformName C64Names[] = {
    {0x0000, "D6510"},  {0x0001, "R6510"},  {0x0314, "CINV"},   {0x0316, "CBINV"},  {0x0318, "NMINV"},
    {0xD000, "SP0X"},   {0xD001, "SP0Y"},   {0xD002, "SP1X"},   {0xD003, "SP1Y"},   {0xD004, "SP2X"},
    {0xD005, "SP2Y"},   {0xD006, "SP3X"},   {0xD007, "SP3Y"},   {0xD008, "SP4X"},   {0xD009, "SP4Y"},
    {0xD00A, "SP5X"},   {0xD00B, "SP5Y"},   {0xD00C, "SP6X"},   {0xD00D, "SP6Y"},   {0xD00E, "SP7X"},
    {0xD00F, "SP7Y"},   {0xD010, "MSIGX"},  {0xD011, "SCROLY"}, {0xD012, "RASTER"}, {0xD013, "LPENX"},
    {0xD014, "LPENY"},  {0xD015, "SPENA"},  {0xD016, "SCROLX"}, {0xD017, "YXPAND"}, {0xD018, "VMCSB"},
    {0xD019, "VICIRQ"}, {0xD01A, "IRQMSK"}, {0xD01B, "SPBGPR"}, {0xD01C, "SPMC"},   {0xD01D, "XXPAND"},
    {0xD01E, "SPSPCL"}, {0xD01F, "SPBGCL"}, {0xD020, "EXTCOL"}, {0xD021, "BGCOL0"}, {0xD022, "BGCOL1"},
    {0xD023, "BGCOL2"}, {0xD024, "BGCOL3"}, {0xD025, "SPMC0"},  {0xD026, "SPMC1"},  {0xD027, "SP0COL"},
    {0xD028, "SP1COL"}, {0xD029, "SP2COL"}, {0xD02A, "SP3COL"}, {0xD02B, "SP4COL"}, {0xD02C, "SP5COL"},
    {0xD02D, "SP6COL"}, {0xD02E, "SP7COL"}, {0xD400, "FRELO1"}, {0xD401, "FREHI1"}, {0xD402, "PWLO1"},
    {0xD403, "PWHI1"},  {0xD404, "VCREG1"}, {0xD405, "ATDCY1"}, {0xD406, "SUREL1"}, {0xD407, "FRELO2"},
    {0xD408, "FREHI2"}, {0xD409, "PWLO2"},  {0xD40A, "PWHI2"},  {0xD40B, "VCREG2"}, {0xD40C, "ATDCY2"},
    {0xD40D, "SUREL2"}, {0xD40E, "FRELO3"}, {0xD40F, "FREHI3"}, {0xD410, "PWLO3"},  {0xD411, "PWHI3"},
    {0xD412, "VCREG3"}, {0xD413, "ATDCY3"}, {0xD414, "SUREL3"}, {0xD415, "CUTLO"},  {0xD416, "CUTHI"},
    {0xD417, "RESON"},  {0xD418, "SIGVOL"}, {0xD419, "POTX"},   {0xD41A, "POTY"},   {0xD41B, "RANDOM"},
    {0xD41C, "ENV3"},   {0xDC00, "CIAPRA"}, {0xDC01, "CIAPRB"}, {0xDC02, "CIDDRA"}, {0xDC03, "CIDDRB"},
    {0xDC04, "TIMALO"}, {0xDC05, "TIMAHI"}, {0xDC06, "TIMBLO"}, {0xDC07, "TIMBHI"}, {0xDC08, "TODTEN"},
    {0xDC09, "TODSEC"}, {0xDC0A, "TODMIN"}, {0xDC0B, "TODHRS"}, {0xDC0C, "CIASDR"}, {0xDC0D, "CIAICR"},
    {0xDC0E, "CIACRA"}, {0xDC0F, "CIACRB"}, {0xDD00, "CI2PRA"}, {0xDD01, "CI2PRB"}, {0xDD02, "C2DDRA"},
    {0xDD03, "C2DDRB"}, {0xDD04, "TI2ALO"}, {0xDD05, "TI2AHI"}, {0xDD06, "TI2BLO"}, {0xDD07, "TI2BHI"},
    {0xDD0D, "CI2ICR"}, {0xDD0E, "CI2CRA"}, {0xDD0F, "CI2CRB"}, {0xEA31, "IRQRTN"}, {0xEA81, "IRQEXIT"},
    {0xFF81, "CINT"},   {0xFF84, "IOINIT"}, {0xFF87, "RAMTAS"}, {0xFF8A, "RESTOR"}, {0xFF8D, "VECTOR"},
    {0xFF90, "SETMSG"}, {0xFF93, "SECOND"}, {0xFF96, "TKSA"},   {0xFF99, "MEMTOP"}, {0xFF9C, "MEMBOT"},
    {0xFF9F, "SCNKEY"}, {0xFFA2, "SETTMO"}, {0xFFA5, "ACPTR"},  {0xFFA8, "CIOUT"},  {0xFFAB, "UNTLK"},
    {0xFFAE, "UNLSN"},  {0xFFB1, "LISTEN"}, {0xFFB4, "TALK"},   {0xFFB7, "READST"}, {0xFFBA, "SETLFS"},
    {0xFFBD, "SETNAM"}, {0xFFC0, "OPEN"},   {0xFFC3, "CLOSE"},  {0xFFC6, "CHKIN"},  {0xFFC9, "CHKOUT"},
    {0xFFCC, "CLRCHN"}, {0xFFCF, "CHRIN"},  {0xFFD2, "CHROUT"}, {0xFFD5, "LOAD"},   {0xFFD8, "SAVE"},
    {0xFFDB, "SETTIM"}, {0xFFDE, "RDTIM"},  {0xFFE1, "STOP"},   {0xFFE4, "GETIN"},  {0xFFE7, "CLALL"},
    {0xFFEA, "UDTIM"},  {0xFFED, "SCREEN"}, {0xFFF0, "PLOT"},   {0xFFF3, "IOBASE"}, {0xFFFA, "NMIVEC"},
    {0xFFFC, "RESVEC"}, {0xFFFE, "IRQVEC"},
};

// Atari 400/800/XL: the OS shadow registers and vectors, the GTIA, POKEY, PIA and ANTIC
// registers (by their write names where reading and writing differ) and the OS entry points.
constexpr PlatformName AtariNames[] = {
    {0x000A, "DOSVEC"}, {0x000C, "DOSINI"}, {0x0012, "RTCLOK"}, {0x0042, "CRITIC"}, {0x004D, "ATRACT"},
    {0x0058, "SAVMSC"}, {0x0200, "VDSLST"}, {0x0222, "VVBLKI"}, {0x0224, "VVBLKD"}, {0x022F, "SDMCTL"},
    {0x0230, "SDLSTL"}, {0x0231, "SDLSTH"}, {0x026F, "GPRIOR"}, {0x0278, "STICK0"}, {0x0284, "STRIG0"},
    {0x02C0, "PCOLR0"}, {0x02C1, "PCOLR1"}, {0x02C2, "PCOLR2"}, {0x02C3, "PCOLR3"}, {0x02C4, "COLOR0"},
    {0x02C5, "COLOR1"}, {0x02C6, "COLOR2"}, {0x02C7, "COLOR3"}, {0x02C8, "COLOR4"}, {0x02E0, "RUNAD"},
    {0x02E2, "INITAD"}, {0x02E5, "MEMTOP"}, {0x02E7, "MEMLO"},  {0x02F4, "CHBAS"},  {0x02FC, "CH"},
    {0x0340, "IOCB0"},  {0xD000, "HPOSP0"}, {0xD001, "HPOSP1"}, {0xD002, "HPOSP2"}, {0xD003, "HPOSP3"},
    {0xD004, "HPOSM0"}, {0xD005, "HPOSM1"}, {0xD006, "HPOSM2"}, {0xD007, "HPOSM3"}, {0xD008, "SIZEP0"},
    {0xD009, "SIZEP1"}, {0xD00A, "SIZEP2"}, {0xD00B, "SIZEP3"}, {0xD00C, "SIZEM"},  {0xD00D, "GRAFP0"},
    {0xD00E, "GRAFP1"}, {0xD00F, "GRAFP2"}, {0xD010, "GRAFP3"}, {0xD011, "GRAFM"},  {0xD012, "COLPM0"},
    {0xD013, "COLPM1"}, {0xD014, "COLPM2"}, {0xD015, "COLPM3"}, {0xD016, "COLPF0"}, {0xD017, "COLPF1"},
    {0xD018, "COLPF2"}, {0xD019, "COLPF3"}, {0xD01A, "COLBK"},  {0xD01B, "PRIOR"},  {0xD01C, "VDELAY"},
    {0xD01D, "GRACTL"}, {0xD01E, "HITCLR"}, {0xD01F, "CONSOL"}, {0xD200, "AUDF1"},  {0xD201, "AUDC1"},
    {0xD202, "AUDF2"},  {0xD203, "AUDC2"},  {0xD204, "AUDF3"},  {0xD205, "AUDC3"},  {0xD206, "AUDF4"},
    {0xD207, "AUDC4"},  {0xD208, "AUDCTL"}, {0xD209, "STIMER"}, {0xD20A, "RANDOM"}, {0xD20D, "SEROUT"},
    {0xD20E, "IRQEN"},  {0xD20F, "SKCTL"},  {0xD300, "PORTA"},  {0xD301, "PORTB"},  {0xD302, "PACTL"},
    {0xD303, "PBCTL"},  {0xD400, "DMACTL"}, {0xD401, "CHACTL"}, {0xD402, "DLISTL"}, {0xD403, "DLISTH"},
    {0xD404, "HSCROL"}, {0xD405, "VSCROL"}, {0xD407, "PMBASE"}, {0xD409, "CHBASE"}, {0xD40A, "WSYNC"},
    {0xD40B, "VCOUNT"}, {0xD40C, "PENH"},   {0xD40D, "PENV"},   {0xD40E, "NMIEN"},  {0xD40F, "NMIRES"},
    {0xE450, "DISKIV"}, {0xE453, "DSKINV"}, {0xE456, "CIOV"},   {0xE459, "SIOV"},   {0xE45C, "SETVBV"},
    {0xE45F, "SYSVBV"}, {0xE462, "XITVBV"}, {0xE465, "SIOINV"}, {0xE468, "SENDEV"}, {0xE46B, "INTINV"},
    {0xE46E, "CIOINV"}, {0xE471, "BLKBDV"}, {0xE474, "WARMSV"}, {0xE477, "COLDSV"},
};

// Ties a selecting word to its table, so that the lookup needs no code of its own for each
// machine.
struct Platform {
    const char *name;
    // A view of the constant array, not a copy. Its length comes from the array's type, so a row
    // added to a table is taken in without a count to keep in step.
    std::span<const PlatformName> names;
};

// A further machine needs its own table and one row here; the loop in AddPlatformNames stays as it
// is. The words must differ, because the search stops at the first match.
constexpr Platform Platforms[] = {
    {"c64", C64Names},
    {"atari", AtariNames},
};

} // namespace

// Appends to `names` and clears nothing, so entries already there stay in front and a second call
// with the same word adds every row again. Call it for one machine only: $D000 is SP0X in one
// table and HPOSP0 in the other, while RANDOM stands for $D41B in one and $D20A in the other.
bool AddPlatformNames(SourceNames &names, std::string_view platform)
{
    for (const Platform &candidate : Platforms) {
        // Compares the characters, not the pointers, and exactly: "c64" matches, while "C64" and
        // an empty word match nothing.
        if (platform != candidate.name)
            continue;
        // The rows go in by ascending address, but behind whatever the list held before, so the
        // list as a whole need not be in order afterwards. An address that already has an entry is
        // not looked for, and gets a second one.
        for (const PlatformName &entry : candidate.names)
            names.entries.push_back({entry.address, entry.name, true});
        return true;
    }
    // No row matched, and the list is just as the caller passed it, so an unknown word can be
    // reported without undoing anything.
    return false;
}
