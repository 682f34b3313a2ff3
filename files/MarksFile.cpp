#include "MarksFile.h"

#include "Listing.h"
#include "ListingWriter.h"
#include "OpenAddresses.h"
#include "ProgramLoader.h"
#include "SourceNames.h"
#include "SystemFiles.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>


namespace {

// A marks file larger than this is no marks file; it also keeps an endless device from
// filling the memory.
constexpr long long MarksFileLimit = 64LL * 1024 * 1024;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view NextField(std::string_view &rest)
{
    std::size_t from = 0;
    while (from < rest.size() && IsBlank(rest[from]))
        ++from;
    std::size_t to = from;
    while (to < rest.size() && !IsBlank(rest[to]))
        ++to;
    const std::string_view field = rest.substr(from, to - from);
    rest.remove_prefix(to);
    return field;
}

// Nothing but blanks, or a comment, is left.
bool OnlyCommentLeft(std::string_view rest)
{
    std::size_t i = 0;
    while (i < rest.size() && IsBlank(rest[i]))
        ++i;
    return i == rest.size() || rest[i] == '#';
}

// A name an assembler takes as a label: a letter or underscore, then letters, digits and
// underscores.
bool IsLabelName(std::string_view name)
{
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (name.empty() || !letter(name[0]))
        return false;
    return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

void PutInForce(LabelsInForce &labels, std::int32_t address, const std::string &name)
{
    const auto old = labels.nameOf.find(address);
    if (old != labels.nameOf.end()) {
        labels.addressOf.erase(old->second);
        old->second = name;
    } else {
        labels.nameOf.emplace(address, name);
    }
    labels.addressOf[name] = address;
}

// Reads one directive; returns the empty string when it is good, otherwise what is wrong.
std::string ParseLine(std::string_view line, const MarksSource &source, MarksFile &into, LabelsInForce &labels)
{
    std::string_view rest = line;
    const std::string_view keywordField = NextField(rest);
    if (keywordField.empty() || keywordField[0] == '#')
        return {};
    const std::string keyword = Lower(keywordField);
    const bool mark = keyword == "code" || keyword == "byte" || keyword == "word" || keyword == "text";
    if (!mark && keyword != "remark" && keyword != "comment" && keyword != "label" && keyword != "entry")
        return "unknown directive " + QuotedField(keywordField) +
               " (code, byte, word, text, remark, comment, label or entry)";

    const std::string_view addressField = NextField(rest);
    if (addressField.empty() || addressField[0] == '#')
        return keyword + " needs an address";
    std::int32_t first = 0;
    std::int32_t last = 0;
    const std::size_t dash = addressField.find('-');
    const bool range = dash != std::string_view::npos;
    const std::string_view firstField = addressField.substr(0, dash);
    const std::string_view lastField = range ? addressField.substr(dash + 1) : firstField;
    // A dash with nothing on one side is a sign or a range cut short, not an empty address.
    if (range && (firstField.empty() || lastField.empty()))
        return QuotedField(addressField) + (mark ? " is no address or range (ADDR or FIRST-LAST, each " : " is no address (") +
               "0 to 65535: decimal, $hexadecimal or %binary)";
    if (range && !mark)
        return keyword + " takes a single address, not a range";
    if (!ParseWholeAddress(firstField, first) || !ParseWholeAddress(lastField, last))
        return QuotedField(ParseWholeAddress(firstField, first) ? lastField : firstField) +
               " is no address (0 to 65535: decimal, $hexadecimal or %binary)";
    if (last < first)
        return "the range " + std::string(addressField) + " ends before it starts";

    if (keyword == "remark" || keyword == "comment") {
        // One blank ends the address; everything after it is the text, blanks and # included.
        if (rest.size() < 2)
            return keyword + " needs a text after the address";
        (keyword == "remark" ? into.remarks : into.comments).push_back({first, std::string(rest.substr(1)), source});
        return {};
    }
    if (keyword == "label") {
        const std::string_view name = NextField(rest);
        if (name.empty() || name[0] == '#')
            return "label needs a name after the address";
        if (name.size() > LongestName)
            return NameTooLong(name);
        if (!IsLabelName(name))
            return QuotedField(name) + " is no label name (a letter or _, then letters, digits or _)";
        // Another address may not have the name, unless a later label of its own replaced it.
        const std::string taken(name);
        const auto owner = labels.addressOf.find(taken);
        if (owner != labels.addressOf.end() && owner->second != first)
            return "the label " + taken + " already names $" + Hex4(owner->second);
        // A size after the name: how many bytes the name covers.
        std::int32_t size = 1;
        if (!OnlyCommentLeft(rest)) {
            const std::string_view sizeField = NextField(rest);
            if (!ParseWholeAddress(sizeField, size) || size < 1 || first + size > AddressSpaceSize)
                return QuotedField(sizeField) + " is no size (1 to the end of memory) after the label name";
            if (!OnlyCommentLeft(rest))
                return "unexpected " + QuotedField(NextField(rest)) + " after the label's size";
        }
        into.labels.push_back({first, taken, size, source});
        PutInForce(labels, first, taken);
        ++labels.counted;
        return {};
    }
    if (!OnlyCommentLeft(rest))
        return "unexpected " + QuotedField(NextField(rest)) + " after the address";
    if (keyword == "entry") {
        into.entries.push_back(first);
        return {};
    }
    const MarkKind kind = keyword == "code" ? MarkKind::Code : keyword == "word" ? MarkKind::Word : MarkKind::Byte;
    into.marks.push_back({kind, first, last, keyword == "text"});
    return {};
}

} // namespace

bool ParseMarks(std::string_view text, const std::string &fileName, MarksFile &into, std::string &error)
{
    // A byte-order mark, as some editors put before UTF-8 text, is no part of the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // Only the labels added since the last file (by hand, or a list replaced: all) join the
    // index; those it holds are not gone through again.
    LabelsInForce &labels = into.labelsInForce;
    if (labels.counted > into.labels.size())
        labels = LabelsInForce{};
    for (; labels.counted < into.labels.size(); ++labels.counted)
        PutInForce(labels, into.labels[labels.counted].address, into.labels[labels.counted].name);
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!line.empty() && line.back() == '\r') // CR LF line ends, and no remark ends in CR
            line.remove_suffix(1);
        const std::string wrong = ParseLine(line, {fileName, lineNumber}, into, labels);
        if (!wrong.empty()) {
            error = fileName + ":" + std::to_string(lineNumber) + ": " + wrong;
            return false;
        }
    }
    return true;
}

bool ReadMarksFile(const std::string &path, MarksFile &into, std::string &error)
{
    // Read to the end rather than by the size, so a pipe (a shell's <(...)) works too.
    std::string text;
    const InputRead read = ReadWholeInput(path, MarksFileLimit, text);
    if (read != InputRead::Done) {
        error = read == InputRead::TooLarge ? path + ": too large for a marks file (over 64 MiB)" : "Error read:" + path;
        return false;
    }
    return ParseMarks(text, path, into, error);
}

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

namespace {

const char *KindName(MarkKind kind)
{
    return kind == MarkKind::Code ? "code" : kind == MarkKind::Byte ? "byte" : "word";
}

void AppendDirective(std::string &text, const MarksRange &range)
{
    text += range.text ? "text" : KindName(range.kind);
    text += " $" + Hex4(range.first);
    if (range.last > range.first)
        text += "-$" + Hex4(range.last);
    text += '\n';
}

MarkKind MarkAt(const MarkMap &marks, std::int32_t address)
{
    return marks[static_cast<std::size_t>(address & 0xFFFF)];
}

} // namespace

std::string MarksText(const MarkMap &marks, const LoadedRange &range, const MarksFile &given)
{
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
        at = last + 1;
    }
    // Which bytes the source writes as text follows the text directives and every directive after
    // the first of them, in the order given: a byte range after a text range takes its bytes back
    // to numbers, a code range takes them out of it. They come after the runs, which would
    // otherwise take back whatever a later code or byte directive took from a text range.
    const auto firstText = std::find_if(given.marks.begin(), given.marks.end(), [](const MarksRange &r) { return r.text; });
    runs.marks.insert(runs.marks.end(), firstText, given.marks.end());
    // Then the marks those directives changed are said again, and so is what a word at $FFFF
    // overwrote at $0000 after the run that gave $0000 its mark, until reading the file back gives
    // every mark of the range. A byte said again lies outside every text range in force, so it
    // takes no text back to numbers.
    auto readBack = std::make_unique<MarkMap>();
    ApplyMarks(runs, *readBack);
    for (bool changed = true; changed;) {
        changed = false;
        for (std::int32_t at = range.RangeStart; at < range.RangeEnd; ++at) {
            const MarkKind kind = MarkAt(marks, at);
            if ((*readBack)[static_cast<std::size_t>(at)] == kind)
                continue;
            MarksRange &previous = runs.marks.back();
            if (changed && kind != MarkKind::Word && previous.kind == kind && !previous.text && previous.last == at - 1)
                previous.last = at;
            else
                runs.marks.push_back({kind, at, at});
            SetMark(*readBack, at, kind);
            changed = true;
        }
    }

    std::string text = "# Kelvane marks: code, byte and word marks, entries, labels, remarks\n";
    for (const MarksRange &run : runs.marks)
        AppendDirective(text, run);

    std::vector<bool> written(AddressSpaceSize, false);
    for (const std::int32_t entry : given.entries)
        if (!written[static_cast<std::size_t>(entry)]) {
            written[static_cast<std::size_t>(entry)] = true;
            text += "entry $" + Hex4(entry) + "\n";
        }
    for (const MarksLabel &label : LastLabels(given)) {
        text += "label $" + Hex4(label.address) + " " + label.name;
        // Appended piece by piece: mingw's GCC 12 takes " " + a temporary for an overlapping copy.
        if (label.size != 1) {
            text += ' ';
            text += std::to_string(label.size);
        }
        text += '\n';
    }
    for (const MarksRemark &remark : LastRemarks(given))
        text += "remark $" + Hex4(remark.address) + " " + remark.text + "\n";
    for (const MarksRemark &comment : LastComments(given))
        text += "comment $" + Hex4(comment.address) + " " + comment.text + "\n";
    return text;
}

bool SaveMarksFile(const std::string &name, const std::string &text,
                   const std::function<void(const std::string &message)> &showMessage)
{
    if (ReplaceFileWith(name, text))
        return true;
    showMessage("Error write:" + name);
    return false;
}
