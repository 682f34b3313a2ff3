#include "SourceData.h"

#include <algorithm>

namespace {

// Makes the item at `first` the head of a statement of `kind` over `length` bytes.
void Head(WalkedItem *first, Statement kind, std::size_t length)
{
    first->statement = kind;
    first->length = static_cast<std::uint16_t>(length);
}

bool Breaks(const std::uint8_t *places, std::size_t address)
{
    return (places[address] & StatementBreaks) != 0;
}

// A line's end in any of the character sets: CR, ATASCII's $9B, the Apple II's $8D.
bool LineEnd(std::uint8_t byte)
{
    return byte == 0x0D || byte == 0x9B || byte == 0x8D;
}

// A piece of a run of bytes, [from, to), as `kind`, cut where statements must break and at the
// statement's most.
void PutPieces(WalkedItem *run, std::size_t runStart, std::size_t from, std::size_t to, Statement kind,
               const std::uint8_t *image, const std::uint8_t *places)
{
    const bool text = kind == Statement::Text || kind == Statement::AsciiText || kind == Statement::ScreenText;
    // Screen codes have no line ends: $0D is a letter there.
    const bool lines = text && kind != Statement::ScreenText;
    const std::size_t most = text ? TextPerStatement : kind == Statement::Fill ? 0xFFFF : BytesPerStatement;
    while (from < to) {
        std::size_t end = from + 1;
        while (end < to && end - from < most && !Breaks(places, end)) {
            // Text breaks after a line's end where more text follows.
            if (lines && LineEnd(image[end - 1]) && end + 1 < to && (image[end] & 0x7F) != 0x0A && image[end] != 0x00)
                break;
            ++end;
        }
        Head(run + (from - runStart), end - from < FillAtLeast && kind == Statement::Fill ? Statement::Bytes : kind,
             end - from);
        from = end;
    }
}

// Bytes a marks file says are text: in the machine's character set, but on the Apple II plain
// ASCII where fewer than half of them have the high bit set.
Statement HintedText(const std::uint8_t *image, std::size_t from, std::size_t to, SourceCharset charset)
{
    if (charset != SourceCharset::Apple2)
        return Statement::Text;
    std::size_t high = 0;
    for (std::size_t at = from; at < to; ++at)
        high += image[at] >> 7;
    return 2 * high >= to - from ? Statement::Text : Statement::AsciiText;
}

// What the bytes of one hint are: text in the set given for it (the writer spells a set other
// than the machine's own, but plain ASCII beside the Apple II's text), screen codes, numbers.
Statement HintedStatement(std::uint8_t hint, const std::uint8_t *image, std::size_t from, std::size_t to,
                          SourceCharset charset)
{
    if (hint == TextHint)
        return HintedText(image, from, to, charset);
    if (hint == ScreenHint)
        return Statement::ScreenText;
    if (hint == NumbersHint)
        return Statement::Bytes;
    const auto set = static_cast<SourceCharset>(hint - SetHint);
    return set == SourceCharset::Ascii && charset == SourceCharset::Apple2 ? Statement::AsciiText : Statement::Text;
}

// A run of byte marks, [start, end) with one item per address: text where it reads as text,
// fills, the rest several bytes to a statement.
void GroupBytes(WalkedItem *run, std::size_t start, std::size_t end, const DataView &view)
{
    const std::uint8_t *const image = view.image;
    const std::uint8_t *const places = view.places;
    const SourceCharset charset = view.charset;
    std::size_t plain = start; // the start of bytes that are neither text nor fill
    bool besideText = false;
    const auto flushPlain = [&](std::size_t to) {
        PutPieces(run, start, plain, to, Statement::Bytes, image, places);
    };
    // Where the next hint starts: no string or fill found in the bytes before it runs into it.
    const auto nextHint = [&view, end](std::size_t from) {
        while (view.hints != nullptr && from < end && view.hints[from] == NoHint)
            ++from;
        return view.hints != nullptr ? from : end;
    };
    std::size_t unhintedEnd = nextHint(start);
    for (std::size_t at = start; at < end;) {
        // What a marks file says comes first: text wherever it says so, numbers where it marks bytes.
        const std::uint8_t hint = view.hints != nullptr ? view.hints[at] : std::uint8_t{NoHint};
        if (hint != NoHint) {
            std::size_t hinted = at + 1;
            while (hinted < end && view.hints[hinted] == hint)
                ++hinted;
            unhintedEnd = nextHint(hinted);
            flushPlain(at);
            PutPieces(run, start, at, hinted, HintedStatement(hint, image, at, hinted, charset), image, places);
            at = plain = hinted;
            besideText = hint != NumbersHint;
            continue;
        }
        const TextFinding text = FindText(image, at, unhintedEnd, charset, (places[at] & Referenced) != 0, besideText);
        if (text.length != 0) {
            flushPlain(at);
            PutPieces(run, start, at, at + text.length, text.plain ? Statement::AsciiText : Statement::Text, image,
                      places);
            at += text.length;
            plain = at;
            besideText = true;
            continue;
        }
        besideText = false;
        std::size_t same = at + 1;
        while (same < unhintedEnd && image[same] == image[at])
            ++same;
        if (same - at >= FillAtLeast) {
            flushPlain(at);
            PutPieces(run, start, at, same, Statement::Fill, image, places);
            plain = same;
        }
        at = same;
    }
    flushPlain(end);
}

} // namespace

void GroupBytesAt(WalkedItem *items, std::size_t first, std::size_t count, const DataView &view)
{
    std::size_t end = first + 1;
    std::uint8_t marks = view.places[items[first].address];
    while (end < count && items[end].statement == Statement::Byte)
        marks |= view.places[items[end++].address];
    // A byte alone is no text and no fill.
    if (end == first + 1) {
        Head(items + first, Statement::Bytes, 1);
        return;
    }
    const std::size_t start = items[first].address;
    const std::size_t stop = start + (end - first);
    // Most runs of data are short and hold neither: numbers, which the writer cuts where the
    // program refers, or pieces where a name or a remark must start its own statement.
    if (view.hints == nullptr && end - first < FillAtLeast && !MayHoldText(view.image, start, stop, view.charset)) {
        if (view.numbersWhole && (marks & (NamedItem | HasRemark)) == 0)
            Head(items + first, Statement::Numbers, end - first);
        else
            PutPieces(items + first, start, start, stop, Statement::Bytes, view.image, view.places);
        return;
    }
    GroupBytes(items + first, start, stop, view);
}
