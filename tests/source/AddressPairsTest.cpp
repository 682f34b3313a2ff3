// Addresses built of two immediate loads, as a reader wants them: inside an item or a name, with
// the offset in brackets that every assembler reads alike (`lda #<(table+17)`), the end of the
// range and of a buffer, the high half loaded first; and a name with a size inside the range,
// which covers its bytes as one outside it does. Each fixture is made by ACME, its source
// written for ca65 and compared, and assembled back by all five assemblers.

#include "Assemble.h"

#include "PlatformNames.h"
#include "Trace.h"

#include <vector>

namespace {

using AddressPairSource = SourceFolderTest;

struct SizedName {
    std::int32_t address;
    const char *name;
    std::uint16_t size;
    AddressRegisters in = AddressRegisters::None; // of a ROM routine, as a machine's table says
};

struct Case {
    const char *what;
    std::int32_t start;
    const char *acme;              // the fixture; bytes from its label `data` on
    std::vector<SizedName> names;  // given as a marks file gives them
    const char *body;              // the ca65 source after ".org"
    bool traced = false;           // written with what the tracer found, as the lister does
};

void AddNames(SourceNames &names, const std::vector<SizedName> &given)
{
    std::string problem;
    for (const SizedName &name : given) {
        ASSERT_TRUE(AddSourceName(names, name.address, name.name, problem)) << problem;
        names.entries.back().size = name.size;
        names.entries.back().addressIn = name.in;
    }
}

// Each case made by ACME, written for ca65 and compared, and assembled back by all five.
template <std::size_t N>
void ExpectSources(const Case (&cases)[N], const std::string &dir)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto state = ProgramFromAcme(c.start, c.acme, dir);
        ASSERT_NE(state, nullptr);
        SourceNames names;
        AddNames(names, c.names);
        SourceOptions options;
        if (c.traced)
            options.codePointers = TraceProgram(*state, {}).codePointers;
        EXPECT_EQ(Body(SourceText(*state, names, {}, options)), c.body);
        for (SourceFormat format : AllFormats) {
            options.format = format;
            ExpectRoundTripUnder(*state, names, options, dir, c.what);
        }
    }
}

TEST_F(AddressPairSource, PairsReachIntoItemsNamesAndEnds)
{
    const Case cases[] = {
        {"an instruction's operand, which the code changes and refers to, and the range's end", 0xC000,
         "\tlda #<(patch+1)\n\tsta $FB\n\tlda #>(patch+1)\n\tsta $FC\n\tlda ($FB),y\n"
         "\tlda #<end\n\tldx #>end\n\tjsr $FFD2\n"
         "\tstx patch+1\n"
         "patch\tlda $1234\n\trts\n"
         "data\t!text \"hello\",0\nend\n",
         {{0xFFD2, "PRINT", 1, AddressRegisters::AX}},
         "\tlda #<(LC014+1)\n\tsta ptr_fb\n\tlda #>(LC014+1)\n\tsta ptr_fb+1\n\tlda (ptr_fb),y\n"
         "\tlda #<LC01E\n\tldx #>LC01E\n\tjsr PRINT\n\tstx LC014+1\n"
         "LC014:\n\tlda $1234\n\trts\n\n"
         "\t.byte \"hello\",$00\nLC01E:\n"},
        {"the high half first, in registers and through stores", 0xC000,
         "buf = $0400\n"
         "\tldx #>data\n\tlda #<data\n\tjsr $FFD2\n"
         "\tlda #>buf\n\tsta $FC\n\tlda #<buf\n\tsta $FB\n"
         "\tldx #>(buf+16)\n\tlda #<(buf+16)\n\tsta $FB\n\tstx $FC\n"
         "\tlda #>(buf+256)\n\tsta $FC\n\tlda #<(buf+256)\n\tsta $FB\n\tlda ($FB),y\n\trts\n"
         "data\t!text \"hello\",0\n",
         {{0x0400, "buf", 256}, {0xFFD2, "PRINT", 1, AddressRegisters::AX}},
         "\tldx #>LC022\n\tlda #<LC022\n\tjsr PRINT\n"
         "\tlda #>buf\n\tsta ptr_fb+1\n\tlda #<buf\n\tsta ptr_fb\n"
         "\tldx #>(buf+16)\n\tlda #<(buf+16)\n\tsta ptr_fb\n\tstx ptr_fb+1\n"
         "\tlda #>(buf+256)\n\tsta ptr_fb+1\n\tlda #<(buf+256)\n\tsta ptr_fb\n\tlda (ptr_fb),y\n\trts\n\n"
         "LC022:\n\t.byte \"hello\",$00\n"},
        {"only the end of a buffer, which defines its name", 0xC000,
         "buf = $0400\n"
         "\tlda #<(buf+256)\n\tsta $FB\n\tlda #>(buf+256)\n\tsta $FC\n\tsta ($FB,x)\n\trts\n",
         {{0x0400, "buf", 256}},
         "\tlda #<(buf+256)\n\tsta ptr_fb\n\tlda #>(buf+256)\n\tsta ptr_fb+1\n\tsta (ptr_fb,x)\n\trts\n\n"},
        {"a table across a page, its name's size covering it", 0xC0E0,
         "\tlda #<(table+17)\n\tldx #>(table+17)\n\tjsr $FFD2\n"
         "\tlda table+17,y\n\tsta table+3\n\trts\n"
         "data\t!fill 2, $EA\n"
         "table\t!byte 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24\n"
         "",
         {{0xC0F0, "table", 24}, {0xFFD2, "PRINT", 1, AddressRegisters::AX}},
         "\tlda #<(table+17)\n\tldx #>(table+17)\n\tjsr PRINT\n"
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
         "sub:\n\tlda #$01\n\tbne @LC005\n\tnop\n@LC005:\n\trts\n\n"
         "\tjsr sub\n\tinc sub+1\n\trts\n\n"
         "\t.byte $00,$00\n"},
        {"a load that two pairs share stays the later one's (X high of A/X into an item, low of X/Y)", 0x1000,
         "\tlda #$0D\n\tldx #$10\n\tldy #$10\n\tjsr $FFBD\n\trts\n"
         "\tnop\n\tnop\n\tlda $1234\n\tnop\n\trts\n"
         "data\t!byte 0\n",
         {{0xFFBD, "SETNAM", 1, AddressRegisters::XY}},
         "\tlda #$0D\n\tldx #<L1010\n\tldy #>L1010\n\tjsr SETNAM\n\trts\n\n"
         "\tnop\n\tnop\n\tlda $1234\n\tnop\nL1010:\n\trts\n\n"
         "\t.byte $00\n"},
    };
    ExpectSources(cases, dir);
}

// Two immediate loads are the halves of one address only where the code uses them so, whatever
// their value: a byte cleared and a count of bits are no address of the code they meet, nor a
// value and the offset that a routine goes by; the base of an array with an index added (in
// memory or in A/X), the carry going on from the low half to the high one, is, and so is a value that the routine it is
// passed to goes through as a pointer, even inside an instruction, or that the program keeps in
// a variable and reads back to pass on so; and the page of a table that the program goes
// through, its high half alone.
TEST_F(AddressPairSource, PairsAreTheAddressesThatTheCodeUsesAsSuch)
{
    const Case cases[] = {
        {"a byte cleared and a count, next to each other, whose value the tracer knows as code", 0xC000,
         "\tjsr shift\n\trts\n"
         "shift\tlda #0\n\tsta $FB\n\tldy #$C0\n\tldx $FC\n\tbeq done\n"
         "loop\tasl $FD\n\tdey\n\tbne loop\ndone\trts\n",
         {},
         "\tjsr LC004\n\trts\n\n"
         "LC004:\n\tlda #$00\n\tsta zp_fb\n\tldy #$C0\n\tldx zp_fc\n\tbeq @LC013\n"
         "@LC00E:\n\tasl zp_fd\n\tdey\n\tbne @LC00E\n@LC013:\n\trts\n\n",
         true},
        {"a value and an offset that the code goes by as an index before a call, though the value is code", 0xC000,
         "\tjsr store\n\trts\n"
         "store\tlda #0\n\tldy #$C0\n\tsta ($02),y\n\tjsr $FFD2\n\trts\n",
         {},
         "\tjsr LC004\n\trts\n\n"
         "LC004:\n\tlda #$00\n\tldy #$C0\n\tsta (ptr_02),y\n\tjsr $FFD2\n\trts\n\n",
         true},
        {"A and Y into a routine that goes by Y as an offset, and into one that stores them", 0xC000,
         "\tlda #<data\n\tldy #>data\n\tjsr subysp\n"
         "\tlda #<data\n\tldy #>data\n\tjsr setptr\n\trts\n"
         "subysp\tsec\n\teor #$FF\n\tadc ($02),y\n\tsta ($02),y\n\trts\n"
         "setptr\tsta $FB\n\tsty $FC\n\tldy #0\n\tlda ($FB),y\n\trts\n"
         "data\t!byte 1,2,3\n",
         {},
         "\tlda #$20\n\tldy #$C0\n\tjsr LC00F\n"
         "\tlda #<LC020\n\tldy #>LC020\n\tjsr LC017\n\trts\n\n"
         "LC00F:\n\tsec\n\teor #$FF\n\tadc (ptr_02),y\n\tsta (ptr_02),y\n\trts\n\n"
         "LC017:\n\tsta ptr_fb\n\tsty ptr_fb+1\n\tldy #$00\n\tlda (ptr_fb),y\n\trts\n\n"
         "LC020:\n\t.byte $01,$02,$03\n",
         true},
        {"an index added to an array's base, stored, and the same in A/X; two counters stay numbers", 0xC000,
         "\tlda #<table\n\tclc\n\tadc $FB\n\tsta $FD\n\tlda #>table\n\tadc $FC\n\tsta $FE\n"
         "\tlda #<table\n\tldx #>table\n\tclc\n\tadc $FB\n\tbcc +\n\tinx\n+\tjsr $FFD2\n"
         "\tlda #<table\n\tclc\n\tadc $FB\n\tsta $FB\n\tlda #>table\n\tclc\n\tadc $FC\n\tsta $FC\n\tlda ($FD),y\n\trts\n"
         "data\n"
         "table\t!byte 1,2,3\n",
         {},
         "\tlda #<LC02B\n\tclc\n\tadc zp_fb\n\tsta ptr_fd\n\tlda #>LC02B\n\tadc zp_fc\n\tsta ptr_fd+1\n"
         "\tlda #<LC02B\n\tldx #>LC02B\n\tclc\n\tadc zp_fb\n\tbcc LC017\n\tinx\nLC017:\n\tjsr $FFD2\n"
         "\tlda #$2B\n\tclc\n\tadc zp_fb\n\tsta zp_fb\n\tlda #$C0\n\tclc\n\tadc zp_fc\n\tsta zp_fc\n\tlda (ptr_fd),y\n\trts\n\n"
         "LC02B:\n\t.byte $01,$02,$03\n"},
        {"stored through a pointer with Y moved on by one, not by two", 0xC000,
         "\tldy #2\n\tlda #<table\n\tsta ($02),y\n\tiny\n\tlda #>table\n\tsta ($02),y\n"
         "\tldy #2\n\tlda #<table\n\tsta ($02),y\n\tiny\n\tiny\n\tlda #>table\n\tsta ($02),y\n\trts\n"
         "data\n"
         "table\t!byte 1,2,3\n",
         {},
         "\tldy #$02\n\tlda #<LC018\n\tsta (ptr_02),y\n\tiny\n\tlda #>LC018\n\tsta (ptr_02),y\n"
         "\tldy #$02\n\tlda #$18\n\tsta (ptr_02),y\n\tiny\n\tiny\n\tlda #$C0\n\tsta (ptr_02),y\n\trts\n\n"
         "LC018:\n\t.byte $01,$02,$03\n"},
        {"stored through a pointer at Y and Y + 1 with a field copied on between them (cc65's vfprintf); at Y twice, numbers",
         0xC000,
         "\tldy #2\n\tlda #<table\n\tsta ($02),y\n\tiny\n\tlda ($02),y\n\tsta $FB\n\tlda #>table\n\tsta ($02),y\n"
         "\tlda #<table\n\tsta ($02),y\n\tlda ($02),y\n\tsta $FB\n\tlda #>table\n\tsta ($02),y\n\trts\n"
         "data\n"
         "table\t!byte 1,2,3\n",
         {},
         "\tldy #$02\n\tlda #<LC01C\n\tsta (ptr_02),y\n\tiny\n\tlda (ptr_02),y\n\tsta zp_fb\n\tlda #>LC01C\n\tsta (ptr_02),y\n"
         "\tlda #$1C\n\tsta (ptr_02),y\n\tlda (ptr_02),y\n\tsta zp_fb\n\tlda #$C0\n\tsta (ptr_02),y\n\trts\n\n"
         "LC01C:\n\t.byte $01,$02,$03\n"},
        {"an array's base added to an index in A/X, and subtracted; a negation and a carry cleared between stay numbers",
         0xC000,
         "\tclc\n\tadc #<table\n\ttay\n\ttxa\n\tadc #>table\n\ttax\n\ttya\n\tjsr $FFD2\n"
         "\tsec\n\tsbc #<table\n\tpha\n\ttxa\n\tsbc #>table\n\ttax\n\tpla\n\tjsr $FFD2\n"
         "\teor #$FF\n\tadc #$01\n\tpha\n\ttxa\n\teor #$FF\n\tadc #$00\n\ttax\n\tpla\n"
         "\tadc #<table\n\ttay\n\tclc\n\ttxa\n\tadc #>table\n\trts\n"
         "data\n"
         "table\t!byte 1,2,3\n",
         {},
         "\tclc\n\tadc #<LC02C\n\ttay\n\ttxa\n\tadc #>LC02C\n\ttax\n\ttya\n\tjsr $FFD2\n"
         "\tsec\n\tsbc #<LC02C\n\tpha\n\ttxa\n\tsbc #>LC02C\n\ttax\n\tpla\n\tjsr $FFD2\n"
         "\teor #$FF\n\tadc #$01\n\tpha\n\ttxa\n\teor #$FF\n\tadc #$00\n\ttax\n\tpla\n"
         "\tadc #$2C\n\ttay\n\tclc\n\ttxa\n\tadc #$C0\n\trts\n\n"
         "LC02C:\n\t.byte $01,$02,$03\n"},
        {"a table's page, the low half the index too, and a page alone as a pointer's high byte; not where nothing goes "
         "through the pointer",
         0xC000,
         "\tldy #0\n\tsty $FB\n\tlda #>page\n\tsta $FC\n\tlda ($FB),y\n"
         "\tlda #>page\n\tsta $FE\n\tlda ($FD),y\n\tlda #>page\n\tsta $03\n\trts\n"
         "data\t!fill 235, 0\n"
         "page\t!byte 1,2,3\n",
         {},
         "\tldy #$00\n\tsty ptr_fb\n\tlda #>LC100\n\tsta ptr_fb+1\n\tlda (ptr_fb),y\n"
         "\tlda #>LC100\n\tsta ptr_fd+1\n\tlda (ptr_fd),y\n\tlda #$C1\n\tsta zp_03\n\trts\n\n"
         // The page that the pointer's zero low byte reaches is kept by an align.
         "\t.res (256-(*&255))&255, $00\nLC100:\n\t.byte $01,$02,$03\n"},
        {"stored into a variable read back into A/X, passed to a routine that goes through it, not to one that counts "
         "with it; the low half in zero page with the high one in A, as a long's low byte after its high word",
         0xC000,
         "\tldx #<data\n\tstx var\n\tldx #>data\n\tstx var+1\n"
         "\tldx #<data\n\tstx num\n\tldx #>data\n\tstx num+1\n"
         "\tlda var\n\tldx var+1\n\tjsr show\n\tldx num+1\n\tlda num\n\tjsr wait\n"
         "\tldx #$CD\n\tlda #<data\n\tsta $05\n\tlda #>data\n\tjsr wait\n\trts\n"
         "show\tsta $FB\n\tstx $FC\n\tldy #0\n\tlda ($FB),y\n\trts\n"
         "wait\tsta $FD\n\tstx $FE\n-\tdec $FD\n\tbne -\n\trts\n"
         "data\t!byte 1,2\n"
         "var\t!byte 0,0\n"
         "num\t!byte 0,0\n",
         {},
         "\tldx #<LC044\n\tstx LC046\n\tldx #>LC044\n\tstx LC047\n\tldx #$44\n\tstx LC048\n\tldx #$C0\n\tstx LC049\n"
         "\tlda LC046\n\tldx LC047\n\tjsr LC032\n\tldx LC049\n\tlda LC048\n\tjsr LC03B\n"
         "\tldx #$CD\n\tlda #$44\n\tsta zp_05\n\tlda #$C0\n\tjsr LC03B\n\trts\n\n"
         "LC032:\n\tsta ptr_fb\n\tstx ptr_fb+1\n\tldy #$00\n\tlda (ptr_fb),y\n\trts\n\n"
         "LC03B:\n\tsta zp_fd\n\tstx zp_fe\n@LC03F:\n\tdec zp_fd\n\tbne @LC03F\n\trts\n\n"
         "LC044:\n\t.byte $01,$02\nLC046:\n\t.byte $00\nLC047:\n\t.byte $00\nLC048:\n\t.byte $00\nLC049:\n\t.byte $00\n",
         true},
        {"inside an instruction, passed to a routine that goes through it as a pointer, not to one that counts with it",
         0xC000,
         "\tlda #<(spot+1)\n\tldx #>(spot+1)\n\tjsr clear\n"
         "\tlda #<(spot+3)\n\tldx #>(spot+3)\n\tjsr wait\n\trts\n"
         "clear\tsta $FB\n\tstx $FC\n\tjsr $FFE4\n\tlda #0\n\ttay\n\tsta ($FB),y\n\trts\n"
         "wait\tsta $FB\n\tstx $FC\n-\tdec $FB\n\tbne -\n\tdec $FC\n\tbne -\n\trts\n"
         "spot\tldy #0\n\tldx #0\n\trts\n",
         {},
         "\tlda #<(LC029+1)\n\tldx #>(LC029+1)\n\tjsr LC00F\n"
         "\tlda #$2C\n\tldx #$C0\n\tjsr LC01C\n\trts\n\n"
         "LC00F:\n\tsta ptr_fb\n\tstx ptr_fb+1\n\tjsr $FFE4\n\tlda #$00\n\ttay\n\tsta (ptr_fb),y\n\trts\n\n"
         "LC01C:\n\tsta ptr_fb\n\tstx ptr_fb+1\n@LC020:\n\tdec ptr_fb\n\tbne @LC020\n\tdec ptr_fb+1\n\tbne @LC020\n\trts\n\n"
         "LC029:\n\tldy #$00\n\tldx #$00\n\trts\n\n"},
    };
    ExpectSources(cases, dir);
}

// One immediate stored into a byte of an instruction's operand whose other byte the program
// keeps is the half of the address the two make, where that lies in the range: a vector picked
// inside a table, a page picked; a place outside the range, or an operand whose other byte the
// code writes too, keeps its number.
TEST_F(AddressPairSource, AnImmediateStoredBesideAKeptOperandByteIsItsHalf)
{
    const Case cases[] = {
        {"the low byte of a vector picked, the high byte of a page picked", 0xC000,
         "\tlda #<(vectors+2)\n\tsta pick+1\n\tlda #>one\n\tsta read+2\n"
         "read\tlda one,x\n\trts\n"
         "pick\tjmp (vectors)\n"
         "vectors\t!word read,pick\n"
         "one\t!byte 1\n",
         {},
         "\tlda #<(LC012+1)\n\tsta LC00E+1\n\tlda #>(LC014+1)\n\tsta LC00A+2\nLC00A:\n\tlda LC014+1,x\n\trts\n\n"
         "LC00E:\n\tjmp (LC011)\n\nLC011:\n\tasl a\nLC012:\n\tcpy #$0E\nLC014:\n\tcpy #$01\n"},
        {"a column of the screen, and an operand whose other byte the code writes too", 0xC000,
         "\tlda #$28\n\tsta write+1\n\tlda #$10\n\tsta copy+1\n\tlda $FB\n\tsta copy+2\n"
         "write\tsta $0400,x\n"
         "copy\tlda $C000,x\n\trts\n",
         {},
         "LC000:\n\tlda #$28\n\tsta LC00F+1\n\tlda #$10\n\tsta LC012+1\n\tlda zp_fb\n\tsta LC012+2\nLC00F:\n\tsta $0400,x\n"
         "LC012:\n\tlda LC000,x\n\trts\n\n"},
    };
    ExpectSources(cases, dir);
}

} // namespace
