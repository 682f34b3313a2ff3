// Writing assembler source of a full 64 KiB image, beside the listing build of the same image
// in the same run: the goal is at most twice the build.

#include "ListingBuildBench.h"
#include "PlatformNames.h"
#include "SourceWriter.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_CAPTURE(BM_BuildListingOfFullImage, AllCode, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Ca65SourceOfFullImage, AllCode, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildListingOfFullImage, MixedMarks, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Ca65SourceOfFullImage, MixedMarks, true)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
