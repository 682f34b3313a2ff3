#include "OperandFormStatements.h"

#include "CharacterConstants.h"
#include "StatementPieces.h"

namespace {

char *PutSigned(char *out, std::int32_t offset)
{
    if (offset == 0)
        return out;
    *out++ = offset < 0 ? '-' : '+';
    return PutDecimal(out, static_cast<unsigned>(offset < 0 ? -offset : offset));
}

char *PutHexNumber(char *out, std::int32_t value, bool wide)
{
    *out++ = '$';
    return wide ? PutHex4(out, static_cast<unsigned>(value)) : PutHex2(out, static_cast<unsigned>(value));
}

// What a label form writes for `target`: in the range, the name or label of the item that holds
// it (or of the name whose size covers it) and how far in; outside it, the name given for that
// very address, which the header then defines; elsewhere the number.
struct Written {
    const SourceName *name = nullptr;
    std::int32_t base = 0; // the address of the name or label
    bool label = false;    // the writer's own label of an item of the range
};

Written WrittenFor(const SourcePlan &plan, std::int32_t target)
{
    if (InRange(plan, target)) {
        if (const SourceName *name = CoveringName(plan, target))
            return {name, name->address, false};
        return {nullptr, target - (plan.places[target] & OffsetMask), true};
    }
    if ((plan.places[target] & NamedItem) && NamedAt(plan, target).address == target)
        return {&NamedAt(plan, target), target, false};
    return {nullptr, target, false};
}

char *PutWritten(char *out, const Written &written)
{
    if (written.name != nullptr)
        return Put(out, written.name->name);
    if (written.label) {
        *out++ = 'L';
        return PutHex4(out, static_cast<unsigned>(written.base));
    }
    return PutHexNumber(out, written.base, written.base > 0xFF);
}

// The operand as the form spells it; `wide` where it is two bytes.
char *PutFormOperand(const SourcePlan &plan, char *out, const SourceOperandForm &form, std::int32_t value, bool wide,
                     const Written &written)
{
    switch (form.form) {
    case OperandForm::Hex:
        return PutHexNumber(out, value, wide);
    case OperandForm::Decimal:
        return PutDecimal(out, static_cast<unsigned>(value));
    case OperandForm::Binary:
        *out++ = '%';
        for (int bit = wide ? 15 : 7; bit >= 0; --bit)
            *out++ = static_cast<char>('0' + ((value >> bit) & 1));
        return out;
    case OperandForm::Character: {
        // A character of the machine's text; where the assembler has no constant for the byte,
        // the number.
        const CharacterConstant constant = CharacterConstantOf(plan, plan.charset, static_cast<std::uint8_t>(value));
        return constant.open == nullptr ? PutHexNumber(out, value, false) : PutCharacterConstant(out, constant);
    }
    case OperandForm::Label:
        out = PutWritten(out, written);
        return PutSigned(out, form.target + form.offset - written.base);
    case OperandForm::Low:
    case OperandForm::High: {
        *out++ = form.form == OperandForm::Low ? plan.table.lowByteOperator : plan.table.highByteOperator;
        const std::int32_t past = form.target + form.offset - written.base;
        // Some assemblers take `>name+1` as `(>name)+1`.
        if (past != 0)
            *out++ = plan.table.groupOpen;
        out = PutSigned(PutWritten(out, written), past);
        if (past != 0)
            *out++ = plan.table.groupClose;
        return out;
    }
    }
    return out;
}

} // namespace

char *PutGivenStatement(const SourcePlan &plan, char *out, const WalkedItem &item)
{
    const SourceOperandForm &form = GivenFormAt(plan, item.address);
    const ItemOperand operand = OperandOfItemAt(plan.state, item.address);
    const bool named = form.form == OperandForm::Label || form.form == OperandForm::Low || form.form == OperandForm::High;
    const Written written = named ? WrittenFor(plan, form.target) : Written{};
    if (item.statement == Statement::GivenData) {
        const bool word = operand.place == OperandPlace::DataWord;
        *out++ = '\t';
        out = word ? PutPadded(out, plan.wordDirective, plan.wordDirectiveLength)
                   : PutPadded(out, plan.byteDirective, plan.byteDirectiveLength);
        *out++ = ' ';
        return PutFormOperand(plan, out, form, operand.value, word, written);
    }
    // The size forced where the assembler could pick the other: as the quick way judges it, by
    // the value, or by the label where the assembler sizes by that.
    const StatementTemplate &t = plan.templates[item.statementTemplate];
    const bool wide = operand.place == OperandPlace::Absolute || operand.place == OperandPlace::Branch;
    const bool label = named && written.label;
    const std::int32_t sizedBy = label && plan.table.sizesByLabel ? written.base : operand.value;
    const unsigned force = (t.forceWhen & (static_cast<unsigned>(label) | static_cast<unsigned>(sizedBy < 0x100) << 1)) != 0;
    std::memcpy(out, t.heads[force], sizeof t.heads[force]);
    out += t.headLengths[force];
    out = PutFormOperand(plan, out, form, operand.value, wide, written);
    std::memcpy(out, t.tails[force], sizeof t.tails[force]);
    return out + t.tailLengths[force] - 1 - t.blankAfter;
}
