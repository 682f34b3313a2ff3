#pragma once
// The operand directive of a marks file: the form a person gives to the operand of the item
// that starts at an address (an instruction's, a data byte's or word's), which wins over every
// guess of the analysis for it.
//
//   operand ADDR hex | decimal | binary     a number, never an address, even where it equals one
//   operand ADDR char                       a character of the machine's text
//   operand ADDR label TARGET[+N|-N]        the label or name of TARGET, with an offset
//   operand ADDR low TARGET[+N|-N]          its low half, `#<(TARGET+N)`
//   operand ADDR high TARGET[+N|-N]         its high half, `#>(TARGET-1)`
//
// TARGET is an address or a name (a label of the marks files, of a label file or of the
// machine), resolved once all names are known; a saved file gives it as its address.

#include "MarksDirectives.h"
#include "MarksFile.h"

#include <string>
#include <string_view>
#include <vector>

// Reads the fields after "operand" into `into`: the empty string when they are good, otherwise
// what is wrong, "operand: " first.
std::string ReadOperandForm(MarksFields &fields, const MarksSource &source, std::vector<MarksOperandForm> &into);

// The forms in force, the last read for each address, in address order.
std::vector<MarksOperandForm> LastOperandForms(const MarksFile &file);

// A record for each form: those resolved where given, else those of `given` as read.
void OperandFormRecords(const MarksFile &given, const std::optional<std::vector<SourceOperandForm>> &resolved,
                        std::vector<MarksRecord> &records);
