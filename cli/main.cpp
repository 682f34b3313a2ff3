#include "Lister.h"
#include "SystemFiles.h"

#include <cstdio>

int main(int argc, char **argv)
{
    UseBinaryStandardStreams();
    const std::vector<std::string> args = ProgramArguments(argc, argv);
    std::string out;
    std::string err;
    int code = RunLister(args, out, err);
    // A failed write says so whatever went before: the whole output, then the flush.
    const bool written = out.empty() || std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
    if (std::fflush(stdout) != 0 || !written) {
        err += "Error write:standard output\n";
        code = 1;
    }
    std::fwrite(err.data(), 1, err.size(), stderr);
    return code;
}
