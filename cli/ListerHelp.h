#pragma once
// The lister's usage line and its help text, as --help writes them.

extern const char *const ListerUsage;
extern const char *const ListerHelp;
