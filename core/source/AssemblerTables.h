#pragma once
// What differs between the assemblers that source is written for, one constant table each; the
// source writer reads nothing else about them, and a reviewer compares each table line by line
// with its assembler's manual.

#include "CpuFamily.h"
#include "SourceFormat.h"
#include "TextRuns.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

// The opcode table's name of an undocumented instruction, and the assembler's own.
struct UndocumentedName {
    const char *ours;
    const char *theirs;
};

// How an assembler is told an operand's size: a suffix to the mnemonic, or a prefix to the
// operand, and a closing after it.
struct SizeForcing {
    const char *afterMnemonic;
    const char *beforeOperand;
    const char *afterOperand;
};

// How a string is spelled: the directive before its list, a closing after it where the
// directive opens a block, and what stands around each run of characters in quotes.
struct TextSpelling {
    const char *directive;
    const char *close = "";
    const char *literalOpen = "\"";
    const char *literalClose = "\"";
    // Where the block flips the high bit of every byte in it, numbers too (ACME's !xor, a dasm
    // dv through an expression of its own): the numbers in it are written flipped, and the
    // bytes below $80 at its ends stand apart before and after it, joined to it by this.
    const char *apart = nullptr;
    // The assembler has no way to the characters: the bytes are numbers, and the string follows
    // as a comment, after the directive (";").
    bool asComment = false;
};

// How a character constant is written, `cmp #'A'`, `.byte 'A'`: what stands before and
// after the character, and the character set in which the assembler gives its byte, under the
// header the source writes. `open` is nullptr where the assembler has no way: the number stays.
struct CharacterSpelling {
    const char *open = nullptr;
    const char *close = "";
    SourceCharset gives = SourceCharset::Ascii;
};

// What an assembler's table says about names: the words it reserves beyond the documented
// mnemonics (registers, operators, its own mnemonics; lower case) and the first characters
// that make a name local.
struct NameRules {
    std::span<const std::string_view> reservedWords;
    const char *localLeaders;
};

// Whether the assembler writes for a processor, and the line that selects it.
struct CpuLine {
    bool written = false;
    const char *line = nullptr; // nullptr where the assembler needs no line for it
};

// What differs between the assemblers; the writer reads nothing else about them.
struct AssemblerTable {
    const char *name;
    const char *assembleComment; // the commands that build the source, as a comment line
    bool linkerConfig;           // ca65 needs the one-line ld65 config beside the commands
    std::array<CpuLine, CpuCount> cpuLines; // by Cpu
    const char *segmentLine;     // nullptr where there are no segments
    const char *originPrefix;    // followed by four hexadecimal digits
    // A block assembled for the address it runs at, elsewhere than it lies (code the program
    // copies there): the line that opens it, the run address's four hexadecimal digits and the
    // opening's end between; the line that closes it, followed, where `resumeAfterClose`, by
    // the address to go on at, the label before the block plus the block's length.
    const char *relocatedOpen;
    const char *relocatedOpenEnd;
    const char *relocatedClose;
    bool resumeAfterClose;
    const char *labelSuffix;
    // A label of code that only its own routine uses: the leader that makes it local ('\0'
    // where the name stays as it is, xa's, whose blocks make it local), and the lines that
    // open and close its routine's scope where the next global label does not (nullptr).
    char localLeader;
    const char *localScopeOpen;
    const char *localScopeClose;
    const char *byteDirective;
    const char *wordDirective;
    std::string_view wordSeparator; // between the words of a list
    std::string_view fillDirective; // followed by the count and the value
    // Pads up to the next page's first byte, followed by the value; the fill directive with
    // the count worked out from the program counter where the assembler has no align of its
    // own that works where the source sets the origin.
    std::string_view pageAlign;
    std::string_view programCounter; // the symbol of the address the next byte goes to
    // The spelling of a string in each character set, and the lines at the top that make the
    // assembler translate a literal's characters into that set (nullptr where it needs none);
    // screen codes beside the machine's own set, set up where the program has them.
    std::array<TextSpelling, SourceCharsetCount> texts;
    std::array<const char *, SourceCharsetCount> charsetSetup;
    // Plain ASCII text beside the Apple II's, whose own spelling the setup has taken.
    TextSpelling asciiBeside;
    // Text in a character set given for it other than the machine's own, which no setup line
    // prepares: the assembler's own directive for that set where one gives its bytes whatever
    // the setup did, else the bytes with the text as a comment.
    std::array<TextSpelling, SourceCharsetCount> setTexts;
    std::array<SourceCharset, SourceCharsetCount> literalCharsets; // see SameCharsets
    std::string_view textRefuses; // characters a string cannot hold, written as numbers
    // Bytes of PETSCII, each followed by its character, that the setup lines add to its strings
    // beyond the letters (cc65's bar, $DD); nothing where the assembler's own PETSCII or its
    // plain codes give other bytes.
    std::string_view petsciiLiterals;
    const char *accumulatorOperand; // "a" or empty for ASL A and its kin
    // The operators of an address's low and high byte, before it: `lda #<text`.
    char lowByteOperator;
    char highByteOperator;
    // The brackets that group a name and its offset after those operators, `#<(L0812+3)`: ca65
    // and dasm take `>L0812+3` as `(>L0812)+3`, and dasm reads round ones after a mnemonic as
    // indirect.
    char groupOpen;
    char groupClose;
    SizeForcing forceAbsolute;
    SizeForcing forceZeroPage;
    // How the assembler sizes an absolute operand written as a label plus an offset: by the
    // sum, or by the label alone. 64tass keeps a label of zero page there and wraps the sum
    // within it (`ldx L00FE+2,y` gives `ldx $00,y`), so its size is forced wherever the label
    // lies in zero page.
    bool sizesByLabel;
    // Characters a comment cannot hold, written as blanks: the line ends, and for ca65 the
    // byte $FF, which it reads as the end of the file, silently dropping the rest.
    std::string_view commentRefuses;
    std::span<const UndocumentedName> undocumented;
    NameRules names; // reserved words and local leaders
    std::span<const std::uint8_t> noTextOpcodes;
    // The assembler takes no undocumented instruction at all: each is written as data.
    bool undocumentedAsData = false;
    // Lines before the origin that put the load address first where the user asks for a PRG,
    // four hexadecimal digits between them; nullptr where the assembler's own option does it.
    const char *loadAddressBefore = nullptr;
    const char *loadAddressAfter = nullptr;
    // The comment line that says how to build the whole PRG, with its load address first, where
    // the first line does not; "%s" stands for the load address as two octal escapes of printf.
    const char *prgCommand = nullptr;
    // The first line where the strings of a character set need an option of the command (xa's
    // -O HIGH, -O PETSCREEN), instead of assembleComment; nullptr where the source says all.
    std::array<const char *, SourceCharsetCount> charsetCommands{};
    // How the Rockwell bit instructions carry their bit number: joined to the mnemonic where
    // nullptr (rmb0 $12), otherwise after this text and before a comma (rmb 0,$12).
    const char *bitNumberApart = nullptr;
    // Opcodes of the CMOS parts that it gives no text, beyond their reserved NOPs, which are
    // written as data but for those it gives back on the R65C02 and the W65C02S.
    std::span<const std::uint8_t> cmosNoTextOpcodes{};
    std::span<const std::uint8_t> rockwellNopOpcodes{};
    // The words it reserves on the CMOS parts beyond their mnemonics (its aliases of them).
    std::span<const std::string_view> cmosReservedWords{};
    // A character constant of a text in each character set (the machine's own, screen codes),
    // and of plain ASCII beside the Apple II's text; the header lines that a constant of the
    // machine's set needs beside those of its strings (ACME's !pet translates its string
    // alone), written only where the source has one.
    std::array<CharacterSpelling, SourceCharsetCount> characters{};
    CharacterSpelling asciiCharacter{};
    std::array<const char *, SourceCharsetCount> characterSetup{};
    // Where the first line's command asks for screen codes (xa's -O PETSCREEN), every
    // character constant gives a screen code.
    bool screenCommandCharacters = false;
};

extern const std::array<AssemblerTable, SourceFormatCount> Assemblers;

inline const AssemblerTable &TableOf(SourceFormat format)
{
    return Assemblers[static_cast<std::size_t>(format)];
}

inline const NameRules &NameRulesOf(SourceFormat format)
{
    return TableOf(format).names;
}

// What `make` works out for each assembler, in the order of the formats: the tables made once
// per assembler from its own.
template <typename Make, std::size_t... Index>
auto EveryFormat(Make make, std::index_sequence<Index...>)
{
    return std::array{make(static_cast<SourceFormat>(Index))...};
}
template <typename Make>
auto EveryFormat(Make make)
{
    return EveryFormat(make, std::make_index_sequence<SourceFormatCount>{});
}
