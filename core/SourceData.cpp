#include "SourceData.h"

#include <algorithm>

namespace {

// Makes the item at `first` the head of a statement of `kind` over `length` bytes.
void Head(WalkedItem *first, Statement kind, std::size_t length)
{
    if (length > 1 || kind == Statement::Text) {
        first->statement = kind;
        first->length = static_cast<std::uint16_t>(length);
    }
}

bool Breaks(const std::uint8_t *places, std::size_t address)
{
    return (places[address] & StatementBreaks) != 0;
}

// A piece of a run of bytes, [from, to), as `kind`, cut where statements must break and at the
// statement's most.
void PutPieces(WalkedItem *run, std::size_t runStart, std::size_t from, std::size_t to, Statement kind,
               const std::uint8_t *image, const std::uint8_t *places)
{
    const std::size_t most = kind == Statement::Text ? TextPerStatement : kind == Statement::Fill ? 0xFFFF : BytesPerStatement;
    while (from < to) {
        std::size_t end = from + 1;
        while (end < to && end - from < most && !Breaks(places, end)) {
            // Text breaks after a line's end where more text follows.
            if (kind == Statement::Text && (image[end - 1] == 0x0D || image[end - 1] == 0x9B) && end + 1 < to)
                break;
            ++end;
        }
        Head(run + (from - runStart), end - from < FillAtLeast && kind == Statement::Fill ? Statement::Bytes : kind,
             end - from);
        from = end;
    }
}

// A run of byte marks, [start, end) with one item per address: text where it reads as text,
// fills, the rest several bytes to a statement.
bool GroupBytes(WalkedItem *run, std::size_t start, std::size_t end, const std::uint8_t *image,
                const std::uint8_t *places, SourceCharset charset)
{
    bool anyText = false;
    std::size_t plain = start; // the start of bytes that are neither text nor fill
    bool besideText = false;
    const auto flushPlain = [&](std::size_t to) {
        PutPieces(run, start, plain, to, Statement::Bytes, image, places);
    };
    for (std::size_t at = start; at < end;) {
        const TextFinding text = FindText(image, at, end, charset, (places[at] & Referenced) != 0, besideText);
        if (text.length != 0) {
            flushPlain(at);
            PutPieces(run, start, at, at + text.length, Statement::Text, image, places);
            at += text.length;
            plain = at;
            besideText = true;
            anyText = true;
            continue;
        }
        besideText = false;
        std::size_t same = at + 1;
        while (same < end && image[same] == image[at])
            ++same;
        if (same - at >= FillAtLeast) {
            flushPlain(at);
            PutPieces(run, start, at, same, Statement::Fill, image, places);
            plain = same;
        }
        at = same;
    }
    flushPlain(end);
    return anyText;
}

} // namespace

bool GroupData(WalkedItem *items, std::size_t count, const std::uint8_t *image, const std::uint8_t *places,
               SourceCharset charset)
{
    bool anyText = false;
    for (std::size_t i = 0; i < count;) {
        const Statement statement = items[i].statement;
        if (statement == Statement::Byte) {
            std::size_t j = i + 1;
            while (j < count && items[j].statement == Statement::Byte)
                ++j;
            anyText |= GroupBytes(items + i, items[i].address, items[i].address + (j - i), image, places, charset);
            i = j;
        } else if (statement == Statement::Word) {
            std::size_t j = i + 1;
            const auto wordBreaks = [&](const WalkedItem &word) {
                return Breaks(places, word.address) || Breaks(places, word.address + 1U);
            };
            while (j < count && items[j].statement == Statement::Word && j - i < WordsPerStatement &&
                   !wordBreaks(items[j]))
                ++j;
            if (j - i > 1) {
                items[i].statement = Statement::Words;
                items[i].length = static_cast<std::uint16_t>(2 * (j - i));
            }
            i = j;
        } else {
            ++i;
        }
    }
    return anyText;
}
