// The layout the program depends on: the gap before a table that the program finds by its
// page alone pads up to the page, the gap before the CPU's vectors up to $FFFA, and every other
// gap keeps its count, but where the user says that a table starts its page. In each assembler
// the source rebuilds the bytes, and with a byte put in at its start keeps the table on its
// page, the vectors at the top.

#include "Assemble.h"

#include "AssemblerTables.h"

#include <string>

namespace {

struct LayoutCase {
    const char *what;
    std::int32_t start;
    const char *program;     // ACME's source after the origin; the bytes from `data` on are byte marks
    const char *acmeGap;     // the gap's lines as ACME source has them
    std::int32_t fixed;      // where the bytes after the gap must stay with a byte put in, or 0
    std::int32_t aligned = 0; // the table a marks file's align says starts its page, or 0
};

const LayoutCase LayoutCases[] = {
    {"JMP (table) on a page, its low byte stored: the gap pads to the page", 0x0801,
     "\tasl\n\tsta pick+1\npick\tjmp (table)\n\trts\ndata\n\t!fill $0900-*, 0\ntable\t!word $0801, $0804\n",
     "\t!align 255, 0, $00\n", 0x0900},
    {"a pointer set to a page's first byte and gone through: the gap pads to the page", 0x0801,
     "\tldy #0\n\tsty $fb\n\tlda #>table\n\tsta $fc\n\tlda ($fb),y\n\trts\ndata\n\t!fill $0900-*, $ff\ntable\t!byte 1, 2\n",
     "\t!align 255, 0, $FF\n", 0x0900},
    {"a gap of more than a page: its whole pages, then the pad to the page", 0x0801,
     "\tasl\n\tsta pick+1\npick\tjmp (table)\ndata\n\t!fill $0A00-*, 0\ntable\t!word $0801, $0804\n",
     "\t!fill 256, $00\n\t!align 255, 0, $00\n", 0x0A00},
    {"the CPU's vectors at the top of memory: the gap reaches $FFFA", 0xF000,
     "\tsei\n\tjmp $f000\ndata\n\t!fill $fffa-*, $ff\n\t!word $f000, $f000, $f000\n", "\t!fill $FFFA-*, $FF\n", 0xFFFA},
    {"a table read by its address: the gap keeps its count", 0x0801,
     "\tlda table,x\n\trts\ndata\n\t!fill $0900-*, 0\ntable\t!byte 1, 2\n", "\t!fill 251, $00\n", 0},
    {"JMP (table) whose whole operand the code stores: the gap keeps its count", 0x0801,
     "\tsta pick+1\n\tstx pick+2\npick\tjmp (table)\ndata\n\t!fill $0900-*, 0\ntable\t!word $0801, $0804\n",
     "\t!fill 246, $00\n", 0},
    {"a table read by its address that an align keeps on its page: the gap pads to the page", 0x0801,
     "\tlda table,x\n\trts\ndata\n\t!fill $0900-*, 0\ntable\t!byte 1, 2\n", "\t!align 255, 0, $00\n", 0x0900, 0x0900},
    {"an align where no fill ends: the bytes as they are", 0x0801,
     "\tlda table,x\n\trts\ndata\n\t!byte 1, 2, 3\ntable\t!byte 1, 2\n", "\t!byte $01,$02,$03\n", 0, 0x0900},
};

std::string OriginLine(SourceFormat format, std::int32_t start)
{
    char line[32];
    std::snprintf(line, sizeof line, "\t%s%04X\n", TableOf(format).originPrefix, static_cast<unsigned>(start));
    return line;
}

using Layout = SourceFolderTest;

TEST_F(Layout, GapsBeforeFixedAddressesPadUpToThem)
{
    for (const LayoutCase &c : LayoutCases) {
        SCOPED_TRACE(c.what);
        const auto state = ProgramFromAcme(c.start, c.program, dir);
        ASSERT_NE(state, nullptr);
        SourceOptions options;
        options.format = SourceFormat::Acme;
        if (c.aligned != 0)
            options.alignedTables = {static_cast<std::uint16_t>(c.aligned)};
        EXPECT_NE(SourceText(*state, {}, {}, options).find(c.acmeGap), std::string::npos)
            << SourceText(*state, {}, {}, options);
        const std::string bytes = RangeBytes(*state);
        for (const SourceFormat format : AllFormats) {
            options.format = format;
            ExpectRoundTripUnder(*state, {}, options, dir, c.what);
            SourceOptions withBytes = options;
            withBytes.includeBytes = withBytes.crossReferences = true;
            ExpectRoundTripUnder(*state, {}, withBytes, dir, std::string(c.what) + " with bytes");
            if (c.fixed == 0)
                continue;
            // A nop right after the origin moves all that follows but what the gap keeps fixed.
            std::string source = SourceText(*state, {}, {}, options);
            const std::string origin = OriginLine(format, c.start);
            const std::size_t at = source.find(origin);
            ASSERT_NE(at, std::string::npos) << source;
            source.insert(at + origin.size(), "\tnop\n");
            const Assembled edited = Assemble(format, source, dir);
            ASSERT_TRUE(edited.ok) << SourceFormatName(format) << ": " << edited.log;
            const std::size_t offset = static_cast<std::size_t>(c.fixed - c.start);
            EXPECT_EQ(edited.bytes.substr(0, 2), "\xEA" + bytes.substr(0, 1)) << SourceFormatName(format);
            EXPECT_EQ(edited.bytes.substr(offset), bytes.substr(offset)) << SourceFormatName(format) << ": the bytes at $"
                                                                         << std::hex << c.fixed << " moved";
        }
    }
}

} // namespace
