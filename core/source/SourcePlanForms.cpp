#include "SourcePlan.h"

#include "PointerPlaces.h"

#include <algorithm>

// The operands' forms the user gave, over the walk's items: which items take one.

void PlaceOperandForms(SourcePlan &plan)
{
    if (plan.operandForms == nullptr || plan.operandForms->empty())
        return;
    WalkedItem *const items = plan.items.get();
    for (const SourceOperandForm &form : OperandFormsInForce(*plan.operandForms)) {
        if (!InRange(plan, form.address))
            continue;
        const std::size_t index = FirstItemFrom(items, plan.itemCount, form.address);
        if (index >= plan.itemCount || items[index].address != form.address)
            continue;
        WalkedItem &item = items[index];
        // An instruction, a data byte or word, or an entry of the tracer's tables (which the form
        // wins over); not bytes that stand for an instruction or are cut off.
        const Statement statement = item.statement;
        const bool instruction = statement == Statement::Instruction;
        const bool data = statement == Statement::Byte || statement == Statement::Word ||
                          (statement >= Statement::LowOf && statement <= Statement::WordLessOne);
        if ((!instruction && !data) || !OperandFormProblem(OperandOfItemAt(plan.state, form.address), form).empty())
            continue;
        item.statement = instruction ? Statement::GivenInstruction : Statement::GivenData;
        // A label refers to its address, which then takes its label or its name; a number to
        // nothing.
        const bool named = form.form == OperandForm::Label || form.form == OperandForm::Low || form.form == OperandForm::High;
        item.operand = named ? form.target : NoOperand;
        plan.givenForms.push_back(form);
    }
}

const SourceOperandForm &GivenFormAt(const SourcePlan &plan, std::int32_t address)
{
    return *std::lower_bound(plan.givenForms.begin(), plan.givenForms.end(), address,
                             [](const SourceOperandForm &form, std::int32_t a) { return form.address < a; });
}
