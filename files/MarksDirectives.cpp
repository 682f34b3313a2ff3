/*
 * Turns the tracer's findings into lines of a marks file and back, and merges findings read from
 * such a file with traced ones. Each kind of finding has a struct of static functions; templates
 * wrap these as function pointers, and FindingRows holds one row of them for each kind. The public
 * finding functions walk that table. Reading goes from ReadFinding through a row to the struct's
 * Read, which takes fields one by one off a MarksFields and returns an error text, empty for
 * success. Merging first maps the bytes the given findings claim, then filters the traced ones
 * against that map.
 */
#include "MarksDirectives.h"

#include "Listing.h"
#include "MarksFile.h"
#include "ProgramLoader.h"

#include <algorithm>

namespace {

// Begins with a space because it is appended straight to the quoted field.
constexpr const char *AddressRule = " is no address (0 to 65535: decimal, $hexadecimal or %binary)";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The bytes a finding speaks for: ranges, first to last inclusive.
struct Extent {
    // Both ends must stay within 0 to 0xFFFF, because ClaimOf and KeepOutside use them as indexes
    // into a map of 0x10000 entries.
    std::int32_t first = 0;
    std::int32_t last = 0;
};
using Extents = std::vector<Extent>;

// A word of the line after the fixed fields: a flag ("rts"), or a flag with a number after it
// ("from 1"), in any order.
struct Option {
    const char *word;
    std::int32_t *value; // set to 1 for a flag, to the number after it for one that takes it
    bool takesNumber = false;
};

// Reads fields until none is left, storing through each option's pointer; an option that is absent
// leaves its target as it was, so callers start from zero. For a table, "rts from 1" sets bias to
// 1 and indexFrom to 1. A repeated option is accepted and the later one wins.
std::string ReadOptions(MarksFields &fields, std::initializer_list<Option> options)
{
    for (std::string_view field = NextMarksField(fields); !field.empty(); field = NextMarksField(fields)) {
        const auto option = std::find_if(options.begin(), options.end(), [&](const Option &o) { return field == o.word; });
        if (option == options.end()) {
            std::string known;
            for (const Option &o : options)
                known += std::string(known.empty() ? "" : ", ") + o.word;
            // With an empty option list the hint is left out. Forms without options still call
            // ReadOptions with {}, since this is what refuses stray fields at the end of their
            // lines.
            return "unexpected " + QuotedField(field) + (known.empty() ? "" : " (" + known + " may follow)");
        }
        if (!option->takesNumber) {
            *option->value = 1;
            continue;
        }
        // The number is the next field and is consumed here, so the loop does not see it as an
        // option of its own.
        const std::string_view number = NextMarksField(fields);
        if (!ParseWholeAddress(number, *option->value))
            return std::string(option->word) + " needs a number (0 to 65535) after it";
    }
    return {};
}

// A range of one byte is written as a single address, which ReadMarksRange reads back with last
// equal to first.
std::string RangeText(std::int32_t first, std::int32_t last)
{
    return first == last ? Dollar4(first) : Dollar4(first) + "-" + Dollar4(last);
}

// Reads the next field as FIRST-LAST, `what` naming it in the message where it is missing.
std::string NextRange(MarksFields &fields, const char *what, std::int32_t &first, std::int32_t &last)
{
    const std::string_view field = NextMarksField(fields);
    if (field.empty())
        return std::string("needs ") + what;
    return ReadMarksRange(field, first, last);
}

// Tells a missing field from a malformed one: an empty field, which is also what a comment gives,
// is reported with `what`, the rest by ReadMarksAddress.
std::string NextAddress(MarksFields &fields, const char *what, std::int32_t &address)
{
    const std::string_view field = NextMarksField(fields);
    if (field.empty())
        return std::string("needs ") + what;
    return ReadMarksAddress(field, address);
}

// The word that must come next: "to" before a pointer's target, "at" before a run address.
std::string NextWord(MarksFields &fields, std::string_view word, const char *before)
{
    const std::string_view field = NextMarksField(fields);
    return field == word ? std::string() : "needs " + std::string(word) + " " + before;
}

// Writes nothing for zero values, matching the zeros that ReadOptions leaves when the words are
// absent. The words must be spelled as the option lists in the Read functions spell them, or a
// saved line would not read back.
void PutFlags(std::string &line, std::int32_t bias, std::int32_t indexFrom)
{
    if (bias != 0)
        line += " rts";
    if (indexFrom != 0) {
        line += " from ";
        line += std::to_string(indexFrom);
    }
}

// One kind of finding: its keyword, the word after it where two kinds share one, the list
// of TraceFindings that holds them, and how one is written, read and where it lies.

struct WordTableForm {
    using Item = TraceWordTable;
    static constexpr const char *keyword = "table";
    static constexpr const char *variant = "words";
    // The parameter is generic so that one function serves both uses: a const list for RecordsOf
    // and ClaimOf, a writable one for ReadInto and KeepOutside.
    static auto &List(auto &findings) { return findings.wordTables; }
    static std::int32_t At(const Item &t) { return t.start; }
    // `count` is in words, so the last byte is start + 2 * count - 1: two words at $C000 lie at
    // $C000 to $C003.
    static void Lies(const Item &t, Extents &out) { out.push_back({t.start, t.start + 2 * t.count - 1}); }
    static void Write(const Item &t, std::string &line)
    {
        line += RangeText(t.start, t.start + 2 * t.count - 1);
        PutFlags(line, t.bias, t.indexFrom);
    }
    static std::string Read(MarksFields &fields, Item &t)
    {
        std::int32_t last = 0;
        std::string wrong = NextRange(fields, "FIRST-LAST, the words", t.start, last);
        // Since `last` is inclusive, whole words give an odd difference. $C000-$C003 differs by 3
        // and holds (3 + 1) / 2 = 2 words; $C000-$C002 differs by 2 and is refused, as is a single
        // address, which differs by 0.
        if (wrong.empty() && (last - t.start) % 2 == 0)
            wrong = "the words " + RangeText(t.start, last) + " end in half a word";
        // Worked out even after an error, when the value means nothing; ReadInto drops the item in
        // that case.
        t.count = (last - t.start + 1) / 2;
        return wrong.empty() ? ReadOptions(fields, {{"rts", &t.bias}, {"from", &t.indexFrom, true}}) : wrong;
    }
};

// A table whose low and high bytes lie in two separate runs of `count` bytes each. One count
// serves both runs, so Read must refuse runs of different lengths.
struct SplitTableForm {
    using Item = TraceSplitTable;
    static constexpr const char *keyword = "table";
    static constexpr const char *variant = "split";
    static auto &List(auto &findings) { return findings.splitTables; }
    // The low run stands for the table when findings are sorted, even where the high run lies at a
    // lower address.
    static std::int32_t At(const Item &t) { return t.low; }
    static void Lies(const Item &t, Extents &out)
    {
        out.push_back({t.low, t.low + t.count - 1});
        out.push_back({t.high, t.high + t.count - 1});
    }
    static void Write(const Item &t, std::string &line)
    {
        line += RangeText(t.low, t.low + t.count - 1) + " " + RangeText(t.high, t.high + t.count - 1);
        PutFlags(line, t.bias, t.indexFrom);
    }
    static std::string Read(MarksFields &fields, Item &t)
    {
        std::int32_t lowLast = 0, highLast = 0;
        std::string wrong = NextRange(fields, "LOW-LAST, the low bytes", t.low, lowLast);
        if (wrong.empty())
            wrong = NextRange(fields, "HIGH-LAST, the high bytes, after the low bytes", t.high, highLast);
        // Compares the distances from first to last, which differ exactly when the counts do:
        // $C000-$C00F and $C100-$C10F both give 15, and so 16 entries.
        if (wrong.empty() && lowLast - t.low != highLast - t.high)
            wrong = "the low bytes " + RangeText(t.low, lowLast) + " and the high bytes " + RangeText(t.high, highLast) +
                    " are not as many";
        t.count = lowLast - t.low + 1;
        return wrong.empty() ? ReadOptions(fields, {{"rts", &t.bias}, {"from", &t.indexFrom, true}}) : wrong;
    }
};

// The two bytes need not be neighbours, so they are claimed as two extents of one byte and
// whatever lies between them stays free for other findings.
struct CodePointerForm {
    using Item = TraceCodePointer;
    static constexpr const char *keyword = "pointer";
    static constexpr const char *variant = "code";
    static auto &List(auto &findings) { return findings.codePointers; }
    static std::int32_t At(const Item &p) { return p.low; }
    static void Lies(const Item &p, Extents &out)
    {
        out.push_back({p.low, p.low});
        out.push_back({p.high, p.high});
    }
    static void Write(const Item &p, std::string &line)
    {
        line += Dollar4(p.low);
        // The high byte is left out when it directly follows the low one, because Read assumes low
        // + 1 when "to" comes next.
        if (p.high != p.low + 1)
            line += " " + Dollar4(p.high);
        line += " to " + Dollar4(p.target);
        PutFlags(line, p.bias, 0);
        if (p.loadsOnly)
            line += " loads-only";
    }
    static std::string Read(MarksFields &fields, Item &p)
    {
        std::string wrong = NextAddress(fields, "LOW, the low byte", p.low);
        if (!wrong.empty())
            return wrong;
        // One field decides the form of the line: "to" means the high byte was left out, anything
        // else must be its address, with "to" required after it.
        const std::string_view field = NextMarksField(fields);
        p.high = p.low + 1;
        if (field != "to") {
            wrong = field.empty() ? "needs to TARGET" : ReadMarksAddress(field, p.high);
            if (wrong.empty())
                wrong = NextWord(fields, "to", "TARGET after the high byte");
        }
        if (wrong.empty())
            wrong = NextAddress(fields, "TARGET after to", p.target);
        // Checked only once HIGH has had its chance to replace the default. A low byte at $FFFF
        // makes the default 0x10000, which is outside the address space and would be outside the
        // map in ClaimOf; an explicit HIGH is always in range.
        if (wrong.empty() && p.high > 0xFFFF)
            wrong = "a word at $FFFF has no high byte; give HIGH";
        // Options are stored through std::int32_t pointers, so the flag is read into a local
        // number and then turned into the field's value.
        std::int32_t loadsOnly = 0;
        if (wrong.empty())
            wrong = ReadOptions(fields, {{"rts", &p.bias}, {"loads-only", &loadsOnly}});
        p.loadsOnly = loadsOnly != 0;
        return wrong;
    }
};

struct DataPointerForm {
    using Item = std::int32_t;
    static constexpr const char *keyword = "pointer";
    static constexpr const char *variant = "data";
    static auto &List(auto &findings) { return findings.dataPointers; }
    static std::int32_t At(const Item &p) { return p; }
    // A word at $FFFF claims that one byte, since its second byte would fall outside the map.
    static void Lies(const Item &p, Extents &out) { out.push_back({p, std::min(p + 1, 0xFFFF)}); }
    static void Write(const Item &p, std::string &line) { line += Dollar4(p); }
    static std::string Read(MarksFields &fields, Item &p)
    {
        const std::string wrong = NextAddress(fields, "ADDR, the word", p);
        return wrong.empty() ? ReadOptions(fields, {}) : wrong;
    }
};

// `end` is one past the last byte, while the written range is inclusive, hence end - 1 in Lies and
// Write and last + 1 in Read. The call before the data is not among the claimed bytes.
struct InlineDataForm {
    using Item = TraceInlineData;
    static constexpr const char *keyword = "inline";
    static constexpr const char *variant = nullptr;
    static auto &List(auto &findings) { return findings.inlineData; }
    static std::int32_t At(const Item &d) { return d.start; }
    static void Lies(const Item &d, Extents &out) { out.push_back({d.start, d.end - 1}); }
    static void Write(const Item &d, std::string &line)
    {
        line += RangeText(d.start, d.end - 1);
        if (d.text)
            line += " text";
    }
    static std::string Read(MarksFields &fields, Item &d)
    {
        std::int32_t last = 0;
        std::string wrong = NextRange(fields, "FIRST-LAST, the bytes after the JSR", d.start, last);
        // A JSR takes three bytes and must lie wholly before the data, so the lowest start is 3,
        // which puts the call at 0.
        if (wrong.empty() && d.start < 3)
            wrong = "no JSR fits before " + Dollar4(d.start);
        d.call = d.start - 3;
        d.end = last + 1;
        std::int32_t text = 0;
        if (wrong.empty())
            wrong = ReadOptions(fields, {{"text", &text}});
        d.text = text != 0;
        return wrong;
    }
};

struct BitSkipForm {
    using Item = TraceBitSkip;
    static constexpr const char *keyword = "skip";
    static constexpr const char *variant = nullptr;
    static auto &List(auto &findings) { return findings.bitSkips; }
    static std::int32_t At(const Item &s) { return s.at; }
    // Claims the opcode and the bytes it skips: a skip of 2 at $C000 claims $C000 to $C002. The
    // end is held at $FFFF so that a skip at the top of memory stays inside the map.
    static void Lies(const Item &s, Extents &out) { out.push_back({s.at, std::min(s.at + s.skipped, 0xFFFF)}); }
    static void Write(const Item &s, std::string &line) { line += Dollar4(s.at) + " " + std::to_string(s.skipped); }
    static std::string Read(MarksFields &fields, Item &s)
    {
        std::string wrong = NextAddress(fields, "ADDR, the BIT opcode", s.at);
        const std::string_view count = wrong.empty() ? NextMarksField(fields) : std::string_view();
        // The count is compared as text, so other spellings of the same number, such as "$1", are
        // refused.
        if (wrong.empty() && count != "1" && count != "2")
            wrong = "needs the bytes skipped after the address: 1 (BIT zero page) or 2 (BIT absolute)";
        s.skipped = count == "1" ? 1 : 2;
        return wrong.empty() ? ReadOptions(fields, {}) : wrong;
    }
};

// Only the source bytes are claimed and used for ordering; the addresses the block runs at do not
// keep other findings out.
struct RelocatedForm {
    using Item = TraceRelocatedBlock;
    static constexpr const char *keyword = "relocated";
    static constexpr const char *variant = nullptr;
    static auto &List(auto &findings) { return findings.relocatedBlocks; }
    static std::int32_t At(const Item &b) { return b.source; }
    static void Lies(const Item &b, Extents &out) { out.push_back({b.source, b.source + b.length - 1}); }
    static void Write(const Item &b, std::string &line) { line += RangeText(b.source, b.source + b.length - 1) + " at " + Dollar4(b.run); }
    static std::string Read(MarksFields &fields, Item &b)
    {
        std::int32_t last = 0;
        std::string wrong = NextRange(fields, "FIRST-LAST, the bytes copied", b.source, last);
        b.length = last - b.source + 1;
        if (wrong.empty())
            wrong = NextWord(fields, "at", "RUN after the bytes");
        if (wrong.empty())
            wrong = NextAddress(fields, "RUN, the address they run at", b.run);
        // The sum is one past the last run address, so it may equal 0x10000: $100 bytes at $FF00
        // fit exactly, $101 do not. The test relies on `length` being valid, which holds because
        // earlier errors skip it.
        if (wrong.empty() && b.run + b.length > 0x10000)
            wrong = "the block run at " + Dollar4(b.run) + " passes the top of memory";
        return wrong.empty() ? ReadOptions(fields, {}) : wrong;
    }
};

struct HandlerForm {
    using Item = TraceHandler;
    static constexpr const char *keyword = "handler";
    static constexpr const char *variant = nullptr;
    static auto &List(auto &findings) { return findings.handlers; }
    static std::int32_t At(const Item &h) { return h.target; }
    // With no extents a handler neither displaces other findings nor is displaced by them in
    // KeepOutside, and its record keeps the address that At gives.
    static void Lies(const Item &, Extents &) {} // an entry: it speaks for no bytes
    static void Write(const Item &h, std::string &line) { line += Dollar4(h.target) + (h.romCall ? " by " : " in ") + Dollar4(h.via); }
    static std::string Read(MarksFields &fields, Item &h)
    {
        std::string wrong = NextAddress(fields, "ADDR, the handler", h.target);
        const std::string_view how = wrong.empty() ? NextMarksField(fields) : std::string_view();
        if (wrong.empty() && how != "in" && how != "by")
            wrong = "needs in VECTOR or by ROUTINE after the address";
        // The word chooses both the meaning of `via` and the message for a missing address. Write
        // picks the same word from romCall, so the two must change together.
        h.romCall = how == "by";
        if (wrong.empty())
            wrong = NextAddress(fields, h.romCall ? "ROUTINE after by" : "VECTOR after in", h.via);
        return wrong.empty() ? ReadOptions(fields, {}) : wrong;
    }
};

// Erases the type of a kind behind plain function pointers, so that kinds with different item
// types can share one table.
struct FindingRow {
    const char *keyword;
    const char *variant; // the field after the keyword that tells two kinds of one keyword apart
    std::string (*read)(MarksFields &, TraceFindings &);
    void (*records)(const TraceFindings &, std::vector<MarksRecord> &);
    void (*claim)(const TraceFindings &, std::vector<bool> &);
    void (*keepOutside)(const TraceFindings &, const std::vector<bool> &, TraceFindings &);
};

// The item starts zeroed, which the options rely on, and joins the list only when the whole line
// was good, so a bad line leaves `into` unchanged.
template <typename Form> std::string ReadInto(MarksFields &fields, TraceFindings &into)
{
    typename Form::Item item{};
    std::string wrong = Form::Read(fields, item);
    if (wrong.empty())
        Form::List(into).push_back(item);
    return wrong;
}

template <typename Form> void RecordsOf(const TraceFindings &findings, std::vector<MarksRecord> &records)
{
    for (const auto &item : Form::List(findings)) {
        // A record stands at the first byte it speaks for, a handler where it points.
        Extents lies;
        Form::Lies(item, lies);
        std::int32_t address = Form::At(item);
        // Takes the lowest extent, which matters where the parts are out of order: a split table
        // with low bytes at $C100 and high bytes at $C000 gets its record at $C000.
        for (const Extent &extent : lies)
            address = std::min(address, extent.first);
        std::string line = Form::keyword;
        line += ' ';
        if (Form::variant != nullptr) {
            line += Form::variant;
            line += ' ';
        }
        Form::Write(item, line);
        records.push_back({address, FindingOrder, std::move(line)});
    }
}

// Marks the claimed bytes in one map shared by all kinds, so that a finding of one kind can
// displace a traced finding of another.
template <typename Form> void ClaimOf(const TraceFindings &findings, std::vector<bool> &taken)
{
    for (const auto &item : Form::List(findings)) {
        Extents lies;
        Form::Lies(item, lies);
        for (const Extent &extent : lies)
            for (std::int32_t at = extent.first; at <= extent.last; ++at)
                taken[static_cast<std::size_t>(at)] = true;
    }
}

// Appends to `into` the findings that touch no taken byte; one shared byte is enough to drop a
// finding whole. The sort then covers the entire list, including what an earlier call put there,
// which is how FindingsOver gets traced and given findings into one order.
template <typename Form> void KeepOutside(const TraceFindings &traced, const std::vector<bool> &taken, TraceFindings &into)
{
    for (const auto &item : Form::List(traced)) {
        Extents lies;
        Form::Lies(item, lies);
        const bool overlaps = std::any_of(lies.begin(), lies.end(), [&](const Extent &extent) {
            // The extent's last byte is inclusive and the iterator range is not, hence the + 1.
            return std::any_of(taken.begin() + extent.first, taken.begin() + extent.last + 1, [](bool t) { return t; });
        });
        if (!overlaps)
            Form::List(into).push_back(item);
    }
    // In address order, as the tracer gives them; at one address in the order of their lines, so
    // that a saved file, read back, gives the same order.
    auto &list = Form::List(into);
    const auto lineOf = [](const auto &item) {
        std::string line;
        Form::Write(item, line);
        return line;
    };
    // The lines are built only when two addresses are equal, which spares the formatting for most
    // comparisons of distinct addresses.
    std::stable_sort(list.begin(), list.end(), [&](const auto &a, const auto &b) {
        return Form::At(a) != Form::At(b) ? Form::At(a) < Form::At(b) : lineOf(a) < lineOf(b);
    });
}

// Adding a kind takes a struct with the members used by these templates and a RowOf entry in
// FindingRows.
template <typename Form> constexpr FindingRow RowOf()
{
    return {Form::keyword, Form::variant, &ReadInto<Form>, &RecordsOf<Form>, &ClaimOf<Form>, &KeepOutside<Form>};
}

// One row for each kind of finding; their records at one address come in this order.
constexpr FindingRow FindingRows[] = {
    RowOf<WordTableForm>(),   RowOf<SplitTableForm>(), RowOf<CodePointerForm>(), RowOf<DataPointerForm>(),
    RowOf<InlineDataForm>(),  RowOf<BitSkipForm>(),    RowOf<RelocatedForm>(),   RowOf<HandlerForm>(),
};

} // namespace

// Returns a view into the caller's text, so that text must outlive the field. `rest` is left at
// the blank after the field; when nothing but blanks remains, the field and `rest` are both empty.
std::string_view TakeMarksField(std::string_view &rest)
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

std::string_view NextMarksField(MarksFields &fields)
{
    const std::string_view field = TakeMarksField(fields.rest);
    // Emptying `rest` makes each later call return an empty field too, so the words of a comment
    // cannot be taken for options. A "#" inside a field does not start a comment: "rts#x" is one
    // field.
    if (!field.empty() && field[0] == '#') {
        fields.rest = {};
        return {};
    }
    return field;
}

// Works on its own copy of the view, so asking takes nothing off the caller's fields.
bool OnlyCommentLeft(std::string_view rest)
{
    std::size_t i = 0;
    while (i < rest.size() && IsBlank(rest[i]))
        ++i;
    return i == rest.size() || rest[i] == '#';
}

std::string ReadMarksAddress(std::string_view field, std::int32_t &address)
{
    return ParseWholeAddress(field, address) ? std::string() : QuotedField(field) + AddressRule;
}

// On success `first` is never above `last`, which the length calculations of the callers rely on.
// On failure either may already have been written and should not be used.
std::string ReadMarksRange(std::string_view field, std::int32_t &first, std::int32_t &last)
{
    const std::size_t dash = field.find('-');
    if (dash == std::string_view::npos) {
        const std::string wrong = ReadMarksAddress(field, first);
        last = first;
        return wrong;
    }
    // Catches a missing half, as in "-$C000" or "$C000-", so that the message can show both
    // accepted forms.
    if (dash == 0 || dash + 1 == field.size())
        return QuotedField(field) + " is no address or range (ADDR or FIRST-LAST, each 0 to 65535: decimal, $hexadecimal or %binary)";
    std::string wrong = ReadMarksAddress(field.substr(0, dash), first);
    if (wrong.empty())
        wrong = ReadMarksAddress(field.substr(dash + 1), last);
    if (wrong.empty() && last < first)
        wrong = "the range " + std::string(field) + " ends before it starts";
    return wrong;
}

bool IsFindingKeyword(std::string_view keyword)
{
    return std::any_of(std::begin(FindingRows), std::end(FindingRows), [&](const FindingRow &row) { return keyword == row.keyword; });
}

// Expects a keyword that IsFindingKeyword accepts. Rows that share the keyword are tried in turn,
// and their variants are collected for the message when none matches: "table" alone gives "table
// needs words or split".
std::string ReadFinding(std::string_view keyword, MarksFields &fields, TraceFindings &into)
{
    std::string variants;
    // The variant is read from a copy, so a kind without one still gets its first field from
    // `fields`. Where a variant matches, reading goes on in the copy and the caller's `fields`
    // does not advance.
    MarksFields afterVariant = fields;
    const std::string_view variant = NextMarksField(afterVariant);
    for (const FindingRow &row : FindingRows) {
        if (keyword != row.keyword)
            continue;
        // What is wrong names the directive: "table words: ...".
        const auto named = [&](const std::string &wrong) {
            return wrong.empty() ? wrong : std::string(keyword) + (row.variant ? std::string(" ") + row.variant : "") + ": " + wrong;
        };
        if (row.variant == nullptr)
            return named(row.read(fields, into));
        if (variant == row.variant)
            return named(row.read(afterVariant, into));
        variants += std::string(variants.empty() ? "" : " or ") + row.variant;
    }
    return std::string(keyword) + " needs " + variants + (variant.empty() ? "" : ", not " + QuotedField(variant));
}

void FindingRecords(const TraceFindings &findings, std::vector<MarksRecord> &records)
{
    for (const FindingRow &row : FindingRows)
        row.records(findings, records);
}

// All given findings must be claimed before the first traced one is tested, because an overlap
// counts across kinds.
TraceFindings FindingsOver(const TraceFindings &traced, const TraceFindings &given)
{
    std::vector<bool> taken(0x10000, false);
    for (const FindingRow &row : FindingRows)
        row.claim(given, taken);
    TraceFindings findings;
    for (const FindingRow &row : FindingRows)
        row.keepOutside(traced, taken, findings);
    // An empty map lets the given findings through the same function unfiltered, so they are all
    // kept, even where they overlap each other, and are sorted in with the traced ones.
    const std::vector<bool> none(0x10000, false);
    for (const FindingRow &row : FindingRows)
        row.keepOutside(given, none, findings);
    return findings;
}

std::string FindingKeywords()
{
    std::vector<std::string> keywords;
    // Kinds that share a keyword would repeat it, so it is added once, at its first row: the eight
    // rows give "table, pointer, inline, skip, relocated or handler".
    for (const FindingRow &row : FindingRows)
        if (std::find(keywords.begin(), keywords.end(), row.keyword) == keywords.end())
            keywords.push_back(row.keyword);
    std::string text;
    for (std::size_t i = 0; i < keywords.size(); ++i)
        text += (i == 0 ? "" : i + 1 == keywords.size() ? " or " : ", ") + keywords[i];
    return text;
}
