// Fuzz target for the listing builder and the text the writer makes of its rows.
//
// Input layout:
//   bytes 0-1     s, bits 0-15 of RangeStart
//   byte  2       flags: bit 0 is bit 16 of RangeStart; bit 1 makes RangeEnd absolute, bytes
//                 3-4 plus bit 0 of byte 5 as bit 16, otherwise RangeEnd = RangeStart + e (bytes
//                 3-4, masked to 9 bits, so most inputs list a short range quickly); both are
//                 capped at 65,536. Bit 2 fills the image with the byte at offset 6 instead of
//                 zero; bit 3 writes the remarked text with the bytes.
//   byte  5       (see above)
//   byte  6       fill byte
//   byte  7       m = number of marks (modulo 64)
//   m x 3 bytes   mark: address offset from RangeStart (16 bits, wrapping), kind (modulo 3);
//                 bit 7 of the kind byte writes the map entry alone, otherwise SetMark is used
//   the rest      image bytes from RangeStart upwards, wrapping at $FFFF
//
// Ranges with RangeEnd below RangeStart are built too: the builder must list nothing.

#include "FuzzCheck.h"
#include "ListingInvariants.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    auto byteAt = [&](std::size_t i) -> std::uint32_t { return i < size ? data[i] : 0; };
    const std::uint32_t flags = byteAt(2);
    std::int32_t start = static_cast<std::int32_t>(byteAt(0) | (byteAt(1) << 8) | ((flags & 1) << 16));
    std::int32_t end;
    if (flags & 2)
        end = static_cast<std::int32_t>(byteAt(3) | (byteAt(4) << 8) | ((byteAt(5) & 1) << 16));
    else
        end = start + static_cast<std::int32_t>((byteAt(3) | (byteAt(4) << 8)) & 0x1FF);
    if (start > AddressSpaceSize)
        start = AddressSpaceSize;
    if (end > AddressSpaceSize)
        end = AddressSpaceSize;

    static ProgramState state;
    state.addressSpace.fill(flags & 4 ? static_cast<std::uint8_t>(byteAt(6)) : 0);
    state.markMap.fill(MarkKind::Code);
    state.range = {start, end};
    state.selectedAddress = -1;

    std::size_t at = 8;
    const std::uint32_t marks = byteAt(7) % 64;
    for (std::uint32_t i = 0; i < marks && at + 3 <= size; ++i, at += 3) {
        const std::int32_t address = (start + static_cast<std::int32_t>(data[at] | (data[at + 1] << 8))) & 0xFFFF;
        const auto kind = static_cast<MarkKind>((data[at + 2] & 0x7F) % 3);
        if (data[at + 2] & 0x80)
            state.markMap[static_cast<std::size_t>(address)] = kind;
        else
            SetMark(state.markMap, address, kind);
    }
    for (std::size_t i = 0; at + i < size && i < static_cast<std::size_t>(AddressSpaceSize); ++i)
        state.addressSpace[static_cast<std::size_t>((start + static_cast<std::int64_t>(i)) & 0xFFFF)] = data[at + i];

    static ProgramState before;
    before = state;
    static Listing rows;
    rows.resize(3); // stale rows from before must be gone after the build
    rows[1].remark = "stale";
    BuildListingRows(state, rows);
    FUZZ_CHECK(std::memcmp(&before.addressSpace, &state.addressSpace, sizeof state.addressSpace) == 0 &&
                   before.markMap == state.markMap && before.range.RangeStart == state.range.RangeStart &&
                   before.range.RangeEnd == state.range.RangeEnd,
               "building the listing changes no state");
    CheckListingRows(state, rows);
    static const bool verbose = std::getenv("KELVANE_FUZZ_VERBOSE") != nullptr;
    if (verbose)
        std::printf("  range %05X-%05X, %zu rows, last %.4s %.*s\n", static_cast<unsigned>(start),
                    static_cast<unsigned>(end), rows.size(), rows.empty() ? "----" : rows.back().adr,
                    rows.empty() ? 0 : static_cast<int>(rows.back().codeLength), rows.empty() ? "" : rows.back().code);

    // The writer's text of the same rows, once with remarks of every sort.
    CheckListingText(rows, true);
    CheckListingText(rows, false);
    static const char *const remarks[] = {"", "   ", "init", " lead", "\ttab", "a ; b  "};
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].remark = remarks[(i + byteAt(6)) % 6];
    CheckListingText(rows, (flags & 8) != 0);
    return 0;
}
