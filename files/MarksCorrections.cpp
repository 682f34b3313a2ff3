/*
 * Reads the correcting directives into a marks file's lists, then hands them on in three forms:
 * stops for the tracer, sorted align addresses, and records in the directives' own words.
 * ReadCorrection stores a place only once the whole line has proved good, and adds a claim for the
 * two "not" forms so that contradictions can be found later. CorrectionRecords merges overlapping
 * ranges and drops corrections that a code mark or an entry overrides.
 */
#include "MarksCorrections.h"

#include "Listing.h"
#include "ProgramLoader.h"

#include <algorithm>

namespace {

std::string RangeWords(const char *keyword, std::int32_t first, std::int32_t last)
{
    std::string words = std::string(keyword) + " " + Dollar4(first);
    if (last > first) {
        words += '-';
        words += Dollar4(last);
    }
    return words;
}

} // namespace

bool IsCorrectionKeyword(std::string_view keyword)
{
    return keyword == "not" || keyword == "align";
}

std::string ReadCorrection(std::string_view keyword, MarksFields &fields, const MarksSource &source, MarksFile &into)
{
    // From here on "what" picks the form: "code", "entry" or "align". After "not" the next field
    // replaces it, so a bare "align" goes straight to its address.
    std::string_view what = keyword;
    if (keyword == "not") {
        what = NextMarksField(fields);
        if (what != "code" && what != "entry")
            return "not needs code or entry" + (what.empty() ? std::string() : ", not " + QuotedField(what));
    }
    const std::string named = std::string(keyword == "not" ? "not " : "") + std::string(what);
    const std::string_view field = NextMarksField(fields);
    if (field.empty())
        return named + " needs " + (what == "code" ? "FIRST-LAST, the bytes" : "an address");
    MarksPlace place{0, 0, source};
    // Only "not code" takes a range; the other two read one address, and last is set to it so that
    // the place is still a valid range of one byte.
    std::string wrong = what == "code" ? ReadMarksRange(field, place.first, place.last) : ReadMarksAddress(field, place.first);
    if (wrong.empty() && what != "code")
        place.last = place.first;
    // The low byte must be zero: $2100 passes, $2180 leaves $80 and is refused.
    if (wrong.empty() && what == "align" && (place.first & 0xFF) != 0)
        wrong = Dollar4(place.first) + " is no page's first byte ($xx00)";
    if (wrong.empty()) {
        const std::string_view extra = NextMarksField(fields);
        if (!extra.empty())
            wrong = "unexpected " + QuotedField(extra) + " after the address";
    }
    // Returns before anything is stored, so a bad directive leaves the lists and claims untouched.
    if (!wrong.empty())
        return named + ": " + wrong;
    if (what == "code") {
        into.notCode.push_back(place);
        into.claims.push_back({MarksClaimKind::NotCode, place.first, place.last, source});
    } else if (what == "entry") {
        into.notEntries.push_back(place);
        into.claims.push_back({MarksClaimKind::NotEntry, place.first, place.last, source});
    } else {
        // An align makes no claim on its byte, so it takes no part in the search for
        // contradictions.
        into.aligned.push_back(place);
    }
    return {};
}

// Appends to the stops already in the input. Ranges go over as given, overlaps included, and a
// "not entry" passes its single address.
void AddTraceStops(const MarksFile &given, TraceInput &input)
{
    for (const MarksPlace &place : given.notCode)
        input.notCode.push_back({place.first, place.last});
    for (const MarksPlace &place : given.notEntries)
        input.notEntries.push_back(place.first);
}

std::vector<std::uint16_t> AlignedAddresses(const MarksFile &given)
{
    std::vector<std::uint16_t> aligned;
    for (const MarksPlace &place : given.aligned)
        aligned.push_back(static_cast<std::uint16_t>(place.first));
    std::sort(aligned.begin(), aligned.end());
    // unique drops only neighbours that are equal, so the sort has to come first.
    aligned.erase(std::unique(aligned.begin(), aligned.end()), aligned.end());
    return aligned;
}

void CorrectionRecords(const MarksFile &given, const MarkMap &marks, const LoadedRange &range, std::vector<MarksRecord> &records)
{
    if (!given.notCode.empty()) {
        // One flag per address joins ranges that touch or overlap, and lets single bytes be taken
        // out again. The fill must come before the code marks are cleared. With $2000-$200F and
        // $2010-$201F given and a code mark at $2008, the records are $2000-$2007 and $2009-$201F.
        std::vector<bool> notCode(AddressSpaceSize, false);
        for (const MarksPlace &place : given.notCode)
            std::fill(notCode.begin() + place.first, notCode.begin() + place.last + 1, true);
        // A code mark that came after (an option's) ends the directive there.
        for (std::int32_t at = range.RangeStart; at < range.RangeEnd; ++at)
            if (marks[static_cast<std::size_t>(at)] == MarkKind::Code)
                notCode[static_cast<std::size_t>(at)] = false;
        for (std::int32_t at = 0; at < AddressSpaceSize;) {
            if (!notCode[static_cast<std::size_t>(at)]) {
                ++at;
                continue;
            }
            std::int32_t last = at;
            // Stretches the run to its last flagged byte; the bound is tested first so that a run
            // ending at the top of memory does not read past the flags.
            while (last + 1 < AddressSpaceSize && notCode[static_cast<std::size_t>(last + 1)])
                ++last;
            records.push_back({at, NotCodeOrder, RangeWords("not code", at, last)});
            at = last + 1;
        }
    }
    std::vector<std::int32_t> notEntries;
    // An entry given for the same address wins wherever it stands in the file, and the "not entry"
    // gets no record.
    for (const MarksPlace &place : given.notEntries)
        if (std::find(given.entries.begin(), given.entries.end(), place.first) == given.entries.end())
            notEntries.push_back(place.first);
    std::sort(notEntries.begin(), notEntries.end());
    notEntries.erase(std::unique(notEntries.begin(), notEntries.end()), notEntries.end());
    for (const std::int32_t address : notEntries)
        records.push_back({address, NotEntryOrder, RangeWords("not entry", address, address)});
    // Records are appended by directive, so the list as a whole is not in address order; each
    // carries its address and an order value.
    for (const std::uint16_t address : AlignedAddresses(given))
        records.push_back({address, AlignOrder, RangeWords("align", address, address)});
}
