/*
 * Splits an Atari binary load file into segments, then lays their bytes into an address space as
 * DOS would. ReadXexSegments only parses, recording where each segment's bytes lie in the file;
 * PlaceXexSegments needs that result together with the same file bytes. Placing happens in file
 * order because a later segment may overwrite an earlier one, and because the INITAD vector must
 * be read at the moment its segment arrives. Overlaps are then found in a separate pass sorted by
 * address.
 */
#include "XexSegments.h"

#include "Listing.h"

#include <algorithm>

namespace {

unsigned Word(ImageBytes bytes, std::size_t at)
{
    return bytes[at] | static_cast<unsigned>(bytes[at + 1]) << 8;
}

constexpr std::int32_t Runad = 0x02E0;
constexpr std::int32_t Initad = 0x02E2;

bool Covers(const XexSegment &segment, std::int32_t address)
{
    // Goes by the bytes held, not the declared end, so a vector in the part that the file cut off
    // doesn't count as set.
    return address >= segment.first && address < segment.first + segment.held;
}

std::string Span(std::int32_t first, std::int32_t last)
{
    return Dollar4(first) + "-" + Dollar4(last);
}

// A file of a hundred thousand overlapping segments says its first few.
constexpr std::size_t ShownOverlaps = 8;

} // namespace

std::string CutSegmentWarning(std::int32_t first, std::int32_t last, std::int32_t held)
{
    // A segment from $0000 to $FFFF has $10000 bytes, one digit more than the four-digit form is
    // meant for, so the messages below write that size out themselves.
    const std::string declared = Dollar4(last - first + 1 > 0xFFFF ? 0 : last - first + 1);
    // With nothing held there is no last address to show: `first + held - 1` would fall before the
    // start.
    if (held == 0)
        return "the XEX segment " + Span(first, last) + " holds none of its " +
               (last - first + 1 > 0xFFFF ? std::string("$10000") : declared) + " bytes; it is left out";
    return "the XEX segment " + Span(first, last) + " holds " + Dollar4(held) + " of its " +
           (last - first + 1 > 0xFFFF ? std::string("$10000") : declared) + " bytes; " + Span(first, first + held - 1) +
           " is listed";
}

XexFile ReadXexSegments(ImageBytes file)
{
    XexFile xex;
    // Only tests the opening $FFFF; the loop below steps over it as the first segment's marker.
    if (file.size() < 2 || Word(file, 0) != 0xFFFF) {
        xex.problem = "it does not start with $FFFF, as a binary load file does";
        return xex;
    }
    std::size_t at = 0;
    while (at < file.size()) {
        XexSegment segment;
        // At the start of a segment $FFFF is taken as a marker, never as a first address. Just one
        // is skipped for each segment.
        if (file.size() - at >= 2 && Word(file, at) == 0xFFFF) {
            segment.marker = true;
            at += 2;
        }
        const std::size_t number = xex.segments.size() + 1;
        // Fewer than four bytes can't hold both addresses. Running out exactly after a segment is
        // the normal end and gives no warning; a lone marker after a segment does, and its 2 bytes
        // are added to the count.
        if (file.size() - at < 4) {
            if (at < file.size() || (segment.marker && number > 1))
                xex.warnings.push_back("the file ends inside the header of segment " + std::to_string(number) + " (" +
                                       std::to_string(file.size() - at + (segment.marker ? 2 : 0)) +
                                       " bytes at its end); they are left out");
            break;
        }
        segment.first = static_cast<std::int32_t>(Word(file, at));
        segment.last = static_cast<std::int32_t>(Word(file, at + 2));
        at += 4;
        // Past this test the declared length is at least 1 and at most $10000.
        if (segment.last < segment.first) {
            xex.problem = "segment " + std::to_string(number) + " (at byte " + std::to_string(at - 4) + ") ends at " +
                          Dollar4(segment.last) + ", before its start " + Dollar4(segment.first);
            return xex;
        }
        const std::int32_t declared = segment.last - segment.first + 1;
        segment.offset = at;
        // If 16 bytes are declared and 2 remain, 2 are held. A cut segment uses up the file, so it
        // is the last one; it is kept in the list even with nothing held, and PlaceXexSegments
        // passes over it.
        segment.held = static_cast<std::int32_t>(std::min<std::size_t>(static_cast<std::size_t>(declared), file.size() - at));
        if (segment.held < declared)
            xex.warnings.push_back(CutSegmentWarning(segment.first, segment.last, segment.held));
        at += static_cast<std::size_t>(segment.held);
        xex.segments.push_back(segment);
    }
    xex.ok = true;
    return xex;
}

XexPlaced PlaceXexSegments(AddressSpace &image, ImageBytes file, const XexFile &xex, bool firstOnly)
{
    XexPlaced placed;
    std::int32_t low = AddressSpaceSize;
    std::int32_t high = 0;
    bool runSet = false;
    std::vector<std::size_t> order; // of the segments placed
    // With `firstOnly` the loop ends after segment 0 even if that one holds nothing, and the
    // vectors are not looked at.
    for (std::size_t i = 0; i < xex.segments.size() && !(firstOnly && i > 0); ++i) {
        const XexSegment &segment = xex.segments[i];
        if (segment.held == 0)
            continue;
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(segment.offset), segment.held, image.begin() + segment.first);
        low = std::min(low, segment.first);
        // `high` is one past the last byte loaded, so the range's end is exclusive.
        high = std::max(high, segment.first + segment.held);
        order.push_back(i);
        if (firstOnly)
            continue;
        // DOS calls INITAD after the segment that set it, before the next is read.
        if (Covers(segment, Initad) || Covers(segment, Initad + 1)) {
            const std::int32_t address = image[Initad] | image[Initad + 1] << 8;
            // An address already entered is not added twice. Only INITAD entries exist at this
            // point, so RUNAD may still repeat one of them.
            if (std::none_of(placed.entries.begin(), placed.entries.end(), [&](const ContainerEntryPoint &e) { return e.address == address; }))
                placed.entries.push_back({address, "INITAD"});
            // The word is reported only where a single segment covers both of its bytes, and then
            // once.
            if (Covers(segment, Initad) && Covers(segment, Initad + 1) &&
                std::find(placed.vectorWords.begin(), placed.vectorWords.end(), Initad) == placed.vectorWords.end())
                placed.vectorWords.push_back(Initad);
        }
        if (Covers(segment, Runad) || Covers(segment, Runad + 1)) {
            // Only noted here. The address is read after the loop, because a later segment may
            // still change it.
            runSet = true;
            if (Covers(segment, Runad) && Covers(segment, Runad + 1) &&
                std::find(placed.vectorWords.begin(), placed.vectorWords.end(), Runad) == placed.vectorWords.end())
                placed.vectorWords.push_back(Runad);
        }
    }
    placed.loaded = order.size();
    if (order.empty()) {
        // Nothing was loaded, so the range is empty: it starts and ends at the first segment's
        // address, or at 0 without segments.
        placed.range = {xex.segments.empty() ? 0 : xex.segments.front().first,
                        xex.segments.empty() ? 0 : xex.segments.front().first};
        return placed;
    }
    placed.range = {low, high};
    if (runSet)
        placed.entries.push_back({image[Runad] | image[Runad + 1] << 8, "RUNAD"});

    // In address order, each against the one before that reaches furthest: every overlap of a
    // segment with an earlier one in the sweep is seen, in time of the sort.
    std::vector<std::size_t> sorted = order;
    // Stable, so segments that start at the same address keep their file order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](std::size_t a, std::size_t b) { return xex.segments[a].first < xex.segments[b].first; });
    std::size_t reaching = sorted.front();
    std::size_t found = 0;
    for (std::size_t k = 1; k < sorted.size(); ++k) {
        const XexSegment &segment = xex.segments[sorted[k]];
        const XexSegment &before = xex.segments[reaching];
        // The end is exclusive, so $2000-$20FF and a segment starting at $2100 only touch. Each
        // segment is compared with one other, so a warning stands for a segment that overlaps, not
        // for every overlapping pair.
        if (segment.first < before.first + before.held) {
            placed.overlaps = true;
            if (++found <= ShownOverlaps) {
                // The sweep goes by address, but which bytes survive depends on file order, so the
                // pair is put back into that order for the message.
                const std::size_t earlier = std::min(sorted[k], reaching);
                const std::size_t later = std::max(sorted[k], reaching);
                const XexSegment &a = xex.segments[earlier];
                const XexSegment &b = xex.segments[later];
                placed.warnings.push_back("segments " + std::to_string(earlier + 1) + " (" + Span(a.first, a.first + a.held - 1) +
                                          ") and " + std::to_string(later + 1) + " (" + Span(b.first, b.first + b.held - 1) +
                                          ") overlap; memory holds the later one's bytes there");
            }
        }
        // A short segment inside a long one must not replace it: after $2000-$2FFF and
        // $2100-$21FF, one at $2800 still overlaps the first.
        if (segment.first + segment.held > before.first + before.held)
            reaching = sorted[k];
    }
    // `found` goes on counting past the limit: with 11 found, 8 are described and this line
    // reports 3 more.
    if (found > ShownOverlaps)
        placed.warnings.push_back(std::to_string(found - ShownOverlaps) + " more segments overlap an earlier one");
    return placed;
}
