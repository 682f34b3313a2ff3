#pragma once
// Spells the statements whose operand has a form the user gave (OperandForms.h): the
// instruction, or the data byte or word, with its operand as a number, a character, a label
// with an offset or a half of one, in the assembler's own way.

#include "SourcePlan.h"

// The statement of a GivenInstruction or GivenData item, its tab first; the end of it, before
// the line's end.
char *PutGivenStatement(const SourcePlan &plan, char *out, const WalkedItem &item);
