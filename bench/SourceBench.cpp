// Writing assembler source of a full 64 KiB image, beside the listing build of the same image
// in the same run: the goal is at most twice the build. Each is also timed alone, and the
// source of each other assembler beside ca65's, which it should match.

#include "LabelFile.h"
#include "ListingBuildBench.h"
#include "PlatformSourceNames.h"
#include "ProgramLoader.h"
#include "SourceWriter.h"
#include "Trace.h"
#include "TraceVectors.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

namespace {

// Random bytes from $0000 to $FFFF; with `dataMarks`, a quarter of the addresses marked byte
// and a quarter word, so that labels fall inside items as well as on them.
std::unique_ptr<ProgramState> RandomFullImage(bool dataMarks)
{
    auto state = std::make_unique<ProgramState>();
    std::mt19937 random(6510);
    for (auto &byte : state->addressSpace)
        byte = static_cast<std::uint8_t>(random());
    for (std::int32_t address = 0; dataMarks && address < AddressSpaceSize; ++address) {
        const unsigned pick = random() % 4;
        if (pick < 2)
            SetMark(state->markMap, address, pick == 0 ? MarkKind::Byte : MarkKind::Word);
    }
    state->range = {0, AddressSpaceSize};
    return state;
}

void BM_BuildListingOfFullImage(benchmark::State &bench, bool dataMarks)
{
    TimeListingBuild(bench, *RandomFullImage(dataMarks));
}

void BM_Ca65SourceOfFullImage(benchmark::State &bench, bool dataMarks)
{
    const auto state = RandomFullImage(dataMarks);
    SourceNames names;
    AddPlatformNames(names, "c64");
    std::string text;
    for (auto _ : bench) {
        WriteSourceText(*state, names, {}, SourceOptions{}, text);
        benchmark::DoNotOptimize(text.data());
    }
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * text.size()));
}

// Two pieces of work in every iteration, one after the other, so that whatever the machine is
// doing meanwhile falls on both alike: the figure to hold against a goal is the ratio of their
// times, reported with each time under its name.
template <typename First, typename Second>
void TimeInTurn(benchmark::State &bench, const char *firstName, First first, const char *secondName, Second second)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration firstTotal{};
    Clock::duration secondTotal{};
    for (auto _ : bench) {
        const auto start = Clock::now();
        first();
        const auto between = Clock::now();
        second();
        secondTotal += Clock::now() - between;
        firstTotal += between - start;
    }
    const auto microseconds = [&bench](Clock::duration total) {
        return std::chrono::duration<double, std::micro>(total).count() / static_cast<double>(bench.iterations());
    };
    bench.counters[firstName] = microseconds(firstTotal);
    bench.counters[secondName] = microseconds(secondTotal);
    bench.counters["ratio"] = microseconds(secondTotal) / microseconds(firstTotal);
}

// The writer and the build in every iteration, one after the other, counted apart.
void TimeBesideBuild(benchmark::State &bench, const ProgramState &state, const SourceNames &names,
                     const SourceOptions &options)
{
    Listing rows;
    std::string text;
    TimeInTurn(
        bench, "build_us",
        [&] {
            BuildListingRows(state, rows);
            benchmark::DoNotOptimize(rows.data());
        },
        "source_us",
        [&] {
            WriteSourceText(state, names, {}, options, text);
            benchmark::DoNotOptimize(text.data());
        });
}

// Another assembler's source beside ca65's, which it should match.
void BM_SourceBesideCa65(benchmark::State &bench, SourceFormat format, bool dataMarks)
{
    const auto state = RandomFullImage(dataMarks);
    SourceNames names;
    AddPlatformNames(names, "c64");
    SourceOptions options;
    options.format = format;
    std::string ca65;
    std::string text;
    TimeInTurn(
        bench, "ca65_us",
        [&] {
            WriteSourceText(*state, names, {}, SourceOptions{}, ca65);
            benchmark::DoNotOptimize(ca65.data());
        },
        "source_us",
        [&] {
            WriteSourceText(*state, names, {}, options, text);
            benchmark::DoNotOptimize(text.data());
        });
}

// Both in every iteration, one after the other, so that whatever the machine is doing meanwhile
// falls on both alike: the figure to hold against the goal is the ratio of their times. With
// `crossReferences`, every instruction of random code is a label that says who refers to it,
// some 30,000 comments more than a program has.
void BM_Ca65SourceBesideBuild(benchmark::State &bench, bool dataMarks, bool crossReferences)
{
    const auto state = RandomFullImage(dataMarks);
    SourceNames names;
    AddPlatformNames(names, "c64");
    SourceOptions options;
    options.crossReferences = crossReferences;
    TimeBesideBuild(bench, *state, names, options);
}

// A real program as the lister writes it: cc65's sieve sample built for the C64, traced, with
// ld65's label file and the C64's names, its strings as text and its callers named.
void BM_TracedCc65ProgramBesideBuild(benchmark::State &bench)
{
    const std::string dir = std::filesystem::temp_directory_path().string() + "/kelvane-source-bench";
    std::filesystem::create_directories(dir);
    const std::string command = "cl65 -t c64 -O -Ln '" + dir + "/sieve.lbl' -o '" + dir +
                                "/sieve.prg' /usr/share/cc65/samples/sieve.c 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        bench.SkipWithError("cl65 and cc65's samples are needed");
        return;
    }
    auto state = std::make_unique<ProgramState>();
    LoaderDialogs dialogs;
    dialogs.askText = [](std::string_view, std::string_view, std::string_view) { return std::string(); };
    dialogs.showMessage = [](const std::string &) {};
    SourceNames names;
    std::string message;
    if (!LoadProgramFile(*state, dir + "/sieve.prg", dialogs) || !ReadLabelFile(dir + "/sieve.lbl", names, message)) {
        bench.SkipWithError("the program did not load");
        return;
    }
    AddPlatformNames(names, "c64");
    TraceInput input;
    AddTraceVectors(input, "c64", *state);
    TraceProgram(*state, input);
    SourceOptions options;
    options.charset = SourceCharset::Petscii;
    options.crossReferences = true;
    TimeBesideBuild(bench, *state, names, options);
}

} // namespace

BENCHMARK_CAPTURE(BM_Ca65SourceBesideBuild, AllCode, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Ca65SourceBesideBuild, MixedMarks, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Ca65SourceBesideBuild, AllCodeCrossReferences, false, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Ca65SourceBesideBuild, MixedMarksCrossReferences, true, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TracedCc65ProgramBesideBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SourceBesideCa65, AcmeAllCode, SourceFormat::Acme, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SourceBesideCa65, Tass64AllCode, SourceFormat::Tass64, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SourceBesideCa65, DasmAllCode, SourceFormat::Dasm, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SourceBesideCa65, DasmMixedMarks, SourceFormat::Dasm, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SourceBesideCa65, XaAllCode, SourceFormat::Xa, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SourceBesideCa65, XaMixedMarks, SourceFormat::Xa, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildListingOfFullImage, AllCode, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Ca65SourceOfFullImage, AllCode, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildListingOfFullImage, MixedMarks, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Ca65SourceOfFullImage, MixedMarks, true)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
