// Source for the CMOS parts (the 65C02, the 65SC02, the R65C02 and the W65C02S) assembles back
// to the bytes of the range in each assembler that writes for the part: full images and random
// ones under random marks and names, and the bit branches at the edges where the walk's
// arithmetic is its own.

#include "Assemble.h"

#include "AssemblerTables.h"
#include "CpuFamily.h"
#include "PlatformNames.h"
#include "PlatformSourceNames.h"

#include <memory>

namespace {

using CmosRoundTrip = SourceFolderTest;

constexpr Cpu CmosParts[] = {Cpu::Cmos65C02, Cpu::Cmos65SC02, Cpu::Rockwell65C02, Cpu::Wdc65C02};

bool Writes(SourceFormat format, Cpu cpu)
{
    return TableOf(format).cpuLines[static_cast<std::size_t>(cpu)].written;
}

void ExpectCpuRoundTrip(ProgramState &state, Cpu cpu, const SourceNames &names, SourceFormat format, const std::string &dir,
                        const std::string &what, bool includeBytes = false)
{
    state.cpu = cpu;
    SourceOptions options;
    options.format = format;
    options.includeBytes = includeBytes;
    options.crossReferences = includeBytes;
    ExpectRoundTripUnder(state, names, options, dir, what + " on the " + std::string(CpuName(cpu)));
}

TEST_F(CmosRoundTrip, FullImageOfRandomBytesUnderRandomMarks)
{
    const unsigned seed = TestSeed("cmos full image");
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto state = FullImageUnderRandomMarks(random);
    for (const Cpu cpu : CmosParts)
        for (const SourceFormat format : AllFormats) {
            if (!Writes(format, cpu))
                continue;
            const std::int32_t largest = LargestRange(format);
            state->range = {0x10000 - largest, 0x10000};
            ExpectCpuRoundTrip(*state, cpu, {}, format, dir, "full image");
        }
}

// The CMOS parts' mnemonics and the assemblers' aliases of them, which a name must not be.
const char *const CmosNames[] = {"bra", "PHX", "phy", "plx", "ply", "stz", "trb", "TSB", "rmb", "rmb0", "smb7", "bbr",
                                 "bbr3", "BBS", "bbs7", "wai", "stp", "ina", "dea", "clr", "cpa", "gra", "hlt", "lda", "a",
                                 "x", "_local", "LC000"};

TEST_F(CmosRoundTrip, RandomImagesUnderRandomMarksAndNames)
{
    const unsigned seed = TestSeed("cmos random images");
    std::mt19937 random(seed);
    int round = 0;
    for (const Cpu cpu : CmosParts)
        for (const SourceFormat format : AllFormats) {
            if (!Writes(format, cpu))
                continue;
            ++round;
            SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
            const auto state = RandomImageUnderRandomMarks(random, round);
            const std::int32_t start = state->range.RangeStart;
            const std::int32_t length = state->range.RangeEnd - start;
            SourceNames names;
            std::string problem;
            // Each name once, as a label in the range or a constant anywhere.
            const auto somewhere = [&] {
                return random() % 2 ? start + static_cast<std::int32_t>(random() % static_cast<unsigned>(length))
                                    : static_cast<std::int32_t>(random() % 65536);
            };
            for (const char *name : CmosNames)
                ASSERT_TRUE(AddSourceName(names, somewhere(), name, problem)) << name << ": " << problem;
            if (round % 3 == 0)
                AddPlatformNames(names, "apple2");
            ExpectCpuRoundTrip(*state, cpu, names, format, dir, "range $" + Hex4(start) + " length " + std::to_string(length),
                               round % 2 == 0);
            if (HasFailure())
                return;
        }
}

// BBR and BBS of three bytes, whose target the walk works out apart: back to itself, forward
// past the range's end, across the bottom and the top of memory (bytes then), and cut off by the
// range's end.
TEST_F(CmosRoundTrip, BitBranchesAtTheEdges)
{
    struct Case {
        const char *what;
        std::int32_t start;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"to itself", 0x1000, {0x0F, 0x12, 0xFD}},
        {"past the end", 0x1000, {0x8F, 0x12, 0x40}},
        {"into its own operand", 0x1000, {0xFF, 0x80, 0xFE, 0xEA}},
        {"below the bottom of memory", 0x0000, {0x0F, 0x12, 0x80}},
        {"past the top of memory", 0xFFF0, {0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0x7F, 0x12, 0x10}},
        {"cut off by the end", 0x1000, {0xEA, 0x0F, 0x12}},
        {"beside RMB and SMB", 0x1000, {0x07, 0x12, 0x87, 0x12, 0x1F, 0x12, 0xF9, 0x60}},
    };
    for (const Case &c : cases) {
        auto state = std::make_unique<ProgramState>();
        state->range = {c.start, c.start + static_cast<std::int32_t>(c.bytes.size())};
        for (std::size_t i = 0; i < c.bytes.size(); ++i)
            state->addressSpace[static_cast<std::size_t>(c.start) + i] = c.bytes[i];
        for (const Cpu cpu : {Cpu::Rockwell65C02, Cpu::Wdc65C02})
            for (const SourceFormat format : AllFormats)
                if (Writes(format, cpu)) {
                    ExpectCpuRoundTrip(*state, cpu, {}, format, dir, c.what);
                    ExpectCpuRoundTrip(*state, cpu, {}, format, dir, std::string(c.what) + " with bytes", true);
                }
    }
}

} // namespace

namespace {

// The machines built on the CMOS parts: the enhanced Apple IIe's soft switches and the BBC
// Master's SHEILA by name under the part's own instructions (STZ to a register, BIT abs,X, LDA
// (zp)), in each assembler that writes for the part.
TEST_F(CmosRoundTrip, MachinesOfTheCmosParts)
{
    struct Case {
        const char *platform;
        Cpu cpu;
        std::vector<std::uint8_t> bytes;
        const char *named; // a register the source names
    };
    const Case cases[] = {
        {"apple2", Cpu::Cmos65C02, {0x9C, 0x00, 0xC0, 0x3C, 0x30, 0xC0, 0xB2, 0xFB, 0x1A, 0x80, 0xF3}, "$C000"},
        {"bbc", Cpu::Cmos65SC02, {0x9C, 0x40, 0xFE, 0x3C, 0x4D, 0xFE, 0xB2, 0x70, 0x3A, 0x80, 0xF3}, "$FE40"},
    };
    for (const Case &c : cases) {
        auto state = ProgramAt(0x2000, c.bytes);
        state->cpu = c.cpu;
        SourceNames names;
        ASSERT_TRUE(AddPlatformNames(names, c.platform));
        for (const SourceFormat format : AllFormats) {
            if (!Writes(format, c.cpu))
                continue;
            SourceOptions options;
            options.format = format;
            const std::string source = SourceText(*state, names, {}, options);
            EXPECT_NE(source.find("\tstz "), std::string::npos) << source;
            EXPECT_EQ(source.find(std::string("stz ") + c.named), std::string::npos) << c.named << " has no name:\n" << source;
            ExpectCpuRoundTrip(*state, c.cpu, names, format, dir, c.platform);
        }
    }
}

} // namespace
