/*
 * Decodes the operand of a marked item from memory and tests a user's form against it by working
 * the form's value out again. A form that names an address passes only where it gives back the
 * bytes already there, so spelling it that way cannot change the program. The list of forms is
 * separately reduced to one per address.
 */
#include "OperandForms.h"

#include "Listing.h"
#include "OpcodeTable.h"

#include <map>

ItemOperand OperandOfItemAt(const ProgramState &state, std::int32_t address)
{
    // Addresses wrap at 64K, so an item at $FFFF takes its operand from $0000 on, and the word
    // read below for every instruction stays inside the array.
    const auto byteAt = [&](std::int32_t at) { return static_cast<std::int32_t>(state.addressSpace[static_cast<std::size_t>(at & 0xFFFF)]); };
    const MarkKind mark = state.markMap[static_cast<std::size_t>(address & 0xFFFF)];
    if (mark == MarkKind::Byte)
        return {OperandPlace::DataByte, byteAt(address)};
    if (mark == MarkKind::Word)
        return {OperandPlace::DataWord, byteAt(address) | byteAt(address + 1) << 8};
    const AddressingMode mode = OpcodeTable[static_cast<std::size_t>(byteAt(address))].mode;
    const std::int32_t word = byteAt(address + 1) | byteAt(address + 2) << 8;
    switch (mode) {
    case Immediate:
        return {OperandPlace::Immediate, byteAt(address + 1)};
    case ZeroPage:
    case ZeroPageX:
    case ZeroPageY:
    case IndexedIndirectX:
    case IndirectIndexedY:
        return {OperandPlace::ZeroPage, byteAt(address + 1)};
    case Absolute:
    case AbsoluteX:
    case AbsoluteY:
    // For an indirect JMP the value is the vector's own address, not the address stored in it.
    case Indirect:
        return {OperandPlace::Absolute, word};
    case Relative:
        // The offset is signed and counts from the next instruction: $FE at $1000 gives $1002 - 2
        // = $1000.
        return {OperandPlace::Branch, (address + 2 + static_cast<std::int8_t>(byteAt(address + 1))) & 0xFFFF};
    default:
        return {};
    }
}

std::int32_t OperandFormValue(const SourceOperandForm &form)
{
    const std::int32_t whole = form.target + form.offset;
    // With $C100 and offset 2 the whole is $C102, its low half $02 and its high half $C1.
    return form.form == OperandForm::Low ? whole & 0xFF : form.form == OperandForm::High ? (whole >> 8) & 0xFF : whole;
}

std::string OperandFormProblem(const ItemOperand &operand, const SourceOperandForm &form)
{
    const OperandPlace place = operand.place;
    if (place == OperandPlace::None)
        return "the item at " + Dollar4(form.address) + " has no operand";
    // A character and a half are one byte, which only an immediate and a data byte hold.
    const bool oneByte = place == OperandPlace::Immediate || place == OperandPlace::DataByte;
    if (!oneByte && (form.form == OperandForm::Character || form.form == OperandForm::Low || form.form == OperandForm::High))
        return "a character or a half needs an immediate or a data byte at " + Dollar4(form.address);
    // Number and character forms spell the operand's own value, so there is nothing to compare.
    if (form.form != OperandForm::Label && form.form != OperandForm::Low && form.form != OperandForm::High)
        return {};
    const std::int32_t whole = form.target + form.offset;
    // This has to come before the halves are compared, since their masks would hide an overflow:
    // $FFFF+1 has the low half $00 and could match by chance.
    if (whole < 0 || whole > 0xFFFF)
        return Dollar4(form.target) + (form.offset < 0 ? "" : "+") + std::to_string(form.offset) + " is no address";
    const std::int32_t value = OperandFormValue(form);
    // On a zero-page operand a Label's whole address is compared with one byte, so a target of
    // $01FB fails against $FB.
    if (value == operand.value)
        return {};
    const bool wide = place == OperandPlace::Absolute || place == OperandPlace::Branch || place == OperandPlace::DataWord;
    const auto shown = [&](std::int32_t v) { return wide ? Dollar4(v) : Dollar2(v & 0xFF); };
    return "it gives " + shown(value) + ", not the operand's " + shown(operand.value);
}

std::vector<SourceOperandForm> OperandFormsInForce(const std::vector<SourceOperandForm> &given)
{
    // The map does both jobs: a later form overwrites an earlier one for the same address, and
    // walking it gives address order.
    std::map<std::uint16_t, SourceOperandForm> last;
    for (const SourceOperandForm &form : given)
        last[form.address] = form;
    std::vector<SourceOperandForm> forms;
    forms.reserve(last.size());
    for (const auto &entry : last)
        forms.push_back(entry.second);
    return forms;
}
