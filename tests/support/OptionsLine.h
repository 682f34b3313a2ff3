#pragma once
// The lister's output without the header's line of the options (and the lines that continue
// it), the one line in which two runs that make the same source from other options differ.

#include <sstream>
#include <string>

inline std::string WithoutOptionsLine(const std::string &text)
{
    std::istringstream lines(text);
    std::string kept, line;
    bool inOptions = false;
    while (std::getline(lines, line)) {
        // xa has the colon after "options" a blank.
        inOptions = line.rfind("; options", 0) == 0 || (inOptions && line.rfind(";   ", 0) == 0);
        if (!inOptions)
            kept += line + "\n";
    }
    return kept;
}
