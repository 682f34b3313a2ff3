#pragma once
// One output on its way to its name, as the system interface and the outputs a stop must undo
// both know it.

#include <string>

// A file written in full under a temporary name beside the one it will take, not yet in place,
// so that several files are replaced together or none is.
struct PreparedFile {
    std::string target; // the name it takes: through a link, the file the link points to
    std::string temp;
    std::string kept;     // a copy of the old file while it may have to come back; empty for none
    bool existed = false; // whether `target` held a file before
    bool placed = false;
};
