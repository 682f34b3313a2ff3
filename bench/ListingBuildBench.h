#pragma once
// The listing build of one state: the yardstick that the other engine figures stand beside,
// timed the same way in every benchmark that sets itself against it.

#include "Listing.h"

#include <benchmark/benchmark.h>

inline void TimeListingBuild(benchmark::State &bench, const ProgramState &state)
{
    Listing rows;
    for (auto _ : bench) {
        BuildListingRows(state, rows);
        benchmark::DoNotOptimize(rows.data());
    }
    bench.counters["rows"] = static_cast<double>(rows.size());
}
