#include "StatementTemplates.h"

#include "PointerPlaces.h"
#include "SourceNames.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

bool IsZeroPageMode(AddressingMode mode)
{
    return mode == ZeroPage || mode == ZeroPageX || mode == ZeroPageY || mode == IndexedIndirectX ||
           mode == IndirectIndexedY;
}

// The operand text of each mode around its address or value; the value's "$" is the operand's.
struct OperandShape {
    const char *head;
    const char *tail;
};
constexpr OperandShape OperandShapes[AddressingModeCount] = {
    {"", ""},     // Implied
    {"(", ",x)"}, // IndexedIndirectX
    {"", ""},     // ZeroPage
    {"#", ""},    // Immediate
    {"", ""},     // Accumulator
    {"(", ")"},   // Indirect
    {"", ""},     // Absolute
    {"", ""},     // Relative
    {"(", "),y"}, // IndirectIndexedY
    {"", ",x"},   // ZeroPageX
    {"", ",y"},   // ZeroPageY
    {"", ",y"},   // AbsoluteY
    {"", ",x"},   // AbsoluteX
};

void SetOperand(StatementTemplate &t, OperandKind operand, const char *tail, const char *forcedClosing)
{
    t.operand = operand;
    const bool twoDigits = operand == OperandKind::Value || operand == OperandKind::ZeroPageAddress;
    t.numberLength = operand == OperandKind::None ? 0 : twoDigits ? 3 : 5;
    t.tailLengths[0] = PutText(t.tails[0], sizeof t.tails[0], {tail, "\n"});
    t.tailLengths[1] = PutText(t.tails[1], sizeof t.tails[1], {forcedClosing, tail, "\n"});
}

// Whether no text of the assembler gives this opcode, so that its bytes are written as data.
bool WrittenAsData(const AssemblerTable &table, int opcode)
{
    return (table.undocumentedAsData && OpcodeTable[static_cast<std::size_t>(opcode)].undocumented == Undocumented) ||
           std::find(table.noTextOpcodes.begin(), table.noTextOpcodes.end(), opcode) != table.noTextOpcodes.end();
}

// The assembler's name of an opcode's instruction.
std::string MnemonicOf(const AssemblerTable &table, int opcode)
{
    const OpcodeEntry &entry = OpcodeTable[static_cast<std::size_t>(opcode)];
    if (entry.undocumented == Undocumented)
        for (const UndocumentedName &pair : table.undocumented)
            if (std::strcmp(pair.ours, entry.mnemonic) == 0)
                return pair.theirs;
    return LowerCaseName(entry.mnemonic);
}

// The mode of the other size of an operand that may be a byte or a word: zero page for
// absolute and the other way round, the same index kept; Implied for any other mode.
AddressingMode OtherSize(AddressingMode mode)
{
    switch (mode) {
    case ZeroPage: return Absolute;
    case ZeroPageX: return AbsoluteX;
    case ZeroPageY: return AbsoluteY;
    case Absolute: return ZeroPage;
    case AbsoluteX: return ZeroPageX;
    case AbsoluteY: return ZeroPageY;
    default: return Implied;
    }
}

TemplateTable MakeTemplates(const AssemblerTable &table)
{
    std::array<std::string, 256> names;
    for (int opcode = 0; opcode < 256; ++opcode)
        names[static_cast<std::size_t>(opcode)] = MnemonicOf(table, opcode);
    TemplateTable templates{};
    for (int opcode = 0; opcode < 256; ++opcode) {
        const OpcodeEntry &entry = OpcodeTable[static_cast<std::size_t>(opcode)];
        StatementTemplate &t = templates[static_cast<std::size_t>(opcode)];
        const std::string &name = names[static_cast<std::size_t>(opcode)];
        t.blankAfter = opcode == 0x60 || opcode == 0x40 || opcode == 0x4C || opcode == 0x6C;

        const AddressingMode mode = entry.mode;
        const OperandShape &shape = OperandShapes[mode];
        // The same text could give the other size only where the assembler has an instruction
        // of that name in that mode (JMP, JSR and LDA abs,Y have no zero-page form, STX zp,Y no
        // absolute one); forcing a size the instruction does not have is an error in xa.
        bool twoSizes = false;
        for (int other = 0; other < 256; ++other)
            if (OpcodeTable[static_cast<std::size_t>(other)].mode == OtherSize(mode) && OtherSize(mode) != Implied &&
                names[static_cast<std::size_t>(other)] == name && !WrittenAsData(table, other))
                twoSizes = true;
        t.forceWhen = !twoSizes ? 0 : IsZeroPageMode(mode) ? ForceInRange : ForceSmall;
        const SizeForcing &force = IsZeroPageMode(mode) ? table.forceZeroPage : table.forceAbsolute;
        switch (mode) {
        case Implied:
        case Accumulator:
            SetOperand(t, OperandKind::None, shape.tail, "");
            break;
        case Immediate:
            SetOperand(t, OperandKind::Value, shape.tail, "");
            break;
        case Relative:
            SetOperand(t, OperandKind::Branch, shape.tail, "");
            break;
        default:
            SetOperand(t, IsZeroPageMode(mode) ? OperandKind::ZeroPageAddress : OperandKind::Address, shape.tail,
                       force.afterOperand);
            break;
        }
        // Where a routine ends, the line's end is followed by a blank line, in the tail itself,
        // so that the quick way writes it with the rest.
        for (int sized = 0; sized < 2 && t.blankAfter; ++sized)
            if (t.tailLengths[sized] < sizeof t.tails[sized])
                t.tails[sized][t.tailLengths[sized]++] = '\n';
        const std::string_view mnemonic = name;
        if (mode == Implied) {
            t.headLengths[0] = PutText(t.heads[0], sizeof t.heads[0], {"\t", mnemonic});
        } else if (mode == Accumulator) {
            const std::string_view operand = table.accumulatorOperand;
            t.headLengths[0] = PutText(t.heads[0], sizeof t.heads[0], {"\t", mnemonic, operand.empty() ? "" : " ", operand});
        } else {
            t.headLengths[0] = PutText(t.heads[0], sizeof t.heads[0], {"\t", mnemonic, " ", shape.head});
        }
        t.headLengths[1] = PutText(t.heads[1], sizeof t.heads[1],
                                   {"\t", mnemonic, force.afterMnemonic, " ", force.beforeOperand, shape.head});
    }
    StatementTemplate &byte = templates[ByteTemplate];
    byte.headLengths[0] = PutText(byte.heads[0], sizeof byte.heads[0], {"\t", table.byteDirective, " "});
    SetOperand(byte, OperandKind::Value, "", "");
    StatementTemplate &word = templates[WordTemplate];
    word.headLengths[0] = PutText(word.heads[0], sizeof word.heads[0], {"\t", table.wordDirective, " "});
    SetOperand(word, OperandKind::Address, "", "");
    return templates;
}

} // namespace

const TemplateTable &TemplatesOf(SourceFormat format)
{
    static const auto all = EveryFormat([](SourceFormat each) { return MakeTemplates(TableOf(each)); });
    return all[static_cast<std::size_t>(format)];
}

namespace {

StepTable MakeSteps(const AssemblerTable &table, const TemplateTable &templates)
{
    StepTable steps{};
    for (int opcode = 0; opcode < 256; ++opcode) {
        const StatementTemplate &t = templates[static_cast<std::size_t>(opcode)];
        const AddressingMode mode = OpcodeTable[static_cast<std::size_t>(opcode)].mode;
        const bool asData = WrittenAsData(table, opcode);
        StepEntry code{ValueBase, 0, 0, static_cast<std::uint16_t>(opcode),
                       asData ? Statement::OpcodeData : Statement::Instruction,
                       static_cast<std::uint8_t>(!asData && PointerUseOf(static_cast<std::uint16_t>(opcode)) != 0), 0};
        if (!asData && t.operand == OperandKind::Value) {
            code.operandBytesMask = 0xFF;
        } else if (!asData && t.operand == OperandKind::Branch) {
            code.operandBase = 0;
            code.branchMask = -1;
        } else if (!asData && t.operand != OperandKind::None) {
            code.operandBase = 0;
            code.operandBytesMask = IsZeroPageMode(mode) ? 0xFF : 0xFFFF;
        }
        steps[static_cast<std::size_t>(MarkKind::Code)][static_cast<std::size_t>(opcode)] = code;
        steps[static_cast<std::size_t>(MarkKind::Byte)][static_cast<std::size_t>(opcode)] = {
            ValueBase, 0, 0xFF, ByteTemplate, Statement::Byte, 0, 0};
        steps[static_cast<std::size_t>(MarkKind::Word)][static_cast<std::size_t>(opcode)] = {
            0, 0, 0xFFFF, WordTemplate, Statement::Word, 0, 0};
    }
    return steps;
}

} // namespace

const StepTable &StepsOf(SourceFormat format)
{
    static const auto all = EveryFormat([](SourceFormat each) { return MakeSteps(TableOf(each), TemplatesOf(each)); });
    return all[static_cast<std::size_t>(format)];
}

namespace {

DataLineTable MakeDataLines(const AssemblerTable &table, const TemplateTable &templates)
{
    DataLineTable lines{};
    for (int opcode = 0; opcode < 256; ++opcode) {
        const StatementTemplate &t = templates[static_cast<std::size_t>(opcode)];
        DataLine &line = lines[static_cast<std::size_t>(opcode)];
        if (!WrittenAsData(table, opcode))
            continue;
        const int length = 1 + OperandBytes(OpcodeTable[static_cast<std::size_t>(opcode)].mode);
        std::string text = std::string("\t") + table.byteDirective + " $";
        line.opcodeAt = static_cast<std::uint8_t>(text.size());
        text += "00";
        line.byteAt[0] = line.byteAt[1] = PastTheLine;
        for (int i = 1; i < length; ++i) {
            text += ",$";
            line.byteAt[i - 1] = static_cast<std::uint8_t>(text.size());
            text += "00";
        }
        text.append(static_cast<std::size_t>(CommentPad(static_cast<std::ptrdiff_t>(text.size()))), ' ');
        text += "; ";
        text.append(t.heads[0] + 1, t.headLengths[0] - 1U);
        if (t.operand != OperandKind::None)
            text += '$';
        line.digitsAt = static_cast<std::uint8_t>(text.size());
        line.digitCount = t.operand == OperandKind::None ? 0 : t.numberLength - 1U;
        line.digitShift = NumberShift(t);
        std::memcpy(line.text, text.data(), std::min(text.size(), sizeof line.text));
    }
    return lines;
}

} // namespace

const DataLineTable &DataLinesOf(SourceFormat format)
{
    static const auto all =
        EveryFormat([](SourceFormat each) { return MakeDataLines(TableOf(each), TemplatesOf(each)); });
    return all[static_cast<std::size_t>(format)];
}
