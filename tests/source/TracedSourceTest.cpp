// What the tracer finds, as a person reads it in the source kelvane-list writes: each case a
// small program traced by the real executable, its source read where the finding shows and
// assembled back to the program's bytes by each assembler.

#include "Assemble.h"

#include "../cli/ListerProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using TracedSource = SourceFolderTest;

struct Traced {
    SourceFormat format;
    std::string source;
};

// The PRG `file` (load address first) written in every format with `options` (traced unless
// told otherwise), each checked to give back the program's bytes.
std::vector<Traced> TraceAndAssemble(const std::string &dir, const std::string &file, const std::vector<std::string> &options = {},
                                     bool trace = true)
{
    const std::string program = dir + "/program.prg";
    WriteWholeFile(program, file);
    std::vector<Traced> sources;
    for (const SourceFormat format : AllFormats) {
        std::vector<std::string> args = {"--format", std::string(SourceFormatName(format))};
        if (trace)
            args.push_back("--trace");
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(program);
        const ListerRun run = Execute(args);
        EXPECT_EQ(run.code, 0) << run.err;
        const Assembled assembled = Assemble(format, run.out, dir);
        EXPECT_TRUE(assembled.ok) << SourceFormatName(format) << ": " << assembled.log << run.out;
        EXPECT_EQ(assembled.bytes, file.substr(2)) << SourceFormatName(format) << "\n" << run.out;
        sources.push_back({format, run.out});
    }
    return sources;
}

// The statement after the first line that is `line`, past the line that opens the scope of a
// routine's local labels (dasm's `subroutine`, xa's `.(`), which is no statement of the program.
std::string After(const std::string &source, const std::string &line)
{
    const std::size_t at = source.find("\n" + line + "\n");
    if (at == std::string::npos)
        return "(no " + line + ")";
    std::size_t start = at + line.size() + 2;
    for (const std::string_view scope : {"\tsubroutine\n", "\t.(\n"})
        if (source.compare(start, scope.size(), scope) == 0)
            start += scope.size();
    return source.substr(start, source.find('\n', start) - start);
}

} // namespace

// A message the called routine prints from the bytes after its JSR is text, however short.
TEST_F(TracedSource, TextAfterACallThatPrintsItIsAString)
{
    // At $C000: JSR print, "?", CR, 0, RTS; print takes its return address, prints up to the
    // zero through CHROUT and returns past it.
    const std::string file("\x00\xC0"
                           "\x20\x07\xC0" "?\x0D\x00" "\x60"
                           "\x68\x85\xFB\x68\x85\xFC\xA0\x00\xE6\xFB\xD0\x02\xE6\xFC\xB1\xFB\xF0\x06\x20\xD2\xFF\x4C\x0F\xC0"
                           "\xA5\xFC\x48\xA5\xFB\x48\x60",
                           40);
    for (const Traced &t : TraceAndAssemble(dir, file)) {
        SCOPED_TRACE(std::string(SourceFormatName(t.format)));
        const std::string text = After(t.source, "\tjsr LC007");
        EXPECT_NE(text.find("\"?\",$0D,$00"), std::string::npos) << t.source;
    }
}

// The vector an indirect JMP names holds the address of code the tracer followed: the word is
// that code's label, and the code has one.
TEST_F(TracedSource, TheVectorOfAnIndirectJumpNamesItsRoutine)
{
    // At $C000: JMP ($C003), the word $C005, then INC $D020 / RTS.
    const std::string file("\x00\xC0\x6C\x03\xC0\x05\xC0\xEE\x20\xD0\x60", 11);
    for (const Traced &t : TraceAndAssemble(dir, file)) {
        SCOPED_TRACE(std::string(SourceFormatName(t.format)));
        const std::string colon = t.format == SourceFormat::Ca65 || t.format == SourceFormat::Xa ? ":" : "";
        EXPECT_NE(After(t.source, "LC003" + colon).find("LC005"), std::string::npos) << t.source;
        EXPECT_EQ(After(t.source, "LC005" + colon), "\tinc $D020") << t.source;
    }
}

// A routine whose address the code loads as two halves and passes on says where, as a called
// one says who calls it.
TEST_F(TracedSource, ARoutinePassedAsAnAddressSaysWhereItIsTaken)
{
    // At $C000: LDA #<$C008 / LDX #>$C008 / JSR $C00C / RTS, the routine INC $D020 / RTS, and
    // the one called, RTS.
    const std::string file("\x00\xC0\xA9\x08\xA2\xC0\x20\x0C\xC0\x60\xEE\x20\xD0\x60\x60", 15);
    for (const Traced &t : TraceAndAssemble(dir, file)) {
        SCOPED_TRACE(std::string(SourceFormatName(t.format)));
        const std::string colon = t.format == SourceFormat::Ca65 || t.format == SourceFormat::Xa ? ":" : "";
        EXPECT_NE(t.source.find("\n; lda from $C000\nLC008" + colon + "\n\tinc $D020\n"), std::string::npos) << t.source;
    }
}

// An operand that the program fills in before the instruction runs is a placeholder, no place:
// it takes no machine's name, and the name is not defined for it.
TEST_F(TracedSource, AnOperandTheProgramWritesOverTakesNoName)
{
    // At $C000: LDA #$00 / STA $C006 (the operand of the next), LDA $FFFF, then LDA $FFFF that
    // nothing writes, RTS.
    const std::string file("\x00\xC0\xA9\x00\x8D\x06\xC0\xAD\xFF\xFF\xAD\xFF\xFF\x60", 14);
    for (const Traced &t : TraceAndAssemble(dir, file, {"--platform", "c64"})) {
        SCOPED_TRACE(std::string(SourceFormatName(t.format)));
        EXPECT_NE(t.source.find("\tlda $FFFF\n\tlda IRQVEC+1\n"), std::string::npos) << t.source;
    }
    const std::string alone("\x00\xC0\xA9\x00\x8D\x06\xC0\xAD\xFF\xFF\x60", 11);
    for (const Traced &t : TraceAndAssemble(dir, alone, {"--platform", "c64"})) {
        SCOPED_TRACE(std::string(SourceFormatName(t.format)));
        EXPECT_NE(t.source.find("\tlda $FFFF\n"), std::string::npos) << t.source;
        EXPECT_EQ(t.source.find("IRQVEC"), std::string::npos) << t.source;
    }
}

// Code that the program reads, or stores to as variables once it has run (cc65 lays its BSS
// over the start-up code), is not written over: its operands keep their names.
TEST_F(TracedSource, AnOperandTheProgramOnlyReadsOrUsesAsAVariableKeepsItsName)
{
    // At $C000: LDA $FFFF, then STA $C000 / STX $C001 over it, its opcode included; LDA $C00D
    // that reads the operand of the next, LDA $FFFF, RTS.
    const std::string file("\x00\xC0\xAD\xFF\xFF\x8D\x00\xC0\x8E\x01\xC0\xAD\x0D\xC0\xAD\xFF\xFF\x60", 18);
    for (const Traced &t : TraceAndAssemble(dir, file, {"--platform", "c64"})) {
        SCOPED_TRACE(std::string(SourceFormatName(t.format)));
        const std::string colon = t.format == SourceFormat::Ca65 || t.format == SourceFormat::Xa ? ":" : "";
        EXPECT_EQ(After(t.source, "LC000" + colon), "\tlda IRQVEC+1") << t.source;
        EXPECT_EQ(t.source.find("$FFFF"), std::string::npos) << t.source;
    }
}

// Where the program starts is the start of a routine: the SYS address of its BASIC line and each
// entry given are labelled, though nothing in the program refers to them, traced or not.
TEST_F(TracedSource, WhereTheProgramStartsIsLabelled)
{
    // 10 SYS2061, then at $080D INC $D020 / RTS, and at $0811 INC $D021 / RTS.
    const std::string file("\x01\x08\x0B\x08\x0A\x00\x9E" "2061" "\x00\x00\x00"
                           "\xEE\x20\xD0\x60\xEE\x21\xD0\x60",
                           22);
    for (const bool trace : {true, false})
        for (const Traced &t : TraceAndAssemble(dir, file, {"--entry", "$0811"}, trace)) {
            SCOPED_TRACE(std::string(SourceFormatName(t.format)) + (trace ? " traced" : ""));
            const std::string colon = t.format == SourceFormat::Ca65 || t.format == SourceFormat::Xa ? ":" : "";
            EXPECT_EQ(After(t.source, "L080D" + colon), "\tinc EXTCOL") << t.source;
            EXPECT_EQ(After(t.source, "L0811" + colon), "\tinc BGCOL0") << t.source;
        }
}

// The BRK handler reads its table of routines from calls-2,y, the call number doubled in Y:
// the base lies in the code right before the table, and the operand is the table less two,
// by its name where the labels give one.
TEST_F(TracedSource, AnIndexedReadBeforeATableRefersToTheTable)
{
    const std::string program = dir + "/brk.prg";
    const std::string command = "acme -f cbm -o '" + program + "' '" FIXTURES "/../trace/programs/brk.a'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string file = ReadWholeFile(program);
    WriteWholeFile(dir + "/brk.lbl", "al C:0858 .calls\n");
    const struct {
        std::vector<std::string> options;
        const char *low, *high;
    } cases[] = {{{"--platform", "c64"}, "\tlda L0858-2,y", "\tlda L0858-1,y"},
                 {{"--platform", "c64", "--labels", dir + "/brk.lbl"}, "\tlda calls-2,y", "\tlda calls-1,y"}};
    for (const auto &c : cases)
        for (const Traced &t : TraceAndAssemble(dir, file, c.options)) {
            SCOPED_TRACE(std::string(SourceFormatName(t.format)));
            EXPECT_NE(t.source.find(std::string(c.low) + "\n"), std::string::npos) << t.source;
            EXPECT_NE(t.source.find(std::string(c.high) + "\n"), std::string::npos) << t.source;
        }
}

// The BIT skip: the $2C is a byte with a remark, and the load it skips, which the second way
// enters, an instruction under its own label; the calls name it by that label. Before an
// instruction of three bytes $2C stays the BIT it is.
TEST_F(TracedSource, TheBitSkipIsAByteAndTheSkippedLoadHasItsLabel)
{
    // At $C000: JSR $C007, JSR $C00A, RTS; then LDA #1, $2C, LDA #2, RTS.
    const std::string skip("\x00\xC0\x20\x07\xC0\x20\x0A\xC0\x60\xA9\x01\x2C\xA9\x02\x60", 15);
    for (const Traced &t : TraceAndAssemble(dir, skip)) {
        SCOPED_TRACE(std::string(SourceFormatName(t.format)));
        const std::string suffix = t.format == SourceFormat::Ca65 || t.format == SourceFormat::Xa ? ":" : "";
        EXPECT_NE(t.source.find("\tjsr LC00A\n"), std::string::npos) << t.source;
        const std::size_t remark = t.source.find("; BIT, which skips the next 2 bytes\n");
        ASSERT_NE(remark, std::string::npos) << t.source;
        const std::size_t line = t.source.rfind('\n', remark) + 1;
        EXPECT_NE(t.source.substr(line, remark - line).find("$2C "), std::string::npos) << t.source;
        EXPECT_EQ(After(t.source, "LC00A" + suffix), "\tlda #$02") << t.source;
        EXPECT_EQ(t.source.find("bit"), std::string::npos) << t.source;
    }
    // LDA $C000 after the $2C: no skip, and the second way's call lands inside the BIT.
    const std::string none("\x00\xC0\x20\x07\xC0\x20\x0A\xC0\x60\xA9\x01\x2C\xAD\x00\xC0\x60", 16);
    for (const Traced &t : TraceAndAssemble(dir, none)) {
        SCOPED_TRACE(std::string(SourceFormatName(t.format)));
        EXPECT_EQ(t.source.find("skips"), std::string::npos) << t.source;
    }
}

// Split RTS tables indexed from one: the code reads them from a byte before each (a variable,
// the low table's last byte), and the operands are each table's label less one, the labels on
// the tables' first bytes.
TEST_F(TracedSource, ATableIndexedFromOneIsReadAsItsLabelLessOne)
{
    const std::string program = dir + "/rtssplit.prg";
    const std::string command = "acme -f cbm -o '" + program + "' '" FIXTURES "/../edit/programs/rtssplit.a'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const Traced &t : TraceAndAssemble(dir, ReadWholeFile(program), {"--platform", "c64"})) {
        SCOPED_TRACE(std::string(SourceFormatName(t.format)));
        const std::string colon = t.format == SourceFormat::Ca65 || t.format == SourceFormat::Xa ? ":" : "";
        EXPECT_NE(t.source.find("\tlda L0846-1,x\n\tpha\n\tlda L0841-1,x\n"), std::string::npos) << t.source;
        EXPECT_NE(After(t.source, "L0841" + colon).find("L0827-1"), std::string::npos) << t.source;
        EXPECT_NE(After(t.source, "L0846" + colon).find("L0827-1"), std::string::npos) << t.source;
    }
}

// The block that the program copies to $C000 and calls there is traced at $C000 and written
// for it: the call into it, its call within itself and its calls back into the program are
// names, in every assembler's way of a block for another address.
TEST_F(TracedSource, CodeCopiedElsewhereIsWrittenForItsRunAddress)
{
    const std::string program = dir + "/relocated.prg";
    const std::string command = "acme -f cbm -o '" + program + "' '" FIXTURES "/../edit/programs/relocated.a'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const char *opening[] = {"\t.org $C000\n", "\t!pseudopc $C000 {\n", "\t.logical $C000\n", "\trorg $C000\n", "\t* = $C000\n"};
    for (const Traced &t : TraceAndAssemble(dir, ReadWholeFile(program), {"--platform", "c64"})) {
        SCOPED_TRACE(std::string(SourceFormatName(t.format)));
        const std::string colon = t.format == SourceFormat::Ca65 || t.format == SourceFormat::Xa ? ":" : "";
        EXPECT_NE(t.source.find("\tjsr LC000\n"), std::string::npos) << t.source;
        EXPECT_NE(t.source.find(opening[static_cast<int>(t.format)] + ("LC000" + colon) + "\n\tjsr L081C\n\tjsr LC009\n\tjmp L081C\n"),
                  std::string::npos)
            << t.source;
        EXPECT_NE(t.source.find("LC009" + colon + "\n\tlda #$2D\n"), std::string::npos) << t.source;
    }
}

// The routine that the program copies into zero page and calls there is written for its run
// address: the calls into it are names, the stores into its own operand are the label of the
// instruction there plus one and two, with the size forced to zero page (the label is defined
// further down, in the block), and the operand it is given before it runs is a number.
TEST_F(TracedSource, CodeCopiedIntoZeroPageIsWrittenForItsRunAddress)
{
    const std::string program = dir + "/chrget.prg";
    const std::string command = "acme -f cbm -o '" + program + "' '" FIXTURES "/../edit/programs/chrget.a'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const char *opening[] = {"\t.org $0073\n", "\t!pseudopc $0073 {\n", "\t.logical $0073\n", "\trorg $0073\n", "\t* = $0073\n"};
    const char *stores[] = {"\tsta z:L0079+1\n\tsty z:L0079+2\n", "\tsta+1 L0079+1\n\tsty+1 L0079+2\n",
                            "\tsta @b L0079+1\n\tsty @b L0079+2\n", "\tsta <[L0079+1]\n\tsty <[L0079+2]\n",
                            "\tsta `L0079+1\n\tsty `L0079+2\n"};
    for (const Traced &t : TraceAndAssemble(dir, ReadWholeFile(program), {"--platform", "c64"})) {
        SCOPED_TRACE(std::string(SourceFormatName(t.format)));
        const std::string colon = t.format == SourceFormat::Ca65 || t.format == SourceFormat::Xa ? ":" : "";
        EXPECT_NE(t.source.find(std::string(stores[static_cast<int>(t.format)]) + "\tjsr L0079\n"), std::string::npos) << t.source;
        EXPECT_NE(t.source.find("\tjsr L0073\n"), std::string::npos) << t.source;
        EXPECT_NE(t.source.find(opening[static_cast<int>(t.format)] + ("L0073" + colon) + "\n"), std::string::npos) << t.source;
        EXPECT_NE(t.source.find("L0079" + colon + "\n\tlda $FFFF\n"), std::string::npos) << t.source;
        EXPECT_NE(t.source.find("\tlda #<L084D\n\tldy #>L084D\n"), std::string::npos) << t.source;
    }
}
