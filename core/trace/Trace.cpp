#include "Trace.h"

#include "TraceWork.h"

#include <algorithm>
#include <memory>

using namespace trace;

namespace {

void WriteMarks(const Tracer &t, MarkMap &marks)
{
    const Claim *claim = t.claim.data();
    MarkKind *mark = marks.data();
    // Arithmetic rather than branches, so that the compiler writes many marks at once.
    for (std::int32_t at = t.start; at < t.end; ++at) {
        const Claim c = claim[at];
        const bool code = c == InstructionStart || c == Operand;
        mark[at] = code ? MarkKind::Code : c == DataWord ? MarkKind::Word : MarkKind::Byte;
    }
}

} // namespace

TraceFindings TraceProgram(ProgramState &state, const TraceInput &input)
{
    TraceFindings findings;
    const std::int32_t start = state.range.RangeStart;
    const std::int32_t end = state.range.RangeEnd;
    if (end <= start)
        return findings;
    auto tracer = std::make_unique<Tracer>(); // some 400 KiB: too much for the stack
    Tracer &t = *tracer;
    t.image = &state.addressSpace;
    t.cpu = state.cpu;
    t.facts = &FactsOf(state.cpu);
    t.start = start;
    t.end = end;
    t.findings = &findings;
    FindStrings(t);
    for (const std::int32_t vector : input.vectors)
        if (vector >= 0 && vector < AddressSpaceSize - 1)
            SetBit(t.vectors, vector, true);
    for (const std::int32_t vector : {0xFFFA, 0xFFFC, 0xFFFE})
        SetBit(t.vectors, vector, true);
    for (const std::int32_t vector : input.brkVectors)
        if (vector >= 0 && vector < AddressSpaceSize - 1)
            SetBit(t.brkVectors, vector, true);
    t.handlerCalls = input.handlerCalls;
    t.copiedBlock = input.copiedBlock;
    for (const TraceSpan &span : input.notCode)
        for (std::int32_t at = std::max(span.first, 0); at <= std::min(span.last, 0xFFFF); ++at)
            SetBit(t.notCode, at, true);
    for (const std::int32_t address : input.notEntries)
        if (address >= 0 && address < AddressSpaceSize)
            SetBit(t.notEntry, address, true);
    // A BRK handler of the program's own in the range's IRQ and BRK vector.
    t.brkHandler = InRange(t, 0xFFFE) && InRange(t, 0xFFFF) && InRange(t, WordAt(state.addressSpace, 0xFFFE));

    // What is data for certain comes first, so that no path runs into it.
    const BasicStart basic = FindBasicStart(state);
    if (basic.found) {
        for (std::int32_t at = start; at < basic.end; ++at)
            ClaimData(t, at, DataByte);
        for (std::size_t i = 0; i < basic.lineStarts.size(); ++i) {
            const std::int32_t line = basic.lineStarts[i];
            const bool closing = i + 1 == basic.lineStarts.size() && line + 2 == basic.end && WordAt(state.addressSpace, line) == 0;
            if (line + 1 < basic.end)
                ClaimWord(t, line);
            if (!closing && line + 3 < basic.end)
                ClaimWord(t, line + 2);
        }
    }
    // The entries given add to the automatic ones; the first address is one only where nothing
    // else says where the program starts, the RESET vector included.
    std::vector<std::int32_t> starts = input.entries;
    if (basic.found)
        starts.push_back(basic.sysAddress);
    else if (starts.empty() && !RangeHoldsReset(state))
        starts.push_back(start);
    for (const TraceWordTable &table : input.routineTables) {
        if (table.count <= 0 || !InRange(t, table.start) || !InRange(t, table.start + 2 * table.count - 1))
            continue;
        for (std::int32_t i = 0; i < table.count; ++i) {
            ClaimWord(t, table.start + 2 * i);
            starts.push_back(WordAt(state.addressSpace, table.start + 2 * i));
        }
        findings.wordTables.push_back({table.start, table.count, 0});
    }
    for (std::int32_t vector = 0xFFFA; vector < 0xFFFF; vector += 2) {
        if (!InRange(t, vector) || !InRange(t, vector + 1))
            continue;
        ClaimWord(t, vector);
        starts.push_back(WordAt(state.addressSpace, vector));
    }

    for (auto it = starts.rbegin(); it != starts.rend(); ++it)
        if (InRange(t, *it) && !NoEntry(t, *it)) {
            t.work.push_back(*it);
            SetBit(t.entered, *it, true);
        }
    FollowReturningCalls(t, 0);
    FollowRelocatedBlocks(t);
    // A Forth's word lists and headers before any candidate, which would read a header after
    // a word's last JMP as code.
    FollowThreads(t);

    // Then the code that is reached only through addresses the program builds or keeps.
    NoteBoundaries(t);
    NoteAfterPathEnds(t);
    NoteDataWords(t);
    std::vector<bool> referenced;
    for (bool progress = true; progress;) {
        progress = FollowRelocatedBlocks(t);
        progress = FollowThreads(t) || progress;
        MarkDataReferences(t, referenced);
        progress = FollowVectors(t) || progress;
        progress = FollowAddressPairs(t, referenced) || progress;
        progress = FollowStoredAddresses(t, referenced) || progress;
        progress = FollowRoutineTables(t) || progress;
        progress = FollowDispatches(t, false) || progress;
        if (RecheckDecisions(t)) {
            FollowReturningCalls(t, 0);
            progress = true;
        }
        if (!progress)
            progress = FollowDispatches(t, true);
    }
    MarkAddressTables(t);
    MarkStoredAddresses(t);
    MarkDataPointers(t);
    FollowAddressPairs(t, referenced, true);
    NoteInlineData(t);
    NoteBitSkips(t);
    WriteMarks(t, state.markMap);
    auto byLow = [](const auto &a, const auto &b) { return a.low < b.low; };
    std::sort(findings.splitTables.begin(), findings.splitTables.end(), byLow);
    std::sort(findings.codePointers.begin(), findings.codePointers.end(), byLow);
    // The handler stored into a vector is also a pair of immediate loads.
    const auto samePlaces = [](const TraceCodePointer &a, const TraceCodePointer &b) { return a.low == b.low && a.high == b.high; };
    findings.codePointers.erase(std::unique(findings.codePointers.begin(), findings.codePointers.end(), samePlaces),
                                findings.codePointers.end());
    std::sort(findings.wordTables.begin(), findings.wordTables.end(), [](const auto &a, const auto &b) { return a.start < b.start; });
    std::sort(findings.inlineData.begin(), findings.inlineData.end(), [](const auto &a, const auto &b) { return a.start < b.start; });
    std::sort(findings.headerNames.begin(), findings.headerNames.end(), [](const auto &a, const auto &b) { return a.start < b.start; });
    std::sort(findings.handlers.begin(), findings.handlers.end(), [](const auto &a, const auto &b) { return a.target < b.target; });
    return findings;
}
