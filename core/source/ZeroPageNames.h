#pragma once
// Names for the zero-page variables and pointers of a program: an address the code uses as a
// pointer (`(zp),y`, `(zp,x)`, `jmp (zp)`, or one copied into such a pointer) is `ptr_fb`, its
// high byte `ptr_fb+1`; any other it reads or writes in zero page is `zp_fb`. A name given for
// the address (a label file's, a marks file's, the machine's) wins, and so does the byte after
// a given name that covers it; so a reader who wants the numbers gives names of his own.

#include "SourcePlan.h"

#include <vector>

// The names of the zero-page addresses that the walked items use and that no name of `given`
// covers, in address order; none where the range holds zero page, whose addresses are labels.
// Each is a built-in name, defined only where used, as a machine's are. They join the names
// given after them, so that a given name wins where an address is named twice.
std::vector<SourceName> ZeroPageNames(SourcePlan &plan, const SourceNames &given);
