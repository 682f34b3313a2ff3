// The marks file as the saved work: for every test program, what a run with --trace saves,
// read back alone, gives the same listing and the same source in every format (but for the
// line of the options, which names other options), saves the same file again, and read
// with --trace beside the tracer's own guesses changes nothing. The programs are built by ACME
// and cl65, the build machine's programs.

#include "Lister.h"

#include "OptionsLine.h"
#include "TempFolder.h"
#include "TestPrograms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Program {
    const char *name;
    const char *source; // in the project's folder, or an absolute path
    Build build = Build::AcmePrg;
    const char *file = nullptr; // the name of a plain build: its end tells the lister its kind
    std::vector<std::string> options = {};
};

const std::string Root = PROJECT_ROOT;
const std::string Samples = "/usr/share/cc65/samples/";

const Program Programs[] = {
    {"bounds", "tests/trace/programs/bounds.a"},
    {"brk", "tests/trace/programs/brk.a"},
    {"dispatch", "tests/trace/programs/dispatch.a"},
    {"flat", "tests/trace/programs/flat.a", Build::AcmePlain, "flat.bin", {"--start", "$E000"}},
    {"inline", "tests/trace/programs/inline.a"},
    {"jumptab", "tests/trace/programs/jumptab.a"},
    {"monitor", "tests/trace/programs/monitor.a"},
    {"raster", "tests/trace/programs/raster.a"},
    {"selfmod", "tests/trace/programs/selfmod.a"},
    {"skips", "tests/trace/programs/skips.a"},
    {"vbi", "tests/trace/programs/vbi.a", Build::AcmePlain, "vbi.bin", {"--platform", "atari", "--start", "$2000"}},
    {"formats", "tests/trace/programs/formats.c", Build::Cc65},
    {"loops", "tests/trace/programs/loops.c", Build::Cc65},
    {"pointers", "tests/trace/programs/pointers.c", Build::Cc65},
    {"switches", "tests/trace/programs/switches.c", Build::Cc65},
    {"bitskip", "tests/edit/programs/bitskip.a"},
    {"chrget", "tests/edit/programs/chrget.a"},
    {"datapointers", "tests/edit/programs/datapointers.a"},
    {"farpage", "tests/edit/programs/farpage.a"},
    {"forth", "tests/edit/programs/forth.a"},
    {"handlers", "tests/edit/programs/handlers.a"},
    {"operandhalf", "tests/edit/programs/operandhalf.a"},
    {"pagetable", "tests/edit/programs/pagetable.a"},
    {"pairs", "tests/edit/programs/pairs.a"},
    {"passed", "tests/edit/programs/passed.a"},
    {"relocated", "tests/edit/programs/relocated.a"},
    {"rtsnop", "tests/edit/programs/rtsnop.a"},
    {"rtssplit", "tests/edit/programs/rtssplit.a"},
    {"screen", "tests/edit/programs/screen.a"},
    {"states", "tests/edit/programs/states.a"},
    {"text", "tests/edit/programs/text.a"},
    {"tokens", "tests/edit/programs/tokens.a"},
    {"zeropage", "tests/edit/programs/zeropage.a"},
    {"a2600", "tests/machines/programs/a2600.a", Build::AcmePlain, "a2600.bin", {"--platform", "a2600"}},
    {"a2600_mirror", "tests/machines/programs/a2600-mirror.a", Build::AcmePlain, "mirror.bin", {"--platform", "a2600"}},
    {"apple2", "tests/machines/programs/apple2.a", Build::AcmePlain, "apple2.bin", {"--platform", "apple2"}},
    {"atari", "tests/machines/programs/atari.a", Build::AcmePlain, "atari.xex", {"--platform", "atari"}},
    {"bbc", "tests/machines/programs/bbc.a", Build::AcmePlain, "bbc.bin", {"--platform", "bbc", "--start", "$1900"}},
    {"c128", "tests/machines/programs/c128.a"},
    {"c64", "tests/machines/programs/c64.a"},
    {"nes_uxrom", "tests/machines/programs/nes-uxrom.a", Build::AcmePlain, "uxrom.nes", {"--platform", "nes", "--bank", "1"}},
    {"nes", "tests/machines/programs/nes.a", Build::AcmePlain, "nes.nes", {"--platform", "nes"}},
    {"pet", "tests/machines/programs/pet.a", Build::AcmePrg, nullptr, {"--platform", "pet"}},
    {"plus4", "tests/machines/programs/plus4.a", Build::AcmePrg, nullptr, {"--platform", "plus4"}},
    {"vic20", "tests/machines/programs/vic20.a"},
    {"hello", "/usr/share/cc65/samples/hello.c", Build::Cc65},
    {"sieve", "/usr/share/cc65/samples/sieve.c", Build::Cc65},
    {"ascii", "/usr/share/cc65/samples/ascii.c", Build::Cc65},
    {"fire", "/usr/share/cc65/samples/fire.c", Build::Cc65},
    {"plasma", "/usr/share/cc65/samples/plasma.c", Build::Cc65},
    {"mandelbrot", "/usr/share/cc65/samples/mandelbrot.c", Build::Cc65},
    {"gunzip65", "/usr/share/cc65/samples/gunzip65.c", Build::Cc65},
    {"nachtm", "/usr/share/cc65/samples/nachtm.c", Build::Cc65},
};

const char *const Formats[] = {"lst", "ca65", "acme", "64tass", "dasm", "xa"};

std::string SourcePath(const Program &program)
{
    return program.source[0] == '/' ? program.source : Root + "/" + program.source;
}

std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds the program in `dir` and gives its file's path, or empty with the failure reported.
std::string BuildProgram(const Program &program, const std::string &dir)
{
    const std::string file = dir + "/" + (program.file != nullptr ? program.file : std::string(program.name) + ".prg");
    return BuildTestProgram(program.build, program.name, SourcePath(program), file, dir) ? file : std::string();
}

std::string Listed(std::vector<std::string> args, const std::string &format, const std::string &file)
{
    args.insert(args.end(), {"--format", format, file});
    std::string out, err;
    EXPECT_EQ(RunLister(args, out, err), 0) << err;
    return out;
}

void PrintTo(const Program &program, std::ostream *out)
{
    *out << program.name;
}

class SavedWorkTest : public TempFolderTest, public ::testing::WithParamInterface<Program> {};

} // namespace

TEST_P(SavedWorkTest, ReadAloneGivesTheSameListingAndSourceInEveryFormat)
{
    const Program &program = GetParam();
    if (!std::filesystem::exists(SourcePath(program)))
        GTEST_SKIP() << "this cc65 does not ship " << program.source;
    const std::string file = BuildProgram(program, dir);
    ASSERT_FALSE(file.empty());
    const std::string marks = dir + "/saved.marks";
    std::vector<std::string> traced = program.options;
    traced.insert(traced.end(), {"--trace", "--save-marks", marks});
    Listed(traced, "lst", file);
    const std::string saved = ReadAll(marks);
    ASSERT_FALSE(saved.empty());
    traced.resize(traced.size() - 2);

    std::vector<std::string> read = program.options;
    read.insert(read.end(), {"--marks", marks});
    std::vector<std::string> both = read;
    both.push_back("--trace");
    for (const char *format : Formats) {
        SCOPED_TRACE(format);
        const std::string first = WithoutOptionsLine(Listed(traced, format, file));
        EXPECT_EQ(WithoutOptionsLine(Listed(read, format, file)), first) << saved;
        EXPECT_EQ(WithoutOptionsLine(Listed(both, format, file)), first) << "the file's findings over the tracer's own";
    }
    // Saved again from the file alone, the work is the same file.
    const std::string again = dir + "/again.marks";
    std::vector<std::string> resave = read;
    resave.insert(resave.end(), {"--save-marks", again});
    Listed(resave, "lst", file);
    EXPECT_EQ(ReadAll(again), saved);
}

INSTANTIATE_TEST_SUITE_P(Programs, SavedWorkTest, ::testing::ValuesIn(Programs),
                         [](const ::testing::TestParamInfo<Program> &info) { return std::string(info.param.name); });

// With --trace and --marks both, a table of the file takes the place of the tracer's table over
// the same bytes: dispatch's RTS table of words, given as a table of plain words.
using SavedWork = TempFolderTest;

TEST_F(SavedWork, AFindingOfTheFileWinsOverTheTracersForItsBytes)
{
    const Program dispatch = Programs[2];
    ASSERT_STREQ(dispatch.name, "dispatch");
    const std::string file = BuildProgram(dispatch, dir);
    ASSERT_FALSE(file.empty());
    const std::string marks = dir + "/over.marks";
    std::ofstream(marks, std::ios::binary) << "table words $0871-$0872\n";
    const std::string traced = Listed({"--trace"}, "acme", file);
    const std::string over = Listed({"--trace", "--marks", marks}, "acme", file);
    EXPECT_NE(traced.find("\t!word L0855-1\n"), std::string::npos) << traced;
    EXPECT_NE(over.find("L0871\n\t!word L0854,"), std::string::npos) << over;
    EXPECT_EQ(over.find("L0855-1"), std::string::npos) << over;
}
