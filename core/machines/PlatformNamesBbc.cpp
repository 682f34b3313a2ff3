// Acorn BBC Micro: the OS's indirection vectors in page two, the memory-mapped hardware of
// SHEILA at $FE00 (the 6845 CRTC, the serial ACIA and ULA, the video ULA, the paged ROM latch,
// the system and user 6522 VIAs), the OS's entry points at the top of memory and the 6502's
// vectors.
//
// References:
// - The BBC Microcomputer User Guide (BBC and Acorn, 1982): the OS calls.
// - The Advanced User Guide for the BBC Microcomputer (Bray, Dickens and Holmes, Cambridge
//   Microcomputer Centre, 1983): the vectors, the OS entry points and SHEILA's addresses.

#include "PlatformEntries.h"

namespace {

using namespace platform_rows;

constexpr PlatformEntry BbcOwn[] = {
    // The vectors through which the OS calls its own routines, so that a program can catch them.
    Vec(0x0200, "USERV"), Vec(0x0202, "BRKV"), Vec(0x0204, "IRQ1V"), Vec(0x0206, "IRQ2V"),
    Vec(0x0208, "CLIV"), Vec(0x020A, "BYTEV"), Vec(0x020C, "WORDV"), Vec(0x020E, "WRCHV"),
    Vec(0x0210, "RDCHV"), Vec(0x0212, "FILEV"), Vec(0x0214, "ARGSV"), Vec(0x0216, "BGETV"),
    Vec(0x0218, "BPUTV"), Vec(0x021A, "GBPBV"), Vec(0x021C, "FINDV"), Vec(0x021E, "FSCV"),
    Vec(0x0220, "EVNTV"), Vec(0x0222, "UPTV"), Vec(0x0224, "NETV"), Vec(0x0226, "VDUV"),
    Vec(0x0228, "KEYV"), Vec(0x022A, "INSV"), Vec(0x022C, "REMV"), Vec(0x022E, "CNPV"),
    Vec(0x0230, "IND1V"), Vec(0x0232, "IND2V"), Vec(0x0234, "IND3V"),
    // SHEILA.
    Reg(0xFE00, "CRTCADR"), Reg(0xFE01, "CRTCDAT"), ReadWrite(0xFE08, "ACIASTAT", "ACIACTRL"),
    ReadWrite(0xFE09, "ACIARDR", "ACIATDR"), Reg(0xFE10, "SERPROC"), Reg(0xFE20, "VIDULA"), Reg(0xFE21, "VIDPAL"),
    Reg(0xFE30, "ROMSEL"),
    Reg(0xFE40, "SYSVIAORB"), Reg(0xFE41, "SYSVIAORA"), Reg(0xFE42, "SYSVIADDRB"), Reg(0xFE43, "SYSVIADDRA"),
    Reg(0xFE44, "SYSVIAT1CL"), Reg(0xFE45, "SYSVIAT1CH"), Reg(0xFE46, "SYSVIAT1LL"), Reg(0xFE47, "SYSVIAT1LH"),
    Reg(0xFE48, "SYSVIAT2CL"), Reg(0xFE49, "SYSVIAT2CH"), Reg(0xFE4A, "SYSVIASR"), Reg(0xFE4B, "SYSVIAACR"),
    Reg(0xFE4C, "SYSVIAPCR"), Reg(0xFE4D, "SYSVIAIFR"), Reg(0xFE4E, "SYSVIAIER"), Reg(0xFE4F, "SYSVIAORANH"),
    Reg(0xFE60, "USRVIAORB"), Reg(0xFE61, "USRVIAORA"), Reg(0xFE62, "USRVIADDRB"), Reg(0xFE63, "USRVIADDRA"),
    Reg(0xFE64, "USRVIAT1CL"), Reg(0xFE65, "USRVIAT1CH"), Reg(0xFE66, "USRVIAT1LL"), Reg(0xFE67, "USRVIAT1LH"),
    Reg(0xFE68, "USRVIAT2CL"), Reg(0xFE69, "USRVIAT2CH"), Reg(0xFE6A, "USRVIASR"), Reg(0xFE6B, "USRVIAACR"),
    Reg(0xFE6C, "USRVIAPCR"), Reg(0xFE6D, "USRVIAIFR"), Reg(0xFE6E, "USRVIAIER"), Reg(0xFE6F, "USRVIAORANH"),
    // The OS's entry points, each a JMP through its vector. OSCLI takes a command's address in X
    // (low) and Y (high), OSFILE, OSGBPB and OSWORD a parameter block's.
    Rom(0xFFB9, "OSRDRM"), Rom(0xFFBC, "VDUCHR"), Rom(0xFFBF, "OSEVEN"), Rom(0xFFC2, "GSINIT"),
    Rom(0xFFC5, "GSREAD"), Rom(0xFFC8, "NVRDCH"), Rom(0xFFCB, "NVWRCH"), Rom(0xFFCE, "OSFIND"),
    RomTaking(0xFFD1, "OSGBPB", AddressRegisters::XY), Rom(0xFFD4, "OSBPUT"), Rom(0xFFD7, "OSBGET"), Rom(0xFFDA, "OSARGS"),
    RomTaking(0xFFDD, "OSFILE", AddressRegisters::XY), Rom(0xFFE0, "OSRDCH"), Rom(0xFFE3, "OSASCI"), Rom(0xFFE7, "OSNEWL"),
    Rom(0xFFEC, "OSWRCR"), Rom(0xFFEE, "OSWRCH"), RomTaking(0xFFF1, "OSWORD", AddressRegisters::XY), Rom(0xFFF4, "OSBYTE"),
    RomTaking(0xFFF7, "OSCLI", AddressRegisters::XY),
};

constexpr auto BbcEntries = JoinRows(BbcOwn, ProcessorVectors);

constexpr const char *BbcReferences[] = {
    "The BBC Microcomputer User Guide (BBC and Acorn, 1982)",
    "The Advanced User Guide for the BBC Microcomputer (Cambridge Microcomputer Centre, 1983)",
};

} // namespace

extern const Platform BbcPlatform = {"bbc", "Acorn BBC Micro", BbcReferences, BbcEntries};
