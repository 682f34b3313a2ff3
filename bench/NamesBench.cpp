// Names in numbers that once took time in the square of their count or memory by the longest
// name times the lines: a label file of 65,536 names alike but for case, one name at 65,536
// addresses, and a name of the longest length at each of them, each read and written as ca65
// source of a full 64 KiB image. The goal: well under a second each, and memory a small multiple of the file.
// Memory is counted by fuzz/CountedMemory.cpp: the most held at once.

#include "CountedMemory.h"
#include "LabelFile.h"
#include "Listing.h"
#include "SourceWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// "al C:hhhh .NAME" for every address, NAME made of the address by `name`.
std::string ViceLineAtEveryAddress(void (*name)(unsigned address, std::string &text))
{
    std::string text;
    char line[32];
    for (unsigned address = 0; address < 0x10000; ++address) {
        std::snprintf(line, sizeof line, "al C:%04X .", address);
        text += line;
        name(address, text);
        text += '\n';
    }
    return text;
}

// The name's letters in upper or lower case by the bits of the address: 65,536 names that
// 64tass and the writer take for one.
std::string NamesAlikeButForCase()
{
    return ViceLineAtEveryAddress([](unsigned address, std::string &text) {
        for (unsigned bit = 0; bit < 8; ++bit)
            text += (address >> bit & 1) ? "LABEL_AB"[bit] : "label_ab"[bit];
    });
}

std::string OneNameAtEveryAddress()
{
    std::string text;
    char line[32];
    for (unsigned address = 0; address < 0x10000; ++address) {
        std::snprintf(line, sizeof line, "counter = $%04X\n", address);
        text += line;
    }
    return text;
}

// A name of the longest length at every address, told apart by its last four characters:
// the most text the names may bring. (A name of megabytes is refused at its line.)
std::string LongestNameAtEveryAddress()
{
    return ViceLineAtEveryAddress([](unsigned address, std::string &text) {
        text.append(LongestName - 4, 'n');
        text += Hex4(static_cast<int>(address));
    });
}

// A full image of JMPs, so the names are written in the operands as well as at their labels.
std::unique_ptr<ProgramState> FullImage()
{
    auto state = std::make_unique<ProgramState>();
    for (std::size_t address = 0; address + 2 < state->addressSpace.size(); address += 3) {
        state->addressSpace[address] = 0x4C;
        state->addressSpace[address + 1] = static_cast<std::uint8_t>(address * 7);
        state->addressSpace[address + 2] = static_cast<std::uint8_t>(address * 13 >> 3);
    }
    state->range = {0, AddressSpaceSize};
    return state;
}

void BM_LabelFileToSource(benchmark::State &bench, std::string (*make)())
{
    const std::string file = make();
    const auto state = FullImage();
    std::string text;
    long long peakOfRun = 0;
    for (auto _ : bench) {
        ResetPeakMemory();
        const long long before = HeldMemoryBytes();
        SourceNames names;
        std::string message;
        if (!ParseLabelText(file, "bench.lbl", names, message)) {
            bench.SkipWithError(message.c_str());
            return;
        }
        WriteSourceText(*state, names, {}, SourceOptions{}, text);
        benchmark::DoNotOptimize(text.data());
        peakOfRun = PeakMemoryBytes() - before;
    }
    bench.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
    bench.counters["source_MB"] = static_cast<double>(text.size()) / 1e6;
    bench.counters["peak_MB"] = static_cast<double>(peakOfRun) / 1e6;
    bench.counters["peak_per_file_byte"] = static_cast<double>(peakOfRun) / static_cast<double>(file.size());
}

} // namespace

BENCHMARK_CAPTURE(BM_LabelFileToSource, NamesAlikeButForCase, NamesAlikeButForCase)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LabelFileToSource, OneNameAtEveryAddress, OneNameAtEveryAddress)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LabelFileToSource, LongestNameAtEveryAddress, LongestNameAtEveryAddress)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
