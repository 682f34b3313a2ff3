#include "AddressPairs.h"

namespace {

// The register an opcode loads immediately (1 A, 2 X, 3 Y), or 0.
int ImmediateRegister(std::uint16_t opcode)
{
    switch (opcode) {
    case 0xA9:
        return 1;
    case 0xA2:
        return 2;
    case 0xA0:
        return 3;
    default:
        return 0;
    }
}

// The register an opcode stores (1 A, 2 X, 3 Y), or 0.
int StoredRegister(std::uint16_t opcode)
{
    switch (opcode) {
    case 0x85: case 0x8D: case 0x95: case 0x9D: case 0x99: case 0x81: case 0x91:
        return 1;
    case 0x86: case 0x8E: case 0x96:
        return 2;
    case 0x84: case 0x8C: case 0x94:
        return 3;
    default:
        return 0;
    }
}

// How far after the low half the high half may come: `lda #<a` `sta p` `lda #>a` is three.
constexpr std::size_t PairReach = 3;

} // namespace

std::size_t HighHalfOf(const WalkedItem *items, std::size_t first, std::size_t count)
{
    const int low = ImmediateRegister(items[first].statementTemplate);
    bool stored = false;
    for (std::size_t k = first + 1; k < count && k <= first + PairReach; ++k) {
        const WalkedItem &item = items[k];
        if (item.statement != Statement::Instruction)
            return 0;
        const int loads = ImmediateRegister(item.statementTemplate);
        if (loads != 0) {
            if (loads != low || stored)
                return item.operand - ValueBase != 0 ? k : 0; // a high half of 0 is a number
            return 0;
        }
        stored |= StoredRegister(item.statementTemplate) == low;
        // Anything else than a store between them, and they are no pair.
        if (StoredRegister(item.statementTemplate) == 0)
            return 0;
    }
    return 0;
}

std::int32_t PairValue(const WalkedItem &low, const WalkedItem &high)
{
    return (low.operand - ValueBase) | (high.operand - ValueBase) << 8;
}
