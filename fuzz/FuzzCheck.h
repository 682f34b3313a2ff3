#pragma once
// The invariant check shared by the fuzz targets. A broken invariant prints where and why and
// aborts, which libFuzzer reports as a crash (saving the input) and the replay test as a failure.

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void FuzzCheckFailed(const char *file, int line, const char *condition, const char *why)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s (%s)\n", file, line, condition, why);
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_CHECK(condition, why)                                                                                    \
    do {                                                                                                              \
        if (!(condition))                                                                                             \
            FuzzCheckFailed(__FILE__, __LINE__, #condition, why);                                                     \
    } while (0)
