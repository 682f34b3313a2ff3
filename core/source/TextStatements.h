#pragma once
// Spells a string of the analysis of data in the assembler's own way: the characters a literal
// holds in quotes, every other byte a number in the same statement, in the machine's character
// set, as plain ASCII beside the Apple II's text, or as the screen codes a program copies to the
// screen.

#include "SourcePlan.h"

// The statement of the text that starts at `item` (Statement::Text, AsciiText or ScreenText),
// its tab first; the end of it.
char *PutTextStatement(const SourcePlan &plan, char *out, const WalkedItem &item);

// The character that stands for `byte` in the assembler's string literals of the character set
// `literals`, the setup lines of its table included, or 0 where it writes the byte as a number.
char TextCharacter(const AssemblerTable &table, SourceCharset literals, std::uint8_t byte);
