#pragma once
// The comment above a label of code that says who refers into it, by mnemonic and address.

#include "SourcePlan.h"

#include <cstddef>

inline bool IsCode(const WalkedItem &item)
{
    return item.statement == Statement::Instruction || item.statement == Statement::OpcodeData ||
           item.statement == Statement::LowHalf || item.statement == Statement::HighHalf ||
           IsCharacterImmediate(item.statement);
}

// Whether a comment of who refers to it goes above the item: an item of code that some
// instruction refers into.
inline bool HasCrossReferences(const SourcePlan &plan, const WalkedItem &item)
{
    return plan.crossReferences && IsCode(item) && ReferenceCount(plan.references, item.address) != 0;
}

// The room a place of the comment takes at most with its share of its group's mnemonic.
std::size_t CrossReferenceRoomPerPlace(SourceFormat format, Cpu cpu);

// The room the comment of who refers to the item takes at most: its places and their groups,
// and a line's end and ';' for every line of the wrapped comment, which holds at least 64
// characters before it wraps.
inline std::size_t CrossReferenceRoom(const SourcePlan &plan, const WalkedItem &item)
{
    const std::size_t text = 2 + ReferenceCount(plan.references, item.address) * plan.referenceRoomPerPlace;
    return text + 2 * (text / 64 + 1);
}

// "; jsr from $0816 $0A40, jmp from $09CE" above a label of code, its line's end included.
char *PutCrossReferenceLines(SourcePlan &plan, char *out, const WalkedItem &item);
