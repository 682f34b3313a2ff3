#include "AssemblerTables.h"

#include "OpcodeTable.h"

namespace {

// Opcodes that no text gives back in ca65, ACME or 64tass: each was assembled alone in every
// spelling the manuals give, and each assembler chose another opcode (or none). They are
// written as data, with the instruction in the comment.
constexpr std::uint8_t NoTextOpcodes[] = {
    0x12, // KIL: jam gives $02
    0x1A, // NOP: nop gives $EA
    0x22, // KIL
    0x2B, // AAC #: anc gives $0B
    0x32, // KIL
    0x34, // DOP zp,X: nop zp,x gives $14
    0x3A, // NOP
    0x3C, // TOP abs,X: nop abs,x gives $1C
    0x42, // KIL
    0x44, // DOP zp: nop zp gives $04
    0x52, // KIL
    0x54, // DOP zp,X
    0x5A, // NOP
    0x5C, // TOP abs,X
    0x62, // KIL
    0x64, // DOP zp
    0x72, // KIL
    0x74, // DOP zp,X
    0x7A, // NOP
    0x7C, // NOP abs,X
    0x82, // DOP #: nop # gives $80
    0x89, // DOP #
    0x92, // KIL
    0xB2, // KIL
    0xC2, // DOP #
    0xD2, // KIL
    0xD4, // DOP zp,X
    0xDA, // NOP
    0xDC, // NOP abs,X
    0xE2, // DOP #
    0xEB, // SBC #: sbc gives $E9
    0xF2, // KIL
    0xF4, // DOP zp,X
    0xFA, // NOP
    0xFC, // NOP abs,X
};

// dasm gives the same 35 no text, and KIL $02 neither: it has no name for KIL at all (jam, kil
// and hlt are each refused).
constexpr std::uint8_t DasmNoTextOpcodes[] = {
    0x02, 0x12, 0x1A, 0x22, 0x2B, 0x32, 0x34, 0x3A, 0x3C, 0x42, 0x44, 0x52, 0x54, 0x5A, 0x5C, 0x62, 0x64, 0x72,
    0x74, 0x7A, 0x7C, 0x82, 0x89, 0x92, 0xB2, 0xC2, 0xD2, 0xD4, 0xDA, 0xDC, 0xE2, 0xEB, 0xF2, 0xF4, 0xFA, 0xFC,
};

// ca65 with .setcpu "6502X".
constexpr UndocumentedName Ca65Undocumented[] = {
    {"ASO", "slo"}, {"RLA", "rla"}, {"SRE", "sre"}, {"RRA", "rra"}, {"AAX", "sax"}, {"LAX", "lax"},
    {"DCP", "dcp"}, {"ISB", "isc"}, {"AAC", "anc"}, {"ASR", "alr"}, {"ARR", "arr"}, {"XAA", "ane"},
    {"ATX", "lax"}, {"AXS", "axs"}, {"AXA", "sha"}, {"XAS", "tas"}, {"SYA", "shy"}, {"SXA", "shx"},
    {"LAR", "las"}, {"DOP", "nop"}, {"TOP", "nop"}, {"KIL", "jam"},
};
// Registers and address sizes (z:, a:, f:); found complete by the reserved-word sweep of the
// source tests.
constexpr std::string_view Ca65Reserved[] = {
    "a", "x", "y", "z", "s", "f", "alr", "anc", "ane", "arr", "axs", "dcp", "isc", "jam", "las", "lax",
    "rla", "rra", "sax", "sha", "shx", "shy", "slo", "sre", "tas",
    "ascii", "scrcode", // the macros of plain ASCII beside the Apple II's text and of screen codes
};

// ACME with !cpu 6510, and 64tass with .cpu "6502i", which takes the same names.
constexpr UndocumentedName AcmeUndocumented[] = {
    {"ASO", "slo"}, {"RLA", "rla"}, {"SRE", "sre"}, {"RRA", "rra"}, {"AAX", "sax"}, {"LAX", "lax"},
    {"DCP", "dcp"}, {"ISB", "isc"}, {"AAC", "anc"}, {"ASR", "alr"}, {"ARR", "arr"}, {"XAA", "ane"},
    {"ATX", "lxa"}, {"AXS", "sbx"}, {"AXA", "sha"}, {"XAS", "tas"}, {"SYA", "shy"}, {"SXA", "shx"},
    {"LAR", "las"}, {"DOP", "nop"}, {"TOP", "nop"}, {"KIL", "jam"},
};
constexpr std::string_view AcmeReserved[] = {
    "a", "x", "y", "not", "and", "or", "xor", "div", "mod", "alr", "anc", "ane", "arr", "asr", "dcp",
    "dop", "isc", "jam", "las", "lax", "lxa", "rla", "rra", "sax", "sbx", "sha", "shx", "shy", "slo",
    "sre", "tas", "top",
};

// 64tass's reserved names: registers, its aliases of the undocumented instructions and of
// documented ones (cpa, shl, shr), and its branch pseudo instructions; found complete by the
// reserved-word sweep of the source tests.
constexpr std::string_view Tass64Reserved[] = {
    "a",   "x",   "y",   "s",   "z",   "b",   "d",   "k",   "r",   "ahx", "alr", "anc", "ane", "arr",
    "asr", "axs", "dcm", "dcp", "ins", "isb", "isc", "jam", "lae", "las", "lax", "lds", "lxa", "rla",
    "rra", "sax", "sbx", "sha", "shs", "shx", "shy", "slo", "sre", "tas", "xaa", "bge", "blt", "gcc",
    "gcs", "geq", "gge", "glt", "gmi", "gne", "gpl", "gvc", "gvs", "gra", "gle", "ggt", "cpa", "shl", "shr",
    "ascii", "scrcode", // the encodings of plain ASCII beside the Apple II's text and of screen codes
};

// The reserved NOPs that 64tass gives on the R65C02 and the W65C02S: nop zp, nop zp,x, nop #
// and nop abs.
constexpr std::uint8_t Tass64RockwellNops[] = {0x44, 0x54, 0x82, 0xDC};

// ca65's aliases on the CMOS parts, ina and dea, and the WDC instructions, which its 65C02 has
// on the R65C02 too.
constexpr std::string_view Ca65CmosReserved[] = {"ina", "dea", "wai", "stp"};

// 64tass's aliases on the CMOS parts: clr for stz, cpa, dea, ina and gra, and on the W65C02 hlt
// for stp.
constexpr std::string_view Tass64CmosReserved[] = {"clr", "cpa", "dea", "ina", "gra", "hlt"};

// dasm with processor 6502, which takes the stable undocumented instructions under these names
// (and none for KIL). It reserves no name: a name in the first column is a label, whatever it
// spells, and the mnemonics, registers and directives are taken as names in operands too.
constexpr UndocumentedName DasmUndocumented[] = {
    {"ASO", "slo"}, {"RLA", "rla"}, {"SRE", "sre"}, {"RRA", "rra"}, {"AAX", "sax"}, {"LAX", "lax"},
    {"DCP", "dcp"}, {"ISB", "isb"}, {"AAC", "anc"}, {"ASR", "asr"}, {"ARR", "arr"}, {"XAA", "ane"},
    {"ATX", "lxa"}, {"AXS", "sbx"}, {"AXA", "sha"}, {"XAS", "shs"}, {"SYA", "shy"}, {"SXA", "shx"},
    {"LAR", "las"}, {"DOP", "nop"}, {"TOP", "nop"}, {"KIL", "jam"},
};

// dasm reserves only the expression that the Apple II's text goes through (DasmApple2).
constexpr std::string_view DasmReserved[] = {"high"};

// xa takes no undocumented instruction; its names stand only in the comments of the data. It
// reads every mnemonic it knows, those of the 65C02 and the 65816 included, and the Rockwell
// bit instructions without their bit number, as an instruction, whatever the case (the sweep
// of tests/source found these); it takes the registers as names.
constexpr std::string_view XaReserved[] = {
    "bra", "phx", "phy", "plx", "ply", "stz", "trb", "tsb", "wai", "stp", "brl", "cop", "mvn", "mvp", "pea", "pei",
    "per", "phb", "phd", "phk", "plb", "pld", "rep", "rtl", "sep", "tcd", "tcs", "tdc", "tsc", "txy", "tyx", "xba",
    "xce", "bbr", "bbs", "rmb", "smb", "wdb",
};

// WAI and STP, which xa takes as the 65816's alone (under -w, which changes more than these).
constexpr std::uint8_t XaCmosNoTextOpcodes[] = {0xCB, 0xDB};

// PETSCII for string literals, where the assembler takes its characters as they are: the small
// letters at $41, the capitals at $C1, the bar at $DD, the rest as in ASCII (ACME's !pet does
// this itself, but for the bar, which it leaves at $7C).
constexpr const char *Ca65Petscii = "\t.repeat 26, I\t\t\t; PETSCII: a-z at $41, A-Z at $C1\n"
                                    "\t.charmap $61+I, $41+I\n"
                                    "\t.charmap $41+I, $C1+I\n"
                                    "\t.endrep\n"
                                    "\t.charmap $7C, $DD\t\t; the bar at $DD, as cc65 has it\n";
constexpr const char *Tass64Petscii = "\t.enc \"petscii\"\t\t\t; a-z at $41, A-Z at $C1\n"
                                      "\t.cdef \" @\", $20, \"az\", $41, \"AZ\", $c1, \"[[\", $5b, \"]]\", $5d, \"||\", $dd\n";

// The Apple II's text, every high bit set: ca65 maps the characters so at the top, and a macro
// writes plain ASCII beside it; 64tass takes an encoding for each; dasm passes the characters
// and numbers of a dv through an expression that flips their high bits.
constexpr const char *Ca65Apple2 = "\t.repeat 95, I\t\t\t; the Apple II's text: every high bit set\n"
                                   "\t.charmap $20+I, $A0+I\n"
                                   "\t.endrep\n"
                                   "\t.macro ascii text\t\t; plain ASCII text beside it\n"
                                   "\t.repeat 95, I\n"
                                   "\t.charmap $20+I, $20+I\n"
                                   "\t.endrep\n"
                                   "\t.byte text\n"
                                   "\t.repeat 95, I\n"
                                   "\t.charmap $20+I, $A0+I\n"
                                   "\t.endrep\n"
                                   "\t.endmacro\n";
constexpr const char *Tass64Apple2 = "ascii\t.encode\t\t\t; plain ASCII text beside the Apple II's\n"
                                     "\t.cdef \" ~\", $20\n"
                                     "\t.endencode\n"
                                     "\t.enc \"apple2\"\t\t\t; the Apple II's text: every high bit set\n"
                                     "\t.cdef \" ~\", $a0\n";
constexpr const char *DasmApple2 = "high\teqm .. ^ $80\t\t; the Apple II's text: every high bit set\n";

// Screen codes beside PETSCII, where the program copies text to the screen: ca65 switches its
// map to them for the macro's statement and back, 64tass takes an encoding of its own, ACME has
// !scr and xa -O PETSCREEN; dasm has no way, and writes the bytes with the text as a comment.
constexpr const char *Ca65Screen = "\t.macro scrcode text\t\t; screen codes, as the program writes them to the screen\n"
                                   "\t.repeat 26, I\n"
                                   "\t.charmap $61+I, $01+I\n"
                                   "\t.charmap $41+I, $41+I\n"
                                   "\t.endrep\n"
                                   "\t.charmap $40, $00\n"
                                   "\t.charmap $5B, $1B\n"
                                   "\t.charmap $5D, $1D\n"
                                   "\t.byte text\n"
                                   "\t.repeat 26, I\n"
                                   "\t.charmap $61+I, $41+I\n"
                                   "\t.charmap $41+I, $C1+I\n"
                                   "\t.endrep\n"
                                   "\t.charmap $40, $40\n"
                                   "\t.charmap $5B, $5B\n"
                                   "\t.charmap $5D, $5D\n"
                                   "\t.endmacro\n";
constexpr const char *Tass64Screen = "scrcode\t.encode\t\t\t; screen codes, as the program writes them to the screen\n"
                                     "\t.cdef \" ?\", $20, \"@@\", $00, \"az\", $01, \"[[\", $1b, \"]]\", $1d, \"AZ\", $41\n"
                                     "\t.endencode\n";

// The character set whose characters each assembler's string literal gives as its bytes, for
// each character set of the source: the same where the assembler translates (with the setup
// lines of its table), and ASCII for PETSCII where it has no translation, so that a byte is
// written as the character of its own code, or as a number.
constexpr std::array<SourceCharset, SourceCharsetCount> SameCharsets = {
    SourceCharset::Ascii, SourceCharset::Petscii, SourceCharset::Atascii, SourceCharset::Apple2, SourceCharset::Screen};
constexpr TextSpelling TextAsComment = {.directive = ";", .asComment = true};

constexpr std::array<SourceCharset, SourceCharsetCount> AsciiForPetscii = {
    SourceCharset::Ascii, SourceCharset::Ascii, SourceCharset::Atascii, SourceCharset::Apple2, SourceCharset::Screen};

// A character in single quotes, as most assemblers take a character constant, its byte in
// `gives`.
constexpr CharacterSpelling Quoted(SourceCharset gives)
{
    return {"'", "'", gives};
}

// The machine's character sets as the assembler's own constants give them, with the setup lines
// of the strings in the header: ca65's charmap and 64tass's .enc apply to a constant too.
constexpr std::array<CharacterSpelling, SourceCharsetCount> QuotedInEachSet = {
    Quoted(SourceCharset::Ascii), Quoted(SourceCharset::Petscii), Quoted(SourceCharset::Atascii),
    Quoted(SourceCharset::Apple2), CharacterSpelling{}};

} // namespace

constexpr std::array<AssemblerTable, SourceFormatCount> Assemblers = {{
    {.name = "ca65",
     .assembleComment = "; ca65 -o OUT.o FILE && ld65 -C CFG -o OUT OUT.o, with CFG the one line below",
     .linkerConfig = true,
     // Its 65SC02 is the set of the 65C02 without the bit instructions, its 65C02 the WDC set.
     .cpuLines = {{{true, ".setcpu \"6502X\""},
                   {true, ".setcpu \"65SC02\""},
                   {true, ".setcpu \"65SC02\""},
                   {true, ".setcpu \"65C02\""},
                   {true, ".setcpu \"65C02\""}}},
     .segmentLine = ".segment \"CODE\"",
     .originPrefix = ".org $",
     .relocatedOpen = ".org $",
     .relocatedOpenEnd = "",
     .relocatedClose = ".org ",
     .resumeAfterClose = true,
     .labelSuffix = ":",
     .localLeader = '@',
     .localScopeOpen = nullptr,
     .localScopeClose = nullptr,
     .byteDirective = ".byte",
     .wordDirective = ".word",
     .wordSeparator = ",",
     .fillDirective = ".res",
     // Its .align asks ld65 to start the segment on a page, which moves the whole program;
     // under .org ca65 knows the program counter itself.
     .pageAlign = ".res (256-(*&255))&255, ",
     .programCounter = "*",
     .texts = {{{".byte"}, {".byte"}, {".byte"}, {".byte"}, {"scrcode {", " }"}}},
     .charsetSetup = {nullptr, Ca65Petscii, nullptr, Ca65Apple2, Ca65Screen},
     .asciiBeside = {"ascii {", " }"},
     // Its charmap, which the setup changes, is the one of every string.
     .setTexts = {TextAsComment, TextAsComment, TextAsComment, TextAsComment, TextAsComment},
     .literalCharsets = SameCharsets,
     .textRefuses = "",
     .petsciiLiterals = "\xDD|",
     .accumulatorOperand = "a",
     .lowByteOperator = '<',
     .highByteOperator = '>',
     .groupOpen = '(',
     .groupClose = ')',
     .forceAbsolute = {"", "a:", ""},
     .forceZeroPage = {"", "z:", ""},
     .sizesByLabel = false,
     .commentRefuses = "\n\r\xFF",
     .undocumented = Ca65Undocumented,
     .names = {Ca65Reserved, "@"},
     .noTextOpcodes = NoTextOpcodes,
     .prgCommand = "; the PRG with its load address first: the same, then (printf '%s'; cat OUT) > OUT.prg",
     .cmosReservedWords = Ca65CmosReserved,
     // Its charmap of the Apple II's text is the whole source's, plain ASCII beside it has none;
     // the screen codes' map holds only inside the macro.
     .characters = QuotedInEachSet},
    {.name = "acme",
     .assembleComment = "; acme -f plain -o OUT FILE",
     .linkerConfig = false,
     .cpuLines = {{{true, "!cpu 6510"}, {true, "!cpu 65c02"}, {true, "!cpu 65c02"}, {true, "!cpu r65c02"}, {true, "!cpu w65c02"}}},
     .segmentLine = nullptr,
     .originPrefix = "* = $",
     .relocatedOpen = "!pseudopc $",
     .relocatedOpenEnd = " {",
     .relocatedClose = "}",
     .resumeAfterClose = false,
     .labelSuffix = "",
     .localLeader = '@',
     .localScopeOpen = nullptr,
     .localScopeClose = nullptr,
     .byteDirective = "!byte",
     .wordDirective = "!word",
     .wordSeparator = ",",
     .fillDirective = "!fill",
     .pageAlign = "!align 255, 0, ",
     .programCounter = "*",
     .texts = {{{"!text"}, {"!pet"}, {"!text"}, {"!xor $80 { !text", " }", "\"", "\"", " : "}, {"!scr"}}},
     .charsetSetup = {nullptr, nullptr, nullptr, nullptr, nullptr},
     .asciiBeside = {"!text"},
     // !raw gives a string's characters as they are, under the !ct pet that a PETSCII constant
     // sets up too, which !text follows; !pet and !scr translate them.
     .setTexts = {{{"!raw"}, {"!pet"}, {"!raw"}, {"!xor $80 { !raw", " }", "\"", "\"", " : "}, {"!scr"}}},
     .literalCharsets = SameCharsets,
     .textRefuses = "",
     .petsciiLiterals = "",
     .accumulatorOperand = "",
     .lowByteOperator = '<',
     .highByteOperator = '>',
     .groupOpen = '(',
     .groupClose = ')',
     .forceAbsolute = {"+2", "", ""},
     .forceZeroPage = {"+1", "", ""},
     .sizesByLabel = false,
     .commentRefuses = "\n\r",
     .undocumented = AcmeUndocumented,
     .names = {AcmeReserved, ".@"},
     .noTextOpcodes = NoTextOpcodes,
     .prgCommand = "; the PRG with its load address first: acme -f cbm -o OUT.prg FILE",
     // A constant is raw ASCII but under !ct, which !pet and !scr leave alone; the Apple II's
     // text is the character with the high bit set by an operator. Screen codes would need a
     // block of !ct scr around the line.
     .characters = {{Quoted(SourceCharset::Ascii), Quoted(SourceCharset::Petscii), Quoted(SourceCharset::Atascii),
                     {"'", "'|$80", SourceCharset::Apple2}, {}}},
     .asciiCharacter = Quoted(SourceCharset::Ascii),
     .characterSetup = {nullptr, "\t!ct pet\t\t\t; character constants in PETSCII, as !pet writes strings\n", nullptr,
                        nullptr, nullptr}},
    {.name = "64tass",
     .assembleComment = "; 64tass --nostart -o OUT FILE",
     .linkerConfig = false,
     .cpuLines = {{{true, ".cpu \"6502i\""},
                   {true, ".cpu \"65c02\""},
                   {true, ".cpu \"65c02\""},
                   {true, ".cpu \"r65c02\""},
                   {true, ".cpu \"w65c02\""}}},
     .segmentLine = nullptr,
     .originPrefix = "* = $",
     .relocatedOpen = ".logical $",
     .relocatedOpenEnd = "",
     .relocatedClose = ".here",
     .resumeAfterClose = false,
     .labelSuffix = "",
     .localLeader = '_',
     .localScopeOpen = nullptr,
     .localScopeClose = nullptr,
     .byteDirective = ".byte",
     .wordDirective = ".word",
     .wordSeparator = ",",
     .fillDirective = ".fill",
     .pageAlign = ".align 256, ",
     .programCounter = "*",
     .texts = {{{".text"}, {".text"}, {".text"}, {".text"}, {".text", "", "scrcode(\"", "\")"}}},
     .charsetSetup = {nullptr, Tass64Petscii, nullptr, Tass64Apple2, Tass64Screen},
     .asciiBeside = {".text", "", "ascii(\"", "\")"},
     // Its encoding, which the setup changes, is the one of every string.
     .setTexts = {TextAsComment, TextAsComment, TextAsComment, TextAsComment, TextAsComment},
     .literalCharsets = SameCharsets,
     .textRefuses = "",
     .petsciiLiterals = "\xDD|",
     .accumulatorOperand = "a",
     .lowByteOperator = '<',
     .highByteOperator = '>',
     .groupOpen = '(',
     .groupClose = ')',
     .forceAbsolute = {"", "@w ", ""},
     .forceZeroPage = {"", "@b ", ""},
     .sizesByLabel = true,
     .commentRefuses = "\n\r",
     .undocumented = AcmeUndocumented,
     .names = {Tass64Reserved, "_"},
     .noTextOpcodes = NoTextOpcodes,
     .prgCommand = "; the PRG with its load address first: 64tass -o OUT.prg FILE",
     .bitNumberApart = " ",
     .rockwellNopOpcodes = Tass64RockwellNops,
     .cmosReservedWords = Tass64CmosReserved,
     // An encoding of its own is called on the character, as on the strings.
     .characters = {{Quoted(SourceCharset::Ascii), Quoted(SourceCharset::Petscii), Quoted(SourceCharset::Atascii),
                     Quoted(SourceCharset::Apple2), {"scrcode('", "')", SourceCharset::Screen}}},
     .asciiCharacter = {"ascii('", "')", SourceCharset::Ascii}},
    // dasm gives an operand forced with .b that it has not yet met three bytes on its first
    // pass, and refuses it as no byte once that has moved the label past zero page; taken as
    // its low byte, `<[L00FE+1]`, the operand is a byte on every pass, of the right value on
    // the last. A label is any name in the first column. It reads "/*" even inside a string as
    // the start of a comment that runs on to its "*/". Right after a comma in a list of words it
    // reads x, y or sp, alone or before "_", as an index register, whatever the case: a blank
    // after the comma keeps them names.
    {.name = "dasm",
     .assembleComment = "; dasm FILE -f3 -oOUT, or for a PRG with its load address first dasm FILE -f1 -oOUT.prg",
     .linkerConfig = false,
     .cpuLines = {{{true, "processor 6502"}}}, // none of the CMOS parts
     .segmentLine = nullptr,
     .originPrefix = "org $",
     .relocatedOpen = "rorg $",
     .relocatedOpenEnd = "",
     .relocatedClose = "rend",
     .resumeAfterClose = false,
     .labelSuffix = "",
     .localLeader = '.',
     .localScopeOpen = "subroutine",
     .localScopeClose = nullptr,
     .byteDirective = ".byte",
     .wordDirective = ".word",
     .wordSeparator = ", ",
     .fillDirective = "ds.b",
     .pageAlign = "align 256, ",
     .programCounter = "*",
     .texts = {{{".byte"}, {".byte"}, {".byte"}, {"dv high", "", "\"", "\"", "\n\t"}, {.directive = ";", .asComment = true}}},
     .charsetSetup = {nullptr, nullptr, nullptr, DasmApple2, nullptr},
     .asciiBeside = {".byte"},
     .setTexts = {{{".byte"}, TextAsComment, {".byte"}, TextAsComment, TextAsComment}},
     .literalCharsets = AsciiForPetscii,
     .textRefuses = "*",
     .petsciiLiterals = "",
     .accumulatorOperand = "",
     .lowByteOperator = '<',
     .highByteOperator = '>',
     .groupOpen = '[',
     .groupClose = ']',
     .forceAbsolute = {".w", "", ""},
     .forceZeroPage = {"", "<[", "]"},
     .sizesByLabel = false,
     .commentRefuses = "\n\r",
     .undocumented = DasmUndocumented,
     .names = {DasmReserved, "."},
     .noTextOpcodes = DasmNoTextOpcodes,
     // A quote before the character, none after; its own codes, as its strings are.
     .characters = {{{"'", "", SourceCharset::Ascii}, {"'", "", SourceCharset::Ascii}, {"'", "", SourceCharset::Atascii},
                     {"'", "|$80", SourceCharset::Apple2}, {}}},
     .asciiCharacter = {"'", "", SourceCharset::Ascii}},
    // xa sizes a label it has not yet met as absolute (warning that it cannot do better): a
    // backquote forces zero page, "!" absolute. In a comment it reads a colon as the start of
    // the next statement, a backslash at the end of the line as joining the next one to it, and
    // "/*" as opening a comment of its preprocessor that runs on to its "*/"; in a string, "^"
    // as the start of a control character. .aasc is ASCII whatever character set -O asks for;
    // .asc under -O HIGH gives the Apple II's text, every high bit set, and under -O PETSCREEN
    // screen codes, its numbers as they are. It
    // needs no line for a processor (the R65C02's instructions are always there, which the NMOS
    // 6502's source does not use), and has no option for a load address.
    {.name = "xa",
     .assembleComment = "; xa -o OUT FILE, or for a PRG with its load address first xa -DPRG -o OUT.prg FILE",
     .linkerConfig = false,
     .cpuLines = {{{true}, {true}, {true}, {true}, {true}}},
     .segmentLine = nullptr,
     .originPrefix = "* = $",
     .relocatedOpen = "* = $",
     .relocatedOpenEnd = "",
     .relocatedClose = "* = ",
     .resumeAfterClose = true,
     .labelSuffix = ":",
     .localLeader = '\0',
     .localScopeOpen = ".(",
     .localScopeClose = ".)",
     .byteDirective = ".byt",
     .wordDirective = ".word",
     .wordSeparator = ",",
     .fillDirective = ".dsb",
     // Its .align refuses the absolute mode that `* =` sets ("Illegal segment").
     .pageAlign = ".dsb (256-(*&255))&255, ",
     .programCounter = "*",
     .texts = {{{".aasc"}, {".aasc"}, {".aasc"}, {".asc"}, {".asc"}}},
     .charsetSetup = {nullptr, nullptr, nullptr, nullptr, nullptr},
     .asciiBeside = {".aasc"},
     // .aasc is ASCII whatever -O asks for; .asc is what -O asks for.
     .setTexts = {{{".aasc"}, TextAsComment, {".aasc"}, TextAsComment, TextAsComment}},
     .literalCharsets = AsciiForPetscii,
     .textRefuses = "^",
     .petsciiLiterals = "",
     .accumulatorOperand = "",
     .lowByteOperator = '<',
     .highByteOperator = '>',
     .groupOpen = '(',
     .groupClose = ')',
     .forceAbsolute = {"", "!", ""},
     .forceZeroPage = {"", "`", ""},
     .sizesByLabel = false,
     .commentRefuses = "\n\r:\\*",
     .undocumented = AcmeUndocumented,
     .names = {XaReserved, ""},
     .noTextOpcodes = {},
     .undocumentedAsData = true,
     .loadAddressBefore = "#ifdef PRG\n\t.word $",
     .loadAddressAfter = "\n#endif\n",
     .charsetCommands = {nullptr, nullptr, nullptr,
                         "; xa -O HIGH -o OUT FILE, or for a PRG with its load address first xa -O HIGH -DPRG -o OUT.prg FILE",
                         "; xa -O PETSCREEN -o OUT FILE, or for a PRG with its load address first xa -O PETSCREEN -DPRG -o "
                         "OUT.prg FILE"},
     .bitNumberApart = " #",
     .cmosNoTextOpcodes = XaCmosNoTextOpcodes,
     // -O translates a constant as it does .asc: the Apple II's text under HIGH, where plain
     // ASCII has no constant, and screen codes under PETSCREEN.
     .characters = {{Quoted(SourceCharset::Ascii), Quoted(SourceCharset::Ascii), Quoted(SourceCharset::Atascii),
                     Quoted(SourceCharset::Apple2), Quoted(SourceCharset::Screen)}},
     .screenCommandCharacters = true},
}};

bool ParseSourceFormat(std::string_view text, SourceFormat &format)
{
    for (std::size_t i = 0; i < Assemblers.size(); ++i)
        if (text == Assemblers[i].name) {
            format = static_cast<SourceFormat>(i);
            return true;
        }
    return false;
}

std::string_view SourceFormatName(SourceFormat format)
{
    return TableOf(format).name;
}
