#pragma once
// Immediates that are characters of a text: the program compares a byte it has just loaded from
// a text with them (`lda msg,x` / `cmp #'A'`, or through a pointer that it sets to the text's
// address, `lda (p),y`), or stores one into a text or compares it with a byte there (`lda #' '`
// / `sta msg+3`). Such an immediate is written as the character, in that text's character set,
// where the assembler's constant gives the byte back (`cmp #'A'`, CharacterConstants.h);
// otherwise, and wherever the evidence is less, it stays a number.

#include "SourceData.h"
#include "SourcePlan.h"

// After the references are known and before the writer starts: finds those immediates and makes
// their items Character, AsciiCharacter or ScreenCharacter, by the statement the text is
// written as. Which bytes are text is decided here already for the runs of data that the
// evidence points into, by the same grouping the writer would make of them (`view` as the
// writer's), so that the writer, coming to the run, finds it done. Goes over the immediates that
// the plan gathered with the operands (plan.characterUses) and the few items before each.
void FindCharacterImmediates(SourcePlan &plan, const DataView &view);

// Whether the assembler can write the character immediate at `item` as a character; and its
// statement so, its tab first, up to the line's end.
bool SpellsCharacter(const SourcePlan &plan, const WalkedItem &item);
char *PutCharacterImmediate(const SourcePlan &plan, char *out, const WalkedItem &item);
