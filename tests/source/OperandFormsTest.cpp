// The operands' forms the user gives: each wins over the analysis's guess for its item, is
// spelled as asked, and assembles back to the same bytes in every format.

#include "Assemble.h"

#include <string>
#include <vector>

namespace {

using OperandFormSource = SourceFolderTest;

// An immediate, an address of the range, one outside it with a name, a zero-page name, a
// branch, data bytes and words.
std::unique_ptr<ProgramState> FormsProgram()
{
    auto state = ProgramAt(0xC000, {
                                       0xA9, 0x41,       // C000 lda #$41
                                       0xA2, 0x13,       // C002 ldx #$13
                                       0xA0, 0xC0,       // C004 ldy #$C0
                                       0xAD, 0x10, 0xC0, // C006 lda $C010
                                       0x8D, 0x21, 0xD0, // C009 sta $D021
                                       0xA5, 0xFB,       // C00C lda $FB
                                       0xD0, 0xF0,       // C00E bne $C000
                                       0x14,             // C010 a byte
                                       0x0F,             // C011 a byte
                                       0x34, 0x12,       // C012 a word
                                       0x12, 0xC0,       // C014 a word
                                       0x60,             // C016 rts
                                   });
    for (std::int32_t at = 0xC010; at < 0xC016; ++at)
        SetMark(state->markMap, at, MarkKind::Byte);
    SetMark(state->markMap, 0xC012, MarkKind::Word);
    SetMark(state->markMap, 0xC014, MarkKind::Word);
    return state;
}

SourceNames FormsNames()
{
    SourceNames names;
    std::string problem;
    AddSourceName(names, 0xD020, "border", problem);
    AddSourceName(names, 0xFA, "ptr", problem);
    return names;
}

struct FormCase {
    std::uint16_t address;
    OperandForm form;
    std::int32_t target;
    std::int32_t offset;
    SourceCharset charset;
    const char *ca65Line; // the statement as ca65 source has it
};

const FormCase FormCases[] = {
    {0xC000, OperandForm::Hex, 0, 0, SourceCharset::Ascii, "\tlda #$41"},
    {0xC000, OperandForm::Decimal, 0, 0, SourceCharset::Ascii, "\tlda #65"},
    {0xC000, OperandForm::Binary, 0, 0, SourceCharset::Ascii, "\tlda #%01000001"},
    {0xC000, OperandForm::Character, 0, 0, SourceCharset::Ascii, "\tlda #'A'"},
    // The small letter of PETSCII's lower-case set, as ca65's map gives $41 for it.
    {0xC000, OperandForm::Character, 0, 0, SourceCharset::Petscii, "\tlda #'a'"},
    // The Apple II's text has every high bit set: $41 is none of it, $C0 its "@".
    {0xC000, OperandForm::Character, 0, 0, SourceCharset::Apple2, "\tlda #$41"},
    {0xC004, OperandForm::Character, 0, 0, SourceCharset::Apple2, "\tldy #'@'"},
    {0xC004, OperandForm::Character, 0, 0, SourceCharset::Petscii, "\tldy #$C0"},
    // The low half of an address inside the word at $C012.
    {0xC002, OperandForm::Low, 0xC013, 0, SourceCharset::Ascii, "\tldx #<(LC012+1)"},
    {0xC004, OperandForm::High, 0xC010, 3, SourceCharset::Ascii, "\tldy #>(LC010+3)"},
    // An address of the range that is no address: the number stays where the label would move.
    {0xC006, OperandForm::Hex, 0, 0, SourceCharset::Ascii, "\tlda $C010"},
    {0xC006, OperandForm::Decimal, 0, 0, SourceCharset::Ascii, "\tlda 49168"},
    {0xC006, OperandForm::Label, 0xC012, -2, SourceCharset::Ascii, "\tlda LC012-2"},
    {0xC009, OperandForm::Label, 0xD020, 1, SourceCharset::Ascii, "\tsta border+1"},
    {0xC00C, OperandForm::Label, 0xFA, 1, SourceCharset::Ascii, "\tlda ptr+1"},
    {0xC00C, OperandForm::Binary, 0, 0, SourceCharset::Ascii, "\tlda %11111011"},
    {0xC00E, OperandForm::Hex, 0, 0, SourceCharset::Ascii, "\tbne $C000"},
    {0xC010, OperandForm::Low, 0xC014, 0, SourceCharset::Ascii, "\t.byte <LC014"},
    {0xC011, OperandForm::High, 0x0F00, 0, SourceCharset::Ascii, "\t.byte >$0F00"},
    // No character of ASCII is $0F: the number.
    {0xC011, OperandForm::Character, 0, 0, SourceCharset::Ascii, "\t.byte $0F"},
    {0xC012, OperandForm::Decimal, 0, 0, SourceCharset::Ascii, "\t.word 4660"},
    {0xC014, OperandForm::Hex, 0, 0, SourceCharset::Ascii, "\t.word $C012"},
    {0xC014, OperandForm::Binary, 0, 0, SourceCharset::Ascii, "\t.word %1100000000010010"},
};

bool HasLine(const std::string &text, const std::string &line)
{
    return text.find("\n" + line + "\n") != std::string::npos;
}

} // namespace

TEST_F(OperandFormSource, EachFormIsWrittenAsGivenAndAssemblesBack)
{
    const auto state = FormsProgram();
    const SourceNames names = FormsNames();
    for (const FormCase &c : FormCases) {
        SourceOptions options;
        options.charset = c.charset;
        options.operandForms = {{c.address, c.form, c.target, c.offset}};
        const std::string what = "the form at $" + Hex4(c.address) + " " + c.ca65Line;
        EXPECT_TRUE(HasLine(SourceText(*state, names, {}, options), c.ca65Line)) << what << "\n" << SourceText(*state, names, {}, options);
        for (const SourceFormat format : AllFormats) {
            options.format = format;
            ExpectRoundTripUnder(*state, names, options, dir, what);
        }
    }
}

// A form wins over the guesses: an address of the range is a number, two bytes of a split table
// numbers, and the later of two forms for one item wins; a form that gives other bytes than the
// item's, or that no item with an operand takes, changes nothing.
TEST_F(OperandFormSource, FormsWinOverGuessesAndGiveTheBytesBack)
{
    const auto state = FormsProgram();
    const SourceNames names = FormsNames();
    SourceOptions options;
    const std::string guessed = SourceText(*state, names, {}, options);
    ASSERT_TRUE(HasLine(guessed, "\tlda LC010")) << guessed;

    options.operandForms = {{0xC006, OperandForm::Decimal}, {0xC006, OperandForm::Hex}};
    const std::string number = SourceText(*state, names, {}, options);
    EXPECT_TRUE(HasLine(number, "\tlda $C010")) << number;
    EXPECT_EQ(number.find("LC010"), std::string::npos) << "nothing else refers to $C010: " << number;

    options.operandForms = {};
    options.splitTables = {{0xC010, 0xC011, 1, 0, 0}};
    const std::string table = SourceText(*state, names, {}, options);
    ASSERT_TRUE(HasLine(table, "\t.byte <$0F14")) << table;
    options.operandForms = {{0xC010, OperandForm::Hex}, {0xC011, OperandForm::Decimal}};
    const std::string numbers = SourceText(*state, names, {}, options);
    EXPECT_TRUE(HasLine(numbers, "\t.byte $14")) << numbers;
    EXPECT_TRUE(HasLine(numbers, "\t.byte 15")) << numbers;

    options.splitTables = {};
    for (const SourceOperandForm &wrong : std::vector<SourceOperandForm>{
             {0xC006, OperandForm::Label, 0xC012, 0}, // $C012, not $C010
             {0xC006, OperandForm::Character},         // a character is one byte
             {0xC007, OperandForm::Hex},               // no item starts there
             {0xC016, OperandForm::Decimal},           // rts has no operand
             {0xC002, OperandForm::High, 0xC013, 0},   // $C0, not $13
         }) {
        options.operandForms = {wrong};
        EXPECT_EQ(SourceText(*state, names, {}, options), guessed) << "$" << Hex4(wrong.address);
    }
}

// Every byte as a character immediate and a character data byte, in every character set: each
// assembler gives the byte back for the character written, or it is written as a number.
TEST_F(OperandFormSource, EveryByteAsACharacterAssemblesBackInEveryCharacterSet)
{
    std::vector<std::uint8_t> bytes;
    for (unsigned b = 0; b < 256; ++b)
        bytes.insert(bytes.end(), {0xA9, static_cast<std::uint8_t>(b)});
    for (unsigned b = 0; b < 256; ++b)
        bytes.push_back(static_cast<std::uint8_t>(b));
    const auto state = ProgramAt(0x1000, bytes);
    for (std::int32_t at = 0x1200; at < 0x1300; ++at)
        SetMark(state->markMap, at, MarkKind::Byte);
    SourceOptions options;
    for (std::int32_t at = 0x1000; at < 0x1300; at += at < 0x1200 ? 2 : 1)
        options.operandForms.push_back({static_cast<std::uint16_t>(at), OperandForm::Character});
    for (const SourceCharset charset : AllCharsets) {
        options.charset = charset;
        for (const SourceFormat format : AllFormats) {
            options.format = format;
            ExpectRoundTripUnder(*state, {}, options, dir, "characters");
        }
    }
    options.format = SourceFormat::Ca65;
    options.charset = SourceCharset::Ascii;
    const std::string text = SourceText(*state, {}, {}, options);
    EXPECT_TRUE(HasLine(text, "\tlda #'A'")) << text;
    EXPECT_TRUE(HasLine(text, "\t.byte '~'")) << text;
    EXPECT_TRUE(HasLine(text, "\tlda #$27")) << "a quote stays a number";
}

// A character form beside text that changes how the assembler reads a constant: xa's command
// for screen codes, which translates every constant; ACME's !ct pet, which a PETSCII constant
// needs and which would translate the string of another set too.
TEST_F(OperandFormSource, CharacterFormsBesideScreenCodesAndTextOfAnotherSetAssembleBack)
{
    struct Beside {
        const char *what;
        SourceTextHint hint;
    };
    const Beside Cases[] = {
        {"screen codes", {.first = 0xC008, .last = 0xC00C, .screen = true}},
        {"ASCII text on a Commodore machine", {.first = 0xC008, .last = 0xC00C, .set = 0}},
    };
    const auto state = ProgramAt(0xC000, {
                                             0xA9, 0x61,             // C000 lda #$61
                                             0xA9, 0x41,             // C002 lda #$41
                                             0xA9, 0xC1,             // C004 lda #$C1
                                             0x60,                   // C006 rts
                                             0x40,                   // C007 a byte
                                             0x48, 0x65, 0x6C, 0x6C, // C008 "Hello" in ASCII,
                                             0x6F,                   //      "h" "e" "l" "l" "o" in screen codes
                                         });
    for (std::int32_t at = 0xC007; at < 0xC00D; ++at)
        SetMark(state->markMap, at, MarkKind::Byte);
    for (const Beside &c : Cases) {
        SourceOptions options;
        options.charset = SourceCharset::Petscii;
        options.textHints = {c.hint};
        for (const std::uint16_t at : {0xC000, 0xC002, 0xC004, 0xC007})
            options.operandForms.push_back({at, OperandForm::Character});
        for (const SourceFormat format : AllFormats) {
            options.format = format;
            ExpectRoundTripUnder(*state, {}, options, dir, c.what);
        }
    }
}
