// Code that the program copies elsewhere and runs there, written as a block assembled for its
// run address: its labels are the run addresses', calls into it and out of it are names, and
// every assembler builds the same bytes.

#include "Assemble.h"

#include <memory>
#include <vector>

namespace {

using RelocatedSource = SourceFolderTest;

// At $0800: JSR $C000 / RTS, the routine at $0804 that the copy calls back, then the nine
// bytes that run at $C000: JSR $0804, BNE to $C006 past an INY, JMP $C000. With `patch`, a
// store after them into the copy's last instruction at the address it lies at.
std::unique_ptr<ProgramState> CopiedProgram(bool patch)
{
    std::vector<std::uint8_t> bytes = {
        0x20, 0x00, 0xC0, // 0800 JSR $C000
        0x60,             // 0803 RTS
        0xE8, 0x60,       // 0804 INX, RTS
        0x20, 0x04, 0x08, // 0806 (C000) JSR $0804
        0xD0, 0x01,       // 0809 (C003) BNE $C006
        0xC8,             // 080B (C005) INY
        0x4C, 0x00, 0xC0, // 080C (C006) JMP $C000
    };
    if (patch)
        bytes.insert(bytes.end(), {0x8D, 0x0C, 0x08}); // 080F STA $080C
    return ProgramAt(0x0800, bytes);
}

TEST_F(RelocatedSource, ABlockRunElsewhereIsAssembledForItsRunAddress)
{
    const auto state = CopiedProgram(false);
    SourceOptions options;
    options.format = SourceFormat::Acme;
    options.relocatedBlocks = {{0x0806, 0xC000, 9}};
    const std::string text = SourceText(*state, {}, {}, options);
    EXPECT_NE(text.find("\tjsr LC000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("L0806\n\t!pseudopc $C000 {\nLC000\n\tjsr L0804\n\tbne LC006\n\tiny\nLC006\n\tjmp LC000\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\t}\n"), std::string::npos) << text; // closed where the range ends
    EXPECT_EQ(text.find("LC000 ="), std::string::npos) << text;
    for (const SourceFormat format : AllFormats) {
        options.format = format;
        ExpectRoundTripUnder(*state, {}, options, dir, "a block for its run address");
    }
}

// A store into the copy at the address it lies at would take the run address inside the
// block: the block is written where it lies, its run addresses numbers.
TEST_F(RelocatedSource, ABlockTheProgramRefersIntoIsWrittenWhereItLies)
{
    const auto state = CopiedProgram(true);
    SourceOptions options;
    options.relocatedBlocks = {{0x0806, 0xC000, 9}};
    for (const SourceFormat format : AllFormats) {
        options.format = format;
        const std::string text = SourceText(*state, {}, {}, options);
        EXPECT_EQ(text.find("C000 {"), std::string::npos) << text;
        EXPECT_NE(text.find("\tjsr $C000\n"), std::string::npos) << text;
        ExpectRoundTripUnder(*state, {}, options, dir, "a block referred into");
    }
}

} // namespace
