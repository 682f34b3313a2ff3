// Writing assembler source of a full 64 KiB image, beside the listing build of the same image
// in the same run: the goal is at most twice the build. Each is also timed alone, and the
// source of each other assembler beside ca65's, which it should match.

#include "ListingBuildBench.h"
#include "PlatformNames.h"
#include "SourceWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

// The ca65 source beside the listing build: the goal is at most twice the build.
void BM_Ca65SourceBesideBuild(benchmark::State &bench, bool dataMarks)
{
    const auto state = RandomFullImage(dataMarks);
    SourceNames names;
    AddPlatformNames(names, "c64");
    Listing rows;
    std::string text;
    TimeInTurn(
        bench, "build_us",
        [&] {
            BuildListingRows(*state, rows);
            benchmark::DoNotOptimize(rows.data());
        },
        "source_us",
        [&] {
            WriteSourceText(*state, names, {}, SourceOptions{}, text);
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

} // namespace

BENCHMARK_CAPTURE(BM_Ca65SourceBesideBuild, AllCode, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Ca65SourceBesideBuild, MixedMarks, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildListingOfFullImage, AllCode, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Ca65SourceOfFullImage, AllCode, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildListingOfFullImage, MixedMarks, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Ca65SourceOfFullImage, MixedMarks, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SourceBesideCa65, AcmeAllCode, SourceFormat::Acme, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SourceBesideCa65, Tass64AllCode, SourceFormat::Tass64, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SourceBesideCa65, DasmAllCode, SourceFormat::Dasm, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SourceBesideCa65, DasmMixedMarks, SourceFormat::Dasm, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SourceBesideCa65, XaAllCode, SourceFormat::Xa, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SourceBesideCa65, XaMixedMarks, SourceFormat::Xa, true)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
