#include "OperandHalves.h"

#include <algorithm>

namespace {

// The register an opcode loads immediately (0 A, 1 X, 2 Y), or -1.
int LoadedRegister(unsigned opcode)
{
    return opcode == 0xA9 ? 0 : opcode == 0xA2 ? 1 : opcode == 0xA0 ? 2 : -1;
}

// The register an opcode stores (0 A, 1 X, 2 Y), in any mode, or -1.
int StoredRegister(unsigned opcode)
{
    switch (opcode) {
    case 0x85: case 0x8D: case 0x95: case 0x9D: case 0x99: case 0x81: case 0x91: return 0;
    case 0x86: case 0x8E: case 0x96: return 1;
    case 0x84: case 0x8C: case 0x94: return 2;
    default: return -1;
    }
}

// Instructions that write the two bytes from their absolute operand's address, or the one there.
bool WritesAbsolute(unsigned opcode)
{
    return opcode == 0x8C || opcode == 0x8D || opcode == 0x8E || opcode == 0xEE || opcode == 0xCE || opcode == 0x0E ||
           opcode == 0x4E || opcode == 0x2E || opcode == 0x6E;
}

void Fill(const WalkedItem *items, std::size_t count, CodeWrites &writes)
{
    writes.filled = true;
    for (std::size_t i = 0; i < count; ++i)
        if (items[i].statement == Statement::Instruction && WritesAbsolute(items[i].statementTemplate) &&
            items[i].operand < ValueBase)
            writes.addresses.push_back(items[i].operand);
    std::sort(writes.addresses.begin(), writes.addresses.end());
}

// The instruction of three bytes that starts at `address`, by its index, or count.
std::size_t InstructionAt(const WalkedItem *items, std::size_t count, std::int32_t address)
{
    const WalkedItem *const found = std::lower_bound(
        items, items + count, address, [](const WalkedItem &item, std::int32_t a) { return item.address < a; });
    return found != items + count && found->address == address && found->statement == Statement::Instruction &&
                   found->length == 3
               ? static_cast<std::size_t>(found - items)
               : count;
}

} // namespace

std::int32_t OperandHalfAt(const WalkedItem *items, std::size_t index, std::size_t count, const std::uint8_t *image,
                           std::int32_t start, std::int32_t end, CodeWrites &writes, bool &high)
{
    const int loaded = LoadedRegister(items[index].statementTemplate);
    if (loaded < 0)
        return -1;
    const std::int32_t byte = items[index].operand - ValueBase;
    std::int32_t made = -1;
    // The stores right after the load keep every register: `lda #n` `sta pick+1` `sta count`.
    for (std::size_t k = index + 1; k < count && k <= index + 4; ++k) {
        const WalkedItem &store = items[k];
        if (store.statement != Statement::Instruction || StoredRegister(store.statementTemplate) < 0)
            break;
        const std::int32_t at = store.operand;
        if (StoredRegister(store.statementTemplate) != loaded || !WritesAbsolute(store.statementTemplate) ||
            at < start + 1 || at >= end)
            continue;
        for (const std::int32_t offset : {1, 2}) {
            if (InstructionAt(items, count, at - offset) == count)
                continue;
            const std::int32_t other = offset == 1 ? at + 1 : at - 1;
            if (!writes.filled)
                Fill(items, count, writes);
            if (std::binary_search(writes.addresses.begin(), writes.addresses.end(), other))
                continue;
            const std::int32_t value = offset == 1 ? byte | image[other] << 8 : image[other] | byte << 8;
            if (value < start || value >= end || (made >= 0 && made != value))
                return -1;
            made = value;
            high = offset == 2;
        }
    }
    return made;
}
