// --trace on a full 64 KiB image, beside the listing build of the same image in the same run:
// the goal is a trace that takes at most twice the build.

#include "ListingBuildBench.h"
#include "Trace.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

enum class Image { Random, Zero };

std::unique_ptr<ProgramState> FullImage(Image image)
{
    auto state = std::make_unique<ProgramState>();
    std::mt19937 random(6502);
    if (image == Image::Random)
        for (auto &byte : state->addressSpace)
            byte = static_cast<std::uint8_t>(random());
    state->range = {0, AddressSpaceSize};
    return state;
}

void BM_BuildListing(benchmark::State &bench, Image image)
{
    TimeListingBuild(bench, *FullImage(image));
}

void BM_Trace(benchmark::State &bench, Image image)
{
    const auto state = FullImage(image);
    for (auto _ : bench) {
        // Every run marks the whole range afresh, whatever the marks were.
        TraceProgram(*state, {});
        benchmark::DoNotOptimize(state->markMap.data());
    }
    std::int64_t code = 0;
    for (std::int32_t at = 0; at < AddressSpaceSize; ++at)
        code += state->markMap[static_cast<std::size_t>(at)] == MarkKind::Code;
    bench.counters["code bytes"] = static_cast<double>(code);
}

} // namespace

BENCHMARK_CAPTURE(BM_BuildListing, Random, Image::Random)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Trace, Random, Image::Random)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildListing, Zero, Image::Zero)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Trace, Zero, Image::Zero)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
