// Apple II, II+ and IIe: the monitor's page-zero variables and I/O hooks, the vectors of page
// three, the soft switches of $C000 to $C08F (the IIe's memory switches, written, beside the
// keyboard, read at the same addresses), the monitor ROM's routines and the 6502's vectors.
//
// References:
// - Apple II Reference Manual (Apple, 1979 and 1981): the monitor's zero page, its routines by
//   name, the page three vectors of the autostart ROM, the I/O locations.
// - Apple IIe Technical Reference Manual (Apple, 1982 and 1985): the soft switches by name,
//   the bank-switched RAM.

#include "PlatformEntries.h"

namespace {

using namespace platform_rows;

constexpr PlatformEntry Apple2Own[] = {
    // The monitor's text window, cursor and hooks of character output and input.
    Var(0x0020, 1, "WNDLFT"), Var(0x0021, 1, "WNDWDTH"), Var(0x0022, 1, "WNDTOP"), Var(0x0023, 1, "WNDBTM"),
    Var(0x0024, 1, "CH"), Var(0x0025, 1, "CV"), Var(0x0026, 2, "GBASL"), Var(0x0028, 2, "BASL"),
    Var(0x002A, 2, "BAS2L"), Var(0x0030, 1, "COLOR"), Var(0x0032, 1, "INVFLG"), Var(0x0033, 1, "PROMPT"),
    Vec(0x0036, "CSWL"), Vec(0x0038, "KSWL"), Var(0x003A, 2, "PCL"),
    // The monitor's address registers, which MOVE and VERIFY take their addresses from.
    Var(0x003C, 2, "A1L"), Var(0x003E, 2, "A2L"), Var(0x0040, 2, "A3L"), Var(0x0042, 2, "A4L"),
    Var(0x004E, 2, "RNDL"),
    // Page three: BRK, RESET (with its check byte), the ampersand, Ctrl-Y, NMI and IRQ; the
    // three in the middle are JMP instructions.
    Vec(0x03F0, "BRKV"), Vec(0x03F2, "SOFTEV"), Var(0x03F4, 1, "PWREDUP"), JumpVec(0x03F5, "AMPERV"),
    JumpVec(0x03F8, "USRADR"), JumpVec(0x03FB, "NMI"), Vec(0x03FE, "IRQLOC"),
    // Reading $C000 to $C00F gives the keyboard; writing them sets the IIe's switches.
    ReadWrite(0xC000, "KBD", "CLR80COL"),
    Reg(0xC001, "SET80COL"), Reg(0xC002, "RDMAINRAM"), Reg(0xC003, "RDCARDRAM"), Reg(0xC004, "WRMAINRAM"),
    Reg(0xC005, "WRCARDRAM"), Reg(0xC006, "SETSLOTCXROM"), Reg(0xC007, "SETINTCXROM"), Reg(0xC008, "SETSTDZP"),
    Reg(0xC009, "SETALTZP"), Reg(0xC00A, "SETINTC3ROM"), Reg(0xC00B, "SETSLOTC3ROM"), Reg(0xC00C, "CLR80VID"),
    Reg(0xC00D, "SET80VID"), Reg(0xC00E, "CLRALTCHAR"), Reg(0xC00F, "SETALTCHAR"),
    // Reading $C011 to $C01F gives the state of a switch in bit 7; any access to $C010 clears
    // the keyboard's strobe.
    Reg(0xC010, "KBDSTRB"), Reg(0xC011, "RDLCBNK2"), Reg(0xC012, "RDLCRAM"), Reg(0xC013, "RDRAMRD"),
    Reg(0xC014, "RDRAMWRT"), Reg(0xC015, "RDCXROM"), Reg(0xC016, "RDALTZP"), Reg(0xC017, "RDC3ROM"),
    Reg(0xC018, "RD80COL"), Reg(0xC019, "RDVBLBAR"), Reg(0xC01A, "RDTEXT"), Reg(0xC01B, "RDMIXED"),
    Reg(0xC01C, "RDPAGE2"), Reg(0xC01D, "RDHIRES"), Reg(0xC01E, "RDALTCHAR"), Reg(0xC01F, "RD80VID"),
    // The cassette, the speaker, the game port and the display's modes, each switched by any
    // access.
    Reg(0xC020, "TAPEOUT"), Reg(0xC030, "SPKR"), Reg(0xC040, "STROBE"), Reg(0xC050, "TXTCLR"),
    Reg(0xC051, "TXTSET"), Reg(0xC052, "MIXCLR"), Reg(0xC053, "MIXSET"), Reg(0xC054, "LOWSCR"),
    Reg(0xC055, "HISCR"), Reg(0xC056, "LORES"), Reg(0xC057, "HIRES"), Reg(0xC058, "CLRAN0"),
    Reg(0xC059, "SETAN0"), Reg(0xC05A, "CLRAN1"), Reg(0xC05B, "SETAN1"), Reg(0xC05C, "CLRAN2"),
    Reg(0xC05D, "SETAN2"), Reg(0xC05E, "CLRAN3"), Reg(0xC05F, "SETAN3"), Reg(0xC060, "TAPEIN"),
    Reg(0xC061, "BUTN0"), Reg(0xC062, "BUTN1"), Reg(0xC063, "BUTN2"), Reg(0xC064, "PADDL0"),
    Reg(0xC065, "PADDL1"), Reg(0xC066, "PADDL2"), Reg(0xC067, "PADDL3"), Reg(0xC070, "PTRIG"),
    // The bank-switched RAM of the language card and the IIe.
    Reg(0xC080, "READBSR2"), Reg(0xC081, "WRITEBSR2"), Reg(0xC082, "OFFBSR2"), Reg(0xC083, "RDWRBSR2"),
    Reg(0xC088, "READBSR1"), Reg(0xC089, "WRITEBSR1"), Reg(0xC08A, "OFFBSR1"), Reg(0xC08B, "RDWRBSR1"),
    // The monitor ROM.
    Rom(0xF800, "PLOT"), Rom(0xF819, "HLINE"), Rom(0xF828, "VLINE"), Rom(0xF832, "CLRSCR"),
    Rom(0xF836, "CLRTOP"), Rom(0xF847, "GBASCALC"), Rom(0xF85F, "NXTCOL"), Rom(0xF864, "SETCOL"),
    Rom(0xF871, "SCRN"), Rom(0xF940, "PRNTYX"), Rom(0xF941, "PRNTAX"), Rom(0xF944, "PRNTX"), Rom(0xF948, "PRBLNK"), Rom(0xF94A, "PRBL2"),
    Rom(0xFA62, "RESET"), Rom(0xFB1E, "PREAD"), Rom(0xFB2F, "INIT"), Rom(0xFB39, "SETTXT"), Rom(0xFB40, "SETGR"),
    Rom(0xFB5B, "TABV"), Rom(0xFB6F, "SETPWRC"), Rom(0xFBC1, "BASCALC"), Rom(0xFBDD, "BELL1"), Rom(0xFC22, "VTAB"),
    Rom(0xFC24, "VTABZ"), Rom(0xFC42, "CLREOP"),
    Rom(0xFC58, "HOME"), Rom(0xFC62, "CR"), Rom(0xFC66, "LF"), Rom(0xFC70, "SCROLL"),
    Rom(0xFC9C, "CLREOL"), Rom(0xFCA8, "WAIT"), Rom(0xFD0C, "RDKEY"), Rom(0xFD1B, "KEYIN"),
    Rom(0xFD35, "RDCHAR"), Rom(0xFD67, "GETLNZ"), Rom(0xFD6A, "GETLN"), Rom(0xFD6F, "GETLN1"),
    Rom(0xFD8B, "CROUT1"), Rom(0xFD8E, "CROUT"), Rom(0xFDDA, "PRBYTE"), Rom(0xFDE3, "PRHEX"),
    Rom(0xFDED, "COUT"), Rom(0xFDF0, "COUT1"), Rom(0xFE2C, "MOVE"), Rom(0xFE36, "VERIFY"), Rom(0xFE80, "SETINV"),
    Rom(0xFE84, "SETNORM"), Rom(0xFE89, "SETKBD"), Rom(0xFE93, "SETVID"), Rom(0xFF2D, "PRERR"),
    Rom(0xFF3A, "BELL"), Rom(0xFF3F, "IOREST"), Rom(0xFF4A, "IOSAVE"), Rom(0xFF59, "OLDRST"),
    Rom(0xFF65, "MON"), Rom(0xFF69, "MONZ"),
};

constexpr auto Apple2Entries = JoinRows(Apple2Own, ProcessorVectors);

constexpr const char *Apple2References[] = {
    "Apple II Reference Manual (Apple, 1979 and 1981)",
    "Apple IIe Technical Reference Manual (Apple, 1982 and 1985)",
};

} // namespace

extern const Platform Apple2Platform = {"apple2", "Apple II", Apple2References, Apple2Entries};
