// The analysis of data as a reader sees it: several bytes to a statement, fills, word lists,
// strings in the machine's character set, a new statement at every label, a blank line where a
// routine ends; each case written for ca65 and compared line by line, and every case, and
// random strings in random images, assembled back by all three assemblers.

#include "Assemble.h"
#include "ScreenText.h"

#include <memory>
#include <vector>

namespace {

// A program at $C000: code first (it refers where the case needs a label), then data under
// byte marks, or word marks where `words` says so.
struct DataCase {
    const char *what;
    std::vector<std::uint8_t> code;
    std::vector<std::uint8_t> data;
    SourceCharset charset;
    const char *expected; // the ca65 source after ".org $C000"; nullptr where it holds no string
    bool words = false;
};

std::unique_ptr<ProgramState> StateOf(const DataCase &c)
{
    auto state = std::make_unique<ProgramState>();
    std::vector<std::uint8_t> bytes = c.code;
    bytes.insert(bytes.end(), c.data.begin(), c.data.end());
    std::copy(bytes.begin(), bytes.end(), state->addressSpace.begin() + 0xC000);
    state->range = {0xC000, 0xC000 + static_cast<std::int32_t>(bytes.size())};
    for (std::size_t i = 0; i < c.data.size(); i += c.words ? 2 : 1)
        SetMark(state->markMap, 0xC000 + static_cast<std::int32_t>(c.code.size() + i), c.words ? MarkKind::Word : MarkKind::Byte);
    return state;
}

std::vector<std::uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Text as the Apple II keeps it, every high bit set.
std::vector<std::uint8_t> High(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    for (char c : text)
        bytes.push_back(static_cast<std::uint8_t>(c | 0x80));
    return bytes;
}

std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> pieces)
{
    std::vector<std::uint8_t> all;
    for (const auto &piece : pieces)
        all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

std::vector<std::uint8_t> Counting(int from, int count)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<std::uint8_t>(from + i));
    return bytes;
}

const std::vector<DataCase> &DataCases()
{
    static const std::vector<DataCase> cases = {
        {"sixteen bytes to a statement, a new one at a label, a blank line after the routine",
         {0xAD, 0x0A, 0xC0, 0x60}, Counting(1, 26), SourceCharset::Ascii,
         "\tlda LC00A\n\trts\n\n"
         "\t.byte $01,$02,$03,$04,$05,$06\n"
         "LC00A:\n"
         "\t.byte $07,$08,$09,$0A,$0B,$0C,$0D,$0E,$0F,$10,$11,$12,$13,$14,$15,$16\n"
         "\t.byte $17,$18,$19,$1A\n"},
        {"a run of eight or more of one value is a fill, seven are bytes",
         {}, Join({{1, 2}, std::vector<std::uint8_t>(20, 0xFF), {3}, std::vector<std::uint8_t>(7, 0)}),
         SourceCharset::Ascii,
         "\t.byte $01,$02\n"
         "\t.res 20, $FF\n"
         "\t.byte $03,$00,$00,$00,$00,$00,$00,$00\n"},
        {"words eight to a statement, a new one where the program refers into a word",
         {0xAD, 0x09, 0xC0, 0x4C, 0x00, 0xC0}, Counting(0x10, 24), SourceCharset::Ascii,
         "; jmp from $C003\nLC000:\n\tlda LC008+1\n\tjmp LC000\n\n"
         "\t.word $1110\n"
         "LC008:\n"
         "\t.word $1312,$1514,$1716,$1918,$1B1A,$1D1C,$1F1E,$2120\n"
         "\t.word $2322,$2524,$2726\n",
         true},
        {"ASCII text ended by a zero, a quote and a backslash as numbers",
         {}, Join({Bytes("Say \"hi\\\" now"), {0}}), SourceCharset::Ascii,
         "\t.byte \"Say \",$22,\"hi\",$5C,$22,\" now\",$00\n"},
        {"a length byte before the text, a last character with its high bit set",
         {}, Join({{5}, Bytes("Hello"), Bytes("LIS"), {'T' | 0x80}, Bytes("RUN"), {'S' | 0x80}, Bytes("PEE"), {'K' | 0x80}}),
         SourceCharset::Ascii,
         "\t.byte $05,\"Hello\"\n"
         "\t.byte \"LIS\",$D4\n"
         "\t.byte \"RUN\",$D3\n"
         "\t.byte \"PEE\",$CB\n"},
        {"a line of text per statement, a short string beside text, small numbers and lone letters no text",
         {}, Join({Bytes("First line\rSecond line\r"), {0}, Bytes("ab"), {0}, {1, 2, 3, 'a', 'b', 0}}),
         SourceCharset::Ascii,
         "\t.byte \"First line\",$0D\n"
         "\t.byte \"Second line\",$0D,$00\n"
         "\t.byte \"ab\",$00\n"
         "\t.byte $01,$02,$03,$61,$62,$00\n"},
        {"PETSCII: small letters at $41, capitals at $C1, colour and line end codes inside",
         {}, {0x93, 0x05, 0xC8, 0x45, 0x4C, 0x4C, 0x4F, 0x20, 0xD7, 0x4F, 0x52, 0x4C, 0x44, 0x21, 0x0D, 0x00},
         SourceCharset::Petscii,
         "\t.byte $93,$05,\"Hello World!\",$0D,$00\n"},
        {"ATASCII: ended by its line end",
         {}, Join({Bytes("READY"), {0x9B}, Bytes("Press START"), {0x9B}}), SourceCharset::Atascii,
         "\t.byte \"READY\",$9B\n"
         "\t.byte \"Press START\",$9B\n"},
        {"the Apple II: every high bit set, a line end and a zero; a length byte before it; a quote a number",
         {}, Join({High("HELLO WORLD!"), {0x8D}, High("PRESS ANY KEY"), {0x8D, 0x00}, {9}, High("GAME OVER"),
                   High("SAY "), {0xA2}, High("HI"), {0xA2, 0x00}}),
         SourceCharset::Apple2,
         "\t.byte \"HELLO WORLD!\",$8D\n"
         "\t.byte \"PRESS ANY KEY\",$8D,$00\n"
         "\t.byte $09,\"GAME OVER\"\n"
         "\t.byte \"SAY \",$A2,\"HI\",$A2,$00\n"},
        {"the Apple II: plain ASCII beside its text reads as ASCII; short text ended by a zero where referred to",
         {0xAD, 0x13, 0xC0, 0xAD, 0x15, 0xC0, 0x60}, Join({Bytes("Prodos"), {0}, High("DISK"), {0}, High("2"), {0},
                                                  High("I/O ERR"), {0}}),
         SourceCharset::Apple2,
         "\tlda LC013\n\tlda LC015\n\trts\n\n"
         "\tascii { \"Prodos\",$00 }\n"
         "\t.byte \"DISK\",$00\n"
         "LC013:\n"
         "\t.byte $B2,$00\n"
         "LC015:\n"
         "\t.byte \"I/O ERR\",$00\n"},
        {"the Apple II: a table of values $80-$FF is no text, nor one of letters that read as no words",
         {}, Join({Counting(0x80, 0x80), {0xC1, 0xD8, 0xE2, 0xC4, 0xA0, 0xCB, 0xEC, 0xD1, 0x00}}), SourceCharset::Apple2,
         nullptr},
        {"one or two letters over and over are a table of flags, no text",
         {}, Join({Bytes("ffff"), {0xA6, 0x88, 0x88}, Bytes("pffff"), {0x09}}), SourceCharset::Ascii,
         "\t.byte $66,$66,$66,$66,$A6,$88,$88,$70,$66,$66,$66,$66,$09\n"},
        {"letters alone are no text: a colour ramp, with no end a string has",
         {}, {0x62, 0x64, 0x66, 0x68, 0x6A, 0x6C, 0x6E, 0x6C, 0x6A, 0x68, 0x66, 0x64, 0x62, 0x01, 0x03}, SourceCharset::Ascii,
         nullptr},
        {"... nor random stars whose bytes happen to read \"n@GS\"",
         {}, {0x17, 0x9A, 0x4E, 0x40, 0xC7, 0xD3, 0xEF, 0x03, 0x8B, 0x6D, 0xF1, 0x2B}, SourceCharset::Petscii, nullptr},
        {"... while the same letters ended by a zero end as a string does",
         {}, {0x62, 0x64, 0x66, 0x68, 0x6A, 0x6C, 0x6E, 0x00}, SourceCharset::Ascii, "\t.byte \"bdfhjln\",$00\n"},
        {"text breaks at a label inside it",
         {0xAD, 0x08, 0xC0}, Join({Bytes("Hello world"), {0}}), SourceCharset::Ascii,
         "\tlda LC008\n"
         "\t.byte \"Hello\"\n"
         "LC008:\n"
         "\t.byte \" world\",$00\n"},
        {"a short run of numbers starts again at each label inside it, and at nothing else",
         {0xAD, 0x07, 0xC0, 0xAD, 0x08, 0xC0}, {1, 2, 3, 4}, SourceCharset::Ascii,
         "\tlda LC007\n\tlda LC008\n"
         "\t.byte $01\n"
         "LC007:\n"
         "\t.byte $02\n"
         "LC008:\n"
         "\t.byte $03,$04\n"},
        {"a branch that data follows always goes: a blank line after it, as after a JMP",
         {0x18, 0x90, 0xFD}, {1, 2, 3}, SourceCharset::Ascii,
         "; bcc from $C001\nLC000:\n\tclc\n\tbcc LC000\n\n"
         "\t.byte $01,$02,$03\n"},
        {"... before a byte alone",
         {0xA9, 0x00, 0xF0, 0xFC}, {0x2A}, SourceCharset::Ascii,
         "; beq from $C002\nLC000:\n\tlda #$00\n\tbeq LC000\n\n"
         "\t.byte $2A\n"},
        {"... and a word alone",
         {0x18, 0x90, 0xFD}, {0x34, 0x12}, SourceCharset::Ascii,
         "; bcc from $C001\nLC000:\n\tclc\n\tbcc LC000\n\n"
         "\t.word $1234\n",
         true},
        {"PETSCII: the bar at $DD, as cc65 gives it, a character where the assembler gives that byte back",
         {}, {0xCC, 0x45, 0x46, 0x54, 0xDD, 0xD2, 0x49, 0x47, 0x48, 0x54, 0x00}, SourceCharset::Petscii,
         "\t.byte \"Left|Right\",$00\n"},
        {"an indexed load whose base lies in code right before a table refers to the table",
         {0xB9, 0x04, 0xC0, 0x4C, 0x00, 0xC0}, {1, 2, 3}, SourceCharset::Ascii,
         "; jmp from $C003\nLC000:\n\tlda LC006-2,y\n\tjmp LC000\n\nLC006:\n\t.byte $01,$02,$03\n"},
        {"... but a store there changes that code, and keeps its base",
         {0x99, 0x04, 0xC0, 0x4C, 0x00, 0xC0}, {1, 2, 3}, SourceCharset::Ascii,
         "; jmp from $C003\nLC000:\n\tsta LC003+1,y\n; sta from $C000\nLC003:\n\tjmp LC000\n\n\t.byte $01,$02,$03\n"},
    };
    return cases;
}

using DataSource = SourceFolderTest;

TEST_F(DataSource, EachRuleOnASmallFixture)
{
    for (const DataCase &c : DataCases()) {
        SCOPED_TRACE(c.what);
        const auto state = StateOf(c);
        SourceOptions options;
        options.charset = c.charset;
        options.crossReferences = true;
        const std::string text = SourceText(*state, {}, {}, options);
        const std::size_t body = text.find("\t.org $C000\n");
        ASSERT_NE(body, std::string::npos) << text;
        if (c.expected != nullptr)
            EXPECT_EQ(text.substr(body + 12), c.expected);
        else
            EXPECT_EQ(text.find('"', body), std::string::npos) << text;
        for (SourceFormat format : AllFormats) {
            ExpectRoundTrip(*state, {}, format, dir, c.what, false, {}, c.charset);
            ExpectRoundTrip(*state, {}, format, dir, std::string(c.what) + " with bytes", true, {}, c.charset);
        }
    }
}

// Each assembler's own spelling of strings and fills, and PETSCII set up at the top where the
// assembler does not translate by itself.
TEST_F(DataSource, EachAssemblerSpellsItsOwnDirectives)
{
    const DataCase petscii = DataCases()[6];
    const auto state = StateOf(petscii);
    SourceOptions options;
    options.charset = SourceCharset::Petscii;
    options.format = SourceFormat::Acme;
    EXPECT_NE(SourceText(*state, {}, {}, options).find("\t!pet $93,$05,\"Hello World!\",$0D,$00\n"), std::string::npos);
    options.format = SourceFormat::Tass64;
    const std::string tass = SourceText(*state, {}, {}, options);
    EXPECT_NE(tass.find("\t.enc \"petscii\""), std::string::npos);
    EXPECT_NE(tass.find("\t.text $93,$05,\"Hello World!\",$0D,$00\n"), std::string::npos);
    options.format = SourceFormat::Ca65;
    EXPECT_NE(SourceText(*state, {}, {}, options).find("\t.charmap $41+I, $C1+I\n"), std::string::npos);
    const auto fill = StateOf(DataCases()[1]);
    options.charset = SourceCharset::Ascii;
    EXPECT_EQ(SourceText(*fill, {}, {}, options).find(".charmap"), std::string::npos) << "ASCII needs no set up";
    options.format = SourceFormat::Acme;
    EXPECT_NE(SourceText(*fill, {}, {}, options).find("\t!fill 20, $FF\n"), std::string::npos);
    options.format = SourceFormat::Tass64;
    EXPECT_NE(SourceText(*fill, {}, {}, options).find("\t.fill 20, $FF\n"), std::string::npos);
    options.format = SourceFormat::Dasm;
    EXPECT_NE(SourceText(*fill, {}, {}, options).find("\tds.b 20, $FF\n"), std::string::npos);
    options.format = SourceFormat::Xa;
    EXPECT_NE(SourceText(*fill, {}, {}, options).find("\t.dsb 20, $FF\n"), std::string::npos);
    // dasm and xa translate no character set: a PETSCII string is written in the characters of
    // the bytes' own codes, each byte that has none a number; xa reads ^ in a string as the
    // start of a control character, and dasm /* as the start of a comment, so ^ and * are
    // numbers there.
    options.charset = SourceCharset::Petscii;
    options.format = SourceFormat::Dasm;
    EXPECT_NE(SourceText(*state, {}, {}, options).find("\t.byte $93,$05,$C8,\"ELLO \",$D7,\"ORLD!\",$0D,$00\n"),
              std::string::npos);
    const auto caret = StateOf({"caret", {}, Join({Bytes("Press ^C /* or */ stop"), {0}}), SourceCharset::Ascii, ""});
    options.charset = SourceCharset::Ascii;
    options.format = SourceFormat::Xa;
    EXPECT_NE(SourceText(*caret, {}, {}, options).find("\t.aasc \"Press \",$5E,\"C /* or */ stop\",$00\n"), std::string::npos);
    options.format = SourceFormat::Dasm;
    EXPECT_NE(SourceText(*caret, {}, {}, options).find("\t.byte \"Press ^C /\",$2A,\" or \",$2A,\"/ stop\",$00\n"),
              std::string::npos);
    for (SourceFormat format : AllFormats)
        ExpectRoundTrip(*caret, {}, format, dir, "a caret and a comment in a string");
    // The bar: ca65 and 64tass are told it at the top; ACME's !pet leaves it at $7C, and dasm
    // and xa take the plain codes.
    const auto bar = StateOf(DataCases()[DataCases().size() - 3]);
    options.charset = SourceCharset::Petscii;
    const struct {
        SourceFormat format;
        const char *statement;
    } bars[] = {{SourceFormat::Ca65, "\t.byte \"Left|Right\",$00\n"},
                {SourceFormat::Acme, "\t!pet \"Left\",$DD,\"Right\",$00\n"},
                {SourceFormat::Tass64, "\t.text \"Left|Right\",$00\n"},
                {SourceFormat::Dasm, "\t.byte $CC,\"EFT\",$DD,$D2,\"IGHT\",$00\n"}};
    for (const auto &b : bars) {
        options.format = b.format;
        EXPECT_NE(SourceText(*bar, {}, {}, options).find(b.statement), std::string::npos) << SourceText(*bar, {}, {}, options);
    }
}

// The Apple II's text, every high bit set, and plain ASCII beside it, in each assembler's way:
// a block that flips every byte keeps a zero apart, and xa's first line asks for -O HIGH.
TEST_F(DataSource, EachAssemblerSpellsTheAppleIIsText)
{
    const auto high = StateOf(DataCases()[8]);
    const auto plain = StateOf(DataCases()[9]);
    struct Spelling {
        SourceFormat format;
        const char *high; // of the first case
        const char *plain; // of the second
    };
    const Spelling spellings[] = {
        {SourceFormat::Acme, "\t!xor $80 { !text \"PRESS ANY KEY\",$0D } : !byte $00\n\t!byte $09 : !xor $80 { !text \"GAME",
         "\t!text \"Prodos\",$00\n"},
        {SourceFormat::Tass64, "\t.text \"SAY \",$A2,\"HI\",$A2,$00\n", "\t.text ascii(\"Prodos\"),$00\n"},
        {SourceFormat::Dasm, "\tdv high \"PRESS ANY KEY\",$0D\n\t.byte $00\n\t.byte $09\n\tdv high \"GAME OVER\"\n",
         "\t.byte \"Prodos\",$00\n"},
        {SourceFormat::Xa, "\t.asc \"SAY \",$A2,\"HI\",$A2,$00\n", "\t.aasc \"Prodos\",$00\n"},
    };
    SourceOptions options;
    options.charset = SourceCharset::Apple2;
    for (const Spelling &spelling : spellings) {
        options.format = spelling.format;
        const std::string text = SourceText(*high, {}, {}, options);
        EXPECT_NE(text.find(spelling.high), std::string::npos) << text;
        EXPECT_NE(SourceText(*plain, {}, {}, options).find(spelling.plain), std::string::npos);
        EXPECT_EQ(text.substr(0, text.find('\n')).find("-O HIGH") != std::string::npos,
                  spelling.format == SourceFormat::Xa);
    }
}

// A marks file's text range in an Apple II program is its text with every high bit set where most
// of the bytes have it, plain ASCII otherwise, whatever the bytes look like.
TEST_F(DataSource, TextRangesOfTheAppleIIReadByTheirHighBits)
{
    const auto state =
        StateOf({"text ranges", {}, Join({High("AB"), {0x01, 0x00}, Bytes("xy"), {0x81}}), SourceCharset::Apple2, ""});
    SourceOptions options;
    options.charset = SourceCharset::Apple2;
    options.textHints = {{0xC000, 0xC002, true}, {0xC004, 0xC006, true}};
    const std::string text = SourceText(*state, {}, {}, options);
    EXPECT_NE(text.find("\t.byte \"AB\",$01\n\t.byte $00\n\tascii { \"xy\",$81 }\n"), std::string::npos) << text;
    for (SourceFormat format : AllFormats) {
        options.format = format;
        ExpectRoundTripUnder(*state, {}, options, dir, "text ranges of the Apple II");
    }
}

// Screen codes where the program copies the bytes to the screen itself, and only there: each
// case a loop at $C000 with its data after it; `expected` is the ca65 statement of the data, or
// nullptr where it stays PETSCII or numbers.
struct ScreenCase {
    const char *what;
    std::vector<std::uint8_t> code;
    std::vector<std::uint8_t> data;
    const char *expected;
};

// Screen codes of text: the small letters at $01, the capitals at $41.
std::vector<std::uint8_t> Screen(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    for (char c : text)
        bytes.push_back(static_cast<std::uint8_t>(c >= 'a' && c <= 'z' ? c - 0x60 : c));
    return bytes;
}

const std::vector<ScreenCase> &ScreenCases()
{
    static const std::vector<ScreenCase> cases = {
        {"a loop to $0400 that stops at a zero",
         {0xA2, 0x00, 0xBD, 0x0E, 0xC0, 0xF0, 0x06, 0x9D, 0x00, 0x04, 0xE8, 0xD0, 0xF5, 0x60},
         Join({Screen("hello, world!"), {0}}), "\tscrcode { \"hello, world!\",$00 }\n"},
        {"a loop counting Y up to a compare, into a row of the screen",
         {0xA0, 0x00, 0xB9, 0x0E, 0xC0, 0x99, 0x28, 0x04, 0xC8, 0xC0, 0x0C, 0xD0, 0xF5, 0x60},
         Screen("SCORE: 00000"), "\tscrcode { \"SCORE: 00000\" }\n"},
        {"a loop counting X down below zero",
         {0xA2, 0x04, 0xBD, 0x0C, 0xC0, 0x9D, 0xC0, 0x07, 0xCA, 0x10, 0xF7, 0x60}, Screen("ready"),
         "\tscrcode { \"ready\" }\n"},
        {"a loop counting X down to zero, the table one before its first byte",
         {0xA2, 0x05, 0xBD, 0x0B, 0xC0, 0x9D, 0xFF, 0x04, 0xCA, 0xD0, 0xF7, 0x60}, Screen("ready"),
         "\tscrcode { \"ready\" }\n"},
        {"the screen the program moves to $2000 by $D018",
         {0xA9, 0x84, 0x8D, 0x18, 0xD0, 0xA2, 0x00, 0xBD, 0x13, 0xC0, 0xF0, 0x06, 0x9D, 0x00, 0x20, 0xE8, 0xD0, 0xF5, 0x60},
         Join({Screen("game over"), {0}}), "\tscrcode { \"game over\",$00 }\n"},
        {"a loop that stops at the $FF it compares with, which ends the string",
         {0xA2, 0x00, 0xBD, 0x10, 0xC0, 0xC9, 0xFF, 0xF0, 0x06, 0x9D, 0x00, 0x04, 0xE8, 0xD0, 0xF3, 0x60},
         Join({Screen("hello from the screen"), {0xFF}}), "\tscrcode { \"hello from the screen\",$FF }\n"},
        {"a loop that stops at the \"#\" it compares with: a number, though the screen has the character",
         {0xA0, 0x00, 0xB9, 0x10, 0xC0, 0xC9, 0x23, 0xF0, 0x06, 0x99, 0x28, 0x04, 0xC8, 0xD0, 0xF3, 0x60},
         Screen("SCORE 100#"), "\tscrcode { \"SCORE 100\",$23 }\n"},
        {"a loop that copies the \"#\" before it compares with it: the screen shows it, as text",
         {0xA0, 0x00, 0xB9, 0x10, 0xC0, 0x99, 0x28, 0x04, 0xC9, 0x23, 0xF0, 0x03, 0xC8, 0xD0, 0xF3, 0x60},
         Screen("SCORE 100#"), "\tscrcode { \"SCORE 100#\" }\n"},
        {"a loop that compares with a byte the table never holds",
         {0xA2, 0x00, 0xBD, 0x10, 0xC0, 0xC9, 0xFF, 0xF0, 0x06, 0x9D, 0x00, 0x04, 0xE8, 0xD0, 0xF3, 0x60},
         Screen("hello there"), nullptr},
        {"a store to colour memory is no screen", {0xA2, 0x00, 0xBD, 0x0E, 0xC0, 0xF0, 0x06, 0x9D, 0x00, 0xD8, 0xE8, 0xD0, 0xF5, 0x60},
         Join({Screen("hello"), {0}}), nullptr},
        {"graphics copied to the screen are no text",
         {0xA2, 0x00, 0xBD, 0x0E, 0xC0, 0xF0, 0x06, 0x9D, 0x00, 0x04, 0xE8, 0xD0, 0xF5, 0x60},
         {0xA0, 0xE0, 0x55, 0x49, 0xA0, 0x4A, 0x4B, 0xE0, 0xA0, 0x00}, nullptr},
        {"a loop whose index starts nowhere known",
         {0xEA, 0xEA, 0xBD, 0x0E, 0xC0, 0xF0, 0x06, 0x9D, 0x00, 0x04, 0xE8, 0xD0, 0xF5, 0x60},
         Join({Screen("hello"), {0}}), nullptr},
    };
    return cases;
}

TEST_F(DataSource, ScreenCodesWhereTheProgramCopiesToTheScreen)
{
    for (const ScreenCase &c : ScreenCases()) {
        SCOPED_TRACE(c.what);
        const auto state = StateOf({c.what, c.code, c.data, SourceCharset::Petscii, ""});
        SourceOptions options;
        options.charset = SourceCharset::Petscii;
        options.textHints = C64ScreenTextHints(*state);
        const std::string text = SourceText(*state, {}, {}, options);
        if (c.expected == nullptr) {
            EXPECT_EQ(text.find("scrcode"), std::string::npos) << text;
            continue;
        }
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
        EXPECT_NE(text.find("\t.macro scrcode text"), std::string::npos);
        for (SourceFormat format : AllFormats) {
            options.format = format;
            options.includeBytes = format == SourceFormat::Dasm; // a comment after the comment of the text
            ExpectRoundTripUnder(*state, {}, options, dir, c.what);
        }
    }
}

// Each assembler's way to screen codes: ACME's !scr, 64tass's encoding, xa's -O PETSCREEN, and in
// dasm, which has none, the bytes with the text as a comment; the byte the loop stops at after
// the text, a zero or a "#", a number in each.
TEST_F(DataSource, EachAssemblerSpellsScreenCodes)
{
    struct Spelling {
        std::size_t screenCase;
        SourceFormat format;
        const char *statement;
    };
    const Spelling spellings[] = {
        {0, SourceFormat::Acme, "\t!scr \"hello, world!\",$00\n"},
        {0, SourceFormat::Tass64, "\t.text scrcode(\"hello, world!\"),$00\n"},
        {0, SourceFormat::Dasm, "\t.byte $08,$05,$0C,$0C,$0F,$2C,$20,$17,$0F,$12,$0C,$04,$21,$00\t; \"hello, world!\",$00\n"},
        {0, SourceFormat::Xa, "\t.asc \"hello, world!\",$00\n"},
        {6, SourceFormat::Acme, "\t!scr \"SCORE 100\",$23\n"},
        {6, SourceFormat::Tass64, "\t.text scrcode(\"SCORE 100\"),$23\n"},
        {6, SourceFormat::Dasm, "\t.byte $53,$43,$4F,$52,$45,$20,$31,$30,$30,$23\t; \"SCORE 100\",$23\n"},
        {6, SourceFormat::Xa, "\t.asc \"SCORE 100\",$23\n"},
    };
    for (const Spelling &spelling : spellings) {
        const ScreenCase &c = ScreenCases()[spelling.screenCase];
        const auto state = StateOf({c.what, c.code, c.data, SourceCharset::Petscii, ""});
        SourceOptions options;
        options.charset = SourceCharset::Petscii;
        options.textHints = C64ScreenTextHints(*state);
        options.format = spelling.format;
        const std::string text = SourceText(*state, {}, {}, options);
        EXPECT_NE(text.find(spelling.statement), std::string::npos) << text;
        EXPECT_EQ(text.substr(0, text.find('\n')).find("-O PETSCREEN") != std::string::npos,
                  spelling.format == SourceFormat::Xa);
    }
}

// Strings of every character a literal holds, with the controls text holds and the ends of
// every form, at random places of random images under byte marks, the program referring to
// some of them: each assembler gives the bytes back, in each character set.
TEST_F(DataSource, RandomStringsInRandomImages)
{
    const unsigned seed = TestSeed("random strings");
    std::mt19937 random(seed);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        const SourceCharset charset = AllCharsets[round % std::size(AllCharsets)];
        auto state = std::make_unique<ProgramState>();
        for (auto &byte : state->addressSpace)
            byte = static_cast<std::uint8_t>(random());
        const std::int32_t start = 0x1000 + static_cast<std::int32_t>(random() % 0x8000);
        const std::int32_t length = 600 + static_cast<std::int32_t>(random() % 1500);
        state->range = {start, start + length};
        for (std::int32_t a = start; a < start + length; ++a)
            SetMark(state->markMap, a, random() % 8 == 0 ? MarkKind::Code : MarkKind::Byte);
        // The Apple II's text, every high bit set, and plain ASCII beside it.
        const bool apple2 = charset == SourceCharset::Apple2;
        std::vector<std::uint8_t> literal;
        std::vector<std::uint8_t> plain;
        for (unsigned b = 0; b < 256; ++b) {
            if (LiteralCharacter(charset, static_cast<std::uint8_t>(b)) != '\0' || b == '"' || b == '\\' ||
                (apple2 && (b == 0xA2 || b == 0xDC)))
                literal.push_back(static_cast<std::uint8_t>(b));
            if (LiteralCharacter(SourceCharset::Ascii, static_cast<std::uint8_t>(b)) != '\0' || b == '"' || b == '\\')
                plain.push_back(static_cast<std::uint8_t>(b));
        }
        for (int s = 0; s < 40; ++s) {
            std::int32_t at = start + static_cast<std::int32_t>(random() % static_cast<unsigned>(length - 80));
            const int size = 1 + static_cast<int>(random() % 70);
            const int form = static_cast<int>(random() % 4);
            const bool high = apple2 && random() % 3 != 0;
            const std::vector<std::uint8_t> &characters = apple2 && !high ? plain : literal;
            if (form == 1)
                state->addressSpace[static_cast<std::size_t>(at++)] = static_cast<std::uint8_t>(size);
            for (int i = 0; i < size; ++i) {
                std::uint8_t b = characters[random() % characters.size()];
                // The Apple II's text reads as words, or it is no text: words of capitals, a
                // blank or another character between them, now and then one that text seldom
                // has.
                if (high && i % 6 != 5)
                    b = static_cast<std::uint8_t>(0xC1 + random() % 26);
                else if (high && random() % 4 != 0)
                    b = 0xA0;
                state->addressSpace[static_cast<std::size_t>(at++)] =
                    random() % 12 == 0 ? static_cast<std::uint8_t>(high ? 0x8D : 13) : b;
            }
            if (form == 0)
                state->addressSpace[static_cast<std::size_t>(at)] = 0;
            if (form == 2)
                state->addressSpace[static_cast<std::size_t>(at - 1)] |= 0x80;
        }
        SourceOptions options;
        options.charset = charset;
        options.includeBytes = options.crossReferences = round % 2 == 1;
        // On a Commodore machine, random bytes that the program is taken to copy to the screen:
        // screen codes of every value.
        for (int h = 0; charset == SourceCharset::Petscii && h < 6; ++h) {
            const auto first = static_cast<std::uint16_t>(start + random() % static_cast<unsigned>(length - 80));
            options.textHints.push_back({first, static_cast<std::uint16_t>(first + random() % 70), true, true});
        }
        for (SourceFormat format : AllFormats) {
            options.format = format;
            ExpectRoundTripUnder(*state, {}, options, dir, "random strings");
        }
        if (HasFailure())
            return;
    }
}

} // namespace
