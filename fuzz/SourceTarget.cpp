// Fuzz target for the source writer: the walk, the plan (names, pairs, tables, covers), the
// analysis of data and the statements, over any image, marks, range and options.
//
// Input layout:
//   bytes 0-1     s, bits 0-15 of RangeStart
//   byte  2       flags: bit 0 is bit 16 of RangeStart; bit 1 makes RangeEnd absolute, bytes
//                 3-4 plus bit 0 of byte 5 as bit 16, otherwise RangeEnd = RangeStart + e (bytes
//                 3-4, masked to 10 bits); both are capped at 65,536, and an end below the start
//                 is the start. Bit 2 fills the image with byte 7 instead of zero; bit 3 runs the
//                 tracer over the range as kelvane-list --trace does, its findings, the words it
//                 knows to hold addresses and its text hints given to the writer; bit 4 gives
//                 the writer a list of address words (the tracer's, then those of the records);
//                 bit 5 gives header comments and says the range came from a PRG; bit 6 adds the
//                 screen text hints of a C64 program; bit 7 adds the names of the machine
//                 chosen by byte 6, bits 3-7
//   byte  5       bit 0 (see above); bits 1-3 the SourceFormat (modulo 5); bit 4 includeBytes;
//                 bit 5 crossReferences; bit 6 adds the machine's names before those of the
//                 records, which then give way to them; bit 7 the records' addresses are absolute
//   byte  6       bits 0-2 the SourceCharset (modulo 5); bits 3-7 the machine (modulo their count)
//   byte  7       fill byte
//   byte  8       n = number of records
//   n x 5 bytes   record: kind (modulo 11), a (16 bits), x, y; an address a is RangeStart + a,
//                 wrapping at $FFFF, unless byte 5 bit 7 makes it absolute:
//                   0 mark x (modulo 3) at a and over the y addresses after it (a word mark at
//                     every other); bit 7 of x writes the map entries alone, no SetMark
//                   1 name at a (bit 7 of y: at a itself even when the records are relative):
//                     text by bits 0-4 of y, a name for writing too by bit 5, only where used
//                     by bit 6; its size x, or (x - $EF) * 4 KiB for x of $F0 and more
//                   2 remark x on the row a (modulo the rows)
//                   3 comment line x above the row a (modulo the rows)
//                   4 text hint from a over x + 1 bytes (to $FFFF at most); y modulo 3: text,
//                     numbers, screen codes
//                   5 split table, low at a, high at a + y (signed), x & $3F entries, bias by
//                     bit 7 of x; its addresses taken into the range
//                   6 word table at a, x & $3F entries, bias by bit 7 of x
//                   7 code pointer, low at a, high at a + x (signed), target a + y * 3 (bit 7 of
//                     y the bias); all taken into the range
//                   8 address word at a
//                   9 header comment x
//                  10 an entry for the tracer at a, as --entry gives one
//   the rest      image bytes from RangeStart upwards, wrapping at $FFFF
//
// Invariants: no crash and no sanitizer report (the writer poisons the room past its estimate
// in sanitized builds, so a line longer than its estimate is reported where it is written);
// the program state stays as it was; the text ends with a line end and holds no NUL; the same
// input written again into the string of the last input gives the same text.

#include "AddressWords.h"
#include "FuzzCheck.h"
#include "Listing.h"
#include "PlatformNames.h"
#include "PlatformSourceNames.h"
#include "ScreenText.h"
#include "SourceHints.h"
#include "SourceWriter.h"
#include "Trace.h"
#include "TraceVectors.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Names as label files give them: plain, reserved words and mnemonics of some assembler,
// local-looking, the writer's own label spelling, alike but for case, long, odd characters.
const char *const NameTexts[] = {
    "start", "loop", "a", "X", "lda", "ORA", "_under", "@local", ".dot", "1digit", "name-dash",
    "L1000", "Lffff", "dup", "Dup", "DUP", "sreg", "__STARTUP_LOAD__", "__BSS_SIZE__", "ptr1",
    "caf\xC3\xA9", "x:y", "a+b", "hi>lo", "*", "CHROUT",
    "a_name_of_exactly_sixty_four_characters_so_it_stays_short_enough",
    "a_name_of_sixty_five_characters_that_is_one_too_long_for_the_quic",
    "a_very_long_name_that_goes_on_and_on_past_every_line_room_the_writer_keeps_for_names_"
    "of_ordinary_length_and_then_some_more",
    nullptr, nullptr, nullptr, // a name made of the address
};
constexpr std::size_t NameTextCount = sizeof NameTexts / sizeof NameTexts[0];

// Remarks and comment lines: empty, blank, the comment character, quotes, control characters, long.
const char *const RemarkTexts[] = {
    "", "   ", "init", " lead", "\ttab", "a ; b  ", "\"quoted\" 'and'", "back\\slash", "*=$1000",
    "\x01\x7F", "caf\xC3\xA9", "}{;:", nullptr, // long
};
constexpr std::size_t RemarkTextCount = sizeof RemarkTexts / sizeof RemarkTexts[0];

std::string RemarkText(std::uint32_t selector)
{
    const char *text = RemarkTexts[selector % RemarkTextCount];
    return text != nullptr ? std::string(text) : std::string(300 + selector % 7, 'r');
}

std::string NameText(std::uint32_t selector, std::uint16_t address)
{
    const char *text = NameTexts[selector % NameTextCount];
    if (text != nullptr)
        return text;
    char made[16];
    std::snprintf(made, sizeof made, selector & 1 ? "n%04X" : "L%04X", address);
    return made;
}

struct Reader {
    const std::uint8_t *data;
    std::size_t size;
    std::uint32_t At(std::size_t i) const { return i < size ? data[i] : 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Reader in{data, size};
    const std::uint32_t flags = in.At(2);
    const std::uint32_t options5 = in.At(5);
    const std::uint32_t options6 = in.At(6);
    std::int32_t start = static_cast<std::int32_t>(in.At(0) | (in.At(1) << 8) | ((flags & 1) << 16));
    std::int32_t end;
    if (flags & 2)
        end = static_cast<std::int32_t>(in.At(3) | (in.At(4) << 8) | ((options5 & 1) << 16));
    else
        end = start + static_cast<std::int32_t>((in.At(3) | (in.At(4) << 8)) & 0x3FF);
    start = std::min(start, AddressSpaceSize);
    end = std::clamp(end, start, AddressSpaceSize);
    const std::int32_t length = end - start;

    static auto state = std::make_unique<ProgramState>();
    state->addressSpace.fill(flags & 4 ? static_cast<std::uint8_t>(in.At(7)) : 0);
    state->markMap.fill(MarkKind::Code);
    state->range = {start, end};
    state->selectedAddress = -1;

    const bool absolute = (options5 & 0x80) != 0;
    const auto addressOf = [&](std::uint32_t a) {
        return static_cast<std::uint16_t>(absolute ? a : (static_cast<std::uint32_t>(start) + a) & 0xFFFF);
    };
    // Into the range, for the tracer's findings, which lie inside it.
    const auto inRange = [&](std::int64_t a) {
        return static_cast<std::int32_t>(start + ((a % length) + length) % length);
    };

    const std::uint32_t records = in.At(8);
    std::size_t at = 9;
    const std::size_t imageAt = std::min(size, at + 5 * static_cast<std::size_t>(records));
    for (std::size_t i = 0; imageAt + i < size && i < static_cast<std::size_t>(AddressSpaceSize); ++i)
        state->addressSpace[static_cast<std::size_t>((start + static_cast<std::int64_t>(i)) & 0xFFFF)] = data[imageAt + i];

    SourceNames names;
    SourceOptions options;
    options.format = static_cast<SourceFormat>(((options5 >> 1) & 7) % SourceFormatCount);
    options.includeBytes = (options5 & 0x10) != 0;
    options.crossReferences = (options5 & 0x20) != 0;
    options.charset = static_cast<SourceCharset>((options6 & 7) % SourceCharsetCount);
    options.prgFile = (flags & 0x20) != 0;
    std::vector<std::uint16_t> addressWords;
    std::vector<std::pair<std::uint32_t, std::string>> remarkRows, commentRows;
    std::vector<std::pair<MarkKind, std::int32_t>> givenMarks;

    const auto addName = [&](std::uint32_t a, std::uint32_t x, std::uint32_t y) {
        const std::uint16_t address = y & 0x80 ? static_cast<std::uint16_t>(a) : addressOf(a);
        std::string problem;
        if (!AddSourceName(names, address, NameText(y & 0x1F, address), problem))
            return;
        SourceName &name = names.entries.back();
        if (name.address != address)
            return; // the address had a name: it keeps it
        name.size = static_cast<std::uint16_t>(x < 0xF0 ? x : std::min<std::uint32_t>((x - 0xEF) * 4096, 0xFFFF));
        name.onlyWhereUsed = (y & 0x40) != 0;
        if (y & 0x20)
            name.writeName = NameText((y & 0x1F) + 7, address) + "_w";
    };
    // Marks first: the tracer's marks, then these on top, as the lister applies them.
    for (std::uint32_t r = 0; r < records && at + 5 <= size; ++r, at += 5) {
        const std::uint32_t kind = data[at] % 11, a = data[at + 1] | (data[at + 2] << 8), x = data[at + 3],
                            y = data[at + 4];
        if (kind == 0) {
            const auto mark = static_cast<MarkKind>((x & 0x7F) % 3);
            for (std::uint32_t k = 0; k <= y; k += mark == MarkKind::Word ? 2 : 1)
                if (x & 0x80)
                    state->markMap[addressOf(a + k)] = mark;
                else
                    givenMarks.push_back({mark, addressOf(a + k)});
        }
    }
    for (const auto &[kind, address] : givenMarks)
        SetMark(state->markMap, address, kind);

    // The tracer, as the lister runs it: its marks, then the marks given on top.
    std::string platform;
    if (flags & 0x80) {
        const auto machines = Platforms();
        platform = machines[(options6 >> 3) % machines.size()]->name;
    }
    TraceFindings findings;
    if ((flags & 8) && length > 0) {
        TraceInput input;
        for (std::size_t r = 0, e = 9; r < records && e + 5 <= size; ++r, e += 5)
            if (data[e] % 11 == 10)
                input.entries.push_back(addressOf(data[e + 1] | (data[e + 2] << 8)));
        AddTraceVectors(input, platform, *state);
        findings = TraceProgram(*state, input);
        for (const auto &[kind, address] : givenMarks)
            SetMark(state->markMap, address, kind);
        if (flags & 0x10)
            addressWords = KnownAddressWords(*state, input, findings, MarksFile{}, givenMarks);
        std::vector<SourceTextHint> traced = BasicTextHints(*state);
        const std::vector<SourceTextHint> inlineText = InlineTextHints(findings.inlineData);
        traced.insert(traced.end(), inlineText.begin(), inlineText.end());
        options.textHints.insert(options.textHints.begin(), traced.begin(), traced.end());
    }
    options.splitTables = findings.splitTables;
    options.wordTables = findings.wordTables;
    options.codePointers = findings.codePointers;
    options.bitSkips = findings.bitSkips;
    if (flags & 0x40) {
        const std::vector<SourceTextHint> screen = C64ScreenTextHints(*state);
        options.textHints.insert(options.textHints.begin(), screen.begin(), screen.end());
    }

    if (!platform.empty() && (options5 & 0x40))
        AddPlatformNames(names, platform, state.get());
    at = 9;
    for (std::uint32_t r = 0; r < records && at + 5 <= size; ++r, at += 5) {
        const std::uint32_t kind = data[at] % 11, a = data[at + 1] | (data[at + 2] << 8), x = data[at + 3],
                            y = data[at + 4];
        switch (kind) {
        case 1:
            addName(a, x, y);
            break;
        case 2:
            remarkRows.push_back({a, RemarkText(x)});
            break;
        case 3:
            commentRows.push_back({a, RemarkText(x)});
            break;
        case 4: {
            const std::uint16_t first = addressOf(a);
            const auto last = static_cast<std::uint16_t>(std::min<std::uint32_t>(first + x, 0xFFFF));
            options.textHints.push_back({first, last, y % 3 != 1, y % 3 == 2});
            break;
        }
        case 5:
            if (length > 0) {
                const std::int32_t low = inRange(addressOf(a) - start);
                const std::int32_t high = inRange(low - start + static_cast<std::int8_t>(y));
                options.splitTables.push_back({low, high, static_cast<std::int32_t>(x & 0x3F), static_cast<std::int32_t>(x >> 7)});
            }
            break;
        case 6:
            if (length > 0)
                options.wordTables.push_back(
                    {inRange(addressOf(a) - start), static_cast<std::int32_t>(x & 0x3F), static_cast<std::int32_t>(x >> 7)});
            break;
        case 7:
            if (length > 0) {
                const std::int32_t low = inRange(addressOf(a) - start);
                options.codePointers.push_back({low, inRange(low - start + static_cast<std::int8_t>(x)),
                                                inRange(low - start + (y & 0x7F) * 3), static_cast<std::int32_t>(y >> 7)});
            }
            break;
        case 8:
            addressWords.push_back(addressOf(a));
            break;
        case 9:
            options.headerComments.push_back(RemarkText(x));
            break;
        case 10: {
            // An operand's form, most of them fitting: the target the operand's value (or a whole
            // address whose half it is) less a small offset.
            const std::uint16_t address = addressOf(a);
            const auto form = static_cast<OperandForm>(x % 7);
            const std::int32_t value = OperandOfItemAt(*state, address).value;
            const std::int32_t whole = form == OperandForm::Low ? value | static_cast<std::int32_t>(y) << 8
                                       : form == OperandForm::High ? value << 8 | static_cast<std::int32_t>(y)
                                                                   : value;
            const std::int32_t offset = static_cast<std::int32_t>(x >> 6) - 1;
            options.operandForms.push_back({address, form, whole - offset, offset});
            break;
        }
        default:
            break;
        }
    }
    // The tracer's lists come in address order of their first field.
    std::stable_sort(options.splitTables.begin(), options.splitTables.end(),
                     [](const TraceSplitTable &p, const TraceSplitTable &q) { return p.low < q.low; });
    std::stable_sort(options.wordTables.begin(), options.wordTables.end(),
                     [](const TraceWordTable &p, const TraceWordTable &q) { return p.start < q.start; });
    std::stable_sort(options.codePointers.begin(), options.codePointers.end(),
                     [](const TraceCodePointer &p, const TraceCodePointer &q) { return p.low < q.low; });
    if (flags & 0x10)
        options.addressWords = addressWords;
    if (!platform.empty() && !(options5 & 0x40))
        AddPlatformNames(names, platform, state.get());
    if (flags & 0x20)
        options.headerComments.push_back("from a fuzz input");

    // Remarks and comment lines go on rows, as the lister puts them; comment lines in address order.
    static Listing rows;
    BuildListingRows(*state, rows);
    SourceRemarks remarks;
    if (!rows.empty()) {
        for (const auto &[row, text] : remarkRows)
            remarks.push_back({static_cast<std::uint16_t>(RowAddress(rows[row % rows.size()])), text});
        for (const auto &[row, text] : commentRows)
            options.commentLines.push_back({static_cast<std::uint16_t>(RowAddress(rows[row % rows.size()])), text});
        std::stable_sort(options.commentLines.begin(), options.commentLines.end(),
                         [](const SourceRemark &p, const SourceRemark &q) { return p.address < q.address; });
    }

    static auto before = std::make_unique<ProgramState>();
    *before = *state;
    const std::string text = SourceText(*state, names, remarks, options);
    FUZZ_CHECK(std::memcmp(before->addressSpace.data(), state->addressSpace.data(), AddressSpaceSize) == 0 &&
                   before->markMap == state->markMap && before->range.RangeStart == state->range.RangeStart &&
                   before->range.RangeEnd == state->range.RangeEnd && before->selectedAddress == state->selectedAddress,
               "writing the source changes no state");
    FUZZ_CHECK(!text.empty() && text.back() == '\n', "the text ends with a line end");
    FUZZ_CHECK(text.find('\0') == std::string::npos, "the text holds no NUL");

    // Once more into the string of the last input, whose room is used again.
    static std::string last;
    WriteSourceText(*state, names, remarks, options, last);
    FUZZ_CHECK(last == text, "the same input gives the same text");
    // KELVANE_FUZZ_VERBOSE=text shows the text too.
    static const char *const verbose = std::getenv("KELVANE_FUZZ_VERBOSE");
    if (verbose != nullptr)
        std::printf("  range %05X-%05X, %s, %zu names, %zu characters\n%s", static_cast<unsigned>(start),
                    static_cast<unsigned>(end), std::string(SourceFormatName(options.format)).c_str(),
                    names.entries.size(), text.size(), std::strcmp(verbose, "text") == 0 ? text.c_str() : "");
    return 0;
}
