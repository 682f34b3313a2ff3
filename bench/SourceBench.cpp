// Writing assembler source of a full 64 KiB image, beside the listing build of the same image
// in the same run: the goal is at most twice the build. Each is also timed alone.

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

// Both in every iteration, one after the other, so that whatever the machine is doing meanwhile
// falls on both alike: the figure to hold against the goal is the ratio of their times.
void BM_Ca65SourceBesideBuild(benchmark::State &bench, bool dataMarks)
{
    const auto state = RandomFullImage(dataMarks);
    SourceNames names;
    AddPlatformNames(names, "c64");
    Listing rows;
    std::string text;
    using Clock = std::chrono::steady_clock;
    Clock::duration build{};
    Clock::duration source{};
    for (auto _ : bench) {
        const auto start = Clock::now();
        BuildListingRows(*state, rows);
        benchmark::DoNotOptimize(rows.data());
        const auto built = Clock::now();
        WriteSourceText(*state, names, {}, SourceOptions{}, text);
        benchmark::DoNotOptimize(text.data());
        source += Clock::now() - built;
        build += built - start;
    }
    const auto microseconds = [&bench](Clock::duration total) {
        return std::chrono::duration<double, std::micro>(total).count() / static_cast<double>(bench.iterations());
    };
    bench.counters["build_us"] = microseconds(build);
    bench.counters["source_us"] = microseconds(source);
    bench.counters["ratio"] = microseconds(source) / microseconds(build);
}

} // namespace

BENCHMARK_CAPTURE(BM_Ca65SourceBesideBuild, AllCode, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Ca65SourceBesideBuild, MixedMarks, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildListingOfFullImage, AllCode, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Ca65SourceOfFullImage, AllCode, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildListingOfFullImage, MixedMarks, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Ca65SourceOfFullImage, MixedMarks, true)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
