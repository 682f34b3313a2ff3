// Each of the 256 instructions written alone assembles to its own bytes, in each assembler:
// this checks every row of the assemblers' tables (names, forcing, the opcodes written as data).

#include "Assemble.h"

#include "OpcodeTable.h"

#include <memory>

namespace {

class EveryOpcode : public SourceFolderTest, public ::testing::WithParamInterface<SourceFormat> {};

TEST_P(EveryOpcode, AssemblesAloneToItsOwnBytes)
{
    auto state = std::make_unique<ProgramState>();
    for (int opcode = 0; opcode < 256; ++opcode) {
        // An absolute operand of $0012 must be forced, a zero-page one must not grow; a
        // branch goes back to itself.
        const int length = 1 + OperandBytes(OpcodeTable[static_cast<std::size_t>(opcode)].mode);
        const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(opcode), 0x12, 0x00};
        state->range = {0x1000, 0x1000 + length};
        for (int i = 0; i < 3; ++i)
            state->addressSpace[static_cast<std::size_t>(0x1000 + i)] = bytes[i];
        if (OpcodeTable[static_cast<std::size_t>(opcode)].mode == Relative)
            state->addressSpace[0x1001] = 0xFE;
        ExpectRoundTrip(*state, {}, GetParam(), dir, "opcode $" + Hex2(opcode));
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
    int asData = 0;
    for (int opcode = 0; opcode < 256; ++opcode) {
        const int length = 1 + OperandBytes(OpcodeTable[static_cast<std::size_t>(opcode)].mode);
        state->range = {0x1000, 0x1000 + length};
        state->addressSpace[0x1000] = static_cast<std::uint8_t>(opcode);
        state->addressSpace[0x1001] = 0x12;
        state->addressSpace[0x1002] = 0x34;
        SourceOptions options;
        options.format = GetParam();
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
        const Assembled assembled = Assemble(GetParam(), source, dir);
        EXPECT_NE(assembled.bytes, RangeBytes(*state)) << "$" << Hex2(opcode) << " has a text: " << instruction;
    }
    // 35 in each assembler that takes undocumented instructions, and KIL $02 too in dasm,
    // which has no name for it; xa takes none of the 105.
    const int expected[SourceFormatCount] = {35, 35, 35, 36, 105};
    EXPECT_EQ(asData, expected[static_cast<std::size_t>(GetParam())]);
}

INSTANTIATE_TEST_SUITE_P(Assemblers, EveryOpcode, ::testing::ValuesIn(AllFormats),
                         [](const auto &info) { return std::string(SourceFormatName(info.param) == "64tass" ? "tass64" : SourceFormatName(info.param)); });

} // namespace
