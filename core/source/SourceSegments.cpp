/*
 * Turns a program held as separate address ranges into source that rebuilds a file of segments,
 * each a small header of words followed by its bytes. The marks are adjusted first, so that a walk
 * by item lengths starts an item at each segment's edge; the starts are flagged in the plan's
 * places before any text is put. Opening and closing text then goes around a segment's items, and
 * places between segments become plain equates. Both halves of a segment's text must be given the
 * same number, since the header refers forward to the end label that the closing defines.
 */
#include "SourceSegments.h"

#include "HexText.h"
#include "SourceItems.h"

#include <algorithm>

namespace {

// `lead` and four hexadecimal digits, built by appending: GCC 12 warns falsely of overlap where a
// character is put before a new string.
std::string Hex4Of(unsigned value, const char *lead = "")
{
    // The four digits carry no terminating zero, so they are appended by their size.
    char digits[4];
    PutHex4(digits, value);
    std::string text = lead;
    text.append(digits, sizeof digits);
    return text;
}

// The label an item of the range is written with: its name, or the writer's own.
std::string LabelOf(const SourcePlan &plan, std::int32_t address)
{
    if (plan.places[address] & NamedItem)
        return std::string(NameAt(plan, address));
    return Hex4Of(static_cast<unsigned>(address), "L");
}

std::string EndLabelOf(int number)
{
    return "SegmentEnd" + std::to_string(number);
}

} // namespace

// Null means that no mark had to change, or that the range is empty, and `state` serves as it is.
// Otherwise the caller owns a copy, made only at the first change.
std::unique_ptr<ProgramState> SegmentsAsItems(const ProgramState &state, const std::vector<SourceSegment> &segments)
{
    const std::int32_t start = state.range.RangeStart;
    const std::int32_t end = state.range.RangeEnd;
    if (end <= start)
        return nullptr;
    // The last address of the piece that holds each address of the range; -1 between them.
    std::vector<std::int32_t> lastOf(static_cast<std::size_t>(end - start), -1);
    for (const SourceSegment &segment : segments)
        for (std::int32_t address = std::max<std::int32_t>(segment.first, start);
             address <= segment.last && address < end; ++address)
            lastOf[static_cast<std::size_t>(address - start)] = segment.last;
    std::unique_ptr<ProgramState> cut;
    const ItemLengthTable &lengths = ItemLengths(state.cpu);
    const auto asByte = [&](std::int32_t address) {
        if (!cut)
            cut = std::make_unique<ProgramState>(state);
        cut->markMap[static_cast<std::size_t>(address)] = MarkKind::Byte;
    };
    // This follows the same chain of lengths as the walk, reading marks already changed in the
    // copy. With a segment ending at $2000, a three-byte instruction at $1FFF would reach $2001,
    // so $1FFF becomes a byte and $2000 is then tried as a start of its own.
    for (std::int32_t address = start; address < end;) {
        const std::int32_t last = lastOf[static_cast<std::size_t>(address - start)];
        const ProgramState &now = cut ? *cut : state;
        const MarkKind mark = now.markMap[static_cast<std::size_t>(address)];
        const std::int32_t length =
            lengths[static_cast<std::size_t>(mark)][now.addressSpace[static_cast<std::size_t>(address)]];
        // Addresses between segments go one by one too, so nothing there can swallow a segment's
        // first byte.
        if (last < 0 || address + length - 1 > last) {
            if (mark != MarkKind::Byte)
                asByte(address);
            ++address;
            continue;
        }
        address += length;
    }
    return cut;
}

// The header names the segment's first address by label, so that label must be written even where
// no operand refers to it. Needs the places already set out.
void LabelSegmentStarts(SourcePlan &plan, const std::vector<SourceSegment> &segments)
{
    for (const SourceSegment &segment : segments)
        if (InRange(plan, segment.first))
            plan.places[segment.first] |= Referenced;
}

// Gives a half-open pair of item indexes, equal where the segment holds no item. The end is
// computed in 32 bits, so a last address of $FFFF gives $10000 and does not wrap.
std::pair<std::size_t, std::size_t> SegmentItems(const SourcePlan &plan, const SourceSegment &segment)
{
    const WalkedItem *const items = plan.items.get();
    const auto before = [](const WalkedItem &item, std::int32_t address) { return item.address < address; };
    const WalkedItem *const from = std::lower_bound(items, items + plan.itemCount, std::int32_t{segment.first}, before);
    const WalkedItem *const to = std::lower_bound(from, items + plan.itemCount, std::int32_t{segment.last} + 1, before);
    return {static_cast<std::size_t>(from - items), static_cast<std::size_t>(to - items)};
}

void PutBetweenSegments(const SourcePlan &plan, const std::vector<SourceSegment> &segments, std::string &text)
{
    std::vector<SourceSegment> ordered = segments;
    std::sort(ordered.begin(), ordered.end(), [](const SourceSegment &a, const SourceSegment &b) { return a.first < b.first; });
    std::size_t next = 0;
    // Items and sorted segments both rise in address, so `next` only moves forward.
    for (std::size_t i = 0; i < plan.itemCount; ++i) {
        const WalkedItem &item = plan.items[i];
        while (next < ordered.size() && ordered[next].last < item.address)
            ++next;
        if (next < ordered.size() && ordered[next].first <= item.address)
            continue;
        // A reference to any byte of the item counts, because an operand may be written as the
        // item's label plus an offset.
        std::uint32_t places = 0;
        for (std::int32_t k = 0; k < item.length; ++k)
            places |= plan.places[item.address + k];
        if (!(places & Referenced))
            continue;
        text += LabelOf(plan, item.address);
        text += " = $";
        // Two digits for zero page: ACME reads leading zeros as a wish for 16 bits.
        text += item.address < 0x100 ? Hex4Of(static_cast<unsigned>(item.address)).substr(2)
                                     : Hex4Of(static_cast<unsigned>(item.address));
        text += '\n';
    }
}

// The header words come before the block opens, so they take no addresses from the segment. The
// end label stands one past the last byte, hence the `-1`.
void PutSegmentOpen(const SourcePlan &plan, const SourceSegment &segment, int number, std::string &text)
{
    text += '\t';
    text += plan.table.wordDirective;
    text += ' ';
    if (segment.marker) {
        text += "$FFFF";
        text += plan.table.wordSeparator;
    }
    text += LabelOf(plan, segment.first);
    text += plan.table.wordSeparator;
    // A file cut short keeps its header's word, which no label of the source would give.
    text += segment.declaredLast >= 0 ? Hex4Of(static_cast<unsigned>(segment.declaredLast), "$") : EndLabelOf(number) + "-1";
    text += "\n\t";
    text += plan.table.relocatedOpen;
    text += Hex4Of(segment.first);
    text += plan.table.relocatedOpenEnd;
    text += '\n';
}

void PutSegmentClose(const SourcePlan &plan, const SourceSegment &segment, int number, std::size_t fileAfter,
                     std::string &text)
{
    // The range's end label has no item to stand before, so it is put here, while the block's
    // addresses still count and give `plan.end`.
    if (plan.endLabel && segment.last + 1 == plan.end) {
        text += Hex4Of(static_cast<unsigned>(plan.end), "L");
        text += plan.table.labelSuffix;
        text += '\n';
    }
    text += EndLabelOf(number);
    text += plan.table.labelSuffix;
    text += "\n\t";
    text += plan.table.relocatedClose;
    // The blocks of ca65 and xa go on at an address of the file's own.
    if (plan.table.resumeAfterClose)
        text += Hex4Of(static_cast<unsigned>(fileAfter), "$");
    text += '\n';
}

// Two header words take 4 bytes, a marker 2 more, and `last` is inclusive: $2000 to $20FF gives
// 260, or 262 with the marker. A declared end that differs does not count, only the bytes present.
std::size_t SegmentFileBytes(const SourceSegment &segment)
{
    return (segment.marker ? 6U : 4U) + static_cast<std::size_t>(segment.last - segment.first + 1);
}
