// Addresses built of two immediate loads, as a reader wants them: inside an item or a name, with
// the offset in brackets that every assembler reads alike (`lda #<(table+17)`), the end of the
// range and of a buffer, the high half loaded first; and a name with a size inside the range,
// which covers its bytes as one outside it does. Each fixture is made by ACME, its source
// written for ca65 and compared, and assembled back by all five assemblers.

#include "Assemble.h"

#include "PlatformNames.h"

#include <vector>

namespace {

using AddressPairSource = SourceFolderTest;

struct SizedName {
    std::int32_t address;
    const char *name;
    std::uint16_t size;
};

struct Case {
    const char *what;
    std::int32_t start;
    const char *acme;              // the fixture; bytes from its label `data` on
    std::vector<SizedName> names;  // given as a marks file gives them
    const char *body;              // the ca65 source after ".org"
};

void AddNames(SourceNames &names, const std::vector<SizedName> &given)
{
    std::string problem;
    for (const SizedName &name : given) {
        ASSERT_TRUE(AddSourceName(names, name.address, name.name, problem)) << problem;
        names.entries.back().size = name.size;
    }
}

TEST_F(AddressPairSource, PairsReachIntoItemsNamesAndEnds)
{
    const Case cases[] = {
        {"an instruction's operand, which the code changes and refers to, and the range's end", 0xC000,
         "\tlda #<(patch+1)\n\tsta $FB\n\tlda #>(patch+1)\n\tsta $FC\n"
         "\tlda #<end\n\tldx #>end\n\tjsr $FFD2\n"
         "\tstx patch+1\n"
         "patch\tlda $1234\n\trts\n"
         "data\t!text \"hello\",0\nend\n",
         {},
         "\tlda #<(LC012+1)\n\tsta $FB\n\tlda #>(LC012+1)\n\tsta $FC\n"
         "\tlda #<LC01C\n\tldx #>LC01C\n\tjsr $FFD2\n\tstx LC012+1\n"
         "LC012:\n\tlda $1234\n\trts\n\n"
         "\t.byte \"hello\",$00\nLC01C:\n"},
        {"the high half first, in registers and through stores", 0xC000,
         "buf = $0400\n"
         "\tldx #>data\n\tlda #<data\n\tjsr $FFD2\n"
         "\tlda #>buf\n\tsta $FC\n\tlda #<buf\n\tsta $FB\n"
         "\tldx #>(buf+16)\n\tlda #<(buf+16)\n\tsta $FB\n\tstx $FC\n"
         "\tlda #>(buf+256)\n\tsta $FC\n\tlda #<(buf+256)\n\tsta $FB\n\trts\n"
         "data\t!text \"hello\",0\n",
         {{0x0400, "buf", 256}},
         "\tldx #>LC020\n\tlda #<LC020\n\tjsr $FFD2\n"
         "\tlda #>buf\n\tsta $FC\n\tlda #<buf\n\tsta $FB\n"
         "\tldx #>(buf+16)\n\tlda #<(buf+16)\n\tsta $FB\n\tstx $FC\n"
         "\tlda #>(buf+256)\n\tsta $FC\n\tlda #<(buf+256)\n\tsta $FB\n\trts\n\n"
         "LC020:\n\t.byte \"hello\",$00\n"},
        {"a table across a page, its name's size covering it", 0xC0E0,
         "\tlda #<(table+17)\n\tldx #>(table+17)\n\tjsr $FFD2\n"
         "\tlda table+17,y\n\tsta table+3\n\trts\n"
         "data\t!fill 2, $EA\n"
         "table\t!byte 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24\n"
         "",
         {{0xC0F0, "table", 24}},
         "\tlda #<(table+17)\n\tldx #>(table+17)\n\tjsr $FFD2\n"
         "\tlda table+17,y\n\tsta table+3\n\trts\n\n"
         "\t.byte $EA,$EA\n"
         "table:\n"
         "\t.byte $01,$02,$03,$04,$05,$06,$07,$08,$09,$0A,$0B,$0C,$0D,$0E,$0F,$10\n"
         "\t.byte $11,$12,$13,$14,$15,$16,$17,$18\n"},
        {"code inside a name's size keeps its labels", 0xC000,
         "sub\tlda #1\n\tbne skip\n\tnop\nskip\trts\n"
         "\tjsr sub\n\tinc sub+1\n\trts\n"
         "data\t!byte 0,0\n",
         {{0xC000, "sub", 8}},
         "sub:\n\tlda #$01\n\tbne LC005\n\tnop\nLC005:\n\trts\n\n"
         "\tjsr sub\n\tinc sub+1\n\trts\n\n"
         "\t.byte $00,$00\n"},
        {"a load that two pairs share stays the later one's (X high of A/X into an item, low of X/Y)", 0x1000,
         "\tlda #$0D\n\tldx #$10\n\tldy #$10\n\tjsr $FFD2\n\trts\n"
         "\tnop\n\tnop\n\tlda $1234\n\tnop\n\trts\n"
         "data\t!byte 0\n",
         {},
         "\tlda #$0D\n\tldx #<L1010\n\tldy #>L1010\n\tjsr $FFD2\n\trts\n\n"
         "\tnop\n\tnop\n\tlda $1234\n\tnop\nL1010:\n\trts\n\n"
         "\t.byte $00\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto state = ProgramFromAcme(c.start, c.acme, dir);
        ASSERT_NE(state, nullptr);
        SourceNames names;
        AddNames(names, c.names);
        EXPECT_EQ(Body(SourceText(*state, names, {}, {})), c.body);
        for (SourceFormat format : AllFormats)
            ExpectRoundTrip(*state, names, format, dir, c.what);
    }
}

} // namespace
