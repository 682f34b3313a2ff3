// The tracer held against programs built with cc65: what the linker map says is code and
// read-only data, and what the program really executes on a small machine.

#include "Judge.h"
#include "Listing.h"
#include "Machine.h"
#include "ProgramLoader.h"
#include "Trace.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The limit keeps a program that never returns from hanging the test. Reaching it is no failure
// here: the reason the run stopped only goes into the printed table.
constexpr long long InstructionLimit = 1000000;

struct Segment {
    std::string name;
    std::int32_t start = 0, end = 0; // end inclusive, as the map gives it
};

// Reads the segment table of the linker map, from its "Segment list:" heading to the "Exports
// list" heading. A map that can't be opened gives an empty vector; the EXEHDR count in Measure
// then stays 0 and fails the test.
std::vector<Segment> ReadSegments(const std::string &mapPath)
{
    std::ifstream in(mapPath);
    std::vector<Segment> segments;
    std::string line;
    bool inList = false;
    while (std::getline(in, line)) {
        if (line.rfind("Segment list:", 0) == 0) {
            inList = true;
            continue;
        }
        if (!inList)
            continue;
        if (line.rfind("Exports list", 0) == 0)
            break;
        std::istringstream fields(line);
        Segment segment;
        std::string start, end;
        // The length check keeps out the column headings, whose "Start" and "End" have five and
        // three letters, and does so before std::stol, which throws on text that is no number. An
        // address such as "00080D" has six digits and becomes 2061.
        if (fields >> segment.name >> start >> end && start.size() == 6 && end.size() == 6) {
            segment.start = static_cast<std::int32_t>(std::stol(start, nullptr, 16));
            segment.end = static_cast<std::int32_t>(std::stol(end, nullptr, 16));
            segments.push_back(segment);
        }
    }
    return segments;
}

// Counts are in bytes except for `instructions`. Each `...Listed` or `...Naive` count is a part of
// the total beside it, so the two can be given to Percent together.
struct Figures {
    std::string program;
    long long executed = 0, executedListed = 0, executedNaive = 0;
    long long rodata = 0, rodataListed = 0; // RODATA and DATA
    long long basic = 0, basicListed = 0;
    long long code = 0, codeListed = 0; // STARTUP, CODE and ONCE
    long long instructions = 0;
    std::string stoppedBy;
};

struct Program {
    std::string name;
    std::string source;
};

// The static makes the folder once, on the first call, so that sources, programs, maps and logs
// share it. Later calls return the same path without making it again, so removal has to come last.
std::string Folder()
{
    static const std::string folder = MakeTempFolder("kelvane-cc65-");
    return folder;
}

// Sets both paths before running the command, so they are filled in even when the build fails.
// True means that the copy, the change of folder and cl65 all succeeded; the compiler's messages
// go to the program's .log file.
bool Build(const Program &program, std::string &prg, std::string &map)
{
    prg = Folder() + "/" + program.name + ".prg";
    map = Folder() + "/" + program.name + ".map";
    // cl65 writes its object file beside the source, so it compiles a copy in the test's folder.
    const std::string copy = Folder() + "/" + program.name + ".c";
    const std::string command = "cp '" + program.source + "' '" + copy + "' && cd " + Folder() + " && cl65 -t c64 -m " + map +
                                " -o " + prg + " " + copy + " >" + Folder() + "/" + program.name + ".log 2>&1";
    return std::system(command.c_str()) == 0;
}

// Builds and loads one program, runs it, traces it, then compares the two byte by byte. The
// expectations don't stop it, but a program that fails to load returns early with its counts at
// zero.
Figures Measure(const Program &program)
{
    Figures figures;
    figures.program = program.name;
    std::string prg, map;
    EXPECT_TRUE(Build(program, prg, map)) << program.name;
    auto state = std::make_unique<ProgramState>();
    LoaderDialogs dialogs;
    // Nobody can answer a dialog here: a question gets an empty text, and a message from the
    // loader fails the test.
    dialogs.askText = [](std::string_view, std::string_view, std::string_view) { return std::string(); };
    dialogs.showMessage = [](const std::string &message) { ADD_FAILURE() << message; };
    if (!LoadProgramFile(*state, prg, dialogs))
        return figures;

    const BasicStart basic = FindBasicStart(*state);
    EXPECT_TRUE(basic.found) << program.name;
    const MachineRun run = RunMachine(*state, basic.sysAddress, InstructionLimit);
    figures.instructions = run.instructions;
    figures.stoppedBy = run.stoppedBy;

    // The naive tracer starts from the SYS address alone, as a yardstick for the table; nothing is
    // expected of its result.
    const std::vector<bool> naive = NaiveInstructionBytes(*state, {basic.sysAddress});
    // The empty input gives the tracer no entries, so it has to find the start itself. Its result
    // is read back from the state, so InstructionBytes must come after it.
    TraceProgram(*state, {});
    const std::vector<bool> listed = InstructionBytes(*state);
    std::vector<std::int32_t> missed, misread;
    for (std::int32_t at = state->range.RangeStart; at < state->range.RangeEnd; ++at)
        if (run.executed[static_cast<std::size_t>(at)]) {
            ++figures.executed;
            figures.executedNaive += naive[static_cast<std::size_t>(at)];
            if (listed[static_cast<std::size_t>(at)])
                ++figures.executedListed;
            else
                missed.push_back(at);
        }
    // This holds in one direction only: a byte listed but not executed is fine, as one run takes
    // only some of the program's paths.
    EXPECT_TRUE(missed.empty()) << program.name << ": executed, not listed as instructions:" << Ranges(missed);
    for (const Segment &segment : ReadSegments(map)) {
        const bool code = segment.name == "STARTUP" || segment.name == "CODE" || segment.name == "ONCE";
        // The C library keeps a few routines that change their own operands in DATA: there,
        // the bytes that the program reads as data and never executes are data (a byte it only
        // writes may be an operand that it changes).
        const bool rodata = segment.name == "RODATA" || segment.name == "DATA";
        const bool mayHoldCode = segment.name == "DATA";
        const bool header = segment.name == "EXEHDR";
        // The segment's end is inclusive and the range's is exclusive, hence the two comparisons.
        // Whatever part of a segment lies past the loaded range is not judged.
        for (std::int32_t at = segment.start; at <= segment.end && at < state->range.RangeEnd; ++at) {
            const bool isListed = listed[static_cast<std::size_t>(at)];
            if (code) {
                ++figures.code;
                figures.codeListed += isListed;
            } else if (rodata) {
                // In DATA a byte counts only if the run read it and never executed it. RODATA has
                // no such exception: each of its bytes in range counts, touched or not.
                if (mayHoldCode && (run.executed[static_cast<std::size_t>(at)] || !run.read[static_cast<std::size_t>(at)]))
                    continue;
                ++figures.rodata;
                figures.rodataListed += isListed;
                if (isListed)
                    misread.push_back(at);
            } else if (header) {
                ++figures.basic;
                figures.basicListed += isListed;
            }
        }
    }
    EXPECT_TRUE(misread.empty()) << program.name << ": RODATA or DATA listed as instructions:" << Ranges(misread);
    // Without this, a map with no EXEHDR segment would let the next check pass with nothing
    // counted.
    EXPECT_GT(figures.basic, 0) << program.name;
    EXPECT_EQ(figures.basicListed, 0) << program.name << ": the BASIC line is listed as code";
    return figures;
}

} // namespace

TEST(TraceOnCc65Programs, ListsEverythingExecutedAndNoReadOnlyDataAsInstructions)
{
    const std::string samples = "/usr/share/cc65/samples/";
    const std::string own = TRACE_PROGRAMS;
    // Each name becomes the stem of the files built in the shared folder, so names must differ.
    const std::vector<Program> programs = {
        {"hello", samples + "hello.c"},       {"sieve", samples + "sieve.c"},
        {"ascii", samples + "ascii.c"},       {"fire", samples + "fire.c"},
        {"plasma", samples + "plasma.c"},     {"mandelbrot", samples + "mandelbrot.c"},
        {"gunzip65", samples + "gunzip65.c"}, {"nachtm", samples + "nachtm.c"},
        {"pointers", own + "/pointers.c"},    {"switches", own + "/switches.c"},
        {"formats", own + "/formats.c"},      {"loops", own + "/loops.c"},
    };
    std::string table = "| Program | Executed bytes | listed as instructions | naive tracer | RODATA+DATA bytes | listed as instructions | "
                        "BASIC bytes as data | STARTUP+CODE+ONCE listed as instructions | instructions run |\n"
                        "|---|---|---|---|---|---|---|---|---|\n";
    for (const Program &program : programs) {
        if (!std::filesystem::exists(program.source))
            continue; // a sample that this cc65 does not ship
        const Figures f = Measure(program);
        // The cells must keep the order of the nine headings above. The BASIC column is turned
        // round, so that full marks mean that no header byte was listed as an instruction.
        table += "| " + f.program + " | " + std::to_string(f.executed) + " | " + Percent(f.executedListed, f.executed) + " | " + Percent(f.executedNaive, f.executed) + " | " +
                 std::to_string(f.rodata) + " | " + std::to_string(f.rodataListed) + " | " +
                 Percent(f.basic - f.basicListed, f.basic) + " | " + Percent(f.codeListed, f.code) + " | " +
                 std::to_string(f.instructions) + " (" + f.stoppedBy + ") |\n";
    }
    std::printf("%s", table.c_str());
    std::filesystem::remove_all(Folder());
}
