#pragma once
// Which data bytes read as text, in the machine's character set: what a string literal of the
// source can hold, and where a run of bytes plausibly is a string, with the common forms of its
// end (a zero, a length byte before it, a last character with its high bit set).

#include <cstddef>
#include <cstdint>

enum class SourceCharset : std::uint8_t {
    Ascii = 0,
    Petscii = 1, // the Commodore machines: letters of the lower-case set at $41, capitals at $C1
    Atascii = 2, // the Atari 400/800: ASCII for the letters, $9B ends a line
    // The Apple II: ASCII with every high bit set ("HELLO" is $C8 $C5 $CC $CC $CF), as its screen
    // and its monitor's COUT show text; a line ends with $8D. Plain ASCII text beside it reads as
    // ASCII.
    Apple2 = 3,
    // The screen codes of the Commodore machines, which a program stores into screen memory
    // itself: the letters at $01 and $41, "@" at $00. No machine's own set of text, only where
    // the program evidently writes the bytes to the screen.
    Screen = 4,
};
constexpr int SourceCharsetCount = 5;

// The character that stands for `byte` inside a string literal, or 0 where a literal cannot
// hold it and it is written as a number: a control code, a byte the set has no plain character
// for, and a quote or a backslash, which some assemblers read as the end of the string or an
// escape. Every assembler's text directive, under the character set the source sets up, gives
// `byte` back for the character.
char LiteralCharacter(SourceCharset charset, std::uint8_t byte);

// A string found in data: its length in bytes, every byte counted, the length byte before it and
// its end included. Zero where the bytes at `from` are no plausible text.
struct TextFinding {
    std::size_t length = 0;
    bool strong = false; // text even with no neighbour: enough letters to stand alone
    // Plain ASCII, where the machine's own set is another (the Apple II's, beside its text with
    // every high bit set).
    bool plain = false;
};

// Whether image[from, end) as a whole reads as text in `charset`: three letters at least, a
// letter in every three bytes, and three bytes in four characters a literal holds (a box of
// graphics has letters too). For bytes that the program is known to treat as text.
bool HoldsText(const std::uint8_t *image, std::size_t from, std::size_t end, SourceCharset charset);

// False where image[from, end) can hold no string at all: fewer than three letters, and no
// letter before a zero. A quick test before FindText at every address of short data.
bool MayHoldText(const std::uint8_t *image, std::size_t from, std::size_t end, SourceCharset charset);

// The string that starts at `from`, if any, in image[from, end), found in the bytes alone: it
// must end as strings end (a zero, a line end, a last letter with its high bit set) or follow
// its length byte, for letters are no evidence by themselves. `referenced` says that the
// program refers to its first byte, `besideText` that text ends right before it, which lets a
// short string ended by a zero count too. Where the machine is the Apple II, its text with every
// high bit set is looked for first, then plain ASCII.
TextFinding FindText(const std::uint8_t *image, std::size_t from, std::size_t end, SourceCharset charset,
                     bool referenced, bool besideText);
