/*
 * Turns directives of a marks file into claims on byte ranges and looks for two claims that cannot
 * hold together. A caller takes CountFindings before a directive adds to the findings, then
 * ClaimFindings appends claims for what was added since. FindContradiction sweeps the claims in
 * address order and stops at the first clash, which it words through Where and Named. Ranges hold
 * their last byte, so a single address has first equal to last.
 */
#include "MarksContradictions.h"

#include "Listing.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace {

// Must cover the values of MarksClaimKind: a kind is used as an index into an array of this size,
// and the indexes are cast back to kinds.
constexpr std::size_t ClaimKinds = 7;

const char *KindName(MarksClaimKind kind)
{
    switch (kind) {
    case MarksClaimKind::Text: return "text";
    case MarksClaimKind::AddressTable: return "table words";
    case MarksClaimKind::Code: return "code";
    case MarksClaimKind::NotCode: return "not code";
    case MarksClaimKind::Entry: return "entry";
    case MarksClaimKind::NotEntry: return "not entry";
    case MarksClaimKind::Relocated: return "relocated";
    }
    return "";
}

// Which kinds of claim cannot share a byte with which: a table of addresses is no text, no
// code lies in bytes that are none, no entry where none is or in no code, and a byte is
// copied in one block only.
constexpr bool Contradict(MarksClaimKind a, MarksClaimKind b)
{
    using enum MarksClaimKind;
    const auto pair = [&](MarksClaimKind x, MarksClaimKind y) { return (a == x && b == y) || (a == y && b == x); };
    // Text over code is let through, as is code over a byte that is no entry. Relocated is paired
    // with itself, so two such claims clash on overlap.
    return pair(Text, AddressTable) || pair(Code, NotCode) || pair(Entry, NotCode) || pair(Entry, NotEntry) ||
           pair(Relocated, Relocated);
}

std::string Where(const MarksSource &source)
{
    return source.line > 0 ? source.file + ":" + std::to_string(source.line) : source.file;
}

std::string Named(const MarksClaim &claim)
{
    // The directive's own words come first, because the kind alone would call a split table "table
    // words".
    std::string text = claim.directive != nullptr ? claim.directive : KindName(claim.kind);
    text += ' ';
    text += Dollar4(claim.first);
    if (claim.last > claim.first) {
        text += '-';
        text += Dollar4(claim.last);
    }
    return text;
}

} // namespace

FindingCounts CountFindings(const TraceFindings &findings)
{
    return {findings.wordTables.size(), findings.splitTables.size(), findings.relocatedBlocks.size(), findings.handlers.size()};
}

// Relies on findings only being appended between the count and this call, so that the old sizes
// are the indexes of the first new ones.
void ClaimFindings(const TraceFindings &findings, const FindingCounts &before, const MarksSource &source,
                   std::vector<MarksClaim> &claims)
{
    using enum MarksClaimKind;
    for (std::size_t i = before.wordTables; i < findings.wordTables.size(); ++i) {
        const TraceWordTable &table = findings.wordTables[i];
        // A word takes two bytes: 4 words at $2000 claim $2000-$2007.
        claims.push_back({AddressTable, table.start, table.start + 2 * table.count - 1, source, "table words"});
    }
    for (std::size_t i = before.splitTables; i < findings.splitTables.size(); ++i) {
        const TraceSplitTable &table = findings.splitTables[i];
        // The low and high bytes lie in separate runs of one byte per entry, so they are claimed
        // apart and the gap between them stays free.
        claims.push_back({AddressTable, table.low, table.low + table.count - 1, source, "table split"});
        claims.push_back({AddressTable, table.high, table.high + table.count - 1, source, "table split"});
    }
    for (std::size_t i = before.relocatedBlocks; i < findings.relocatedBlocks.size(); ++i) {
        const TraceRelocatedBlock &block = findings.relocatedBlocks[i];
        // Claims the bytes copied from, not the place they are copied to.
        claims.push_back({Relocated, block.source, block.source + block.length - 1, source});
    }
    for (std::size_t i = before.handlers; i < findings.handlers.size(); ++i)
        claims.push_back({Entry, findings.handlers[i].target, findings.handlers[i].target, source, "handler"});
}

bool FindContradiction(const MarksFile &file, std::string &error)
{
    const std::vector<MarksClaim> &claims = file.claims;
    std::vector<std::size_t> order(claims.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorts indexes rather than claims, since a claim's position in the file's list is needed
    // below to tell the later directive from the earlier.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return claims[a].first < claims[b].first; });
    // In address order, the claim of each kind that reaches furthest so far: a claim that starts
    // no later than another shares a byte with it where it reaches that far.
    constexpr std::size_t None = static_cast<std::size_t>(-1);
    std::array<std::size_t, ClaimKinds> furthest;
    furthest.fill(None);
    for (const std::size_t index : order) {
        const MarksClaim &claim = claims[index];
        for (std::size_t kind = 0; kind < ClaimKinds; ++kind) {
            const std::size_t other = furthest[kind];
            if (other == None || !Contradict(claim.kind, static_cast<MarksClaimKind>(kind)) || claims[other].last < claim.first)
                continue;
            // Earlier and later here mean the order given, not the address. The first shared byte
            // is the higher of the two starts: text $2000-$200F and a table $2008-$200B meet at
            // $2008.
            const MarksClaim &earlier = claims[std::min(index, other)];
            const MarksClaim &later = claims[std::max(index, other)];
            const std::int32_t shared = std::max(earlier.first, later.first);
            error = Where(later.source) + ": " + Named(later) + " contradicts " + Where(earlier.source) + " " + Named(earlier) +
                    ": both speak for " + Dollar4(shared);
            return false;
        }
        // A short claim must not replace a longer one of its kind: after text $2000-$20FF and
        // $2010-$201F, a table at $2080 still has to meet the first.
        std::size_t &mine = furthest[static_cast<std::size_t>(claim.kind)];
        if (mine == None || claims[mine].last < claim.last)
            mine = index;
    }
    return true;
}
