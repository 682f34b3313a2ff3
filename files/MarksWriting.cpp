#include "MarksFile.h"

#include "Listing.h"
#include "MarksDirectives.h"
#include "MarksOperands.h"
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

// What the source makes of each byte mark that starts an item: a DataHint, or a number where a
// word is no address.
enum class Saved : std::uint8_t { Nothing, Text, Screen, Number };

// The text and numbers in force on the byte marks of the range, as runs: a text run ends at a
// byte that ends its text, and before the start of a run of marks, so that it follows the
// marks of its bytes and no later run of byte marks takes it back to numbers. What a hint says
// of code or a word changes nothing and is left out, so that no text directive changes a mark.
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
    std::vector<Saved> saved(static_cast<std::size_t>(range.RangeEnd - range.RangeStart) + 1, Saved::Nothing);
    const auto savedAt = [&](std::int32_t address) -> Saved & { return saved[static_cast<std::size_t>(address - range.RangeStart)]; };
    for (std::int32_t at = range.RangeStart; at < range.RangeEnd; ++at) {
        const MarkKind mark = MarkAt(marks, at);
        if (mark == MarkKind::Word && !isAddress.empty() && !isAddress[static_cast<std::size_t>(at)]) {
            savedAt(at) = Saved::Number;
            if (at + 1 < range.RangeEnd)
                savedAt(at + 1) = Saved::Number;
            continue;
        }
        if (resolved.hints.empty())
            continue;
        const std::uint8_t hint = resolved.hints[static_cast<std::size_t>(at)];
        savedAt(at) = hint == TextHint ? Saved::Text : hint == ScreenHint ? Saved::Screen : hint == NumbersHint ? Saved::Number : Saved::Nothing;
    }
    const auto ends = [&](std::int32_t address) {
        return std::binary_search(resolved.ends.begin(), resolved.ends.end(), static_cast<std::uint16_t>(address));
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
        const Saved kind = savedAt(at);
        std::int32_t last = at;
        const bool text = kind == Saved::Text || kind == Saved::Screen;
        while (last + 1 < range.RangeEnd && savedAt(last + 1) == kind &&
               !(text && (ends(last) || runStarts[static_cast<std::size_t>(last + 1 - range.RangeStart)])))
            ++last;
        if (kind != Saved::Nothing) {
            std::string line = RangeLine(kind == Saved::Number ? "number" : kind == Saved::Screen ? "text screen" : "text", at, last);
            if (text && ends(last)) {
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
