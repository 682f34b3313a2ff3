#include "SourceStatements.h"

#include "CharacterImmediates.h"
#include "CrossReferenceLines.h"
#include "LocalLabels.h"
#include "OperandFormStatements.h"
#include "RelocatedBlocks.h"
#include "TextRuns.h"
#include "TextStatements.h"

char *PutNamed(const SourcePlan &plan, char *out, std::int32_t label, unsigned offset, bool writes,
               unsigned numberLength)
{
    if (label < 0x100 && plan.pointerCover[static_cast<std::size_t>(label)] == PointerCover::Unsure) {
        *out++ = '$';
        return (numberLength == 3 ? PutHex2(out, static_cast<unsigned>(label)) : PutHex4(out, static_cast<unsigned>(label)));
    }
    const SourceName &name = NamedAt(plan, label);
    // Inside the range a name is a label, which has its one name whatever the instruction does.
    const bool writeName = writes && !name.writeName.empty() && !InRange(plan, label);
    out = Put(out, writeName ? name.writeName : name.name);
    const unsigned past = offset + static_cast<unsigned>(label - name.address);
    if (past != 0) {
        *out++ = '+';
        out = PutDecimal(out, past);
    }
    return out;
}

// A run of numbers: a new statement under its label at every byte the program refers to.
// Both ways are written, and the one that holds is kept, for a reference is as good as random.
char *PutNumbers(const SourcePlan &plan, char *out, const WalkedItem &item)
{
    *out++ = '\t';
    out = PutByteList(plan, out, item.address, item.address + 1);
    const std::int32_t end = item.address + item.length;
    for (std::int32_t at = item.address + 1; at < end; ++at) {
        char *const apart = out + 1 + plan.labelLineLength;
        const std::uint64_t line = LabelLineText(static_cast<unsigned>(at), plan.labelLineEnd);
        out[0] = '\n';
        std::memcpy(out + 1, &line, sizeof line);
        *apart = '\t';
        char *const after = PutPadded(apart + 1, plan.byteDirective, plan.byteDirectiveLength);
        const std::size_t referenced = (plan.places[at] & Referenced) != 0;
        out += static_cast<std::size_t>(after - out) & (0 - referenced);
        out[0] = static_cast<char>(',' - (',' - ' ') * referenced);
        out[1] = '$';
        out = PutHex2(out + 2, Read(plan, at));
    }
    return out;
}

char *PutBytes(const SourcePlan &plan, char *out, const WalkedItem &item)
{
    *out++ = '\t';
    return PutByteList(plan, out, item.address, item.address + item.length);
}

// Whether data bytes are an instruction that lies whole in the range, written in the comment.
bool HasDataInstruction(const SourcePlan &plan, const WalkedItem &item)
{
    const MarkKind mark = plan.state.markMap[static_cast<std::size_t>(item.address)];
    return mark == MarkKind::Code &&
           item.length == ItemLengths(plan.state.cpu)[static_cast<std::size_t>(MarkKind::Code)][Read(plan, item.address)];
}

// That instruction's text; the end of it. Every piece is copied at its full size, for a copy
// of a length known only at run time is a call, and the line has room past its end.
char *PutDataInstruction(const SourcePlan &plan, char *out, const WalkedItem &item)
{
    const unsigned opcode = Read(plan, item.address);
    const StatementTemplate &t = plan.templates[opcode];
    std::memcpy(out, t.heads[0] + 1, sizeof t.heads[0] - 1);
    out += t.headLengths[0] - 1U;
    if (t.operand != OperandKind::None) {
        const unsigned b1 = Read(plan, item.address + 1);
        unsigned value = b1 | Read(plan, item.address + 2) << 8;
        if (t.operand == OperandKind::Branch)
            value = static_cast<unsigned>(item.address + 2 + static_cast<std::int8_t>(b1)) & 0xFFFF;
        if (t.operand == OperandKind::BitBranch) {
            value = static_cast<unsigned>(item.address + 3 + static_cast<std::int8_t>(value >> 8)) & 0xFFFF;
            *out++ = '$';
            out = PutHex2(out, b1);
            *out++ = ',';
        }
        const bool two = t.operand == OperandKind::Value || t.operand == OperandKind::ZeroPageAddress;
        *out++ = '$';
        out = PutHex4(out, two ? b1 << 8 : value) - (two ? 2 : 0);
        std::memcpy(out, t.tails[0], sizeof t.tails[0]);
        out += t.tailLengths[0] - 1U - t.blankAfter;
    }
    return out;
}

// The length of the names an item's lines may hold: its own and its operand's.
std::size_t NamesSize(const SourcePlan &plan, const WalkedItem &item)
{
    std::size_t size = 0;
    if (plan.places[item.address] & NamedItem)
        size += NamedAt(plan, item.address).name.size();
    if (item.operandPlace & NamedItem)
        size += OperandNameSize(plan, item);
    return size;
}

// An immediate load of one half of an address: `lda #<name`, `ldx #>L0812`, and where the
// address lies past the start of its item or name, with the offset in the assembler's brackets,
// since some take `>L0812+3` as `(>L0812)+3`: `lda #<(L0812+3)`, `ldx #>(buf+256)`.
char *PutHalf(const SourcePlan &plan, char *out, const WalkedItem &item)
{
    const StatementTemplate &t = plan.templates[item.statementTemplate];
    std::memcpy(out, t.heads[0], sizeof t.heads[0]);
    out += t.headLengths[0];
    *out++ = item.statement == Statement::LowHalf ? plan.table.lowByteOperator : plan.table.highByteOperator;
    const std::int32_t value = item.operand;
    // As PairAt found the place: a name, the end of one, or else a label (the range's end too).
    const SourceName *name = CoveringName(plan, value);
    if (name == nullptr && !InRange(plan, value))
        name = NameEndingAt(plan, value);
    const std::int32_t base = name != nullptr ? name->address
                              : InRange(plan, value) ? value - (item.operandPlace & OffsetMask)
                                                     : value;
    if (base != value)
        *out++ = plan.table.groupOpen;
    if (name != nullptr) {
        out = Put(out, name->name);
    } else {
        *out++ = 'L';
        out = PutHex4(out, static_cast<unsigned>(base));
    }
    if (base != value) {
        *out++ = '+';
        out = PutDecimal(out, static_cast<unsigned>(value - base));
        *out++ = plan.table.groupClose;
    }
    std::memcpy(out, t.tails[0], sizeof t.tails[0]);
    return out + t.tailLengths[0] - 1; // the line's end is the caller's
}


// An entry of a table of addresses: `.byte <name`, `.byte >(name-1)`, `.word name-1`.
char *PutTableEntry(const SourcePlan &plan, char *out, const WalkedItem &item)
{
    const Statement kind = item.statement;
    *out++ = '\t';
    if (kind == Statement::WordLessOne) {
        out = PutPadded(out, plan.wordDirective, plan.wordDirectiveLength);
        *out++ = ' ';
    } else {
        out = PutPadded(out, plan.byteDirective, plan.byteDirectiveLength);
        *out++ = ' ';
        *out++ = kind == Statement::LowOf || kind == Statement::LowOfLessOne ? plan.table.lowByteOperator
                                                                             : plan.table.highByteOperator;
    }
    const bool lessOne = kind == Statement::LowOfLessOne || kind == Statement::HighOfLessOne || kind == Statement::WordLessOne;
    const bool parenthesised = lessOne && kind != Statement::WordLessOne;
    if (parenthesised)
        *out++ = '(';
    out = PutWordOperand(plan, out, item);
    if (lessOne)
        out = Put(out, "-1");
    if (parenthesised)
        *out++ = ')';
    return out;
}

// A fill of its own count; or one that pads up to an address the program needs fixed, so that
// it shrinks as the code before it grows: up to the address itself, or up to the next page's
// first byte, after a fill of the whole pages where the gap holds some.
char *PutFill(const SourcePlan &plan, char *out, const WalkedItem &item)
{
    const std::int32_t end = item.address + item.length;
    const GapEnd gap = GapEndAt(plan.layout, end);
    const unsigned count = gap == GapEnd::Count       ? item.length
                           : gap == GapEnd::PageStart ? item.length & ~0xFFU
                                                      : 0;
    const unsigned value = Read(plan, item.address);
    if (gap == GapEnd::Count || count != 0) {
        *out++ = '\t';
        out = Put(out, plan.table.fillDirective);
        *out++ = ' ';
        out = PutDecimal(out, count);
        out = Put(out, ", $");
        out = PutHex2(out, value);
        if (gap == GapEnd::Count)
            return out;
        *out++ = '\n';
    }
    *out++ = '\t';
    if (gap == GapEnd::PageStart) {
        out = Put(out, plan.table.pageAlign);
    } else {
        out = Put(out, plan.table.fillDirective);
        out = Put(out, " $");
        out = PutHex4(out, static_cast<unsigned>(end));
        *out++ = '-';
        out = Put(out, plan.table.programCounter);
        out = Put(out, ", ");
    }
    *out++ = '$';
    return PutHex2(out, value);
}

// A statement of the analysis of data: several bytes, a fill, a word list or a string. `words`
// are the items of a word list.
char *PutGroup(const SourcePlan &plan, char *out, const WalkedItem &item)
{
    switch (item.statement) {
    case Statement::Fill:
        return PutFill(plan, out, item);
    case Statement::Words:
        return PutWords(plan, out, item);
    case Statement::Text:
    case Statement::AsciiText:
    case Statement::ScreenText:
        return PutTextStatement(plan, out, item);
    case Statement::Numbers:
        return PutNumbers(plan, out, item);
    default:
        return PutBytes(plan, out, item);
    }
}

// "; TEXT" on a line of its own, the characters a comment cannot hold as blanks.
char *PutCommentLine(const SourcePlan &plan, char *out, const std::string &text)
{
    *out++ = ';';
    *out++ = ' ';
    for (char c : text)
        *out++ = plan.table.commentRefuses.find(c) != std::string_view::npos ? ' ' : c;
    *out++ = '\n';
    return out;
}

// BBR or BBS: the zero-page address that it tests as a number (no assembler sizes it as
// anything but a byte), a comma and the target, as any operand's label.
char *PutBitBranch(const SourcePlan &plan, char *out, const WalkedItem &item)
{
    const StatementTemplate &t = plan.templates[item.statementTemplate];
    std::memcpy(out, t.heads[0], sizeof t.heads[0]);
    out += t.headLengths[0];
    *out++ = '$';
    out = PutHex2(out, Read(plan, item.address + 1));
    *out++ = ',';
    if ((item.operandPlace & LocalLabel) && plan.table.localLeader != '\0')
        return PutLocalLabel(plan, out, item);
    return PutWordOperand(plan, out, item);
}

char *PutItemInFull(StatementView view, SourcePlan &plan, char *out, const WalkedItem &item,
                    const std::string *remark, bool includeBytes)
{
    const bool group = item.statement >= Statement::Bytes;
    const TraceRelocatedBlock *block = plan.relocated.empty() ? nullptr : RelocatedBlockAt(plan, item.address);
    // The scope of a routine's local labels opens before a local label, after a global one.
    const bool scopes = !plan.localScopes.empty();
    const bool localLabel = (view.places[item.address] & LocalLabel) != 0;
    if (scopes)
        out = PutLocalScopeClose(plan, out, item.address);
    if (scopes && localLabel)
        out = PutLocalScopeOpen(plan, out, item.address);
    if (!plan.relocated.empty())
        out = PutRelocatedClose(plan, out, item.address);
    if (HasCrossReferences(plan, item))
        out = PutCrossReferenceLines(plan, out, item);
    if (block != nullptr && item.address != block->source) {
        // Inside a block for its run address, the label is the run address's.
    } else if (view.places[item.address] & NamedItem) {
        out = Put(out, NameAt(plan, item.address));
        out = Put(out, plan.table.labelSuffix);
        *out++ = '\n';
    } else {
        if (localLabel && plan.table.localLeader != '\0')
            *out++ = plan.table.localLeader;
        out = group ? PutRunLabelLine(view, out, item) : PutLabelLine(view, out, item);
    }
    if (scopes && !localLabel)
        out = PutLocalScopeOpen(plan, out, item.address);
    if (block != nullptr)
        out = PutRelocatedOpen(plan, out, item.address);
    const char *lineStart = out;
    bool withInstruction = false;
    // The operand as the instruction's bytes hold it, where the plan may have moved it.
    const std::int32_t writtenOperand = static_cast<std::int32_t>(Read(plan, item.address + 1) | Read(plan, item.address + 2) << 8);
    if (group) {
        out = PutGroup(plan, out, item);
    } else if (item.statement == Statement::LowHalf || item.statement == Statement::HighHalf) {
        out = PutHalf(plan, out, item);
    } else if (item.statement >= Statement::LowOf && item.statement <= Statement::WordLessOne) {
        out = PutTableEntry(plan, out, item);
    } else if (item.statement == Statement::GivenInstruction || item.statement == Statement::GivenData) {
        out = PutGivenStatement(plan, out, item);
    } else if (item.statement == Statement::Instruction && plan.templates[item.statementTemplate].operand == OperandKind::Address &&
               InRange(plan, item.operand) && item.operand != writtenOperand) {
        // The plan moved the operand to the table after its base (BaseBeforeTable): the label
        // of the table less the difference, no forcing needed past zero page.
        const StatementTemplate &t = plan.templates[item.statementTemplate];
        std::memcpy(out, t.heads[0], sizeof t.heads[0]);
        out += t.headLengths[0];
        if (plan.places[item.operand] & NamedItem) {
            out = Put(out, NameAt(plan, item.operand));
        } else {
            *out++ = 'L';
            out = PutHex4(out, static_cast<unsigned>(item.operand));
        }
        *out++ = '-';
        out = PutDecimal(out, static_cast<unsigned>(item.operand - writtenOperand));
        std::memcpy(out, t.tails[0], sizeof t.tails[0]);
        out += t.tailLengths[0] - 1U;
    } else if (item.statement == Statement::Instruction && plan.templates[item.statementTemplate].operand == OperandKind::BitBranch) {
        out = PutBitBranch(plan, out, item);
    } else if (!plan.relocated.empty() && ZeroPageRunOperand(plan, item)) {
        // A label of a block run in zero page, with the size forced: defined in the block.
        const StatementTemplate &t = plan.templates[item.statementTemplate];
        std::memcpy(out, t.heads[1], sizeof t.heads[1]);
        out += t.headLengths[1];
        out = PutNamed(plan, out, item.operand, 0, WritesOperand(plan.state.cpu, item.statementTemplate), t.numberLength);
        std::memcpy(out, t.tails[1], sizeof t.tails[1]);
        out += t.tailLengths[1] - 1U - t.blankAfter;
    } else if (item.statement == Statement::Instruction && (item.operandPlace & LocalLabel) && plan.table.localLeader != '\0') {
        out = PutLocalOperand(plan, out, item);
    } else if (IsCharacterImmediate(item.statement) && SpellsCharacter(plan, item)) {
        out = PutCharacterImmediate(plan, out, item);
    } else if (item.statement == Statement::Instruction || IsCharacterImmediate(item.statement)) {
        // The comment comes before the line's end, and the blank line after a routine after it.
        out = PutStatement(view, plan, out, item) - 1 - plan.templates[item.statementTemplate].blankAfter;
    } else {
        out = PutBytes(plan, out, item);
        withInstruction = HasDataInstruction(plan, item);
    }
    if (includeBytes || withInstruction || remark != nullptr) {
        // The blanks are written at their most, which the line's room holds.
        std::memset(out, ' ', 40);
        out += CommentPad(out - lineStart);
        *out++ = ';';
        if (includeBytes) {
            *out++ = ' ';
            out = PutHex4(out, item.address);
            // A fill shows its value once.
            const int shown = item.statement == Statement::Fill ? 1 : item.length;
            for (int i = 0; i < shown; ++i) {
                *out++ = ' ';
                out = PutHex2(out, Read(plan, item.address + i));
            }
        }
        if (withInstruction) {
            *out++ = ' ';
            out = PutDataInstruction(plan, out, item);
        }
        if (remark != nullptr) {
            *out++ = ' ';
            for (char c : *remark)
                *out++ = plan.table.commentRefuses.find(c) != std::string_view::npos ? ' ' : c;
        }
    }
    *out++ = '\n';
    if ((item.statement == Statement::Instruction || item.statement == Statement::GivenInstruction) &&
        plan.templates[item.statementTemplate].blankAfter)
        *out++ = '\n';
    return out;
}
