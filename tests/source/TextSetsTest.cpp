// Text in a character set a marks file gives for it, whatever the machine's own, and the ends of
// strings it gives: each assembler spells it its own way where it has one, the bytes with the
// text as a comment where it has none, and gives the bytes back under every machine's set.

#include "Assemble.h"

#include <memory>
#include <vector>

namespace {

// $C000: RTS, then strings under byte marks, each a hint and a byte $FF after it: Hi! and a
// zero in ASCII; HELLO after its length; OK with the high bit of its K flipped; hello in
// PETSCII; HI in the Apple II's text; Ok and its line end in ATASCII.
struct Piece {
    std::vector<std::uint8_t> bytes;
    SourceTextHint hint; // first and last are filled in
};

std::vector<Piece> Pieces()
{
    const auto hint = [](std::int8_t set, bool ended, bool counted, bool flipped) {
        SourceTextHint h;
        h.set = set;
        h.ended = ended;
        h.counted = counted;
        h.flipped = flipped;
        return h;
    };
    constexpr auto ascii = static_cast<std::int8_t>(SourceCharset::Ascii);
    return {
        {{'H', 'i', '!', 0x00}, hint(ascii, true, false, false)},
        {{0x05, 'H', 'E', 'L', 'L', 'O'}, hint(ascii, false, true, false)},
        {{'O', 'K' | 0x80}, hint(ascii, true, false, true)},
        {{0x48, 0x45, 0x4C, 0x4C, 0x4F}, hint(static_cast<std::int8_t>(SourceCharset::Petscii), false, false, false)},
        {{0xC8, 0xC9}, hint(static_cast<std::int8_t>(SourceCharset::Apple2), false, false, false)},
        {{'O', 'k', 0x9B}, hint(static_cast<std::int8_t>(SourceCharset::Atascii), false, false, false)},
    };
}

std::unique_ptr<ProgramState> PiecesState(std::vector<SourceTextHint> &hints)
{
    std::vector<std::uint8_t> bytes = {0x60};
    for (Piece &piece : Pieces()) {
        piece.hint.first = static_cast<std::uint16_t>(0xC000 + bytes.size());
        bytes.insert(bytes.end(), piece.bytes.begin(), piece.bytes.end());
        piece.hint.last = static_cast<std::uint16_t>(0xC000 + bytes.size() - 1);
        hints.push_back(piece.hint);
        bytes.push_back(0xFF);
    }
    auto state = ProgramAt(0xC000, bytes);
    for (std::int32_t at = 0xC001; at < state->range.RangeEnd; ++at)
        SetMark(state->markMap, at, MarkKind::Byte);
    return state;
}

} // namespace

using TextSets = SourceFolderTest;

TEST_F(TextSets, EachAssemblerSpellsEachSetAndEndingAndGivesTheBytesBack)
{
    struct Spelling {
        SourceFormat format;
        SourceCharset machine;
        const char *statement;
    };
    // The assembler's own way where it has one; a set the setup lines changed, the comment.
    const Spelling spellings[] = {
        {SourceFormat::Acme, SourceCharset::Petscii, "\t!raw \"Hi!\",$00\n"},
        {SourceFormat::Acme, SourceCharset::Petscii, "\t!raw $05,\"HELLO\"\n"},
        {SourceFormat::Acme, SourceCharset::Petscii, "\t!raw \"O\",$CB\n"},
        {SourceFormat::Acme, SourceCharset::Ascii, "\t!pet \"hello\"\n"},
        {SourceFormat::Acme, SourceCharset::Petscii, "\t!xor $80 { !raw \"HI\" }\n"},
        {SourceFormat::Dasm, SourceCharset::Petscii, "\t.byte \"Hi!\",$00\n"},
        {SourceFormat::Xa, SourceCharset::Apple2, "\t.aasc \"Ok\",$9B\n"},
        {SourceFormat::Ca65, SourceCharset::Petscii, "\t.byte $48,$69,$21,$00\t; \"Hi!\",$00\n"},
        {SourceFormat::Ca65, SourceCharset::Ascii, "\t.byte $48,$45,$4C,$4C,$4F\t; \"hello\"\n"},
        {SourceFormat::Tass64, SourceCharset::Ascii, "\t.byte $C8,$C9\t; \"HI\"\n"},
        // The machine's own set is written as its text always is.
        {SourceFormat::Ca65, SourceCharset::Ascii, "\t.byte \"Hi!\",$00\n"},
        {SourceFormat::Tass64, SourceCharset::Petscii, "\t.text \"hello\"\n"},
        {SourceFormat::Tass64, SourceCharset::Apple2, "\t.text \"HI\"\n"},
    };
    std::vector<SourceTextHint> hints;
    const auto state = PiecesState(hints);
    SourceOptions options;
    options.textHints = hints;
    for (const Spelling &spelling : spellings) {
        options.format = spelling.format;
        options.charset = spelling.machine;
        const std::string text = SourceText(*state, {}, {}, options);
        EXPECT_NE(text.find(spelling.statement), std::string::npos) << spelling.statement << "\n" << text;
    }
    for (SourceCharset machine : AllCharsets)
        for (SourceFormat format : AllFormats) {
            options.format = format;
            options.charset = machine;
            ExpectRoundTripUnder(*state, {}, options, dir, "text in given sets");
        }
}

// A comment of xa ends at a colon and joins the next line at a backslash: the text in a comment
// writes those as numbers.
TEST_F(TextSets, TheTextInACommentHoldsNoCharacterTheCommentRefuses)
{
    auto state = ProgramAt(0xC000, {0x60, 'A', ':', 'B', '\\', 'C'});
    for (std::int32_t at = 0xC001; at < 0xC006; ++at)
        SetMark(state->markMap, at, MarkKind::Byte);
    SourceOptions options;
    options.format = SourceFormat::Xa;
    SourceTextHint hint{0xC001, 0xC005, true};
    hint.set = static_cast<std::int8_t>(SourceCharset::Petscii);
    options.textHints = {hint};
    const std::string text = SourceText(*state, {}, {}, options);
    EXPECT_NE(text.find("\t.byt $41,$3A,$42,$5C,$43\t; \"a\",$3A,\"b\",$5C,\"c\"\n"), std::string::npos) << text;
    ExpectRoundTripUnder(*state, {}, options, dir, "a colon and a backslash in a comment");
}

// Numbers over bytes that read as text, after the tracer's text hint over them: the bytes stay
// numbers, as a marks file's number range says of bytes the analysis would take for a string.
TEST_F(TextSets, NumbersOverTextAreNeverText)
{
    auto state = ProgramAt(0xC000, {0x60, 'H', 'E', 'L', 'L', 'O', ' ', 'W', 'O', 'R', 'L', 'D', 0x00});
    for (std::int32_t at = 0xC001; at < 0xC00D; ++at)
        SetMark(state->markMap, at, MarkKind::Byte);
    SourceOptions options;
    EXPECT_NE(SourceText(*state, {}, {}, options).find("\t.byte \"HELLO WORLD\",$00\n"), std::string::npos);
    options.textHints = {{0xC001, 0xC00C, true}, {0xC004, 0xC008, false}};
    EXPECT_NE(SourceText(*state, {}, {}, options).find("\t.byte \"HEL\"\n\t.byte $4C,$4F,$20,$57,$4F\n\t.byte \"RLD\",$00\n"),
              std::string::npos)
        << SourceText(*state, {}, {}, options);
    options.textHints.push_back({0xC001, 0xC00C, false});
    EXPECT_EQ(Body(SourceText(*state, {}, {}, options)), "\trts\n\n\t.byte $48,$45,$4C,$4C,$4F,$20,$57,$4F,$52,$4C,$44,$00\n");
}
