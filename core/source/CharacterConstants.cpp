/*
 * Turns a byte into a quoted character only if the assembler would read the same character back
 * from it as the text's strings show; otherwise the constant comes back empty and the number
 * stays. The header scan puts the same question to each use in the machine's set, so a use that
 * stays a number never brings in a setup line.
 */
#include "CharacterConstants.h"

#include "AssemblerTables.h"
#include "OperandForms.h"
#include "SourceItems.h"
#include "StatementPieces.h"
#include "TextStatements.h"

CharacterConstant CharacterConstantOf(const SourcePlan &plan, SourceCharset set, std::uint8_t byte)
{
    const AssemblerTable &table = plan.table;
    const bool beside = set == SourceCharset::Ascii && plan.charset == SourceCharset::Apple2;
    // Screen codes pass whatever the machine's set is; ASCII passes only as that set itself or
    // beside Apple II text.
    if (set != plan.charset && set != SourceCharset::Screen && !beside)
        return {};
    const CharacterSpelling &spelling = beside ? table.asciiCharacter : table.characters[static_cast<std::size_t>(set)];
    // The character that the string of the text writes for the byte, which the constant must
    // give back as the assembler reads it, under the first line's command too.
    const SourceCharset literals = beside ? SourceCharset::Ascii : table.literalCharsets[static_cast<std::size_t>(set)];
    const char shown = TextCharacter(table, literals, byte);
    // The command's option overrides the table's set, but only when the plan has screen text.
    const SourceCharset gives = table.screenCommandCharacters && plan.screenText ? SourceCharset::Screen : spelling.gives;
    // An apostrophe is refused because it is itself the quote in constants such as 'A'.
    if (spelling.open == nullptr || shown == '\0' || shown == '\'' || TextCharacter(table, gives, byte) != shown)
        return {};
    return {spelling.open, spelling.close, shown, beside ? nullptr : table.characterSetup[static_cast<std::size_t>(set)]};
}

char *PutCharacterConstant(char *out, const CharacterConstant &constant)
{
    out = Put(out, constant.open);
    *out++ = constant.character;
    return Put(out, constant.close);
}

const char *CharacterSetupOf(const SourcePlan &plan)
{
    const char *setup = plan.table.characterSetup[static_cast<std::size_t>(plan.charset)];
    if (setup == nullptr)
        return nullptr;
    const auto needs = [&](SourceCharset set, std::int32_t value) {
        // An empty constant has a null setup, so unwritable bytes count as no need.
        return CharacterConstantOf(plan, set, static_cast<std::uint8_t>(value)).setup != nullptr;
    };
    for (const std::uint32_t index : plan.characterImmediates) {
        const WalkedItem &item = plan.items[index];
        // Immediates store their value offset by ValueBase: ValueBase + $41 yields $41. ASCII and
        // screen immediates are skipped, since only the machine set's line is returned.
        if (item.statement == Statement::Character && needs(plan.charset, item.operand - ValueBase))
            return setup;
    }
    for (const SourceOperandForm &form : plan.givenForms)
        if (form.form == OperandForm::Character && needs(plan.charset, OperandOfItemAt(plan.state, form.address).value))
            return setup;
    return nullptr;
}
