/*
 * Finds a processor's opcode table and name, and the processor for a name. Names are indexed by
 * the enum's value, tables by OpcodeTableIndex.
 */
#include "CpuFamily.h"

namespace {

constexpr std::string_view CpuNames[CpuCount] = {"6502", "65c02", "65sc02", "r65c02", "w65c02"};

constexpr const OpcodeMap *Tables[OpcodeTableCount] = {&OpcodeTable, &Cmos65C02OpcodeTable, &Rockwell65C02OpcodeTable,
                                                       &Wdc65C02OpcodeTable};

} // namespace

const OpcodeMap &OpcodesAt(int tableIndex)
{
    // tableIndex must be 0 to 3.
    return *Tables[tableIndex];
}

const OpcodeMap &OpcodesOf(Cpu cpu)
{
    return *Tables[OpcodeTableIndex(cpu)];
}

bool ParseCpu(std::string_view text, Cpu &cpu)
{
    for (int i = 0; i < CpuCount; ++i)
        if (text == CpuNames[i]) {
            // The position is the enum's value: "65sc02" at 2 gives Cmos65SC02. Without an exact
            // match cpu keeps its value.
            cpu = static_cast<Cpu>(i);
            return true;
        }
    return false;
}

std::string_view CpuName(Cpu cpu)
{
    return CpuNames[static_cast<std::size_t>(cpu)];
}

std::string_view CpuNameList()
{
    return "6502, 65c02, 65sc02, r65c02 or w65c02";
}
