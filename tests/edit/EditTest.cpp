// The edit test: the source of every program that the tests run on the test machine, in each
// of the five formats, survives one `nop` put in before the entry's statement. The programs
// whose source does not survive it today are listed below with the reason, the false statement
// of the source; a program that breaks and is not listed fails the test, and so does one listed
// that survives, so the list shrinks as the writer is mended.

#include "EditRun.h"

#include "Assemble.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

enum class Build {
    AcmePrg,   // ACME's cbm output: a PRG
    AcmePlain, // ACME's plain output: a raw image, or an XEX whose header the source holds
    Cc65,      // cl65 for the C64
};

struct Program {
    const char *name;
    const char *source; // from the project's source folder
    Build build;
    EditMachine machine = EditMachine::C64;
    std::int32_t rawAt = 0;
    long long irqEvery = 0;
    MachineArea runnable{}; // where the program runs code it copies out of itself, if anywhere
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
    {"pagetable", "tests/edit/programs/pagetable.a", Build::AcmePrg},
    {"rtsnop", "tests/edit/programs/rtsnop.a", Build::AcmePrg},
    {"states", "tests/edit/programs/states.a", Build::AcmePrg},
    {"relocated", "tests/edit/programs/relocated.a", Build::AcmePrg, EditMachine::C64, 0, 0, {0xC000, 0xC0FF}},
};

// The pairs whose edited build does something else today, and the statement of the source that
// is false. A null format: in every format alike.
struct KnownFault {
    const char *program;
    const char *format;
    const char *reason;
};

const KnownFault KnownFaults[] = {
    {"flat", nullptr, "the vectors at $FFFA follow a gap of a fixed size (a fill of 8117 bytes), so the edited ROM runs past $FFFF"},
    {"selfmod", nullptr, "the table at $0900 that JMP (L0900) reaches by the low byte it stores is page-aligned by a fill of 97 "
                         "bytes, not an align: the edit moves it off its page"},
    {"hello", nullptr, "cprintf's output routine $1040, kept in DATA at $11C2 and copied into the JMP at $1194, is written as "
                       "bytes ($00,$40,$10)"},
    {"ascii", nullptr, "cprintf's output routine $10B4, kept in DATA at $1279 and copied into the JMP at $124B, is written as "
                       "bytes ($00,$B4,$10)"},
    {"fire", nullptr, "cprintf's output routine $17B1, kept in DATA at $1988 and copied into the JMP at $195A, is written as "
                      "bytes ($00,$B1,$17)"},
    {"plasma", nullptr, "cprintf's output routine $1726, kept in DATA at $1A01 and copied into the JMP at $19CF, is written as "
                        "bytes ($00,$26,$17)"},
    {"sieve", nullptr, "the constructor table at $178D, called through the JSR at $171A, holds initstdout ($177C) as bytes "
                       "($7C,$17)"},
    {"switches", nullptr, "the constructor table at $14CD, called through the JSR at $145A, holds initstdout ($14BC) as bytes "
                          "($BC,$14)"},
    {"pointers", nullptr, "the constructor table at $18B6, called through the JSR at $183F, holds initstdout ($18A5) as bytes "
                          "($A5,$18)"},
    {"formats", nullptr, "the constructor table at $15BE, called through the JSR at $1542, holds initstdout ($15AD) as bytes "
                         "($AD,$15)"},
    {"mandelbrot", nullptr, "the constructor table at $248A, called through the JSR at $2394, is words of numbers under --trace "
                            "($247E,$243C,$2472)"},
    {"gunzip65", nullptr, "the constructor table at $1F22, called through the JSR at $1E77, is words of numbers under --trace "
                          "($1F05,$1F11,$1EF9)"},
    {"nachtm", nullptr, "the table of (row, message) records at $71EE is bytes: the messages' addresses ($2DD7, $2DA5, ...) "
                        "are numbers, which strlen then reads"},
    {"rtssplit", nullptr, "the split RTS tables indexed from one go unseen: lda highs-1,x reads lda L0845,x, the commands are "
                          "bytes and text (\"alR\"), the tables numbers"},
    {"pagetable", nullptr, "the table's page is kept by a fill of 222 bytes, not an align: the edit moves it off its page"},
    {"rtsnop", nullptr, "the code after the RTS at $0819 that the program patches to NOP is bytes: its calls of $0824 are "
                        "numbers"},
    {"relocated", nullptr, "the block copied to $C000 is bytes at $0821: its calls back into the program ($081C) are numbers"},
};

// ld65's configuration in the ca65 header gives the memory area the program's exact size, so
// ld65 refuses the edited build; the test widens the area by the byte inserted.
constexpr bool Ld65AreaTooSmall = true;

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
    const std::string log = dir + "/build.log";
    std::string file, command;
    if (program.build == Build::Cc65) {
        // cl65 writes its object file beside the source, so it compiles a copy in the folder.
        file = dir + "/" + program.name + ".prg";
        command = "cp '" + SourcePath(program) + "' '" + dir + "/program.c' && cd '" + dir + "' && cl65 -t c64 -o '" + file +
                  "' program.c";
    } else {
        const bool prg = program.build == Build::AcmePrg;
        file = dir + "/" + program.name + (prg ? ".prg" : program.rawAt != 0 ? ".bin" : ".xex");
        command = std::string("acme -f ") + (prg ? "cbm" : "plain") + " -o '" + file + "' '" + SourcePath(program) + "'";
    }
    if (std::system(("(" + command + ") >'" + log + "' 2>&1").c_str()) != 0) {
        ADD_FAILURE() << program.name << " does not build: " << ReadWholeFile(log);
        return {};
    }
    return file;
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
    const EditOriginal original = RunOriginal(edit);
    ASSERT_TRUE(original.fault.empty()) << original.fault;
    std::printf("%s: from $%04X, %zu characters printed, %zu writes watched, ended by %s\n", program.name,
                static_cast<unsigned>(original.entry), original.run.printed.size(), original.run.writes.size(),
                original.run.stoppedBy.c_str());
    // A run that shows nothing would survive any edit.
    EXPECT_FALSE(original.run.printed.empty() && original.run.writes.empty()) << program.name << " shows nothing";
    for (const SourceFormat format : AllFormats) {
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
        if (format == SourceFormat::Ca65 && outcome.assembled) {
            EXPECT_EQ(outcome.areaTooSmall, Ld65AreaTooSmall) << "ld65's memory area; take Ld65AreaTooSmall to false";
        }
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
