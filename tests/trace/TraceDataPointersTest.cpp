// The words in the data that the tracer takes for pointers to the program's data, each rule on
// a fixture of a few bytes, beside the same word read as a number, which stays bytes.

#include "Trace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Case {
    const char *name;
    std::vector<std::uint8_t> bytes; // at $C000, traced from there
    std::vector<std::int32_t> pointers;
};

// A routine at $C00A that makes A/X its pointer and reads through it; one that only stores
// A/X through a pointer it keeps (a value pushed on a stack, as cc65's pushax does).
#define MAKES_POINTER 0x85, 0xFB, 0x86, 0xFC, 0xA0, 0x00, 0xB1, 0xFB, 0x60
#define PUSHES 0xA0, 0x00, 0x91, 0xFB, 0xC8, 0x8A, 0x91, 0xFB, 0x60

const Case Cases[] = {
    {"CopiedIntoAPointerOfZeroPage",
     // LDA $C00F, STA $FB, LDA $C010, STA $FC, LDY #0, LDA ($FB),Y, RTS; the word; its data.
     {0xAD, 0x0F, 0xC0, 0x85, 0xFB, 0xAD, 0x10, 0xC0, 0x85, 0xFC, 0xA0, 0x00, 0xB1, 0xFB, 0x60, 0x11, 0xC0, 0x00},
     {0xC00F}},
    {"PassedInAAndXToARoutineThatMakesThemItsPointer",
     // LDA $C013, LDX $C014, JSR $C00A, RTS; the routine; the word; its data.
     {0xAD, 0x13, 0xC0, 0xAE, 0x14, 0xC0, 0x20, 0x0A, 0xC0, 0x60, MAKES_POINTER, 0x15, 0xC0, 0x00},
     {0xC013}},
    {"PassedInAAndXToARoutineThatPushesThemIsANumber",
     {0xAD, 0x13, 0xC0, 0xAE, 0x14, 0xC0, 0x20, 0x0A, 0xC0, 0x60, PUSHES, 0x15, 0xC0, 0x00},
     {}},
    {"PushedBesideOthersOfItsKindIsATableOfPointers",
     // stdin, stdout and stderr: the second passed on, the three pointing into one table.
     {0xAD, 0x15, 0xC0, 0xAE, 0x16, 0xC0, 0x20, 0x0A, 0xC0, 0x60, PUSHES, 0x19, 0xC0, 0x1C, 0xC0, 0x1F, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0xC013, 0xC015, 0xC017}},
    {"RecordsThatPointAtStrings",
     // LDA $C004, RTS; three records of a byte and a word, each word the start of a string.
     {0xAD, 0x04, 0xC0, 0x60, 1, 0x0D, 0xC0, 2, 0x10, 0xC0, 3, 0x13, 0xC0, 'A', 'B', 0, 'C', 'D', 0, 'E', 'F', 0},
     {0xC005, 0xC008, 0xC00B}},
    {"PointersToRecordsOneSizeApartAndTheRecordsPointers",
     // LDA $C004, RTS; three pointers to records of four bytes: a count, a byte, and a word
     // that points at the data after them.
     {0xAD, 0x04, 0xC0, 0x60, 0x0A, 0xC0, 0x0E, 0xC0, 0x12, 0xC0, 1, 0x11, 0x16, 0xC0, 2, 0x41, 0x17, 0xC0, 3, 0x11, 0x18,
      0xC0, 0x80, 0x81, 0x82},
     {0xC004, 0xC006, 0xC008, 0xC00C, 0xC010, 0xC014}},
};

class DataPointers : public ::testing::TestWithParam<Case> {};

} // namespace

#undef MAKES_POINTER
#undef PUSHES

TEST_P(DataPointers, AreTheWordsTheProgramUsesAsAddressesOfItsData)
{
    const Case &c = GetParam();
    ProgramState state;
    for (std::size_t i = 0; i < c.bytes.size(); ++i)
        state.addressSpace[0xC000 + i] = c.bytes[i];
    state.range = {0xC000, 0xC000 + static_cast<std::int32_t>(c.bytes.size())};
    const TraceFindings findings = TraceProgram(state, {});
    EXPECT_EQ(findings.dataPointers, c.pointers);
    for (const std::int32_t at : c.pointers)
        EXPECT_EQ(state.markMap[static_cast<std::size_t>(at)], MarkKind::Word) << std::hex << at;
}

INSTANTIATE_TEST_SUITE_P(Tracer, DataPointers, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });
