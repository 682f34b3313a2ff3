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

INSTANTIATE_TEST_SUITE_P(Assemblers, EveryOpcode, ::testing::ValuesIn(AllFormats),
                         [](const auto &info) { return std::string(SourceFormatName(info.param) == "64tass" ? "tass64" : SourceFormatName(info.param)); });

} // namespace
