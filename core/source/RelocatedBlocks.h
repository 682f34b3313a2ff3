#pragma once
// Code that the program copies elsewhere and runs there, written as a block assembled for its
// run address (ACME's !pseudopc, 64tass's .logical, dasm's rorg, .org in ca65 and *= in xa):
// its labels are those of the run addresses, so that calls into it and out of it are names.

#include "SourcePlan.h"

// Takes the tracer's blocks that can be written so: past zero page, their items starting at
// each end, and nothing outside their branches referring into them at the addresses they lie
// at. Their branches then go to the run addresses, and each item of them is given the label
// of its run address (plan.ownNames), which the header does not define. After the walk,
// before the names are placed.
void PrepareRelocatedBlocks(SourcePlan &plan);

// Once the names and operands are placed: the label before each block, which its closing may name, and
// the items that open, close and carry a label in one, which are written in full.
void LabelRelocatedBlocks(SourcePlan &plan);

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
