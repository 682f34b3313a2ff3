/*
 * Judges how many bytes a name covers and how each statement template uses an address.
 * ZeroPagePointers must run over the items first, since CoveredBytes takes its table to widen the
 * names of pointers.
 */
#include "NameWidths.h"

#include "OpcodeTable.h"

#include <algorithm>

bool IsSizeSymbol(std::string_view name)
{
    // The two affixes are eight characters together, so "__SIZE__" fails and "__BSS_SIZE__"
    // passes.
    return name.size() > 8 && name.starts_with("__") && name.ends_with("SIZE__");
}

std::array<bool, 256> ZeroPagePointers(const WalkedItem *items, std::size_t count)
{
    static const std::array<bool, 256> indirect = [] {
        std::array<bool, 256> all{};
        for (std::size_t opcode = 0; opcode < all.size(); ++opcode)
            all[opcode] = OpcodeTable[opcode].mode == IndirectIndexedY || OpcodeTable[opcode].mode == IndexedIndirectX;
        return all;
    }();
    std::array<bool, 256> pointers{};
    for (std::size_t i = 0; i < count; ++i) {
        const WalkedItem &item = items[i];
        // Without a branch: an item of any other kind stores what was there.
        const bool through = item.statement == Statement::Instruction && indirect[item.statementTemplate & 0xFF];
        // Only the operand's low byte is the index, which keeps it within the table for items of
        // every kind.
        pointers[static_cast<std::size_t>(item.operand) & 0xFF] |= through;
    }
    return pointers;
}

const std::uint8_t *ZeroPageUses()
{
    static const std::array<std::uint8_t, 258> uses = [] {
        std::array<std::uint8_t, 258> all{}; // the byte and the word template: no address
        for (std::size_t opcode = 0; opcode < 256; ++opcode) {
            const OpcodeEntry &entry = OpcodeTable[opcode];
            const AddressingMode mode = entry.mode;
            const bool jump = std::string_view(entry.mnemonic) == "JMP" || std::string_view(entry.mnemonic) == "JSR";
            // What falls through to the else has a 16-bit operand: absolute, plain or indexed, and
            // the indirect jump.
            if (mode == ZeroPage || mode == ZeroPageX || mode == ZeroPageY || mode == IndexedIndirectX ||
                mode == IndirectIndexedY || mode == Immediate || mode == Implied || mode == Accumulator ||
                mode == Relative)
                all[opcode] = ZeroPageAddressUse; // or no operand below $100 to judge
            else
                all[opcode] = jump ? NoAddressUse : AbsoluteAddressUse;
        }
        return all;
    }();
    return uses.data();
}

std::size_t CoveredBytes(std::uint16_t address, std::uint16_t size, const std::array<bool, 256> &pointers)
{
    // A size of 0 counts as one byte. A pointer at $FB of size 1 covers $FB and $FC, and nothing
    // reaches past the end of the address space.
    std::size_t covered = std::max<std::size_t>(size, 1);
    if (address < 0x100 && pointers[address])
        covered = std::max<std::size_t>(covered, 2);
    return std::min<std::size_t>(covered, static_cast<std::size_t>(AddressSpaceSize - address));
}
