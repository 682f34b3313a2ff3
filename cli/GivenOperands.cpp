#include "GivenOperands.h"

#include "MarksOperands.h"
#include "SourceHints.h"

#include <unordered_map>

bool GivenOperandForms(const MarksFile &given, const SourceNames &names, const ProgramState &state, const Listing &rows,
                       std::vector<SourceOperandForm> &forms, std::string &err, std::string &error)
{
    const std::vector<MarksOperandForm> inForce = LastOperandForms(given);
    if (inForce.empty())
        return true;
    // The first name of an address wins, as it does in the source.
    std::unordered_map<std::string, std::int32_t> addressOf;
    for (const SourceName &name : names.entries)
        addressOf.emplace(name.name, name.address);
    for (const MarksOperandForm &form : inForce) {
        const std::string where = form.source.file + ":" + std::to_string(form.source.line) + ": ";
        SourceOperandForm resolved{static_cast<std::uint16_t>(form.address), form.form, form.target, form.offset};
        if (!form.targetName.empty()) {
            const auto found = addressOf.find(form.targetName);
            if (found == addressOf.end()) {
                error = where + "operand: no label or name " + form.targetName;
                return false;
            }
            resolved.target = found->second;
        }
        std::string problem;
        if (form.address < state.range.RangeStart || form.address >= state.range.RangeEnd || !RowStartsAt(rows, form.address))
            problem = "no row starts at " + Dollar4(form.address);
        else
            problem = OperandFormProblem(OperandOfItemAt(state, form.address), resolved);
        if (!problem.empty()) {
            err += where + "warning: operand: " + problem + "; the form is left out\n";
            continue;
        }
        forms.push_back(resolved);
    }
    return true;
}
