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
           mode == IndirectIndexedY || mode == ZeroPageIndirect;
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
    {"(", ")"},   // ZeroPageIndirect
    {"(", ",x)"}, // AbsoluteIndexedIndirect
    {"", ""},     // ZeroPageRelative: the writer puts in the zero-page address and the target
};

void SetOperand(StatementTemplate &t, OperandKind operand, const char *tail, const char *forcedClosing)
{
    t.operand = operand;
    const bool twoDigits = operand == OperandKind::Value || operand == OperandKind::ZeroPageAddress;
    t.numberLength = operand == OperandKind::None ? 0 : twoDigits ? 3 : 5;
    t.tailLengths[0] = PutText(t.tails[0], sizeof t.tails[0], {tail, "\n"});
    t.tailLengths[1] = PutText(t.tails[1], sizeof t.tails[1], {forcedClosing, tail, "\n"});
}

bool Holds(std::span<const std::uint8_t> opcodes, int opcode)
{
    return std::find(opcodes.begin(), opcodes.end(), opcode) != opcodes.end();
}

// Whether no text of the assembler gives this opcode, so that its bytes are written as data.
// On the CMOS parts that is every reserved opcode, each a NOP of a length that the assemblers'
// NOP does not give, but for those 64tass gives on the Rockwell and WDC parts.
bool WrittenAsData(const AssemblerTable &table, const OpcodeMap &opcodes, int opcode)
{
    const bool undocumented = opcodes[static_cast<std::size_t>(opcode)].undocumented == Undocumented;
    if (&opcodes != &OpcodeTable) {
        const bool rockwell = &opcodes == &Rockwell65C02OpcodeTable || &opcodes == &Wdc65C02OpcodeTable;
        if (undocumented)
            return !(rockwell && Holds(table.rockwellNopOpcodes, opcode));
        return Holds(table.cmosNoTextOpcodes, opcode);
    }
    return (table.undocumentedAsData && undocumented) || Holds(table.noTextOpcodes, opcode);
}

// The assembler's name of an opcode's instruction; a bit instruction's with its bit number as
// the assembler has it, and where that stands apart, the comma after it.
std::string MnemonicOf(const AssemblerTable &table, const OpcodeMap &opcodes, int opcode)
{
    const OpcodeEntry &entry = opcodes[static_cast<std::size_t>(opcode)];
    if (entry.undocumented == Undocumented && &opcodes == &OpcodeTable)
        for (const UndocumentedName &pair : table.undocumented)
            if (std::strcmp(pair.ours, entry.mnemonic) == 0)
                return pair.theirs;
    const std::string name = LowerCaseName(entry.mnemonic);
    if (name.size() == 4 && table.bitNumberApart != nullptr)
        return name.substr(0, 3) + table.bitNumberApart + name[3] + ",";
    return name;
}

// Whether the instruction ends its routine: a blank line follows it. Not after JMP (table,X),
// whose tail has no room left for it.
bool EndsRoutine(const OpcodeEntry &entry, int opcode)
{
    if (opcode == 0x60 || opcode == 0x40 || opcode == 0x4C || opcode == 0x6C)
        return true;
    const std::string_view mnemonic = entry.mnemonic;
    return entry.undocumented != Undocumented && (mnemonic == "BRA" || mnemonic == "STP");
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

TemplateTable MakeTemplates(const AssemblerTable &table, const OpcodeMap &opcodes)
{
    std::array<std::string, 256> names;
    for (int opcode = 0; opcode < 256; ++opcode)
        names[static_cast<std::size_t>(opcode)] = MnemonicOf(table, opcodes, opcode);
    TemplateTable templates{};
    for (int opcode = 0; opcode < 256; ++opcode) {
        const OpcodeEntry &entry = opcodes[static_cast<std::size_t>(opcode)];
        StatementTemplate &t = templates[static_cast<std::size_t>(opcode)];
        const std::string &name = names[static_cast<std::size_t>(opcode)];
        t.blankAfter = EndsRoutine(entry, opcode);

        const AddressingMode mode = entry.mode;
        const OperandShape &shape = OperandShapes[mode];
        // The same text could give the other size only where the assembler has an instruction
        // of that name in that mode (JMP, JSR and LDA abs,Y have no zero-page form, STX zp,Y no
        // absolute one); forcing a size the instruction does not have is an error in xa.
        bool twoSizes = false;
        for (int other = 0; other < 256; ++other)
            if (opcodes[static_cast<std::size_t>(other)].mode == OtherSize(mode) && OtherSize(mode) != Implied &&
                names[static_cast<std::size_t>(other)] == name && !WrittenAsData(table, opcodes, other))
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
        case ZeroPageRelative:
            SetOperand(t, OperandKind::BitBranch, shape.tail, "");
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
            // A bit number that stands apart has its comma already: `rmb 0,$12`.
            const std::string_view blank = mnemonic.ends_with(',') ? "" : " ";
            t.headLengths[0] = PutText(t.heads[0], sizeof t.heads[0], {"\t", mnemonic, blank, shape.head});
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

const TemplateTable &TemplatesOf(SourceFormat format, Cpu cpu)
{
    const auto &all = OncePerOpcodeTable(cpu, [](int index) {
        return EveryFormat([index](SourceFormat each) { return MakeTemplates(TableOf(each), OpcodesAt(index)); });
    });
    return all[static_cast<std::size_t>(format)];
}

namespace {

StepTable MakeSteps(const AssemblerTable &table, const OpcodeMap &opcodes, const TemplateTable &templates, Cpu cpu)
{
    StepTable steps{};
    for (int opcode = 0; opcode < 256; ++opcode) {
        const StatementTemplate &t = templates[static_cast<std::size_t>(opcode)];
        const AddressingMode mode = opcodes[static_cast<std::size_t>(opcode)].mode;
        const bool asData = WrittenAsData(table, opcodes, opcode);
        StepEntry code{ValueBase, 0, 0, static_cast<std::uint16_t>(opcode),
                       asData ? Statement::OpcodeData : Statement::Instruction,
                       static_cast<std::uint8_t>(!asData && PointerUseOf(static_cast<std::uint16_t>(opcode), cpu) != 0), 0};
        if (!asData && t.operand == OperandKind::Value) {
            code.operandBytesMask = 0xFF;
        } else if (!asData && t.operand == OperandKind::Branch) {
            code.operandBase = 0;
            code.branchMask = -1;
        } else if (!asData && t.operand == OperandKind::BitBranch) {
            code.operandBase = 0; // the target, which the walk puts in afterwards (BitBranchTargets)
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

const StepTable &StepsOf(SourceFormat format, Cpu cpu)
{
    const auto &all = OncePerOpcodeTable(cpu, [cpu](int index) {
        return EveryFormat(
            [&](SourceFormat each) { return MakeSteps(TableOf(each), OpcodesAt(index), TemplatesOf(each, cpu), cpu); });
    });
    return all[static_cast<std::size_t>(format)];
}

namespace {

DataLineTable MakeDataLines(const AssemblerTable &table, const OpcodeMap &opcodes, const TemplateTable &templates)
{
    DataLineTable lines{};
    for (int opcode = 0; opcode < 256; ++opcode) {
        const StatementTemplate &t = templates[static_cast<std::size_t>(opcode)];
        DataLine &line = lines[static_cast<std::size_t>(opcode)];
        if (!WrittenAsData(table, opcodes, opcode))
            continue;
        const int length = 1 + OperandBytes(opcodes[static_cast<std::size_t>(opcode)].mode);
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

const DataLineTable &DataLinesOf(SourceFormat format, Cpu cpu)
{
    const auto &all = OncePerOpcodeTable(cpu, [cpu](int index) {
        return EveryFormat(
            [&](SourceFormat each) { return MakeDataLines(TableOf(each), OpcodesAt(index), TemplatesOf(each, cpu)); });
    });
    return all[static_cast<std::size_t>(format)];
}
