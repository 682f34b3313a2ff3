#include "PlatformSourceNames.h"

#include "PlatformMirrors.h"
#include "PlatformNames.h"

namespace {

// A block of memory the machine names (its screen, a window onto its banks) where the program
// itself is loaded: the program's own labels name those bytes, which an edit moves, where the
// block's name plus an offset would stay behind. A register, a vector or a pointer keeps its
// name, which a ROM's own code defines.
bool CoversProgram(const PlatformEntry &entry, const ProgramState *program)
{
    if (program == nullptr || entry.size <= 2 || entry.kind == PlatformKind::Vector)
        return false;
    return entry.address < program->range.RangeEnd && entry.address + entry.size > program->range.RangeStart;
}

} // namespace

bool AddPlatformNames(SourceNames &names, std::string_view platform, const ProgramState *program)
{
    const Platform *found = FindPlatform(platform);
    if (found == nullptr)
        return false;
    // The first name given to an address's register wins: the mirrors first where the program
    // reads through them.
    const bool mirrorsFirst = program != nullptr && ReadsThroughMirrors(*found, *program);
    for (const bool mirrors : {mirrorsFirst, !mirrorsFirst})
        for (const PlatformEntry &entry : found->entries) {
            if (entry.mirror != mirrors || CoversProgram(entry, program))
                continue;
            SourceName name;
            name.address = entry.address;
            name.name = entry.readName;
            name.onlyWhereUsed = true;
            name.size = entry.size;
            name.addressIn = entry.addressIn;
            name.vector = entry.kind == PlatformKind::Vector;
            if (entry.writeName != nullptr)
                name.writeName = entry.writeName;
            names.entries.push_back(std::move(name));
        }
    return true;
}
