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
    if (!out.empty() && std::fwrite(out.data(), 1, out.size(), stdout) != out.size())
        code = 1;
    if (std::fflush(stdout) != 0 && code == 0) {
        err += "Error write:standard output\n";
        code = 1;
    }
    std::fwrite(err.data(), 1, err.size(), stderr);
    return code;
}
