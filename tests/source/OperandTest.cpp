// Operands as a reader wants them: a name covers its bytes (`sta CINV+1`, `inc ptr1+1` for a
// zero-page pointer), sizes are no places, a zero-page name stands only where the value is a
// zero-page address, and a data word is a label only where it is known to hold an address.
// Each written for ca65 and compared, and assembled back by all three assemblers.

#include "Assemble.h"

#include "Lister.h"
#include "PlatformSourceNames.h"
#include "ProgramLoader.h"
#include "Trace.h"

#include <memory>
#include <sstream>
#include <tuple>
#include <vector>

namespace {

using OperandSource = SourceFolderTest;

TEST_F(OperandSource, NamesCoverTheirBytesAndStandOnlyForPlaces)
{
    const auto state = ProgramAt(0xC000, {
                                             0x8D, 0x14, 0x03, // sta CINV
                                             0x8E, 0x15, 0x03, // stx CINV+1: the vector is two bytes
                                             0xB1, 0x0A,       // lda (ptr1),y: a pointer
                                             0xE6, 0x0B,       // inc ptr1+1
                                             0xA5, 0x0D,       // lda zp_0d: __HEADER_SIZE__ is a size, no name
                                             0x4C, 0x02, 0x00, // jmp $0002: no place in zero page
                                             0xAD, 0x02, 0x00, // lda $0002 absolute: a label's name, no place
                                             0x8D, 0x01, 0x00, // sta R6510 absolute: the machine's register
                                             0xA5, 0x03,       // lda sp+1: a name of the program's own covers
                                                               // the byte after it that has no name
                                             0xA5, 0x91,       // lda zp_91: a machine's name has its size (ST, one byte)
                                         });
    SourceNames names;
    std::string problem;
    ASSERT_TRUE(AddSourceName(names, 0x0A, "ptr1", problem));
    ASSERT_TRUE(AddSourceName(names, 0x02, "sp", problem));
    ASSERT_TRUE(AddSourceName(names, 0x0D, "__HEADER_SIZE__", problem));
    ASSERT_TRUE(AddPlatformNames(names, "c64"));
    const std::string text = SourceText(*state, names, {}, {});
    EXPECT_EQ(Body(text), "\tsta CINV\n"
                          "\tstx CINV+1\n"
                          "\tlda (ptr1),y\n"
                          "\tinc ptr1+1\n"
                          "\tlda zp_0d\n"
                          "\tjmp $0002\n"
                          "\n"
                          "\tlda a:$0002\n"
                          "\tsta a:R6510\n"
                          "\tlda sp+1\n"
                          "\tlda zp_91\n");
    EXPECT_EQ(text.find("__HEADER_SIZE__"), std::string::npos);
    for (SourceFormat format : AllFormats)
        ExpectRoundTrip(*state, names, format, dir, "names with widths");
}

// The VIC-II's screen, its sprite pointers and the colour RAM, where the C64 and the C128 have
// them from the start: a name plus the offset into it, the bytes between screen and sprite
// pointers a number.
TEST_F(OperandSource, ScreenColourAndSpritePointersTakeTheMachinesNames)
{
    const auto state = ProgramAt(0xC000, {
                                             0x9D, 0x28, 0x04, // sta SCREEN_RAM+40,x
                                             0x99, 0xE7, 0x07, // sta SCREEN_RAM+999,y: its last byte
                                             0x8D, 0xE8, 0x07, // sta $07E8: none of the screen's
                                             0x8D, 0xFA, 0x07, // sta SPRITE_PTRS+2
                                             0x8D, 0x00, 0xD8, // sta COLOR_RAM
                                             0xAD, 0xE7, 0xDB, // lda COLOR_RAM+999
                                             0x60,
                                         });
    const char *const body = "\tsta SCREEN_RAM+40,x\n"
                             "\tsta SCREEN_RAM+999,y\n"
                             "\tsta $07E8\n"
                             "\tsta SPRITE_PTRS+2\n"
                             "\tsta COLOR_RAM\n"
                             "\tlda COLOR_RAM+999\n"
                             "\trts\n\n";
    for (const char *machine : {"c64", "c128"}) {
        SCOPED_TRACE(machine);
        SourceNames names;
        ASSERT_TRUE(AddPlatformNames(names, machine));
        EXPECT_EQ(Body(SourceText(*state, names, {}, {})), body);
        for (SourceFormat format : AllFormats)
            ExpectRoundTrip(*state, names, format, dir, "screen memory");
    }
}

TEST_F(OperandSource, DataWordsAreLabelsOnlyWhereKnownToBeAddresses)
{
    auto state = ProgramAt(0xC000, {0x60, 0x00, 0xC0, 0x02, 0x00, 0x00, 0xC0});
    SetMark(state->markMap, 0xC001, MarkKind::Word);
    SetMark(state->markMap, 0xC003, MarkKind::Word);
    SetMark(state->markMap, 0xC005, MarkKind::Word);
    SourceNames names;
    std::string problem;
    ASSERT_TRUE(AddSourceName(names, 0x02, "sp", problem));
    SourceOptions options;
    EXPECT_EQ(Body(SourceText(*state, names, {}, options)), "LC000:\n\trts\n\n\t.word LC000,$0002,LC000\n")
        << "with nothing known, every word is an address; a zero-page name is none";
    options.addressWords = std::vector<std::uint16_t>{0xC005};
    EXPECT_EQ(Body(SourceText(*state, names, {}, options)), "LC000:\n\trts\n\n\t.word $C000,$0002,LC000\n");
    for (SourceFormat format : AllFormats) {
        options.format = format;
        const Assembled assembled = Assemble(format, SourceText(*state, names, {}, options), dir);
        EXPECT_TRUE(assembled.ok) << assembled.log;
        EXPECT_EQ(assembled.bytes, RangeBytes(*state)) << SourceFormatName(format);
    }
}

TEST_F(OperandSource, AddressPairsAreTheHalvesOfTheirPlace)
{
    auto state = ProgramAt(0xC000, {
                                       0xA2, 0x1E, 0xA0, 0xC0, // ldx #<LC01E / ldy #>LC01E: the name
                                       0x20, 0xBD, 0xFF,       // jsr SETNAM, which takes it in X/Y
                                       0xA9, 0x00, 0x85, 0xFB, // lda #<buffer / sta $FB
                                       0xA9, 0x40, 0x85, 0xFC, // lda #>buffer / sta $FC
                                       0xB1, 0xFB,             // lda ($FB),y: a pointer
                                       0xA9, 0x01, 0xA2, 0x00, // 1 is no address
                                       0xA9, 0x20, 0xA0, 0xD0, // nor a machine's register
                                       0xA9, 0x01, 0xA2, 0xC1, // nor a place past the range with no name
                                       0x60,                   // rts
                                       'H', 'e', 'l', 'l', 'o', 0,
                                   });
    for (std::int32_t a = 0xC01E; a < 0xC024; ++a)
        SetMark(state->markMap, a, MarkKind::Byte);
    SourceNames names;
    std::string problem;
    ASSERT_TRUE(AddSourceName(names, 0x4000, "buffer", problem));
    ASSERT_TRUE(AddPlatformNames(names, "c64"));
    EXPECT_EQ(Body(SourceText(*state, names, {}, {})), "\tldx #<LC01E\n"
                                                       "\tldy #>LC01E\n"
                                                       "\tjsr SETNAM\n"
                                                       "\tlda #<buffer\n"
                                                       "\tsta ptr_fb\n"
                                                       "\tlda #>buffer\n"
                                                       "\tsta ptr_fb+1\n"
                                                       "\tlda (ptr_fb),y\n"
                                                       "\tlda #$01\n"
                                                       "\tldx #$00\n"
                                                       "\tlda #$20\n"
                                                       "\tldy #$D0\n"
                                                       "\tlda #$01\n"
                                                       "\tldx #$C1\n"
                                                       "\trts\n\n"
                                                       "LC01E:\n"
                                                       "\t.byte \"Hello\",$00\n");
    for (SourceFormat format : AllFormats)
        ExpectRoundTrip(*state, names, format, dir, "address pairs");
}

// Two immediate loads are the halves of one address only where the code uses them as one:
// passed on together in A/X, A/Y or X/Y to a routine that takes an address there, stored to
// neighbouring addresses that the program goes through, or found by the tracer. Each case
// builds $0400, which has a name, and ends in RTS. The ROM routines' names say in which
// registers they take an address, as a machine's table does: STROUT in A/Y, PUTAX in A/X,
// SETNAM in X/Y; $AB3E has no name.
TEST_F(OperandSource, AddressPairsAreOnlyLoadsUsedAsOneAddress)
{
    struct Case {
        const char *what;
        std::vector<std::uint8_t> bytes;
        const char *body; // before the rts
        bool traced = false; // the tracer reports the two loads as a pair
    };
    const Case cases[] = {
        {"the second value goes to the stack pointer (NES)",
         {0xA2, 0x00, 0x8E, 0x17, 0x40, 0xA2, 0x04, 0x9A},
         "\tldx #$00\n\tstx APU_FRAME\n\tldx #$04\n\ttxs\n"},
        {"stores to $4000 and $4002, no neighbours (UxROM)",
         {0xA9, 0x00, 0x8D, 0x00, 0x40, 0xA9, 0x04, 0x8D, 0x02, 0x40},
         "\tlda #$00\n\tsta SQ1_VOL\n\tlda #$04\n\tsta SQ1_LO\n"},
        {"one register stored to N and N+1, gone through", {0xA9, 0x00, 0x85, 0xFB, 0xA9, 0x04, 0x85, 0xFC, 0xB1, 0xFB},
         "\tlda #<buffer\n\tsta ptr_fb\n\tlda #>buffer\n\tsta ptr_fb+1\n\tlda (ptr_fb),y\n"},
        {"one register stored to N and N+1 that nothing goes through: two numbers",
         {0xA9, 0x00, 0x85, 0xFB, 0xA9, 0x04, 0x85, 0xFC}, "\tlda #$00\n\tsta zp_fb\n\tlda #$04\n\tsta zp_fc\n"},
        {"A/X stored to N+1 and N, jumped through",
         {0xA9, 0x00, 0xA2, 0x04, 0x8E, 0x15, 0x03, 0x8D, 0x14, 0x03, 0x6C, 0x14, 0x03},
         "\tlda #<buffer\n\tldx #>buffer\n\tstx $0315\n\tsta $0314\n\tjmp ($0314)\n\n"},
        {"the page indexed before the store",
         {0xA9, 0x00, 0x85, 0xFB, 0xA9, 0x04, 0x18, 0x65, 0x02, 0x85, 0xFC, 0xB1, 0xFB},
         "\tlda #<buffer\n\tsta ptr_fb\n\tlda #>buffer\n\tclc\n\tadc zp_02\n\tsta ptr_fb+1\n\tlda (ptr_fb),y\n"},
        {"an offset added to the address in A/X", {0xA9, 0x00, 0xA2, 0x04, 0x18, 0x65, 0x02, 0x90, 0x01, 0xE8},
         "\tlda #<buffer\n\tldx #>buffer\n\tclc\n\tadc zp_02\n\tbcc LC00A\n\tinx\nLC00A:\n"},
        {"A/Y into a call", {0xA9, 0x00, 0xA0, 0x04, 0x20, 0x1E, 0xAB},
         "\tlda #<buffer\n\tldy #>buffer\n\tjsr STROUT\n"},
        {"A/X into a call of a routine that takes an address in A/Y: numbers", {0xA9, 0x00, 0xA2, 0x04, 0x20, 0x1E, 0xAB},
         "\tlda #$00\n\tldx #$04\n\tjsr STROUT\n"},
        {"A/X into a call of a routine that no table describes: numbers", {0xA9, 0x00, 0xA2, 0x04, 0x20, 0x3E, 0xAB},
         "\tlda #$00\n\tldx #$04\n\tjsr $AB3E\n"},
        {"X/Y into a call, Y counted on in between", {0xA2, 0x00, 0xA0, 0x04, 0xA9, 0x05, 0x20, 0xBD, 0xFF},
         "\tldx #<buffer\n\tldy #>buffer\n\tlda #$05\n\tjsr SETNAM\n"},
        {"A/X into a call, Y counted on in between", {0xA9, 0x00, 0xA2, 0x04, 0xC8, 0x4C, 0x2E, 0xAB},
         "\tlda #<buffer\n\tldx #>buffer\n\tiny\n\tjmp PUTAX\n\n"},
        {"the low half in zero page, the high one in Y into a call",
         {0xA0, 0x00, 0x84, 0x0A, 0xA0, 0x04, 0x20, 0x3E, 0xAB},
         "\tldy #<buffer\n\tsty zp_0a\n\tldy #>buffer\n\tjsr $AB3E\n"},
        {"X low and A high are A/X the other way round", {0xA2, 0x00, 0xA9, 0x04, 0x20, 0x2E, 0xAB},
         "\tldx #$00\n\tlda #$04\n\tjsr PUTAX\n"},
        {"Y an index, not a half", {0xA0, 0x00, 0xA2, 0x04, 0xB1, 0xFB},
         "\tldy #$00\n\tldx #$04\n\tlda (ptr_fb),y\n"},
        {"the low half overwritten before the call", {0xA9, 0x00, 0xA2, 0x04, 0xA9, 0x07, 0x20, 0x1E, 0xAB},
         "\tlda #$00\n\tldx #$04\n\tlda #$07\n\tjsr STROUT\n"},
        {"the high half first in X, the low in A: a number as compilers load one, outside the range",
         {0xA2, 0x04, 0xA9, 0x00, 0x20, 0x1E, 0xAB}, "\tldx #$04\n\tlda #$00\n\tjsr STROUT\n"},
        {"the high half first in Y: an offset or a count, as compiled code loads it",
         {0xA0, 0x04, 0xA2, 0x00, 0x20, 0x3E, 0xAB}, "\tldy #$04\n\tldx #$00\n\tjsr $AB3E\n"},
        {"a count in A for the call, then X/Y (SETNAM)", {0xA9, 0x05, 0xA2, 0x00, 0xA0, 0x04, 0x20, 0xBD, 0xFF},
         "\tlda #$05\n\tldx #<buffer\n\tldy #>buffer\n\tjsr SETNAM\n"},
        {"the high half of a pair stored that has no place starts no other pair (cc65's start)",
         {0xA9, 0x00, 0xA2, 0xD0, 0x85, 0x02, 0x86, 0x03, 0xA9, 0x04, 0x20, 0xD2, 0xFF},
         "\tlda #$00\n\tldx #$D0\n\tsta zp_02\n\tstx zp_03\n\tlda #$04\n\tjsr $FFD2\n"},
        {"the high half first, stored to N+1 and then the low to N",
         {0xA9, 0x04, 0x85, 0xFC, 0xA9, 0x00, 0x85, 0xFB, 0x81, 0xFB},
         "\tlda #>buffer\n\tsta ptr_fb+1\n\tlda #<buffer\n\tsta ptr_fb\n\tsta (ptr_fb,x)\n"},
        {"the first stored to N, the second to N+1, neither a low half of $0400",
         {0xA9, 0x04, 0x85, 0xFB, 0xA9, 0x00, 0x85, 0xFC}, "\tlda #$04\n\tsta zp_fb\n\tlda #$00\n\tsta zp_fc\n"},
        {"the high half first, overwritten before the call", {0xA2, 0x04, 0xA9, 0x00, 0xA2, 0x07, 0x20, 0x1E, 0xAB},
         "\tldx #$04\n\tlda #$00\n\tldx #$07\n\tjsr STROUT\n"},
        {"the high half first, then a value for the stack pointer", {0xA2, 0x04, 0x8E, 0x17, 0x40, 0xA2, 0x00, 0x9A},
         "\tldx #$04\n\tstx APU_FRAME\n\tldx #$00\n\ttxs\n"},
        {"stores to two registers the tracer found building an address",
         {0xA9, 0x00, 0x8D, 0x00, 0x40, 0xA9, 0x04, 0x8D, 0x02, 0x40},
         "\tlda #<buffer\n\tsta SQ1_VOL\n\tlda #>buffer\n\tsta SQ1_LO\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = c.bytes;
        bytes.push_back(0x60);
        const auto state = ProgramAt(0xC000, bytes);
        SourceNames names;
        std::string problem;
        ASSERT_TRUE(AddSourceName(names, 0x0400, "buffer", problem));
        ASSERT_TRUE(AddPlatformNames(names, "nes"));
        for (const auto &[address, name, in] : {std::tuple{0xAB1E, "STROUT", AddressRegisters::AY},
                                               std::tuple{0xAB2E, "PUTAX", AddressRegisters::AX},
                                               std::tuple{0xFFBD, "SETNAM", AddressRegisters::XY}}) {
            ASSERT_TRUE(AddSourceName(names, address, name, problem));
            names.entries.back().addressIn = in;
        }
        SourceOptions options;
        if (c.traced)
            options.codePointers = {{0xC001, 0xC006, 0x0400, 0}};
        EXPECT_EQ(Body(SourceText(*state, names, {}, options)), std::string(c.body) + "\trts\n\n");
        for (SourceFormat format : AllFormats) {
            options.format = format;
            const Assembled assembled = Assemble(format, SourceText(*state, names, {}, options), dir);
            EXPECT_TRUE(assembled.ok) << SourceFormatName(format) << ": " << assembled.log;
            EXPECT_EQ(assembled.bytes, RangeBytes(*state)) << SourceFormatName(format);
        }
    }
}

// Above a label of code, every instruction that refers into it, by mnemonic, each by its
// address, the lines wrapped; the statements the same as without them.
TEST_F(OperandSource, CrossReferencesNameEveryCallerAndWrap)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 40; ++i)
        bytes.insert(bytes.end(), {0x20, 0x00, 0xC1}); // jsr $C100
    bytes.insert(bytes.end(), {0xEE, 0x01, 0xC1});     // inc $C101: into the routine's second byte
    bytes.insert(bytes.end(), {0x4C, 0x00, 0xC1});     // jmp $C100
    bytes.resize(0x100, 0xEA);
    bytes.insert(bytes.end(), {0xA9, 0x00, 0x60});     // $C100: lda #$00 / rts
    const auto state = ProgramAt(0xC000, bytes);
    SourceOptions options;
    options.crossReferences = true;
    const std::string text = SourceText(*state, {}, {}, options);
    const std::string label = "\nLC100:\n";
    const std::size_t at = text.find(label);
    ASSERT_NE(at, std::string::npos) << text;
    // The comment lines right above the label.
    std::size_t from = at;
    while (from > 0 && text[text.rfind('\n', from - 1) + 1] == ';')
        from = text.rfind('\n', from - 1);
    std::istringstream comment(text.substr(from + 1, at - from));
    std::string line, all;
    int lines = 0;
    while (std::getline(comment, line)) {
        EXPECT_LE(line.size(), 96u) << line;
        all += line + "\n";
        ++lines;
    }
    EXPECT_GT(lines, 2) << all;
    EXPECT_EQ(all.rfind("; jsr from $C000 $C003", 0), 0u) << all;
    for (int i = 0; i < 40; ++i)
        EXPECT_NE(all.find("$" + Hex4(0xC000 + 3 * i)), std::string::npos) << i << "\n" << all;
    EXPECT_NE(all.find("inc from $C078"), std::string::npos) << all;
    EXPECT_NE(all.find("jmp from $C07B"), std::string::npos) << all;
    options.crossReferences = false;
    const std::string plain = SourceText(*state, {}, {}, options);
    std::string stripped;
    std::istringstream lines2(text);
    while (std::getline(lines2, line))
        if (line.rfind(';', 0) != 0)
            stripped += line + "\n";
    EXPECT_EQ(Body(stripped), Body(plain));
    for (SourceFormat format : AllFormats)
        ExpectRoundTrip(*state, {}, format, dir, "cross-references", true);
}

// The marks file's hints for source, through the lister: a comment line above a row, text where
// the analysis alone would see none, a label's size, a warning for a label inside an item with
// its file and line, and every name in force saved as VICE label lines.
TEST_F(OperandSource, MarksFilesGiveCommentsTextSizesAndSaveLabels)
{
    const std::string program = dir + "/hints.prg";
    // Load address $C000: lda $FB / ldx $FC / rts, then "ab" and 1, 2 (no text to the analysis).
    WriteWholeFile(program, std::string("\x00\xC0\xA5\xFB\xA6\xFC\x60" "ab\x01\x02", 11));
    WriteWholeFile(dir + "/hints.marks", "byte $C005-$C008\n"
                                         "text $C005-$C006\n"
                                         "comment $C000 the entry\n"
                                         "label $FB pointer 2\n"
                                         "label $C001 inside\n");
    std::string out, err;
    ASSERT_EQ(RunLister({"--format", "ca65", "--marks", dir + "/hints.marks", "--save-labels", dir + "/hints.lbl",
                         "-o", dir + "/hints.s", program},
                        out, err),
              0)
        << err;
    EXPECT_EQ(err, dir + "/hints.marks:5: warning: $C001 lies inside an item; the label inside names nothing\n");
    const std::string source = ReadWholeFile(dir + "/hints.s");
    EXPECT_EQ(Body(source), "; the entry\n"
                            "LC000:\n"
                            "\tlda pointer\n"
                            "\tldx pointer+1\n"
                            "\trts\n\n"
                            "\t.byte \"ab\"\n"
                            "\t.byte $01,$02\n");
    EXPECT_EQ(ReadWholeFile(dir + "/hints.lbl"), "al C:00FB .pointer\nal C:C001 .inside\n");
    const Assembled assembled = Assemble(SourceFormat::Ca65, source, dir);
    EXPECT_TRUE(assembled.ok) << assembled.log;
    EXPECT_EQ(assembled.bytes, std::string("\xA5\xFB\xA6\xFC\x60" "ab\x01\x02", 9));
}

// The header names the input and its range, and says how to build the whole PRG, its load
// address first: each assembler's command gives back the file itself.
TEST_F(OperandSource, HeaderSaysHowToBuildTheWholePrg)
{
    const std::string program = dir + "/whole.prg";
    const std::string bytes("\x01\x08\xA9\x01\x8D\x20\xD0\x60", 8);
    WriteWholeFile(program, bytes);
    // dasm and xa say it in their first line, with an option of their own.
    for (SourceFormat format : {SourceFormat::Ca65, SourceFormat::Acme, SourceFormat::Tass64}) {
        const std::string name(SourceFormatName(format));
        std::string out, err;
        ASSERT_EQ(RunLister({"--format", name, program}, out, err), 0) << err;
        EXPECT_NE(out.find("\n; input: " + program + " (PRG), $0801-$0806 loaded\n"), std::string::npos) << out;
        const std::size_t at = out.find("; the PRG with its load address first: ");
        ASSERT_NE(at, std::string::npos) << out;
        WriteWholeFile(dir + "/whole.src", out);
        std::string command;
        if (format == SourceFormat::Ca65) {
            WriteWholeFile(dir + "/whole.cfg", out.substr(out.find('\n') + 3, out.find('\n', out.find('\n') + 1) - out.find('\n') - 3) + "\n");
            command = "cd '" + dir + "' && ca65 -o whole.o whole.src && ld65 -C whole.cfg -o whole.bin whole.o && (printf '\\001\\010'; cat whole.bin) > whole.out";
            EXPECT_NE(out.find("(printf '\\001\\010'; cat OUT) > OUT.prg"), std::string::npos) << out;
        } else if (format == SourceFormat::Acme) {
            command = "cd '" + dir + "' && acme -f cbm -o whole.out whole.src";
        } else {
            command = "cd '" + dir + "' && 64tass -q -o whole.out whole.src";
        }
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(ReadWholeFile(dir + "/whole.out"), bytes) << name;
    }
}

// The tracer's tables of RTS dispatch, written as the addresses they build: split tables of the
// high and low bytes of each routine less one, and words of each routine less one.
TEST_F(OperandSource, TracedAddressTablesAreTheirRoutines)
{
    const std::string program = dir + "/dispatch.prg";
    const std::string command = "acme -f cbm -o '" + program + "' '" FIXTURES "/../trace/programs/dispatch.a'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    auto state = std::make_unique<ProgramState>();
    LoaderDialogs dialogs;
    dialogs.showMessage = [](const std::string &message) { ADD_FAILURE() << message; };
    ASSERT_TRUE(LoadProgramFile(*state, program, dialogs));
    const TraceFindings findings = TraceProgram(*state, {});
    ASSERT_FALSE(findings.splitTables.empty());
    ASSERT_FALSE(findings.wordTables.empty());
    SourceOptions options;
    options.splitTables = findings.splitTables;
    options.wordTables = findings.wordTables;
    const std::string text = SourceText(*state, {}, {}, options);
    EXPECT_NE(text.find("\t.byte >(L0834-1)\n\t.byte >(L0838-1)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t.byte <(L0834-1)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t.word L0855-1\n\t.word L0863-1\n"), std::string::npos) << text;
    for (SourceFormat format : AllFormats) {
        options.format = format;
        const Assembled assembled = Assemble(format, SourceText(*state, {}, {}, options), dir);
        EXPECT_TRUE(assembled.ok) << SourceFormatName(format) << ": " << assembled.log;
        EXPECT_EQ(assembled.bytes, RangeBytes(*state)) << SourceFormatName(format);
    }
}

// Inside the range a machine's name is the label of its item, one name whatever the instruction
// does: a store to POKEY's $D201 there is `sta POT1`, not its name for writing, AUDC1, which
// nothing defines (a random image found it).
TEST_F(OperandSource, InsideTheRangeANameForWritingIsTheLabel)
{
    const auto state = ProgramAt(0xD1FD, {0x8D, 0x01, 0xD2, 0xEA, 0xEE, 0x02, 0xD2, 0x60});
    SourceNames names;
    ASSERT_TRUE(AddPlatformNames(names, "atari"));
    const std::string body = Body(SourceText(*state, names, {}, {}));
    EXPECT_NE(body.find("\tsta POT1\n"), std::string::npos) << body;
    EXPECT_NE(body.find("\tinc POT1+1\n"), std::string::npos) << body; // into the item at $D201
    for (SourceFormat format : AllFormats)
        ExpectRoundTrip(*state, names, format, dir, "names for writing inside the range");
}

} // namespace

// A C64 program behind its BASIC line, traced: the SYS digits read as text, the closing null
// link is no address, nor is a jump target below $100 (so no D6510 for $0000, where nothing
// writes the name), and an indirect jump's zero-page vector is a place that takes its name.
TEST_F(OperandSource, BasicLineAndIndirectVectorReadAsWritten)
{
    const std::string program = dir + "/basic.prg";
    const std::string labels = dir + "/basic.lbl";
    const std::string bytes = std::string("\x01\x08\x0B\x08\x0A\x00\x9E" "2061\x00\x00\x00", 14) +
                              std::string("\xEE\x20\xD0\x20\x00\x00\x6C\xFB\x00", 9); // inc EXTCOL /
                                                                                 // jsr $0000 / jmp (vec)
    WriteWholeFile(program, bytes);
    WriteWholeFile(labels, "vec = $FB\n");
    const std::pair<SourceFormat, const char *> sysLines[] = {
        {SourceFormat::Ca65, "\t.byte $9E,\"2061\",$00\n"}, {SourceFormat::Acme, "\t!pet $9E,\"2061\",$00\n"},
        {SourceFormat::Tass64, "\t.text $9E,\"2061\",$00\n"}, {SourceFormat::Dasm, "\t.byte $9E,\"2061\",$00\n"},
        {SourceFormat::Xa, "\t.aasc $9E,\"2061\",$00\n"}};
    for (const auto &[format, sysLine] : sysLines) {
        SCOPED_TRACE(SourceFormatName(format));
        std::string out, err;
        ASSERT_EQ(RunLister({"--trace", "--format", std::string(SourceFormatName(format)), "--labels", labels, program},
                            out, err),
                  0)
            << err;
        EXPECT_NE(out.find(sysLine), std::string::npos) << out;
        EXPECT_NE(out.find("$0000\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("D6510"), std::string::npos) << out;
        EXPECT_NE(out.find("\tjmp (vec)\n"), std::string::npos) << out;
        EXPECT_NE(out.find("\tjsr $0000\n"), std::string::npos) << out; // a jump target, no place: no D6510
        const Assembled assembled = Assemble(format, out, dir);
        EXPECT_TRUE(assembled.ok) << assembled.log;
        EXPECT_EQ(assembled.bytes, bytes.substr(2)) << out;
    }
}
