#include "SourceWriter.h"

#include "AssemblerTables.h"
#include "CharacterConstants.h"
#include "CharacterImmediates.h"
#include "CrossReferenceLines.h"
#include "CrossReferences.h"
#include "HexText.h"
#include "LocalLabels.h"
#include "RelocatedBlocks.h"
#include "RoomGuard.h"
#include "SourceData.h"
#include "SourceItems.h"
#include "SourcePlan.h"
#include "SourceSegments.h"
#include "SourceStatements.h"
#include "StatementTemplates.h"
#include "ZeroPageNames.h"
#include "TextHints.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void PutHeader(const SourcePlan &plan, const std::vector<std::string> &comments, std::string &out, SourceParts &parts)
{
    char hex[4];
    const auto hex4 = [&hex](unsigned value) { return std::string_view(hex, static_cast<std::size_t>(PutHex4(hex, value) - hex)); };
    const auto hex2 = [&hex](unsigned value) { return std::string_view(hex, static_cast<std::size_t>(PutHex2(hex, value) - hex)); };
    // Where strings need an option of the command, the first line names it.
    const char *command = plan.table.charsetCommands[static_cast<std::size_t>(plan.screenText ? SourceCharset::Screen
                                                                                               : plan.charset)];
    out += command != nullptr ? command : plan.table.assembleComment;
    out += '\n';
    // A file of segments is built from its first byte on, each segment's block at its own addresses.
    const std::int32_t origin = plan.inSegments ? 0 : plan.start;
    if (plan.table.linkerConfig) {
        out += "; MEMORY { M: start = $";
        out += hex4(static_cast<unsigned>(origin));
        // The area reaches the top of memory, so that the source still links once an edit adds
        // bytes; ld65 does not fill an area unless told, so the file holds the program's bytes
        // alone.
        out += ", size = $";
        const std::int32_t size = AddressSpaceSize - origin;
        out += size > 0xFFFF ? "10000" : hex4(static_cast<unsigned>(size));
        out += ", file = %O; } SEGMENTS { CODE: load = M; }\n";
    }
    if (plan.prgFile && plan.table.prgCommand != nullptr) {
        const std::string_view command = plan.table.prgCommand;
        const std::size_t at = command.find("%s");
        if (at == std::string_view::npos) {
            out += command;
        } else {
            char bytes[16];
            std::snprintf(bytes, sizeof bytes, "\\%03o\\%03o", static_cast<unsigned>(plan.start) & 0xFF,
                          static_cast<unsigned>(plan.start) >> 8);
            out += command.substr(0, at);
            out += bytes;
            out += command.substr(at + 2);
        }
        out += '\n';
    }
    const char *cpuLine = plan.table.cpuLines[static_cast<std::size_t>(plan.state.cpu)].line;
    if (cpuLine != nullptr) {
        out += '\t';
        out += cpuLine;
        out += '\n';
    }
    for (const std::string &comment : comments) {
        out += "; ";
        for (char c : comment)
            out += plan.table.commentRefuses.find(c) != std::string_view::npos ? ' ' : c;
        out += '\n';
    }
    parts.names = out.size();
    for (std::size_t i = 0; i < plan.names.size(); ++i) {
        const SourceName &name = plan.names[i];
        if (InRange(plan, name.address) || DefinedInBlock(plan, name.address))
            continue;
        // A name is used where any byte it covers is, or the byte right after a buffer where
        // the code builds its end (`buf+16`); one used nowhere is left out, as its author
        // would leave it.
        std::uint8_t place = 0;
        for (std::size_t k = 0; k < plan.covered[i]; ++k)
            place |= plan.places[name.address + k];
        const std::int32_t after = name.address + name.size;
        if (name.size >= 2 && after < AddressSpaceSize && (plan.places[after] & Referenced) && NameEndingAt(plan, after) == &name)
            place |= Referenced | ReadHere;
        const auto define = [&](const std::string &text, bool used) {
            if (!used)
                return;
            out += text;
            out += " = $";
            // Two digits for zero page: ACME reads leading zeros as a wish for 16 bits.
            out += name.address < 0x100 ? hex2(name.address) : hex4(name.address);
            out += '\n';
        };
        if (name.writeName.empty()) {
            define(name.name, place & Referenced);
        } else {
            define(name.name, place & ReadHere);
            define(name.writeName, place & WrittenHere);
        }
    }
    parts.setup = out.size();
    const char *charsetSetup = plan.table.charsetSetup[static_cast<std::size_t>(plan.charset)];
    if (charsetSetup != nullptr)
        out += charsetSetup;
    const char *screenSetup = plan.table.charsetSetup[static_cast<std::size_t>(SourceCharset::Screen)];
    if (plan.screenText && screenSetup != nullptr)
        out += screenSetup;
    if (const char *characterSetup = CharacterSetupOf(plan))
        out += characterSetup;
    parts.origin = out.size();
    if (plan.table.segmentLine != nullptr) {
        out += '\t';
        out += plan.table.segmentLine;
        out += '\n';
    }
    if (plan.table.loadAddressBefore != nullptr && !plan.inSegments) {
        out += plan.table.loadAddressBefore;
        out += hex4(static_cast<unsigned>(plan.start));
        out += plan.table.loadAddressAfter;
    }
    out += '\t';
    out += plan.table.originPrefix;
    out += hex4(static_cast<unsigned>(origin));
    out += '\n';
    parts.items = out.size();
}

// The items, after the header of `used` characters: made once for each of comment lines given
// or not and cross-references wanted or not, so that the usual way (neither) asks nothing of them
// for every item. Returns the characters written in all.
// The items from `from` up to `to` (all of them, but in a file of segments).
template <bool WithComments, bool WithReferences, bool SizesByLabel>
std::size_t WriteItemsOf(SourcePlan &plan, const SourceRemarks &remarks, const SourceOptions &options,
                         const DataView &dataView, std::string &text, std::size_t used, std::size_t from, std::size_t to)
{
    const SourceRemarks &comments = options.commentLines;
    std::size_t nextComment = 0;
    if (WithComments && from > 0)
        nextComment = static_cast<std::size_t>(
            std::lower_bound(comments.begin(), comments.end(), plan.items[from].address,
                             [](const SourceRemark &c, std::int32_t address) { return c.address < address; }) -
            comments.begin());
    std::int32_t nextCommentAt = nextComment < comments.size() ? comments[nextComment].address : AddressSpaceSize;
    // Kept in locals, as the view is: the compiler must assume that a character written might
    // change the plan.
    const std::uint32_t *const references = plan.references.count.data();
    const bool includeBytes = options.includeBytes;
    // Room for a label line and a statement line with a label operand, the comment beside.
    // The buffer's start and size are kept in locals: the compiler must assume that any
    // character written might change the string's own fields.
    // A statement of the analysis of data takes more: a word list of names, a string of numbers.
    const std::size_t lineRoom = (WordsPerStatement + 2) * (plan.longestShortName + 4) + 6 * TextPerStatement + 200;
    char *base = text.data();
    std::size_t size = text.size();
    const StatementView view{plan.templates.data(), DataLinesOf(options.format, plan.state.cpu).data(), plan.state.addressSpace.data(),
                             plan.places, plan.start, static_cast<std::uint32_t>(plan.end - plan.start),
                             plan.labelLineEnd, plan.labelLineLength, plan.table.sizesByLabel};
    RoomGuard guard;
    const auto makeRoom = [&](std::size_t room) {
        guard.Open();
        if (size - used < room) [[unlikely]] {
            // Within the string's room, only what is needed: each character of it is filled
            // before it is written.
            const std::size_t need = used + room;
            text.resize(need <= text.capacity() ? need : std::max(size * 2, need));
            base = text.data();
            size = text.size();
        }
        guard.Close(base + used + room, base + size);
        return base + used;
    };
    // Most items have no name, no remark and no comment: those take the quick way, every
    // statement but data, unless each line shows its bytes.
    const Statement quickBelow = options.includeBytes ? Statement::Instruction : Statement::Data;
    // Room is made for a block of items at a time, so that the quick way asks for none.
    constexpr std::size_t BlockItems = 64;
    WalkedItem *const items = plan.items.get();
    WalkedItem *item = items + from;
    const WalkedItem *const last = items + to;
    while (item < last) {
        const WalkedItem *const blockEnd = item + std::min<std::size_t>(BlockItems, static_cast<std::size_t>(last - item));
        char *out = makeRoom(BlockItems * lineRoom);
        while (item < blockEnd) {
            if (WithComments && item->address >= nextCommentAt) [[unlikely]] {
                for (; nextComment < comments.size() && comments[nextComment].address <= item->address; ++nextComment) {
                    used = static_cast<std::size_t>(out - base);
                    out = makeRoom(static_cast<std::size_t>(blockEnd - item) * lineRoom + comments[nextComment].text.size() + 4);
                    out = PutCommentLine(plan, out, comments[nextComment].text);
                }
                nextCommentAt = nextComment < comments.size() ? comments[nextComment].address : AddressSpaceSize;
            }
            const std::uint8_t place = view.places[item->address];
            // A byte or a word mark alone, with no mark of its kind after it, is a statement of
            // its own that needs no analysis; the item after the last is no data.
            const Statement statement = item->statement;
            // All of it in one condition of bits, so that the compiler makes one branch of it:
            // the kinds of items follow each other as the marks do, at random, but most take
            // the quick way.
            const unsigned alone = static_cast<unsigned>(statement < Statement::Byte) |
                                   static_cast<unsigned>(item[1].statement != statement);
            const unsigned quick = static_cast<unsigned>((place & (NamedItem | HasRemark | LongOperand)) == 0) &
                                   static_cast<unsigned>(statement < quickBelow) & alone;
            if (quick != 0) [[likely]] {
                // An instruction that others refer into says who, on lines above its own.
                if (WithReferences && statement <= Statement::OpcodeData && references[item->address - view.start] != 0) {
                    used = static_cast<std::size_t>(out - base);
                    out = makeRoom(static_cast<std::size_t>(blockEnd - item) * lineRoom + CrossReferenceRoom(plan, *item));
                    out = PutCrossReferenceLines(plan, out, *item);
                }
                out = PutLabelLine(view, out, *item);
                if (item->statement != Statement::OpcodeData) {
                    out = PutStatementSized<SizesByLabel>(view, plan, out, *item);
                } else {
                    out = PutDataLine(view, out, *item);
                }
                ++item;
            } else {
                // Data after a branch: the branch always goes, and the routine ends there.
                if (item > items && view.templates[item[-1].statementTemplate].operand == OperandKind::Branch &&
                    !view.templates[item[-1].statementTemplate].blankAfter &&
                    item[-1].statement == Statement::Instruction && IsDataStatement(item->statement))
                    *out++ = '\n';
                // Data is made statements as the writer comes to it.
                if (item->statement == Statement::Word)
                    GroupWordsAt(items, static_cast<std::size_t>(item - items), to, view.places);
                else if (item->statement == Statement::Byte)
                    GroupBytesAt(items, static_cast<std::size_t>(item - items), to, dataView);
                if (!(place & (NamedItem | HasRemark | LongOperand)) && !includeBytes &&
                    item->statement >= Statement::Bytes) {
                    out = PutRunLabelLine(view, out, *item);
                    // The two kinds that most data takes are spelled here, past the choice of all.
                    out = item->statement == Statement::Words     ? PutWords(plan, out, *item)
                          : item->statement == Statement::Numbers ? PutNumbers(plan, out, *item)
                                                                  : PutGroup(plan, out, *item);
                    *out++ = '\n';
                    item += ItemsCovered(*item);
                    continue;
                }
                const std::string *remark = (place & HasRemark) ? &remarks[plan.remarkIndex[item->address]].text : nullptr;
                used = static_cast<std::size_t>(out - base);
                const std::size_t remarkSize = remark != nullptr ? remark->size() : 0;
                const std::size_t referenceRoom = HasCrossReferences(plan, *item) ? CrossReferenceRoom(plan, *item) : 0;
                out = makeRoom(static_cast<std::size_t>(blockEnd - item) * lineRoom + remarkSize + NamesSize(plan, *item) +
                               referenceRoom);
                out = PutItemInFull(view, plan, out, *item, remark, options.includeBytes);
                item += ItemsCovered(*item);
            }
        }
        used = static_cast<std::size_t>(out - base);
    }
    guard.Open();
    return used;
}

// The label of the range's end, after the last statement, where an address pair builds it.
void PutEndLabel(const SourcePlan &plan, std::string &text)
{
    char label[5] = {'L'};
    PutHex4(label + 1, static_cast<unsigned>(plan.end));
    text.append(label, sizeof label);
    text += plan.table.labelSuffix;
    text += '\n';
}

// `givenMarks` are the marks before the writer made bytes of any code (a BIT skip's opcode, an
// instruction a segment cuts): a text hint counts only on the bytes they mark as data, as a
// saved marks file keeps it, so that the source read back from that file is the same.
void WriteSource(SourcePlan &plan, const SourceNames &given, const SourceRemarks &remarks,
                 const SourceOptions &options, const MarkMap &givenMarks, std::string &text, SourceParts &parts)
{
    Walk(plan, options.addressWords.has_value());
    plan.splitTables = &options.splitTables;
    plan.wordTables = &options.wordTables;
    plan.codePointers = &options.codePointers;
    // A segment's block at its addresses holds no other block.
    static const std::vector<TraceRelocatedBlock> noBlocks;
    plan.relocatedBlocks = plan.inSegments ? &noBlocks : &options.relocatedBlocks;
    plan.operandForms = &options.operandForms;
    if (options.addressWords)
        WordsAsNumbers(plan, *options.addressWords);
    PrepareRelocatedBlocks(plan);
    PlaceNames(plan, given, ZeroPageNames(plan, given), remarks);
    LabelRelocatedBlocks(plan);
    plan.crossReferences = options.crossReferences;
    // A comment line starts a statement, as a label does.
    for (const SourceRemark &comment : options.commentLines)
        plan.places[comment.address] |= Referenced;
    for (const std::uint16_t entry : options.entries)
        if (InRange(plan, entry) && (plan.places[entry] & OffsetMask) == 0)
            plan.places[entry] |= Referenced;
    // Segments are written in the file's order, which the scopes of local labels and the
    // padding before a fixed address, both in address order, cannot follow.
    if (plan.inSegments) {
        LabelSegmentStarts(plan, options.segments);
    } else {
        FindLocalLabels(plan, options);
        plan.layout = FindFixedLayout(plan.items.get(), plan.itemCount, plan.state.addressSpace.data(), plan.places,
                                      plan.start, plan.end);
        for (const std::uint16_t table : options.alignedTables)
            if ((table & 0xFF) == 0 && InRange(plan, table))
                plan.layout.alignedPages[table >> 8] = true;
    }
    const TextHintsInForce resolved = ResolveTextHints(options.textHints, givenMarks, plan.start, plan.end);
    const std::vector<std::uint8_t> &hints = resolved.hints;
    plan.textEnds = resolved.ends;
    plan.textEnds.insert(plan.textEnds.end(), resolved.lengths.begin(), resolved.lengths.end());
    std::sort(plan.textEnds.begin(), plan.textEnds.end());
    plan.textHints = hints.empty() ? nullptr : hints.data();
    plan.screenText |= resolved.screen;
    const DataView dataView{plan.state.addressSpace.data(), plan.places, plan.charset, hints.empty() ? nullptr : hints.data(),
                            !options.includeBytes && options.commentLines.empty()};
    if (plan.crossReferences) {
        FindCrossReferences(plan.items.get(), plan.itemCount, plan.start, plan.end, plan.references);
        plan.referenceRoomPerPlace = CrossReferenceRoomPerPlace(options.format, plan.state.cpu);
    }
    FindCharacterImmediates(plan, dataView);
    const bool comments = !options.commentLines.empty();
    const bool crossReferences = plan.crossReferences;

    // A string that held source before keeps its characters until they are written over, and
    // grows by what the lines need: filling all of its room first would take a tenth of the time
    // of a full image's source.
    std::string header;
    PutHeader(plan, options.headerComments, header, parts);
    std::size_t used = header.size();
    if (text.size() < used + 256)
        text.resize(std::max(text.capacity(), used + static_cast<std::size_t>(plan.end - plan.start) * 12 + 256));
    std::memcpy(text.data(), header.data(), used);

    using Writer = std::size_t (*)(SourcePlan &, const SourceRemarks &, const SourceOptions &, const DataView &,
                                   std::string &, std::size_t, std::size_t, std::size_t);
    // One writer for each of comment lines given or not, cross-references wanted or not, and
    // whether the assembler sizes an operand by its label.
    static constexpr Writer Writers[2][2][2] = {
        {{WriteItemsOf<false, false, false>, WriteItemsOf<false, false, true>},
         {WriteItemsOf<false, true, false>, WriteItemsOf<false, true, true>}},
        {{WriteItemsOf<true, false, false>, WriteItemsOf<true, false, true>},
         {WriteItemsOf<true, true, false>, WriteItemsOf<true, true, true>}}};
    const Writer writer = Writers[comments][crossReferences][plan.table.sizesByLabel];
    if (plan.inSegments) {
        text.resize(used);
        PutBetweenSegments(plan, options.segments, text);
        std::size_t fileAfter = 0;
        int number = 0;
        for (const SourceSegment &segment : options.segments) {
            PutSegmentOpen(plan, segment, ++number, text);
            const auto [from, to] = SegmentItems(plan, segment);
            used = text.size();
            text.resize(text.capacity());
            used = writer(plan, remarks, options, dataView, text, used, from, to);
            text.resize(used);
            fileAfter += SegmentFileBytes(segment);
            PutSegmentClose(plan, segment, number, fileAfter, text);
        }
        return;
    }
    used = writer(plan, remarks, options, dataView, text, used, 0, plan.itemCount);
    text.resize(used);
    if (!plan.localScopes.empty()) {
        char close[16];
        text.append(close, static_cast<std::size_t>(PutLocalScopeClose(plan, close, plan.end) - close));
    }
    if (!plan.relocated.empty())
        PutRelocatedCloseAtEnd(plan, text);
    if (plan.endLabel)
        PutEndLabel(plan, text);
}

// Where the tracer found BIT skips, the state with each skip's opcode a byte mark, so that the
// walk starts the skipped instruction at its own address, and the remarks with what the byte
// does; nullptr where nothing changes.
std::unique_ptr<ProgramState> SkipsAsBytes(const ProgramState &state, const SourceOptions &options, SourceRemarks &remarks)
{
    std::unique_ptr<ProgramState> skipped;
    for (const TraceBitSkip &skip : options.bitSkips) {
        const auto at = static_cast<std::size_t>(skip.at);
        if (skip.at < state.range.RangeStart || skip.at + skip.skipped >= state.range.RangeEnd ||
            state.markMap[at] != MarkKind::Code || state.markMap[at + 1] != MarkKind::Code)
            continue;
        if (!skipped)
            skipped = std::make_unique<ProgramState>(state);
        skipped->markMap[at] = MarkKind::Byte;
        // A remark of the user's wins.
        if (std::none_of(remarks.begin(), remarks.end(), [&](const SourceRemark &r) { return r.address == skip.at; }))
            remarks.push_back({static_cast<std::uint16_t>(skip.at),
                               skip.skipped == 1 ? "BIT, which skips the next byte" : "BIT, which skips the next 2 bytes"});
    }
    std::stable_sort(remarks.begin(), remarks.end(), [](const SourceRemark &a, const SourceRemark &b) { return a.address < b.address; });
    return skipped;
}

} // namespace

void WriteSourceText(const ProgramState &given, const SourceNames &names, const SourceRemarks &givenRemarks,
                     const SourceOptions &options, std::string &text, SourceParts *parts)
{
    SourceRemarks skipRemarks;
    if (!options.bitSkips.empty())
        skipRemarks = givenRemarks;
    const std::unique_ptr<ProgramState> skipped = SkipsAsBytes(given, options, skipRemarks);
    const ProgramState &unsegmented = skipped ? *skipped : given;
    const std::unique_ptr<ProgramState> segmented =
        options.segments.empty() ? nullptr : SegmentsAsItems(unsegmented, options.segments);
    const ProgramState &state = segmented ? *segmented : unsegmented;
    const SourceRemarks &remarks = skipped ? skipRemarks : givenRemarks;
    const AssemblerTable &table = TableOf(options.format);
    SourcePlan plan{.state = state,
                    .table = table,
                    .templates = TemplatesOf(options.format, state.cpu),
                    .steps = StepsOf(options.format, state.cpu),
                    .format = options.format,
                    .start = state.range.RangeStart,
                    .end = state.range.RangeEnd,
                    .charset = options.charset,
                    .prgFile = options.prgFile,
                    .inSegments = !options.segments.empty()};
    plan.byteDirectiveLength = PutText(plan.byteDirective, sizeof plan.byteDirective, {table.byteDirective});
    plan.wordDirectiveLength = PutText(plan.wordDirective, sizeof plan.wordDirective, {table.wordDirective});
    plan.wordSeparatorLength = PutText(plan.wordSeparator, sizeof plan.wordSeparator, {table.wordSeparator});
    char labelLineEnd[8] = {};
    const std::uint8_t labelEndLength = PutText(labelLineEnd + 5, 3, {table.labelSuffix, "\n"});
    std::memcpy(&plan.labelLineEnd, labelLineEnd, sizeof labelLineEnd);
    plan.labelLineLength = static_cast<std::uint8_t>(5 + labelEndLength);
    SourceParts own;
    WriteSource(plan, names, remarks, options, given.markMap, text, parts != nullptr ? *parts : own);
}

std::string SourceText(const ProgramState &state, const SourceNames &names, const SourceRemarks &remarks,
                       const SourceOptions &options)
{
    std::string text;
    WriteSourceText(state, names, remarks, options, text);
    return text;
}

