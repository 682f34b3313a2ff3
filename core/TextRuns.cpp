#include "TextRuns.h"

#include <algorithm>
#include <array>

namespace {

// Per character set and byte: the literal's character, or 0.
using LiteralTable = std::array<char, 256>;

constexpr bool Plain(unsigned byte)
{
    return byte >= 0x20 && byte <= 0x7E && byte != '"' && byte != '\\';
}

constexpr LiteralTable MakeAscii()
{
    LiteralTable table{};
    for (unsigned b = 0; b < 256; ++b)
        table[b] = Plain(b) ? static_cast<char>(b) : '\0';
    return table;
}

// PETSCII as the C64 shows it in its lower-case set: digits and punctuation as in ASCII, the
// small letters at $41-$5A, the capitals at $C1-$DA. $5C (the pound sign), $5E and $5F (the
// arrows) and the graphics have no plain character.
constexpr LiteralTable MakePetscii()
{
    LiteralTable table{};
    for (unsigned b = 0x20; b <= 0x40; ++b)
        table[b] = Plain(b) ? static_cast<char>(b) : '\0';
    for (unsigned i = 0; i < 26; ++i) {
        table[0x41 + i] = static_cast<char>('a' + i);
        table[0xC1 + i] = static_cast<char>('A' + i);
    }
    table[0x5B] = '[';
    table[0x5D] = ']';
    return table;
}

// ATASCII: ASCII from $20 to $5F, the small letters and the bar; $60, $7B and $7D-$7F are
// graphics and cursor controls.
constexpr LiteralTable MakeAtascii()
{
    LiteralTable table{};
    for (unsigned b = 0x20; b <= 0x7A; ++b)
        table[b] = Plain(b) && b != 0x60 ? static_cast<char>(b) : '\0';
    table[0x7C] = '|';
    return table;
}

constexpr std::array<LiteralTable, SourceCharsetCount> Literals = {MakeAscii(), MakePetscii(), MakeAtascii()};

// Control codes that text holds inside it: line ends, tabs, and on the Commodore machines the
// cursor, colour, reverse and clear codes that programs print.
constexpr std::array<bool, 256> MakeControls(SourceCharset charset)
{
    std::array<bool, 256> controls{};
    switch (charset) {
    case SourceCharset::Ascii:
        controls[9] = controls[10] = controls[13] = true;
        break;
    case SourceCharset::Petscii:
        // $0A too, which cc65 gives for "\r".
        for (unsigned b : {5, 10, 13, 14, 17, 18, 19, 28, 29, 30, 31, 129, 142, 144, 145, 146, 147, 149, 150, 151,
                           152, 153, 154, 155, 156, 157, 158, 159})
            controls[b] = true;
        break;
    case SourceCharset::Atascii:
        controls[0x7D] = controls[0x9B] = true;
        break;
    }
    return controls;
}
constexpr std::array<std::array<bool, 256>, SourceCharsetCount> Controls = {
    MakeControls(SourceCharset::Ascii), MakeControls(SourceCharset::Petscii), MakeControls(SourceCharset::Atascii)};

constexpr bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// What each byte is to text, per character set, so that a run is counted by one look-up a byte.
enum TextClass : std::uint8_t {
    Visible = 1, // a character a literal holds, or a quote or a backslash
    Letter = 2,
    Control = 4, // a control code that text holds inside it
};
using ClassTable = std::array<std::uint8_t, 256>;

constexpr ClassTable MakeClasses(SourceCharset charset)
{
    const LiteralTable &literals = Literals[static_cast<std::size_t>(charset)];
    const std::array<bool, 256> &controls = Controls[static_cast<std::size_t>(charset)];
    ClassTable classes{};
    for (unsigned b = 0; b < 256; ++b) {
        const char c = literals[b];
        // A quote or a backslash is a character of the text, written as a number; so are the
        // characters of PETSCII that a C compiler gives for those ASCII has beyond it (the pound
        // sign and arrows at $5C-$5F, the bar and braces at $DB-$DF, $A4 _, $A8 ~, $BF \).
        const bool quoteOrBackslash = b == '"' || (b == '\\' && charset != SourceCharset::Petscii);
        const bool petsciiMore = charset == SourceCharset::Petscii &&
                                 ((b >= 0x5C && b <= 0x5F) || (b >= 0xDB && b <= 0xDF) || b == 0xA4 || b == 0xA8 || b == 0xBF);
        if (c != '\0' || quoteOrBackslash || petsciiMore)
            classes[b] = static_cast<std::uint8_t>(Visible | (IsLetter(c) ? Letter : 0));
        else if (controls[b])
            classes[b] = Control;
    }
    return classes;
}
constexpr std::array<ClassTable, SourceCharsetCount> Classes = {
    MakeClasses(SourceCharset::Ascii), MakeClasses(SourceCharset::Petscii), MakeClasses(SourceCharset::Atascii)};

// What a run of text bytes holds.
struct RunCount {
    std::size_t length = 0;  // bytes of text, controls included
    std::size_t visible = 0; // characters a literal holds or a quote or backslash
    std::size_t letters = 0;
};

RunCount CountRun(const std::uint8_t *image, std::size_t from, std::size_t end, SourceCharset charset,
                  std::size_t limit)
{
    const ClassTable &classes = Classes[static_cast<std::size_t>(charset)];
    RunCount count;
    const std::size_t stop = std::min(end, from + limit);
    for (std::size_t at = from; at < stop; ++at) {
        const unsigned c = classes[image[at]];
        if (c == 0)
            break;
        ++count.length;
        count.visible += c & Visible;
        count.letters += (c & Letter) >> 1;
    }
    return count;
}

// Enough letters to stand alone as text: three at least, and half the characters.
bool Strong(const RunCount &count)
{
    return count.letters >= 3 && 2 * count.letters >= count.visible;
}

} // namespace

std::string_view SourceCharsetName(SourceCharset charset)
{
    constexpr std::string_view names[] = {"ascii", "petscii", "atascii"};
    return names[static_cast<std::size_t>(charset)];
}

char LiteralCharacter(SourceCharset charset, std::uint8_t byte)
{
    return Literals[static_cast<std::size_t>(charset)][byte];
}

bool MayHoldText(const std::uint8_t *image, std::size_t from, std::size_t end, SourceCharset charset)
{
    const ClassTable &classes = Classes[static_cast<std::size_t>(charset)];
    unsigned letters = 0;
    bool letterBeforeZero = false;
    for (std::size_t at = from; at < end; ++at) {
        letters += (classes[image[at]] & Letter) >> 1;
        letterBeforeZero |= letters != 0 && image[at] == 0;
    }
    return letters >= 3 || letterBeforeZero;
}

TextFinding FindText(const std::uint8_t *image, std::size_t from, std::size_t end, SourceCharset charset,
                     bool referenced, bool besideText)
{
    if (from >= end)
        return {};
    const ClassTable &classes = Classes[static_cast<std::size_t>(charset)];
    // Most data is no text: no text byte here, and no length byte before one.
    if (classes[image[from]] == 0 && (from + 1 >= end || image[from] < 2 || !(classes[image[from + 1]] & Visible)))
        return {};
    const LiteralTable &literals = Literals[static_cast<std::size_t>(charset)];
    // Preceded by its length: the byte gives the length of the text after it exactly.
    const std::size_t prefix = image[from];
    if (prefix >= 2 && from + 1 + prefix <= end) {
        const RunCount count = CountRun(image, from + 1, from + 1 + prefix, charset, prefix);
        if (count.length == prefix && count.visible == prefix && Strong(count))
            return {prefix + 1, true};
    }
    const RunCount count = CountRun(image, from, end, charset, end - from);
    if (count.visible == 0)
        return {};
    std::size_t length = count.length;
    const std::size_t next = from + length;
    const bool zeroEnded = next < end && image[next] == 0;
    // A last character with its high bit set, as keyword tables end their words; where the
    // character set has its own character there (PETSCII's capitals), the run holds it already.
    const bool highEnded = !zeroEnded && next < end && image[next] >= 0x80 && literals[image[next] & 0x7F] != '\0' &&
                           IsLetter(literals[image[next] & 0x7F]);
    const bool strong = Strong(count);
    if (strong) {
        if (zeroEnded || highEnded)
            ++length;
        return {length, true};
    }
    // A short string counts where it ends in a zero and either the program refers to it or
    // text lies right before it, as a compiler lays out its strings one after the other.
    if (zeroEnded && (referenced || besideText) && count.letters >= 1)
        return {length + 1, false};
    return {};
}
