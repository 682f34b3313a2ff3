#pragma once
// The lister's --help text after its usage line: in a file of its own, for it is long.

extern const char *const ListerHelp;
