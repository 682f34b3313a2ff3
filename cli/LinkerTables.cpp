/*
 * Pairs a start symbol with a count symbol for each of three kinds, and turns each usable pair
 * into a word table the tracer can follow.
 */
#include "LinkerTables.h"

#include <algorithm>
#include <string_view>

std::vector<TraceWordTable> LinkerRoutineTables(const SourceNames &names)
{
    // The value of a name as first given, or -1.
    const auto valueOf = [&names](std::string_view name) {
        const auto found = std::find_if(names.entries.begin(), names.entries.end(),
                                        [name](const SourceName &entry) { return entry.name == name; });
        return found != names.entries.end() ? std::int32_t{found->address} : -1;
    };
    std::vector<TraceWordTable> tables;
    for (const std::string_view kind : {"CONSTRUCTOR", "DESTRUCTOR", "INTERRUPTOR"}) {
        const std::string prefix = "__" + std::string(kind);
        const std::int32_t start = valueOf(prefix + "_TABLE__");
        const std::int32_t count = valueOf(prefix + "_COUNT__");
        // A missing name reads as -1 and fails its test; a start of 0 passes, a count of 0 does
        // not.
        if (start >= 0 && count > 0)
            tables.push_back({start, count, 0});
    }
    return tables;
}
