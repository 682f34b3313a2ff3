// An immediate that the program compares with the bytes of a text, or stores into one, is
// written as a character of that text's set, in each assembler's own spelling of a constant
// that gives the same byte; wherever the evidence is less, or the assembler has no way, it
// stays a number. Each fixture is made by ACME at $C000, its bytes from `data` on marked as
// bytes; its source is compared in all five formats and assembled back by each.

#include "Assemble.h"

#include <array>
#include <string_view>

namespace {

using CharacterImmediateSource = SourceFolderTest;

// The line expected in each format, in the order of AllFormats; one line alone stands for all.
struct Case {
    const char *what;
    const char *acme;
    SourceCharset charset;
    std::array<const char *, 5> lines;
    bool screenHint = false; // the bytes from `data` on are screen codes the program shows
};

const Case Cases[] = {
    {"a byte loaded from a PETSCII text and compared, the compares chained by branches",
     "\tldx #0\n-\tlda data,x\n\tbeq +\n\tcmp #$c1\n\tbeq +\n\tcmp #$41\n\tbeq +\n\tinx\n\tbne -\n+\trts\n"
     "data\t!pet \"Hello world\", 0\n",
     SourceCharset::Petscii,
     {"\tcmp #'a'\n", "\tcmp #'a'\n", "\tcmp #'a'\n", "\tcmp #'A\n", "\tcmp #'A'\n"}},
    {"the capital of PETSCII, which only the assemblers that translate have a constant for",
     "\tldx #0\n-\tlda data,x\n\tcmp #$c1\n\tbeq +\n\tinx\n\tbne -\n+\trts\ndata\t!pet \"Hello world\", 0\n",
     SourceCharset::Petscii,
     {"\tcmp #'A'\n", "\tcmp #'A'\n", "\tcmp #'A'\n", "\tcmp #$C1\n", "\tcmp #$C1\n"}},
    {"a byte read through a pointer that the program sets to the text's address",
     "\tlda #<data\n\tsta $fb\n\tlda #>data\n\tsta $fc\n\tldy #0\n\tlda ($fb),y\n\tcmp #$20\n\trts\n"
     "data\t!text \"Some text\", 0\n",
     SourceCharset::Ascii,
     {"\tcmp #' '\n", "\tcmp #' '\n", "\tcmp #' '\n", "\tcmp #' \n", "\tcmp #' '\n"}},
    {"a pointer that the program also sets to numbers says nothing",
     "\tlda #<data\n\tsta $fb\n\tlda #>data\n\tsta $fc\n\tjsr +\n\tlda #<table\n\tsta $fb\n\tlda #>table\n\tsta $fc\n"
     "+\tldy #0\n\tlda ($fb),y\n\tcmp #$20\n\trts\ndata\t!text \"Some text\", 0\ntable\t!byte 1, 2, 3, 4, 5, 6, 7, 9\n",
     SourceCharset::Ascii,
     {"\tcmp #$20\n"}},
    {"an immediate stored into the text",
     "\tlda #$2a\n\tsta data+3\n\trts\ndata\t!text \"Some text\", 0\n",
     SourceCharset::Ascii,
     {"\tlda #'*'\n", "\tlda #'*'\n", "\tlda #'*'\n", "\tlda #$2A\n", "\tlda #'*'\n"}},
    {"an immediate compared with a byte of the text, in X",
     "\tldx #$4e\n\tcpx data+7\n\trts\ndata\t!text \"Yes or No\", 0\n",
     SourceCharset::Ascii,
     {"\tldx #'N'\n", "\tldx #'N'\n", "\tldx #'N'\n", "\tldx #'N\n", "\tldx #'N'\n"}},
    {"a compare after a byte of numbers stays a number",
     "\tldx #0\n-\tlda data,x\n\tcmp #$41\n\tbeq +\n\tinx\n\tbne -\n+\trts\ndata\t!byte 1, 2, 3, $41, 5, 6, 7, 9\n",
     SourceCharset::Ascii,
     {"\tcmp #$41\n"}},
    {"a compare after the loaded byte is changed stays a number",
     "\tldx #0\n-\tlda data,x\n\tand #$7f\n\tcmp #$41\n\tbeq +\n\tinx\n\tbne -\n+\trts\ndata\t!text \"Some text\", 0\n",
     SourceCharset::Ascii,
     {"\tcmp #$41\n"}},
    {"a control code stays a number",
     "\tldx #0\n-\tlda data,x\n\tcmp #$0d\n\tbeq +\n\tinx\n\tbne -\n+\trts\ndata\t!text \"It's here\", 13, 0\n",
     SourceCharset::Ascii,
     {"\tcmp #$0D\n"}},
    {"a quote stays a number, which a quoted constant cannot hold",
     "\tldx #0\n-\tlda data,x\n\tcmp #$27\n\tbeq +\n\tinx\n\tbne -\n+\trts\ndata\t!text \"It's here\", 13, 0\n",
     SourceCharset::Ascii,
     {"\tcmp #$27\n"}},
    {"the Apple II's text, every high bit set",
     "\tldx #0\n-\tlda data,x\n\tcmp #$c1\n\tbeq +\n\tinx\n\tbne -\n+\trts\n"
     "data\t!xor $80 { !text \"HELLO THERE\" }\n\t!byte $8d\n",
     SourceCharset::Apple2,
     {"\tcmp #'A'\n", "\tcmp #'A'|$80\n", "\tcmp #'A'\n", "\tcmp #'A|$80\n", "\tcmp #'A'\n"}},
    {"screen codes that the program copies to the screen",
     "\tldx #0\n-\tlda data,x\n\tcmp #$01\n\tbeq +\n\tsta $0400,x\n\tinx\n\tbne -\n+\trts\n"
     "data\t!scr \"hello there\"\n",
     SourceCharset::Petscii,
     {"\tcmp #$01\n", "\tcmp #$01\n", "\tcmp #scrcode('a')\n", "\tcmp #$01\n", "\tcmp #'a'\n"},
     true},
};

} // namespace

TEST_F(CharacterImmediateSource, ImmediatesOfTextAreItsCharacters)
{
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.what);
        const auto state = ProgramFromAcme(0xC000, c.acme, dir);
        ASSERT_NE(state, nullptr);
        SourceOptions options;
        options.charset = c.charset;
        if (c.screenHint) {
            std::int32_t data = state->range.RangeEnd;
            while (data > state->range.RangeStart && state->markMap[static_cast<std::size_t>(data - 1)] == MarkKind::Byte)
                --data;
            options.textHints.push_back({static_cast<std::uint16_t>(data),
                                         static_cast<std::uint16_t>(state->range.RangeEnd - 1), true, true, false});
        }
        for (std::size_t f = 0; f < std::size(AllFormats); ++f) {
            options.format = AllFormats[f];
            const std::string source = SourceText(*state, {}, {}, options);
            const char *line = c.lines[f] != nullptr ? c.lines[f] : c.lines[0];
            EXPECT_NE(source.find(line), std::string::npos) << SourceFormatName(options.format) << ": " << line << "\n"
                                                            << source;
            ExpectRoundTripUnder(*state, {}, options, dir, c.what);
        }
    }
}

// ACME translates its constants only under !ct: the line that sets it stands at the top where
// a constant of PETSCII is written, and nowhere else.
TEST_F(CharacterImmediateSource, AcmeSetsPetsciiConstantsOnlyWhereWritten)
{
    const auto withCharacter =
        ProgramFromAcme(0xC000, "\tlda data\n\tcmp #$41\n\trts\ndata\t!pet \"Hello world\", 0\n", dir);
    const auto without = ProgramFromAcme(0xC000, "\tlda data\n\tcmp #$0d\n\trts\ndata\t!pet \"Hello world\", 0\n", dir);
    ASSERT_NE(withCharacter, nullptr);
    ASSERT_NE(without, nullptr);
    SourceOptions options;
    options.format = SourceFormat::Acme;
    options.charset = SourceCharset::Petscii;
    EXPECT_NE(SourceText(*withCharacter, {}, {}, options).find("\n\t!ct pet"), std::string::npos);
    EXPECT_EQ(SourceText(*without, {}, {}, options).find("!ct"), std::string::npos);
}
