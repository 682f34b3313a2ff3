#pragma once
// Labels of code that only their own routine uses, written in the assembler's local form
// (`@L0812` in ca65 and ACME, `_L0812` in 64tass, `.L0812` in dasm under a `subroutine`, in xa
// inside a `.(` ... `.)` block): a reader sees at the label that nothing outside the routine
// goes there. A routine runs from one label that stays global to the next.

#include "SourcePlan.h"

// After the operands, the names, the entries and the comment lines are placed: marks the
// labels that may be local (LocalLabel in the places of the item's first byte, and in the
// operand's place of each use) and, where the assembler needs its scope opened or closed, the
// edges of each routine that has some (plan.localScopes); the items of locals and their uses,
// and those where a scope opens or closes, are written in full, so that the quick way knows
// nothing of them. A
// label is local only where it is code's, past zero page, has no name, and every use of it is a
// branch or a JMP of its own routine; any other use (a JSR, a data word, a half of an address,
// a read or a store of its bytes), an entry, a comment line or a block run elsewhere keeps it
// global, and so does its lying before the first global label.
void FindLocalLabels(SourcePlan &plan, const SourceOptions &options);

// For the item at `address`, written in full: the close of the scope of a routine before it
// (xa's `.)`), before anything else of the item; the opening of its own routine's scope
// (dasm's `subroutine`, xa's `.(`), after a global label, before a local one.
char *PutLocalScopeClose(SourcePlan &plan, char *out, std::int32_t address);
char *PutLocalScopeOpen(SourcePlan &plan, char *out, std::int32_t address);

// A branch or a JMP to a local label, its leader first (`bne @L0812`), up to the line's end:
// past zero page no size is forced.
char *PutLocalOperand(const SourcePlan &plan, char *out, const WalkedItem &item);
// The local label alone, as the operand of a bit branch after its zero-page address.
char *PutLocalLabel(const SourcePlan &plan, char *out, const WalkedItem &item);
