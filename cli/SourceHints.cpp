/*
 * Turns marks files, label files and the tracer's findings into what the source writer takes:
 * comment lines, text ranges and the words that count as addresses. Comments and labels are
 * checked against the finished listing, so its rows must exist first; one that a marks file puts
 * where no row starts yields a warning appended to the caller's `err`, and the run goes on. Text
 * hints come from several collectors and are joined in one list whose order settles conflicts. The
 * program state is only read here.
 */
#include "SourceHints.h"

#include "HexText.h"
#include "ProgramLoader.h"
#include "ScreenText.h"
#include "Trace.h"

#include <algorithm>
#include <iterator>
#include <map>

bool RowStartsAt(const Listing &rows, std::int32_t address)
{
    // The binary search needs the rows in ascending address order. It stops at the first row at or
    // after the address, so an address inside an item lands on the following row and fails the
    // comparison below.
    const auto row = std::lower_bound(rows.begin(), rows.end(), address,
                                      [](const ListingRow &r, std::int32_t a) { return RowAddress(r) < a; });
    return row != rows.end() && RowAddress(*row) == address;
}

namespace {

std::string Hex4Text(std::int32_t value)
{
    char digits[4];
    PutHex4(digits, static_cast<unsigned>(value));
    // The length is passed because the four digits fill the array and leave no room for a closing
    // zero.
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
    // The sort is stable so that, at one address, lines already in the list stay ahead of those
    // just added.
    std::stable_sort(lines.begin(), lines.end(), [](const SourceRemark &a, const SourceRemark &b) { return a.address < b.address; });
}

std::vector<SourceTextHint> BasicTextHints(const ProgramState &state)
{
    std::vector<SourceTextHint> hints;
    const BasicStart basic = FindBasicStart(state);
    if (!basic.found)
        return hints;
    constexpr std::uint8_t SysToken = 0x9E;
    // The last start serves only as the end of the line before it, and an empty list gives no pass
    // at all.
    for (std::size_t i = 0; i + 1 < basic.lineStarts.size(); ++i) {
        // The line's text after its link and number, up to its closing zero.
        const std::int32_t end = basic.lineStarts[i + 1] - 1;
        // Skips the two-byte link and the two-byte line number. With lines at $0801 and $080B, the
        // search runs from $0805 to the closing zero at $080A; a SYS token at $0805 gives the hint
        // $0805-$080A.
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
    // The tracer's end is one past the last byte, while a hint names its last byte; an empty range
    // is passed over, as its end would fall before its start.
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

std::vector<MarksBasic> BasicLinesOf(const ProgramState &state)
{
    const BasicStart basic = FindBasicStart(state);
    // The emptiness test must come before front() below, which needs at least one line.
    if (!basic.found || basic.lineStarts.empty())
        return {};
    return {{basic.lineStarts.front(), basic.end - 1}};
}

std::vector<SourceTextHint> SourceTextHintsOf(const ProgramState &state, bool c64, bool basic, const TraceFindings &findings,
                                              const MarksFile &given)
{
    std::vector<SourceTextHint> hints = basic ? BasicTextHints(state) : std::vector<SourceTextHint>();
    const std::vector<SourceTextHint> inlineText = InlineTextHints(findings.inlineData);
    hints.insert(hints.end(), inlineText.begin(), inlineText.end());
    const std::vector<SourceTextHint> names = HeaderNameHints(findings.headerNames);
    hints.insert(hints.end(), names.begin(), names.end());
    if (c64) { // what it copies to its screen; a marks file wins
        const std::vector<SourceTextHint> screen = C64ScreenTextHints(state);
        hints.insert(hints.end(), screen.begin(), screen.end());
    }
    // Appended last because later hints win: a marks file's directives override whatever was found
    // automatically.
    const std::vector<SourceTextHint> marked = TextHintsOf(given);
    hints.insert(hints.end(), marked.begin(), marked.end());
    return hints;
}

std::optional<std::vector<std::uint16_t>> AddressWordsOf(const ProgramState &state,
                                                         std::optional<std::vector<std::uint16_t>> traced,
                                                         const MarksFile &given)
{
    const std::vector<std::uint16_t> numbers = NumberAddresses(given);
    // With no numbers named, the tracer's answer passes through unchanged, including its absence,
    // which means that every word is taken for an address.
    if (numbers.empty())
        return traced;
    std::vector<bool> number(AddressSpaceSize, false);
    for (const std::uint16_t address : numbers)
        number[address] = true;
    std::vector<std::uint16_t> words;
    if (traced) {
        for (const std::uint16_t word : *traced)
            if (!number[word])
                words.push_back(word);
        // Traced words $C000 and $C002 with $C002 called a number leave $C000. If none is left,
        // the result is an empty list, not an absent one: no word is then an address.
        return words;
    }
    for (std::int32_t at = state.range.RangeStart; at < state.range.RangeEnd; ++at)
        if (state.markMap[static_cast<std::size_t>(at)] == MarkKind::Word && !number[static_cast<std::size_t>(at)])
            words.push_back(static_cast<std::uint16_t>(at));
    return words;
}

void WarnLabelsInsideItems(const MarksFile &given, const Listing &rows, const LoadedRange &range, std::string &err)
{
    // A label outside the loaded range is passed over silently, since it can still name memory the
    // program merely refers to. Inside, a label at $C001 within a three-byte instruction at $C000
    // is reported.
    for (const MarksLabel &label : LastLabels(given))
        if (label.address >= range.RangeStart && label.address < range.RangeEnd && !RowStartsAt(rows, label.address))
            err += Where(label.source) + "$" + Hex4Text(label.address) + " lies inside an item; the label " + label.name +
                   " names nothing\n";
}
