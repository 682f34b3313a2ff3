#pragma once
// How the assembler writes a byte as a character constant (`cmp #'A'`, `.byte 'A'`) of a text's
// character set, or that it cannot and the number stays: the one answer for the immediates the
// analysis finds to be characters of a text and for the character form a person gives an
// operand, so that both spell a byte alike and the header sets up what either needs.

#include "SourcePlan.h"

#include <cstdint>

struct CharacterConstant {
    const char *open = nullptr; // nullptr where the assembler has no constant that gives the byte
    const char *close = "";
    char character = '\0';
    // The header line that the constant needs beside its strings' setup (ACME's !ct pet, as
    // its !pet translates its string alone), or nullptr.
    const char *setup = nullptr;
};

// The constant for `byte` in `set`: the machine's character set, the screen codes, or plain
// ASCII beside the Apple II's text; of any other set the assembler has none under the header
// that the machine's text sets up.
CharacterConstant CharacterConstantOf(const SourcePlan &plan, SourceCharset set, std::uint8_t byte);

// The constant after `out`, as CharacterConstantOf gave it (its open not nullptr).
char *PutCharacterConstant(char *out, const CharacterConstant &constant);

// The header line that the source's character constants need beside its strings' setup, or
// nullptr: written only where the source has one that needs it.
const char *CharacterSetupOf(const SourcePlan &plan);
