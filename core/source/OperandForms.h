#pragma once
// The forms a person gives to operands, which win over every guess of the analysis: a number in
// hexadecimal, decimal or binary (never an address, even where it equals one), a character in
// the machine's text, a label or name with an offset, or the low or the high half of one. Each
// speaks for the operand of the item that starts at its address: an instruction's, or a data
// byte's or word's.

#include "AddressSpace.h"

#include <cstdint>
#include <string>
#include <vector>

enum class OperandForm : std::uint8_t { Hex, Decimal, Binary, Character, Label, Low, High };

struct SourceOperandForm {
    std::uint16_t address = 0; // where the item starts
    OperandForm form = OperandForm::Hex;
    // Label, Low and High: the address of the label or name, and what is added to it.
    std::int32_t target = 0;
    std::int32_t offset = 0;
};

// What the item starting at an address has for an operand, as its marks make it.
enum class OperandPlace : std::uint8_t {
    None,      // no operand (an implied instruction), or no item
    Immediate, // `#$41`
    ZeroPage,  // an address of one byte
    Absolute,  // an address of two bytes
    Branch,    // its target
    DataByte,
    DataWord,
};

struct ItemOperand {
    OperandPlace place = OperandPlace::None;
    std::int32_t value = 0; // the byte, the word, the address or the branch's target
};

// The operand of the item that starts at `address` under the marks of `state`, taken to start
// an item there.
ItemOperand OperandOfItemAt(const ProgramState &state, std::int32_t address);

// Whether the operand takes the form and the form gives its bytes back: the empty string where
// it does, otherwise what is wrong ("<($C100+2) is $02, not the operand's $13").
std::string OperandFormProblem(const ItemOperand &operand, const SourceOperandForm &form);

// The value that a Label, Low or High form stands for: target plus offset, then its half.
std::int32_t OperandFormValue(const SourceOperandForm &form);

// The forms in force, the last given for each address, in address order.
std::vector<SourceOperandForm> OperandFormsInForce(const std::vector<SourceOperandForm> &given);
