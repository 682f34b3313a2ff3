// The edit test: the source of every program that the tests run on the test machine, in each
// of the five formats, survives one `nop` put in before the entry's statement. The programs
// whose source does not survive it today are listed below with the reason, the false statement
// of the source; a program that breaks and is not listed fails the test, and so does one listed
// that survives, so the list shrinks as the writer is mended.

#include "EditRun.h"

#include "AssemblerTables.h"
#include "Assemble.h"
#include "TestPrograms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Program {
    const char *name;
    const char *source; // from the project's source folder
    Build build;
    EditMachine machine = EditMachine::C64;
    std::int32_t rawAt = 0;
    long long irqEvery = 0;
    MachineArea runnable{}; // where the program runs code it copies out of itself, if anywhere
    Cpu cpu = Cpu::Nmos6502;
};

const std::string Root = PROJECT_ROOT;

const Program Programs[] = {
    {"raster", "tests/trace/programs/raster.a", Build::AcmePrg, EditMachine::C64, 0, 60},
    {"brk", "tests/trace/programs/brk.a", Build::AcmePrg},
    {"flat", "tests/trace/programs/flat.a", Build::AcmePlain, EditMachine::Flat, 0xE000, 40},
    {"dispatch", "tests/trace/programs/dispatch.a", Build::AcmePrg},
    {"inline", "tests/trace/programs/inline.a", Build::AcmePrg},
    {"skips", "tests/trace/programs/skips.a", Build::AcmePrg},
    {"selfmod", "tests/trace/programs/selfmod.a", Build::AcmePrg},
    {"monitor", "tests/trace/programs/monitor.a", Build::AcmePrg},
    {"vbi", "tests/trace/programs/vbi.a", Build::AcmePlain, EditMachine::Atari, 0x2000, 50},
    {"jumptab", "tests/trace/programs/jumptab.a", Build::AcmePrg},
    {"bounds", "tests/trace/programs/bounds.a", Build::AcmePrg},
    {"cmos", "tests/trace/programs/cmos.a", Build::AcmePrg, EditMachine::C64, 0, 0, {}, Cpu::Wdc65C02},
    {"hello", "/usr/share/cc65/samples/hello.c", Build::Cc65},
    {"sieve", "/usr/share/cc65/samples/sieve.c", Build::Cc65},
    {"ascii", "/usr/share/cc65/samples/ascii.c", Build::Cc65},
    {"fire", "/usr/share/cc65/samples/fire.c", Build::Cc65},
    {"plasma", "/usr/share/cc65/samples/plasma.c", Build::Cc65},
    {"mandelbrot", "/usr/share/cc65/samples/mandelbrot.c", Build::Cc65},
    {"gunzip65", "/usr/share/cc65/samples/gunzip65.c", Build::Cc65},
    {"nachtm", "/usr/share/cc65/samples/nachtm.c", Build::Cc65},
    {"pointers", "tests/trace/programs/pointers.c", Build::Cc65},
    {"switches", "tests/trace/programs/switches.c", Build::Cc65},
    {"formats", "tests/trace/programs/formats.c", Build::Cc65},
    {"loops", "tests/trace/programs/loops.c", Build::Cc65},
    {"machine-c64", "tests/machines/programs/c64.a", Build::AcmePrg, EditMachine::C64, 0, 60},
    {"machine-atari", "tests/machines/programs/atari.a", Build::AcmePlain, EditMachine::Atari},
    // The idioms that source must state truly to survive the edit, one small program each.
    {"pairs", "tests/edit/programs/pairs.a", Build::AcmePrg},
    {"passed", "tests/edit/programs/passed.a", Build::AcmePrg},
    {"handlers", "tests/edit/programs/handlers.a", Build::AcmePrg},
    {"rtssplit", "tests/edit/programs/rtssplit.a", Build::AcmePrg},
    {"bitskip", "tests/edit/programs/bitskip.a", Build::AcmePrg},
    {"text", "tests/edit/programs/text.a", Build::AcmePrg},
    {"screen", "tests/edit/programs/screen.a", Build::AcmePrg},
    {"pagetable", "tests/edit/programs/pagetable.a", Build::AcmePrg},
    {"farpage", "tests/edit/programs/farpage.a", Build::AcmePrg},
    {"rtsnop", "tests/edit/programs/rtsnop.a", Build::AcmePrg},
    {"states", "tests/edit/programs/states.a", Build::AcmePrg},
    {"datapointers", "tests/edit/programs/datapointers.a", Build::AcmePrg},
    {"operandhalf", "tests/edit/programs/operandhalf.a", Build::AcmePrg},
    {"zeropage", "tests/edit/programs/zeropage.a", Build::AcmePrg},
    {"relocated", "tests/edit/programs/relocated.a", Build::AcmePrg, EditMachine::C64, 0, 0, {0xC000, 0xC0FF}},
    {"tokens", "tests/edit/programs/tokens.a", Build::AcmePrg},
    {"chars", "tests/edit/programs/chars.a", Build::AcmePrg},
    {"chrget", "tests/edit/programs/chrget.a", Build::AcmePrg, EditMachine::C64, 0, 0, {0x0073, 0x0082}},
    // Its NEXT jumps to the JMP (indirect) it keeps at $FD.
    {"forth", "tests/edit/programs/forth.a", Build::AcmePrg, EditMachine::C64, 0, 0, {0x00FD, 0x00FF}},
};

// The pairs whose edited build does something else today, and the statement of the source that
// is false. A null format: in every format alike.
struct KnownFault {
    const char *program;
    const char *format;
    const char *reason;
};

const std::vector<KnownFault> KnownFaults = {};

const KnownFault *KnownFaultOf(const std::string &program, SourceFormat format)
{
    for (const KnownFault &known : KnownFaults)
        if (program == known.program && (known.format == nullptr || std::string(known.format) == SourceFormatName(format)))
            return &known;
    return nullptr;
}

std::string SourcePath(const Program &program)
{
    return program.source[0] == '/' ? program.source : Root + "/" + program.source;
}

// Builds the program in `dir` and gives its file's path, or empty with the failure reported.
std::string BuildProgram(const Program &program, const std::string &dir)
{
    const char *kind = program.build != Build::AcmePlain ? ".prg" : program.rawAt != 0 ? ".bin" : ".xex";
    const std::string file = dir + "/" + program.name + kind;
    return BuildTestProgram(program.build, program.name, SourcePath(program), file, dir) ? file : std::string();
}

// The program's name in the test's messages.
void PrintTo(const Program &program, std::ostream *out)
{
    *out << program.name;
}

class EditTest : public TempFolderTest, public ::testing::WithParamInterface<Program> {};

} // namespace

// What the program prints, writes to its screen and I/O and how its run ends stay the same
// with one nop before its entry, in each format, but for the faults known today.
TEST_P(EditTest, SourceSurvivesANopBeforeTheEntry)
{
    const Program &program = GetParam();
    if (!std::filesystem::exists(SourcePath(program)))
        GTEST_SKIP() << "this cc65 does not ship " << program.source;
    EditProgram edit;
    edit.name = program.name;
    edit.file = BuildProgram(program, dir);
    ASSERT_FALSE(edit.file.empty());
    edit.machine = program.machine;
    edit.rawAt = program.rawAt;
    edit.irqEvery = program.irqEvery;
    if (program.runnable.last != 0)
        edit.runnable = {program.runnable};
    edit.limit = program.build == Build::Cc65 ? 1000000 : 200000;
    edit.cpu = program.cpu;
    const EditOriginal original = RunOriginal(edit);
    ASSERT_TRUE(original.fault.empty()) << original.fault;
    std::printf("%s: from $%04X, %zu characters printed, %zu writes watched, ended by %s\n", program.name,
                static_cast<unsigned>(original.entry), original.run.printed.size(), original.run.writes.size(),
                original.run.stoppedBy.c_str());
    // A run that shows nothing would survive any edit.
    EXPECT_FALSE(original.run.printed.empty() && original.run.writes.empty()) << program.name << " shows nothing";
    for (const SourceFormat format : AllFormats) {
        if (!TableOf(format).cpuLines[static_cast<std::size_t>(program.cpu)].written)
            continue; // dasm and the CMOS parts
        SCOPED_TRACE(SourceFormatName(format));
        const EditOutcome outcome = RunEdited(edit, original, format, dir);
        const KnownFault *known = KnownFaultOf(program.name, format);
        if (outcome.fault.empty() && known != nullptr)
            ADD_FAILURE() << program.name << " (" << SourceFormatName(format) << ") survives the edit now: take \"" << known->reason
                          << "\" off the known faults";
        if (!outcome.fault.empty() && known == nullptr)
            ADD_FAILURE() << program.name << " (" << SourceFormatName(format) << ") does not survive the edit: " << outcome.fault
                          << "\n"
                          << outcome.source;
        std::printf("  %-7s %s\n", std::string(SourceFormatName(format)).c_str(),
                    outcome.fault.empty() ? "survives" : (outcome.fault + (known ? " (known)" : "")).c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, EditTest, ::testing::ValuesIn(Programs),
                         [](const ::testing::TestParamInfo<Program> &info) {
                             std::string name = info.param.name;
                             for (char &c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// A table that the program needs on its page, which the analysis cannot see: its source
// survives the edit only where a marks file's align says so.
using EditMarks = TempFolderTest;

TEST_F(EditMarks, AnAlignKeepsATableOnItsPageThroughTheEdit)
{
    const Program program = {"alignpage", "tests/edit/programs/alignpage.a", Build::AcmePrg};
    EditProgram edit;
    edit.name = program.name;
    edit.file = BuildProgram(program, dir);
    ASSERT_FALSE(edit.file.empty());
    const EditOriginal original = RunOriginal(edit);
    ASSERT_TRUE(original.fault.empty()) << original.fault;
    ASSERT_EQ(original.run.printed, "PAGE\r");
    const std::string marks = dir + "/alignpage.marks";
    std::ofstream(marks, std::ios::binary) << "align $0900\n";
    for (const SourceFormat format : AllFormats) {
        SCOPED_TRACE(SourceFormatName(format));
        edit.listerOptions.clear();
        EXPECT_FALSE(RunEdited(edit, original, format, dir).fault.empty()) << "the page moves without the align";
        edit.listerOptions = {"--marks", marks};
        const EditOutcome aligned = RunEdited(edit, original, format, dir);
        EXPECT_TRUE(aligned.fault.empty()) << aligned.fault << "\n" << aligned.source;
    }
}

// A known fault names a program of the test, or it would never be held to account.
TEST(EditKnownFaults, EachNamesAProgramOfTheTest)
{
    for (const KnownFault &known : KnownFaults) {
        bool found = false;
        for (const Program &program : Programs)
            found = found || std::string(program.name) == known.program;
        EXPECT_TRUE(found) << known.program;
    }
}
