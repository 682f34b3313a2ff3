#pragma once
// The command-line lister: loads one program file with the window's loader and writes the
// listing that File > Save would write for the same answers and marks.

#include <functional>
#include <string>
#include <vector>

// `args` excludes the program's name. The listing goes to `out` (or to the -o file), messages
// to `err`. Returns the exit code: 0 done, 1 the loader or the writer failed, 2 a bad command line.
int RunLister(const std::vector<std::string> &args, std::string &out, std::string &err);

// The same, with the listing or source that goes to standard output handed to `writeOut`, which
// says whether it was written in full: it is called once the files are in place, which go back
// to their old contents where it fails. Without it the text is added to `out`.
using StandardOutput = std::function<bool(const std::string &text)>;
int RunLister(const std::vector<std::string> &args, std::string &out, std::string &err, const StandardOutput &writeOut);
