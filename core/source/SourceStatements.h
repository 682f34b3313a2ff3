#pragma once
// The statements of the source as the writer spells them from the plan: the quick ones, made
// alike with no branch on the bytes (inline here, for the writer's loop), and the statements of
// data, tables, halves of addresses and the item written in full.

#include "HexText.h"
#include "SourcePlan.h"
#include "StatementPieces.h"

#include <cstring>
#include <string>

// An operand that has a name: in the range, the label of its item plus `offset`; outside it, the
// name that covers it, plus how far into the name it lies (`CINV+1`). A byte after a zero-page
// name that the program does not use as a pointer is its number, of `numberLength` characters.
char *PutNamed(const SourcePlan &plan, char *out, std::int32_t label, unsigned offset, bool writes,
               unsigned numberLength);

// What the statements read, copied out of the plan into the writer's own frame, for the
// reason the walk has its own.
struct StatementView {
    const StatementTemplate *templates;
    const DataLine *dataLines;
    const std::uint8_t *image;
    const std::uint8_t *places;
    std::int32_t start;
    std::uint32_t size; // of the range
    std::uint64_t labelLineEnd;
    std::uint32_t labelLineLength;
    bool sizesByLabel;
};

// The references to the bytes that an item of each length covers, in the places of four
// addresses read as one word.
constexpr std::uint32_t ReferencesOfLength[4] = {0, Referenced, Referenced * 0x0101U, Referenced * 0x010101U};

// The writer's label of `address` and the end of its line (`labelLineEnd`, as the plan keeps
// it), as they lie in memory: "Lhhhh", the suffix and LF.
inline std::uint64_t LabelLineText(unsigned address, std::uint64_t labelLineEnd)
{
    return 'L' | std::uint64_t{Hex4Text(address)} << 8 | labelLineEnd;
}

// The writer's own label on a line of its own where the program refers to any byte of the
// item: written always, and kept only where it is wanted.
[[gnu::always_inline]] inline char *PutLabelLine(const StatementView &view, char *out, const WalkedItem &item)
{
    std::uint32_t places = 0;
    std::memcpy(&places, view.places + item.address, sizeof places);
    const std::uint64_t line = LabelLineText(item.address, view.labelLineEnd);
    std::memcpy(out, &line, sizeof line);
    return out + ((places & ReferencesOfLength[item.length]) != 0 ? view.labelLineLength : 0);
}

// Every statement but data of several bytes: an instruction with a text, a byte, a word, its
// line's end included. Its operand is a label (plus an offset) inside the range, a name where
// there is one, otherwise a number, or a value. These are made alike, with no branch on the
// bytes, which are as good as random to the processor; only a given name is copied apart.
template <bool SizesByLabel>
[[gnu::always_inline]] inline char *PutStatementSized(const StatementView &view, const SourcePlan &plan, char *out,
                                                      const WalkedItem &item)
{
    const StatementTemplate &t = view.templates[item.statementTemplate];
    const std::int32_t operand = item.operand;
    const unsigned place = item.operandPlace;
    // One comparison, and masks rather than choices, so that the compiler makes no branches
    // of them: whether an operand is an address in the range or not is as good as random.
    const unsigned inRange = static_cast<std::uint32_t>(operand - view.start) < view.size;
    const unsigned inRangeMask = 0U - inRange;
    const unsigned offset = place & OffsetMask & inRangeMask;
    const std::int32_t label = operand - static_cast<std::int32_t>(offset);
    // The assembler picks the shortest encoding it can see; where that is not the one in the
    // image, the size is forced: an absolute operand that it would size as zero page (by the
    // address, or by the label written for it, as the table says), and a zero-page operand
    // written as a label, which the assembler may meet before its definition (names outside
    // the range are constants defined at the top, before any use).
    const std::int32_t sizedBy = SizesByLabel ? label : operand;
    const unsigned small = sizedBy < 0x100;
    const unsigned force = (t.forceWhen & (inRange | small << 1)) != 0;
    std::memcpy(out, t.heads[force], sizeof t.heads[force]);
    out += t.headLengths[force];
    const char *const tail = t.tails[force];
    const unsigned tailLength = t.tailLengths[force];

    if (place & NamedItem) [[unlikely]] {
        out = PutNamed(plan, out, label, offset, WritesOperand(plan.state.cpu, item.statementTemplate), t.numberLength);
    } else {
        // A label, "L" and its four digits, with the offset after it; or a number or a value,
        // "$" and four digits or the last two.
        const std::uint64_t digits = Hex4Text(static_cast<unsigned>(label)) >> (NumberShift(t) & ~inRangeMask);
        const std::uint64_t lead = '$' + (('L' - '$') & inRangeMask);
        const std::uint64_t text = lead | digits << 8 | (std::uint64_t{'+'} | std::uint64_t{'0' + offset} << 8) << 40;
        const unsigned labelLength = 5 + 2 * (offset != 0);
        out = PutWord(out, text, (labelLength & inRangeMask) | (t.numberLength & ~inRangeMask));
    }
    std::memcpy(out, tail, sizeof t.tails[0]);
    return out + tailLength;
}

// The same, for the assembler of the view.
[[gnu::always_inline]] inline char *PutStatement(const StatementView &view, const SourcePlan &plan, char *out,
                                                 const WalkedItem &item)
{
    return view.sizesByLabel ? PutStatementSized<true>(view, plan, out, item) : PutStatementSized<false>(view, plan, out, item);
}

// The line of an opcode that no text gives, its line's end included.
[[gnu::always_inline]] inline char *PutDataLine(const StatementView &view, char *out, const WalkedItem &item)
{
    const unsigned b0 = view.image[item.address];
    const unsigned b1 = view.image[(item.address + 1U) & 0xFFFF];
    const unsigned b2 = view.image[(item.address + 2U) & 0xFFFF];
    const DataLine &line = view.dataLines[b0];
    std::memcpy(out, line.text, sizeof line.text);
    std::memcpy(out + line.opcodeAt, &HexPairs[b0], 2);
    std::memcpy(out + line.byteAt[0], &HexPairs[b1], 2);
    std::memcpy(out + line.byteAt[1], &HexPairs[b2], 2);
    const std::uint32_t digits = Hex4Text(b1 | b2 << 8) >> line.digitShift;
    std::memcpy(out + line.digitsAt, &digits, sizeof digits);
    out += line.digitsAt + line.digitCount;
    const StatementTemplate &t = view.templates[b0];
    std::memcpy(out, t.tails[0], sizeof t.tails[0]);
    return out + t.tailLengths[0];
}

// The label line of a statement of the analysis of data: a reference to it is one to its first
// item, for any later one starts a statement of its own.
inline char *PutRunLabelLine(const StatementView &view, char *out, const WalkedItem &item)
{
    WalkedItem first = item;
    first.length = item.statement == Statement::Words ? 2 : 1;
    return PutLabelLine(view, out, first);
}

// The operand of one word of a word list, as PutStatement writes the operand of a word mark.
inline char *PutWordOperand(const SourcePlan &plan, char *out, const WalkedItem &word)
{
    const bool inRange = InRange(plan, word.operand);
    const unsigned offset = inRange ? word.operandPlace & OffsetMask : 0U;
    const std::int32_t label = word.operand - static_cast<std::int32_t>(offset);
    if (word.operandPlace & NamedItem) [[unlikely]]
        return PutNamed(plan, out, label, offset, false, 5);
    // Put together in a word, as the quick way does, with no branch on the offset.
    const std::uint64_t text = static_cast<std::uint64_t>(inRange ? 'L' : '$') |
                               std::uint64_t{Hex4Text(static_cast<unsigned>(label))} << 8 |
                               (std::uint64_t{'+'} | std::uint64_t{'0' + offset} << 8) << 40;
    return PutWord(out, text, 5 + 2 * (offset != 0));
}

// A word list, its tab first: `.word L0812,CINV+1`.
inline char *PutWords(const SourcePlan &plan, char *out, const WalkedItem &item)
{
    *out++ = '\t';
    out = PutPadded(out, plan.wordDirective, plan.wordDirectiveLength);
    *out++ = ' ';
    out = PutWordOperand(plan, out, item);
    const WalkedItem *const end = &item + item.length / 2U;
    for (const WalkedItem *word = &item + 1; word < end; ++word) {
        std::memcpy(out, plan.wordSeparator, sizeof plan.wordSeparator);
        out = PutWordOperand(plan, out + plan.wordSeparatorLength, *word);
    }
    return out;
}

// A short run of numbers, its tab first, which starts a statement again under its label at
// every byte the program refers to.
char *PutNumbers(const SourcePlan &plan, char *out, const WalkedItem &item);

// The bytes of an item as data, its tab first.
char *PutBytes(const SourcePlan &plan, char *out, const WalkedItem &item);

// Whether data bytes are an instruction that lies whole in the range, written in the comment;
// that instruction's text, and the end of it.
bool HasDataInstruction(const SourcePlan &plan, const WalkedItem &item);
char *PutDataInstruction(const SourcePlan &plan, char *out, const WalkedItem &item);

// The length of the names an item's lines may hold: its own and its operand's.
std::size_t NamesSize(const SourcePlan &plan, const WalkedItem &item);

// An immediate load of one half of an address: `lda #<name`, `ldx #>L0812`.
char *PutHalf(const SourcePlan &plan, char *out, const WalkedItem &item);

// An entry of a table of addresses: `.byte <name`, `.byte >(name-1)`, `.word name-1`.
char *PutTableEntry(const SourcePlan &plan, char *out, const WalkedItem &item);

// A statement of the analysis of data: several bytes, a fill, a word list or a string.
char *PutGroup(const SourcePlan &plan, char *out, const WalkedItem &item);

// "; TEXT" on a line of its own, the characters a comment cannot hold as blanks.
char *PutCommentLine(const SourcePlan &plan, char *out, const std::string &text);

// An item with whatever the quick way leaves out: a name for its label, a statement of data,
// a comment of its bytes, its instruction or a remark. The view is taken by value: the caller's
// own, once its address is given away, would be read again after every character written.
char *PutItemInFull(StatementView view, SourcePlan &plan, char *out, const WalkedItem &item,
                    const std::string *remark, bool includeBytes);
