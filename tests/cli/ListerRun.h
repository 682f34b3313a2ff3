#pragma once
// One run of the lister inside the test program: its exit status and what it wrote.

#include "Lister.h"

#include <string>
#include <vector>

struct ListerRun {
    int code;
    std::string out, err;
};

inline ListerRun List(std::vector<std::string> args)
{
    ListerRun run;
    run.code = RunLister(args, run.out, run.err);
    return run;
}
