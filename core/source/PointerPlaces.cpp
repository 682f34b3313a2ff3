#include "PointerPlaces.h"

#include "CpuFamily.h"

#include <array>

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

bool OperandOfInstruction(const WalkedItem *items, std::size_t count, std::int32_t address)
{
    const std::size_t at = FirstItemFrom(items, count, address - 1);
    return at < count && items[at].address == address - 1 && IsInstruction(items[at]) && items[at].length == 3;
}

namespace {

// Per processor's table, per template (the opcodes, then the byte's and the word's: none).
const std::array<std::uint8_t, 258> &PointerUseKinds(Cpu cpu)
{
    static const auto every = EveryOpcodeTable([](const OpcodeMap &opcodes) {
        std::array<std::uint8_t, 258> all{};
        for (unsigned opcode = 0; opcode < 256; ++opcode) {
            const AddressingMode mode = opcodes[opcode].mode;
            all[opcode] = mode == IndirectIndexedY || mode == IndexedIndirectX || mode == ZeroPageIndirect || opcode == 0x6C ? 1 : 0;
        }
        for (const unsigned opcode : {0xA5U, 0xADU, 0xA6U, 0xAEU, 0xA4U, 0xACU})
            all[opcode] = 2;
        return all;
    });
    return every[static_cast<std::size_t>(OpcodeTableIndex(cpu))];
}

} // namespace

std::uint8_t PointerUseOf(std::uint16_t opcode, Cpu cpu)
{
    return PointerUseKinds(cpu)[opcode];
}

namespace {

// The register a plain load from memory fills (1 A, 2 X, 3 Y).
int LoadedRegister(std::uint16_t opcode)
{
    return opcode == 0xA5 || opcode == 0xAD ? 1 : opcode == 0xA6 || opcode == 0xAE ? 2 : 3;
}

} // namespace

void FindPointerUses(const WalkedItem *items, std::size_t count, PointerUses &uses, Cpu cpu)
{
    if (uses.bits != nullptr)
        return;
    uses.bits.reset(new std::uint8_t[AddressSpaceSize + 1]());
    std::uint8_t *const bits = uses.bits.get();
    std::vector<PointerReload> &reloads = uses.reloads;
    // A place copied into a pointer, a byte at a time (`lda v` `sta p` ... `lda (p),y`): the two
    // bytes there hold the address before the pointer does.
    std::vector<PointerCopy> &copies = uses.copies;
    const std::array<std::uint8_t, 258> &kinds = PointerUseKinds(cpu);
    // The loads among the items listed, gathered on the way with no branch on them, which are
    // as good as random to the processor.
    std::unique_ptr<std::uint32_t[]> loads(new std::uint32_t[uses.listedCount + 1]);
    std::size_t loadCount = 0;
    for (std::size_t i = 0; i < uses.listedCount; ++i) {
        const std::uint32_t k = uses.listed[i];
        const WalkedItem &item = items[k];
        // Those that go through a pointer are marked without a branch or a read; the others
        // mark the byte past the address space.
        const unsigned kind = kinds[item.statementTemplate] & (0U - static_cast<unsigned>(item.statement == Statement::Instruction));
        const unsigned at = static_cast<unsigned>(item.operand) & 0xFFFF;
        bits[(kind & 1) != 0 ? at : AddressSpaceSize] = 1;
        loads[loadCount] = k;
        loadCount += kind >> 1;
    }
    for (std::size_t i = 0; i < loadCount; ++i) {
        const std::size_t k = loads[i];
        const WalkedItem &item = items[k];
        if (k + 1 >= count || items[k + 1].statement != Statement::Instruction)
            continue;
        const std::uint16_t next = items[k + 1].statementTemplate;
        const int loaded = LoadedRegister(item.statementTemplate);
        if (PlainStore(next) && StoredRegister(next) == loaded)
            copies.push_back({item.operand, items[k + 1].operand});
        // Both halves into A/X, the low one into A: `lda v` `ldx v+1`, or `ldx v+1` `lda v`.
        const int other = kinds[next] == 2 ? LoadedRegister(next) : 0;
        const std::int32_t low = loaded == 1 ? item.operand : items[k + 1].operand;
        const std::int32_t high = loaded == 1 ? items[k + 1].operand : item.operand;
        if (((loaded == 1 && other == 2) || (loaded == 2 && other == 1)) && high == low + 1)
            reloads.push_back({low, static_cast<std::uint32_t>(k + 2)});
    }
    std::stable_sort(reloads.begin(), reloads.end(),
                     [](const PointerReload &a, const PointerReload &b) { return a.place < b.place; });
}

void MarkCopiedPointers(const WalkedItem *items, std::size_t count, PointerUses &uses, std::vector<std::int32_t> *marked)
{
    std::uint8_t *const bits = uses.bits.get();
    for (const PointerCopy &copy : uses.copies)
        if ((IsPointerPlace(bits, copy.to) || OperandOfInstruction(items, count, copy.to)) && !IsPointerPlace(bits, copy.from)) {
            MarkPointerPlace(bits, copy.from);
            if (marked != nullptr && copy.from >= 0 && copy.from < 0x10000)
                marked->push_back(copy.from);
        }
}
