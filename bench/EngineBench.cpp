// The engine on a full 64 KiB image: building the listing and writing it out, each beside a
// plain copy of as many bytes as the listing text holds, so the ratio is machine-independent.

#include "ListingBuildBench.h"
#include "ListingWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <unistd.h>

namespace {

// Chooses the image a benchmark runs on: AllCode leaves the mark map as a new ProgramState has it,
// Mixed scatters byte and word marks over it.
enum class Marks { AllCode, Mixed };

std::unique_ptr<ProgramState> FullImage(Marks marks)
{
    auto state = std::make_unique<ProgramState>();
    // The fixed seed gives the same image on every run, so figures from different runs and from
    // benchmarks of the same kind can be compared.
    std::mt19937 random(6502);
    for (auto &byte : state->addressSpace)
        byte = static_cast<std::uint8_t>(random());
    // Marks are drawn after all the bytes, so both kinds of image hold the same bytes. Of the four
    // remainders, 0 marks a byte, 1 a word, and 2 and 3 leave the address alone, about half of
    // them.
    if (marks == Marks::Mixed)
        for (std::int32_t address = 0; address < AddressSpaceSize; ++address)
            switch (random() % 4) {
            case 0: SetMark(state->markMap, address, MarkKind::Byte); break;
            case 1: SetMark(state->markMap, address, MarkKind::Word); break;
            default: break;
            }
    state->range = {0, AddressSpaceSize};
    return state;
}

// Builds a whole listing just to measure its text, so callers keep it outside their timed loops.
std::size_t ListingBytes(const ProgramState &state, bool includeBytes)
{
    Listing rows;
    BuildListingRows(state, rows);
    return ListingText(rows, includeBytes).size();
}

void BM_BuildListing(benchmark::State &bench, Marks marks)
{
    const auto state = FullImage(marks);
    TimeListingBuild(bench, *state);
    // No text is made in the loop; its size is credited to each iteration so that the rate stands
    // on the same scale as the plain copy's.
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * ListingBytes(*state, true)));
}

// The same full image of code listed as each processor reads it: the CMOS parts' tables, bit
// branches and all, within a few per cent of the NMOS one.
void BM_BuildListingFor(benchmark::State &bench, Cpu cpu)
{
    const auto state = FullImage(Marks::AllCode);
    state->cpu = cpu;
    TimeListingBuild(bench, *state);
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * ListingBytes(*state, true)));
}

void BM_ListingText(benchmark::State &bench, Marks marks)
{
    const auto state = FullImage(marks);
    Listing rows;
    BuildListingRows(*state, rows);
    // Outlives the loop because each text is made and freed within its iteration, which puts its
    // allocation in the timing.
    std::size_t size = 0;
    for (auto _ : bench) {
        std::string text = ListingText(rows, true);
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * size));
}

void BM_SaveListingFile(benchmark::State &bench)
{
    const auto state = FullImage(Marks::Mixed);
    Listing rows;
    BuildListingRows(*state, rows);
    // mkdtemp overwrites the X's in place, so this must be a writable array; afterwards it holds
    // the real directory name that rmdir needs.
    char dir[] = "/tmp/kelvane-bench-XXXXXX";
    const std::string name = std::string(mkdtemp(dir)) + "/full.lst";
    for (auto _ : bench)
        benchmark::DoNotOptimize(SaveListingFile(name, rows, true, [](const std::string &) {}));
    // The file goes first, since rmdir removes only an empty directory.
    std::remove(name.c_str());
    rmdir(dir);
}

// The yardstick: copying as many bytes as the listing text of the same image holds.
void BM_CopySameBytes(benchmark::State &bench, Marks marks)
{
    const std::size_t size = ListingBytes(*FullImage(marks), true);
    // Filling both buffers here touches their memory before timing starts.
    std::string from(size, 'x');
    std::string to(size, ' ');
    for (auto _ : bench) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::ClobberMemory();
    }
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * size));
}

} // namespace

BENCHMARK_CAPTURE(BM_BuildListing, AllCode, Marks::AllCode)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ListingText, AllCode, Marks::AllCode)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CopySameBytes, AllCode, Marks::AllCode)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildListing, MixedMarks, Marks::Mixed)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ListingText, MixedMarks, Marks::Mixed)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CopySameBytes, MixedMarks, Marks::Mixed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveListingFile)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildListingFor, Nmos6502, Cpu::Nmos6502)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildListingFor, Cmos65C02, Cpu::Cmos65C02)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildListingFor, Rockwell65C02, Cpu::Rockwell65C02)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildListingFor, Wdc65C02, Cpu::Wdc65C02)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
