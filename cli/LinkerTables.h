#pragma once
// ld65's tables of routines that cc65's library calls one by one: the constructors before
// main, the destructors after it, the interruptors on every interrupt. The linker writes each
// table's place and its count of routines as symbols of their own, which its label file holds.

#include "SourceNames.h"
#include "TraceFindings.h"

#include <vector>

// The tables whose place and count `names` both give, with at least one routine.
std::vector<TraceWordTable> LinkerRoutineTables(const SourceNames &names);
