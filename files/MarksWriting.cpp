#include "MarksFile.h"

#include "Listing.h"
#include "MarksCorrections.h"
#include "MarksDirectives.h"
#include "MarksOperands.h"
#include "MarksText.h"
#include "SourceData.h"
#include "TextHints.h"

#include <algorithm>
#include <memory>

namespace {

const char *KindName(MarkKind kind)
{
    return kind == MarkKind::Code ? "code" : kind == MarkKind::Byte ? "byte" : "word";
}

std::string RangeLine(const char *keyword, std::int32_t first, std::int32_t last)
{
    std::string line = keyword;
    line += ' ';
    line += Dollar4(first);
    if (last > first) {
        line += '-';
        line += Dollar4(last);
    }
    return line;
}

MarkKind MarkAt(const MarkMap &marks, std::int32_t address)
{
    return marks[static_cast<std::size_t>(address & 0xFFFF)];
}

// The marks over the range as runs, each address in one: read in address order they give the
// marks again, a run after another taking back what a word before it claimed of its start.
// Where a word at $FFFF claims $0000 after the run at $0000, the marks that come out otherwise
// are said again at the end, until reading the file back gives every mark of the range.
void MarkRecords(const MarkMap &marks, const LoadedRange &range, std::vector<MarksRecord> &records, std::vector<bool> &runStarts)
{
    runStarts.assign(static_cast<std::size_t>(range.RangeEnd - range.RangeStart) + 1, false);
    MarksFile runs;
    for (std::int32_t at = range.RangeStart; at < range.RangeEnd;) {
        const MarkKind kind = MarkAt(marks, at);
        std::int32_t last = at;
        if (kind == MarkKind::Word) {
            // Words with their high bytes, back to back, as a word range writes them.
            for (std::int32_t word = at; word + 1 < range.RangeEnd && MarkAt(marks, word + 1) == MarkKind::Byte; word += 2) {
                last = word + 1;
                if (word + 2 >= range.RangeEnd || MarkAt(marks, word + 2) != MarkKind::Word)
                    break;
            }
        } else {
            while (last + 1 < range.RangeEnd && MarkAt(marks, last + 1) == kind)
                ++last;
        }
        // A word alone is written as its one address; it claims its high byte all the same.
        runs.marks.push_back({kind, at, kind == MarkKind::Word && last == at + 1 ? at : last});
        runStarts[static_cast<std::size_t>(at - range.RangeStart)] = true;
        at = last + 1;
    }
    const std::size_t inOrder = runs.marks.size();
    auto readBack = std::make_unique<MarkMap>();
    ApplyMarks(runs, *readBack);
    for (bool changed = true; changed;) {
        changed = false;
        for (std::int32_t at = range.RangeStart; at < range.RangeEnd; ++at) {
            const MarkKind kind = MarkAt(marks, at);
            if ((*readBack)[static_cast<std::size_t>(at)] == kind)
                continue;
            MarksRange &previous = runs.marks.back();
            if (changed && kind != MarkKind::Word && previous.kind == kind && previous.last == at - 1)
                previous.last = at;
            else
                runs.marks.push_back({kind, at, at});
            SetMark(*readBack, at, kind);
            changed = true;
        }
    }
    for (std::size_t i = 0; i < runs.marks.size(); ++i) {
        const MarksRange &run = runs.marks[i];
        const std::int32_t sortAt = i < inOrder ? run.first : AddressSpaceSize + static_cast<std::int32_t>(i);
        records.push_back({sortAt, MarkOrder, RangeLine(KindName(run.kind), run.first, run.last)});
    }
}

// Calls `leave` for each byte of a table of `findings` in the range whose hint, end and length
// in `resolved` are those of `regenerated`.
template <typename Leave>
void LeaveOutUnderTables(const TextHintsInForce &resolved, const TextHintsInForce &regenerated, const TraceFindings &findings,
                         const LoadedRange &range, Leave leave)
{
    const auto holds = [](const std::vector<std::uint16_t> &list, std::int32_t address) {
        return std::binary_search(list.begin(), list.end(), static_cast<std::uint16_t>(address));
    };
    const auto same = [&](std::int32_t at) {
        const std::uint8_t again = regenerated.hints.empty() ? std::uint8_t{NoHint} : regenerated.hints[static_cast<std::size_t>(at)];
        return resolved.hints[static_cast<std::size_t>(at)] == again && holds(resolved.ends, at) == holds(regenerated.ends, at) &&
               holds(resolved.lengths, at) == holds(regenerated.lengths, at) &&
               holds(resolved.flipped, at) == holds(regenerated.flipped, at);
    };
    const auto leaveRun = [&](std::int32_t first, std::int32_t last) {
        for (std::int32_t at = std::max(first, range.RangeStart); at <= last && at < range.RangeEnd; ++at)
            if (same(at))
                leave(at);
    };
    for (const TraceWordTable &table : findings.wordTables)
        leaveRun(table.start, table.start + 2 * table.count - 1);
    for (const TraceSplitTable &table : findings.splitTables) {
        leaveRun(table.low, table.low + table.count - 1);
        leaveRun(table.high, table.high + table.count - 1);
    }
}

// The text and numbers in force on the byte marks of the range, as runs: a text run ends at a
// byte that ends its text, before a byte that counts the text after it, and before the start
// of a run of marks, so that it follows the marks of its bytes and no later run of byte marks
// takes it back to numbers. What a hint says of code or a word changes nothing and is left
// out, so that no text directive changes a mark. Each address holds its DataHint, NumbersHint
// too where a word is no address.
void TextRecords(const MarkMap &marks, const LoadedRange &range, const MarksFile &given, const MarksWork &work,
                 const std::vector<bool> &runStarts, std::vector<MarksRecord> &records)
{
    const TextHintsInForce resolved =
        ResolveTextHints(work.textHints ? *work.textHints : TextHintsOf(given), marks, range.RangeStart, range.RangeEnd);
    std::vector<bool> isAddress;
    if (work.addressWords) {
        isAddress.assign(AddressSpaceSize, false);
        for (const std::uint16_t word : *work.addressWords)
            isAddress[word] = true;
    }
    std::vector<std::uint8_t> saved(static_cast<std::size_t>(range.RangeEnd - range.RangeStart) + 1, NoHint);
    const auto savedAt = [&](std::int32_t address) -> std::uint8_t & { return saved[static_cast<std::size_t>(address - range.RangeStart)]; };
    for (std::int32_t at = range.RangeStart; at < range.RangeEnd; ++at) {
        const MarkKind mark = MarkAt(marks, at);
        if (mark == MarkKind::Word && !isAddress.empty() && !isAddress[static_cast<std::size_t>(at)]) {
            savedAt(at) = NumbersHint;
            if (at + 1 < range.RangeEnd)
                savedAt(at + 1) = NumbersHint;
            continue;
        }
        if (!resolved.hints.empty())
            savedAt(at) = resolved.hints[static_cast<std::size_t>(at)];
    }
    // Text over a table of addresses would contradict it: where reading back gives the bytes
    // the same hint without it, none is saved.
    if (work.regenerated && !resolved.hints.empty())
        LeaveOutUnderTables(resolved, ResolveTextHints(*work.regenerated, marks, range.RangeStart, range.RangeEnd),
                            work.findings, range, [&](std::int32_t address) {
                                if (savedAt(address) != NumbersHint)
                                    savedAt(address) = NoHint;
                            });
    const auto holds = [](const std::vector<std::uint16_t> &list, std::int32_t address) {
        return std::binary_search(list.begin(), list.end(), static_cast<std::uint16_t>(address));
    };
    // The byte that ends a text, as the program has it (or as the file said, where no image is given).
    const auto endByte = [&](std::int32_t address) {
        if (work.image != nullptr)
            return static_cast<std::int32_t>(work.image[static_cast<std::size_t>(address)]);
        for (auto r = given.marks.rbegin(); r != given.marks.rend(); ++r)
            if (r->text && r->last == address && r->end >= 0)
                return r->end;
        return 0;
    };
    for (std::int32_t at = range.RangeStart; at < range.RangeEnd;) {
        const std::uint8_t kind = savedAt(at);
        std::int32_t last = at;
        const bool text = kind != NoHint && kind != NumbersHint;
        while (last + 1 < range.RangeEnd && savedAt(last + 1) == kind &&
               !(text && (holds(resolved.ends, last) || holds(resolved.lengths, last + 1) ||
                          runStarts[static_cast<std::size_t>(last + 1 - range.RangeStart)])))
            ++last;
        if (kind != NoHint) {
            std::string line = RangeLine(TextDirectiveOf(kind).c_str(), at, last);
            if (text && holds(resolved.lengths, at))
                line += " length";
            if (text && holds(resolved.flipped, last)) {
                line += " high";
            } else if (text && holds(resolved.ends, last)) {
                line += " end $";
                line += Hex2(endByte(last));
            }
            records.push_back({at, TextOrder, std::move(line)});
        }
        at = last + 1;
    }
}

} // namespace

std::string MarksText(const MarkMap &marks, const LoadedRange &range, const MarksFile &given, const MarksWork &work)
{
    std::vector<MarksRecord> records;
    std::vector<bool> runStarts;
    MarkRecords(marks, range, records, runStarts);
    TextRecords(marks, range, given, work, runStarts, records);
    FindingRecords(work.findings, records);
    OperandFormRecords(given, work.operandForms, records);
    CorrectionRecords(given, marks, range, records);
    for (const MarksBasic &basic : work.basic)
        records.push_back({basic.first, BasicOrder, RangeLine("basic", basic.first, basic.last)});
    std::vector<std::int32_t> entries = given.entries;
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    for (const std::int32_t entry : entries)
        records.push_back({entry, EntryOrder, RangeLine("entry", entry, entry)});
    for (const MarksLabel &label : LastLabels(given)) {
        std::string line = RangeLine("label", label.address, label.address);
        line += ' ';
        line += label.name;
        if (label.size != 1) {
            line += ' ';
            line += std::to_string(label.size);
        }
        records.push_back({label.address, LabelOrder, std::move(line)});
    }
    for (const MarksRemark &remark : LastRemarks(given))
        records.push_back({remark.address, RemarkOrder, RangeLine("remark", remark.address, remark.address) + " " + remark.text});
    for (const MarksRemark &comment : LastComments(given))
        records.push_back({comment.address, CommentOrder, RangeLine("comment", comment.address, comment.address) + " " + comment.text});

    std::sort(records.begin(), records.end(), [](const MarksRecord &a, const MarksRecord &b) {
        return a.address != b.address ? a.address < b.address : a.order != b.order ? a.order < b.order : a.line < b.line;
    });
    std::string text = "# Kelvane marks: marks, text, findings, entries, labels, remarks; in address order\n";
    for (const MarksRecord &record : records) {
        text += record.line;
        text += '\n';
    }
    return text;
}
