#pragma once
// What the tests hold the tracer's listing against: which bytes the listing shows inside an
// instruction, and what a naive tracer (branches, JMP and JSR only) would have found.

#include "AddressSpace.h"

#include <cstdint>
#include <string>
#include <vector>

// By address: true where the listing of `state` shows a byte inside an instruction row.
std::vector<bool> InstructionBytes(const ProgramState &state);

// By address: the bytes of the instructions that a naive tracer reaches from `entries`:
// both ways of a branch, the target of an absolute JMP, the target of a JSR and the
// instruction after it; a path ends at RTS, RTI, an indirect JMP, BRK, an undocumented
// opcode, code already found and the end of the range.
std::vector<bool> NaiveInstructionBytes(const ProgramState &state, const std::vector<std::int32_t> &entries);

// Addresses as compact ranges: " $0890-$0892 $0E89".
std::string Ranges(const std::vector<std::int32_t> &addresses);

// "97.3%"; 100% of nothing.
std::string Percent(long long part, long long whole);
