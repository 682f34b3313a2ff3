#pragma once
// Code that the program copies elsewhere and runs there, written as a block assembled for its
// run address (ACME's !pseudopc, 64tass's .logical, dasm's rorg, .org in ca65 and *= in xa):
// its labels are those of the run addresses, so that calls into it and out of it are names.

#include "SourcePlan.h"

// Takes the tracer's blocks that can be written so: their items starting at each end, and
// nothing outside their branches referring into them at the addresses they lie at. Their
// branches then go to the run addresses, and each item of them is given the label of its run
// address (plan.ownNames), covering the item's bytes (`inc L0079+1`, the operand of the
// instruction there), which the header does not define. After the walk, before the names are
// placed.
void PrepareRelocatedBlocks(SourcePlan &plan);

// Once the names and operands are placed: the label before each block, which its closing may
// name, the items that open, close and carry a label in one, and those whose zero-page operand
// is a label of a block (ZeroPageRunOperand), which are written in full.
void LabelRelocatedBlocks(SourcePlan &plan);

// Whether an instruction's operand is a label of a block run in zero page, in a zero-page mode:
// the label is defined inside the block, after uses the assembler meets first, which it would
// size as absolute, so the writer forces the size.
bool ZeroPageRunOperand(const SourcePlan &plan, const WalkedItem &item);

// The block written for its run address that holds `address`, or nullptr.
const TraceRelocatedBlock *RelocatedBlockAt(const SourcePlan &plan, std::int32_t address);

// Whether the name at `address` is a run address's label, defined in its block.
bool DefinedInBlock(const SourcePlan &plan, std::int32_t address);

// For the item at `address`: the closing line of a block that ends there, then (after its own
// label) the opening line of one that starts there and the label of its run address.
char *PutRelocatedClose(const SourcePlan &plan, char *out, std::int32_t address);
char *PutRelocatedOpen(const SourcePlan &plan, char *out, std::int32_t address);

// The lines of a block that ends where the range does, after the last item.
void PutRelocatedCloseAtEnd(const SourcePlan &plan, std::string &text);
