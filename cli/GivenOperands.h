#pragma once
// The operands' forms that the marks files give, made ready for the source: each in force, its
// name resolved among the names of the run, where it fits the item at its address.

#include "Listing.h"
#include "MarksFile.h"
#include "SourceNames.h"

#include <string>
#include <vector>

// The forms in force, in address order, with their targets' names made addresses. False, with
// `error` "FILE:LINE: operand: no label or name NAME", where no name of the run is NAME; a warning
// on `err`, with the file and line, for each form where no row starts or that does not fit its
// item's operand (a character of an address, a label that gives other bytes), which is left out.
bool GivenOperandForms(const MarksFile &given, const SourceNames &names, const ProgramState &state, const Listing &rows,
                       std::vector<SourceOperandForm> &forms, std::string &err, std::string &error);
