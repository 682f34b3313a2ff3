// Commodore Plus/4 and C16: the IRQ and BRK RAM vectors and the KERNAL's I/O vectors after them, the 6551 ACIA, the keyboard latch,
// the TED's registers (timers, screen, sound, colours), the writes that switch the ROMs in and
// out, the KERNAL jump table and the 6502's vectors.
//
// References:
// - Commodore Plus/4 and C16 user's and programmer's guides (Commodore, 1984): the memory map
//   and the KERNAL routines by name.
// - The TED 7360/8360 data sheet (MOS, 1984) for its registers, numbered $FF00 to $FF1F and
//   named here by what each does, after the TED prefix that Plus/4 programmers use; the names
//   of the ACIA's registers follow the 6551's data sheet.

#include "PlatformCommodore.h"

namespace {

using namespace platform_rows;

constexpr PlatformEntry Plus4Own[] = {
    Vec(0x0314, "CINV"), Vec(0x0316, "CBINV"),
    // The KERNAL's I/O vectors follow at once: there is no NMI vector to keep.
    Vec(0x0318, "IOPEN"), Vec(0x031A, "ICLOSE"), Vec(0x031C, "ICHKIN"), Vec(0x031E, "ICKOUT"),
    Vec(0x0320, "ICLRCH"), Vec(0x0322, "IBASIN"), Vec(0x0324, "IBSOUT"), Vec(0x0326, "ISTOP"),
    Vec(0x0328, "IGETIN"), Vec(0x032A, "ICLALL"), Vec(0x032C, "USRCMD"), Vec(0x032E, "ILOAD"),
    Vec(0x0330, "ISAVE"),
    Reg(0xFD00, "ACIADATA"), Reg(0xFD01, "ACIASTATUS"), Reg(0xFD02, "ACIACMD"), Reg(0xFD03, "ACIACTRL"),
    Reg(0xFD10, "USERPORT"), Reg(0xFD30, "KEYSCAN"),
    // The TED.
    Reg(0xFF00, "TEDT1L"), Reg(0xFF01, "TEDT1H"), Reg(0xFF02, "TEDT2L"), Reg(0xFF03, "TEDT2H"),
    Reg(0xFF04, "TEDT3L"), Reg(0xFF05, "TEDT3H"), Reg(0xFF06, "TEDCTRL1"), Reg(0xFF07, "TEDCTRL2"),
    Reg(0xFF08, "TEDKEYLATCH"), Reg(0xFF09, "TEDIRQFLAGS"), Reg(0xFF0A, "TEDIRQMASK"), Reg(0xFF0B, "TEDRASTER"),
    Reg(0xFF0C, "TEDCURSORH"), Reg(0xFF0D, "TEDCURSORL"), Reg(0xFF0E, "TEDVOICE1L"), Reg(0xFF0F, "TEDVOICE2L"),
    Reg(0xFF10, "TEDVOICE2H"), Reg(0xFF11, "TEDSOUND"), Reg(0xFF12, "TEDBITMAP"), Reg(0xFF13, "TEDCHARSET"),
    Reg(0xFF14, "TEDSCREEN"), Reg(0xFF15, "TEDBGCOL0"), Reg(0xFF16, "TEDBGCOL1"), Reg(0xFF17, "TEDBGCOL2"),
    Reg(0xFF18, "TEDBGCOL3"), Reg(0xFF19, "TEDBORDER"), Reg(0xFF1A, "TEDCHARPOSH"), Reg(0xFF1B, "TEDCHARPOSL"),
    Reg(0xFF1C, "TEDVLINEH"), Reg(0xFF1D, "TEDVLINEL"), Reg(0xFF1E, "TEDHPOS"), Reg(0xFF1F, "TEDFLASH"),
    // Any write here maps the ROMs in, or RAM over them.
    Reg(0xFF3E, "ROMON"), Reg(0xFF3F, "RAMON"),
};

constexpr auto Plus4Entries = JoinRows(Plus4Own, KernalStartCalls, KernalCalls, ProcessorVectors);

constexpr const char *Plus4References[] = {
    "Commodore Plus/4 and C16 user's and programmer's guides (Commodore, 1984)",
    "TED 7360/8360 data sheet (MOS Technology, 1984); 6551 ACIA data sheet",
};

} // namespace

extern const Platform Plus4Platform = {"plus4", "Commodore Plus/4 and C16", Plus4References, Plus4Entries};
