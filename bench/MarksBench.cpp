// Marks and label files in numbers that once took time in the square of what was read: lines of
// ranges over all of memory, text and bytes by turns, made into ca65 source of a full image;
// and many small marks or label files read one after another. The goal: time in proportion to
// the lines and to the files (the complexity Google Benchmark fits says so: N, not N^2).

#include "LabelFile.h"
#include "MarksFile.h"
#include "SourceHints.h"
#include "SourceWriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// `lines` ranges over all of memory, text and byte by turns: each byte range takes text back
// to numbers, so every one becomes a hint.
std::string WholeMemoryRanges(std::int64_t lines)
{
    std::string text;
    for (std::int64_t line = 0; line < lines; ++line)
        text += line % 2 == 0 ? "text $0000-$FFFF\n" : "byte $0000-$FFFF\n";
    return text;
}

void BM_WholeMemoryRangesToSource(benchmark::State &bench)
{
    const std::string file = WholeMemoryRanges(bench.range(0));
    auto state = std::make_unique<ProgramState>();
    std::mt19937 random(6502);
    for (auto &byte : state->addressSpace)
        byte = static_cast<std::uint8_t>(random() % 26 + 'A');
    state->range = {0, AddressSpaceSize};
    std::string source;
    for (auto _ : bench) {
        MarksFile marks;
        std::string error;
        if (!ParseMarks(file, "bench.marks", marks, error)) {
            bench.SkipWithError(error.c_str());
            return;
        }
        ApplyMarks(marks, state->markMap);
        SourceOptions options;
        options.textHints = TextHintsOf(marks);
        WriteSourceText(*state, SourceNames{}, {}, options, source);
        benchmark::DoNotOptimize(source.data());
    }
    bench.SetComplexityN(bench.range(0));
    bench.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
}

// `count` files of 30 labels each, every name and address its own.
std::vector<std::string> SmallFiles(std::int64_t count, bool labelFile)
{
    std::vector<std::string> files;
    for (std::int64_t n = 0; n < count; ++n) {
        std::string text;
        for (int i = 0; i < 30; ++i) {
            const std::string name = "n" + std::to_string(n) + "_" + std::to_string(i);
            const std::string address = std::to_string((n * 30 + i) % AddressSpaceSize);
            text += labelFile ? name + " = " + address + "\n" : "label " + address + " " + name + "\n";
        }
        files.push_back(std::move(text));
    }
    return files;
}

void BM_ManyMarksFiles(benchmark::State &bench)
{
    const std::vector<std::string> files = SmallFiles(bench.range(0), false);
    for (auto _ : bench) {
        MarksFile marks;
        std::string error;
        for (const std::string &file : files)
            if (!ParseMarks(file, "bench.marks", marks, error)) {
                bench.SkipWithError(error.c_str());
                return;
            }
        benchmark::DoNotOptimize(marks.labels.data());
    }
    bench.SetComplexityN(bench.range(0));
}

void BM_ManyLabelFiles(benchmark::State &bench)
{
    const std::vector<std::string> files = SmallFiles(bench.range(0), true);
    for (auto _ : bench) {
        SourceNames names;
        std::string error;
        for (const std::string &file : files)
            if (!ParseLabelText(file, "bench.lbl", names, error)) {
                bench.SkipWithError(error.c_str());
                return;
            }
        benchmark::DoNotOptimize(names.entries.data());
    }
    bench.SetComplexityN(bench.range(0));
}

} // namespace

BENCHMARK(BM_WholeMemoryRangesToSource)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyMarksFiles)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyLabelFiles)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
