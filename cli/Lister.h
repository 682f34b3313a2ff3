#pragma once
// The command-line lister: loads one program file with the window's loader and writes the
// listing that File > Save would write for the same answers and marks.

#include <string>
#include <vector>

// `args` excludes the program's name. The listing goes to `out` (or to the -o file), messages
// to `err`. Returns the exit code: 0 done, 1 the loader or the writer failed, 2 a bad command line.
int RunLister(const std::vector<std::string> &args, std::string &out, std::string &err);
