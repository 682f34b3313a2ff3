#pragma once
// The comment above a label of code that says who refers into it, by mnemonic and address.

#include "SourcePlan.h"

#include <cstddef>

inline bool IsCode(const WalkedItem &item)
{
    return item.statement == Statement::Instruction || item.statement == Statement::OpcodeData ||
           item.statement == Statement::LowHalf || item.statement == Statement::HighHalf;
}

// Whether a comment of who refers to it goes above the item: an item of code that some
// instruction refers into.
inline bool HasCrossReferences(const SourcePlan &plan, const WalkedItem &item)
{
    return plan.crossReferences && IsCode(item) &&
           plan.references.last[static_cast<std::size_t>(item.address - plan.start)] >= 0;
}

// The room the comment of who refers to the item takes at most.
std::size_t CrossReferenceRoom(const SourcePlan &plan, const WalkedItem &item);

// "; jsr from $0816 $0A40, jmp from $09CE" above a label of code, its line's end included.
char *PutCrossReferenceLines(SourcePlan &plan, char *out, const WalkedItem &item);
