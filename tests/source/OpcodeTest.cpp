// Each of the 256 instructions written alone assembles to its own bytes, in each assembler and
// for each processor it writes for: this checks every row of the assemblers' tables (names,
// forcing, the opcodes written as data) and of the opcode tables (the lengths and the modes the
// assemblers give each instruction).

#include "Assemble.h"

#include "AssemblerTables.h"
#include "CpuFamily.h"

#include <memory>

namespace {

struct Writing {
    SourceFormat format;
    Cpu cpu;
};

// Every assembler with every processor it writes for.
std::vector<Writing> EveryWriting()
{
    std::vector<Writing> all;
    for (const SourceFormat format : AllFormats)
        for (int cpu = 0; cpu < CpuCount; ++cpu)
            if (TableOf(format).cpuLines[static_cast<std::size_t>(cpu)].written)
                all.push_back({format, static_cast<Cpu>(cpu)});
    return all;
}

class EveryOpcode : public SourceFolderTest, public ::testing::WithParamInterface<Writing> {};

TEST_P(EveryOpcode, AssemblesAloneToItsOwnBytes)
{
    const OpcodeMap &opcodes = OpcodesOf(GetParam().cpu);
    auto state = std::make_unique<ProgramState>();
    state->cpu = GetParam().cpu;
    for (int opcode = 0; opcode < 256; ++opcode) {
        // An absolute operand of $0012 must be forced, a zero-page one must not grow; a
        // branch goes back to itself (BBR and BBS test $12 first).
        const AddressingMode mode = opcodes[static_cast<std::size_t>(opcode)].mode;
        const int length = 1 + OperandBytes(mode);
        const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(opcode), 0x12, 0x00};
        state->range = {0x1000, 0x1000 + length};
        for (int i = 0; i < 3; ++i)
            state->addressSpace[static_cast<std::size_t>(0x1000 + i)] = bytes[i];
        if (mode == Relative)
            state->addressSpace[0x1001] = 0xFE;
        if (mode == ZeroPageRelative)
            state->addressSpace[0x1002] = 0xFD;
        SourceOptions options;
        options.format = GetParam().format;
        ExpectRoundTripUnder(*state, {}, options, dir, "opcode $" + Hex2(opcode));
        if (HasFailure())
            return;
    }
}

// The opcodes written as data are those that no text gives back: the instruction in the
// comment, assembled in place of the data, gives other bytes (or none). Should an assembler
// learn one of them, this fails and the table can take it.
TEST_P(EveryOpcode, WrittenAsDataOnlyWhereNoTextGivesTheBytes)
{
    auto state = std::make_unique<ProgramState>();
    state->cpu = GetParam().cpu;
    const SourceFormat format = GetParam().format;
    int asData = 0;
    for (int opcode = 0; opcode < 256; ++opcode) {
        const int length = 1 + OperandBytes(OpcodesOf(state->cpu)[static_cast<std::size_t>(opcode)].mode);
        state->range = {0x1000, 0x1000 + length};
        state->addressSpace[0x1000] = static_cast<std::uint8_t>(opcode);
        state->addressSpace[0x1001] = 0x12;
        state->addressSpace[0x1002] = 0x34;
        SourceOptions options;
        options.format = format;
        std::string source = SourceText(*state, {}, {}, options);
        const std::size_t data = source.find("byt"); // .byte, !byte or .byt
        if (data == std::string::npos)
            continue;
        ++asData;
        // "\t.byte $74,$12                       ; nop $12,x" becomes "\tnop $12,x".
        const std::size_t lineStart = source.rfind('\n', data) + 1;
        const std::size_t comment = source.find("; ", data) + 2;
        const std::size_t lineEnd = source.find('\n', data);
        const std::string instruction = source.substr(comment, lineEnd - comment);
        source.replace(lineStart, lineEnd - lineStart, "\t" + instruction);
        const Assembled assembled = Assemble(format, source, dir);
        EXPECT_NE(assembled.bytes, RangeBytes(*state)) << "$" << Hex2(opcode) << " has a text: " << instruction;
    }
    // On the 6502, 35 in each assembler that takes undocumented instructions, and KIL $02 too
    // in dasm, which has no name for it; xa takes none of the 105. On the CMOS parts, their
    // reserved NOPs, but for the four 64tass spells on the Rockwell and WDC parts, and xa's WAI
    // and STP on the W65C02S.
    const int nmos[SourceFormatCount] = {35, 35, 35, 36, 105};
    int expected = nmos[static_cast<std::size_t>(format)];
    if (state->cpu != Cpu::Nmos6502) {
        expected = 0;
        for (const OpcodeEntry &entry : OpcodesOf(state->cpu))
            expected += entry.undocumented == Undocumented;
        if (format == SourceFormat::Xa && state->cpu == Cpu::Wdc65C02)
            expected += 2;
        if (format == SourceFormat::Tass64 && (state->cpu == Cpu::Rockwell65C02 || state->cpu == Cpu::Wdc65C02))
            expected -= 4;
    }
    EXPECT_EQ(asData, expected);
}

std::string WritingName(const ::testing::TestParamInfo<Writing> &info)
{
    const std::string_view format = SourceFormatName(info.param.format);
    const std::string name = format == "64tass" ? std::string("tass64") : std::string(format);
    return info.param.cpu == Cpu::Nmos6502 ? name : name + "_" + std::string(CpuName(info.param.cpu));
}

INSTANTIATE_TEST_SUITE_P(Assemblers, EveryOpcode, ::testing::ValuesIn(EveryWriting()), WritingName);

} // namespace
