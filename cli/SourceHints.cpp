#include "SourceHints.h"

#include "HexText.h"
#include "ProgramLoader.h"
#include "Trace.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace {

bool RowStartsAt(const Listing &rows, std::int32_t address)
{
    const auto row = std::lower_bound(rows.begin(), rows.end(), address,
                                      [](const ListingRow &r, std::int32_t a) { return RowAddress(r) < a; });
    return row != rows.end() && RowAddress(*row) == address;
}

std::string Hex4Text(std::int32_t value)
{
    char digits[4];
    PutHex4(digits, static_cast<unsigned>(value));
    return std::string(digits, 4);
}

std::string Where(const MarksSource &source)
{
    return source.file + ":" + std::to_string(source.line) + ": warning: ";
}

} // namespace

SourceRemarks CommentLinesOf(const MarksFile &given, const Listing &rows, std::string &err)
{
    SourceRemarks comments;
    for (const MarksRemark &comment : LastComments(given)) {
        if (RowStartsAt(rows, comment.address))
            comments.push_back({static_cast<std::uint16_t>(comment.address), comment.text});
        else
            err += Where(comment.source) + "no row starts at $" + Hex4Text(comment.address) + "; the comment is left out\n";
    }
    return comments;
}

void AddLabelCommentLines(const std::vector<LabelComment> &comments, const Listing &rows, SourceRemarks &lines)
{
    for (const LabelComment &comment : comments)
        if (RowStartsAt(rows, comment.address))
            lines.push_back({comment.address, comment.text});
    std::stable_sort(lines.begin(), lines.end(), [](const SourceRemark &a, const SourceRemark &b) { return a.address < b.address; });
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
        if (range.text || (range.kind == MarkKind::Byte && anyText))
            hints.push_back({static_cast<std::uint16_t>(range.first), static_cast<std::uint16_t>(range.last), range.text});
        text.erase(std::next(from), to);
        from->second = range.text;
    }
    return hints;
}

std::vector<SourceTextHint> BasicTextHints(const ProgramState &state)
{
    std::vector<SourceTextHint> hints;
    const BasicStart basic = FindBasicStart(state);
    if (!basic.found)
        return hints;
    constexpr std::uint8_t SysToken = 0x9E;
    for (std::size_t i = 0; i + 1 < basic.lineStarts.size(); ++i) {
        // The line's text after its link and number, up to its closing zero.
        const std::int32_t end = basic.lineStarts[i + 1] - 1;
        std::int32_t at = basic.lineStarts[i] + 4;
        while (at < end && state.addressSpace[static_cast<std::size_t>(at)] != SysToken)
            ++at;
        if (at < end && state.addressSpace[static_cast<std::size_t>(end)] == 0)
            hints.push_back({static_cast<std::uint16_t>(at), static_cast<std::uint16_t>(end), true});
    }
    return hints;
}

std::vector<SourceTextHint> InlineTextHints(const std::vector<TraceInlineData> &inlineData)
{
    std::vector<SourceTextHint> hints;
    for (const TraceInlineData &data : inlineData)
        if (data.text && data.end > data.start)
            hints.push_back({static_cast<std::uint16_t>(data.start), static_cast<std::uint16_t>(data.end - 1), true});
    return hints;
}

std::vector<SourceTextHint> HeaderNameHints(const std::vector<TraceHeaderName> &names)
{
    std::vector<SourceTextHint> hints;
    for (const TraceHeaderName &name : names)
        hints.push_back({static_cast<std::uint16_t>(name.start), static_cast<std::uint16_t>(name.end - 1), true});
    return hints;
}

void WarnLabelsInsideItems(const MarksFile &given, const Listing &rows, const LoadedRange &range, std::string &err)
{
    for (const MarksLabel &label : LastLabels(given))
        if (label.address >= range.RangeStart && label.address < range.RangeEnd && !RowStartsAt(rows, label.address))
            err += Where(label.source) + "$" + Hex4Text(label.address) + " lies inside an item; the label " + label.name +
                   " names nothing\n";
}
