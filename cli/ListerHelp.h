#pragma once
// The text of kelvane-list's usage line and of its --help: the options, the marks file's
// directives, examples and the exit status.

// The usage line, shown with a bad command line and at the top of --help.
extern const char *const ListerUsage;
// The rest of --help.
extern const char *const ListerHelpText;
