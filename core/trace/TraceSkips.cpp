// The BIT skip: `lda #1` / `.byte $2C` / `two: lda #2`, one routine of two entries, the first
// passing over the second's load. Found where both the BIT and the instruction in its operand
// are instructions of some way, and that instruction ends where the BIT ends: BIT abs skips
// exactly two bytes and BIT zp one; $2C before an instruction of three bytes is no skip.

#include "TraceWork.h"

#include <algorithm>

namespace trace {

namespace {

constexpr std::uint8_t BitZeroPage = 0x24;
constexpr std::uint8_t BitAbsolute = 0x2C;

} // namespace

void NoteBitSkips(Tracer &t)
{
    std::vector<std::int32_t> &overlaps = t.overlaps;
    std::sort(overlaps.begin(), overlaps.end());
    const auto &facts = Facts(t);
    const auto startsInstruction = [&](std::int32_t at) {
        return InRange(t, at) && (t.claim[static_cast<std::size_t>(at)] == InstructionStart ||
                                  std::binary_search(overlaps.begin(), overlaps.end(), at));
    };
    // The BIT at `at`, where the instruction after its opcode fills its operand exactly.
    const auto skipAt = [&](std::int32_t at) {
        const std::uint8_t opcode = ByteAt(t, at);
        if ((opcode != BitAbsolute && opcode != BitZeroPage) || !startsInstruction(at) || !startsInstruction(at + 1))
            return;
        const int skipped = facts[opcode].length - 1;
        if (facts[ByteAt(t, at + 1)].length != skipped)
            return;
        t.findings->bitSkips.push_back({at, skipped});
    };
    // Each overlap is the instruction inside the BIT's operand, or the BIT entered after it.
    for (const std::int32_t at : overlaps) {
        skipAt(at - 1);
        skipAt(at);
    }
    std::vector<TraceBitSkip> &skips = t.findings->bitSkips;
    std::sort(skips.begin(), skips.end(), [](const TraceBitSkip &a, const TraceBitSkip &b) { return a.at < b.at; });
    skips.erase(std::unique(skips.begin(), skips.end(), [](const TraceBitSkip &a, const TraceBitSkip &b) { return a.at == b.at; }),
                skips.end());
}

} // namespace trace
