/*
 * Builds one byte of flags per statement template, telling what an operand below $100 stands for
 * and which naming rules its instruction takes, so that callers need one look-up per item. The
 * lowest two bits hold one exclusive kind, cut out with UseMask; the bits above add to it freely.
 * Two small helpers judge a name by its spelling and by its reach.
 */
#include "NameWidths.h"

#include "OpcodeTable.h"
#include "StatementTemplates.h"

#include <algorithm>

bool IsSizeSymbol(std::string_view name)
{
    // The two ends take eight characters together, so a longer name has at least one character
    // between them.
    return name.size() > 8 && name.starts_with("__") && name.ends_with("SIZE__");
}

const std::uint8_t *ZeroPageUses(Cpu cpu)
{
    const auto &uses = OncePerOpcodeTable(cpu, [cpu](int index) {
        const OpcodeMap &opcodes = OpcodesAt(index);
        std::array<std::uint8_t, 258> all{}; // the byte and the word template: no address
        for (std::size_t opcode = 0; opcode < 256; ++opcode) {
            const OpcodeEntry &entry = opcodes[opcode];
            const AddressingMode mode = entry.mode;
            const bool jump = std::string_view(entry.mnemonic) == "JMP" || std::string_view(entry.mnemonic) == "JSR";
            if (mode == ZeroPage || mode == ZeroPageX || mode == ZeroPageY || mode == IndexedIndirectX ||
                mode == IndirectIndexedY || mode == Immediate || mode == Implied || mode == Accumulator ||
                mode == Relative || mode == ZeroPageIndirect || mode == ZeroPageRelative)
                all[opcode] = ZeroPageAddressUse; // or no operand below $100 to judge
            else if (mode == Indirect || mode == AbsoluteIndexedIndirect)
                all[opcode] = ZeroPageAddressUse; // JMP (vector): the vector's address, a place
            else
                all[opcode] = jump ? NoAddressUse : AbsoluteAddressUse;
            if (mode == IndexedIndirectX || mode == IndirectIndexedY || mode == ZeroPageIndirect)
                all[opcode] |= PointerUse;
            // ADC and SBC immediate carry this bit too, besides the three loads.
            if (opcode == 0xA9 || opcode == 0xA2 || opcode == 0xA0 || opcode == 0x69 || opcode == 0xE9)
                all[opcode] |= PairLoadUse;
            if (mode == Relative || mode == ZeroPageRelative)
                all[opcode] |= BranchUse | LocalReachUse;
            // JMP absolute keeps NoAddressUse as its kind and gains this bit; JSR gets neither.
            if (opcode == 0x4C)
                all[opcode] |= LocalReachUse;
            if (opcode == 0xC9 || opcode == 0xE0 || opcode == 0xC0 || opcode == 0xA9 || opcode == 0xA2 || opcode == 0xA0)
                all[opcode] |= CharacterUse;
            if ((mode == AbsoluteX || mode == AbsoluteY) && !WritesOperand(cpu, static_cast<std::uint16_t>(opcode)))
                all[opcode] |= IndexedUse;
        }
        // The bits add up: LDA immediate ($A9) ends as 2 + 8 + 128 = 138, BNE ($D0) as 2 + 16 + 64
        // = 82.
        return all;
    });
    return uses.data();
}

std::size_t CoveredBytes(std::uint16_t address, std::uint16_t size)
{
    // A size of 0 counts as 1, and a name of size 4 at $FFFE covers 2.
    return std::min<std::size_t>(std::max<std::size_t>(size, 1), static_cast<std::size_t>(AddressSpaceSize - address));
}
