/*
 * Weighs a program's reads of mirrored registers in one pass over its marked items. Each address
 * gets a weight, plus for a mirror and minus for the first address that shares its read name, and
 * the sum over the reading instructions decides. AddPlatformNames takes the answer as the order in
 * which it hands out names.
 */
#include "PlatformMirrors.h"

#include "CpuFamily.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

// The instructions that read their operand and leave it as it was: a read of a register the
// chip gives another meaning when written.
bool OnlyReads(const OpcodeEntry &opcode)
{
    constexpr std::string_view Readers[] = {"LDA", "LDX", "LDY", "BIT", "CMP", "CPX", "CPY", "AND",
                                            "ORA", "EOR", "ADC", "SBC", "LAX", "NOP"};
    // Instructions that change memory, such as INC or ASL, are left out along with the stores,
    // because they also write the register.
    return std::find(std::begin(Readers), std::end(Readers), std::string_view(opcode.mnemonic)) != std::end(Readers);
}

bool AddressesMemory(AddressingMode mode)
{
    // Indexed operands count by their base address, whatever the index; indirect modes are left
    // out because their operand holds a pointer's place, not the register.
    return mode == ZeroPage || mode == ZeroPageX || mode == ZeroPageY || mode == Absolute || mode == AbsoluteX ||
           mode == AbsoluteY;
}

} // namespace

bool ReadsThroughMirrors(const Platform &platform, const ProgramState &program)
{
    // +1 for a mirror's address, -1 for the first address of a register that has one.
    std::vector<int> weight(AddressSpaceSize, 0);
    bool any = false;
    for (const PlatformEntry &mirror : platform.entries) {
        if (!mirror.mirror)
            continue;
        any = true;
        weight[mirror.address] = 1;
        // Entries are paired by the text of their read name, and a register without a mirror keeps
        // weight 0, so reading it tips nothing.
        for (const PlatformEntry &first : platform.entries)
            if (!first.mirror && std::string_view(first.readName) == mirror.readName)
                weight[first.address] = -1;
    }
    // Without mirrors the walk could only end at 0, so it is skipped.
    if (!any)
        return false;
    int balance = 0;
    const LoadedRange range = program.range;
    for (std::int32_t address = range.RangeStart; address < range.RangeEnd;) {
        const MarkKind mark = program.markMap[static_cast<std::size_t>(address)];
        if (mark != MarkKind::Code) {
            address += mark == MarkKind::Word ? 2 : 1;
            continue;
        }
        const OpcodeEntry &opcode = OpcodesOf(program.cpu)[program.addressSpace[static_cast<std::size_t>(address)]];
        const int operandBytes = OperandBytes(opcode.mode);
        // The last test keeps the operand bytes inside the address space for an instruction at its
        // very top.
        if (AddressesMemory(opcode.mode) && OnlyReads(opcode) && address + operandBytes < AddressSpaceSize) {
            std::int32_t operand = program.addressSpace[static_cast<std::size_t>(address) + 1];
            if (operandBytes == 2)
                operand |= program.addressSpace[static_cast<std::size_t>(address) + 2] << 8;
            balance += weight[static_cast<std::size_t>(operand)];
        }
        address += 1 + operandBytes;
    }
    // Three reads through mirrors against two through first addresses give 1, so true; a tie gives
    // 0 and stays with the first addresses.
    return balance > 0;
}
