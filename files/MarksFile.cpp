#include "MarksFile.h"

#include "OpenAddresses.h"
#include "SystemFiles.h"

#include <algorithm>
#include <iterator>
#include <map>

void ApplyMarks(const MarksFile &file, MarkMap &marks)
{
    // The last directive to reach an address decides its mark (OpenAddresses.h).
    OpenAddresses open = AllAddressesOpen();
    const auto markFrom = [&](std::int32_t first, std::int32_t last, MarkKind kind, std::int32_t wordsFrom) {
        TakeOpenAddresses(open, first, last, [&](std::int32_t address) {
            // In a word range the words lie at every second address from its first, each with
            // its high byte after it.
            const bool highByte = wordsFrom >= 0 && (address - wordsFrom) % 2 != 0;
            marks[static_cast<std::size_t>(address)] = highByte ? MarkKind::Byte : kind;
        });
    };
    for (auto range = file.marks.rbegin(); range != file.marks.rend(); ++range) {
        if (range->number)
            continue;
        if (range->kind != MarkKind::Word) {
            markFrom(range->first, range->last, range->kind, -1);
            continue;
        }
        const std::int32_t lastWord = range->first + (range->last - range->first) / 2 * 2;
        // A word at $FFFF has its high byte at $0000.
        if (lastWord == 0xFFFF)
            markFrom(0, 0, MarkKind::Byte, -1);
        markFrom(range->first, std::min(lastWord + 1, 0xFFFF), MarkKind::Word, range->first);
    }
    // Bytes that are no code are bytes where nothing marks them otherwise: no code directive
    // may share a byte with them.
    for (const MarksPlace &place : file.notCode)
        for (std::int32_t at = place.first; at <= place.last; ++at)
            if (marks[static_cast<std::size_t>(at)] == MarkKind::Code)
                marks[static_cast<std::size_t>(at)] = MarkKind::Byte;
}

namespace {

// The last of `items` for each address, in address order.
template <typename Item> std::vector<Item> LastByAddress(const std::vector<Item> &items)
{
    std::map<std::int32_t, const Item *> last;
    for (const Item &item : items)
        last[item.address] = &item;
    std::vector<Item> result;
    for (const auto &entry : last)
        result.push_back(*entry.second);
    return result;
}

} // namespace

std::vector<MarksLabel> LastLabels(const MarksFile &file)
{
    return LastByAddress(file.labels);
}

std::vector<MarksRemark> LastRemarks(const MarksFile &file)
{
    return LastByAddress(file.remarks);
}

std::vector<MarksRemark> LastComments(const MarksFile &file)
{
    return LastByAddress(file.comments);
}


std::vector<SourceTextHint> TextHintsOf(const MarksFile &given)
{
    std::vector<SourceTextHint> hints;
    // Whether each address is text so far, as runs: the start of each run and whether it is
    // text, up to the next. A range looks at and then replaces the runs it covers, so a range
    // over all of memory costs no more than the runs it ends.
    std::map<std::int32_t, bool> text = {{0, false}, {AddressSpaceSize, false}};
    const auto split = [&text](std::int32_t at) {
        const auto run = std::prev(text.upper_bound(at));
        return run->first == at ? run : text.emplace_hint(std::next(run), at, run->second);
    };
    for (const MarksRange &range : given.marks) {
        const auto from = split(range.first);
        const auto to = split(range.last + 1);
        const bool anyText = std::any_of(from, to, [](const auto &run) { return run.second; });
        if (range.text || range.number || (range.kind == MarkKind::Byte && anyText)) {
            SourceTextHint hint{static_cast<std::uint16_t>(range.first), static_cast<std::uint16_t>(range.last), range.text,
                                range.screen, range.end >= 0};
            hint.set = range.set;
            hint.counted = range.counted;
            hint.flipped = range.flipped;
            hints.push_back(hint);
        }
        text.erase(std::next(from), to);
        from->second = range.text;
    }
    return hints;
}

std::vector<std::uint16_t> NumberAddresses(const MarksFile &given)
{
    std::vector<std::uint16_t> numbers;
    for (const MarksRange &range : given.marks)
        if (range.number)
            for (std::int32_t address = range.first; address <= range.last; ++address)
                numbers.push_back(static_cast<std::uint16_t>(address));
    return numbers;
}

bool SaveMarksFile(const std::string &name, const std::string &text,
                   const std::function<void(const std::string &message)> &showMessage)
{
    if (ReplaceFileWith(name, text))
        return true;
    showMessage("Error write:" + name);
    return false;
}
