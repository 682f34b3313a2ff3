// Zero-page variables and pointers by name: `zp_fb` for a variable, `ptr_fb` for a place the
// code goes through (its high byte `ptr_fb+1`), a name given for the address winning. Each case
// made by ACME, written for ca65 and compared, and assembled back by all five assemblers.

#include "Assemble.h"

#include "PlatformSourceNames.h"

#include <vector>

namespace {

using ZeroPageNameSource = SourceFolderTest;

struct GivenName {
    std::int32_t address;
    const char *name;
};

struct Case {
    const char *what;
    std::int32_t start;
    const char *acme;            // the fixture
    std::vector<GivenName> names; // as a label file gives them
    bool c64 = false;            // the machine's names too
    const char *body;            // the ca65 source after ".org"
    const char *equates;         // the header's lines of the zero-page names, in address order
};

// The header's lines of the form "zp_xx = $XX" and "ptr_xx = $XX", in order.
std::string ZeroPageEquates(const std::string &text)
{
    std::string lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        if ((line.starts_with("zp_") || line.starts_with("ptr_")) && line.find(" = $") != std::string::npos)
            lines += line + "\n";
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST_F(ZeroPageNameSource, VariablesAndPointersAreNamedWhereNoNameIsGiven)
{
    const Case cases[] = {
        {"a pointer gone through with its high byte set apart, and a variable", 0xC000,
         "\tlda #0\n\tsta $FB\n\tlda #$04\n\tsta $FC\n\tldy $FD\n\tlda ($FB),y\n\tinc $FC\n\trts\n", {}, false,
         "\tlda #$00\n\tsta ptr_fb\n\tlda #$04\n\tsta ptr_fb+1\n\tldy zp_fd\n\tlda (ptr_fb),y\n\tinc ptr_fb+1\n\trts\n\n",
         "ptr_fb = $FB\nzp_fd = $FD\n"},
        {"a pointer read through X, an indirect jump's vector, and a place copied into a pointer", 0xC000,
         "\tlda $F0\n\tsta $FB\n\tlda $F1\n\tsta $FC\n\tlda ($FB),y\n\tsta ($10,x)\n\tjmp ($0020)\n", {}, false,
         "\tlda ptr_f0\n\tsta ptr_fb\n\tlda ptr_f0+1\n\tsta ptr_fb+1\n\tlda (ptr_fb),y\n\tsta (ptr_10,x)\n"
         "\tjmp (ptr_20)\n\n",
         "ptr_10 = $10\nptr_20 = $20\nptr_f0 = $F0\nptr_fb = $FB\n"},
        {"pointers a byte apart, and one at the top of zero page, each of one byte", 0xC000,
         "\tlda ($FB),y\n\tlda ($FC),y\n\tlda ($FF),y\n\trts\n", {}, false,
         "\tlda (ptr_fb),y\n\tlda (ptr_fc),y\n\tlda (ptr_ff),y\n\trts\n\n",
         "ptr_fb = $FB\nptr_fc = $FC\nptr_ff = $FF\n"},
        {"a name given wins, and so does the byte after it that a pointer's name covers", 0xC000,
         "\tlda ($FB),y\n\tsta $FC\n\tlda $FD\n\tsta $FE\n\trts\n", {{0xFB, "src"}, {0xFD, "count"}}, false,
         "\tlda (src),y\n\tsta src+1\n\tlda count\n\tsta count+1\n\trts\n\n", ""},
        {"the machine's names win: a vector covers its high byte, a one-byte name the next one not", 0xC000,
         "\tlda $D1\n\tlda $D2\n\tlda $C6\n\tlda $C7\n\tlda $C8\n\trts\n", {}, true,
         "\tlda PNT\n\tlda PNT+1\n\tlda NDX\n\tlda RVS\n\tlda zp_c8\n\trts\n\n", "zp_c8 = $C8\n"},
        {"a name the program gives takes its own, and ours moves on", 0xC000,
         "\tlda $FD\n\tjsr zp_fd\n\trts\nzp_fd\trts\n", {{0xC006, "zp_fd"}}, false,
         "\tlda zp_fd_2\n\tjsr zp_fd\n\trts\n\nzp_fd:\n\trts\n\n", "zp_fd_2 = $FD\n"},
        {"a place copied into the machine's vector is no pointer of ours, though the pair stored there is an address",
         0xC000,
         "\tlda #<handler\n\tsta $FB\n\tlda #>handler\n\tsta $FC\n\tlda $FB\n\tsta $0314\n\tlda $FC\n\tsta $0315\n"
         "\trts\nhandler\trts\n",
         {}, true,
         "\tlda #<LC013\n\tsta zp_fb\n\tlda #>LC013\n\tsta zp_fc\n\tlda zp_fb\n\tsta CINV\n\tlda zp_fc\n\tsta CINV+1\n"
         "\trts\n\nLC013:\n\trts\n\n",
         "zp_fb = $FB\nzp_fc = $FC\n"},
        {"an absolute operand below $100 stays a number where zero page is not used", 0xC000,
         "\tlda $00FB\n\tjsr $0020\n\trts\n", {}, false, "\tlda a:$00FB\n\tjsr $0020\n\trts\n\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto state = ProgramFromAcme(c.start, c.acme, dir);
        ASSERT_NE(state, nullptr);
        SourceNames names;
        std::string problem;
        for (const GivenName &name : c.names)
            ASSERT_TRUE(AddSourceName(names, name.address, name.name, problem)) << problem;
        if (c.c64)
            AddPlatformNames(names, "c64");
        const std::string text = SourceText(*state, names, {}, {});
        EXPECT_EQ(Body(text), c.body);
        EXPECT_EQ(ZeroPageEquates(text), c.equates);
        for (SourceFormat format : AllFormats)
            ExpectRoundTrip(*state, names, format, dir, c.what);
    }
}

// A range that holds part of zero page has its own labels there, which the code's operands
// take; the addresses past it are named as ever.
TEST_F(ZeroPageNameSource, ARangeInZeroPageHasLabelsThereInstead)
{
    std::vector<std::uint8_t> bytes(0x11, 0xEA);
    const std::uint8_t code[] = {0xA5, 0x10, 0x85, 0x90, 0x60}; // lda $10 / sta $90 / rts
    std::copy(std::begin(code), std::end(code), bytes.begin());
    const auto state = ProgramAt(0x0000, bytes);
    SetMark(state->markMap, 0x10, MarkKind::Byte);
    const std::string text = SourceText(*state, {}, {}, {});
    EXPECT_EQ(ZeroPageEquates(text), "zp_90 = $90\n");
    EXPECT_TRUE(Body(text).starts_with("\tlda z:L0010\n\tsta zp_90\n\trts\n")) << text;
    for (SourceFormat format : AllFormats)
        ExpectRoundTrip(*state, {}, format, dir, "zero page in the range");
}

} // namespace
