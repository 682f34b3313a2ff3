#include "MarksFile.h"

#include "Listing.h"
#include "MarksContradictions.h"
#include "MarksCorrections.h"
#include "MarksDirectives.h"
#include "MarksOperands.h"
#include "MarksText.h"
#include "ProgramLoader.h"
#include "SourceNames.h"
#include "SystemFiles.h"

#include <algorithm>

namespace {

// A marks file larger than this is no marks file; it also keeps an endless device from
// filling the memory.
constexpr long long MarksFileLimit = 64LL * 1024 * 1024;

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
    const std::string_view keywordField = TakeMarksField(rest);
    if (keywordField.empty() || keywordField[0] == '#')
        return {};
    const std::string keyword = Lower(keywordField);
    if (IsFindingKeyword(keyword)) {
        MarksFields fields{rest};
        const FindingCounts before = CountFindings(into.findings);
        std::string wrong = ReadFinding(keyword, fields, into.findings);
        if (wrong.empty())
            ClaimFindings(into.findings, before, source, into.claims);
        return wrong;
    }
    if (IsCorrectionKeyword(keyword)) {
        MarksFields fields{rest};
        return ReadCorrection(keyword, fields, source, into);
    }
    if (keyword == "operand") {
        MarksFields fields{rest};
        return ReadOperandForm(fields, source, into.operandForms);
    }
    const bool mark = keyword == "code" || keyword == "byte" || keyword == "word" || keyword == "text" ||
                      keyword == "number" || keyword == "basic";
    if (!mark && keyword != "remark" && keyword != "comment" && keyword != "label" && keyword != "entry")
        return "unknown directive " + QuotedField(keywordField) +
               " (code, byte, word, text, number, remark, comment, label, entry, basic, operand, not, align, " + FindingKeywords() + ")";

    // Text in a set of its own says so before its range.
    std::string_view addressField = TakeMarksField(rest);
    MarksRange text;
    if (keyword == "text" && ReadTextSet(addressField, text))
        addressField = TakeMarksField(rest);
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
        const std::string_view name = TakeMarksField(rest);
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
            const std::string_view sizeField = TakeMarksField(rest);
            if (!ParseWholeAddress(sizeField, size) || size < 1 || first + size > AddressSpaceSize)
                return QuotedField(sizeField) + " is no size (1 to the end of memory) after the label name";
            if (!OnlyCommentLeft(rest))
                return "unexpected " + QuotedField(TakeMarksField(rest)) + " after the label's size";
        }
        into.labels.push_back({first, taken, size, source});
        PutInForce(labels, first, taken);
        ++labels.counted;
        return {};
    }
    // How a text ends: "end $00", "length", ...
    if (keyword == "text") {
        MarksFields fields{rest};
        const std::string wrong = ReadTextEnding(fields, text);
        if (!wrong.empty())
            return wrong;
        rest = fields.rest;
    }
    if (!OnlyCommentLeft(rest))
        return "unexpected " + QuotedField(TakeMarksField(rest)) + " after the address";
    if (keyword == "entry") {
        into.entries.push_back(first);
        into.claims.push_back({MarksClaimKind::Entry, first, first, source});
        return {};
    }
    if (keyword == "basic") {
        into.basic.push_back({first, last});
        return {};
    }
    const MarkKind kind = keyword == "code" ? MarkKind::Code : keyword == "word" ? MarkKind::Word : MarkKind::Byte;
    text.kind = kind;
    text.first = first;
    text.last = last;
    text.text = keyword == "text";
    text.number = keyword == "number";
    into.marks.push_back(text);
    if (text.text || kind == MarkKind::Code)
        into.claims.push_back({text.text ? MarksClaimKind::Text : MarksClaimKind::Code, first, last, source});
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
    return FindContradiction(into, error);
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

