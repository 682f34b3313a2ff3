#include "TextRuns.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>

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

// The Commodore machines' sets as they show them in their lower-case set: digits and
// punctuation as in ASCII from $20 to `lastPlain`, the small letters at `small`, the capitals at
// `capitals`, "[" and "]" at `brackets` and two after it.
constexpr LiteralTable MakeCommodore(unsigned lastPlain, unsigned small, unsigned capitals, unsigned brackets)
{
    LiteralTable table{};
    for (unsigned b = 0x20; b <= lastPlain; ++b)
        table[b] = Plain(b) ? static_cast<char>(b) : '\0';
    for (unsigned i = 0; i < 26; ++i) {
        table[small + i] = static_cast<char>('a' + i);
        table[capitals + i] = static_cast<char>('A' + i);
    }
    table[brackets] = '[';
    table[brackets + 2] = ']';
    return table;
}

// PETSCII: the small letters at $41-$5A, the capitals at $C1-$DA. $5C (the pound sign), $5E and
// $5F (the arrows) and the graphics have no plain character.
constexpr LiteralTable MakePetscii()
{
    return MakeCommodore(0x40, 0x41, 0xC1, 0x5B);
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

// The Apple II's text: the characters of ASCII with the high bit set, $A0-$FE; a byte below
// $80 is no character of it.
constexpr LiteralTable MakeApple2()
{
    LiteralTable table{};
    for (unsigned b = 0xA0; b <= 0xFE; ++b)
        table[b] = Plain(b - 0x80) ? static_cast<char>(b - 0x80) : '\0';
    return table;
}

// Screen codes, beside PETSCII: the small letters at $01-$1A, the capitals at $41-$5A, "[" and
// "]" at $1B and $1D; "@" at $00 is a number, which reads as the zero that ends a string, and
// the pound sign, the arrows, the graphics and the reverse characters have none.
constexpr LiteralTable MakeScreen()
{
    return MakeCommodore(0x3F, 0x01, 0x41, 0x1B);
}

constexpr std::array<LiteralTable, SourceCharsetCount> Literals = {MakeAscii(), MakePetscii(), MakeAtascii(),
                                                                   MakeApple2(), MakeScreen()};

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
    case SourceCharset::Apple2:
        // The line end, a line feed and the bell, as COUT is given them.
        controls[0x87] = controls[0x8A] = controls[0x8D] = true;
        break;
    case SourceCharset::Screen:
        break; // the screen shows every code
    }
    return controls;
}
constexpr std::array<std::array<bool, 256>, SourceCharsetCount> Controls = {
    MakeControls(SourceCharset::Ascii), MakeControls(SourceCharset::Petscii), MakeControls(SourceCharset::Atascii),
    MakeControls(SourceCharset::Apple2), MakeControls(SourceCharset::Screen)};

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
        const unsigned code = charset != SourceCharset::Apple2 ? b : b >= 0x80 ? b - 0x80 : 0;
        const bool quoteOrBackslash =
            code == '"' || (code == '\\' && charset != SourceCharset::Petscii && charset != SourceCharset::Screen);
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
    MakeClasses(SourceCharset::Ascii), MakeClasses(SourceCharset::Petscii), MakeClasses(SourceCharset::Atascii),
    MakeClasses(SourceCharset::Apple2), MakeClasses(SourceCharset::Screen)};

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

// Three different letters at least, `last` (a last letter with its high bit set, or 0) among
// them: a run of one or two letters over and over ("ffff", "pffff") is a table of flags or of
// indices, as a C library's table of character classes is; "PEE" before a high K is a keyword.
bool DifferentLetters(const std::uint8_t *image, std::size_t from, std::size_t length, const LiteralTable &literals,
                      char last)
{
    const auto bit = [](char c) { return IsLetter(c) ? 1U << ((static_cast<unsigned>(c) | 0x20U) - 'a') : 0U; };
    std::uint32_t seen = bit(last);
    for (std::size_t at = from; at < from + length; ++at)
        seen |= bit(literals[image[at]]);
    return std::popcount(seen) >= 3;
}

// Text with every high bit set is made of the bytes of any table of values $80-$FF, where by
// chance three characters in five are letters: it must read as words too. At most one character
// in six other than a letter, a digit or a blank, and few of those that text hardly has (# $ % &
// * + < = > @ [ \ ] ^ _ ` { | } ~: one in the first 24 characters, then one in 16); two in three
// letters, unless there are eight; a word of two letters or more, and no more letters alone than
// words; no small letter right before a capital.
bool ReadsAsWords(const std::uint8_t *image, std::size_t from, std::size_t length)
{
    constexpr std::string_view Rare = "#$%&*+<=>@[\\]^_`{|}~";
    unsigned visible = 0, letters = 0, others = 0, rare = 0, words = 0, alone = 0, inWord = 0;
    bool small = false;
    for (std::size_t at = from; at <= from + length; ++at) {
        const std::uint8_t byte = at < from + length ? image[at] : 0;
        const unsigned c = byte & 0x7FU;
        const bool letter = (c | 0x20U) >= 'a' && (c | 0x20U) <= 'z';
        if (letter) {
            if (inWord != 0 && small && c <= 'Z')
                return false;
            small = c >= 'a';
            ++inWord;
            ++letters;
        } else {
            words += inWord >= 2 ? 1 : 0;
            alone += inWord == 1 ? 1 : 0;
            inWord = 0;
        }
        if (byte >= 0xA0) {
            ++visible;
            others += !letter && c != ' ' && (c < '0' || c > '9') ? 1 : 0;
            rare += Rare.find(static_cast<char>(c)) != std::string_view::npos ? 1 : 0;
        }
    }
    return letters >= 3 && 6 * others <= visible && 16 * rare <= visible + 8 &&
           (3 * letters >= 2 * visible || letters >= 8) && words >= 1 && alone <= words;
}

// Whether `byte` ends a line of text in `charset`: CR, ATASCII's $9B, the Apple II's $8D.
bool LineEnd(SourceCharset charset, std::uint8_t byte)
{
    switch (charset) {
    case SourceCharset::Atascii:
        return byte == 0x9B;
    case SourceCharset::Apple2:
        return byte == 0x8D;
    case SourceCharset::Screen:
        return false;
    default:
        return byte == 0x0D;
    }
}

TextFinding FindTextIn(const std::uint8_t *image, std::size_t from, std::size_t end, SourceCharset charset,
                       bool referenced, bool besideText)
{
    if (from >= end)
        return {};
    const ClassTable &classes = Classes[static_cast<std::size_t>(charset)];
    // Most data is no text: no text byte here, and no length byte before one.
    if (classes[image[from]] == 0 && (from + 1 >= end || image[from] < 2 || !(classes[image[from + 1]] & Visible)))
        return {};
    const LiteralTable &literals = Literals[static_cast<std::size_t>(charset)];
    const bool highText = charset == SourceCharset::Apple2;
    // Preceded by its length: the byte gives the length of the text after it exactly.
    const std::size_t prefix = image[from];
    if (prefix >= 2 && from + 1 + prefix <= end) {
        const RunCount count = CountRun(image, from + 1, from + 1 + prefix, charset, prefix);
        if (count.length == prefix && count.visible == prefix && Strong(count) &&
            (!highText || ReadsAsWords(image, from + 1, prefix)))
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
    const bool lineEnded = LineEnd(charset, image[next - 1]);
    // Letters alone are no evidence: a colour ramp ($62,$64,...) reads "bdfhjln" and a table of
    // random values has runs of letters. Text found in the bytes alone must end as strings
    // end (a zero, a line end, a last letter with its high bit set), or the program must say
    // so (print it, copy it to the screen, pass it inline: the hints).
    bool strong = (zeroEnded || highEnded || lineEnded) && Strong(count) &&
                  DifferentLetters(image, from, length, literals, highEnded ? literals[image[next] & 0x7F] : '\0');
    if (strong && highText)
        strong = ReadsAsWords(image, from, length);
    if (strong) {
        if (zeroEnded || highEnded)
            ++length;
        return {length, true};
    }
    // A short string counts where it ends in a zero (or a line end) and either the program
    // refers to it or text lies right before it, as a compiler lays out its strings one after
    // the other.
    if ((zeroEnded || lineEnded) && (referenced || besideText) && count.letters >= 1)
        return {length + (zeroEnded ? 1 : 0), false};
    return {};
}

} // namespace

char LiteralCharacter(SourceCharset charset, std::uint8_t byte)
{
    return Literals[static_cast<std::size_t>(charset)][byte];
}

bool HoldsText(const std::uint8_t *image, std::size_t from, std::size_t end, SourceCharset charset)
{
    const ClassTable &classes = Classes[static_cast<std::size_t>(charset)];
    std::size_t letters = 0;
    std::size_t visible = 0;
    for (std::size_t at = from; at < end; ++at) {
        letters += (classes[image[at]] & Letter) >> 1;
        visible += classes[image[at]] & Visible;
    }
    return letters >= 3 && 3 * letters >= end - from && 4 * visible >= 3 * (end - from);
}

bool MayHoldText(const std::uint8_t *image, std::size_t from, std::size_t end, SourceCharset charset)
{
    if (charset == SourceCharset::Apple2 && MayHoldText(image, from, end, SourceCharset::Ascii))
        return true;
    const ClassTable &classes = Classes[static_cast<std::size_t>(charset)];
    const std::uint8_t lineEnd = charset == SourceCharset::Apple2 ? 0x8D : 0;
    unsigned letters = 0;
    bool letterBeforeZero = false;
    // In bits, with no branch on the bytes.
    for (std::size_t at = from; at < end; ++at) {
        const std::uint8_t byte = image[at];
        letters += (classes[byte] & Letter) >> 1;
        letterBeforeZero |= (letters != 0) & ((byte == 0) | (byte == lineEnd));
    }
    return letters >= 3 || letterBeforeZero;
}

TextFinding FindText(const std::uint8_t *image, std::size_t from, std::size_t end, SourceCharset charset,
                     bool referenced, bool besideText)
{
    if (charset != SourceCharset::Apple2)
        return FindTextIn(image, from, end, charset, referenced, besideText);
    const TextFinding high = FindTextIn(image, from, end, SourceCharset::Apple2, referenced, besideText);
    if (high.length != 0)
        return high;
    TextFinding plain = FindTextIn(image, from, end, SourceCharset::Ascii, referenced, besideText);
    plain.plain = plain.length != 0;
    return plain;
}
