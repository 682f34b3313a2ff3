#include "Lister.h"
#include "SystemFiles.h"

#include <cstdio>

int main(int argc, char **argv)
{
    UseBinaryStandardStreams();
    GuardOutputsAgainstStops();
    const std::vector<std::string> args = ProgramArguments(argc, argv);
    std::string out;
    std::string err;
    // The listing or source itself, written while the files written with it can still go back.
    bool failed = false;
    const auto writeOut = [&failed](const std::string &text) {
        const bool written = text.empty() || std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
        failed = std::fflush(stdout) != 0 || !written;
        return !failed;
    };
    int code = RunLister(args, out, err, writeOut);
    // What is left (help, the version) says a failed write whatever went before, once.
    const bool written = out.empty() || std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
    if (!failed && (std::fflush(stdout) != 0 || !written)) {
        err += "Error write:standard output\n";
        code = 1;
    }
    std::fwrite(err.data(), 1, err.size(), stderr);
    return code;
}
