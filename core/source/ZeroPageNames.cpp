#include "ZeroPageNames.h"

#include "NameWidths.h"
#include "CpuFamily.h"
#include "PointerPlaces.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

// How an instruction reaches zero page through its operand: as a variable (`lda zp`, `sta
// zp,x`), as a pointer the way the plan lets a name cover the byte after it ((zp),y and (zp,x)),
// or through a vector (`jmp (zp)`, whose operand is an absolute address below $100 or above).
enum class ZeroPageReach : std::uint8_t { None, Variable, Pointer, Vector };

// A bit branch's operand is its target, whatever zero-page byte it tests.
const std::array<ZeroPageReach, 256> &ZeroPageReaches(Cpu cpu)
{
    static const auto everyTable = EveryOpcodeTable([](const OpcodeMap &opcodes) {
        std::array<ZeroPageReach, 256> all{};
        for (std::size_t opcode = 0; opcode < 256; ++opcode) {
            const AddressingMode mode = opcodes[opcode].mode;
            if (mode == ZeroPage || mode == ZeroPageX || mode == ZeroPageY)
                all[opcode] = ZeroPageReach::Variable;
            else if (mode == IndexedIndirectX || mode == IndirectIndexedY || mode == ZeroPageIndirect)
                all[opcode] = ZeroPageReach::Pointer;
            else if (mode == Indirect)
                all[opcode] = ZeroPageReach::Vector;
        }
        return all;
    });
    return everyTable[static_cast<std::size_t>(OpcodeTableIndex(cpu))];
}

// "zp_fb": the prefix and the address's two digits in lower case, as a reader types them.
std::string ZeroPageName(const char *prefix, unsigned address)
{
    constexpr char Digits[] = "0123456789abcdef";
    std::string name(prefix);
    name += Digits[address >> 4];
    name += Digits[address & 0xF];
    return name;
}

} // namespace

std::vector<SourceName> ZeroPageNames(SourcePlan &plan, const SourceNames &given)
{
    std::vector<SourceName> names;
    if (plan.start == 0 && plan.end >= 0x100)
        return names;
    const std::array<ZeroPageReach, 256> &reaches = ZeroPageReaches(plan.state.cpu);
    std::array<bool, 256> used{};
    std::array<bool, 256> through{}; // as (zp),y or (zp,x)
    bool any = false;
    for (const WalkedItem &item : std::span(plan.items.get(), plan.itemCount)) {
        if (item.statement != Statement::Instruction || item.operand >= 0x100)
            continue;
        const ZeroPageReach reach = reaches[item.statementTemplate & 0xFF];
        if (reach == ZeroPageReach::None)
            continue;
        used[static_cast<std::size_t>(item.operand)] = true;
        through[static_cast<std::size_t>(item.operand)] |= reach == ZeroPageReach::Pointer;
        any = true;
    }
    if (!any)
        return names;
    // The bytes a given name covers: its size, and the byte after a name of one byte where the
    // plan gives it that one too (a name of the program's own files always, a machine's where
    // the program goes through it as a pointer). Those stay the given name's, plus an offset.
    std::array<bool, 257> covered{};
    for (const SourceName &name : given.entries) {
        if (name.address >= 0x100 || IsSizeSymbol(name.name))
            continue;
        const std::size_t end = std::min<std::size_t>(0x100, name.address + std::max<std::size_t>(name.size, 1));
        std::fill(covered.begin() + name.address, covered.begin() + static_cast<std::ptrdiff_t>(end), true);
        if (name.size < 2 && (!name.onlyWhereUsed || through[name.address]))
            covered[name.address + 1U] = true;
    }
    // A block the program copies into zero page and runs there has the labels of its run
    // addresses, as the range has its own.
    const auto labelled = [&plan](unsigned address) {
        return InRange(plan, static_cast<std::int32_t>(address)) || BlockSourceOf(plan, static_cast<std::int32_t>(address)) >= 0;
    };
    bool pointersFound = false;
    std::array<bool, 256> pointers{};
    std::array<bool, 257> highByte{}; // of a pointer named here
    for (unsigned address = 0; address < 0x100; ++address) {
        if (!used[address] || covered[address] || labelled(address))
            continue;
        if (!pointersFound) {
            // Where the code goes through a place or copies one into such a pointer: its two
            // bytes hold an address. The pairs find the same uses, and count copies into the
            // machine's vectors as well: the marks of the copies are taken back for them.
            FindPointerUses(plan.items.get(), plan.itemCount, plan.pointerUses, plan.state.cpu);
            std::vector<std::int32_t> marked;
            MarkCopiedPointers(plan.items.get(), plan.itemCount, plan.pointerUses, &marked);
            std::copy_n(plan.pointerUses.bits.get(), pointers.size(), pointers.begin());
            for (const std::int32_t place : marked)
                plan.pointerUses.bits[static_cast<std::size_t>(place)] = 0;
            pointersFound = true;
        }
        const bool pointer = pointers[address];
        if (!pointer && highByte[address])
            continue;
        SourceName &name = names.emplace_back();
        name.address = static_cast<std::uint16_t>(address);
        name.name = ZeroPageName(pointer ? "ptr_" : "zp_", address);
        name.onlyWhereUsed = true;
        // A pointer's high byte is its name plus one, but where that byte is named already or
        // is a pointer of its own (pointers that overlap, as a table of them read with (zp,x)).
        const unsigned high = address + 1;
        const bool ownHigh = high < 0x100 && !covered[high] && !labelled(high) && !(used[high] && pointers[high]);
        if (pointer && ownHigh) {
            name.size = 2;
            highByte[high] = true;
        }
    }
    return names;
}
