/*
 * Turns operand directives into stored forms, and stored forms back into directive lines.
 * ReadOperandForm takes the fields in order: address, form word and, for label, low and high, a
 * target that ReadTarget splits into base and offset. On writing, LastOperandForms drops the
 * overridden forms and FormLine builds each line. Both directions share the FormWords table, so a
 * written word is one the reader accepts.
 */
#include "MarksOperands.h"

#include "Listing.h"
#include "ProgramLoader.h"
#include "SourceNames.h"

#include <map>

namespace {

// takesTarget decides whether reading demands a TARGET field. FormLine tests for the same three
// forms by itself, so a new form with a target has to be added in both places.
struct FormWord {
    const char *word;
    OperandForm form;
    bool takesTarget;
};

// One row for each form, in the order the message lists them.
constexpr FormWord FormWords[] = {
    {"hex", OperandForm::Hex, false},     {"decimal", OperandForm::Decimal, false}, {"binary", OperandForm::Binary, false},
    {"char", OperandForm::Character, false}, {"label", OperandForm::Label, true},    {"low", OperandForm::Low, true},
    {"high", OperandForm::High, true},
};

const char *WordOf(OperandForm form)
{
    for (const FormWord &row : FormWords)
        if (row.form == form)
            return row.word;
    return "";
}

// TARGET[+N|-N]: an address or a name, and the offset after it.
std::string ReadTarget(std::string_view field, MarksOperandForm &form)
{
    // The search starts at the second character, so a sign in front stays part of the target.
    // `TABLE-2` splits into `TABLE` and the offset -2.
    const std::size_t sign = field.find_first_of("+-", 1);
    const std::string_view target = field.substr(0, sign);
    if (sign != std::string_view::npos) {
        std::int32_t offset = 0;
        if (!ParseWholeAddress(field.substr(sign + 1), offset))
            return QuotedField(field.substr(sign)) + " is no offset (+N or -N, N 0 to 65535)";
        form.offset = field[sign] == '-' ? -offset : offset;
    }
    const char first = target.empty() ? '\0' : target[0];
    // A digit, $ or % in front means a number; anything else is kept as a name. A non-empty
    // targetName is what tells the two apart when the form is written.
    if ((first >= '0' && first <= '9') || first == '$' || first == '%')
        return ReadMarksAddress(target, form.target);
    if (target.size() > LongestName)
        return NameTooLong(target);
    form.targetName = std::string(target);
    return {};
}

std::string FormLine(std::int32_t address, OperandForm form, const std::string &target, std::int32_t offset)
{
    // Appended piece by piece: GCC 12 takes a literal put before a string for an overlap.
    std::string line = "operand ";
    line += Dollar4(address);
    line += ' ';
    line += WordOf(form);
    if (form == OperandForm::Label || form == OperandForm::Low || form == OperandForm::High) {
        line += ' ';
        line += target;
        // The sign is written apart from the magnitude because to_string gives no plus: 3 becomes
        // `+3`, -2 becomes `-2`, and 0 adds nothing.
        if (offset != 0) {
            line += offset < 0 ? '-' : '+';
            line += std::to_string(offset < 0 ? -offset : offset);
        }
    }
    return line;
}

} // namespace

std::string ReadOperandForm(MarksFields &fields, const MarksSource &source, std::vector<MarksOperandForm> &into)
{
    const auto named = [](const std::string &wrong) { return wrong.empty() ? wrong : "operand: " + wrong; };
    MarksOperandForm form;
    form.source = source;
    const std::string_view address = NextMarksField(fields);
    if (address.empty())
        return named("needs ADDR, the item's address");
    std::string wrong = ReadMarksAddress(address, form.address);
    if (!wrong.empty())
        return named(wrong);
    const std::string_view word = NextMarksField(fields);
    const FormWord *row = nullptr;
    for (const FormWord &candidate : FormWords)
        if (word == candidate.word)
            row = &candidate;
    if (row == nullptr)
        return named((word.empty() ? std::string("needs") : QuotedField(word) + " is no form;") +
                     " hex, decimal, binary, char, label TARGET, low TARGET or high TARGET after the address");
    form.form = row->form;
    if (row->takesTarget) {
        const std::string_view target = NextMarksField(fields);
        if (target.empty())
            return named(std::string(row->word) + " needs TARGET, an address or a name, with +N or -N if need be");
        wrong = ReadTarget(target, form);
        if (!wrong.empty())
            return named(wrong);
    }
    const std::string_view more = NextMarksField(fields);
    if (!more.empty())
        return named("unexpected " + QuotedField(more) + " after the form");
    // Reached only when every field was good, so a failed directive adds nothing to `into`.
    into.push_back(std::move(form));
    return {};
}

std::vector<MarksOperandForm> LastOperandForms(const MarksFile &file)
{
    // A later form overwrites the pointer for its address, and the map keeps the addresses sorted:
    // forms read for 20, 10 and 20 give 10, then the second 20.
    std::map<std::int32_t, const MarksOperandForm *> last;
    for (const MarksOperandForm &form : file.operandForms)
        last[form.address] = &form;
    std::vector<MarksOperandForm> forms;
    for (const auto &entry : last)
        forms.push_back(*entry.second);
    return forms;
}

void OperandFormRecords(const MarksFile &given, const std::optional<std::vector<SourceOperandForm>> &resolved,
                        std::vector<MarksRecord> &records)
{
    // A resolved list that is present but empty writes no records; there is no falling back to the
    // forms of `given`.
    if (resolved) {
        for (const SourceOperandForm &form : *resolved)
            records.push_back({form.address, OperandOrder, FormLine(form.address, form.form, Dollar4(form.target), form.offset)});
        return;
    }
    for (const MarksOperandForm &form : LastOperandForms(given))
        records.push_back({form.address, OperandOrder,
                           FormLine(form.address, form.form, form.targetName.empty() ? Dollar4(form.target) : form.targetName,
                                    form.offset)});
}
