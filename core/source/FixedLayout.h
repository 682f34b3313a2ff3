#pragma once
// The layout the program depends on: addresses that an edit must not move. The 6502 reads its
// vectors at $FFFA-$FFFF, so where the range reaches the top of memory a gap before them must
// shrink as the code before it grows; and a table that the program finds by its page alone (a
// JMP (table) whose low byte the code stores, a pointer whose low byte it sets to zero) must
// stay on a page's first byte, so the gap before it pads up to the next page. Only a gap that
// ends at such an address is written so; every other gap keeps its fixed count.

#include "SourceItems.h"

#include <bitset>
#include <cstddef>
#include <cstdint>

struct FixedLayout {
    // The pages whose first byte, inside the range, a table the program needs there starts.
    std::bitset<256> alignedPages;
    // The range holds the CPU's vectors at the top of memory.
    bool vectorsAtTop = false;
};

// What a gap (a fill) that ends right before an address must reach.
enum class GapEnd : std::uint8_t {
    Count,     // its own number of bytes
    PageStart, // the next page's first byte
    Address,   // that address itself, whatever comes before
};

// The layout that the instructions among `items` (`count` of them, in address order, the range
// from `start` to `end` in `image`) depend on; `places` tells where another path may enter
// (Referenced), which ends the straight run the analysis follows.
FixedLayout FindFixedLayout(const WalkedItem *items, std::size_t count, const std::uint8_t *image,
                            const std::uint8_t *places, std::int32_t start, std::int32_t end);

inline GapEnd GapEndAt(const FixedLayout &layout, std::int32_t end)
{
    if (layout.vectorsAtTop && (end == 0xFFFA || end == 0xFFFC || end == 0xFFFE))
        return GapEnd::Address;
    if ((end & 0xFF) == 0 && end < AddressSpaceSize && layout.alignedPages[static_cast<std::size_t>(end >> 8)])
        return GapEnd::PageStart;
    return GapEnd::Count;
}
