#pragma once
// Long inputs for the fuzz targets of text files: an input that starts with the byte $FF is a
// pattern, HEAD $FF UNIT $FF TAIL, and stands for HEAD, UNIT repeated to some megabytes, then
// TAIL. In each copy of UNIT a "#" is a hexadecimal digit of the copy's number (the first "#"
// the highest of four) and an "@" a letter "n" in upper or lower case by a bit of it: so a unit
// like "al C:#### .@@@@\n" gives 65,536 addresses that share a name but for case, and a unit
// "n" after the head "al C:0801 ." one name of megabytes.
//
// Whatever the target does with such an input must take time and memory in proportion to it:
// LongInputBudget checks both as invariants once the target is done.

#include "CountedMemory.h"
#include "FuzzCheck.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>


inline constexpr std::size_t LongInputBytes = 6u << 20;

// The text a fuzz input stands for; `isLong` says whether it was a pattern.
inline std::string ExpandedInput(const std::uint8_t *data, std::size_t size, bool &isLong)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    isLong = !input.empty() && input[0] == '\xFF';
    if (!isLong)
        return input;
    const std::size_t unitAt = input.find('\xFF', 1);
    const std::string head = input.substr(1, unitAt == std::string::npos ? std::string::npos : unitAt - 1);
    const std::size_t tailAt = unitAt == std::string::npos ? std::string::npos : input.find('\xFF', unitAt + 1);
    const std::string unit = unitAt == std::string::npos ? std::string() : input.substr(unitAt + 1, tailAt == std::string::npos ? std::string::npos : tailAt - unitAt - 1);
    const std::string tail = tailAt == std::string::npos ? std::string() : input.substr(tailAt + 1);
    std::string text = head;
    if (!unit.empty()) {
        text.reserve(head.size() + LongInputBytes + unit.size() + tail.size());
        for (std::uint32_t copy = 0; text.size() < head.size() + LongInputBytes; ++copy) {
            int digit = 0;
            int letter = 0;
            for (const char c : unit) {
                if (c == '#')
                    text += "0123456789ABCDEF"[(copy >> (4 * (3 - (digit++ & 3)))) & 15];
                else if (c == '@')
                    text += (copy >> (letter++ & 15) & 1) ? 'N' : 'n';
                else
                    text += c;
            }
        }
    }
    text += tail;
    return text;
}

// Started before a long input is worked on and checked after: time and memory within a
// multiple of its size. The bounds are loose (sanitizers slow everything), but a cost that
// grows with the square of the names, or room reserved by the longest name times the lines,
// breaks them many times over.
struct LongInputBudget {
    std::size_t size;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    long long heldBefore = (ResetPeakMemory(), HeldMemoryBytes());

    void Check() const
    {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Generous for an unoptimised build under sanitizers on a busy machine: 65,536 names
        // alike took 205 s even optimised while their time grew with the square.
        FUZZ_CHECK(seconds < 20.0 + 5e-6 * static_cast<double>(size), "time in proportion to the input");
        const long long most = PeakMemoryBytes() - heldBefore;
        FUZZ_CHECK(most < 64LL * static_cast<long long>(size) + (64LL << 20), "memory a small multiple of the input");
    }
};
