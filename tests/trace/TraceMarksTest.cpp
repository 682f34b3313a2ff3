// The tracer's marks on a fixed set of made-up images, held by digest. The tracer's passes over
// the data take shortcuts for speed (blocks of addresses, lists of the instructions and words
// worth a look); these digests were recorded by the plain walks over every word, so a shortcut
// that changes a single mark fails here. A change of the rules themselves changes digests on
// purpose: the failure prints the new ones. They last changed when BRK went on past its
// signature byte where there is a BRK handler (and ended a path where there is none), only KIL,
// the unstable undocumented opcodes and undocumented ones close together sank a candidate,
// branches whose flags are known went
// one way, addresses pushed before RTS or stored into a JMP, a JSR or a vector were followed,
// and routines that take their return address off the stack were run to learn where they
// return; the passes over the data were left as they were. Since then the first address is no
// entry where the range holds the RESET vector and where it points (the full images here).
// Then the words left over became a table only where each points at a routine's start (where
// the trace began or took a candidate, a JSR or JMP target, right after a path's end) or one
// before it, not all one value: on the program-like images that took some 31,000 of 37,000
// word marks outside their tables and pointers away, and 4 of 53 tables found whole before.

#include "Trace.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

enum class Kind { Random, Zero, Branchy, ProgramLike };

// Instructions back to back, most of them JSR, JMP, JMP (vector), branches, returns, immediate
// loads and stores, their operands mostly addresses inside the range; a few random bytes.
void FillBranchy(std::mt19937 &random, ProgramState &state)
{
    static const std::uint8_t opcodes[] = {0x20, 0x20, 0x4C, 0x6C, 0x60, 0x40, 0x10, 0x30, 0x90, 0xB0, 0xD0, 0xF0,
                                           0xA9, 0xA2, 0xA0, 0x85, 0x8D, 0x86, 0x8C, 0xAD, 0xBD, 0xEA, 0xE8, 0x00};
    const std::int32_t start = state.range.RangeStart;
    const auto span = static_cast<std::uint32_t>(state.range.RangeEnd - start);
    for (std::int32_t at = start; at < state.range.RangeEnd;) {
        const std::uint8_t opcode = random() % 4 == 0 ? static_cast<std::uint8_t>(random()) : opcodes[random() % sizeof opcodes];
        const std::uint32_t word = random() % 8 == 0 ? random() : start + random() % span;
        state.addressSpace[static_cast<std::size_t>(at & 0xFFFF)] = opcode;
        state.addressSpace[static_cast<std::size_t>((at + 1) & 0xFFFF)] =
            (opcode & 0x1F) == 0x10 ? static_cast<std::uint8_t>(random() % 40 - 20) : static_cast<std::uint8_t>(word);
        state.addressSpace[static_cast<std::size_t>((at + 2) & 0xFFFF)] = static_cast<std::uint8_t>(word >> 8);
        at += 1 + static_cast<std::int32_t>(random() % 3);
    }
}

// Routines back to back that end in RTS, RTI or JMP and call one another; between them tables
// of their addresses (some one less, as RTS tables keep them), single pointers, strings and
// random bytes. Some routines load another's address as an immediate pair or jump through a
// vector; a few bytes are changed at the end, as data spoils a near miss.
void FillProgramLike(std::mt19937 &random, ProgramState &state)
{
    static const std::uint8_t plain[] = {0xA9, 0xA2, 0xA0, 0x85, 0x8D, 0xAD, 0xA5, 0xE8, 0xC8, 0xCA, 0x88, 0x18,
                                         0x38, 0x69, 0x29, 0xC9, 0xAA, 0x8A, 0x48, 0x68, 0x0A, 0xE6, 0xB1, 0xBD};
    const std::int32_t start = state.range.RangeStart;
    const std::int32_t end = state.range.RangeEnd;
    struct Piece {
        int kind; // 0 to 5 a routine, 6 a table, 7 a string, 8 random bytes, 9 a pointer
        std::int32_t at, end;
    };
    std::vector<Piece> pieces;
    std::vector<std::int32_t> routines;
    for (std::int32_t at = start; at < end;) {
        const int kind = static_cast<int>(random() % 10);
        const std::int32_t length = kind <= 5   ? 4 + static_cast<std::int32_t>(random() % 60)
                                    : kind == 6 ? 2 * (1 + static_cast<std::int32_t>(random() % 12))
                                    : kind == 7 ? 5 + static_cast<std::int32_t>(random() % 20)
                                    : kind == 8 ? 1 + static_cast<std::int32_t>(random() % 40)
                                                : 2;
        pieces.push_back({kind, at, std::min(at + length, end)});
        if (kind <= 5)
            routines.push_back(at);
        at += length;
    }
    if (routines.empty())
        routines.push_back(start);
    auto put = [&](std::int32_t at, std::uint32_t byte) {
        if (at >= start && at < end)
            state.addressSpace[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(byte);
    };
    auto putWord = [&](std::int32_t at, std::int32_t word) {
        put(at, static_cast<std::uint32_t>(word));
        put(at + 1, static_cast<std::uint32_t>(word >> 8));
    };
    auto routine = [&] { return routines[random() % routines.size()]; };
    for (const Piece &piece : pieces) {
        std::int32_t at = piece.at;
        if (piece.kind == 6)
            for (; at + 1 < piece.end; at += 2)
                putWord(at, routine() - (random() % 4 == 0));
        else if (piece.kind == 7) {
            for (; at + 1 < piece.end; ++at)
                put(at, 0x20 + random() % 95);
            put(at, 0);
        } else if (piece.kind == 8)
            for (; at < piece.end; ++at)
                put(at, random());
        else if (piece.kind == 9)
            putWord(at, routine());
        else
            while (at < piece.end) {
                const std::int32_t room = piece.end - at;
                const std::uint32_t choice = random() % 12;
                if (room <= 3) {
                    if (room == 3 && random() % 3 == 0) {
                        put(at, random() % 4 != 0 ? 0x4C : 0x6C);
                        putWord(at + 1, routine());
                        break;
                    }
                    for (const std::uint32_t last = random() % 6 == 0 ? 0x40 : 0x60; at < piece.end; ++at)
                        put(at, last);
                } else if (choice == 0 && room > 6) {
                    put(at, 0x20);
                    putWord(at + 1, routine());
                    at += 3;
                } else if (choice == 1 && room > 10) {
                    // LDA #<routine, STA $10, LDA #>routine, STA $11
                    const std::int32_t target = routine();
                    const std::uint32_t bytes[] = {0xA9, static_cast<std::uint32_t>(target & 0xFF), 0x85, 0x10,
                                                   0xA9, static_cast<std::uint32_t>(target >> 8),   0x85, 0x11};
                    for (const std::uint32_t byte : bytes)
                        put(at++, byte);
                } else if (choice == 2 && room > 4) {
                    put(at, 0x10 + 0x20 * (random() % 8));
                    put(at + 1, random() % 20 - 10);
                    at += 2;
                } else if (choice == 3 && room > 6) {
                    put(at, random() % 2 != 0 ? 0x6C : 0xAD);
                    putWord(at + 1, start + static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(end - start)));
                    at += 3;
                } else {
                    const std::uint8_t opcode = random() % 40 == 0 ? static_cast<std::uint8_t>(random()) : plain[random() % sizeof plain];
                    put(at++, opcode);
                }
            }
    }
    for (std::uint32_t changes = random() % 4; changes > 0; --changes)
        put(start + static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(end - start)), random());
}

// FNV-1a over the whole mark map, so marks written outside the range count too.
std::uint64_t Digest(const MarkMap &marks)
{
    std::uint64_t digest = 14695981039346656037u;
    for (std::int32_t at = 0; at < AddressSpaceSize; ++at)
        digest = (digest ^ static_cast<std::uint8_t>(marks[static_cast<std::size_t>(at)])) * 1099511628211u;
    return digest;
}

struct Case {
    Kind kind;
    unsigned seed; // for the bytes and, where it is a multiple of 3, entries inside the range
    std::int32_t start, size; // a size of 0: each seed draws a range of up to 4 KiB
    unsigned count;           // seeds from `seed` on, their digests taken together
    std::uint64_t digest;
};

std::uint64_t TraceImage(Kind kind, unsigned seed, std::int32_t start, std::int32_t size)
{
    auto state = std::make_unique<ProgramState>();
    std::mt19937 random(seed);
    // Every byte random, then the range filled after its kind; Word marks outside the range
    // show any mark written there.
    for (auto &byte : state->addressSpace)
        byte = static_cast<std::uint8_t>(random());
    state->markMap.fill(MarkKind::Word);
    if (size == 0) {
        start = static_cast<std::int32_t>(random() % AddressSpaceSize);
        size = 1 + static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(std::min(4096, AddressSpaceSize - start)));
    }
    state->range = {start, start + size};
    if (kind == Kind::Zero)
        std::fill(state->addressSpace.begin() + start, state->addressSpace.begin() + start + size, 0);
    else if (kind == Kind::Branchy)
        FillBranchy(random, *state);
    else if (kind == Kind::ProgramLike)
        FillProgramLike(random, *state);
    std::vector<std::int32_t> entries;
    if (seed % 3 == 0)
        for (std::uint32_t count = 1 + random() % 4; count > 0; --count)
            entries.push_back(start + static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(size)));
    TraceProgram(*state, {entries, {}, {}, {}, {}});
    return Digest(state->markMap);
}

} // namespace

TEST(TracerMarks, StayTheSameOnRandomZeroBranchyAndProgramLikeImages)
{
    const Case cases[] = {
        {Kind::Random, 1, 0x0000, 0x10000, 1, 0x380AA7917DAAAF82},
        {Kind::Random, 2, 0x0000, 0x10000, 1, 0xAC8D030729C6E9B5},
        {Kind::Random, 3, 0x0000, 0x10000, 1, 0x648211DA7D9F2E91},
        {Kind::Random, 4, 0x0801, 0x8000, 1, 0x2E0557DB35D18364},
        {Kind::Random, 5, 0xC000, 0x4000, 1, 0x149DED976B9DC0FE},
        {Kind::Random, 6, 0x1234, 0x0F00, 1, 0x23655B216AC4D34A},
        {Kind::Zero, 1, 0x0000, 0x10000, 1, 0xFC08BC455993573F},
        {Kind::Zero, 3, 0x2000, 0x1000, 1, 0x06C39549E48DC64A},
        {Kind::Branchy, 1, 0x0000, 0x10000, 1, 0x58D666126DBB4203},
        {Kind::Branchy, 2, 0x0000, 0x10000, 1, 0x9F71D8CF398A7B1E},
        {Kind::Branchy, 3, 0x4000, 0x2000, 1, 0x7F792FC79E14CD04},
        {Kind::Branchy, 4, 0xF000, 0x1000, 1, 0x4D6E8EFA914E0C91},
        {Kind::Branchy, 5, 0x0801, 0x0800, 1, 0x54DBD1E65AA97A81},
        {Kind::ProgramLike, 1, 0x0000, 0x10000, 1, 0x16D3780F948BC6B1},
        {Kind::ProgramLike, 2, 0x0000, 0x10000, 1, 0x70C87D4C918FD525},
        {Kind::ProgramLike, 3, 0x0801, 0x9000, 1, 0xCC96044B8D7D7DC7},
        {Kind::ProgramLike, 4, 0x8000, 0x8000, 1, 0x7A1C29239EF92912},
        {Kind::ProgramLike, 5, 0x1000, 0x1000, 1, 0xB94003E7F584EC77},
        {Kind::ProgramLike, 6, 0xC000, 0x0800, 1, 0xF9B9C87C60B916DF},
        {Kind::ProgramLike, 7, 0x0400, 0x0400, 1, 0xF092302CEC5ACBCE},
        {Kind::ProgramLike, 8, 0x2001, 0x0FFF, 1, 0x6E2C8355545C621B},
        {Kind::ProgramLike, 9, 0xFE00, 0x0200, 1, 0x96B6ADD8EB97ACA3},
        {Kind::ProgramLike, 10, 0x3000, 0x0300, 1, 0x34E3F987DEBCFC93},
        {Kind::Random, 100, 0, 0, 50, 0xF8765C17180C4034},
        {Kind::Branchy, 100, 0, 0, 50, 0xC2A79DA6D5A603A4},
        {Kind::ProgramLike, 100, 0, 0, 200, 0x9C7B8C91D6BAD999},
        {Kind::ProgramLike, 300, 0x0000, 0x10000, 30, 0xDEC79E784032CD0F},
    };
    for (const Case &c : cases) {
        std::uint64_t digest = c.count == 1 ? TraceImage(c.kind, c.seed, c.start, c.size) : 14695981039346656037u;
        for (unsigned seed = c.seed; c.count > 1 && seed < c.seed + c.count; ++seed)
            digest = (digest ^ TraceImage(c.kind, seed, c.start, c.size)) * 1099511628211u;
        char text[32];
        std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(digest));
        EXPECT_EQ(digest, c.digest) << "kind " << static_cast<int>(c.kind) << ", seed " << c.seed << ": now " << text;
    }
}
