#pragma once
// The lister's usage lines and its --help text, kept apart from the options they describe so
// that the lister's own file stays readable.

extern const char *const ListerUsage;
extern const char *const ListerHelp;
